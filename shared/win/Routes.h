// Routes as data: a window lists what each control and menu item does in one table of
// {id, notification code, member handler}, and one dispatcher walks it.
//
// A button's click and a menu item's choice both arrive as WM_COMMAND with code 0 (BN_CLICKED),
// so a button and the menu item that does the same thing name the same handler. Command codes
// are 16 bits wide and the common controls' notification codes are negative, so one table holds
// WM_COMMAND and WM_NOTIFY routes side by side without ambiguity.
#pragma once

#include <windows.h>

#include <iterator>

namespace win {

template <typename T> struct Route {
    using Plain = void (T::*)();
    using Indexed = void (T::*)(int index);
    using Notified = void (T::*)(const NMHDR& header);

    constexpr Route(int id, UINT code, Plain handler) : id(id), code(code), plain(handler) {}
    constexpr Route(int id, UINT code, Notified handler) : id(id), code(code), notified(handler) {}
    // A control array: ids first to first + count - 1; the handler gets the index.
    constexpr Route(int first, UINT code, Indexed handler, int count)
        : id(first), code(code), count(count), indexed(handler) {}

    int id;
    UINT code;
    int count = 1;
    Plain plain = nullptr;
    Indexed indexed = nullptr;
    Notified notified = nullptr;
};

constexpr bool IsNotificationCode(UINT code) {
    return code > 0xFFFF;
}

// No two routes of a table take the same event of the same control.
template <typename Table> constexpr bool RoutesAreDistinct(const Table& routes) {
    for (auto a = std::begin(routes); a != std::end(routes); ++a) {
        for (auto b = a + 1; b != std::end(routes); ++b) {
            if (a->code == b->code && a->id < b->id + b->count && b->id < a->id + a->count) {
                return false;
            }
        }
    }
    return true;
}

// A handler that reads the notification's header is only routed a notification, and a control
// array has at least one control.
template <typename Table> constexpr bool RoutesAreWellFormed(const Table& routes) {
    for (const auto& route : routes) {
        if (route.count < 1 || (route.notified != nullptr && !IsNotificationCode(route.code))) {
            return false;
        }
    }
    return true;
}

// Runs the handler that `Routes` names for a WM_COMMAND or WM_NOTIFY. Returns false when the
// message is neither, or no route takes it; the window then handles it as any other message.
template <const auto& Routes, typename T> bool Dispatch(T& form, UINT msg, WPARAM wp, LPARAM lp) {
    static_assert(RoutesAreDistinct(Routes), "two routes take the same event of one control");
    static_assert(RoutesAreWellFormed(Routes),
                  "a header-reading handler is routed a command, or an array has no control");
    int id = 0;
    UINT code = 0;
    const NMHDR* header = nullptr;
    if (msg == WM_COMMAND) {
        id = LOWORD(wp);
        code = HIWORD(wp);
    } else if (msg == WM_NOTIFY) {
        header = reinterpret_cast<const NMHDR*>(lp);
        id = static_cast<int>(header->idFrom);
        code = header->code;
        if (!IsNotificationCode(code)) {
            return false;
        }
    } else {
        return false;
    }
    for (const Route<T>& route : Routes) {
        if (route.code != code || id < route.id || id >= route.id + route.count) {
            continue;
        }
        if (route.plain != nullptr) {
            (form.*route.plain)();
        } else if (route.indexed != nullptr) {
            (form.*route.indexed)(id - route.id);
        } else if (route.notified != nullptr && header != nullptr) {
            (form.*route.notified)(*header);
        }
        return true;
    }
    return false;
}

} // namespace win
