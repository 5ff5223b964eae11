/*
 * Builds and runs the main window. Load creates the window, menu and controls, and Form_Load ends
 * the program early when another copy runs. The mode buttons choose which of two stacked combo
 * boxes is shown, and a combo pick fills the list view through LoadList. LoadList records
 * currentLocation_ and matches the buttons to the row count, and for expert listings the Action
 * menu as well. Add and Modify open a dialog that calls RefreshReg to list the current mode's
 * location again; Delete confirms, removes and refreshes.
 */
#include "frmMain.h"

#include "Ids.h"
#include "frmAbout.h"
#include "frmAdd.h"
#include "frmModify.h"
#include "mdlForm.h"
#include "win/Layout.h"
#include "win/ListView.h"
#include "win/Menu.h"
#include "win/Process.h"
#include "win/Ui.h"

namespace {

using win::ControlKind;

constexpr int kClientWidth = 6585;
constexpr int kClientHeight = 4920;
// No WS_CLIPCHILDREN: the group frames do not paint their insides, the window does.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;

// The frames only group the controls visually: they are disabled and hold nothing.
constexpr win::FontSpec kFonts[] = {{"Tahoma", 8.25}};

// Both combo boxes share one rectangle, so only one is shown at a time; ShowBeginnerLocation and
// ShowExpertLocation switch between them.
constexpr win::ControlSpec kLayout[] = {
    {ControlKind::Option, ids::optBeginner, 0, 360, 345, 1215, 255, "Beginner", WS_GROUP},
    {ControlKind::Option, ids::optExpert, 0, 1695, 345, 1215, 255, "Expert"},
    {ControlKind::ComboBox, ids::cboBeginner, 0, 3195, 315, 3120, 1500, nullptr, WS_GROUP},
    {ControlKind::ComboBox, ids::cboExpert, 0, 3195, 315, 3120, 1500, nullptr, WS_GROUP, 0, 0,
     true},
    {ControlKind::ListView, ids::lvwStartUp, 0, 225, 1275, 6135, 2535, nullptr, WS_GROUP},
    {ControlKind::Button, ids::cmdAdd, 0, 225, 4275, 1455, 375, "Add", WS_GROUP},
    {ControlKind::Button, ids::cmdModify, 0, 1785, 4275, 1455, 375, "Modify"},
    {ControlKind::Button, ids::cmdDelete, 0, 3345, 4275, 1455, 375, "Delete"},
    {ControlKind::Button, ids::cmdLocate, 0, 4905, 4275, 1455, 375, "Locate"},
    {ControlKind::Frame, ids::fraMode, 0, 105, 60, 6375, 840, "User Mode", WS_DISABLED},
    {ControlKind::Frame, ids::fraList, 0, 105, 990, 6375, 2955, "Startup List", WS_DISABLED},
    {ControlKind::Frame, ids::fraAction, 0, 105, 4035, 6375, 780, "Action", WS_DISABLED},
};

struct ColumnSpec {
    const char* header;
    int beginnerWidth; // twips, for an empty beginner listing
    int expertWidth;   // twips, for an empty expert listing
};

// Load sizes the first columns from the beginner widths. LoadList applies the current mode's
// widths again whenever a listing comes back empty.
const ColumnSpec kColumns[] = {
    {"Startup Item", 1600, 1500},
    {"Command", 2625, 2625},
    {"Location", 2000, 2000},
};

constexpr win::MenuItem kFileItems[] = {
    {ids::mnuOpenSystemConfig, "&Open System Config"}, win::kSeparator, {ids::mnuExit, "&Exit"}};
constexpr win::MenuItem kActionItems[] = {{ids::mnuAddNew, "Add &New"},
                                          {ids::mnuModify, "&Modify"},
                                          {ids::mnuDelete, "&Delete"},
                                          {ids::mnuLocate, "&Locate"},
                                          win::kSeparator,
                                          {ids::mnuRefresh, "&Refresh"}};
constexpr win::MenuItem kHelpItems[] = {{ids::mnuAbout, "A&bout Quenwick"}};
constexpr win::MenuSpec kMenus[] = {
    {"&File", kFileItems}, {"&Action", kActionItems}, {"&Help", kHelpItems}};

// The Action items that an expert listing enables or disables with the list.
const int kSelectionMenuItems[] = {ids::mnuModify, ids::mnuDelete, ids::mnuLocate};

void FillCombo(HWND combo, mdlStartup::Mode mode) {
    for (const std::string& entry : mdlStartup::ComboEntries(mode)) {
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    }
}

} // namespace

