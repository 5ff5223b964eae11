/*
 * Makes a window's fonts from its font table at the window's DPI, gives the window font 0, then
 * creates the layout's controls with those fonts; the templated SetUpControls overloads in the
 * header run their compile-time table checks and then call this.
 */
#include "Form.h"

namespace win {

// Clearing owned_ frees the previous fonts, so calling Create again replaces them; handles_ is
// rebuilt in step so index i in both vectors names the same font.
void Fonts::Create(std::span<const FontSpec> table, int dpi) {
    owned_.clear();
    handles_.clear();
    for (const FontSpec& font : table) {
        owned_.emplace_back(CreatePointFont(font.face, font.points, font.bold, dpi));
        handles_.push_back(owned_.back().Get());
    }
}

void SetUpControls(HWND window, std::span<const ControlSpec> layout,
                   std::span<const FontSpec> fontTable, Fonts& fonts, Charset charset) {
    fonts.Create(fontTable, WindowDpi(window));
    // When the table is empty, fonts[0] is null, because operator[] returns null past the end.
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(fonts[0]), FALSE);
    CreateControls(window, layout, fonts.All(), charset);
}

} // namespace win
