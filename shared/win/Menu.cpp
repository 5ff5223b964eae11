#include "Menu.h"

namespace win {

UniqueMenu CreateMenuBar(std::span<const MenuSpec> menus) {
    UniqueMenu bar(CreateMenu());
    for (const MenuSpec& menu : menus) {
        // Owned until the bar holds it: a popup that never got onto the bar is freed here.
        UniqueMenu popup(CreatePopupMenu());
        for (const MenuItem& item : menu.items) {
            if (item.id == 0) {
                AppendMenuA(popup.Get(), MF_SEPARATOR, 0, nullptr);
            } else {
                AppendMenuA(popup.Get(), MF_STRING, static_cast<UINT_PTR>(item.id), item.text);
            }
        }
        if (AppendMenuA(bar.Get(), MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Get()), menu.title)) {
            popup.Release(); // destroyed with the bar
        }
    }
    return bar;
}

} // namespace win
