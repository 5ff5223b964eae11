// The launcher's programs: which exist beside it, and starting one. Wide throughout: the
// folder a user unpacks the toolkit into may hold any letters.
#pragma once

#include "win/Handles.h"

#include <span>
#include <string>

namespace mdlPrograms {

struct Program {
    const wchar_t* name;        // "Orvell"
    const wchar_t* fileName;    // "Orvell.exe"
    const wchar_t* description; // the line of README.md's table of programs
};

// The suite's programs, in the order the launcher lists them.
std::span<const Program> Programs();

// The folder of the running program, ending in a backslash.
std::wstring OwnFolder();

struct Availability {
    bool ready = false;
    std::wstring reason; // why it cannot be started, for the user; empty when ready
};

// Whether `program` lies in `folder` (ending in a backslash) as a file that can be started.
Availability Check(const std::wstring& folder, const Program& program);

// Starts the program at the full path `path` as a process of its own, with `folder` as
// its current folder. A program that asks for administrator rights is handed to Windows
// to start elevated. Returns 0 with the process in `started`, or the Windows error code.
DWORD Start(const std::wstring& path, const std::wstring& folder, win::ProcessInfo& started);

// The elevated start on its own (the "runas" verb), for when CreateProcess refuses.
DWORD StartElevated(const std::wstring& path, const std::wstring& folder,
                    win::ProcessInfo& started);

// Windows' text for an error code, without the trailing line break.
std::wstring ErrorText(DWORD error);

} // namespace mdlPrograms
