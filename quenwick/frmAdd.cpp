/*
 * Collects a display name and command for a new startup entry at the location the main window
 * passed in. It saves the entry through mdlStartup, then calls back so the main window lists that
 * location again.
 */
#include "frmAdd.h"

#include "Ids.h"
#include "mdlDialogBox.h"
#include "mdlForm.h"
#include "mdlStartup.h"
#include "win/Ui.h"

namespace {

using win::ControlKind;

// lblStart has no caption here; Form_Activate fills it with the location name once the dialog
// first shows.
constexpr win::ControlSpec kLayout[] = {
    {ControlKind::Label, ids::lblStart, 0, 120, 135, 5010, 255, nullptr},
    {ControlKind::Label, ids::lblDisplayName, 0, 120, 555, 1215, 255, "Display Name"},
    {ControlKind::TextBox, ids::txtDisplayName, 0, 1380, 510, 3750, 315, nullptr},
    {ControlKind::Label, ids::lblPath, 0, 120, 975, 1215, 255, "File Path"},
    {ControlKind::TextBox, ids::txtPath, 0, 1380, 930, 3270, 315, nullptr},
    {ControlKind::Button, ids::cmdPath, 0, 4695, 930, 435, 315, "..."},
    {ControlKind::Button, ids::cmdOK, 0, 2610, 1620, 1215, 375, "OK", BS_DEFPUSHBUTTON},
    {ControlKind::Button, ids::cmdCancel, 0, 3915, 1620, 1215, 375, "Cancel"},
};

} // namespace

frmAdd::frmAdd(std::string currentLocation, std::function<void()> refreshReg)
    : ModalForm("Add a Program at Windows Startup", 5250, 2130),
      currentLocation_(std::move(currentLocation)), refreshReg_(std::move(refreshReg)) {}

void frmAdd::Form_Activate() {
    mdlForm::SetAlwaysOnTop(Hwnd(), 1);
    win::SetText(Control(ids::lblStart), "Application that will start for " + currentLocation_);
}

void frmAdd::SetUpControls() {
    SetUpDialog<kLayout>();
}

bool frmAdd::DispatchOwn(UINT msg, WPARAM wp, LPARAM lp) {
    return win::Dispatch<kRoutes>(*this, msg, wp, lp);
}

void frmAdd::cmdPath_Click() {
    // The explicit length keeps the embedded NUL, so the filter arrives as a description part
    // followed by a pattern part. Without the length, the string would stop at the NUL.
    const std::string path =
        mdlDialogBox::ShowOpenDialog(Hwnd(), "Open File", std::string("EXE File\0*.exe", 14));
    // An empty result leaves whatever the box already held.
    if (!path.empty()) {
        win::SetText(txtPath, path);
    }
}

void frmAdd::cmdOK_Click() {
    if (!InputsComplete("Please enter file name for execution command.")) {
        return;
    }
    // The entry is saved before the refresh so the main listing already contains it. Unload comes
    // last because it destroys the window that owns the boxes.
    SaveNewEntry();
    refreshReg_();
    Unload();
}

// Stored exactly as typed: no trimming, no quotes, no test that the file exists.
void frmAdd::SaveNewEntry() {
    mdlStartup::SaveEntry(currentLocation_, win::GetText(txtDisplayName), win::GetText(txtPath));
}
