/*
 * Builds the washer's file patterns from the Windows folder and from shell folders, leaves out any
 * whose folder does not resolve to a full path, and deletes the plain files each pattern matches.
 * The recycle bin is emptied separately through the shell. Folders come through a FolderLookup, so
 * JunkPatterns and WashJunkFiles behave the same with SystemFolders or with a lookup built by a
 * test.
 */
#include "mdlWasher.h"

#include "mdlFolder.h"
#include "win/Handles.h"

#include <shellapi.h>
#include <shlobj.h>

namespace mdlWasher {

namespace {

// A csidl of 0 takes the Windows folder, which ends in a backslash, so its suffixes start without
// one. Shell folders come without a trailing backslash, so their suffixes start with one.
struct Pattern {
    int csidl; // 0: the Windows folder
    const char* appended;
};

const Pattern kPatterns[] = {
    {0, "Prefetch\\*.*"},
    {0, "Temp\\*.*"},
    {CSIDL_RECENT, "\\*.*"},
    {CSIDL_HISTORY, "\\*.*"},
    {CSIDL_PROFILE, "\\Cookies\\*.*"},
    {CSIDL_PROFILE, "\\Local Settings\\Temp\\*.*"},
    {CSIDL_PROFILE, "\\Local Settings\\Temporary Internet Files\\*.*"},
};

// "C:\x" or "\\server\share": a path that names a real folder, never a drive-relative one.
bool IsFullPath(const std::string& path) {
    return (path.size() >= 3 && path[1] == ':' && path[2] == '\\') || path.starts_with("\\\\");
}

} // namespace

FolderLookup SystemFolders() {
    return {mdlFolder::GetWindowsFolder, mdlFolder::GetShellFolder};
}

std::vector<std::string> JunkPatterns(const FolderLookup& folders) {
    std::vector<std::string> patterns;
    for (const Pattern& pattern : kPatterns) {
        const std::string folder =
            pattern.csidl == 0 ? folders.windowsFolder() : folders.shellFolder(pattern.csidl);
        // An empty folder fails this check: "" + "\*.*" would give "\*.*", which is the root of
        // the current drive.
        if (!IsFullPath(folder)) {
            continue;
        }
        patterns.push_back(folder + pattern.appended);
    }
    return patterns;
}

void DeleteMatchingFiles(const std::string& pattern) {
    const size_t slash = pattern.find_last_of('\\');
    if (slash == std::string::npos) {
        return;
    }
    // Keeps the backslash: "C:\Windows\Temp\*.*" gives "C:\Windows\Temp\", and each found file
    // name is appended to it.
    const std::string folder = pattern.substr(0, slash + 1);
    // DeleteFile takes no wildcards: find the files, then delete them one by one.
    WIN32_FIND_DATAA found{};
    win::UniqueFind search(FindFirstFileA(pattern.c_str(), &found));
    if (!search) {
        return;
    }
    do {
        // Skips every directory, "." and ".." included. A failed DeleteFileA is ignored and the
        // search goes on.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            DeleteFileA((folder + found.cFileName).c_str());
        }
    } while (FindNextFileA(search.Get(), &found));
}

void WashJunkFiles(const FolderLookup& folders) {
    for (const std::string& pattern : JunkPatterns(folders)) {
        DeleteMatchingFiles(pattern);
    }
}

// A null root path asks the shell for the bins of all drives, and the flags suppress confirmation,
// progress and sound.
HRESULT EmptyRecycleBins(HWND owner) {
    return SHEmptyRecycleBinA(owner, nullptr,
                              SHERB_NOCONFIRMATION | SHERB_NOPROGRESSUI | SHERB_NOSOUND);
}

} // namespace mdlWasher
