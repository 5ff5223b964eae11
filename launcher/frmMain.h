// The launcher's window: the suite's programs with their icons and descriptions; a double
// click, Enter or Open starts the one chosen from the launcher's own folder.
#pragma once

#include "Ids.h"
#include "mdlPrograms.h"
#include "win/Form.h"
#include "win/Handles.h"
#include "win/Routes.h"
#include "win/Window.h"

#include <commctrl.h>

#include <string>
#include <vector>

class frmMain : public win::Window {
public:
    // Creates the window hidden and runs its load sequence. False when the program is to end
    // at once (another copy runs, or the window could not be made).
    bool Load();

private:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

    bool Form_Load();
    void Form_Activate();

    void cmdOpen_Click();
    void lvwPrograms_DblClick(const NMHDR& header);
    void lvwPrograms_ItemChanged(const NMHDR& header);
    LRESULT lvwPrograms_CustomDraw(NMLVCUSTOMDRAW& draw);
    void onExit_Click();
    void onHelp_Click();

    void CreateLayout();
    // Checks every program again and shows what changed: row text, icon, Open, detail.
    void RefreshPrograms();
    void OpenProgram(int row);
    void ShowDetail();
    void BringFirstCopyForward();

    // What each button, menu item and list event runs. Enter arrives as cmdOpen (IDOK) from
    // the dialog manager, or as the list's NM_RETURN where no dialog manager runs.
    static constexpr win::Route<frmMain> kRoutes[] = {
        {ids::cmdOpen, BN_CLICKED, &frmMain::cmdOpen_Click},
        {ids::onOpen, BN_CLICKED, &frmMain::cmdOpen_Click},
        {ids::lvwPrograms, NM_RETURN, &frmMain::cmdOpen_Click},
        {ids::lvwPrograms, NM_DBLCLK, &frmMain::lvwPrograms_DblClick},
        {ids::lvwPrograms, LVN_ITEMCHANGED, &frmMain::lvwPrograms_ItemChanged},
        {ids::onExit, BN_CLICKED, &frmMain::onExit_Click},
        {ids::onHelp, BN_CLICKED, &frmMain::onHelp_Click},
    };

    HWND lvwPrograms = nullptr;
    HWND lblDetail = nullptr;
    HWND cmdOpen = nullptr;
    win::UniqueImageList ilsPrograms;
    win::Fonts fonts_;

    std::wstring folder_;                           // where the programs are looked for
    std::vector<mdlPrograms::Availability> states_; // one per row, as last shown

    static constexpr win::Binding<frmMain> kBindings[] = {
        {ids::lvwPrograms, &frmMain::lvwPrograms},
        {ids::lblDetail, &frmMain::lblDetail},
        {ids::cmdOpen, &frmMain::cmdOpen},
    };
};
