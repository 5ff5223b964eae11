/*
 * Holds the fixed table of repair rows and hands it out as a span, with no registry access of its
 * own. Three small builders turn each row into a RepairStep with the fields its operation leaves
 * unused set to 0 or "", so the table reads as one call per setting. The rows run in table order,
 * and a later row may touch a key an earlier row already set.
 */
#include "RepairSteps.h"

#include <iterator>

namespace catalog {

namespace {

constexpr Root HKCR = Root::ClassesRoot;
constexpr Root HKCU = Root::CurrentUser;
constexpr Root HKLM = Root::LocalMachine;

// The same key under the user and the machine roots; only the letter case of the first part
// differs, and registry paths ignore case.
constexpr char kSystemCu[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
constexpr char kSystemLm[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
constexpr char kExplorerCu[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
constexpr char kExplorerLm[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
// Kept with its trailing backslash, since each row's path is passed on exactly as written.
constexpr char kAdvanced[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced\\";
constexpr char kRestore[] = "SOFTWARE\\Policies\\Microsoft\\Windows NT\\SystemRestore";
constexpr char kInstaller[] = "SOFTWARE\\Policies\\Microsoft\\Windows\\Installer";

// A DWORD row: `number` is written, and `text` stays "".
constexpr RepairStep D(Root root, const char* path, const char* name, std::uint32_t number) {
    return {root, path, name, RepairOp::Dword, number, ""};
}
// A string row: `text` is written, possibly "", and `number` stays 0.
constexpr RepairStep S(Root root, const char* path, const char* name, const char* text) {
    return {root, path, name, RepairOp::String, 0, text};
}
// A deletion row: only root, path and name are used.
constexpr RepairStep Del(Root root, const char* path, const char* name) {
    return {root, path, name, RepairOp::Delete, 0, ""};
}

// Most DWORD rows write 0; the three rows under kAdvanced write 1. S rows with an empty name write
// the key's default value.
constexpr RepairStep kSteps[] = {
    D(HKCU, kSystemCu, "DisableRegistryTools", 0),
    D(HKLM, kSystemLm, "DisableRegistryTools", 0),
    D(HKCU, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System\\", "DisableTaskMgr",
      0),
    D(HKLM, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System\\", "DisableTaskMgr",
      0),
    D(HKCU, "Software\\Policies\\Microsoft\\Windows\\System", "DisableCMD", 0),
    D(HKCU, kExplorerCu, "NoFolderOptions", 0),
    D(HKLM, kExplorerLm, "NoFolderOptions", 0),
    Del(HKLM, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", "Shell"),
    S(HKCR, "exefile\\shell\\open\\command", "", kOpenCommand),
    S(HKCR, "lnkfile\\shell\\open\\command", "", kOpenCommand),
    S(HKCR, "piffile\\shell\\open\\command", "", kOpenCommand),
    S(HKCR, "batfile\\shell\\open\\command", "", kOpenCommand),
    S(HKCR, "comfile\\shell\\open\\command", "", kOpenCommand),
    S(HKCR, "cmdfile\\shell\\open\\command", "", kOpenCommand),
    S(HKCR, "scrfile\\shell\\open\\command", "", kOpenCommand),
    S(HKCR, "regfile\\shell\\open\\command", "", "regedit.exe %1"),
    S(HKLM, "SYSTEM\\CurrentControlSet\\Control\\SafeBoot\\", "AlternateShell", "cmd.exe"),
    S(HKLM, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug", "Auto", "0"),
    D(HKCU, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\WinOldApp\\", "Disabled", 0),
    D(HKLM, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\WinOldApp\\", "Disabled", 0),
    S(HKCR, "exefile", "", "Application"),
    D(HKLM, kRestore, "DisableConfig", 0),
    D(HKLM, kRestore, "DisableSR", 0),
    D(HKLM, kInstaller, "LimitSystemRestoreCheckpointing", 0),
    D(HKLM, kInstaller, "DisableMSI", 0),
    D(HKCU, kExplorerCu, "NoClose", 0),
    D(HKCU, kExplorerCu, "NoDesktop", 0),
    D(HKCU, kExplorerCu, "NoDriveTypeAutoRun", 0),
    D(HKCU, kExplorerCu, "NoRun", 0),
    D(HKCU, kExplorerCu, "NoLogoff", 0),
    D(HKCU, kExplorerCu, "NoFind", 0),
    D(HKCU, kExplorerCu, "NoTrayContextMenu", 0),
    D(HKCU, kExplorerCu, "NoViewContextMenu", 0),
    D(HKCU, kSystemCu, "NoDispSettingsPage", 0),
    D(HKCU, kSystemCu, "NoDispBackgroundPage", 0),
    D(HKCU, kSystemCu, "NoDispScrSavPage", 0),
    D(HKCU, kSystemCu, "NoDispAppearancePage", 0),
    D(HKCU, kSystemCu, "NoDispCpl", 0),
    S(HKCU, "Control Panel\\Desktop\\", "SCRNSAVE.EXE", ""),
    D(HKCU, kAdvanced, "HideFileExt", 1),
    D(HKCU, kAdvanced, "Hidden", 1),
    D(HKCU, kAdvanced, "ShowSuperHidden", 1),
    Del(HKCU, kExplorerCu, "NoDrive"),
    Del(HKLM, kExplorerCu, "NoDrive"),
    Del(HKCU, kExplorerCu, "DisableRegistryTools"),
    Del(HKLM, kExplorerCu, "DisableRegistryTools"),
    Del(HKLM, kExplorerCu, "shutdownwithoutlogon"),
    Del(HKLM, kExplorerCu, "undockwithoutlogon"),
};
// Fails the build if a row is added or removed without the count of 48 changing with it.
static_assert(std::size(kSteps) == 48);

} // namespace

// The array converts to a span over all 48 rows, which lives for the whole program.
std::span<const RepairStep> RepairSteps() {
    return kSteps;
}

} // namespace catalog
