// "Add a Program at Windows Startup": a new entry for the current location.
#pragma once

#include "ModalForm.h"

#include <functional>
#include <string>

class frmAdd : public ModalForm {
public:
    // `refreshReg` lists the main window's location again after a change.
    frmAdd(std::string currentLocation, std::function<void()> refreshReg);

private:
    void Form_Activate() override;
    void cmdOK_Click() override;
    void OnControl(int id, int code) override;
    void cmdPath_Click();
    void SaveNewEntry();

    std::string currentLocation_;
    std::function<void()> refreshReg_;
};
