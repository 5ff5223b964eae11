// Base of Quenwick's two dialogs: a fixed, captioned window without a control box, in
// Tahoma, centred, shown modally over its owner and unloaded when it closes.
#pragma once

#include "Forms.h"
#include "win/FocusKeeper.h"
#include "win/Handles.h"
#include "win/Layout.h"
#include "win/Window.h"

#include <span>

class ModalForm : public win::Window {
public:
    // Shows the dialog over `owner` and returns once it has closed.
    void ShowModal(HWND owner);

protected:
    ModalForm(const char* title, int clientWidth, int clientHeight,
              std::span<const win::ControlSpec> layout)
        : title_(title), clientWidth_(clientWidth), clientHeight_(clientHeight), layout_(layout) {}

    HWND Control(int id) const { return win::FindControl(Hwnd(), id); }
    void Unload() { DestroyWindow(Hwnd()); }

    // Both dialogs refuse an empty name or command with a warning; only the command's
    // message differs. True when both are filled in.
    bool InputsComplete(const char* missingCommandMessage);

    // Runs once, when the dialog first shows.
    virtual void Form_Activate() = 0;
    virtual void cmdOK_Click() = 0;
    virtual void cmdCancel_Click() { Unload(); }
    // Other controls' notifications.
    virtual void OnControl(int /*id*/, int /*code*/) {}

private:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

    const char* title_;
    int clientWidth_;
    int clientHeight_;
    std::span<const win::ControlSpec> layout_;
    win::UniqueFont font_;
    bool activated_ = false;
    win::FocusKeeper focus_;
};
