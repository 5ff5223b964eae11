// Orvell: lists the Win32 services and starts, stops and deletes them.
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
