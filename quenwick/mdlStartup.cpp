#include "mdlStartup.h"

#include "mdlForm.h"
#include "mdlRegistry.h"

#include <vector>

namespace mdlStartup {

namespace {

constexpr const char* kRun = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kRunOnce = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr const char* kRunOnceEx = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx";
constexpr const char* kRunServices = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunServices";

const Location kLocations[] = {
    {Mode::Beginner, "All Users", "All Users", HKEY_LOCAL_MACHINE, kRun},
    {Mode::Beginner, "Current User", "Current User", HKEY_CURRENT_USER, kRun},
    {Mode::Expert, "HKEY_CURRENT_USER - Run", "HKCU - Run", HKEY_CURRENT_USER, kRun},
    {Mode::Expert, "HKEY_CURRENT_USER - RunOnce", "HKCU - RunOnce", HKEY_CURRENT_USER, kRunOnce},
    {Mode::Expert, "HKEY_LOCAL_MACHINE - Run", "HKLM - Run", HKEY_LOCAL_MACHINE, kRun},
    {Mode::Expert, "HKEY_LOCAL_MACHINE - RunOnce", "HKLM - RunOnce", HKEY_LOCAL_MACHINE, kRunOnce},
    {Mode::Expert, "HKEY_LOCAL_MACHINE - RunOnceEx", "HKLM - RunOnceEx", HKEY_LOCAL_MACHINE,
     kRunOnceEx},
    {Mode::Expert, "HKEY_LOCAL_MACHINE - RunServices", "HKLM - RunServices", HKEY_LOCAL_MACHINE,
     kRunServices},
};

// The name of the value at `index` exactly as stored. The shared enumeration drops leading
// blanks, and a change must name the value itself: " x" would hit "x", and a name of blanks
// the key's default value.
bool ExactValueName(HKEY key, DWORD index, std::string& name) {
    DWORD longest = 0;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         &longest, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    std::vector<char> buffer(static_cast<size_t>(longest) + 2, '\0');
    DWORD size = static_cast<DWORD>(buffer.size());
    if (RegEnumValueA(key, index, buffer.data(), &size, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    name.assign(buffer.data(), size);
    return true;
}

bool ValueExists(const Location& location, const std::string& name) {
    const win::UniqueKey key = mdlRegistry::OpenRegistryKey(location.root, location.keyPath);
    return key && RegQueryValueExA(key.Get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) ==
                      ERROR_SUCCESS;
}

// REG_EXPAND_SZ for an entry whose command Windows expands (%SystemRoot%\...), else REG_SZ.
DWORD EntryType(const Location& location, const std::string& name) {
    const win::UniqueKey key = mdlRegistry::OpenRegistryKey(location.root, location.keyPath);
    DWORD type = REG_NONE;
    if (!key || RegQueryValueExA(key.Get(), name.c_str(), nullptr, &type, nullptr, nullptr) !=
                    ERROR_SUCCESS) {
        return REG_SZ;
    }
    return type == REG_EXPAND_SZ ? REG_EXPAND_SZ : REG_SZ;
}

// Writes an entry of the given string type. The shared writer knows only REG_SZ, and an
// expandable command written as that would no longer be expanded.
LONG WriteEntry(const Location& location, const std::string& name, const std::string& command,
                DWORD type) {
    if (type == REG_SZ) {
        return mdlRegistry::WriteRegistryString(location.root, WritePath(location), name, command);
    }
    win::UniqueKey key;
    const LONG opened = RegCreateKeyA(location.root, WritePath(location).c_str(), key.Put());
    if (opened != ERROR_SUCCESS) {
        return opened;
    }
    return RegSetValueExA(key.Get(), name.c_str(), 0, type,
                          reinterpret_cast<const BYTE*>(command.c_str()),
                          static_cast<DWORD>(command.size() + 1));
}

} // namespace

std::span<const Location> Locations() {
    return kLocations;
}

std::vector<std::string> ComboEntries(Mode mode) {
    std::vector<std::string> entries;
    for (const Location& location : kLocations) {
        if (location.mode == mode) {
            entries.emplace_back(location.comboText);
        }
    }
    return entries;
}

int ComboIndex(const Location& location) {
    int index = 0;
    for (const Location& other : kLocations) {
        if (&other == &location) {
            return index;
        }
        if (other.mode == location.mode) {
            ++index;
        }
    }
    return -1;
}

const Location* FindLocation(Mode mode, std::string_view name) {
    for (const Location& location : kLocations) {
        if (location.mode == mode && name == location.name) {
            return &location;
        }
    }
    return nullptr;
}

const Location* FindLocation(std::string_view name) {
    for (const Location& location : kLocations) {
        if (name == location.name) {
            return &location;
        }
    }
    return nullptr;
}

const Location* FindComboEntry(Mode mode, std::string_view comboText) {
    for (const Location& location : kLocations) {
        if (location.mode == mode && comboText == location.comboText) {
            return &location;
        }
    }
    return nullptr;
}

std::string WritePath(const Location& location) {
    return std::string(location.keyPath) + "\\";
}

std::vector<Entry> ListEntries(const Location& location) {
    std::vector<Entry> entries;
    const win::UniqueKey key = mdlRegistry::OpenRegistryKey(location.root, location.keyPath);
    const std::uint32_t count = mdlRegistry::CountRegistryEntries(key.Get(), mdlRegistry::Values);
    for (std::uint32_t i = 0; i < count; ++i) {
        Entry entry;
        if (!ExactValueName(key.Get(), i, entry.name)) {
            continue;
        }
        entry.command = mdlRegistry::QueryRegistryString(key.Get(), entry.name);
        entry.location = mdlForm::ExtractProgramPath(entry.command);
        entries.push_back(std::move(entry));
    }
    return entries;
}

LONG SaveEntry(std::string_view location, const std::string& name, const std::string& command) {
    const Location* found = FindLocation(location);
    if (found == nullptr) {
        return ERROR_NOT_FOUND;
    }
    return mdlRegistry::WriteRegistryString(found->root, WritePath(*found), name, command);
}

LONG RemoveEntry(std::string_view location, const std::string& name) {
    const Location* found = FindLocation(location);
    if (found == nullptr) {
        return ERROR_NOT_FOUND;
    }
    return mdlRegistry::DeleteRegistryValue(found->root, found->keyPath, name);
}

LONG ModifyEntry(std::string_view location, const std::string& oldName, const std::string& newName,
                 const std::string& command) {
    const Location* found = FindLocation(location);
    if (found == nullptr) {
        return ERROR_NOT_FOUND;
    }
    // The entry keeps its type: an expandable command stays expandable.
    const DWORD type = EntryType(*found, oldName);
    const LONG written = WriteEntry(*found, newName, command, type);
    if (written != ERROR_SUCCESS || newName == oldName) {
        return written;
    }
    RemoveEntry(location, oldName);
    // Value names ignore case: a rename that changes only the case wrote onto the old value
    // and the removal took it, so the entry is written once more under its new spelling.
    if (!ValueExists(*found, newName)) {
        return WriteEntry(*found, newName, command, type);
    }
    return ERROR_SUCCESS;
}

} // namespace mdlStartup
