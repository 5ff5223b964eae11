/*
 * Runs the lifecycle both dialogs share: ShowModal creates the window at the owner's DPI, has the
 * derived class build its controls, then runs it modally. HandleMessage sends commands to the
 * dialog's own routes before OK and Cancel, and treats a close request as Cancel.
 */
#include "ModalForm.h"

#include "Ids.h"
#include "win/Ui.h"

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
    // The controls must exist before RunModal shows the dialog, because Form_Activate writes into
    // them on the first show.
    SetUpControls();
    win::RunModal(Hwnd(), owner);
}

LRESULT ModalForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (DispatchOwn(msg, wp, lp) || win::Dispatch<kRoutes>(*this, msg, wp, lp)) {
        return 0;
    }
    switch (msg) {
    case WM_SHOWWINDOW:
        // Only the first showing counts: a hide (wp FALSE) or a later show does not run
        // Form_Activate again.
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
    // A close request goes down the Cancel path, so a dialog that overrides cmdCancel_Click also
    // runs that code here.
    case WM_CLOSE:
        cmdCancel_Click();
        return 0;
    default:
        return Default(msg, wp, lp);
    }
}

bool ModalForm::InputsComplete(const char* missingCommandMessage) {
    if (win::GetText(txtDisplayName).empty()) {
        win::MsgBox(Hwnd(), "Please type the display name for Startup Item name.", "Warning",
                    MB_OK | MB_ICONWARNING);
        SetFocus(txtDisplayName);
        return false;
    }
    // The name is tested first, so when both boxes are empty only the name warning shows. An empty
    // command leaves the focus where it was.
    if (win::GetText(txtPath).empty()) {
        win::MsgBox(Hwnd(), missingCommandMessage, "Warning", MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}
