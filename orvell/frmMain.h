// Orvell's main window: the service list with its three boxes, the action buttons and
// the menus.
#pragma once

#include "win/Handles.h"
#include "win/Window.h"

#include <array>
#include <string>
#include <vector>

class frmMain : public win::Window {
public:
    // The texts of one list row: service name, display name, status.
    using Row = std::array<std::string, 3>;

    // Creates the window and runs its load sequence, then shows it. False when the
    // program is to end at once (another copy runs, or the window could not be made).
    bool Show();

    // Rebuilds the list from a fresh enumeration, fills the boxes, focuses the list.
    void LoadService();

private:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

    bool Form_Load();
    void Form_Command(int command);
    LRESULT Form_Notify(const NMHDR& header);
    LRESULT Form_CtlColor(HDC dc);

    void lvwService_Click();
    void lvwService_ItemClick();
    void lvwService_ColumnClick(int column);
    void cmdExecute_Click(int index);
    void onAction_Click(int index);
    void onFile_Click(int index);
    void onHelp_Click();
    void tmpService_Timer();

    void CreateLayout();
    void FillBoxes();
    void SortRows();

    HWND lvwService = nullptr;
    HWND txtServiceName = nullptr;
    HWND txtDisplayName = nullptr;
    HWND txtServiceStatus = nullptr;
    win::UniqueImageList ilsService;
    win::UniqueFont font_;
    win::UniqueFont boldFont_;

    std::vector<Row> rows_; // what the last reload listed, by item key

    // The list's sort key (0-based column) and order (0 ascending, 1 descending).
    int sortKey_ = 0;
    int sortOrder_ = 0;
};
