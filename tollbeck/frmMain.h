// Tollbeck's main window: the tab strip with its four panels (Optimizer, WIN.INI,
// SYSTEM.INI, Tools) and the File and Help menus.
#pragma once

#include "frmInfo.h"
#include "mdlTools.h"
#include "win/Handles.h"
#include "win/Window.h"

#include <array>
#include <string>

class frmMain : public win::Window {
public:
    frmMain() = default;

    // Creates the window hidden and runs its Load event.
    bool Load();
    void Show();

    HWND TweakList() const { return lvwSysOpt; }

private:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
    void OnCommand(int id, int code);
    LRESULT OnNotify(const NMHDR& header);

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
    void chkAdvanced_Click();
    void cmdLaunch_Click();
    void cmdEditWin_Click();
    void cmdSaveWin_Click();
    void cmdEditSys_Click();
    void cmdSaveSys_Click();
    void mnuExit_Click();
    void mnuAbout_Click();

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

    win::UniqueFont font_;

    HWND tabOptimizer = nullptr;
    HWND picOptimizer = nullptr;
    HWND picWin = nullptr;
    HWND picSys = nullptr;
    HWND picTools = nullptr;
    HWND lvwSysOpt = nullptr;
    HWND lvwTools = nullptr;
    HWND txtCommand = nullptr;
    HWND chkAdvanced = nullptr;

    // The root of the Windows drive, such as C:\ (set at load, never changed).
    std::string DriveRoot;
    std::array<std::string, mdlTools::kToolCount> ToolCommands;
    bool AdvancedIpConfig = false;
};
