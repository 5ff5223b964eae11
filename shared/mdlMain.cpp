#include "mdlMain.h"

#include <windows.h>
#include <commctrl.h>

namespace mdlMain {

bool RegisterCommonControls() {
    INITCOMMONCONTROLSEX record{};
    record.dwSize = 8;
    record.dwICC = ICC_USEREX_CLASSES;
    const bool ok = InitCommonControlsEx(&record) != FALSE;
    // The list view, tab strip and progress bar are registered by name as well: older
    // common controls register only the classes asked for.
    record.dwICC = ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES |
                   ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&record);
    return ok;
}

} // namespace mdlMain
