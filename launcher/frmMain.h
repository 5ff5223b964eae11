// The launcher's window: the suite's programs with their icons and descriptions; a double
// click, Enter or Open starts the one chosen from the launcher's own folder.
#pragma once

#include "mdlPrograms.h"
#include "win/Handles.h"
#include "win/Window.h"

#include <commctrl.h>

#include <string>
#include <vector>

class frmMain : public win::Window {
public:
    // Creates the window and runs its load sequence, then shows it. False when the
    // program is to end at once (another copy runs, or the window could not be made).
    bool Show();

private:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

    bool Form_Load();
    void Form_Activate();
    void Form_Command(int command);
    LRESULT Form_Notify(const NMHDR& header);

    void cmdOpen_Click();
    void lvwPrograms_DblClick(int row);
    void lvwPrograms_ItemChanged();
    LRESULT lvwPrograms_CustomDraw(NMLVCUSTOMDRAW& draw);
    void onFileExit_Click();
    void onHelp_Click();

    void CreateLayout();
    // Checks every program again and shows what changed: row text, icon, Open, detail.
    void RefreshPrograms();
    void OpenProgram(int row);
    void ShowDetail();
    void BringFirstCopyForward();

    HWND lvwPrograms = nullptr;
    HWND lblDetail = nullptr;
    HWND cmdOpen = nullptr;
    win::UniqueImageList ilsPrograms;
    win::UniqueFont font_;

    std::wstring folder_;                           // where the programs are looked for
    std::vector<mdlPrograms::Availability> states_; // one per row, as last shown
};
