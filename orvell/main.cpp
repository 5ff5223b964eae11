// Orvell: lists the Win32 services and starts, stops and deletes them.
#include "frmMain.h"
#include "win/Ui.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return win::RunProgram<frmMain>();
}
