// Marrowby: the suite's launcher; lists the five programs and starts the one chosen.
#include "frmMain.h"
#include "mdlMain.h"
#include "win/Ui.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    mdlMain::RegisterCommonControls();
    frmMain main;
    if (!main.Show()) {
        return 0;
    }
    return win::RunMessageLoop();
}
