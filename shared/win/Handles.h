// Move-only owners for Win32 handles: one template, one line per handle kind.
#pragma once

#include <windows.h>
#include <shellapi.h>
#include <commctrl.h>

#include <utility>

namespace win {

// Traits give the "no handle" value and the closer of one handle kind.
template <typename Traits> class Unique {
public:
    using Type = typename Traits::Type;

    Unique() = default;
    explicit Unique(Type handle) : handle_(handle) {}
    Unique(const Unique&) = delete;
    Unique& operator=(const Unique&) = delete;
    Unique(Unique&& other) noexcept : handle_(other.Release()) {}
    Unique& operator=(Unique&& other) noexcept {
        if (this != &other) {
            Reset(other.Release());
        }
        return *this;
    }
    ~Unique() { Reset(); }

    Type Get() const { return handle_; }
    bool Valid() const { return handle_ != Traits::Invalid(); }
    explicit operator bool() const { return Valid(); }

    // For out-parameters: closes what is held and hands out the slot.
    Type* Put() {
        Reset();
        return &handle_;
    }
    Type Release() { return std::exchange(handle_, Traits::Invalid()); }
    void Reset(Type handle = Traits::Invalid()) {
        Type old = std::exchange(handle_, handle);
        if (old != Traits::Invalid()) {
            Traits::Close(old);
        }
    }

private:
    Type handle_ = Traits::Invalid();
};

template <typename T, T InvalidValue, auto Closer> struct Traits {
    using Type = T;
    static Type Invalid() { return InvalidValue; }
    static void Close(Type h) { Closer(h); }
};

// INVALID_HANDLE_VALUE is not a constant expression, so those kinds spell it out.
template <auto Closer> struct InvalidValueTraits {
    using Type = HANDLE;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Type h) { Closer(h); }
};

using UniqueKey = Unique<Traits<HKEY, nullptr, RegCloseKey>>;
using UniqueHandle = Unique<Traits<HANDLE, nullptr, CloseHandle>>; // processes, pipes, mutexes
using UniqueFile = Unique<InvalidValueTraits<CloseHandle>>;
using UniqueFind = Unique<InvalidValueTraits<FindClose>>;
using UniqueService = Unique<Traits<SC_HANDLE, nullptr, CloseServiceHandle>>;
using UniqueGdi = Unique<Traits<HGDIOBJ, nullptr, DeleteObject>>;
using UniqueFont = Unique<Traits<HFONT, nullptr, DeleteObject>>;
using UniqueBrush = Unique<Traits<HBRUSH, nullptr, DeleteObject>>;
using UniqueIcon = Unique<Traits<HICON, nullptr, DestroyIcon>>;
using UniqueDrop = Unique<Traits<HDROP, nullptr, DragFinish>>;
using UniqueImageList = Unique<Traits<HIMAGELIST, nullptr, ImageList_Destroy>>;
using UniqueMenu = Unique<Traits<HMENU, nullptr, DestroyMenu>>;
using UniqueDc = Unique<Traits<HDC, nullptr, DeleteDC>>; // memory DCs (CreateCompatibleDC)

// A window's DC (GetDC), given back to the same window (ReleaseDC). A null window is the
// screen.
class WindowDc {
public:
    explicit WindowDc(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc() {
        if (dc_ != nullptr) {
            ReleaseDC(hwnd_, dc_);
        }
    }
    HDC Get() const { return dc_; }

private:
    HWND hwnd_;
    HDC dc_;
};

// Both handles of a started process.
struct ProcessInfo {
    UniqueHandle process;
    UniqueHandle thread;
    DWORD processId = 0;

    // Takes ownership of what CreateProcess filled in.
    static ProcessInfo From(const PROCESS_INFORMATION& pi) {
        ProcessInfo info;
        info.process.Reset(pi.hProcess);
        info.thread.Reset(pi.hThread);
        info.processId = pi.dwProcessId;
        return info;
    }
};

// Selects an object into a DC and restores the previous one, into the same DC.
class ScopedSelect {
public:
    ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;
    ~ScopedSelect() {
        if (dc_ != nullptr && old_ != nullptr) {
            SelectObject(dc_, old_);
        }
    }
    HDC Dc() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ old_;
};

// BeginPaint/EndPaint as a scope.
class PaintScope {
public:
    explicit PaintScope(HWND hwnd) : hwnd_(hwnd) { dc_ = BeginPaint(hwnd, &ps_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    ~PaintScope() { EndPaint(hwnd_, &ps_); }
    HDC Dc() const { return dc_; }
    const RECT& Area() const { return ps_.rcPaint; }

private:
    HWND hwnd_;
    HDC dc_;
    PAINTSTRUCT ps_{};
};

} // namespace win
