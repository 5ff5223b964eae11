#include "frmInfo.h"

#include "Ids.h"
#include "mdlForm.h"
#include "win/Layout.h"
#include "win/Ui.h"

#include <commctrl.h>
#include <uxtheme.h>

namespace {

using win::ControlKind;

// Client area in twips.
constexpr int kWidth = 4200;
constexpr int kHeight = 1080;

// Starts the animation once the window is up, also when no activation arrives.
constexpr UINT kAnimate = WM_APP + 1;

constexpr win::FontSpec kFonts[] = {{"Tahoma", 8.25}};

constexpr win::ControlSpec kLayout[] = {
    {ControlKind::ProgressBar, ids::prgInfo, 0, 120, 180, 3960, 300, nullptr},
    {ControlKind::Label, ids::lblM0, 0, 120, 660, 3960, 255, "Please Wait", SS_CENTER},
};

} // namespace

void frmInfo::ShowModal(HWND mainWindow, const std::string& caption, Owner owner) {
    frmInfo info;
    HWND ownerWindow = owner == Owner::MainWindow ? mainWindow : nullptr;
    if (!info.Create(ownerWindow, caption)) {
        return;
    }
    // Without an owner it is still modal to the program: the main window waits.
    const bool disableMain =
        ownerWindow == nullptr && mainWindow != nullptr && IsWindowEnabled(mainWindow) != FALSE;
    if (disableMain) {
        EnableWindow(mainWindow, FALSE);
    }
    PostMessageW(info.Hwnd(), kAnimate, 0, 0);
    win::RunModal(info.Hwnd(), ownerWindow);
    if (disableMain) {
        EnableWindow(mainWindow, TRUE);
        SetActiveWindow(mainWindow);
    }
}

// The class is registered once, with the first window, and outlives every window: its brush
// is the stock white one, which nobody deletes.
HBRUSH frmInfo::Background() {
    return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
}

bool frmInfo::Create(HWND owner, const std::string& caption) {
    const int dpi = win::WindowDpi(owner);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN; // no control box
    const RECT bounds =
        win::CenteredClientRectTwips(kWidth, kHeight, style, WS_EX_DLGMODALFRAME, false, dpi);
    const win::WindowClassSpec cls{L"TollbeckInfo", Background(), 1, 0};
    if (!CreateWindowAt(cls, caption.c_str(), style, WS_EX_DLGMODALFRAME, bounds, owner)) {
        return false;
    }
    Form_Load();
    return true;
}

void frmInfo::Form_Load() {
    win::SetUpControls<kLayout, kFonts, kBindings>(*this, fonts_);
    // A themed bar ignores its colour; this one is drawn plain so the colour shows.
    SetWindowTheme(prgInfo, L" ", L" ");
    SendMessageA(prgInfo, PBM_SETRANGE32, 0, 100);
    SendMessageA(prgInfo, PBM_SETBARCOLOR, 0, kBarColor);
    SendMessageA(prgInfo, PBM_SETBKCOLOR, 0, RGB(255, 255, 255));
}

void frmInfo::Form_Activate() {
    if (animated_) {
        return;
    }
    animated_ = true;
    labelColor_ = kBarColor;
    InvalidateRect(lblM0, nullptr, TRUE);
    mdlForm::SetAlwaysOnTop(Hwnd(), 1);
    busyPointer_ = true;
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_APPSTARTING)));

    for (int v = 0; v < 100;) {
        if (!win::DoEvents()) {
            break; // the program is ending; nothing is left to wait for
        }
        v += 2;
        SendMessageA(prgInfo, PBM_SETPOS, v, 0);
        UpdateWindow(prgInfo);
        Sleep(1);
    }
    Sleep(100);

    busyPointer_ = false;
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
    DestroyWindow(Hwnd());
}

LRESULT frmInfo::Form_CtlColor(HDC dc, HWND control) {
    if (control == lblM0) {
        SetTextColor(dc, labelColor_);
    }
    SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(Background());
}

LRESULT frmInfo::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE && !animated_) {
            PostMessageW(Hwnd(), kAnimate, 0, 0);
        }
        return Default(msg, wp, lp);
    case kAnimate:
        Form_Activate();
        return 0;
    case WM_SETCURSOR:
        // The hourglass over the whole window; arrow-and-hourglass while it animates.
        SetCursor(LoadCursorA(nullptr,
                              reinterpret_cast<LPCSTR>(busyPointer_ ? IDC_APPSTARTING : IDC_WAIT)));
        return TRUE;
    case WM_CTLCOLORSTATIC:
        return Form_CtlColor(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
    case WM_CLOSE:
        return 0; // no control box: it closes only by itself
    default:
        return Default(msg, wp, lp);
    }
}
