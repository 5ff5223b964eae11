#include "mdlIni.h"

#include "win/Handles.h"

#include <windows.h>

namespace mdlIni {

std::string ReadWholeFile(const std::string& path) {
    win::UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return {};
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) {
            return {}; // half a file must not be shown, where a save would cut it short
        }
        if (got == 0) {
            return text;
        }
        text.append(buffer, got);
    }
}

bool ReplaceWholeFile(const std::string& path, const std::string& text) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        return false;
    }
    const size_t slash = path.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    char temporary[MAX_PATH] = {};
    if (GetTempFileNameA(folder.c_str(), "tbk", 0, temporary) == 0) {
        return false;
    }
    bool written = false;
    {
        win::UniqueFile file(CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) {
            DWORD put = 0;
            written = (text.empty() || (WriteFile(file.Get(), text.data(),
                                                  static_cast<DWORD>(text.size()), &put, nullptr) &&
                                        put == text.size())) &&
                      FlushFileBuffers(file.Get());
        }
    }
    if (written && attributes != INVALID_FILE_ATTRIBUTES) {
        SetFileAttributesA(temporary, attributes); // keeps hidden or system as they were
    }
    if (!written ||
        !MoveFileExA(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        SetFileAttributesA(temporary, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(temporary);
        return false;
    }
    return true;
}

} // namespace mdlIni
