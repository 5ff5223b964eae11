// Orvell's main window: the service list with its three boxes, the action buttons and
// the menus.
#pragma once

#include "Ids.h"
#include "win/Form.h"
#include "win/Handles.h"
#include "win/Routes.h"
#include "win/Window.h"

#include <commctrl.h>

#include <array>
#include <string>
#include <vector>

class frmMain : public win::Window {
public:
    // The texts of one list row: service name, display name, status.
    using Row = std::array<std::string, 3>;

    // Creates the window hidden and runs its load sequence. False when the program is to end
    // at once (another copy runs, or the window could not be made).
    bool Load();

    // Rebuilds the list from a fresh enumeration, fills the boxes, focuses the list.
    void LoadService();

private:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

    bool Form_Load();
    LRESULT Form_CtlColor(HDC dc);

    void lvwService_Click();
    void lvwService_ItemClick(const NMHDR& header);
    void lvwService_ColumnClick(const NMHDR& header);
    void cmdStart_Click();
    void cmdStop_Click();
    void cmdDelete_Click();
    void onRefresh_Click();
    void onOpenServices_Click();
    void onExit_Click();
    void onHelp_Click();
    void tmpService_Timer();

    void CreateLayout();
    void RunServiceCommand(const char* word);
    void FillBoxes();
    void SortRows();

    // What each button, menu item and list event runs. The buttons and the first three Action
    // items do the same, index for index.
    static constexpr win::Route<frmMain> kRoutes[] = {
        {ids::cmdStart, BN_CLICKED, &frmMain::cmdStart_Click},
        {ids::onStart, BN_CLICKED, &frmMain::cmdStart_Click},
        {ids::cmdStop, BN_CLICKED, &frmMain::cmdStop_Click},
        {ids::onStop, BN_CLICKED, &frmMain::cmdStop_Click},
        {ids::cmdDelete, BN_CLICKED, &frmMain::cmdDelete_Click},
        {ids::onDelete, BN_CLICKED, &frmMain::cmdDelete_Click},
        {ids::onRefresh, BN_CLICKED, &frmMain::onRefresh_Click},
        {ids::onOpenServices, BN_CLICKED, &frmMain::onOpenServices_Click},
        {ids::onExit, BN_CLICKED, &frmMain::onExit_Click},
        {ids::onHelp, BN_CLICKED, &frmMain::onHelp_Click},
        {ids::lvwService, NM_CLICK, &frmMain::lvwService_Click},
        {ids::lvwService, LVN_ITEMCHANGED, &frmMain::lvwService_ItemClick},
        {ids::lvwService, LVN_COLUMNCLICK, &frmMain::lvwService_ColumnClick},
    };

    HWND lvwService = nullptr;
    HWND txtServiceName = nullptr;
    HWND txtDisplayName = nullptr;
    HWND txtServiceStatus = nullptr;
    win::UniqueImageList ilsService;
    win::Fonts fonts_;

    std::vector<Row> rows_; // what the last reload listed, by item key

    // The list's sort key (0-based column) and order (0 ascending, 1 descending).
    int sortKey_ = 0;
    int sortOrder_ = 0;

    static constexpr win::Binding<frmMain> kBindings[] = {
        {ids::lvwService, &frmMain::lvwService},
        {ids::txtServiceName, &frmMain::txtServiceName},
        {ids::txtDisplayName, &frmMain::txtDisplayName},
        {ids::txtServiceStatus, &frmMain::txtServiceStatus},
    };
};
