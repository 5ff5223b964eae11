/*
 * Wraps the Win32 registry for the programs in two layers. The ANSI read functions return a value
 * or "Error" and record each call's result in one module-wide code that LastRegistryResult
 * reports; this state is shared, so it reflects only the most recent read. The write and delete
 * functions open or create the key and return the write's own result. OpenRegistryKey, the
 * counting and the enumeration work on an already open key. The wide functions carry a value's
 * exact name, type and bytes, so a value can be read with QueryRegistryValue and written back
 * unchanged with WriteRegistryValue.
 */
#include "mdlRegistry.h"

#include "win/Process.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace mdlRegistry {

namespace {

// Tollbeck's reads share these between calls.
LONG lastRegistryResult = 0;
// In bytes, including the NUL; a longer string makes the read fail with "Error".
constexpr DWORD kStringBufferSize = 255;

std::string TrimLeadingBlanks(std::string text) {
    const size_t first = text.find_first_not_of(' ');
    // An all-blank text has no non-blank character, so it becomes empty.
    text.erase(0, first == std::string::npos ? text.size() : first);
    return text;
}

// Stops at the first NUL or after `size` bytes, so data without a terminator is still bounded.
std::string UpToNul(const char* data, size_t size) {
    size_t length = 0;
    while (length < size && data[length] != '\0') {
        ++length;
    }
    return std::string(data, length);
}

} // namespace

HKEY RootKey(catalog::Root root) {
    switch (root) {
    case catalog::Root::ClassesRoot:
        return HKEY_CLASSES_ROOT;
    case catalog::Root::CurrentUser:
        return HKEY_CURRENT_USER;
    case catalog::Root::LocalMachine:
        return HKEY_LOCAL_MACHINE;
    }
    // Reached only for a value outside the enum.
    return nullptr;
}

LONG LastRegistryResult() {
    return lastRegistryResult;
}

ReadResult ReadRegistryDword(HKEY root, const std::string& path, const std::string& name) {
    win::UniqueKey key;
    // Each step stores its result here, so after an "Error" LastRegistryResult tells whether the
    // open or the query failed.
    lastRegistryResult = RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.Put());
    if (lastRegistryResult != ERROR_SUCCESS) {
        return std::string("Error");
    }
    // Cleared for every read: shorter data must not keep bytes of an earlier read.
    DWORD buffer = 0;
    // `type` is only an output here: a non-DWORD value of 4 bytes or less is read as well.
    DWORD type = REG_DWORD;
    DWORD size = sizeof buffer;
    lastRegistryResult = RegQueryValueExA(key.Get(), name.c_str(), nullptr, &type,
                                          reinterpret_cast<BYTE*>(&buffer), &size);
    if (lastRegistryResult != ERROR_SUCCESS) {
        return std::string("Error");
    }
    // The key is released and then closed explicitly, so the close's own result is recorded as the
    // last result.
    lastRegistryResult = RegCloseKey(key.Release());
    // Read as signed: 0xFFFFFFFF comes back as -1.
    return static_cast<std::int32_t>(buffer);
}

ReadResult ReadRegistryString(HKEY root, const std::string& path, const std::string& name) {
    win::UniqueKey key;
    lastRegistryResult = RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.Put());
    if (lastRegistryResult != ERROR_SUCCESS) {
        return std::string("Error");
    }
    // A value longer than 255 bytes fails with ERROR_MORE_DATA and gives "Error" rather than a
    // cut-off text.
    std::string buffer(kStringBufferSize, ' ');
    DWORD type = REG_SZ;
    DWORD size = kStringBufferSize;
    lastRegistryResult = RegQueryValueExA(key.Get(), name.c_str(), nullptr, &type,
                                          reinterpret_cast<BYTE*>(buffer.data()), &size);
    if (lastRegistryResult != ERROR_SUCCESS) {
        return std::string("Error");
    }
    lastRegistryResult = RegCloseKey(key.Release());
    // `size` is the number of bytes written, usually ending in a NUL, which UpToNul removes.
    return TrimLeadingBlanks(UpToNul(buffer.data(), size));
}

LONG WriteRegistryDword(HKEY root, const std::string& path, const std::string& name,
                        std::uint32_t value) {
    win::UniqueKey key;
    // Opens the key or creates it with any missing parents. Its result is not returned; only the
    // write's result is.
    RegCreateKeyA(root, path.c_str(), key.Put());
    const DWORD data = value;
    return RegSetValueExA(key.Get(), name.c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&data), sizeof data);
}

LONG WriteRegistryString(HKEY root, const std::string& path, const std::string& name,
                         const std::string& text) {
    win::UniqueKey key;
    RegCreateKeyA(root, path.c_str(), key.Put());
    // The length includes the terminating NUL, so "abc" is stored as 4 bytes.
    return RegSetValueExA(key.Get(), name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
}

LONG DeleteRegistryValue(HKEY root, const std::string& path, const std::string& name) {
    win::UniqueKey key;
    // Opens without creating, so deleting from a missing key creates nothing.
    RegOpenKeyA(root, path.c_str(), key.Put());
    return RegDeleteValueA(key.Get(), name.c_str());
}

win::UniqueKey OpenRegistryKey(HKEY root, const std::string& path) {
    win::UniqueKey key;
    // Query access only, which is enough for counting, enumerating and reading. Reset leaves the
    // handle empty on failure.
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_QUERY_VALUE, key.Put()) != ERROR_SUCCESS) {
        key.Reset();
    }
    return key;
}

std::uint32_t CountRegistryEntries(HKEY key, std::int32_t kind) {
    // Unknown kinds are rejected before any registry call.
    if (kind != Values && kind != Subkeys) {
        return 0;
    }
    DWORD subkeys = 0;
    DWORD values = 0;
    // One call returns both counts, and the requested one is picked afterwards.
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                         nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        return 0;
    }
    return kind == Subkeys ? subkeys : values;
}

