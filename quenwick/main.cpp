// Quenwick lists the programs Windows starts from the registry's autostart keys and lets
// the user add, modify, delete and locate them.
#include "frmMain.h"
#include "win/Ui.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return win::RunProgram<frmMain>();
}
