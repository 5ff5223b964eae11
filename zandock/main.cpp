// Zandock: a console in a window.
#include "frmMain.h"
#include "mdlMain.h"
#include "win/Ui.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    mdlMain::RegisterCommonControls();
    frmMain form;
    if (!form.Load()) {
        // A second copy ends without a window.
        return 0;
    }
    return win::RunMessageLoop();
}
