/*
 * Draws skinned child buttons and turns their mouse, keyboard and timer messages into button
 * behaviour. HandleMessage handles the shared messages and hands subclass-specific work to the
 * OnMouseMove, OnClicked, OnTick and OnOther hooks. DNATombol and TombolClose pick their colours
 * through Show, which repaints only when the look actually changes. A 100 ms hover timer, started
 * on mouse moves and clicks, polls the cursor until it has left and then restores the resting
 * look. Clicks reach the parent as WM_COMMAND, and the WM_APP messages report the current look to
 * outside callers.
 */
#include "SkinButton.h"

#include "Ids.h"
#include "win/Layout.h"

#include <windowsx.h>

namespace kestrin {

namespace {

// Every start and kill uses this one id, so SetTimer on a running timer resets it rather than
// adding a second timer.
constexpr UINT_PTR kHoverTimer = 1;
constexpr UINT kHoverMilliseconds = 100;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kCyan = RGB(0, 255, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kLightRed = RGB(255, 128, 128);
constexpr COLORREF kDesignedBorder = RGB(0, 0, 0);

// Linear blend per channel: step 0 gives a and step steps-1 gives b. For example, red from 150 to
// 40 over 30 steps at step 29 gives 150 + (-110)*29/29 = 40. The divisor guard keeps steps of 1 or
// less from dividing by zero.
COLORREF Mix(COLORREF a, COLORREF b, int step, int steps) {
    const auto channel = [&](int x, int y) {
        return x + (y - x) * step / (steps > 1 ? steps - 1 : 1);
    };
    return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
               channel(GetBValue(a), GetBValue(b)));
}

// Bits 1, 2 and 4 for Shift, Ctrl and Alt; GetKeyState is negative while a key is held.
short ShiftState() {
    return static_cast<short>(((GetKeyState(VK_SHIFT) < 0) ? 1 : 0) |
                              ((GetKeyState(VK_CONTROL) < 0) ? 2 : 0) |
                              ((GetKeyState(VK_MENU) < 0) ? 4 : 0));
}

// Bits 1, 2 and 4 for the left, right and middle mouse buttons, taken from the message's wParam
// flags.
short ButtonState(WPARAM wp) {
    return static_cast<short>(((wp & MK_LBUTTON) ? 1 : 0) | ((wp & MK_RBUTTON) ? 2 : 0) |
                              ((wp & MK_MBUTTON) ? 4 : 0));
}

} // namespace

// CS_DBLCLKS makes a quick second press arrive as WM_LBUTTONDBLCLK, which HandleMessage treats
// apart from clicks.
bool SkinButton::Create(HWND parent, int id, const RECT& bounds, const std::wstring& caption) {
    const win::WindowClassSpec cls{className_, nullptr, 0, CS_DBLCLKS};
    if (!CreateWindowAt(cls, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, 0, bounds,
                        parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)))) {
        return false;
    }
    // The caption goes through WM_SETTEXT after creation, which also invalidates the button.
    SetWindowTextW(Hwnd(), caption.c_str());
    return true;
}

// Imitates a standard button notification: the control id and code in wParam and the handle in
// lParam. SendMessageW runs the parent's handler before this returns.
void SkinButton::RaiseToContainer(WORD code) {
    SendMessageW(GetParent(Hwnd()), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Hwnd()), code),
                 reinterpret_cast<LPARAM>(Hwnd()));
}

std::wstring SkinButton::Caption() const {
    // One extra slot for the terminator; the resize then drops it by keeping only the count
    // actually copied.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(Hwnd())) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(Hwnd(), text.data(), static_cast<int>(text.size()))));
    return text;
}

void SkinButton::SetCaption(const std::wstring& caption) {
    SetWindowTextW(Hwnd(), caption.c_str());
}

bool SkinButton::Enabled() const {
    return IsWindowEnabled(Hwnd()) != FALSE;
}

void SkinButton::SetEnabled(bool enabled) {
    EnableWindow(Hwnd(), enabled ? TRUE : FALSE);
}

// A width of 0 keeps the current border width. Returning early when nothing changed stops every
// 100 ms hover tick from forcing a repaint.
void SkinButton::Show(COLORREF label, COLORREF border, int width) {
    if (label == labelColor_ && border == borderColor_ && (width == 0 || width == borderWidth_)) {
        return;
    }
    labelColor_ = label;
    borderColor_ = border;
    if (width != 0) {
        borderWidth_ = width;
    }
    InvalidateRect(Hwnd(), nullptr, FALSE);
}

void SkinButton::StartTimer() {
    // A disabled button never starts the timer; timerRunning_ records whether SetTimer succeeded
    // and is what kMsgGetTimerRunning reports.
    if (Enabled()) {
        timerRunning_ = SetTimer(Hwnd(), kHoverTimer, kHoverMilliseconds, nullptr) != 0;
    }
}

void SkinButton::StopTimer() {
    KillTimer(Hwnd(), kHoverTimer);
    timerRunning_ = false;
}

