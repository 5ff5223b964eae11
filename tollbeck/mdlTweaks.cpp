/*
 * Keeps a fixed table of 22 registry tweaks. Each tweak has up to two writes for its ticked state,
 * up to two for its unticked state, and one test that reads a single value to decide whether it is
 * in force. ReadStates runs InForce over the table in list order, and ApplyAll runs Apply over the
 * same order, so entry i of either vector belongs to element i of kCatalogue. Tests read at
 * KeyPath and writes go to ApplyPath; both index kKeyPaths by KeyId, and every registry access
 * passes through mdlRegistry. A value that cannot be read becomes "Error" as a string or 0 as a
 * number before a Rule judges it.
 */
#include "mdlTweaks.h"

#include "mdlRegistry.h"

#include <array>
#include <cctype>

namespace mdlTweaks {

namespace {

using enum Root;
using enum KeyId;

// A string write; its number field is unused and left 0.
constexpr Write S(Root root, KeyId key, const char* text) {
    return {WriteKind::String, root, key, text, 0};
}
// A DWORD write; its text field is unused and left empty.
constexpr Write D(Root root, KeyId key, std::uint32_t number) {
    return {WriteKind::Dword, root, key, "", number};
}
// Deletes the value named by the tweak; neither text nor number is used.
constexpr Write Del(Root root, KeyId key) {
    return {WriteKind::Delete, root, key, "", 0};
}

// The number defaults to 0 because only Equals and NotEquals compare against it; the string rules
// ignore it.
constexpr StateTest T(Rule rule, Root root, KeyId key, std::uint32_t number = 0) {
    return {rule, root, key, number};
}

using enum Rule;

// The list shows the tweaks in this order and identifies them by position only.
const Tweak kCatalogue[kTweakCount] = {
    {"Always Unload Unused Dynamic Libraries (DLLs) from memory.",
     "",
     {S(HKLM, K1, "1")},
     {S(HKLM, K1, "0")},
     T(ReadsAsOne, HKLM, K1)},
    {"Auto End Task Program when Not Responding.",
     "AutoEndTasks",
     {S(HKU, K2u, "1"), S(HKCU, K2, "1")},
     {S(HKU, K2u, "0"), S(HKCU, K2, "0")},
     T(ReadsAsOne, HKCU, K2)},
    {"Clean Shutdown.",
     "CleanShutdown",
     {D(HKCU, K3, 1)},
     {D(HKCU, K3, 0)},
     T(Equals, HKCU, K3, 1)},
    {"Clear Paging File at shutdown.",
     "ClearPageFileAtShutdown",
     {D(HKLM, K4, 1)},
     {D(HKLM, K4, 0)},
     T(Equals, HKLM, K4, 1)},
    {"Clear Recents Docs on exit Windows.",
     "ClearRecentDocsOnExit",
     {D(HKCU, K5, 1)},
     {D(HKCU, K5, 0)},
     T(Equals, HKCU, K5, 1)},
    {"Delete Virtual Memory at shutdown.",
     "DisablePagingExecutive",
     {D(HKLM, K4, 1)},
     {D(HKLM, K4, 0)},
     T(Equals, HKLM, K4, 1)},
    {"Disable Desktop Cleanup Wizard.",
     "NoDesktopCleanupWizard",
     {D(HKCU, K5, 1)},
     {D(HKCU, K5, 0)},
     T(Equals, HKCU, K5, 1)},
    {"Disable Low Disk Space Warning.",
     "NoLowDiskSpaceChecks",
     {D(HKCU, K5, 1)},
     {D(HKCU, K5, 0)},
     T(Equals, HKCU, K5, 1)},
    {"Disable Recent History.",
     "NoRecentDocsHistory",
     {D(HKCU, K5, 1)},
     {D(HKCU, K5, 0)},
     T(Equals, HKCU, K5, 1)},
    {"Disable Windows Animation.",
     "MinAnimate",
     {S(HKCU, K6, "0")},
     {S(HKCU, K6, "1")},
     T(NotReadsAsOne, HKCU, K6)},
    {"Display BSOD (Blue Screen Of Death) when system crashes.",
     "AutoReboot",
     {D(HKLM, K7, 1)},
     {D(HKLM, K7, 0)},
     T(Equals, HKLM, K7, 1)},
    {"Do not move deleted files to the Recycle Bin.",
     "NoRecycleFiles",
     {D(HKCU, K5, 1)},
     {D(HKCU, K5, 0)},
     T(Equals, HKCU, K5, 1)},
    {"Do not display the Getting Started welcome screen at logon.",
     "NoWelcomeScreen",
     {D(HKCU, K5, 1)},
     {D(HKCU, K5, 0)},
     T(Equals, HKCU, K5, 1)},
    {"Optimize Desktop Process.",
     "DesktopProcess",
     {D(HKCU, K3, 1)},
     {D(HKCU, K3, 0)},
     T(Equals, HKCU, K3, 1)},
    {"Optimize for Fast Operating System Boot.",
     "Enable",
     {S(HKLM, K8, "Y")},
     {S(HKLM, K8, "N")},
     T(FirstIsY, HKLM, K8)},
    {"Optimize Hard Drive.",
     "EnableAutoLayout",
     {D(HKLM, K9, 1)},
     {D(HKLM, K9, 0)},
     T(Equals, HKLM, K9, 1)},
    {"Optimize Start Menu.",
     "MenuShowDelay",
     {S(HKCU, K2, "1"), S(HKU, K2u, "1")},
     {S(HKCU, K2, "400"), S(HKU, K2u, "400")},
     T(ReadsAsOne, HKCU, K2)},
    {"Quick Rebooting Operating System.",
     "EnableQuickReboot",
     {S(HKLM, K10, "")},
     {Del(HKLM, K10)},
     T(ExistsEmpty, HKLM, K10)},
    {"Remove Undock Option from Start Menu.",
     "NoStartMenuEjectPC",
     {D(HKCU, K5, 1), D(HKLM, K5, 1)},
     {D(HKCU, K5, 0), D(HKLM, K5, 0)},
     T(Equals, HKLM, K5, 1)},
    {"Removes Temporary Internet Files.",
     "Persistent",
     {D(HKCU, K11, 0), D(HKLM, K11, 0)},
     {D(HKCU, K11, 1), D(HKLM, K11, 1)},
     T(NotEquals, HKLM, K11, 1)},
    {"Turn Off Autoplay.",
     "NoDriveTypeAutoRun",
     {D(HKCU, K5, 99)},
     {D(HKCU, K5, 0)},
     T(Equals, HKCU, K5, 99)},
    {"Use Large System Cache.",
     "LargeSystemCache",
     {D(HKLM, K4, 1)},
     {D(HKLM, K4, 0)},
     T(Equals, HKLM, K4, 1)},
};

const std::array<const char*, 12> kKeyPaths = {
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AlwaysUnloadDLL",
    "Control Panel\\Desktop",
    ".DEFAULT\\Control Panel\\Desktop",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer",
    "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer",
    "Control Panel\\Desktop\\WindowMetrics",
    "SYSTEM\\CurrentControlSet\\Control\\CrashControl",
    "SOFTWARE\\Microsoft\\Dfrg\\BootOptimizeFunction",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\OptimalLayout",
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Cache",
};

// Any failed read turns into the text "Error". A value that really holds "Error" therefore cannot
// be told apart from a missing one, and every string rule treats it as text that does not begin
// with a number or with Y.
std::string ReadString(const StateTest& test, const char* name) {
    const mdlRegistry::ReadResult r =
        mdlRegistry::ReadRegistryString(RootKey(test.root), KeyPath(test.key), name);
    return std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : "Error";
}

// Worked example: a stored 0xFFFFFFFF comes back as int32 -1, is cast to uint32 4294967295, and
// widens to int64 with that value. It is then compared with test.number, which is also unsigned,
// so the two never mismatch in sign.
std::int64_t ReadNumber(const StateTest& test, const char* name) {
    const mdlRegistry::ReadResult r =
        mdlRegistry::ReadRegistryDword(RootKey(test.root), KeyPath(test.key), name);
    // Compared as the unsigned DWORD it is: 0xFFFFFFFF must not pass for -1.
    return std::holds_alternative<std::int32_t>(r)
               ? static_cast<std::uint32_t>(std::get<std::int32_t>(r))
               : 0;
}

// The second slot of a column holding a single write stays default-constructed with kind None, and
// that slot writes nothing. Writes use ApplyPath, while the state test reads at KeyPath.
void Make(const Write& write, const char* name) {
    const HKEY root = RootKey(write.root);
    const std::string path = ApplyPath(write.key);
    switch (write.kind) {
    case WriteKind::String:
        mdlRegistry::WriteRegistryString(root, path, name, write.text);
        break;
    case WriteKind::Dword:
        mdlRegistry::WriteRegistryDword(root, path, name, write.number);
        break;
    case WriteKind::Delete:
        mdlRegistry::DeleteRegistryValue(root, path, name);
        break;
    case WriteKind::None:
        break;
    }
}

} // namespace

HKEY RootKey(Root root) {
    switch (root) {
    case Root::HKLM:
        return HKEY_LOCAL_MACHINE;
    case Root::HKCU:
        return HKEY_CURRENT_USER;
    case Root::HKU:
        return HKEY_USERS;
    }
    // Reached only for a Root value outside the three enumerators.
    return HKEY_CURRENT_USER;
}

std::string KeyPath(KeyId key) {
    return kKeyPaths[static_cast<size_t>(key)];
}

// For example, K2 gives "Control Panel\Desktop\" and K1 gives its path unchanged.
std::string ApplyPath(KeyId key) {
    return KeyPath(key) + (key == KeyId::K1 ? "" : "\\");
}

std::span<const Tweak> Catalogue() {
    return kCatalogue;
}

// Reads optional blanks or tabs, one sign, digits, then a fraction. For example, "  -2.5x" gives
// -2.5, "400" gives 400, ".5" gives 0.5, and both "" and "Error" give 0. Nothing is rejected: any
// text simply stops the scan at its first character that does not fit.
double LeadingNumber(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
        ++at;
    }
    double sign = 1;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        sign = text[at] == '-' ? -1 : 1;
        ++at;
    }
    double value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        value = value * 10 + (text[at] - '0');
    }
    // Each fraction digit is added at a tenfold smaller scale, so "1.0" adds nothing and reads
    // exactly 1.
    if (at < text.size() && text[at] == '.') {
        double scale = 0.1;
        for (++at; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
            value += (text[at] - '0') * scale;
            scale /= 10;
        }
    }
    return sign * value;
}

