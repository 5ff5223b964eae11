// Kestrin's one window: the path box, Scan/Stop, the live labels, the counter and the list
// of repaired files. It is the engine's listener during a scan.
#pragma once

#include "Ids.h"
#include "ScanListener.h"
#include "SkinButton.h"
#include "win/FocusKeeper.h"
#include "win/Form.h"
#include "win/Handles.h"
#include "win/Routes.h"
#include "win/Window.h"

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

namespace kestrin {

class Form1 : public win::Window, public ScanListener {
public:
    Form1();
    ~Form1() override;

    // Creates the window and runs its Load event; false when another copy runs (no window is
    // shown then) or the window could not be made.
    bool Load();

private:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

    // Handlers.
    bool Form_Load();
    void Form_Unload();
    void Form_MouseDown(int x, int y);
    void cmdScan_Click();
    void Check1_Click();
    void lblCap_MouseDown();
    void ListView1_DblClick();
    void txtPath_OLEDragDrop(const std::vector<std::wstring>& files);
    void TombolClose1_Click();
    void Picture1_Paint(const DRAWITEMSTRUCT& draw);

    // What each control runs. The drawn buttons raise their Click as a button does.
    static constexpr win::Route<Form1> kRoutes[] = {
        {ids::cmdScan, BN_CLICKED, &Form1::cmdScan_Click},
        {ids::TombolClose1, BN_CLICKED, &Form1::TombolClose1_Click},
        {ids::Check1, BN_CLICKED, &Form1::Check1_Click},
        {ids::ListView1, NM_DBLCLK, &Form1::ListView1_DblClick},
    };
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

    static constexpr win::Binding<Form1> kBindings[] = {
        {ids::lblCap, &Form1::lblCap},       {ids::Image1, &Form1::Image1},
        {ids::Label1, &Form1::Label1},       {ids::txtPath, &Form1::txtPath},
        {ids::Label6, &Form1::Label6},       {ids::Label2, &Form1::Label2},
        {ids::lblPath, &Form1::lblPath},     {ids::Label3, &Form1::Label3},
        {ids::lblFile, &Form1::lblFile},     {ids::Label5, &Form1::Label5},
        {ids::lblCnt, &Form1::lblCnt},       {ids::Check1, &Form1::Check1},
        {ids::ListView1, &Form1::ListView1}, {ids::Picture1, &Form1::Picture1},
    };

    win::Fonts fonts_;
    win::UniqueBrush boxBrush_, whiteBrush_, backgroundBrush_;
    win::UniqueGdi background_;
    win::UniqueIcon icon_;
};

} // namespace kestrin
