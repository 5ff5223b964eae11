// WIN.INI and SYSTEM.INI as text: the file's bytes in the ANSI code page, unchanged.
#pragma once

#include <string>

namespace mdlIni {

// The whole file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// Replaces the file's content with exactly `text`. The text goes to a temporary file
// beside it first, which replaces the file only once it is completely written; a
// read-only file is not replaced. False when the file is left as it was.
bool ReplaceWholeFile(const std::string& path, const std::string& text);

} // namespace mdlIni
