// Base of Quenwick's two dialogs: a fixed, captioned window without a control box, in
// Tahoma, centred, shown modally over its owner and unloaded when it closes.
#pragma once

#include "Ids.h"
#include "win/FocusKeeper.h"
#include "win/Form.h"
#include "win/Layout.h"
#include "win/Routes.h"
#include "win/Window.h"

class ModalForm : public win::Window {
public:
    // Shows the dialog over `owner` and returns once it has closed.
    void ShowModal(HWND owner);

protected:
    ModalForm(const char* title, int clientWidth, int clientHeight)
        : title_(title), clientWidth_(clientWidth), clientHeight_(clientHeight) {}

    // Makes the dialog's controls: SetUpDialog with its layout.
    virtual void SetUpControls() = 0;
    // Unicode boxes: Modify shows a name or command that the code page cannot hold whole.
    template <const auto& Layout> void SetUpDialog() {
        win::SetUpControls<Layout, kFonts, kBindings>(static_cast<ModalForm&>(*this), fonts_,
                                                      win::Charset::Unicode);
    }
    // The dialog's own routes, walked before the OK and Cancel of every dialog.
    virtual bool DispatchOwn(UINT /*msg*/, WPARAM /*wp*/, LPARAM /*lp*/) { return false; }

    HWND Control(int id) const { return win::FindControl(Hwnd(), id); }
    void Unload() { DestroyWindow(Hwnd()); }

    // Both dialogs refuse an empty name or command with a warning; only the command's
    // message differs. True when both are filled in.
    bool InputsComplete(const char* missingCommandMessage);

    // Runs once, when the dialog first shows.
    virtual void Form_Activate() = 0;
    virtual void cmdOK_Click() = 0;
    virtual void cmdCancel_Click() { Unload(); }

    // Both dialogs have the two boxes.
    HWND txtDisplayName = nullptr;
    HWND txtPath = nullptr;

private:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

    // Enter and Escape arrive as IDOK and IDCANCEL, the ids of the two buttons.
    static constexpr win::Route<ModalForm> kRoutes[] = {
        {ids::cmdOK, BN_CLICKED, &ModalForm::cmdOK_Click},
        {ids::cmdCancel, BN_CLICKED, &ModalForm::cmdCancel_Click},
    };
    static constexpr win::FontSpec kFonts[] = {{"Tahoma", 8.25}};
    static constexpr win::Binding<ModalForm> kBindings[] = {
        {ids::txtDisplayName, &ModalForm::txtDisplayName},
        {ids::txtPath, &ModalForm::txtPath},
    };

    const char* title_;
    int clientWidth_;
    int clientHeight_;
    win::Fonts fonts_;
    bool activated_ = false;
    win::FocusKeeper focus_;
};
