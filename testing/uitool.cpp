// Command-line helper for scripts/run and scripts/screenshot: starts a program, waits for
// its main window (optionally opens its About window), prints that window's rectangle,
// then closes the program once a line arrives on standard input.
//
// Usage: uitool PROGRAM.exe [--about]
// Output: "x y width height" of the window, or an error on stderr with exit status 1.
#include "UiDriver.h"

#include "../shared/mdlMain.h"

#include <shellapi.h>

#include <cstdio>
#include <iostream>
#include <string>

using namespace std::chrono_literals;

namespace {

HWND WaitForAnyWindow(const ui::Program& program) {
    return program.WaitForWindow("", 30s);
}

} // namespace

int main() {
    // The wide command line: the C runtime's argv is in the ANSI code page, which cannot hold
    // every letter of a folder's name.
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 2) {
        std::fprintf(stderr, "usage: uitool PROGRAM.exe [--about]\n");
        return 2;
    }
    const std::wstring exe = argv[1];
    const bool about = argc > 2 && std::wstring(argv[2]) == L"--about";
    LocalFree(argv);
    ui::Program program;
    if (!program.Start(exe)) {
        const DWORD error = GetLastError();
        std::fprintf(stderr, "uitool: cannot start %s (error %lu)\n", ui::Utf8(exe).c_str(), error);
        return 1;
    }
    HWND main = WaitForAnyWindow(program);
    if (main == nullptr) {
        std::fprintf(stderr, "uitool: no window appeared\n");
        return 1;
    }
    HWND shown = main;
    if (about) {
        ui::Command(main, mdlMain::kAboutCommandId);
        shown = program.WaitForWindow("About", 10s);
        if (shown == nullptr) {
            std::fprintf(stderr, "uitool: the About window did not open\n");
            program.Close(main);
            return 1;
        }
    }
    // Let the window finish painting before the picture is taken.
    Sleep(700);
    RECT rect{};
    GetWindowRect(shown, &rect);
    std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top);
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    if (shown != main) {
        PostMessageA(shown, WM_CLOSE, 0, 0);
        ui::WaitFor([&] { return !IsWindow(shown); }, 3s);
    }
    program.Close(main);
    return 0;
}
