// A minimal main window with a Help > About item, for testing the shared start-up and
// About window the way the programs use them.
#include "frmAbout.h"
#include "mdlForm.h"
#include "mdlMain.h"
#include "win/Layout.h"
#include "win/Menu.h"
#include "win/Routes.h"
#include "win/Ui.h"
#include "win/Window.h"

namespace {

// The same command id is what the About test sends to this window to open the About window.
constexpr win::MenuItem kHelpItems[] = {{mdlMain::kAboutCommandId, "&About"}};
constexpr win::MenuSpec kMenus[] = {{"&Help", kHelpItems}};

class frmMain : public win::Window {
public:
    bool Load();

private:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
    bool Form_Load();
    void mnuAbout_Click();

    // A menu click arrives as WM_COMMAND with notification code 0, which is BN_CLICKED, so this
    // one route serves the Help > About item.
    static constexpr win::Route<frmMain> kRoutes[] = {
        {mdlMain::kAboutCommandId, BN_CLICKED, &frmMain::mnuAbout_Click},
    };
};

bool frmMain::Load() {
    // The window is 6000 by 4000 twips, about 400 by 267 pixels at 96 dpi.
    const RECT bounds = win::CenteredRectTwips(6000, 4000, win::WindowDpi(nullptr));
    if (!CreateWindowAt({L"AboutHostMain"}, "About Host",
                        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, bounds,
                        nullptr, win::CreateMenuBar<kMenus>())) {
        return false;
    }
    // When Form_Load refuses, the window is destroyed at once, so a second copy ends without a
    // window, as the About test for a second copy expects.
    if (!Form_Load()) {
        DestroyWindow(Hwnd());
        return false;
    }
    return true;
}

bool frmMain::Form_Load() {
    // Only the first call in any process finds the name unclaimed, so only the first copy goes on.
    if (win::AnotherInstanceRunning("Marrowby.AboutHost")) {
        return false;
    }
    mdlForm::SetAlwaysOnTop(Hwnd(), 1);
    return true;
}

void frmMain::mnuAbout_Click() {
    frmAbout::ShowModal(Hwnd(), {"About Host", frmAbout::VersionLabelFromResource(),
                                 frmAbout::TopmostWhen::Loaded});
}

LRESULT frmMain::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    // Dispatch returns true only when a route handled the message.
    if (win::Dispatch<kRoutes>(*this, msg, wp, lp)) {
        return 0;
    }
    // Posting WM_QUIT with code 0 ends this thread's message loop, so the program exits with 0.
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return Default(msg, wp, lp);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return win::RunProgram<frmMain>();
}
