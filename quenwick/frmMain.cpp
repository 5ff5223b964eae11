#include "frmMain.h"

#include "Forms.h"
#include "Ids.h"
#include "frmAbout.h"
#include "frmAdd.h"
#include "frmModify.h"
#include "mdlForm.h"
#include "win/Layout.h"
#include "win/ListView.h"
#include "win/Process.h"
#include "win/Ui.h"

#include <array>

namespace {

using win::ControlKind;

constexpr int kClientWidth = 6585;
constexpr int kClientHeight = 4920;
// No WS_CLIPCHILDREN: the group frames do not paint their insides, the window does.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;

// The frames only group the controls visually: they are disabled and hold nothing.
const win::ControlSpec kLayout[] = {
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

const ColumnSpec kColumns[] = {
    {"Startup Item", 1600, 1500},
    {"Command", 2625, 2625},
    {"Location", 2000, 2000},
};

enum MenuTitle { File, Action, Help };

struct MenuSpec {
    MenuTitle title;
    int id; // 0: a separator
    const char* text;
};

const MenuSpec kMenu[] = {
    {File, ids::mnuOpenSystemConfig, "&Open System Config"},
    {File, 0, nullptr},
    {File, ids::mnuExit, "&Exit"},
    {Action, ids::mnuAddNew, "Add &New"},
    {Action, ids::mnuModify, "&Modify"},
    {Action, ids::mnuDelete, "&Delete"},
    {Action, ids::mnuLocate, "&Locate"},
    {Action, 0, nullptr},
    {Action, ids::mnuRefresh, "&Refresh"},
    {Help, ids::mnuAbout, "A&bout Quenwick"},
};

const char* const kMenuTitles[] = {"&File", "&Action", "&Help"};

// The Action items that an expert listing enables or disables with the list.
const int kSelectionMenuItems[] = {ids::mnuModify, ids::mnuDelete, ids::mnuLocate};

HMENU BuildMenu(HMENU* titles) {
    HMENU bar = CreateMenu();
    for (size_t t = 0; t < std::size(kMenuTitles); ++t) {
        titles[t] = CreatePopupMenu();
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(titles[t]), kMenuTitles[t]);
    }
    for (const MenuSpec& item : kMenu) {
        if (item.id == 0) {
            AppendMenuA(titles[item.title], MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuA(titles[item.title], MF_STRING, static_cast<UINT_PTR>(item.id), item.text);
        }
    }
    return bar;
}

void FillCombo(HWND combo, mdlStartup::Mode mode) {
    for (const std::string& entry : mdlStartup::ComboEntries(mode)) {
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    }
}

} // namespace

bool frmMain::Create() {
    const int dpi = win::WindowDpi(nullptr);
    HMENU titles[std::size(kMenuTitles)] = {};
    HMENU bar = BuildMenu(titles);
    mnuAction_ = titles[Action];
    const RECT bounds =
        win::CenteredClientRectTwips(kClientWidth, kClientHeight, kStyle, 0, true, dpi);
    if (!CreateWindowAt({L"QuenwickMain"}, "Quenwick", kStyle, WS_EX_CONTROLPARENT, bounds, nullptr,
                        bar)) {
        DestroyMenu(bar);
        return false;
    }
    menuStateMessage_ = RegisterWindowMessageA(ids::kMenuStateMessage);

    font_ = forms::ApplyFormFont(Hwnd());
    const std::array<HFONT, 1> fonts{font_.Get()};
    win::CreateControls(Hwnd(), kLayout, fonts);
    optBeginner_ = win::FindControl(Hwnd(), ids::optBeginner);
    optExpert_ = win::FindControl(Hwnd(), ids::optExpert);
    cboBeginner_ = win::FindControl(Hwnd(), ids::cboBeginner);
    cboExpert_ = win::FindControl(Hwnd(), ids::cboExpert);
    lvwStartUp_ = win::FindControl(Hwnd(), ids::lvwStartUp);
    cmdAdd_ = win::FindControl(Hwnd(), ids::cmdAdd);
    cmdModify_ = win::FindControl(Hwnd(), ids::cmdModify);
    cmdDelete_ = win::FindControl(Hwnd(), ids::cmdDelete);
    cmdLocate_ = win::FindControl(Hwnd(), ids::cmdLocate);

    SendMessageA(optBeginner_, BM_SETCHECK, BST_CHECKED, 0);
    FillCombo(cboBeginner_, mdlStartup::Mode::Beginner);
    FillCombo(cboExpert_, mdlStartup::Mode::Expert);
    win::lv::SetExtendedStyle(lvwStartUp_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    for (const ColumnSpec& column : kColumns) {
        win::lv::AddColumn(lvwStartUp_, column.header,
                           win::TwipsToPixels(column.beginnerWidth, win::WindowDpi(Hwnd())));
    }
    return true;
}

bool frmMain::Form_Load() {
    if (win::AnotherInstanceRunning("Marrowby.Quenwick")) {
        return false;
    }
    SendMessageA(cboBeginner_, CB_SETCURSEL, 0, 0);
    beginnerIndex_ = 0;
    expertIndex_ = 0;
    LoadBeginnerList("All Users");
    mdlForm::SetAlwaysOnTop(Hwnd(), 1);
    return true;
}

void frmMain::RefreshReg() {
    if (userMode_ == "expert") {
        ShowExpertLocation();
    } else {
        ShowBeginnerLocation();
    }
}

void frmMain::ShowBeginnerLocation() {
    ShowWindow(cboExpert_, SW_HIDE);
    ShowWindow(cboBeginner_, SW_SHOW);
    SendMessageA(cboBeginner_, CB_SETCURSEL, beginnerIndex_, 0);
    cboBeginner_Click();
}

void frmMain::ShowExpertLocation() {
    ShowWindow(cboBeginner_, SW_HIDE);
    ShowWindow(cboExpert_, SW_SHOW);
    SendMessageA(cboExpert_, CB_SETCURSEL, expertIndex_, 0);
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
        mdlStartup::FindComboEntry(mdlStartup::Mode::Beginner, win::GetText(cboBeginner_));
    if (location == nullptr) {
        location = mdlStartup::FindLocation(mdlStartup::Mode::Beginner, "Current User");
    }
    LoadBeginnerList(location->name);
    beginnerIndex_ = mdlStartup::ComboIndex(*location);
}

void frmMain::cboExpert_Click() {
    const mdlStartup::Location* location =
        mdlStartup::FindComboEntry(mdlStartup::Mode::Expert, win::GetText(cboExpert_));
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
    win::lv::Clear(lvwStartUp_);
    if (const mdlStartup::Location* found = mdlStartup::FindLocation(mode, location)) {
        for (const mdlStartup::Entry& entry : mdlStartup::ListEntries(*found)) {
            win::lv::AddWideRow(lvwStartUp_, {entry.name, entry.command, entry.location});
        }
        currentLocation_ = found->name;
    }
    for (int column = 1; column <= static_cast<int>(std::size(kColumns)); ++column) {
        mdlForm::AutoSizeColumns(lvwStartUp_, column);
    }
    const int rows = win::lv::RowCount(lvwStartUp_);
    if (rows == 0) {
        const int dpi = win::WindowDpi(Hwnd());
        for (int column = 0; column < static_cast<int>(std::size(kColumns)); ++column) {
            const ColumnSpec& widths = kColumns[column];
            const int twips =
                mode == mdlStartup::Mode::Beginner ? widths.beginnerWidth : widths.expertWidth;
            SendMessageA(lvwStartUp_, LVM_SETCOLUMNWIDTH, column, win::TwipsToPixels(twips, dpi));
        }
    } else {
        win::lv::Select(lvwStartUp_, 0);
    }
    // A beginner listing leaves these menu items as they are.
    if (mode == mdlStartup::Mode::Expert) {
        for (int id : kSelectionMenuItems) {
            EnableMenuItem(mnuAction_, id, MF_BYCOMMAND | (rows > 0 ? MF_ENABLED : MF_GRAYED));
        }
    }
    UpdateActionButtons();
    // The focus cannot go into a hidden window, or one that a dialog has disabled.
    if (IsWindowVisible(Hwnd()) && IsWindowEnabled(Hwnd())) {
        SetFocus(lvwStartUp_);
    }
}

void frmMain::UpdateActionButtons() {
    const BOOL any = win::lv::RowCount(lvwStartUp_) > 0;
    EnableWindow(cmdAdd_, TRUE);
    EnableWindow(cmdModify_, any);
    EnableWindow(cmdDelete_, any);
    EnableWindow(cmdLocate_, any);
}

void frmMain::cmdAdd_Click() {
    frmAdd dialog(currentLocation_, [this] { RefreshReg(); });
    dialog.ShowModal(Hwnd());
}

// Modify, Delete and Locate work on the selected row; with none there is nothing to change.
void frmMain::cmdModify_Click() {
    if (win::lv::SelectedRow(lvwStartUp_) < 0) {
        return;
    }
    frmModify dialog(lvwStartUp_, currentLocation_, [this] { RefreshReg(); });
    dialog.ShowModal(Hwnd());
}

void frmMain::cmdDelete_Click() {
    const int row = win::lv::SelectedRow(lvwStartUp_);
    if (row < 0) {
        return;
    }
    // The name as stored, also where the code page lacks its characters: through the code
    // page it would name another value (one really named with "?"), or none.
    const std::wstring name = win::lv::WideText(lvwStartUp_, row, 0);
    const std::wstring text =
        L"WARNING: Removing a program from startup list can cause undesired\r\n"
        L"results including system vulnerability.\r\n"
        L"Are you sure you want to remove the program " +
        name + L"?";
    if (win::MsgBox(Hwnd(), text, L"Quenwick Warning", MB_YESNO | MB_ICONWARNING) != IDYES) {
        return;
    }
    if (mdlStartup::FindLocation(currentLocation_) != nullptr) {
        mdlStartup::RemoveEntry(currentLocation_, name);
    }
    RefreshReg();
}

void frmMain::cmdLocate_Click() {
    if (win::lv::SelectedRow(lvwStartUp_) < 0) {
        return;
    }
    mdlForm::LocateInExplorer(lvwStartUp_, 2, 1);
}

void frmMain::mnuOpenSystemConfig_Click() {
    mdlForm::ShellOpen(Hwnd(), win::InSystemFolder("msconfig.exe"));
}

void frmMain::mnuExit_Click() {
    DestroyWindow(Hwnd());
}

void frmMain::mnuAbout_Click() {
    frmAbout::ShowModal(
        Hwnd(), {"Quenwick", frmAbout::VersionLabelFromResource(), frmAbout::TopmostWhen::Loaded});
}

void frmMain::OnCommand(int id, int code) {
    switch (id) {
    case ids::optBeginner:
        if (code == BN_CLICKED) {
            optBeginner_Click();
        }
        break;
    case ids::optExpert:
        if (code == BN_CLICKED) {
            optExpert_Click();
        }
        break;
    case ids::cboBeginner:
        if (code == CBN_SELCHANGE) {
            cboBeginner_Click();
        }
        break;
    case ids::cboExpert:
        if (code == CBN_SELCHANGE) {
            cboExpert_Click();
        }
        break;
    case ids::cmdAdd:
    case ids::mnuAddNew:
        cmdAdd_Click();
        break;
    case ids::cmdModify:
    case ids::mnuModify:
        cmdModify_Click();
        break;
    case ids::cmdDelete:
    case ids::mnuDelete:
        cmdDelete_Click();
        break;
    case ids::cmdLocate:
    case ids::mnuLocate:
        cmdLocate_Click();
        break;
    case ids::mnuRefresh:
        RefreshReg();
        break;
    case ids::mnuOpenSystemConfig:
        mnuOpenSystemConfig_Click();
        break;
    case ids::mnuExit:
        mnuExit_Click();
        break;
    case ids::mnuAbout:
        mnuAbout_Click();
        break;
    default:
        break;
    }
}

LRESULT frmMain::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == menuStateMessage_ && msg != 0) {
        return static_cast<LRESULT>(
            GetMenuState(GetMenu(Hwnd()), static_cast<UINT>(wp), MF_BYCOMMAND));
    }
    switch (msg) {
    case WM_COMMAND:
        OnCommand(LOWORD(wp), HIWORD(wp));
        return 0;
    case WM_ACTIVATE:
        if (focus_.OnActivate(Hwnd(), wp)) {
            return 0;
        }
        return Default(msg, wp, lp);
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return Default(msg, wp, lp);
    }
}
