// Kestrin repairs documents that a file-infecting virus has wrapped.
#include "Form1.h"
#include "win/Ui.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    win::RegisterCommonControls();
    kestrin::Form1 main;
    if (!main.Load()) {
        return 0; // another copy runs, or the window could not be made: nothing was shown
    }
    main.Show();
    return win::RunMessageLoop();
}
