/*
 * Holds one fixed table of autostart registry keys, each row giving a mode, a full name, a short
 * combo text, a root and a key path, and every function here only reads that table. Combo lists
 * and combo indexes are counted within a single mode in table order, so Beginner has two entries
 * and Expert has six. Lookups scan the rows one by one and return pointers into the static array,
 * which stay valid for the whole program, or nullptr when nothing matches.
 */
#include "AutostartLocations.h"

namespace catalog {

namespace {

constexpr const char* kRun = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kRunOnce = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr const char* kRunOnceEx = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx";
constexpr const char* kRunServices = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunServices";

constexpr Root HKCU = Root::CurrentUser;
constexpr Root HKLM = Root::LocalMachine;

// Row order matters: ComboEntries and ComboIndex both follow it, so inserting a row shifts the
// index of every later row in the same mode.
constexpr Location kLocations[] = {
    {Mode::Beginner, "All Users", "All Users", HKLM, kRun},
    {Mode::Beginner, "Current User", "Current User", HKCU, kRun},
    {Mode::Expert, "HKEY_CURRENT_USER - Run", "HKCU - Run", HKCU, kRun},
    {Mode::Expert, "HKEY_CURRENT_USER - RunOnce", "HKCU - RunOnce", HKCU, kRunOnce},
    {Mode::Expert, "HKEY_LOCAL_MACHINE - Run", "HKLM - Run", HKLM, kRun},
    {Mode::Expert, "HKEY_LOCAL_MACHINE - RunOnce", "HKLM - RunOnce", HKLM, kRunOnce},
    {Mode::Expert, "HKEY_LOCAL_MACHINE - RunOnceEx", "HKLM - RunOnceEx", HKLM, kRunOnceEx},
    {Mode::Expert, "HKEY_LOCAL_MACHINE - RunServices", "HKLM - RunServices", HKLM, kRunServices},
};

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

// Compares by address, so only a reference into kLocations is found, and a copy of a row gives -1.
// Example: for "HKEY_LOCAL_MACHINE - Run" the earlier Expert rows are the HKCU Run and HKCU
// RunOnce rows, so its index is 2.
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

// The name column has no duplicates, so leaving out the mode never picks a different row than
// giving the right mode would.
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

// Example: the HKLM Run row gives "SOFTWARE\Microsoft\Windows\CurrentVersion\Run\" with its
// trailing backslash.
std::string WritePath(const Location& location) {
    return std::string(location.keyPath) + "\\";
}

} // namespace catalog
