// Writes how it was started to the file named by its first argument, in UTF-8, one item a
// line: its own path, then each argument as CommandLineToArgvW reads the wide command line,
// then each as the C runtime's argv gives it (ANSI code page, turned into UTF-8).
#include "win/Process.h"

#include <shellapi.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr || count < 2) {
        return 2;
    }
    FILE* out = _wfopen(wide[1], L"wb");
    if (out == nullptr) {
        return 3;
    }
    wchar_t module[4096] = {};
    GetModuleFileNameW(nullptr, module, 4096);
    std::string text = "module " + win::Narrow(module, CP_UTF8) + "\n";
    for (int i = 2; i < count; ++i) {
        text += "wide " + win::Narrow(wide[i], CP_UTF8) + "\n";
    }
    for (int i = 2; i < argc; ++i) {
        text += "crt " + win::Narrow(win::Widen(argv[i]), CP_UTF8) + "\n";
    }
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    LocalFree(wide);
    return 0;
}
