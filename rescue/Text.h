// Texts between the hive files (UTF-16LE), the terminal (UTF-8) and Windows' way of
// comparing names (without regard to case).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rescue {

// UTF-16LE bytes as UTF-8, up to the first NUL character. A byte left over and unpaired
// surrogates become U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes);

// UTF-8 as UTF-16LE bytes with a terminating NUL, as Windows stores a REG_SZ.
std::string Utf8ToUtf16(std::string_view text);

// A name upper-cased letter by letter, beyond ASCII too: two names are the same to Windows
// when these are equal.
std::string UpperName(std::string_view name);
bool SameName(std::string_view a, std::string_view b);

// The parts of a path between `separator`s; empty parts (doubled or trailing separators)
// are dropped.
std::vector<std::string_view> PathParts(std::string_view path, char separator);

// A name or command made safe for one output line: control characters shown as \xNN, so a
// value named with a line break cannot pass for two rows.
std::string Printable(std::string_view text);

} // namespace rescue
