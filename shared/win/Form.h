// One way to set a window up: its fonts, its controls from the layout table, and the members
// that hold the controls, all from constexpr tables that are checked when they are compiled.
//
//     win::SetUpControls<kLayout, kFonts, kBindings>(*this, fonts_);
//
// A duplicate control id, a control on a panel that is not made before it, a font the font
// table lacks, or a binding to an id the layout lacks does not compile.
#pragma once

#include "Handles.h"
#include "Layout.h"

#include <iterator>
#include <span>
#include <vector>

namespace win {

struct FontSpec {
    const char* face;
    double points; // 8.25 for "Tahoma" 8.25
    bool bold = false;
};

// The fonts of one window, made from its font table at the window's DPI and freed with it.
// Font 0 is the window's own font.
class Fonts {
public:
    void Create(std::span<const FontSpec> table, int dpi);
    HFONT operator[](size_t index) const {
        return index < handles_.size() ? handles_[index] : nullptr;
    }
    std::span<const HFONT> All() const { return handles_; }

private:
    std::vector<UniqueFont> owned_;
    std::vector<HFONT> handles_;
};

// A control of the layout and the member of the window that holds its handle.
template <typename T> struct Binding {
    int id;
    HWND T::*member;
};

template <typename Layout> constexpr bool ControlIdsAreDistinct(const Layout& layout) {
    for (auto a = std::begin(layout); a != std::end(layout); ++a) {
        for (auto b = a + 1; b != std::end(layout); ++b) {
            if (a->id == b->id) {
                return false;
            }
        }
    }
    return true;
}

// A control's parent is the window (0) or a panel that the table makes before it.
template <typename Layout> constexpr bool PanelsComeFirst(const Layout& layout) {
    for (auto control = std::begin(layout); control != std::end(layout); ++control) {
        if (control->parentId == 0) {
            continue;
        }
        bool found = false;
        for (auto panel = std::begin(layout); panel != control; ++panel) {
            found = found || (panel->id == control->parentId && panel->kind == ControlKind::Panel);
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

template <typename Layout> constexpr bool FontsExist(const Layout& layout, size_t fontCount) {
    for (const ControlSpec& control : layout) {
        if (control.font < 0 || static_cast<size_t>(control.font) >= fontCount) {
            return false;
        }
    }
    return true;
}

// Every binding names a control of the layout, and no id or member is bound twice.
template <typename Layout, typename Bindings>
constexpr bool BindingsMatch(const Layout& layout, const Bindings& bindings) {
    for (auto a = std::begin(bindings); a != std::end(bindings); ++a) {
        bool inLayout = false;
        for (const ControlSpec& control : layout) {
            inLayout = inLayout || control.id == a->id;
        }
        if (!inLayout || a->member == nullptr) {
            return false;
        }
        for (auto b = a + 1; b != std::end(bindings); ++b) {
            if (a->id == b->id || a->member == b->member) {
                return false;
            }
        }
    }
    return true;
}

// Makes the fonts, gives the window font 0, and creates the controls of the layout.
void SetUpControls(HWND window, std::span<const ControlSpec> layout,
                   std::span<const FontSpec> fontTable, Fonts& fonts,
                   Charset charset = Charset::Ansi);

template <const auto& Layout, const auto& FontTable, typename T>
void SetUpControls(T& form, Fonts& fonts, Charset charset = Charset::Ansi) {
    static_assert(ControlIdsAreDistinct(Layout), "two controls of the layout share an id");
    static_assert(PanelsComeFirst(Layout), "a control sits on a panel the layout makes later");
    static_assert(FontsExist(Layout, std::size(FontTable)), "a control's font is not in the table");
    SetUpControls(form.Hwnd(), Layout, FontTable, fonts, charset);
}

// As above, then stores each bound control's handle in its member.
template <const auto& Layout, const auto& FontTable, const auto& Bindings, typename T>
void SetUpControls(T& form, Fonts& fonts, Charset charset = Charset::Ansi) {
    static_assert(BindingsMatch(Layout, Bindings),
                  "a binding names a control the layout lacks, or binds one twice");
    SetUpControls<Layout, FontTable>(form, fonts, charset);
    for (const Binding<T>& binding : Bindings) {
        form.*binding.member = FindControl(form.Hwnd(), binding.id);
    }
}

} // namespace win
