// The folder walk: a folder's own entries, then the tree below it, breadth by level.
#pragma once

#include "ScanListener.h"

namespace mdlCari {

using kestrin::ScanListener;
using kestrin::Text;

// Tests every entry of one folder.
void ScanFolderFiles(Text path, ScanListener& listener);

// Tests the entries of every subfolder, then walks each subfolder the same way.
void ScanFolderTree(Text path, ScanListener& listener);

// Both, for one root: what a scan does between its start and its completion message.
void ScanRoot(const Text& path, ScanListener& listener);

} // namespace mdlCari
