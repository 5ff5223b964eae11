// Base of every window class: registers the class, creates the window, and routes its
// messages to the C++ object (the pointer is stored at WM_NCCREATE).
#pragma once

#include "Handles.h"

#include <windows.h>

namespace win {

struct WindowClassSpec {
    const wchar_t* name;
    HBRUSH background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    int iconId = 1; // icon resource of the program; 0 for none
    UINT style = CS_DBLCLKS;
};

class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();

    HWND Hwnd() const { return hwnd_; }

    // Shows the window that Load made hidden, and paints it at once.
    void Show();

protected:
    // Creates the window at `bounds` (outer rectangle in pixels). The window takes the menu
    // bar; when it cannot be made, the owner frees the bar.
    bool CreateWindowAt(const WindowClassSpec& cls, const char* title, DWORD style, DWORD exStyle,
                        const RECT& bounds, HWND owner, UniqueMenu menu);
    // A window without a menu bar; for a child window, `menu` is its control id.
    bool CreateWindowAt(const WindowClassSpec& cls, const char* title, DWORD style, DWORD exStyle,
                        const RECT& bounds, HWND owner, HMENU menu = nullptr);

    // Handles one message; the default passes it to DefWindowProc.
    virtual LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Default(UINT msg, WPARAM wp, LPARAM lp);

    // Called after WM_NCDESTROY; the handle is no longer valid.
    virtual void OnDestroyed() {}

private:
    static LRESULT CALLBACK Trampoline(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    HWND hwnd_ = nullptr;
};

} // namespace win
