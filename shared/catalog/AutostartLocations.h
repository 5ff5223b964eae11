// The eight autostart locations: the registry keys whose values Windows starts, under the
// names the user picks them by. Data and lookups only: Quenwick reads and changes the keys
// through the Win32 registry, marrowby-rescue through the hive files of a mounted disk.
#pragma once

#include "RegistryRoot.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace catalog {

enum class Mode { Beginner, Expert };

struct Location {
    Mode mode;
    const char* comboText; // what the mode's combo shows
    const char* name;      // what a listing calls it
    Root root;
    const char* keyPath;
};

// The two beginner rows, then the six expert rows, each in combo order. The beginner rows
// name the same keys as "HKLM - Run" and "HKCU - Run".
std::span<const Location> Locations();

// The combo entries of one mode, in order.
std::vector<std::string> ComboEntries(Mode mode);

// Index of `location` among its mode's combo entries.
int ComboIndex(const Location& location);

// Looks a location up by name among one mode's rows, by name among all rows, or by a
// mode's combo text.
const Location* FindLocation(Mode mode, std::string_view name);
const Location* FindLocation(std::string_view name);
const Location* FindComboEntry(Mode mode, std::string_view comboText);

// Writes go to the key path with a trailing backslash; deletions to the path without.
std::string WritePath(const Location& location);

} // namespace catalog
