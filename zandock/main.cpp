// Zandock: a console in a window.
#include "frmMain.h"
#include "win/Ui.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return win::RunProgram<frmMain>();
}
