/*
 * Asks Windows for its own folder and its system folder, each given a trailing backslash by one
 * shared helper, and resolves a shell folder by CSIDL through an item list that is freed once its
 * path is read.
 */
#include "mdlFolder.h"

#include <windows.h>
#include <shlobj.h>

#include <array>

namespace mdlFolder {

namespace {

std::string WithBackslash(const char* buffer, UINT length, size_t capacity) {
    // When the 255-character buffer is too small, the API returns the size it needs instead of a
    // count written, so any length at or over capacity is cut to zero, which leaves only a lone
    // backslash.
    if (length >= capacity) {
        length = 0; // did not fit: nothing usable was written
    }
    return std::string(buffer, length) + "\\";
}

} // namespace

std::string GetWindowsFolder() {
    std::array<char, 255> buffer{};
    const UINT length = GetWindowsDirectoryA(buffer.data(), static_cast<UINT>(buffer.size()));
    return WithBackslash(buffer.data(), length, buffer.size());
}

std::string GetSystemFolder() {
    std::array<char, 255> buffer{};
    const UINT length = GetSystemDirectoryA(buffer.data(), static_cast<UINT>(buffer.size()));
    return WithBackslash(buffer.data(), length, buffer.size());
}

std::string GetShellFolder(int csidl) {
    LPITEMIDLIST items = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &items)) || items == nullptr) {
        return {};
    }
    std::array<char, 512> buffer{};
    const bool ok = SHGetPathFromIDListA(items, buffer.data()) != FALSE;
    // The list is freed whether or not its path could be read.
    CoTaskMemFree(items);
    return ok ? std::string(buffer.data()) : std::string();
}

} // namespace mdlFolder
