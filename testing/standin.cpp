// A program that does nothing but wait: tests plant copies of it under the names of Windows'
// programs and then check which file really ran.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    Sleep(60000);
    return 0;
}
