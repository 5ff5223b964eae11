#include "mdlDialogBox.h"

#include <commdlg.h>

#include <vector>

namespace mdlDialogBox {

std::string ShowOpenDialog(HWND owner, const std::string& title, const std::string& filter) {
    // The filter list ends with two NULs whatever the caller passed.
    std::vector<char> filters(filter.begin(), filter.end());
    filters.push_back('\0');
    filters.push_back('\0');
    // Empty, not pre-filled: the buffer's contents become the dialog's initial file name.
    std::vector<char> file(255, '\0');

    OPENFILENAMEA record{};
    record.lStructSize = sizeof record;
    record.hwndOwner = owner;
    record.lpstrFilter = filters.data();
    record.lpstrFile = file.data();
    record.nMaxFile = static_cast<DWORD>(file.size());
    record.lpstrTitle = title.c_str();
    if (!GetOpenFileNameA(&record)) {
        return {};
    }
    const std::string path(file.data());
    const size_t first = path.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : path.substr(first);
}

} // namespace mdlDialogBox
