// Direct registry access for Quenwick's tests: what the program wrote, read back without it.
#pragma once

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace fixture {

inline constexpr const char* kRun = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* kRunOnce = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
inline constexpr const char* kRunOnceEx = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx";
inline constexpr const char* kRunServices =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunServices";

template <typename Char>
using ValuesOf = std::vector<std::pair<std::basic_string<Char>, std::basic_string<Char>>>;

// Every value of a key through the ANSI or the wide calls, names exactly as stored, data as
// text up to its first NUL, sorted by name; empty for a missing key.
template <typename Char> ValuesOf<Char> ReadValuesAs(HKEY root, const char* path) {
    ValuesOf<Char> values;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return values;
    }
    for (DWORD i = 0;; ++i) {
        std::vector<Char> name(32768);
        std::vector<Char> data(65536 / sizeof(Char));
        DWORD nameSize = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size() * sizeof(Char));
        auto* bytes = reinterpret_cast<BYTE*>(data.data());
        LONG read = ERROR_SUCCESS;
        if constexpr (std::is_same_v<Char, char>) {
            read =
                RegEnumValueA(key, i, name.data(), &nameSize, nullptr, nullptr, bytes, &dataSize);
        } else {
            read =
                RegEnumValueW(key, i, name.data(), &nameSize, nullptr, nullptr, bytes, &dataSize);
        }
        if (read != ERROR_SUCCESS) {
            break;
        }
        values.emplace_back(std::basic_string<Char>(name.data(), nameSize),
                            std::basic_string<Char>(data.data()));
    }
    RegCloseKey(key);
    std::sort(values.begin(), values.end());
    return values;
}

using Values = ValuesOf<char>;
using WideValues = ValuesOf<wchar_t>;

inline Values ReadValues(HKEY root, const char* path) {
    return ReadValuesAs<char>(root, path);
}

inline WideValues ReadWideValues(HKEY root, const char* path) {
    return ReadValuesAs<wchar_t>(root, path);
}

inline bool KeyExists(HKEY root, const char* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

inline void SetValue(HKEY root, const char* path, const std::string& name, const std::string& data,
                     DWORD type = REG_SZ) {
    HKEY key = nullptr;
    RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                   static_cast<DWORD>(data.size() + 1));
    RegCloseKey(key);
}

// The registry type of a value; REG_NONE when it cannot be read.
inline DWORD ValueType(HKEY root, const char* path, const std::string& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return REG_NONE;
    }
    DWORD type = REG_NONE;
    if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) {
        type = REG_NONE;
    }
    RegCloseKey(key);
    return type;
}

// A value's type and bytes, written and read through the wide calls, names exactly as given.
using Raw = std::pair<DWORD, std::vector<BYTE>>;

inline void SetRawValue(HKEY root, const char* path, const std::wstring& name, const Raw& value) {
    HKEY key = nullptr;
    RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    RegSetValueExW(key, name.c_str(), 0, value.first, value.second.data(),
                   static_cast<DWORD>(value.second.size()));
    RegCloseKey(key);
}

inline std::optional<Raw> ReadRawValue(HKEY root, const char* path, const std::wstring& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    Raw value{REG_NONE, std::vector<BYTE>(65536)};
    DWORD size = static_cast<DWORD>(value.second.size());
    const LONG read =
        RegQueryValueExW(key, name.c_str(), nullptr, &value.first, value.second.data(), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.second.resize(size);
    return value;
}

// A string's bytes as the wide calls store it, with its terminating NUL.
inline std::vector<BYTE> Utf16(const std::wstring& text) {
    const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    return std::vector<BYTE>(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
}

// Removes every autostart key the program looks at, so each case starts from nothing.
inline void ClearAutostartKeys() {
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        for (const char* path : {kRun, kRunOnce, kRunOnceEx, kRunServices}) {
            RegDeleteTreeA(root, path);
        }
    }
}

} // namespace fixture
