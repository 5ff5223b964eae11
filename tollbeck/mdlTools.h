// Windows' own tools: the "Jump To" buttons and the tools list.
#pragma once

#include <windows.h>

#include <array>
#include <span>
#include <string>

namespace mdlTools {

// Where a jump button's tool lives: it is always given to the shell by its full path there,
// never by a bare name that would be searched for beside Tollbeck first.
enum class Folder { Windows, System };

struct JumpButton {
    const char* caption; // the button's text and the progress window's caption
    const char* file;    // in `folder`
    Folder folder;
};

// cmdJump(0) to cmdJump(10); constant, so the main window's layout table is one.
inline constexpr JumpButton kJumpButtons[] = {
    {"Clean Manager", "cleanmgr.exe", Folder::System},
    {"Console Window", "cmd.exe", Folder::System},
    {"Control Panel", "control.exe", Folder::System},
    {"Disk Defragmenter", "dfrg.msc", Folder::System},
    {"Registry Editor", "regedit.exe", Folder::Windows},
    {"Security Center", "wscui.cpl", Folder::System},
    {"System Config", "msconfig.exe", Folder::System},
    {"System Info", "winmsd.exe", Folder::System},
    {"System Restore", "restore\\rstrui.exe", Folder::System},
    {"Task Manager", "taskmgr.exe", Folder::System},
    {"Windows Explorer", "explorer.exe", Folder::Windows},
};

std::span<const JumpButton> JumpButtons();

// The full path of the file a jump button opens; empty for no button.
std::string JumpFile(int index);

// Starts a jump button's tool through the shell from C:\; the result is not looked at.
void OpenJump(HWND owner, int index);

struct Tool {
    const char* name;
    const char* description;
    const char* command;                  // after the root of the Windows drive
    const char* rootedArgument = nullptr; // after the root again (the IP tool's program)
};

constexpr int kToolCount = 13;
constexpr int kIpConfigTool = 5; // 1-based position of the IP configuration tool

std::span<const Tool> Tools();

// ToolCommands: entry i - 1 is the command of tool i for the given drive root ("C:\").
std::array<std::string, kToolCount> BuildToolCommands(const std::string& driveRoot);

// The IP configuration command with " /all".
std::string AdvancedIpConfigCommand(const std::string& driveRoot);

// Starts the command line as a program, window shown with the focus; when that does not
// start anything (a document such as a .msc or .cpl), hands the line to the shell
// hidden. Returns the started process's id, 0 when the shell took it.
DWORD LaunchCommand(HWND owner, const std::string& commandLine);

} // namespace mdlTools