bool frmMain::Load() {
    const RECT bounds = win::CenteredClientRectTwips(kClientWidth, kClientHeight, kStyle, 0, true,
                                                     win::WindowDpi(nullptr));
    // The menu bar is made together with the window, so GetMenu(Hwnd()) has a menu to work on when
    // LoadList and HandleMessage use it.
    if (!CreateWindowAt({L"QuenwickMain"}, "Quenwick", kStyle, WS_EX_CONTROLPARENT, bounds, nullptr,
                        win::CreateMenuBar<kMenus>())) {
        return false;
    }
    menuStateMessage_ = RegisterWindowMessageA(ids::kMenuStateMessage);

    win::SetUpControls<kLayout, kFonts, kBindings>(*this, fonts_);
    SendMessageA(optBeginner, BM_SETCHECK, BST_CHECKED, 0);
    FillCombo(cboBeginner, mdlStartup::Mode::Beginner);
    FillCombo(cboExpert, mdlStartup::Mode::Expert);
    win::lv::SetExtendedStyle(lvwStartUp, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    for (const ColumnSpec& column : kColumns) {
        win::lv::AddColumn(lvwStartUp, column.header,
                           win::TwipsToPixels(column.beginnerWidth, win::WindowDpi(Hwnd())));
    }
    // A refused Load destroys the window. That reaches WM_DESTROY, which posts the quit message as
    // well.
    if (!Form_Load()) {
        DestroyWindow(Hwnd());
        return false;
    }
    return true;
}

bool frmMain::Form_Load() {
    // This check runs before any listing, so a second copy exits without filling the list.
    if (win::AnotherInstanceRunning("Marrowby.Quenwick")) {
        return false;
    }
    // Selecting index 0 directly and calling LoadBeginnerList bypasses cboBeginner_Click.
    // userMode_ stays empty, which RefreshReg treats as beginner.
    SendMessageA(cboBeginner, CB_SETCURSEL, 0, 0);
    beginnerIndex_ = 0;
    expertIndex_ = 0;
    LoadBeginnerList("All Users");
    mdlForm::SetAlwaysOnTop(Hwnd(), 1);
    return true;
}

void frmMain::RefreshReg() {
    // Any value but "expert", including the empty one before a mode button is clicked, lists the
    // beginner location.
    if (userMode_ == "expert") {
        ShowExpertLocation();
    } else {
        ShowBeginnerLocation();
    }
}

void frmMain::ShowBeginnerLocation() {
    ShowWindow(cboExpert, SW_HIDE);
    ShowWindow(cboBeginner, SW_SHOW);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the click handler is called directly to list the
    // restored selection.
    SendMessageA(cboBeginner, CB_SETCURSEL, beginnerIndex_, 0);
    cboBeginner_Click();
}

void frmMain::ShowExpertLocation() {
    ShowWindow(cboBeginner, SW_HIDE);
    ShowWindow(cboExpert, SW_SHOW);
    SendMessageA(cboExpert, CB_SETCURSEL, expertIndex_, 0);
    cboExpert_Click();
}

void frmMain::optBeginner_Click() {
    ShowBeginnerLocation();
    userMode_ = "beginner";
}

void frmMain::optExpert_Click() {
    ShowExpertLocation();
    userMode_ = "expert";
}

void frmMain::cboBeginner_Click() {
    // Any text but the first entry's means the second.
    const mdlStartup::Location* location =
        mdlStartup::FindComboEntry(mdlStartup::Mode::Beginner, win::GetText(cboBeginner));
    // FindComboEntry gives null for text it does not know. Current User then stands in, and
    // beginnerIndex_ follows that location.
    if (location == nullptr) {
        location = mdlStartup::FindLocation(mdlStartup::Mode::Beginner, "Current User");
    }
    LoadBeginnerList(location->name);
    beginnerIndex_ = mdlStartup::ComboIndex(*location);
}

void frmMain::cboExpert_Click() {
    const mdlStartup::Location* location =
        mdlStartup::FindComboEntry(mdlStartup::Mode::Expert, win::GetText(cboExpert));
    // Unlike the beginner combo, unknown text here changes nothing: the listing, currentLocation_
    // and expertIndex_ all keep their values.
    if (location == nullptr) {
        return;
    }
    LoadExpertList(location->name);
    expertIndex_ = mdlStartup::ComboIndex(*location);
}

void frmMain::LoadBeginnerList(const std::string& location) {
    LoadList(mdlStartup::Mode::Beginner, location);
}

void frmMain::LoadExpertList(const std::string& location) {
    LoadList(mdlStartup::Mode::Expert, location);
}

void frmMain::LoadList(mdlStartup::Mode mode, const std::string& location) {
    win::lv::Clear(lvwStartUp);
    // A location that is not found leaves the list empty and keeps currentLocation_ at the
    // previous listing's name, which Add and Delete then use.
    if (const mdlStartup::Location* found = mdlStartup::FindLocation(mode, location)) {
        for (const mdlStartup::Entry& entry : mdlStartup::ListEntries(*found)) {
            win::lv::AddWideRow(lvwStartUp, {entry.name, entry.command, entry.location});
        }
        currentLocation_ = found->name;
    }
    // This loop passes 1 through the column count, 3 here, to AutoSizeColumns. The width loop
    // below passes 0 through 2.
    for (int column = 1; column <= static_cast<int>(std::size(kColumns)); ++column) {
        mdlForm::AutoSizeColumns(lvwStartUp, column);
    }
    const int rows = win::lv::RowCount(lvwStartUp);
    // An empty listing gets fixed widths by mode, each converted at the window's DPI. In expert
    // mode Startup Item gets 1500 twips instead of 1600; Command and Location stay at 2625 and
    // 2000.
    if (rows == 0) {
        const int dpi = win::WindowDpi(Hwnd());
        for (int column = 0; column < static_cast<int>(std::size(kColumns)); ++column) {
            const ColumnSpec& widths = kColumns[column];
            const int twips =
                mode == mdlStartup::Mode::Beginner ? widths.beginnerWidth : widths.expertWidth;
            SendMessageA(lvwStartUp, LVM_SETCOLUMNWIDTH, column, win::TwipsToPixels(twips, dpi));
        }
    } else {
        // Row 0 is selected so Modify, Delete and Locate have a row to act on right away.
        win::lv::Select(lvwStartUp, 0);
    }
    // A beginner listing leaves these menu items as they are.
    if (mode == mdlStartup::Mode::Expert) {
        for (int id : kSelectionMenuItems) {
            EnableMenuItem(GetMenu(Hwnd()), id, MF_BYCOMMAND | (rows > 0 ? MF_ENABLED : MF_GRAYED));
        }
    }
    // This runs in both modes, so the buttons follow the row count even when the menu items are
    // left alone.
    UpdateActionButtons();
    // The focus cannot go into a hidden window, or one that a dialog has disabled.
    if (IsWindowVisible(Hwnd()) && IsWindowEnabled(Hwnd())) {
        SetFocus(lvwStartUp);
    }
}

void frmMain::UpdateActionButtons() {
    // Add stays enabled even for an empty or unfound location; the three row commands need at
    // least one row.
    const BOOL any = win::lv::RowCount(lvwStartUp) > 0;
    EnableWindow(cmdAdd, TRUE);
    EnableWindow(cmdModify, any);
    EnableWindow(cmdDelete, any);
    EnableWindow(cmdLocate, any);
}

void frmMain::cmdAdd_Click() {
    // The dialog lives on the stack and ShowModal blocks until it closes, so the captured this is
    // used only while it runs. RefreshReg is called from inside the dialog's OK, before the dialog
    // unloads.
    frmAdd dialog(currentLocation_, [this] { RefreshReg(); });
    dialog.ShowModal(Hwnd());
}

// Modify, Delete and Locate work on the selected row; with none there is nothing to change.
void frmMain::cmdModify_Click() {
    if (win::lv::SelectedRow(lvwStartUp) < 0) {
        return;
    }
    frmModify dialog(lvwStartUp, currentLocation_, [this] { RefreshReg(); });
    dialog.ShowModal(Hwnd());
}

void frmMain::cmdDelete_Click() {
    const int row = win::lv::SelectedRow(lvwStartUp);
    if (row < 0) {
        return;
    }
    // The name as stored, also where the code page lacks its characters: through the code
    // page it would name another value (one really named with "?"), or none.
    const std::wstring name = win::lv::WideText(lvwStartUp, row, 0);
    const std::wstring text =
        L"WARNING: Removing a program from startup list can cause undesired\r\n"
        L"results including system vulnerability.\r\n"
        L"Are you sure you want to remove the program " +
        name + L"?";
    if (win::MsgBox(Hwnd(), text, L"Quenwick Warning", MB_YESNO | MB_ICONWARNING) != IDYES) {
        return;
    }
    // Removal is skipped when currentLocation_ names no known location, but after a Yes the list
    // is refreshed either way.
    if (mdlStartup::FindLocation(currentLocation_) != nullptr) {
        mdlStartup::RemoveEntry(currentLocation_, name);
    }
    RefreshReg();
}

void frmMain::cmdLocate_Click() {
    if (win::lv::SelectedRow(lvwStartUp) < 0) {
        return;
    }
    mdlForm::LocateInExplorer(lvwStartUp, 2, 1);
}

void frmMain::mnuOpenSystemConfig_Click() {
    mdlForm::ShellOpen(Hwnd(), win::InSystemFolder("msconfig.exe"));
}

void frmMain::mnuExit_Click() {
    // Destroying the main window reaches WM_DESTROY below, where PostQuitMessage(0) ends the
    // message loop.
    DestroyWindow(Hwnd());
}

void frmMain::mnuAbout_Click() {
    frmAbout::ShowModal(
        Hwnd(), {"Quenwick", frmAbout::VersionLabelFromResource(), frmAbout::TopmostWhen::Loaded});
}

LRESULT frmMain::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    // The msg != 0 test stops the registered-message branch from matching while menuStateMessage_
    // is still 0, before Load registers it or when registration fails. The reply is GetMenuState's
    // flags for the id in wp, or 0xFFFFFFFF when that id is not on the menu.
    if (msg == menuStateMessage_ && msg != 0) {
        return static_cast<LRESULT>(
            GetMenuState(GetMenu(Hwnd()), static_cast<UINT>(wp), MF_BYCOMMAND));
    }
    if (win::Dispatch<kRoutes>(*this, msg, wp, lp)) {
        return 0;
    }
    switch (msg) {
    case WM_ACTIVATE:
        if (focus_.OnActivate(Hwnd(), wp)) {
            return 0;
        }
        return Default(msg, wp, lp);
    case WM_DESTROY:
        // Posting quit here ends the program however the window went: by Exit, by the close box,
        // or by a refused Load.
        PostQuitMessage(0);
        return 0;
    default:
        return Default(msg, wp, lp);
    }
}
