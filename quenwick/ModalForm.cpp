#include "ModalForm.h"

#include "Forms.h"
#include "Ids.h"
#include "win/Ui.h"

#include <array>

namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

} // namespace

void ModalForm::ShowModal(HWND owner) {
    const RECT bounds = win::CenteredClientRectTwips(clientWidth_, clientHeight_, kStyle, kExStyle,
                                                     false, win::WindowDpi(owner));
    if (!CreateWindowAt({L"QuenwickDialog"}, title_, kStyle, kExStyle, bounds, owner)) {
        return;
    }
    font_ = forms::ApplyFormFont(Hwnd());
    const std::array<HFONT, 1> fonts{font_.Get()};
    // Unicode boxes: Modify shows a name or command that the code page cannot hold whole.
    win::CreateControls(Hwnd(), layout_, fonts, win::Charset::Unicode);
    win::RunModal(Hwnd(), owner);
}

LRESULT ModalForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SHOWWINDOW:
        if (wp != FALSE && !activated_) {
            activated_ = true;
            Form_Activate();
        }
        return Default(msg, wp, lp);
    case WM_ACTIVATE:
        if (focus_.OnActivate(Hwnd(), wp)) {
            return 0;
        }
        return Default(msg, wp, lp);
    case WM_COMMAND:
        // Enter and Escape arrive as IDOK and IDCANCEL, the ids of the two buttons.
        if (LOWORD(wp) == IDOK && HIWORD(wp) == BN_CLICKED) {
            cmdOK_Click();
        } else if (LOWORD(wp) == IDCANCEL && HIWORD(wp) == BN_CLICKED) {
            cmdCancel_Click();
        } else {
            OnControl(LOWORD(wp), HIWORD(wp));
        }
        return 0;
    case WM_CLOSE:
        cmdCancel_Click();
        return 0;
    default:
        return Default(msg, wp, lp);
    }
}

bool ModalForm::InputsComplete(const char* missingCommandMessage) {
    if (win::GetText(Control(ids::txtDisplayName)).empty()) {
        win::MsgBox(Hwnd(), "Please type the display name for Startup Item name.", "Warning",
                    MB_OK | MB_ICONWARNING);
        SetFocus(Control(ids::txtDisplayName));
        return false;
    }
    if (win::GetText(Control(ids::txtPath)).empty()) {
        win::MsgBox(Hwnd(), missingCommandMessage, "Warning", MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}
