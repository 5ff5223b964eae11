// Writes how it was started to the file named by its first argument, in UTF-8, one item a
// line: its own path, then each argument as CommandLineToArgvW reads the wide command line,
// then each as the C runtime's argv gives it (ANSI code page, turned into UTF-8).
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string FromAnsi(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                    wide.data(), static_cast<int>(wide.size())));
    std::string utf8(wide.size() * 3, '\0');
    utf8.resize(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                    utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr));
    return utf8;
}

std::string Utf8(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    return text;
}

} // namespace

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
    std::string text = "module " + Utf8(module) + "\n";
    for (int i = 2; i < count; ++i) {
        text += "wide " + Utf8(wide[i]) + "\n";
    }
    for (int i = 2; i < argc; ++i) {
        text += "crt " + FromAnsi(argv[i]) + "\n";
    }
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    LocalFree(wide);
    return 0;
}
