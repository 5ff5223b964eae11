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

} // namespace forms
