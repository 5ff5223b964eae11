// Raw registry access for Tollbeck's tests, independent of the module under test.
#pragma once

#include "mdlTweaks.h"

#include <windows.h>

#include <optional>
#include <string>

namespace testreg {

// The raw type and data bytes of a value, exactly as the registry returned them.
struct Value {
    DWORD type = REG_NONE;
    std::string bytes;

    std::optional<DWORD> Dword() const {
        // Only a REG_DWORD of exactly four bytes qualifies; any other type or size gives nullopt.
        if (type != REG_DWORD || bytes.size() != 4) {
            return std::nullopt;
        }
        DWORD v = 0;
        memcpy(&v, bytes.data(), 4);
        return v;
    }
    // REG_SZ text without its terminating NUL.
    std::optional<std::string> Sz() const {
        if (type != REG_SZ) {
            return std::nullopt;
        }
        std::string text = bytes;
        // Strips every trailing NUL, not just the terminator, so "ab\0\0" reads as "ab".
        while (!text.empty() && text.back() == '\0') {
            text.pop_back();
        }
        return text;
    }
};

inline std::optional<Value> Get(HKEY root, const std::string& path, const std::string& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    Value value;
    DWORD size = 0;
    // The first call only asks for the size. The second call fills a buffer of that size, and the
    // resize after it trims to the bytes actually returned. If the value grows between the two
    // calls, the second one fails and Get returns nullopt.
    LONG r = RegQueryValueExA(key, name.c_str(), nullptr, &value.type, nullptr, &size);
    if (r == ERROR_SUCCESS) {
        value.bytes.resize(size);
        r = RegQueryValueExA(key, name.c_str(), nullptr, &value.type,
                             reinterpret_cast<BYTE*>(value.bytes.data()), &size);
        value.bytes.resize(size);
    }
    RegCloseKey(key);
    if (r != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

inline bool Set(HKEY root, const std::string& path, const std::string& name, DWORD type,
                const void* data, DWORD size) {
    HKEY key = nullptr;
    // Creates the key when it is missing, so a Set works on a registry that RemoveTweakValues has
    // emptied.
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    const LONG r = RegSetValueExA(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

inline bool SetDword(HKEY root, const std::string& path, const std::string& name, DWORD v) {
    return Set(root, path, name, REG_DWORD, &v, sizeof v);
}

inline bool SetSz(HKEY root, const std::string& path, const std::string& name,
                  const std::string& text) {
    // The size is text.size() + 1 so the terminating NUL is stored with the text, as REG_SZ data
    // normally carries it.
    return Set(root, path, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

inline void Remove(HKEY root, const std::string& path, const std::string& name) {
    HKEY key = nullptr;
    // A missing key or a missing value is not an error; nothing happens.
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, name.c_str());
        RegCloseKey(key);
    }
}

inline bool Exists(HKEY root, const std::string& path, const std::string& name) {
    return Get(root, path, name).has_value();
}

// Removes every value that a tweak writes or reads, wherever it lives: a registry that
// holds none of them.
inline void RemoveTweakValues() {
    using namespace mdlTweaks;
    // Removes at the read path, KeyPath, for both columns and for the test, skipping empty slots.
    // A value that several writes or tweaks share is removed more than once, which does no harm
    // because Remove ignores a value that is already gone.
    for (const Tweak& tweak : Catalogue()) {
        for (const auto& column : {tweak.whenTicked, tweak.whenUnticked}) {
            for (int i = 0; i < 2; ++i) {
                if (column[i].kind != WriteKind::None) {
                    Remove(RootKey(column[i].root), KeyPath(column[i].key), tweak.valueName);
                }
            }
        }
        Remove(RootKey(tweak.test.root), KeyPath(tweak.test.key), tweak.valueName);
    }
}

// Where a tweak's state is read (tweak numbers are 1-based, as in the list).
struct Place {
    HKEY root;
    std::string path;
    std::string name;
};

// tweakNumber runs from 1 to 22 and picks catalogue element tweakNumber - 1, at the place where
// InForce reads it.
inline Place TestPlace(int tweakNumber) {
    const mdlTweaks::Tweak& t = mdlTweaks::Catalogue()[static_cast<size_t>(tweakNumber - 1)];
    return {mdlTweaks::RootKey(t.test.root), mdlTweaks::KeyPath(t.test.key), t.valueName};
}

} // namespace testreg
