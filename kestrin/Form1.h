// Kestrin's one window: the path box, Scan/Stop, the live labels, the counter and the list
// of repaired files. It is the engine's listener during a scan.
#pragma once

#include "ScanListener.h"
#include "SkinButton.h"
#include "win/FocusKeeper.h"
#include "win/Handles.h"
#include "win/Window.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrin {

class Form1 : public win::Window, public ScanListener {
public:
    Form1();
    ~Form1() override;

    // Creates the window; false when another copy runs (no window is shown then).
    bool Create();

private:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

    // Handlers.
    bool Form_Load();
    void Form_Unload();
    void cmdScan_Click();
    void Check1_Click();
    void lblCap_MouseDown();
    void ListView1_DblClick();
    void txtPath_OLEDragDrop(const std::vector<std::wstring>& files);
    void TombolClose1_Click();
    void ShowDropRefused();

    // The engine's listener.
    bool ScanStopped() override { return scanStopped_; }
    void ShowFolder(const Text& folder) override;
    void ShowFile(const Text& name) override;
    void DoEvents() override;
    void DocumentFixed(const Text& row) override;
    void Beep(unsigned frequency, unsigned milliseconds) override;

    void CreateChildren();
    void PaintBackground(HDC dc);
    void MakeBackground();
    HBRUSH LabelBrush(HDC dc, HWND control);
    void SetLabel(HWND label, const std::wstring& text);
    std::wstring TextOf(HWND control) const;
    void SetTopmost(bool on);
    static LRESULT CALLBACK PathBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                        DWORD_PTR self);

    class PathDropTarget;
    friend class PathDropTarget;
    std::unique_ptr<PathDropTarget> dropTarget_;
    bool scanStopped_ = true;
    win::FocusKeeper focus_;

    HWND lblCap = nullptr, Image1 = nullptr, Label1 = nullptr, txtPath = nullptr, Label6 = nullptr,
         Label2 = nullptr, lblPath = nullptr, Label3 = nullptr, lblFile = nullptr, Label5 = nullptr,
         lblCnt = nullptr, Check1 = nullptr, ListView1 = nullptr, Picture1 = nullptr;
    DNATombol cmdScan;
    TombolClose TombolClose1;

    win::UniqueFont fontPlain_, fontBold_, fontArial_;
    win::UniqueBrush boxBrush_, whiteBrush_, backgroundBrush_;
    win::UniqueGdi background_;
    win::UniqueIcon icon_;
};

} // namespace kestrin
