// Tollbeck's main window: the tab strip with its four panels (Optimizer, WIN.INI,
// SYSTEM.INI, Tools) and the File and Help menus.
#pragma once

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
    void mnuExit_Click();
    void mnuAbout_Click();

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
    bool AdvancedIpConfig = false;
};
