/*
 * Shared window helpers for the programs' forms. The path helpers build on each other:
 * GetSpecialDirectory supplies the Windows directory, ExpandSystemPath rewrites device and
 * system-root forms into normal paths using it, and ExtractProgramPath expands a command and
 * probes its leading parts against the file system. The list-view helpers work on the selected row
 * or on columns through win::lv, and the launchers go through the shell or Explorer.
 */
#include "mdlForm.h"

#include "win/ListView.h"
#include "win/Process.h"
#include "win/Ui.h"

#include <shlwapi.h>
#include <shellapi.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace mdlForm {

namespace {

// Casting to unsigned char keeps std::tolower defined for bytes above 127. The byte count is
// unchanged, so positions in the lowered text match the original.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Replaces every occurrence of `find` (ignoring case), left to right, in one pass.
std::string ReplaceAllNoCase(const std::string& text, const std::string& find,
                             const std::string& with) {
    const std::string lowerText = Lower(text);
    const std::string lowerFind = Lower(find);
    std::string result;
    size_t at = 0;
    // Matches are found in the lowered copies but copied from the original, so text between
    // matches keeps its case. For example "A%SystemRoot%b" with "%systemroot%" gives "A" + with +
    // "b".
    for (size_t hit = lowerText.find(lowerFind); hit != std::string::npos;
         hit = lowerText.find(lowerFind, at)) {
        result.append(text, at, hit - at);
        result += with;
        at = hit + find.size();
    }
    result.append(text, at, std::string::npos);
    return result;
}

} // namespace

// Any non-zero `on`, including negatives, makes the window topmost.
void SetAlwaysOnTop(HWND window, short on) {
    win::SetTopmost(window, on != 0);
}

std::string GetSpecialDirectory(const std::string& key) {
    // On failure both Win32 calls return 0; when the buffer is too small they return the size
    // needed, which is at least 255.
    std::array<char, 255> buffer{};
    UINT length = 0;
    const std::string lower = Lower(key);
    if (lower == "windows") {
        length = GetWindowsDirectoryA(buffer.data(), static_cast<UINT>(buffer.size()));
    } else if (lower == "system32") {
        length = GetSystemDirectoryA(buffer.data(), static_cast<UINT>(buffer.size()));
    }
    // A length beyond the buffer means it did not fit: nothing usable was written.
    if (length >= buffer.size()) {
        length = 0;
    }
    // For "C:\Windows" this gives "C:\Windows\". An unknown key or a failed call gives just "\".
    return std::string(buffer.data(), length) + "\\";
}

INT_PTR ShellOpen(HWND owner, const std::string& file) {
    // The first three characters, such as "C:\", are the drive root. When the directory is
    // unknown, this is only "\".
    const std::string directory = GetSpecialDirectory("windows").substr(0, 3);
    return reinterpret_cast<INT_PTR>(
        ShellExecuteA(owner, nullptr, file.c_str(), nullptr, directory.c_str(), SW_SHOWNORMAL));
}

void AutoSizeColumns(HWND listView, std::optional<int> headerIndex) {
    if (headerIndex) {
        // The header index is 1-based, while the message takes a 0-based column: index 2 sizes
        // column 1.
        SendMessageA(listView, LVM_SETCOLUMNWIDTH, *headerIndex - 1, LVSCW_AUTOSIZE);
    } else {
        const int columns = win::lv::ColumnCount(listView);
        for (int index = 1; index <= columns; ++index) {
            SendMessageA(listView, LVM_SETCOLUMNWIDTH, index - 1, LVSCW_AUTOSIZE);
        }
    }
    // Invalidating and then updating repaints the list at once, instead of at the next paint
    // message.
    InvalidateRect(listView, nullptr, TRUE);
    UpdateWindow(listView);
}

bool IsExistingFile(const std::string& path) {
    // PathFileExistsA is also true for directories, so those are rejected separately.
    return PathFileExistsA(path.c_str()) == TRUE && PathIsDirectoryA(path.c_str()) == FALSE;
}

std::string ExpandSystemPath(const std::string& text) {
    const std::string windows = GetSpecialDirectory("windows");
    struct Step {
        const char* find;
        const std::string& with;
    };
    static const std::string empty;
    static const std::string single = "\\";
    const Step steps[] = {
        {"\\??\\", empty},         {"\\\\?\\", empty}, {"\\SystemRoot\\", windows},
        {"%systemroot%", windows}, {"\\\\", single},
    };
    std::string result = text;
    for (const Step& step : steps) {
        result = ReplaceAllNoCase(result, step.find, step.with);
    }
    return result;
}

std::string ExtractProgramPath(const std::string& command) {
    std::string s = ExpandSystemPath(command);
    // All quotes are removed, so "\"C:\Program Files\a.exe\" -x" becomes "C:\Program Files\a.exe
    // -x".
    s.erase(std::remove(s.begin(), s.end(), '"'), s.end());
    // The shortest leading part that is a file; trying the short ones first stops early.
    for (size_t k = 1; k <= s.size(); ++k) {
        // Prefixes such as "C:\Program Files" are skipped because they are directories; the first
        // file prefix, "C:\Program Files\a.exe", is returned. Each length costs one file-system
        // check.
        std::string candidate = s.substr(0, k);
        if (IsExistingFile(candidate)) {
            return candidate;
        }
    }
    return {};
}

DWORD LocateInExplorer(HWND listView, short column, short useColumn) {
    const int row = win::lv::SelectedRow(listView);
    // A negative row means no row is selected.
    if (row < 0) {
        return 0;
    }
    // Read wide: a path outside the code page would reach Explorer with "?" in it.
    const std::wstring text = win::lv::WideText(listView, row, useColumn != 0 ? column : 0);
    if (text.empty()) {
        return 0;
    }
    return win::SelectInExplorer(text).processId;
}

} // namespace mdlForm
