// Tollbeck tunes Windows: registry tweaks and repairs, junk files, Windows' tools, INI files.
#include "frmMain.h"
#include "win/Ui.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    win::RegisterCommonControls();
    frmMain main;
    if (!main.Load()) {
        return 0; // the window could not be made: nothing was shown
    }
    main.Show();
    return win::RunMessageLoop();
}