bool SkinButton::CursorOverMe() const {
    POINT cursor{};
    GetCursorPos(&cursor);
    // WindowFromPoint returns the topmost window, so a window covering the button counts as not
    // over it.
    return WindowFromPoint(cursor) == Hwnd();
}

bool SkinButton::OverLabel(int x, int y) const {
    const POINT point{x, y};
    return PtInRect(&labelRect_, point) != FALSE;
}

void SkinButton::ApplyEnabledLook() {
    if (!Enabled()) {
        StopTimer();
        borderColor_ = kGrey;
    }
    // Enabling again keeps the grey border until the next look change sets a colour.
    InvalidateRect(Hwnd(), nullptr, FALSE);
}

void SkinButton::Draw(HDC target) {
    RECT client{};
    GetClientRect(Hwnd(), &client);
    const int width = client.right, height = client.bottom;
    if (width <= 0 || height <= 0) {
        return;
    }
    // Drawn off screen and copied in one piece, so hover changes do not flicker. The memory DC
    // goes last, after the selections are undone into it.
    const win::UniqueDc memory(CreateCompatibleDC(target));
    HDC dc = memory.Get();
    win::UniqueGdi bitmap(CreateCompatibleBitmap(target, width, height));
    win::ScopedSelect selectBitmap(dc, bitmap.Get());

    // The skin: a vertical gradient stretched over the whole surface.
    for (int y = 0; y < height; ++y) {
        // One brush per pixel row. With a height of 30, row 0 gets the top colour and row 29 the
        // bottom colour.
        win::UniqueBrush line(CreateSolidBrush(Mix(skin_.top, skin_.bottom, y, height)));
        const RECT row{0, y, width, y + 1};
        FillRect(dc, &row, line.Get());
    }
    // The border rectangle over the full size.
    const int dpi = win::WindowDpi(Hwnd());
    // The design width scales with DPI but is never under 1; a width of 3 at 192 dpi gives 6
    // nested frames.
    const int pen = std::max(1, MulDiv(borderWidth_, dpi, 96));
    win::UniqueBrush border(CreateSolidBrush(borderColor_));
    for (int i = 0; i < pen; ++i) {
        // Each pass draws a 1-pixel frame inset by i, so the passes add up to a border pen pixels
        // thick.
        const RECT edge{i, i, width - i, height - i};
        FrameRect(dc, &edge, border.Get());
    }
    // The caption, centred.
    if (!font_) {
        // The font is made once, at the DPI of the first paint, and kept for later paints.
        font_.Reset(win::CreatePointFont("MS Sans Serif", 8.25, true, dpi));
    }
    win::ScopedSelect selectFont(dc, font_.Get());
    const std::wstring text = Caption();
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    // Recomputed on each paint for OverLabel. For example, a width of 75 and a text width of 40
    // give left 37 - 20 = 17 and right 57.
    labelRect_ = {width / 2 - extent.cx / 2, height / 2 - extent.cy / 2, 0, 0};
    labelRect_.right = labelRect_.left + extent.cx;
    labelRect_.bottom = labelRect_.top + extent.cy;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Enabled() ? labelColor_ : GetSysColor(COLOR_GRAYTEXT));
    TextOutW(dc, labelRect_.left, labelRect_.top, text.c_str(), static_cast<int>(text.size()));

    BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
}

LRESULT SkinButton::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT: {
        win::PaintScope paint(Hwnd());
        Draw(paint.Dc());
        if (Paint) {
            Paint();
        }
        return 0;
    }
    // Skipping the erase is allowed because Draw covers every pixel; erasing would flash the
    // background first.
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        InvalidateRect(Hwnd(), nullptr, FALSE);
        if (Resize) {
            Resize();
        }
        return 0;
    case WM_SETTEXT: {
        // Default stores the text before the repaint that reads it back through Caption.
        const LRESULT result = Default(msg, wp, lp);
        InvalidateRect(Hwnd(), nullptr, FALSE);
        return result;
    }
    case WM_ENABLE:
        ApplyEnabledLook();
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        if (MouseMove) {
            MouseMove(ButtonState(wp), ShiftState(), static_cast<float>(GET_X_LPARAM(lp)),
                      static_cast<float>(GET_Y_LPARAM(lp)));
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        // Its release is no click either: a double click on Scan starts one scan.
        pressed_ = false;
        RaiseToContainer(BN_DOUBLECLICKED);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        if (msg == WM_LBUTTONDOWN) {
            // Capture keeps WM_LBUTTONUP coming to this button even when the release happens
            // outside it.
            pressed_ = true;
            SetCapture(Hwnd());
        }
        if (MouseDown) {
            MouseDown(msg == WM_RBUTTONDOWN ? 2 : 1, ShiftState(),
                      static_cast<float>(GET_X_LPARAM(lp)), static_cast<float>(GET_Y_LPARAM(lp)));
        }
        return 0;
    case WM_LBUTTONUP: {
        const bool wasPressed = pressed_;
        pressed_ = false;
        ReleaseCapture();
        RECT client{};
        GetClientRect(Hwnd(), &client);
        const POINT point{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // A click needs a press that started here and a release inside the client area, so
        // dragging off before releasing cancels it.
        if (wasPressed && PtInRect(&client, point)) {
            OnClicked();
        }
        return 0;
    }
    case BM_CLICK:
        // A programmatic click is ignored while the button is disabled, as with a standard button.
        if (Enabled()) {
            OnClicked();
        }
        return 0;
    case WM_TIMER:
        if (wp == kHoverTimer) {
            OnTick();
        }
        return 0;
    case ids::kMsgGetLabelColor:
        // Reports the same grey that Draw uses for a disabled caption.
        return Enabled() ? labelColor_ : GetSysColor(COLOR_GRAYTEXT);
    case ids::kMsgGetBorderColor:
        return borderColor_;
    case ids::kMsgGetBorderWidth:
        return borderWidth_;
    case ids::kMsgGetTimerRunning:
        return timerRunning_ ? 1 : 0;
    default:
        return OnOther(msg, wp, lp);
    }
}

