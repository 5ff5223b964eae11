/*
 * Creates a window's child controls from a layout table. CreateControls registers the panel class
 * once, reads the window's DPI, and for each row finds the parent (the window or an earlier panel
 * via FindControl). It then takes the class and base style from StyleOf, converts the twip
 * rectangle to pixels, and creates the control with the A or W API. It sets the row's font and
 * sizes any zero width or height from the text. The file also converts twips, makes point fonts,
 * centres rectangles on the work area and reads and writes window text.
 */
#include "Layout.h"

#include "Handles.h"
#include "Process.h"

#include <commctrl.h>

#include <cmath>
#include <vector>

namespace win {

namespace {

const char* const kPanelClass = "ToolkitPanel";

// Panels pass their children's notifications to the window, so a window handles all
// of its controls in one place whatever panel they sit on.
LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_HSCROLL:
    case WM_VSCROLL:
        // The parent's return value is passed back, so replies such as WM_CTLCOLOR brushes reach
        // the control. Nested panels forward step by step up to the window.
        return SendMessageA(GetParent(hwnd), msg, wp, lp);
    case WM_CLOSE:
        // A multi-line box sends its parent WM_CLOSE on Escape; a panel must not vanish
        // with its controls and their text.
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

void RegisterPanelClass() {
    // Registration happens once per process. If RegisterClassA fails, the flag stays false and the
    // next call tries again.
    static bool registered = false;
    if (registered) {
        return;
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = PanelProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // The system colour index plus one is the usual way to name a system colour as a class brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kPanelClass;
    registered = RegisterClassA(&wc) != 0;
}

struct KindStyle {
    const char* className;
    DWORD style;
    DWORD exStyle;
};

// The row's own style and extended style are added to these base values in CreateControls.
KindStyle StyleOf(ControlKind kind) {
    switch (kind) {
    case ControlKind::Button:
        return {"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0};
    case ControlKind::CheckBox:
        return {"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0};
    case ControlKind::Option:
        return {"BUTTON", BS_AUTORADIOBUTTON | WS_TABSTOP, 0};
    case ControlKind::Label:
        return {"STATIC", SS_LEFT | SS_NOPREFIX, 0};
    case ControlKind::TextBox:
        return {"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE};
    case ControlKind::MultiText:
        return {"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP,
                WS_EX_CLIENTEDGE};
    case ControlKind::ListView:
        return {WC_LISTVIEWA, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_TABSTOP,
                WS_EX_CLIENTEDGE};
    case ControlKind::ComboBox:
        return {"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0};
    case ControlKind::Frame:
        return {"BUTTON", BS_GROUPBOX, 0};
    case ControlKind::Panel:
        // WS_EX_CONTROLPARENT lets dialog-style Tab navigation move into the panel's children.
        return {kPanelClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT};
    case ControlKind::TabStrip:
        return {WC_TABCONTROLA, WS_CLIPSIBLINGS | WS_TABSTOP, 0};
    case ControlKind::ProgressBar:
        return {PROGRESS_CLASSA, 0, 0};
    }
    // The fallback for a kind value the switch does not list.
    return {"STATIC", 0, 0};
}

SIZE TextExtent(HWND control, HFONT font, const char* text) {
    SIZE size{};
    // The DC is taken from the control and the font is selected into it. The select is undone
    // before the DC is released, because locals are destroyed in reverse order.
    const WindowDc dc(control);
    const ScopedSelect select(dc.Get(), font);
    GetTextExtentPoint32A(dc.Get(), text, lstrlenA(text), &size);
    return size;
}

HWND CreateControl(Charset charset, DWORD exStyle, const char* className, const char* text,
                   DWORD style, const RECT& place, HWND parent, int id) {
    // For child windows, the menu parameter carries the control id.
    HMENU menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    if (charset == Charset::Unicode) {
        // Class name and text are converted for the W call; a null text becomes an empty string
        // for both calls.
        return CreateWindowExW(
            exStyle, Widen(className).c_str(), Widen(text != nullptr ? text : "").c_str(), style,
            place.left, place.top, width, height, parent, menu, GetModuleHandleW(nullptr), nullptr);
    }
    return CreateWindowExA(exStyle, className, text != nullptr ? text : "", style, place.left,
                           place.top, width, height, parent, menu, GetModuleHandleA(nullptr),
                           nullptr);
}

} // namespace

int TwipsToPixels(int twips, int dpi) {
    // There are 1440 twips to an inch, and MulDiv rounds the result. At 96 DPI, 1215 twips give
    // 1215 * 96 / 1440 = 81 pixels.
    return MulDiv(twips, dpi, 1440);
}

// Each value is converted on its own, then added. At 96 DPI, left 120, top 120, width 1215, height
// 375 give {8, 8, 89, 33}.
RECT ControlRect(const ControlSpec& control, int dpi) {
    const int left = TwipsToPixels(control.left, dpi);
    const int top = TwipsToPixels(control.top, dpi);
    return {left, top, left + TwipsToPixels(control.width, dpi),
            top + TwipsToPixels(control.height, dpi)};
}

int WindowDpi(HWND hwnd) {
    // GetDpiForWindow exists from Windows 10 on; look it up so the programs still start
    // on older systems.
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    // Looked up once; a null pointer means the system lacks the function and the screen DPI is
    // used.
    static const auto getDpi = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32"), "GetDpiForWindow")));
    if (getDpi != nullptr && hwnd != nullptr) {
        UINT dpi = getDpi(hwnd);
        if (dpi != 0) {
            return static_cast<int>(dpi);
        }
    }
    const WindowDc screen(nullptr);
    const int dpi = GetDeviceCaps(screen.Get(), LOGPIXELSY);
    // 96 is used when the device reports no positive value.
    return dpi > 0 ? dpi : 96;
}

// Returns how many controls were made. A row is skipped when its parent is not found or creation
// fails, so the children of a skipped panel are skipped too.
int CreateControls(HWND window, std::span<const ControlSpec> layout, std::span<const HFONT> fonts,
                   Charset charset) {
    RegisterPanelClass();
    const int dpi = WindowDpi(window);
    int created = 0;
    for (const ControlSpec& entry : layout) {
        // FindControl searches all descendants, so a panel nested on another panel is found.
        HWND parent = entry.parentId == 0 ? window : FindControl(window, entry.parentId);
        if (parent == nullptr) {
            continue;
        }
        const KindStyle kind = StyleOf(entry.kind);
        const DWORD style = WS_CHILD | kind.style | entry.style | (entry.hidden ? 0 : WS_VISIBLE);
        HWND control = CreateControl(charset, kind.exStyle | entry.exStyle, kind.className,
                                     entry.text, style, ControlRect(entry, dpi), parent, entry.id);
        if (control == nullptr) {
            continue;
        }
        ++created;
        // A font index outside the table gives no font; a negative index becomes a huge unsigned
        // value and falls outside too.
        HFONT font = static_cast<size_t>(entry.font) < fonts.size() ? fonts[entry.font] : nullptr;
        if (font != nullptr) {
            SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        }
        // A zero width or height is filled from the text's extent in pixels, measured with the
        // control's font. A non-zero dimension is converted from twips again.
        if ((entry.width == 0 || entry.height == 0) && entry.text != nullptr) {
            const SIZE size = TextExtent(control, font, entry.text);
            SetWindowPos(control, nullptr, 0, 0,
                         entry.width != 0 ? TwipsToPixels(entry.width, dpi) : size.cx,
                         entry.height != 0 ? TwipsToPixels(entry.height, dpi) : size.cy,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    return created;
}

// Returns the first descendant with the id, in enumeration order, or null when none has it.
HWND FindControl(HWND window, int id) {
    struct Search {
        int id;
        HWND found;
    } search{id, nullptr};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            if (GetDlgCtrlID(child) == s->id) {
                s->found = child;
                // FALSE stops the enumeration at the first match.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HFONT CreatePointFont(const char* face, double points, bool bold, int dpi) {
    // A negative height asks for the character height. 8.25 points at 96 DPI gives -lround(8.25 *
    // 96 / 72) = -11; at 120 DPI it gives -14.
    const int height = -static_cast<int>(std::lround(points * dpi / 72.0));
    return CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face);
}

namespace {

RECT CenteredOnWorkArea(int w, int h) {
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // A work area from 0 to 1920 and a width of 480 give x = 720. A rectangle wider than the work
    // area starts left of it.
    const int x = work.left + (work.right - work.left - w) / 2;
    const int y = work.top + (work.bottom - work.top - h) / 2;
    return RECT{x, y, x + w, y + h};
}

} // namespace

RECT CenteredRectTwips(int widthTwips, int heightTwips, int dpi) {
    return CenteredOnWorkArea(TwipsToPixels(widthTwips, dpi), TwipsToPixels(heightTwips, dpi));
}

RECT CenteredClientRectTwips(int widthTwips, int heightTwips, DWORD style, DWORD exStyle,
                             bool hasMenu, int dpi) {
    // The client size is grown to the outer window size, menu bar included when hasMenu is set,
    // and that outer size is centred.
    RECT outer{0, 0, TwipsToPixels(widthTwips, dpi), TwipsToPixels(heightTwips, dpi)};
    AdjustWindowRectEx(&outer, style, hasMenu ? TRUE : FALSE, exStyle);
    return CenteredOnWorkArea(outer.right - outer.left, outer.bottom - outer.top);
}

std::string GetText(HWND hwnd) {
    const int length = GetWindowTextLengthA(hwnd);
    // One extra character leaves room for the terminator.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int got = GetWindowTextA(hwnd, text.data(), length + 1);
    // The text is cut to the count actually copied, which can be smaller than the reported length;
    // a failed read gives an empty string.
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}

std::wstring GetWideText(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}

void SetText(HWND hwnd, const std::string& text) {
    SetWindowTextA(hwnd, text.c_str());
}

void SetText(HWND hwnd, const std::wstring& text) {
    SetWindowTextW(hwnd, text.c_str());
}

} // namespace win
