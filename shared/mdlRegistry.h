// Registry access by root, key path and value name (ANSI). Nothing here talks to the
// user: failures come back as result codes, as "Error" or as empty texts.
#pragma once

#include "RegistryRoot.h"
#include "win/Handles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mdlRegistry {

// What Tollbeck's reads give: the value, or the text "Error".
using ReadResult = std::variant<std::int32_t, std::string>;

inline bool IsError(const ReadResult& r) {
    return std::holds_alternative<std::string>(r) && std::get<std::string>(r) == "Error";
}

// The predefined key of a root that the shared catalogues name.
HKEY RootKey(catalog::Root root);

// The result code of the last registry call made by ReadRegistryDword/ReadRegistryString.
LONG LastRegistryResult();

ReadResult ReadRegistryDword(HKEY root, const std::string& path, const std::string& name);
ReadResult ReadRegistryString(HKEY root, const std::string& path, const std::string& name);

LONG WriteRegistryDword(HKEY root, const std::string& path, const std::string& name,
                        std::uint32_t value);
LONG WriteRegistryString(HKEY root, const std::string& path, const std::string& name,
                         const std::string& text);
LONG DeleteRegistryValue(HKEY root, const std::string& path, const std::string& name);

// Opens a key for counting, enumerating and reading values; empty when it cannot.
win::UniqueKey OpenRegistryKey(HKEY root, const std::string& path);

enum EntryKind : std::int32_t { Values = 0, Subkeys = 1 };

// Number of values (kind 0) or subkeys (kind 1); 0 for any other kind or a failed call.
std::uint32_t CountRegistryEntries(HKEY key, std::int32_t kind);

// Name of the value at `index` in Windows' enumeration order; empty past the end.
std::string EnumRegistryValue(HKEY key, std::uint32_t index);

// The value's bytes as ANSI text up to the first NUL, leading blanks removed, whatever
// its type; empty when it cannot be read.
std::string QueryRegistryString(HKEY key, const std::string& name);

// Wide forms, for value names and data that the ANSI code page cannot hold (Quenwick's
// listing and changes: a name read through the code page comes back with "?" for what it
// lacks, and would name another value or none). Key paths stay ANSI.

struct RegistryValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// A string value (REG_SZ, REG_EXPAND_SZ) holding `text` and its terminating NUL.
RegistryValue StringValue(DWORD type, const std::wstring& text);

// The exact name of the value at `index`, nothing trimmed; nothing past the end.
std::optional<std::wstring> EnumRegistryValueName(HKEY key, std::uint32_t index);

// The value's type and bytes; nothing when it cannot be read.
std::optional<RegistryValue> QueryRegistryValue(HKEY key, const std::wstring& name);

// The value as QueryRegistryString shows it, but whole: a string type's text up to its
// first NUL (so a multi-string's first string), any other type's bytes as ANSI text up to
// the first zero byte; leading blanks removed.
std::wstring RegistryValueText(const RegistryValue& value);

// Opens or creates the key, as WriteRegistryString does, and writes the value as it is.
LONG WriteRegistryValue(HKEY root, const std::string& path, const std::wstring& name,
                        const RegistryValue& value);
LONG DeleteRegistryValue(HKEY root, const std::string& path, const std::wstring& name);

} // namespace mdlRegistry
