#include "mdlIni.h"

#include "win/Handles.h"

#include <windows.h>

#include <vector>

namespace mdlIni {

namespace {

bool WriteAll(const char* path, const std::string& text) {
    win::UniqueFile file(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return false;
    }
    DWORD put = 0;
    return (text.empty() ||
            (WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &put, nullptr) &&
             put == text.size())) &&
           FlushFileBuffers(file.Get());
}

// Deletes a file the save made (none when it is not there). Permissions copied from the INI
// file may refuse us that; an owner may always set them back.
void DeleteLeftover(const char* path) {
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    if (DeleteFileA(path) || GetLastError() != ERROR_ACCESS_DENIED) {
        return;
    }
    SECURITY_DESCRIPTOR open{};
    InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE);
    SetFileSecurityA(path, DACL_SECURITY_INFORMATION, &open);
    DeleteFileA(path);
}

// ReplaceFile gives the replacement the replaced file's permissions and attributes on
// Windows; Wine's only renames it, so the temporary takes them on before.
void TakeOnFile(const std::string& from, const char* to, DWORD attributes) {
    DWORD size = 0;
    GetFileSecurityA(from.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    std::vector<BYTE> security(size);
    if (size != 0 &&
        GetFileSecurityA(from.c_str(), DACL_SECURITY_INFORMATION, security.data(), size, &size)) {
        SetFileSecurityA(to, DACL_SECURITY_INFORMATION, security.data());
    }
    SetFileAttributesA(to, attributes);
}

// A name of our own beside the file, free for ReplaceFile to put the old file under.
bool FreeName(const std::string& folder, char (&name)[MAX_PATH]) {
    return GetTempFileNameA(folder.c_str(), "tbk", 0, name) != 0 && DeleteFileA(name);
}

} // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
    win::UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) {
            return std::nullopt; // half a file must not be shown, where a save would cut it short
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
    if (!WriteAll(temporary, text)) {
        DeleteLeftover(temporary);
        return false;
    }
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // A new file has nothing of its own to keep; one that appeared meanwhile is not ours.
        if (MoveFileExA(temporary, path.c_str(), MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        DeleteLeftover(temporary);
        return false;
    }
    TakeOnFile(path, temporary, attributes);
    // With a backup name the old file is never without a name: without one, a failed
    // rename can leave the file gone and the text only in the temporary.
    char backup[MAX_PATH] = {};
    if (!FreeName(folder, backup)) {
        DeleteLeftover(temporary);
        return false;
    }
    if (ReplaceFileA(path.c_str(), temporary, backup, 0, nullptr, nullptr)) {
        DeleteLeftover(backup);
        return true;
    }
    if (GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
        MoveFileExA(backup, path.c_str(), 0); // the old file back under its own name
    }
    // While the old file has its name again, anything under the backup name is a leftover;
    // otherwise the backup is the old file, and it stays rather than be deleted.
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        DeleteLeftover(backup);
    }
    DeleteLeftover(temporary);
    return false;
}

} // namespace mdlIni
