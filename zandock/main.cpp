// Zandock: a console in a window.
#include "frmMain.h"
#include "mdlMain.h"
#include "win/Ui.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // A program with windows has no console on Windows, but under Wine it shares the one
    // of the program that started it. Zandock looks at its children's consoles by
    // attaching to them, which a process on a console of its own cannot do.
    FreeConsole();
    mdlMain::RegisterCommonControls();
    frmMain form;
    if (!form.Load()) {
        // A second copy ends without a window.
        return 0;
    }
    return win::RunMessageLoop();
}
