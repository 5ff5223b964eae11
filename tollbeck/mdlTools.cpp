/*
 * Holds the tool table and the jump buttons. It turns each tool's drive-relative command into a
 * full command line under the drive root and starts that line as a process, handing it to the
 * shell when no process starts. A jump button is found by index and opened from the Windows or
 * system folder.
 */
#include "mdlTools.h"

#include "win/Process.h"

#include <shellapi.h>

namespace mdlTools {

namespace {

// Commands are relative to the drive root and have no leading backslash, so the root must end in
// one: "C:\" plus "WINDOWS\system32\cmd.exe". The IP configuration row has a second, rooted
// argument that follows the command's trailing space.
const Tool kTools[kToolCount] = {
    {"About Windows", "Shows the version of Windows currently installed on the system.",
     "WINDOWS\\system32\\winver.exe"},
    {"Command Prompt", "Opens a command prompt window.", "WINDOWS\\system32\\cmd.exe"},
    {"Event Viewer",
     "Display monitoring and troubleshooting messages from windows and other programs.",
     "WINDOWS\\system32\\Eventvwr.msc"},
    {"Internet Options", "Internet Explorer Settings.", "WINDOWS\\system32\\inetcpl.cpl"},
    {"Internet Protocol Configuration",
     "IPCONFIG is a command line tool used to control network connections on Windows-based "
     "computers.",
     "WINDOWS\\system32\\cmd.exe /k ", "WINDOWS\\system32\\ipconfig.exe"},
    {"Network Diagnostics",
     "Network Diagnostics scans your system to gather information about your hardware, "
     "software, and network connections.",
     "WINDOWS\\system32\\netsh.exe diag gui"},
    {"Programs", "Add or remove programs and Windows components.", "WINDOWS\\system32\\appwiz.cpl"},
    {"Registry Editor", "Make changes programs and Windows components.", "WINDOWS\\regedit.exe"},
    {"Security Center",
     "Configure Automatic Updates, Windows Firewall, and Internet Properties settings.",
     "WINDOWS\\system32\\wscui.cpl"},
    {"System Information", "View advanced information about hardware and software settings.",
     "Program Files\\Common Files\\Microsoft Shared\\MSInfo\\msinfo32.exe"},
    {"System Properties", "View basic information about your computer's system settings.",
     "WINDOWS\\system32\\sysdm.cpl"},
    {"System Restore", "Restore computer to a previous state.",
     "WINDOWS\\system32\\restore\\rstrui.exe"},
    {"Task Manager", "Provides details about programs and processes running on your computer.",
     "WINDOWS\\system32\\taskmgr.exe"},
};

} // namespace

std::span<const JumpButton> JumpButtons() {
    return kJumpButtons;
}

std::string JumpFile(int index) {
    // An index outside kJumpButtons gives an empty string, which OpenJump takes as nothing to
    // open.
    if (index < 0 || index >= static_cast<int>(std::size(kJumpButtons))) {
        return {};
    }
    const JumpButton& jump = kJumpButtons[index];
    return jump.folder == Folder::Windows ? win::InWindowsFolder(jump.file)
                                          : win::InSystemFolder(jump.file);
}

void OpenJump(HWND owner, int index) {
    const std::string file = JumpFile(index);
    if (!file.empty()) {
        ShellExecuteA(owner, nullptr, file.c_str(), nullptr, "C:\\", SW_SHOWNORMAL);
    }
}

std::span<const Tool> Tools() {
    return kTools;
}

std::array<std::string, kToolCount> BuildToolCommands(const std::string& driveRoot) {
    std::array<std::string, kToolCount> commands;
    for (size_t i = 0; i < commands.size(); ++i) {
        // With a root of "C:\", the IP configuration row becomes "C:\WINDOWS\system32\cmd.exe /k
        // C:\WINDOWS\system32\ipconfig.exe".
        commands[i] = driveRoot + kTools[i].command;
        if (kTools[i].rootedArgument != nullptr) {
            commands[i] += driveRoot + kTools[i].rootedArgument;
        }
    }
    return commands;
}

std::string AdvancedIpConfigCommand(const std::string& driveRoot) {
    // The minus one means kIpConfigTool counts from one; the whole table is rebuilt just to take
    // that one row.
    return BuildToolCommands(driveRoot)[kIpConfigTool - 1] + " /all";
}

DWORD LaunchCommand(HWND owner, const std::string& commandLine) {
    // The tools' commands begin with their program's full path, so the line runs as it is.
    const win::ProcessInfo started = win::StartCommandLine(win::Widen(commandLine));
    // A zero process id means the start failed; the line then goes to ShellExecuteA hidden, and 0
    // is returned because no id is known.
    if (started.processId != 0) {
        return started.processId;
    }
    ShellExecuteA(owner, nullptr, commandLine.c_str(), nullptr, "", SW_HIDE);
    return 0;
}

} // namespace mdlTools
