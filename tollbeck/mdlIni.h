// WIN.INI and SYSTEM.INI as text: the file's bytes in the ANSI code page, unchanged.
#pragma once

#include <optional>
#include <string>

namespace mdlIni {

// The whole file; nothing when it cannot be read (missing, locked against reading, or a
// read that fails half way).
std::optional<std::string> ReadWholeFile(const std::string& path);

// Replaces the file's content with exactly `text`. The text goes to a temporary file
// beside it first, which takes the file's place only once it is completely written, with
// the file's own permissions and attributes; a read-only file is not replaced. False when
// the file is left as it was; no temporary file is left behind either way.
bool ReplaceWholeFile(const std::string& path, const std::string& text);

} // namespace mdlIni