bool InForce(const Tweak& tweak) {
    const StateTest& test = tweak.test;
    switch (test.rule) {
    // Worked examples: "1" and "1.0" are in force, while "10", "400" and an unreadable "Error"
    // (read as 0) are not.
    case Rule::ReadsAsOne:
        return LeadingNumber(ReadString(test, tweak.valueName)) == 1;
    // A missing value reads as 0, so a tweak tested this way counts as in force when its value is
    // absent.
    case Rule::NotReadsAsOne:
        return LeadingNumber(ReadString(test, tweak.valueName)) != 1;
    // An unreadable DWORD reads as 0. With test.number 1 this means out of force, but NotEquals 1
    // (the Temporary Internet Files tweak) is in force when the value is missing.
    case Rule::Equals:
        return ReadNumber(test, tweak.valueName) == test.number;
    case Rule::NotEquals:
        return ReadNumber(test, tweak.valueName) != test.number;
    case Rule::FirstIsY:
        // "Error" (no key, no value) begins with E and so fails like any other text.
        return ReadString(test, tweak.valueName).starts_with('Y');
    // Only a value that was read and holds an empty string passes; a failed read yields "Error",
    // which is not empty.
    case Rule::ExistsEmpty:
        return ReadString(test, tweak.valueName).empty();
    }
    // Reached only for a Rule value outside the listed enumerators.
    return false;
}

// Both slots of the chosen column are visited in order, and the None entries fall through Make
// doing nothing.
void Apply(const Tweak& tweak, bool ticked) {
    for (const Write& write : ticked ? tweak.whenTicked : tweak.whenUnticked) {
        Make(write, tweak.valueName);
    }
}

// Makes one registry read per tweak, so the vector always has kTweakCount entries.
std::vector<bool> ReadStates() {
    std::vector<bool> states;
    for (const Tweak& tweak : Catalogue()) {
        states.push_back(InForce(tweak));
    }
    return states;
}

// Every tweak is written: an unticked entry writes that tweak's unticked column, it is not
// skipped. A vector shorter than the catalogue leaves the remaining tweaks unticked.
void ApplyAll(const std::vector<bool>& ticked) {
    for (size_t i = 0; i < std::size(kCatalogue); ++i) {
        Apply(kCatalogue[i], i < ticked.size() && ticked[i]);
    }
}

} // namespace mdlTweaks
