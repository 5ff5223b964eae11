/*
 * Creates Win32 windows for C++ objects and routes their messages back to them. CreateWindowAt
 * registers each class name once per process and passes `this` as the creation parameter.
 * Trampoline stores that pointer in GWLP_USERDATA at WM_NCCREATE and forwards each later message
 * to the virtual HandleMessage. At WM_NCDESTROY it clears the pointer and the handle, then calls
 * OnDestroyed.
 */
#include "Window.h"

#include <set>
#include <string>

namespace win {

// The pointer is cleared before DestroyWindow, so WM_DESTROY and WM_NCDESTROY from here go to
// DefWindowProcW rather than to a virtual handler of an object being torn down; OnDestroyed is
// then not called.
Window::~Window() {
    if (hwnd_ != nullptr) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

void Window::Show() {
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
}

bool Window::CreateWindowAt(const WindowClassSpec& cls, const char* title, DWORD style,
                            DWORD exStyle, const RECT& bounds, HWND owner, UniqueMenu menu) {
    const bool created = CreateWindowAt(cls, title, style, exStyle, bounds, owner, menu.Get());
    // A window destroys its menu with itself, also one that failed in WM_NCCREATE or
    // WM_CREATE; a bar that never reached a window is still the owner's to free.
    if (created || !IsMenu(menu.Get())) {
        menu.Release();
    }
    return created;
}

bool Window::CreateWindowAt(const WindowClassSpec& cls, const char* title, DWORD style,
                            DWORD exStyle, const RECT& bounds, HWND owner, HMENU menu) {
    // Registration is tried once per class name for the process's life; a class that already
    // exists under the name is accepted as it stands.
    static std::set<std::wstring> registered;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (registered.count(cls.name) == 0) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = cls.style;
        wc.lpfnWndProc = Trampoline;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.hbrBackground = cls.background;
        if (cls.iconId != 0) {
            wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(cls.iconId));
            // The 16x16 small icon is loaded separately for the title bar and task switcher; with
            // iconId 0 both icons stay null.
            wc.hIconSm = static_cast<HICON>(
                LoadImageW(instance, MAKEINTRESOURCEW(cls.iconId), IMAGE_ICON, 16, 16, 0));
        }
        wc.lpszClassName = cls.name;
        if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            return false;
        }
        registered.insert(cls.name);
    }
    std::wstring wideTitle;
    // n counts the terminating null. If conversion fails, n is 0, the buffer stays a single null
    // and the window gets an empty title.
    const int n = MultiByteToWideChar(CP_ACP, 0, title, -1, nullptr, 0);
    wideTitle.resize(n > 0 ? static_cast<size_t>(n) : 1);
    MultiByteToWideChar(CP_ACP, 0, title, -1, wideTitle.data(), n);
    // `this` travels as lpParam and reaches Trampoline in CREATESTRUCTW at WM_NCCREATE; width and
    // height come from the rectangle, e.g. left 10, right 310 gives 300.
    HWND created = CreateWindowExW(exStyle, cls.name, wideTitle.c_str(), style, bounds.left,
                                   bounds.top, bounds.right - bounds.left,
                                   bounds.bottom - bounds.top, owner, menu, instance, this);
    return created != nullptr;
}

LRESULT Window::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    return Default(msg, wp, lp);
}

LRESULT Window::Default(UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

LRESULT CALLBACK Window::Trampoline(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Messages that arrive before WM_NCCREATE find no pointer and take the DefWindowProcW path
    // below.
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
        auto* self = static_cast<Window*>(create->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    const LRESULT result = self->HandleMessage(msg, wp, lp);
    // The object handles WM_NCDESTROY first; OnDestroyed runs last, when the window holds no
    // pointer and the object no handle, and nothing after it touches the object.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        self->OnDestroyed();
    }
    return result;
}

} // namespace win
