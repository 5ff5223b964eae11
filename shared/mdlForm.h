// Window, list-view, path and launch operations shared by the main windows and dialogs.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace mdlForm {

// Keeps `window` above all non-topmost windows (on != 0) or releases it, without moving it.
void SetAlwaysOnTop(HWND window, short on);

// "windows" or "system32" (any case): that directory with a trailing backslash.
// Any other key gives "\".
std::string GetSpecialDirectory(const std::string& key);

// Opens a document or starts a program through the shell, from the Windows drive's
// root. Returns ShellExecute's result (> 32 on success).
INT_PTR ShellOpen(HWND owner, const std::string& file);

// Sizes every column (or the one with the given 1-based header index) to its widest
// item text, then redraws the list view.
void AutoSizeColumns(HWND listView, std::optional<int> headerIndex = std::nullopt);

// True for an existing file, false for a directory or nothing.
bool IsExistingFile(const std::string& path);

// Rewrites the system-path forms of a command (\??\, \\?\, \SystemRoot\, %systemroot%, \\).
std::string ExpandSystemPath(const std::string& text);

// The program file a command line starts: its shortest leading part (quotes removed,
// system paths expanded) that names an existing file; empty when none does.
std::string ExtractProgramPath(const std::string& command);

// Opens Windows' Explorer (by its full path) with the selected row's path selected: the
// item's text, or with `useColumn` its sub-item `column`. Returns Explorer's process id, 0
// when nothing started.
DWORD LocateInExplorer(HWND listView, short column, short useColumn);

} // namespace mdlForm
