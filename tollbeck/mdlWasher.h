// The junk-file washer and the recycle bin.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace mdlWasher {

// Where the washer's folders come from; tests replace it to prove what an unresolvable
// folder does.
struct FolderLookup {
    std::function<std::string()> windowsFolder;        // with a trailing backslash
    std::function<std::string(int csidl)> shellFolder; // without; empty when unresolvable
};

FolderLookup SystemFolders();

// The seven patterns, resolved, in the order they are washed. A pattern whose folder
// cannot be resolved is left out: it would start at the root of the current drive.
std::vector<std::string> JunkPatterns(const FolderLookup& folders = SystemFolders());

// Deletes every file directly inside the pattern's folder that matches the pattern;
// sub-folders and their files stay. Files that cannot be deleted are left alone.
void DeleteMatchingFiles(const std::string& pattern);

// Deletes the files of all seven patterns.
void WashJunkFiles(const FolderLookup& folders = SystemFolders());

// Empties the recycle bins of all drives: no question, no progress, no sound.
HRESULT EmptyRecycleBins(HWND owner);

} // namespace mdlWasher
