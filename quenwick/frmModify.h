// "Modify": renames the selected entry or changes its command.
#pragma once

#include "ModalForm.h"

#include <functional>
#include <string>

class frmModify : public ModalForm {
public:
    // Fills itself from the selected row of `lvwStartUp` when it shows.
    frmModify(HWND lvwStartUp, std::string currentLocation, std::function<void()> refreshReg);

private:
    void SetUpControls() override;
    void Form_Activate() override;
    void cmdOK_Click() override;
    void SaveModifiedEntry();

    HWND lvwStartUp_;
    std::string currentLocation_;
    std::function<void()> refreshReg_;
    // The entry's name exactly as stored: the value that the modification replaces. A text
    // box may not hold it whole (a line break ends a single line), so what the boxes first
    // showed is kept too, to tell a name or command the user left alone.
    std::wstring oldDisplayName_;
    std::wstring shownName_;
    std::wstring shownCommand_;
};
