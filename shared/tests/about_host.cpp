// A minimal main window with a Help > About item, for testing the shared start-up and
// About window the way the programs use them.
#include "frmAbout.h"
#include "mdlForm.h"
#include "mdlMain.h"
#include "win/Layout.h"
#include "win/Ui.h"
#include "win/Window.h"

namespace {

class frmMain : public win::Window {
public:
    bool Create() {
        HMENU bar = CreateMenu();
        HMENU help = CreatePopupMenu();
        AppendMenuA(help, MF_STRING, mdlMain::kAboutCommandId, "&About");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), "&Help");
        const RECT bounds = win::CenteredRectTwips(6000, 4000, win::WindowDpi(nullptr));
        return CreateWindowAt({L"AboutHostMain"}, "About Host",
                              WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, bounds,
                              nullptr, bar);
    }

private:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
        switch (msg) {
        case WM_CREATE:
            mdlForm::SetAlwaysOnTop(Hwnd(), 1);
            return 0;
        case WM_COMMAND:
            if (LOWORD(wp) == mdlMain::kAboutCommandId) {
                mnuAbout_Click();
            }
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return Default(msg, wp, lp);
        }
    }

    void mnuAbout_Click() {
        frmAbout::ShowModal(Hwnd(), {"About Host", frmAbout::VersionLabelFromResource(),
                                     frmAbout::TopmostWhen::Loaded});
    }
};

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    mdlMain::RegisterCommonControls();
    if (win::AnotherInstanceRunning("Marrowby.AboutHost")) {
        return 0;
    }
    frmMain main;
    if (!main.Create()) {
        return 1;
    }
    ShowWindow(main.Hwnd(), SW_SHOW);
    return win::RunMessageLoop();
}
