/*
 * Builds and runs the modal About window. ShowModal creates the object on its own stack, Create
 * makes the window sized for the owner's DPI, and Form_Load then fills in the controls.
 * HandleMessage first tries the routes table, where OK and Escape both end the modal loop, and
 * then handles activation, static-control colours and closing. Topmost is set once at load or
 * again on every activation, as Info asks.
 */
#include "frmAbout.h"

#include "mdlForm.h"
#include "win/Layout.h"
#include "win/Ui.h"

namespace {

using win::ControlKind;

// Outer size of the window, in twips.
constexpr int kWidth = 5400;
// 5400 by 2400 twips is 3.75 by about 1.67 inches, converted to pixels at the owner's DPI.
constexpr int kHeight = 2400;
constexpr int kPictureSize = 64; // pixels at 96 DPI

constexpr win::FontSpec kFonts[] = {{"Tahoma", 8.25}, {"Tahoma", 8.25, true}};

constexpr win::ControlSpec kLayout[] = {
    {ControlKind::Label, frmAbout::picLogo, 0, 240, 240, 960, 960, nullptr,
     SS_ICON | SS_CENTERIMAGE},
    {ControlKind::Label, frmAbout::lblProduct, 0, 1440, 300, 3600, 285, nullptr, 0, 0, 1},
    {ControlKind::Label, frmAbout::lblVersion, 0, 1440, 630, 3600, 255, nullptr},
    {ControlKind::Label, 104, 0, 1440, 960, 3600, 255, "Marrowby security suite"},
    {ControlKind::Button, frmAbout::cmdOK, 0, 3840, 1440, 1215, 375, "OK", BS_DEFPUSHBUTTON},
};

} // namespace

// For a resource version 2.5 this gives "Version: 2.5"; the build and revision parts are left out.
std::string frmAbout::VersionLabelFromResource() {
    const win::Version v = win::ProgramVersion();
    return "Version: " + std::to_string(v.major) + "." + std::to_string(v.minor);
}

// The object stays alive on this stack frame for the whole modal loop. If the window cannot be
// created, nothing is shown and the call returns at once.
void frmAbout::ShowModal(HWND owner, const Info& info) {
    frmAbout about(info);
    if (!about.Create(owner)) {
        return;
    }
    win::RunModal(about.Hwnd(), owner);
}

bool frmAbout::Create(HWND owner) {
    // DPI is taken from the owner so the window matches the monitor it opens on.
    const int dpi = win::WindowDpi(owner);
    const RECT bounds = win::CenteredRectTwips(kWidth, kHeight, dpi);
    const win::WindowClassSpec cls{L"ToolkitAbout",
                                   static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), 1, CS_DBLCLKS};
    // Fixed single border, a caption, no control box.
    if (!CreateWindowAt(cls, "About", WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT,
                        bounds, owner)) {
        return false;
    }
    // Controls are built only once the window exists, because they are created as its children.
    Form_Load();
    return true;
}

void frmAbout::Form_Load() {
    // Creates the controls from kLayout and stores each bound control's handle in the member that
    // kBindings names for its id.
    win::SetUpControls<kLayout, kFonts, kBindings>(*this, fonts_);

    // Scales the 64-pixel icon to the window's DPI: at 144 DPI, MulDiv(64, 144, 96) = 96 pixels.
    const int size = MulDiv(kPictureSize, win::WindowDpi(Hwnd()), 96);
    // picture_ keeps the icon handle for as long as the window, so the static control shows a live
    // icon.
    picture_.Reset(static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0)));
    SendMessageW(picLogo_, STM_SETICON, reinterpret_cast<WPARAM>(picture_.Get()), 0);
    win::SetText(lblProduct_, info_.productName);
    win::SetText(lblVersion_, info_.versionLabel);

    if (info_.topmost == TopmostWhen::Loaded) {
        mdlForm::SetAlwaysOnTop(Hwnd(), 1);
    }
    SetFocus(cmdOK_);
}

// With TopmostWhen::Activated, topmost is applied again each time the window becomes active, not
// only once.
void frmAbout::Form_Activate() {
    if (info_.topmost == TopmostWhen::Activated) {
        mdlForm::SetAlwaysOnTop(Hwnd(), 1);
    }
}

void frmAbout::cmdOK_Click() {
    win::EndModal(Hwnd());
}

// Paints the static controls' background white, like the window class brush; a stock brush is
// returned, so nothing needs freeing.
LRESULT frmAbout::Form_CtlColor(HDC dc) {
    SetBkColor(dc, RGB(255, 255, 255));
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

LRESULT frmAbout::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    // Routed commands (OK and IDCANCEL clicks) are handled first and return 0.
    if (win::Dispatch<kRoutes>(*this, msg, wp, lp)) {
        return 0;
    }
    switch (msg) {
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE) {
            Form_Activate();
        }
        // Default processing still runs after the hook, so activation and focus behave as normal.
        return Default(msg, wp, lp);
    case WM_CTLCOLORSTATIC:
        return Form_CtlColor(reinterpret_cast<HDC>(wp));
    case WM_CLOSE:
        // As OK does, so that the owner comes back first.
        cmdOK_Click();
        return 0;
    default:
        return Default(msg, wp, lp);
    }
}
