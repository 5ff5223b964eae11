// Marrowby: the suite's launcher; lists the five programs and starts the one chosen.
#include "frmMain.h"
#include "win/Ui.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    win::RegisterCommonControls();
    frmMain main;
    if (!main.Load()) {
        return 0; // another copy runs, or the window could not be made: nothing was shown
    }
    main.Show();
    return win::RunMessageLoop();
}
