// Runs actions as window events, the way key presses reach the console bridge: posted
// before a run, they run nested inside it when its loop lets events through. Used by the
// bridge's tests and its benchmark.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>

class NestedActions {
public:
    NestedActions() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "ZandockNestedActions";
        RegisterClassA(&wc);
        window_ = CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                wc.hInstance, nullptr);
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    NestedActions(const NestedActions&) = delete;
    NestedActions& operator=(const NestedActions&) = delete;
    ~NestedActions() { DestroyWindow(window_); }

    void Post(std::function<void()> action) {
        actions_.push_back(std::move(action));
        PostMessageA(window_, WM_APP, 0, 0);
    }
    // The same after `ms` milliseconds in which the run has nothing to do, as between
    // two lines a user types.
    void PostAfter(UINT ms, std::function<void()> action) {
        actions_.push_back(std::move(action));
        SetTimer(window_, 1, ms, nullptr);
    }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<NestedActions*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (msg == WM_TIMER) {
            KillTimer(hwnd, wp);
        }
        if ((msg == WM_APP || msg == WM_TIMER) && self != nullptr && !self->actions_.empty()) {
            auto action = std::move(self->actions_.front());
            self->actions_.pop_front();
            action();
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wp, lp);
    }

    HWND window_ = nullptr;
    std::deque<std::function<void()>> actions_;
};