// ---- DNATombol ---------------------------------------------------------------------------

DNATombol::DNATombol() : SkinButton(ids::kDnaTombolClass, {RGB(150, 170, 235), RGB(40, 60, 150)}) {
    labelColor_ = kWhite;
    borderColor_ = kBlue;
    borderWidth_ = 3;
}

void DNATombol::ShowAtRest() {
    Show(kWhite, kBlue);
}
void DNATombol::ShowHover() {
    Show(kYellow, kYellow);
}

void DNATombol::ShowFocus() {
    StopTimer();
    Show(kWhite, kCyan);
}

void DNATombol::OnMouseMove(int x, int y) {
    // The hover look needs the cursor over the caption text, not just the button. The timer starts
    // anyway, so the next tick can settle the look.
    if (OverLabel(x, y)) {
        ShowHover();
    }
    StartTimer();
}

void DNATombol::OnClicked() {
    // Flashes blue; restarting the timer lets the tick 100 ms later replace the flash with the
    // hover or resting look.
    StopTimer();
    Show(kBlue, kBlue);
    StartTimer();
    RaiseToContainer(BN_CLICKED);
}

void DNATombol::OnTick() {
    const bool over = CursorOverMe();
    if (over || hasFocus_) {
        ShowHover();
    } else {
        ShowAtRest();
        StopTimer();
    }
    // When focused with the cursor away, ShowHover is overridden: ShowFocus sets white on cyan and
    // stops the timer until the next mouse move.
    if (!over && hasFocus_) {
        ShowFocus();
        InvalidateRect(Hwnd(), nullptr, FALSE);
    }
}

LRESULT DNATombol::OnOther(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SETFOCUS:
        hasFocus_ = true;
        ShowFocus();
        return 0;
    case WM_KILLFOCUS:
        hasFocus_ = false;
        ShowAtRest();
        return 0;
    case WM_GETDLGCODE: {
        // Enter belongs to the button, not to the window's keyboard navigation.
        const auto* message = reinterpret_cast<const MSG*>(lp);
        if (message != nullptr && message->message == WM_KEYDOWN && message->wParam == VK_RETURN) {
            return DLGC_WANTMESSAGE;
        }
        return DLGC_BUTTON;
    }
    case WM_KEYDOWN:
        // Enter reaches this only because WM_GETDLGCODE asked for it.
        if (wp == VK_RETURN && Enabled()) {
            OnClicked();
        }
        return 0;
    default:
        return Default(msg, wp, lp);
    }
}

// ---- TombolClose ---------------------------------------------------------------------------

TombolClose::TombolClose()
    : SkinButton(ids::kTombolCloseClass, {RGB(95, 95, 125), RGB(30, 30, 50)}) {
    labelColor_ = kLightRed;
    borderColor_ = kDesignedBorder;
    borderWidth_ = 1;
}

void TombolClose::ShowAtRest() {
    // As designed until the cursor has once left; plain white from then on.
    if (leftOnce_) {
        Show(kWhite, kWhite, 1);
    } else {
        Show(kLightRed, kDesignedBorder, 1);
    }
}

void TombolClose::OnMouseMove(int, int) {
    StartTimer();
}

void TombolClose::OnClicked() {
    StopTimer();
    // Flashes green with a 3-pixel border; the tick 100 ms later brings the width back to 1.
    Show(kGreen, kGreen, 3);
    StartTimer();
    RaiseToContainer(BN_CLICKED);
}

void TombolClose::OnTick() {
    if (CursorOverMe()) {
        Show(kYellow, kYellow, 1);
    } else {
        // Set on the first tick with the cursor outside and never cleared, so every later rest
        // look is white.
        leftOnce_ = true;
        ShowAtRest();
        StopTimer();
    }
}

} // namespace kestrin
