// Keeps a plain window's keyboard focus as dialog boxes do: a window that is activated again
// (after a message box, a dialog, another program) would otherwise take the focus itself,
// and Enter and the focus look would reach no control.
#pragma once

#include <windows.h>

namespace win {

class FocusKeeper {
public:
    // The control that gets the focus while none has been remembered; without one, the first
    // tab stop.
    void SetFirst(HWND control) { first_ = control; }

    // Call from WM_ACTIVATE; true when it placed the focus itself (then return 0).
    bool OnActivate(HWND window, WPARAM wp) {
        if (LOWORD(wp) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus != nullptr && IsChild(window, focus)) {
                last_ = focus;
            }
            return false;
        }
        if (HIWORD(wp) != 0) {
            return false; // minimised: the focus waits for the restore
        }
        HWND target = Usable(window, last_)    ? last_
                      : Usable(window, first_) ? first_
                                               : GetNextDlgTabItem(window, nullptr, FALSE);
        if (target == nullptr) {
            return false;
        }
        SetFocus(target);
        return true;
    }

private:
    static bool Usable(HWND window, HWND control) {
        return control != nullptr && IsChild(window, control) && IsWindowEnabled(control);
    }

    HWND first_ = nullptr;
    HWND last_ = nullptr;
};

} // namespace win
