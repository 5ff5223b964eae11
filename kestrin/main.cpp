// Kestrin repairs documents that a file-infecting virus has wrapped.
#include "Form1.h"
#include "win/Ui.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return win::RunProgram<kestrin::Form1>();
}
