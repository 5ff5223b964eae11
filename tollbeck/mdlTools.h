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

// cmdJump(0) to cmdJump(10).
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
