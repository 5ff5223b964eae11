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
    void Form_Activate() override;
    void cmdOK_Click() override;
    void SaveModifiedEntry();

    HWND lvwStartUp_;
    std::string currentLocation_;
    std::function<void()> refreshReg_;
    std::string oldDisplayName_; // the name as it was when the dialog was filled
};
