// The autostart locations and what Quenwick reads and changes in them. No window here:
// the main window and the dialogs show what these routines give.
#pragma once

#include "AutostartLocations.h"

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mdlStartup {

// The eight locations and their lookups are the shared catalogue's (shared/catalog), which
// marrowby-rescue reads from offline hives as well; mdlRegistry::RootKey gives a location's
// predefined key. The changes work on whatever the last listing showed, so they look a
// location up by name among all rows.
using catalog::ComboEntries;
using catalog::ComboIndex;
using catalog::FindComboEntry;
using catalog::FindLocation;
using catalog::Location;
using catalog::Locations;
using catalog::Mode;
using catalog::WritePath;

// One value of a key, as the list shows it. Names and data are UTF-16: the registry holds
// them so, and the code page cannot hold every one of them.
struct Entry {
    std::wstring name;     // exactly as stored
    std::wstring command;  // the data as text (mdlRegistry::RegistryValueText)
    std::wstring location; // the program file the command starts, or empty
};

// The values of the location's key in Windows' order; empty when the key is missing.
std::vector<Entry> ListEntries(const Location& location);

// The changes of Add, Modify and Delete on the key of the location named `location`.
// They return the registry's result code, ERROR_NOT_FOUND for an unknown location.
LONG SaveEntry(std::string_view location, const std::string& name, const std::string& command);
LONG RemoveEntry(std::string_view location, const std::wstring& name);

// Writes the entry under `newName`, and only once that write succeeded and the name
// changed, removes `oldName`: a refused write leaves the old entry as it was. With no
// `command` (the user left the data as shown) the value keeps its own type and bytes;
// a new command keeps an expandable (REG_EXPAND_SZ) entry expandable and is a REG_SZ
// otherwise.
LONG ModifyEntry(std::string_view location, const std::wstring& oldName,
                 const std::wstring& newName, const std::optional<std::wstring>& command);

} // namespace mdlStartup
