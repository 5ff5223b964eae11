#include "frmModify.h"

#include "Ids.h"
#include "mdlForm.h"
#include "mdlStartup.h"
#include "win/ListView.h"
#include "win/Ui.h"

namespace {

using win::ControlKind;

constexpr win::ControlSpec kLayout[] = {
    {ControlKind::Label, ids::lblDisplayName, 0, 120, 165, 735, 255, "Name"},
    {ControlKind::TextBox, ids::txtDisplayName, 0, 900, 120, 3540, 315, nullptr},
    {ControlKind::Label, ids::lblPath, 0, 120, 585, 735, 255, "Data"},
    {ControlKind::TextBox, ids::txtPath, 0, 900, 540, 3540, 315, nullptr},
    {ControlKind::Button, ids::cmdOK, 0, 1920, 1305, 1215, 375, "OK", BS_DEFPUSHBUTTON},
    {ControlKind::Button, ids::cmdCancel, 0, 3225, 1305, 1215, 375, "Cancel"},
};

} // namespace

frmModify::frmModify(HWND lvwStartUp, std::string currentLocation, std::function<void()> refreshReg)
    : ModalForm("Modify", 4560, 1815), lvwStartUp_(lvwStartUp),
      currentLocation_(std::move(currentLocation)), refreshReg_(std::move(refreshReg)) {}

void frmModify::SetUpControls() {
    SetUpDialog<kLayout>();
}

void frmModify::Form_Activate() {
    mdlForm::SetAlwaysOnTop(Hwnd(), 1);
    const int row = win::lv::SelectedRow(lvwStartUp_);
    if (row < 0) {
        return;
    }
    oldDisplayName_ = win::lv::WideText(lvwStartUp_, row, 0);
    win::SetText(txtDisplayName, oldDisplayName_);
    shownName_ = win::GetWideText(txtDisplayName);
    win::SetText(txtPath, win::lv::WideText(lvwStartUp_, row, 1));
    shownCommand_ = win::GetWideText(txtPath);
}

void frmModify::cmdOK_Click() {
    if (!InputsComplete("Please type value data for execution command.")) {
        return;
    }
    SaveModifiedEntry();
    refreshReg_();
    Unload();
}

// The new value is written before the old name goes, so a refused write loses nothing. A
// command left as shown keeps the value's own type and bytes: the box shows a multi-string,
// a number or binary data only as text, and a command without its leading blanks.
void frmModify::SaveModifiedEntry() {
    const std::wstring name = win::GetWideText(txtDisplayName);
    const std::wstring command = win::GetWideText(txtPath);
    std::optional<std::wstring> newCommand;
    if (command != shownCommand_) {
        newCommand = command;
    }
    mdlStartup::ModifyEntry(currentLocation_, oldDisplayName_,
                            name == shownName_ ? oldDisplayName_ : name, newCommand);
}
