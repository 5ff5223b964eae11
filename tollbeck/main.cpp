// Tollbeck tunes Windows: registry tweaks and repairs, junk files, Windows' tools, INI files.
#include "frmMain.h"
#include "win/Ui.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return win::RunProgram<frmMain>();
}
