// Quenwick's main window: the mode and location pickers, the list of autostart entries
// and the four commands that change them.
#pragma once

#include "Ids.h"
#include "mdlStartup.h"
#include "win/FocusKeeper.h"
#include "win/Form.h"
#include "win/Routes.h"
#include "win/Window.h"

#include <commctrl.h>

#include <string>

class frmMain : public win::Window {
public:
    // Creates the window hidden and runs its Load event. False when the program is to end at
    // once (another copy of Quenwick runs, or the window could not be made).
    bool Load();

    // Lists the current mode's location again.
    void RefreshReg();

private:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

    bool Form_Load();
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

    // What each control and menu item runs; the buttons and the Action items that do the
    // same name one handler.
    static constexpr win::Route<frmMain> kRoutes[] = {
        {ids::optBeginner, BN_CLICKED, &frmMain::optBeginner_Click},
        {ids::optExpert, BN_CLICKED, &frmMain::optExpert_Click},
        {ids::cboBeginner, CBN_SELCHANGE, &frmMain::cboBeginner_Click},
        {ids::cboExpert, CBN_SELCHANGE, &frmMain::cboExpert_Click},
        {ids::cmdAdd, BN_CLICKED, &frmMain::cmdAdd_Click},
        {ids::mnuAddNew, BN_CLICKED, &frmMain::cmdAdd_Click},
        {ids::cmdModify, BN_CLICKED, &frmMain::cmdModify_Click},
        {ids::mnuModify, BN_CLICKED, &frmMain::cmdModify_Click},
        {ids::cmdDelete, BN_CLICKED, &frmMain::cmdDelete_Click},
        {ids::mnuDelete, BN_CLICKED, &frmMain::cmdDelete_Click},
        {ids::cmdLocate, BN_CLICKED, &frmMain::cmdLocate_Click},
        {ids::mnuLocate, BN_CLICKED, &frmMain::cmdLocate_Click},
        {ids::mnuRefresh, BN_CLICKED, &frmMain::RefreshReg},
        {ids::mnuOpenSystemConfig, BN_CLICKED, &frmMain::mnuOpenSystemConfig_Click},
        {ids::mnuExit, BN_CLICKED, &frmMain::mnuExit_Click},
        {ids::mnuAbout, BN_CLICKED, &frmMain::mnuAbout_Click},
    };

    // Steps 1 and 2 of a mode button's click: that mode's combo, showing its last entry,
    // listed again.
    void ShowBeginnerLocation();
    void ShowExpertLocation();

    void LoadBeginnerList(const std::string& location);
    void LoadExpertList(const std::string& location);
    void LoadList(mdlStartup::Mode mode, const std::string& location);
    void UpdateActionButtons();

    HWND optBeginner = nullptr;
    HWND optExpert = nullptr;
    HWND cboBeginner = nullptr;
    HWND cboExpert = nullptr;
    HWND lvwStartUp = nullptr;
    HWND cmdAdd = nullptr;
    HWND cmdModify = nullptr;
    HWND cmdDelete = nullptr;
    HWND cmdLocate = nullptr;
    win::Fonts fonts_;

    static constexpr win::Binding<frmMain> kBindings[] = {
        {ids::optBeginner, &frmMain::optBeginner}, {ids::optExpert, &frmMain::optExpert},
        {ids::cboBeginner, &frmMain::cboBeginner}, {ids::cboExpert, &frmMain::cboExpert},
        {ids::lvwStartUp, &frmMain::lvwStartUp},   {ids::cmdAdd, &frmMain::cmdAdd},
        {ids::cmdModify, &frmMain::cmdModify},     {ids::cmdDelete, &frmMain::cmdDelete},
        {ids::cmdLocate, &frmMain::cmdLocate},
    };

    std::string currentLocation_; // the location name of the last listing that found its row
    std::string userMode_;        // "beginner", "expert", or empty (counts as beginner)
    int beginnerIndex_ = 0;
    int expertIndex_ = 0;
    UINT menuStateMessage_ = 0;
    win::FocusKeeper focus_;
};
