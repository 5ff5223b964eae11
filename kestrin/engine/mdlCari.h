// The folder walk: a folder's own entries, then the tree below it, breadth by level.
#pragma once

#include "ScanListener.h"

#include <cstdint>

namespace mdlCari {

using kestrin::ScanListener;
using kestrin::Text;

// Tests every entry of one folder.
void ScanFolderFiles(Text path, ScanListener& listener);

// Tests the entries of every subfolder, then walks each subfolder the same way.
void ScanFolderTree(Text path, ScanListener& listener);

// What one scan met and did.
struct ScanTotals {
    std::uint64_t entries = 0;     // folder entries walked past (links too)
    std::uint64_t opened = 0;      // files opened for reading
    std::uint64_t repairs = 0;     // rows listed
    std::uint64_t failedCheck = 0; // repairs whose document failed the structure check
    std::uint64_t failures = 0;    // repairs due that could not be written or renamed
    std::uint64_t nameTaken = 0;   // repairs left alone: the document's name exists
};

// Both, for one root: what a scan does between its start and its completion message.
// `threads` threads (the caller's among them) open and test files ahead of the walk; the
// writes, renames, rows and everything else the listener sees still come one at a time in
// the walk's order, exactly as with one thread.
ScanTotals ScanRoot(const Text& path, ScanListener& listener, unsigned threads = 1);

} // namespace mdlCari
