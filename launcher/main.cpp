// Marrowby: the suite's launcher; lists the five programs and starts the one chosen.
#include "frmMain.h"
#include "win/Ui.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return win::RunProgram<frmMain>();
}
