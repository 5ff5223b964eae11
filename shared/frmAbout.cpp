#include "frmAbout.h"

#include "mdlForm.h"
#include "win/Layout.h"
#include "win/Ui.h"

#include <array>

namespace {

using win::ControlKind;

// Outer size of the window, in twips.
constexpr int kWidth = 5400;
constexpr int kHeight = 2400;
constexpr int kPictureSize = 64; // pixels at 96 DPI

const win::ControlSpec kLayout[] = {
    {ControlKind::Label, frmAbout::picLogo, 0, 240, 240, 960, 960, nullptr,
     SS_ICON | SS_CENTERIMAGE},
    {ControlKind::Label, frmAbout::lblProduct, 0, 1440, 300, 3600, 285, nullptr, 0, 0, 1},
    {ControlKind::Label, frmAbout::lblVersion, 0, 1440, 630, 3600, 255, nullptr},
    {ControlKind::Label, 104, 0, 1440, 960, 3600, 255, "Marrowby security suite"},
    {ControlKind::Button, frmAbout::cmdOK, 0, 3840, 1440, 1215, 375, "OK", BS_DEFPUSHBUTTON},
};

} // namespace

std::string frmAbout::VersionLabelFromResource() {
    const win::Version v = win::ProgramVersion();
    return "Version: " + std::to_string(v.major) + "." + std::to_string(v.minor);
}

void frmAbout::ShowModal(HWND owner, const Info& info) {
    frmAbout about(info);
    if (!about.Create(owner)) {
        return;
    }
    win::RunModal(about.Hwnd(), owner);
}

bool frmAbout::Create(HWND owner) {
    const int dpi = win::WindowDpi(owner);
    const RECT bounds = win::CenteredRectTwips(kWidth, kHeight, dpi);
    const win::WindowClassSpec cls{L"ToolkitAbout",
                                   static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), 1, CS_DBLCLKS};
    // Fixed single border, a caption, no control box.
    if (!CreateWindowAt(cls, "About", WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT,
                        bounds, owner)) {
        return false;
    }
    Form_Load();
    return true;
}

void frmAbout::Form_Load() {
    const int dpi = win::WindowDpi(Hwnd());
    font_.Reset(win::CreatePointFont("Tahoma", 8.25, false, dpi));
    boldFont_.Reset(win::CreatePointFont("Tahoma", 8.25, true, dpi));
    SendMessageW(Hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    const std::array<HFONT, 2> fonts{font_.Get(), boldFont_.Get()};
    win::CreateControls(Hwnd(), kLayout, fonts);

    const int size = MulDiv(kPictureSize, dpi, 96);
    picture_.Reset(static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0)));
    SendMessageW(win::FindControl(Hwnd(), picLogo), STM_SETICON,
                 reinterpret_cast<WPARAM>(picture_.Get()), 0);
    win::SetText(win::FindControl(Hwnd(), lblProduct), info_.productName);
    win::SetText(win::FindControl(Hwnd(), lblVersion), info_.versionLabel);

    if (info_.topmost == TopmostWhen::Loaded) {
        mdlForm::SetAlwaysOnTop(Hwnd(), 1);
    }
    SetFocus(win::FindControl(Hwnd(), cmdOK));
}

void frmAbout::Form_Activate() {
    if (info_.topmost == TopmostWhen::Activated) {
        mdlForm::SetAlwaysOnTop(Hwnd(), 1);
    }
}

void frmAbout::cmdOK_Click() {
    DestroyWindow(Hwnd());
}

LRESULT frmAbout::Form_CtlColor(HDC dc) {
    SetBkColor(dc, RGB(255, 255, 255));
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

LRESULT frmAbout::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COMMAND:
        // Escape closes it too, as OK does.
        if (LOWORD(wp) == cmdOK || LOWORD(wp) == IDCANCEL) {
            cmdOK_Click();
        }
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE) {
            Form_Activate();
        }
        return Default(msg, wp, lp);
    case WM_CTLCOLORSTATIC:
        return Form_CtlColor(reinterpret_cast<HDC>(wp));
    default:
        return Default(msg, wp, lp);
    }
}
