// Processes that a program under test started: which image really ran, with which command
// line. Used to check that Windows' own programs are started from Windows' folders and not
// from a file of the same name planted beside the program.
#pragma once

#include "UiDriver.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ui {

struct ChildProcess {
    DWORD id = 0;
    win::UniqueHandle process; // may query, read and end it
    std::wstring image;        // full path of the image that runs
    std::wstring commandLine;
};

// The processes `parent` started whose file name is `exeName` (any case; empty: any name).
std::vector<ChildProcess> ChildrenOf(DWORD parent, const std::wstring& exeName);

// Waits for a process that `parent` started with file name `exeName` and a command line that
// holds `needle`; one with no process when none came.
ChildProcess WaitForChild(DWORD parent, const std::wstring& exeName, const std::wstring& needle,
                          Duration timeout = 10s);

// Makes the shell open files ending in `extension` (".msc") with `program` "%1": Wine has no
// program for such documents, so a test gives them one whose command line it can read.
bool RegisterOpener(const std::wstring& extension, const std::wstring& program);

// Same path, ignoring case, as Windows compares them.
bool SamePath(const std::wstring& a, const std::wstring& b);

// Copies `program` into `folder` together with a copy of `plant` under each of `names`;
// returns the copied program's path.
std::filesystem::path CopyWithPlanted(const std::filesystem::path& program,
                                      const std::filesystem::path& folder,
                                      const std::filesystem::path& plant,
                                      const std::vector<std::wstring>& names);

} // namespace ui
