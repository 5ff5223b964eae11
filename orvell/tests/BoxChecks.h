// Checks on message boxes that tests find by title.
#pragma once

#include "UiDriver.h"

#include <windows.h>

namespace testsvc {

// True when the box shows an icon (a visible static icon control holding one).
inline bool HasVisibleIcon(HWND box) {
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        const LONG style = GetWindowLongA(child, GWL_STYLE);
        if (ui::ClassName(child) == "Static" && (style & SS_TYPEMASK) == SS_ICON &&
            IsWindowVisible(child) && SendMessageA(child, STM_GETICON, 0, 0) != 0) {
            return true;
        }
    }
    return false;
}

} // namespace testsvc
