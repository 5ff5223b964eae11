// Quenwick lists the programs Windows starts from the registry's autostart keys and lets
// the user add, modify, delete and locate them.
#include "frmMain.h"
#include "mdlMain.h"
#include "win/Ui.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    mdlMain::RegisterCommonControls();
    frmMain main;
    if (!main.Create()) {
        return 1;
    }
    if (!main.Form_Load()) {
        return 0;
    }
    ShowWindow(main.Hwnd(), SW_SHOW);
    return win::RunMessageLoop();
}
