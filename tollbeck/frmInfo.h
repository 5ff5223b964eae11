// The modal "Please Wait" window that every action of Tollbeck shows before it runs: a
// fixed animation of the progress bar, after which the window unloads itself.
#pragma once

#include "Ids.h"
#include "win/Form.h"
#include "win/Handles.h"
#include "win/Window.h"

#include <string>

class frmInfo : public win::Window {
public:
    enum class Owner { MainWindow, None };

    // Shows the window with `caption` and returns once it has unloaded itself.
    // `mainWindow` takes no input meanwhile; it owns the window only with
    // Owner::MainWindow.
    static void ShowModal(HWND mainWindow, const std::string& caption, Owner owner);

    // The bar's colour, which the label takes on activation (a dark grey).
    static constexpr COLORREF kBarColor = 4210752;
    static constexpr COLORREF kLabelColor = RGB(0, 0, 192);

private:
    frmInfo() = default;
    bool Create(HWND owner, const std::string& caption);

    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
    void Form_Load();
    void Form_Activate();
    LRESULT Form_CtlColor(HDC dc, HWND control);

    static HBRUSH Background();

    HWND prgInfo = nullptr;
    HWND lblM0 = nullptr;
    win::Fonts fonts_;
    COLORREF labelColor_ = kLabelColor;
    bool animated_ = false;
    bool busyPointer_ = false;

    static constexpr win::Binding<frmInfo> kBindings[] = {
        {ids::prgInfo, &frmInfo::prgInfo},
        {ids::lblM0, &frmInfo::lblM0},
    };
};
