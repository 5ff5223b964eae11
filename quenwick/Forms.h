// Placement and fonts shared by Quenwick's three windows.
#pragma once

#include "win/Handles.h"
#include "win/Layout.h"

#include <windows.h>

namespace forms {

// Tahoma 8.25 pt for a window and the controls of its layout.
inline win::UniqueFont ApplyFormFont(HWND window) {
    win::UniqueFont font(win::CreatePointFont("Tahoma", 8.25, false, win::WindowDpi(window)));
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
    return font;
}

// Gives the focus back to the control that had it when the window was last deactivated
// (a message box, a dialog), as dialog boxes do; the first tab stop the first time.
class FocusKeeper {
public:
    // Call from WM_ACTIVATE; true when it placed the focus itself.
    bool OnActivate(HWND window, WPARAM wp) {
        if (LOWORD(wp) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus != nullptr && IsChild(window, focus)) {
                last_ = focus;
            }
            return false;
        }
        HWND target = last_ != nullptr && IsWindow(last_) && IsWindowEnabled(last_)
                          ? last_
                          : GetNextDlgTabItem(window, nullptr, FALSE);
        if (target == nullptr) {
            return false;
        }
        SetFocus(target);
        return true;
    }

private:
    HWND last_ = nullptr;
};

} // namespace forms
