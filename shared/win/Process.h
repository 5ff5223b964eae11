// Starting programs. Windows' own programs are named by their full path in the Windows or
// System folder: a bare name would be searched for in the starting program's folder and the
// current folder first, where anyone can put a file of that name (a USB stick, a download
// folder), and that file would run instead.
#pragma once

#include "Handles.h"

#include <string>
#include <string_view>

namespace win {

// The full path of a file in the Windows folder (explorer.exe, regedit.exe) or the System
// folder (cmd.exe, msconfig.exe, services.msc); empty when the folder cannot be read.
std::wstring InWindowsFolder(std::wstring_view name);
std::wstring InSystemFolder(std::wstring_view name);
std::string InWindowsFolder(std::string_view name);
std::string InSystemFolder(std::string_view name);

// A text in `codePage` as UTF-16 and back (the ANSI programs hand their texts to the wide
// calls; paths from the build are UTF-8). Narrow writes '?' for what the code page lacks.
std::wstring Widen(std::string_view text, UINT codePage = CP_ACP);
std::string Narrow(std::wstring_view wide, UINT codePage = CP_ACP);

struct StartOptions {
    WORD show = SW_SHOWNORMAL;
    DWORD flags = 0; // creation flags
    bool inheritHandles = false;
    // Standard handles for the child; used when any is set.
    HANDLE input = nullptr, output = nullptr, error = nullptr;
    const wchar_t* directory = nullptr; // null: the caller's current folder
};

// The one process starter. Starts `program` (a full path) with `arguments`: the command line
// is the quoted path, a blank and the arguments. On failure the result holds no process and
// GetLastError says why.
ProcessInfo StartProgram(const std::wstring& program, std::wstring_view arguments,
                         const StartOptions& options = {});

// Starts a whole command line as given, for lines that already begin with their program's
// full path (the tools list) or that a user typed.
ProcessInfo StartCommandLine(std::wstring_view commandLine, const StartOptions& options = {});

// Windows' Explorer with `path` selected ("/select," and the quoted path; "/select," alone
// for an empty path).
ProcessInfo SelectInExplorer(std::wstring_view path);

} // namespace win
