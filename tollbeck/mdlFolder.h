// Where Windows keeps its folders.
#pragma once

#include <string>

namespace mdlFolder {

// The Windows directory with a trailing backslash (C:\windows\).
std::string GetWindowsFolder();

// The system directory with a trailing backslash (C:\windows\system32\).
std::string GetSystemFolder();

// The path of a shell folder by its CSIDL number, without a trailing backslash; empty
// when the folder cannot be resolved.
std::string GetShellFolder(int csidl);

} // namespace mdlFolder
