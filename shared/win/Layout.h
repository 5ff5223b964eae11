// Window layouts as tables: controls placed in twips (1/1440 inch), created in one pass.
#pragma once

#include <windows.h>

#include <span>
#include <string>

namespace win {

enum class ControlKind {
    Button,      // push button
    CheckBox,    // auto check box
    Option,      // auto radio button
    Label,       // static text
    TextBox,     // single-line edit
    MultiText,   // multi-line edit with vertical scroll bar
    ListView,    // report view
    ComboBox,    // drop-down list
    Frame,       // group box
    Panel,       // borderless container that passes its children's notifications on
    TabStrip,    // tab control
    ProgressBar, // common progress bar
};

struct ControlSpec {
    ControlKind kind;
    int id;
    int parentId; // 0: the window itself; otherwise the id of a Panel created earlier
    int left, top, width, height; // twips; width or height 0 sizes a label to its text
    const char* text;
    DWORD style = 0;   // added to the kind's own style (WS_DISABLED, ES_READONLY, ...)
    DWORD exStyle = 0; // added to the kind's own extended style
    int font = 0;      // index into the fonts given to CreateControls
    bool hidden = false;
};

// Ansi controls keep their texts in the code page; Unicode ones keep any name whole.
enum class Charset { Ansi, Unicode };

int TwipsToPixels(int twips, int dpi);

// The control's place in pixels at the given DPI, relative to its parent.
RECT ControlRect(const ControlSpec& control, int dpi);

// The DPI the window is laid out at (96 when the system gives none).
int WindowDpi(HWND hwnd);

// Creates every control of the table as a child of `window` (or of a Panel of the
// table), gives it its font, and returns how many were created. Windows set themselves up
// through SetUpControls (Form.h), which checks their tables when they are compiled.
int CreateControls(HWND window, std::span<const ControlSpec> layout, std::span<const HFONT> fonts,
                   Charset charset = Charset::Ansi);

// Finds a control by id anywhere below `window` (controls on panels included).
HWND FindControl(HWND window, int id);

// A font of `points` points (8.25 for "Tahoma" 8.25) at the given DPI.
HFONT CreatePointFont(const char* face, double points, bool bold, int dpi);

// Outer window size in pixels for a size given in twips, and a position that centres
// it on the primary work area.
RECT CenteredRectTwips(int widthTwips, int heightTwips, int dpi);

// The outer rectangle, centred on the primary work area, whose client area is the given
// size in twips for a window of that style (with or without a menu bar).
RECT CenteredClientRectTwips(int widthTwips, int heightTwips, DWORD style, DWORD exStyle,
                             bool hasMenu, int dpi);

// The text of any window (WM_GETTEXT), as ANSI, or whole as UTF-16.
std::string GetText(HWND hwnd);
std::wstring GetWideText(HWND hwnd);
void SetText(HWND hwnd, const std::string& text);
void SetText(HWND hwnd, const std::wstring& text);

} // namespace win
