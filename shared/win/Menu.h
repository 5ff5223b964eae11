// Menus as data: a menu bar is a table of titles, each with its table of items.
#pragma once

#include "Handles.h"

#include <iterator>
#include <span>

namespace win {

struct MenuItem {
    int id; // 0: a separator
    const char* text;
};

constexpr MenuItem kSeparator{0, nullptr};

struct MenuSpec {
    const char* title;
    std::span<const MenuItem> items;
};

// No two items of the bar share an id.
template <typename Menus> constexpr bool MenuIdsAreDistinct(const Menus& menus) {
    for (auto a = std::begin(menus); a != std::end(menus); ++a) {
        for (auto item = a->items.begin(); item != a->items.end(); ++item) {
            for (auto b = a; b != std::end(menus); ++b) {
                for (auto other = b == a ? item + 1 : b->items.begin(); other != b->items.end();
                     ++other) {
                    if (item->id != 0 && item->id == other->id) {
                        return false;
                    }
                }
            }
        }
    }
    return true;
}

// The menu bar of the table. The owner destroys it unless a window takes it
// (Window::CreateWindowAt takes it once the window exists).
UniqueMenu CreateMenuBar(std::span<const MenuSpec> menus);

template <const auto& Menus> UniqueMenu CreateMenuBar() {
    static_assert(MenuIdsAreDistinct(Menus), "two menu items share an id");
    return CreateMenuBar(std::span<const MenuSpec>(Menus));
}

} // namespace win
