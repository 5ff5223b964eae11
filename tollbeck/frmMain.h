// Tollbeck's main window: the tab strip with its four panels (Optimizer, WIN.INI,
// SYSTEM.INI, Tools) and the File and Help menus.
#pragma once

#include "Ids.h"
#include "frmInfo.h"
#include "mdlTools.h"
#include "win/Form.h"
#include "win/Routes.h"
#include "win/Window.h"

#include <commctrl.h>

#include <array>
#include <string>

class frmMain : public win::Window {
public:
    frmMain() = default;

    // Creates the window hidden, runs its Load event and prepares the tweak list. False when
    // the window could not be made.
    bool Load();

private:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

    void Form_Load();
    void tabOptimizer_Click();
    void cmdCheck_Click();
    void cmdUncheck_Click();
    void cmdApply_Click();
    void cmdFixReg_Click();
    void cmdWash_Click();
    void cmdRecycle_Click();
    void cmdJump_Click(int index);
    void lvwTools_Click();
    void lvwTools_ItemClick(const NMHDR& header);
    void chkAdvanced_Click();
    void cmdLaunch_Click();
    void cmdEditWin_Click();
    void cmdSaveWin_Click();
    void cmdEditSys_Click();
    void cmdSaveSys_Click();
    void mnuExit_Click();
    void mnuAbout_Click();

    // What each control and menu item runs. The jump buttons are one array.
    static constexpr win::Route<frmMain> kRoutes[] = {
        {ids::tabOptimizer, TCN_SELCHANGE, &frmMain::tabOptimizer_Click},
        {ids::cmdCheck, BN_CLICKED, &frmMain::cmdCheck_Click},
        {ids::cmdUncheck, BN_CLICKED, &frmMain::cmdUncheck_Click},
        {ids::cmdApply, BN_CLICKED, &frmMain::cmdApply_Click},
        {ids::cmdFixReg, BN_CLICKED, &frmMain::cmdFixReg_Click},
        {ids::cmdWash, BN_CLICKED, &frmMain::cmdWash_Click},
        {ids::cmdRecycle, BN_CLICKED, &frmMain::cmdRecycle_Click},
        {ids::cmdJump0, BN_CLICKED, &frmMain::cmdJump_Click, ids::cmdJumpLast - ids::cmdJump0 + 1},
        {ids::lvwTools, NM_CLICK, &frmMain::lvwTools_Click},
        {ids::lvwTools, LVN_ITEMCHANGED, &frmMain::lvwTools_ItemClick},
        {ids::chkAdvanced, BN_CLICKED, &frmMain::chkAdvanced_Click},
        {ids::cmdLaunch, BN_CLICKED, &frmMain::cmdLaunch_Click},
        {ids::cmdEditWin, BN_CLICKED, &frmMain::cmdEditWin_Click},
        {ids::cmdSaveWin, BN_CLICKED, &frmMain::cmdSaveWin_Click},
        {ids::cmdEditSys, BN_CLICKED, &frmMain::cmdEditSys_Click},
        {ids::cmdSaveSys, BN_CLICKED, &frmMain::cmdSaveSys_Click},
        {ids::mnuExit, BN_CLICKED, &frmMain::mnuExit_Click},
        {ids::mnuAbout, BN_CLICKED, &frmMain::mnuAbout_Click},
    };

    // Shows the progress window; false when the main window is gone once it has run.
    bool ShowProgress(const std::string& caption, frmInfo::Owner owner);

    void FillToolsList();
    void BuildToolCommands();

    // The WIN.INI and SYSTEM.INI panels work alike; each is Locked or Unlocked, and the
    // caption of its Edit button is that state.
    struct IniPanel {
        int txt, cmdEdit, cmdSave, lblStatus;
        const char* fileName;
        const char* question;
    };
    static const IniPanel kWinPanel;
    static const IniPanel kSysPanel;
    void LoadWinIni();
    void LoadSystemIni();
    void LoadIni(const IniPanel& panel);
    void EditClick(const IniPanel& panel);
    void SaveClick(const IniPanel& panel);
    void Unlock(const IniPanel& panel);
    void Lock(const IniPanel& panel);

    HWND Find(int id) const;

    win::Fonts fonts_;

    HWND tabOptimizer = nullptr;
    HWND picOptimizer = nullptr;
    HWND picWin = nullptr;
    HWND picSys = nullptr;
    HWND picTools = nullptr;
    HWND lvwSysOpt = nullptr;
    HWND lvwTools = nullptr;
    HWND txtCommand = nullptr;
    HWND chkAdvanced = nullptr;

    static constexpr win::Binding<frmMain> kBindings[] = {
        {ids::tabOptimizer, &frmMain::tabOptimizer},
        {ids::picOptimizer, &frmMain::picOptimizer},
        {ids::picWin, &frmMain::picWin},
        {ids::picSys, &frmMain::picSys},
        {ids::picTools, &frmMain::picTools},
        {ids::lvwSysOpt, &frmMain::lvwSysOpt},
        {ids::lvwTools, &frmMain::lvwTools},
        {ids::txtCommand, &frmMain::txtCommand},
        {ids::chkAdvanced, &frmMain::chkAdvanced},
    };

    // The root of the Windows drive, such as C:\ (set at load, never changed).
    std::string DriveRoot;
    std::array<std::string, mdlTools::kToolCount> ToolCommands;
    bool AdvancedIpConfig = false;
};
