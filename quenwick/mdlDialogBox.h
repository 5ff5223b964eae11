// The system's Open dialog.
#pragma once

#include <windows.h>

#include <string>

namespace mdlDialogBox {

// Shows the Open dialog owned by `owner`. `filter` holds NUL-separated pairs of a name and
// a pattern ("EXE File\0*.exe"). Returns the chosen file's full path, or "" when cancelled.
std::string ShowOpenDialog(HWND owner, const std::string& title, const std::string& filter);

} // namespace mdlDialogBox
