// Quenwick's main window: the mode and location pickers, the list of autostart entries
// and the four commands that change them.
#pragma once

#include "Forms.h"
#include "mdlStartup.h"
#include "win/FocusKeeper.h"
#include "win/Handles.h"
#include "win/Window.h"

#include <string>

class frmMain : public win::Window {
public:
    // Creates the window, hidden.
    bool Create();

    // False when another copy of Quenwick runs: this one then ends without showing itself.
    bool Form_Load();

    // Lists the current mode's location again.
    void RefreshReg();

private:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
    void OnCommand(int id, int code);

    void optBeginner_Click();
    void optExpert_Click();
    void cboBeginner_Click();
    void cboExpert_Click();
    void cmdAdd_Click();
    void cmdModify_Click();
    void cmdDelete_Click();
    void cmdLocate_Click();
    void mnuOpenSystemConfig_Click();
    void mnuExit_Click();
    void mnuAbout_Click();

    // Steps 1 and 2 of a mode button's click: that mode's combo, showing its last entry,
    // listed again.
    void ShowBeginnerLocation();
    void ShowExpertLocation();

    void LoadBeginnerList(const std::string& location);
    void LoadExpertList(const std::string& location);
    void LoadList(mdlStartup::Mode mode, const std::string& location);
    void UpdateActionButtons();

    win::UniqueFont font_;
    HMENU mnuAction_ = nullptr;
    HWND optBeginner_ = nullptr;
    HWND optExpert_ = nullptr;
    HWND cboBeginner_ = nullptr;
    HWND cboExpert_ = nullptr;
    HWND lvwStartUp_ = nullptr;
    HWND cmdAdd_ = nullptr;
    HWND cmdModify_ = nullptr;
    HWND cmdDelete_ = nullptr;
    HWND cmdLocate_ = nullptr;

    std::string currentLocation_; // the location name of the last listing that found its row
    std::string userMode_;        // "beginner", "expert", or empty (counts as beginner)
    int beginnerIndex_ = 0;
    int expertIndex_ = 0;
    UINT menuStateMessage_ = 0;
    win::FocusKeeper focus_;
};
