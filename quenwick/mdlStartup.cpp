#include "mdlStartup.h"

#include "mdlForm.h"
#include "mdlRegistry.h"
#include "win/Process.h"

#include <vector>

namespace mdlStartup {

namespace {

HKEY Root(const Location& location) {
    return mdlRegistry::RootKey(location.root);
}

std::optional<mdlRegistry::RegistryValue> ReadValue(const Location& location,
                                                    const std::wstring& name) {
    const win::UniqueKey key = mdlRegistry::OpenRegistryKey(Root(location), location.keyPath);
    if (!key) {
        return std::nullopt;
    }
    return mdlRegistry::QueryRegistryValue(key.Get(), name);
}

// What Modify writes: the value as it is, or the new command. Windows expands %SystemRoot%
// and the like only in a REG_EXPAND_SZ command, so an expandable entry stays expandable.
std::optional<mdlRegistry::RegistryValue>
ModifiedValue(const Location& location, const std::wstring& oldName,
              const std::optional<std::wstring>& command) {
    std::optional<mdlRegistry::RegistryValue> old = ReadValue(location, oldName);
    if (!command) {
        return old;
    }
    const bool expandable = old && old->type == REG_EXPAND_SZ;
    return mdlRegistry::StringValue(expandable ? REG_EXPAND_SZ : REG_SZ, *command);
}

} // namespace

std::vector<Entry> ListEntries(const Location& location) {
    std::vector<Entry> entries;
    const win::UniqueKey key = mdlRegistry::OpenRegistryKey(Root(location), location.keyPath);
    const std::uint32_t count = mdlRegistry::CountRegistryEntries(key.Get(), mdlRegistry::Values);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::optional<std::wstring> name = mdlRegistry::EnumRegistryValueName(key.Get(), i);
        if (!name) {
            continue;
        }
        const std::optional<mdlRegistry::RegistryValue> value =
            mdlRegistry::QueryRegistryValue(key.Get(), *name);
        Entry entry{std::move(*name), value ? mdlRegistry::RegistryValueText(*value) : L"", L""};
        // The program file is looked for through the code page: a path it cannot hold names
        // no file, and the Location stays empty.
        entry.location = win::Widen(mdlForm::ExtractProgramPath(win::Narrow(entry.command)));
        entries.push_back(std::move(entry));
    }
    return entries;
}

LONG SaveEntry(std::string_view location, const std::string& name, const std::string& command) {
    const Location* found = FindLocation(location);
    if (found == nullptr) {
        return ERROR_NOT_FOUND;
    }
    return mdlRegistry::WriteRegistryString(Root(*found), WritePath(*found), name, command);
}

LONG RemoveEntry(std::string_view location, const std::wstring& name) {
    const Location* found = FindLocation(location);
    if (found == nullptr) {
        return ERROR_NOT_FOUND;
    }
    return mdlRegistry::DeleteRegistryValue(Root(*found), found->keyPath, name);
}

LONG ModifyEntry(std::string_view location, const std::wstring& oldName,
                 const std::wstring& newName, const std::optional<std::wstring>& command) {
    const Location* found = FindLocation(location);
    if (found == nullptr) {
        return ERROR_NOT_FOUND;
    }
    const std::optional<mdlRegistry::RegistryValue> value = ModifiedValue(*found, oldName, command);
    if (!value) {
        return ERROR_FILE_NOT_FOUND; // the entry to copy is gone
    }
    const LONG written =
        mdlRegistry::WriteRegistryValue(Root(*found), WritePath(*found), newName, *value);
    if (written != ERROR_SUCCESS || newName == oldName) {
        return written;
    }
    RemoveEntry(location, oldName);
    // Value names ignore case: a rename that changes only the case wrote onto the old value
    // and the removal took it, so the entry is written once more under its new spelling.
    if (!ReadValue(*found, newName)) {
        return mdlRegistry::WriteRegistryValue(Root(*found), WritePath(*found), newName, *value);
    }
    return ERROR_SUCCESS;
}

} // namespace mdlStartup
