// Quenwick lists the programs Windows starts from the registry's autostart keys and lets
// the user add, modify, delete and locate them.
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