std::string EnumRegistryValue(HKEY key, std::uint32_t index) {
    // Sized from what the key reports, so no name is too long to list; doubled because the
    // key counts characters and a double-byte code page needs two bytes for some of them.
    DWORD longestName = 0;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         &longestName, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        return {};
    }
    // For a longest name of 10 characters this is 260 * 2 + 2 = 522 bytes; for 300 it is 602.
    std::vector<char> name(std::max<DWORD>(longestName, 260) * 2 + 2, '\0');
    DWORD size = static_cast<DWORD>(name.size());
    // Past the last value the call fails, which gives the empty result.
    if (RegEnumValueA(key, index, name.data(), &size, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
        return {};
    }
    // Leading blanks are trimmed, so a name that starts with a blank comes back changed;
    // EnumRegistryValueName keeps it exact.
    return TrimLeadingBlanks(UpToNul(name.data(), size));
}

std::string QueryRegistryString(HKEY key, const std::string& name) {
    // Sized from what the value reports, so no command is too long to show.
    DWORD size = 0;
    // A null data pointer asks only for the size, in bytes.
    if (RegQueryValueExA(key, name.c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
        return {};
    }
    // The extra byte guarantees a NUL even if the stored data has none.
    std::vector<char> data(static_cast<size_t>(size) + 1, '\0');
    DWORD got = size;
    // If the value grew between the two calls, this call fails and the result is empty.
    if (RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                         &got) != ERROR_SUCCESS) {
        return {};
    }
    return TrimLeadingBlanks(UpToNul(data.data(), got));
}

RegistryValue StringValue(DWORD type, const std::wstring& text) {
    // For "abc" this is (3 + 1) * 2 = 8 bytes. c_str provides the terminating NUL that the copy
    // includes.
    RegistryValue value{type, std::vector<BYTE>((text.size() + 1) * sizeof(wchar_t))};
    std::memcpy(value.data.data(), text.c_str(), value.data.size());
    return value;
}

std::optional<std::wstring> EnumRegistryValueName(HKEY key, std::uint32_t index) {
    // Counted in characters, as the wide call counts them; grown should a longer name
    // arrive between the two calls.
    DWORD longestName = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         &longestName, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The +1 leaves room for the NUL, which the reported length does not count. On ERROR_MORE_DATA
    // the capacity doubles, and it stops once past 32768.
    for (DWORD capacity = longestName + 1;; capacity *= 2) {
        std::wstring name(capacity, L'\0');
        DWORD size = capacity;
        const LONG result =
            RegEnumValueW(key, index, name.data(), &size, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_SUCCESS) {
            // On success `size` holds the characters written without the NUL.
            name.resize(size);
            return name;
        }
        // Any other error, including running past the last value, gives nothing.
        if (result != ERROR_MORE_DATA || capacity > 32768) {
            return std::nullopt;
        }
    }
}

std::optional<RegistryValue> QueryRegistryValue(HKEY key, const std::wstring& name) {
    RegistryValue value;
    DWORD size = 0;
    // With a null data pointer, the call only reports the type and the size in bytes.
    LONG result = RegQueryValueExW(key, name.c_str(), nullptr, &value.type, nullptr, &size);
    // The data may grow between the calls: ask again with the size it then needs.
    while (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) {
        value.data.resize(size);
        DWORD got = size;
        // A zero-length value is queried with a null pointer and returns empty data.
        result = RegQueryValueExW(key, name.c_str(), nullptr, &value.type,
                                  size == 0 ? nullptr : value.data.data(), &got);
        if (result == ERROR_SUCCESS) {
            value.data.resize(got);
            return value;
        }
        // After ERROR_MORE_DATA, `got` holds the size the value now needs. Any other error leaves
        // the loop.
        size = got;
    }
    return std::nullopt;
}

std::wstring RegistryValueText(const RegistryValue& value) {
    std::wstring text;
    if (value.type == REG_SZ || value.type == REG_EXPAND_SZ || value.type == REG_MULTI_SZ) {
        // Odd byte counts drop the last byte; only whole wide characters are kept.
        text.resize(value.data.size() / sizeof(wchar_t));
        std::memcpy(text.data(), value.data.data(), text.size() * sizeof(wchar_t));
        // Without a NUL, find returns npos and the whole text is kept.
        text.resize(std::min(text.size(), text.find(L'\0')));
    } else {
        const auto* bytes = reinterpret_cast<const char*>(value.data.data());
        // A REG_DWORD 0x41 stored as bytes 41 00 00 00 gives "A".
        text = win::Widen(UpToNul(bytes, value.data.size()));
    }
    // An all-blank text has no non-blank position, so the whole text is erased.
    text.erase(0, std::min(text.size(), text.find_first_not_of(L' ')));
    return text;
}

LONG WriteRegistryValue(HKEY root, const std::string& path, const std::wstring& name,
                        const RegistryValue& value) {
    win::UniqueKey key;
    // Key paths stay ANSI; only the name and the data are wide.
    RegCreateKeyA(root, path.c_str(), key.Put());
    // The bytes are written exactly as given, so string data must carry its own NUL, as
    // StringValue's does.
    return RegSetValueExW(key.Get(), name.c_str(), 0, value.type, value.data.data(),
                          static_cast<DWORD>(value.data.size()));
}

LONG DeleteRegistryValue(HKEY root, const std::string& path, const std::wstring& name) {
    win::UniqueKey key;
    // Like the ANSI form, this opens without creating and returns only the deletion's result.
    RegOpenKeyA(root, path.c_str(), key.Put());
    return RegDeleteValueW(key.Get(), name.c_str());
}

} // namespace mdlRegistry
