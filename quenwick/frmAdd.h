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
    void SetUpControls() override;
    bool DispatchOwn(UINT msg, WPARAM wp, LPARAM lp) override;
    void Form_Activate() override;
    void cmdOK_Click() override;
    void cmdPath_Click();

    static constexpr win::Route<frmAdd> kRoutes[] = {
        {ids::cmdPath, BN_CLICKED, &frmAdd::cmdPath_Click},
    };
    void SaveNewEntry();

    std::string currentLocation_;
    std::function<void()> refreshReg_;
};
