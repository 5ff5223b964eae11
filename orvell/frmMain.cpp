#include "frmMain.h"

#include "Ids.h"
#include "frmAbout.h"
#include "mdlForm.h"
#include "mdlService.h"
#include "win/Layout.h"
#include "win/ListView.h"
#include "win/Ui.h"

#include <array>
#include <charconv>
#include <span>
#include <vector>

namespace {

using win::ControlKind;
namespace id = orvell::id;

// Client area, in twips.
constexpr int kClientWidth = 7200;
constexpr int kClientHeight = 5520;
// No WS_CLIPCHILDREN: a frame paints no background of its own, the window does.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

constexpr int kBold = 1;
constexpr DWORD kBox = ES_READONLY;

// The boxes and the list sit on the panel, placed relative to it.
const win::ControlSpec kLayout[] = {
    {ControlKind::Frame, id::fraEmpty, 0, 120, 120, 6975, 4815, "Windows Services", WS_DISABLED, 0,
     kBold},
    {ControlKind::Panel, id::picService, 0, 240, 360, 6735, 4455, nullptr},
    {ControlKind::Label, id::lblEmpty0, id::picService, 120, 120, 0, 0, "Service Name:"},
    {ControlKind::Label, id::lblEmpty0 + 1, id::picService, 120, 360, 0, 0, "Display Name:"},
    {ControlKind::Label, id::lblEmpty0 + 2, id::picService, 120, 600, 0, 0, "Status:"},
    {ControlKind::TextBox, id::txtServiceName, id::picService, 1320, 120, 5295, 285, "Alerter",
     kBox},
    {ControlKind::TextBox, id::txtDisplayName, id::picService, 1320, 360, 5295, 285, "Alerter",
     kBox},
    {ControlKind::TextBox, id::txtServiceStatus, id::picService, 1320, 600, 1935, 285, "Alerter",
     kBox},
    {ControlKind::ListView, id::lvwService, id::picService, 120, 960, 6495, 3375, nullptr,
     LVS_SHAREIMAGELISTS},
    {ControlKind::Button, id::cmdExecute0, 0, 3240, 5040, 1215, 375, "Start", 0, 0, kBold},
    {ControlKind::Button, id::cmdExecute0 + 1, 0, 4560, 5040, 1215, 375, "Stop", 0, 0, kBold},
    {ControlKind::Button, id::cmdExecute0 + 2, 0, 5880, 5040, 1215, 375, "Delete", 0, 0, kBold},
};

const char* const kColumns[] = {"Service Name", "Display Name", "Status"};

struct MenuItem {
    int id; // 0: a separator
    const char* text;
};

const MenuItem kFileItems[] = {
    {id::onFile0, "&Open Services (services.msc)"}, {0, nullptr}, {id::onFile0 + 2, "E&xit"}};
const MenuItem kActionItems[] = {{id::onAction0, "&Start"},
                                 {id::onAction0 + 1, "St&op"},
                                 {id::onAction0 + 2, "&Delete"},
                                 {0, nullptr},
                                 {id::onAction0 + 4, "&Refresh"}};
const MenuItem kHelpItems[] = {{id::onHelp, "A&bout Orvell"}};

struct MenuSpec {
    const char* title;
    std::span<const MenuItem> items;
};

const MenuSpec kMenus[] = {{"&File", kFileItems}, {"&Action", kActionItems}, {"&Help", kHelpItems}};

HMENU CreateMenuBar() {
    HMENU bar = CreateMenu();
    for (const MenuSpec& menu : kMenus) {
        HMENU popup = CreatePopupMenu();
        for (const MenuItem& item : menu.items) {
            if (item.id == 0) {
                AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
            } else {
                AppendMenuA(popup, MF_STRING, static_cast<UINT_PTR>(item.id), item.text);
            }
        }
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), menu.title);
    }
    return bar;
}

struct SortSpec {
    const std::vector<frmMain::Row>* rows;
    int column;
    int direction; // 1 ascending, -1 descending
};

// Items carry their index into the rows of the last reload: a comparison by item
// index is not reliable while the list view moves its items.
int CALLBACK CompareRows(LPARAM first, LPARAM second, LPARAM order) {
    const auto* sort = reinterpret_cast<const SortSpec*>(order);
    const std::string& a = (*sort->rows)[static_cast<size_t>(first)][sort->column];
    const std::string& b = (*sort->rows)[static_cast<size_t>(second)][sort->column];
    return sort->direction * lstrcmpiA(a.c_str(), b.c_str());
}

} // namespace

bool frmMain::Show() {
    const RECT bounds = win::CenteredClientRectTwips(kClientWidth, kClientHeight, kStyle, kExStyle,
                                                     true, win::WindowDpi(nullptr));
    if (!CreateWindowAt({L"OrvellMain"}, "Orvell", kStyle, kExStyle, bounds, nullptr,
                        CreateMenuBar())) {
        return false;
    }
    CreateLayout();
    if (!Form_Load()) {
        DestroyWindow(Hwnd());
        return false;
    }
    ShowWindow(Hwnd(), SW_SHOW);
    return true;
}

void frmMain::CreateLayout() {
    const int dpi = win::WindowDpi(Hwnd());
    font_.Reset(win::CreatePointFont("Tahoma", 8.25, false, dpi));
    boldFont_.Reset(win::CreatePointFont("Tahoma", 8.25, true, dpi));
    SendMessageA(Hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    const std::array<HFONT, 2> fonts{font_.Get(), boldFont_.Get()};
    win::CreateControls(Hwnd(), kLayout, fonts);

    // The panel lies over the frame: keep it above, so the frame never paints over it.
    SetWindowPos(win::FindControl(Hwnd(), id::picService), HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    txtServiceName = win::FindControl(Hwnd(), id::txtServiceName);
    txtDisplayName = win::FindControl(Hwnd(), id::txtDisplayName);
    txtServiceStatus = win::FindControl(Hwnd(), id::txtServiceStatus);
    for (HWND box : {txtServiceName, txtDisplayName, txtServiceStatus}) {
        // The boxes are borderless; the table's text box kind brings a sunken edge.
        SetWindowLongPtrA(box, GWL_EXSTYLE,
                          GetWindowLongPtrA(box, GWL_EXSTYLE) & ~WS_EX_CLIENTEDGE);
        SetWindowPos(box, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }

    lvwService = win::FindControl(Hwnd(), id::lvwService);
    SendMessageA(lvwService, LVM_SETBKCOLOR, 0, RGB(255, 255, 255));
    SendMessageA(lvwService, LVM_SETTEXTBKCOLOR, 0, RGB(255, 255, 255));
    for (const char* column : kColumns) {
        win::lv::AddColumn(lvwService, column, win::TwipsToPixels(2000, dpi));
    }
    const int iconSize = GetSystemMetrics(SM_CXSMICON);
    ilsService.Reset(ImageList_Create(iconSize, iconSize, ILC_COLOR32 | ILC_MASK, 1, 0));
    win::UniqueIcon icon(static_cast<HICON>(LoadImageW(
        GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, iconSize, iconSize, 0)));
    ImageList_AddIcon(ilsService.Get(), icon.Get());
    SendMessageA(lvwService, LVM_SETIMAGELIST, LVSIL_SMALL,
                 reinterpret_cast<LPARAM>(ilsService.Get()));
}

bool frmMain::Form_Load() {
    if (win::AnotherInstanceRunning("Marrowby.Orvell")) {
        return false;
    }
    mdlForm::SetAlwaysOnTop(Hwnd(), 1);
    win::DoEvents();
    LoadService();
    Sleep(250);
    SetTimer(Hwnd(), orvell::id::tmpService, 1, nullptr);
    return true;
}

void frmMain::LoadService() {
    std::vector<mdlService::ServiceEntry> services;
    mdlService::EnumerateServices(services, Hwnd());

    win::lv::Clear(lvwService);
    rows_.clear();
    for (const mdlService::ServiceEntry& entry : services) {
        DWORD state = 0;
        std::from_chars(entry.state.data(), entry.state.data() + entry.state.size(), state);
        const Row row{entry.serviceName, entry.displayName, mdlService::StatusText(state)};
        const int item = win::lv::AddRow(lvwService, {row[0], row[1], row[2]}, 0);
        if (item < 0) {
            continue;
        }
        LVITEMA key{};
        key.mask = LVIF_PARAM;
        key.iItem = item;
        key.lParam = static_cast<LPARAM>(rows_.size());
        SendMessageA(lvwService, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&key));
        rows_.push_back(row);
    }
    SortRows();
    for (int header = 1; header <= static_cast<int>(std::size(kColumns)); ++header) {
        mdlForm::AutoSizeColumns(lvwService, header);
    }
    FillBoxes();
    // A hidden window cannot take the focus; the timer gives it once the window shows.
    if (IsWindowVisible(Hwnd())) {
        SetFocus(lvwService);
    }
}

void frmMain::SortRows() {
    SortSpec order{&rows_, sortKey_, sortOrder_ == 1 ? -1 : 1};
    SendMessageA(lvwService, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&order),
                 reinterpret_cast<LPARAM>(&CompareRows));
}

void frmMain::FillBoxes() {
    const int row = win::lv::SelectedRow(lvwService);
    if (row < 0) {
        return; // nothing selected: each box keeps what it shows
    }
    win::SetText(txtServiceName, win::lv::Text(lvwService, row, 0));
    win::SetText(txtDisplayName, win::lv::Text(lvwService, row, 1));
    win::SetText(txtServiceStatus, win::lv::Text(lvwService, row, 2));
}

void frmMain::lvwService_Click() {
    FillBoxes();
}

void frmMain::lvwService_ItemClick() {
    FillBoxes();
}

void frmMain::lvwService_ColumnClick(int column) {
    sortKey_ = column;
    sortOrder_ = sortOrder_ == 1 ? 0 : 1;
    SortRows();
}

void frmMain::cmdExecute_Click(int index) {
    onAction_Click(index);
}

void frmMain::onAction_Click(int index) {
    static const char* const kWords[] = {"start", "stop", "uninstall"};
    if (index == 2 && win::MsgBox(Hwnd(), "Are you sure you want to delete this service?",
                                  "Confirmation", MB_YESNO | MB_DEFBUTTON1) != IDYES) {
        return;
    }
    if (index >= 0 && index <= 2) {
        const int row = win::lv::SelectedRow(lvwService);
        if (row >= 0) {
            mdlService::ServiceCommand(kWords[index], win::lv::Text(lvwService, row, 0));
        }
        LoadService();
    } else if (index == 4) {
        LoadService();
    }
}

void frmMain::onFile_Click(int index) {
    if (index == 0) {
        mdlForm::ShellOpen(Hwnd(), "services.msc");
    } else if (index == 2) {
        DestroyWindow(Hwnd());
    }
}

void frmMain::onHelp_Click() {
    frmAbout::ShowModal(
        Hwnd(), {"Orvell", frmAbout::VersionLabelFromResource(), frmAbout::TopmostWhen::Loaded});
}

void frmMain::tmpService_Timer() {
    KillTimer(Hwnd(), orvell::id::tmpService);
    SetFocus(lvwService);
}

void frmMain::Form_Command(int command) {
    if (command >= id::cmdExecute0 && command <= id::cmdExecute0 + 2) {
        cmdExecute_Click(command - id::cmdExecute0);
    } else if (command >= id::onAction0 && command <= id::onAction0 + 4) {
        onAction_Click(command - id::onAction0);
    } else if (command >= id::onFile0 && command <= id::onFile0 + 2) {
        onFile_Click(command - id::onFile0);
    } else if (command == id::onHelp) {
        onHelp_Click();
    }
}

LRESULT frmMain::Form_Notify(const NMHDR& header) {
    if (header.idFrom != static_cast<UINT_PTR>(id::lvwService)) {
        return 0;
    }
    switch (header.code) {
    case NM_CLICK:
        lvwService_Click();
        break;
    case LVN_ITEMCHANGED: {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        if ((change.uChanged & LVIF_STATE) != 0 && (change.uNewState & LVIS_SELECTED) != 0 &&
            (change.uOldState & LVIS_SELECTED) == 0) {
            lvwService_ItemClick();
        }
        break;
    }
    case LVN_COLUMNCLICK:
        lvwService_ColumnClick(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem);
        break;
    default:
        break;
    }
    return 0;
}

LRESULT frmMain::Form_CtlColor(HDC dc) {
    // Labels and read-only boxes show the button face behind their text.
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT frmMain::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COMMAND:
        Form_Command(LOWORD(wp));
        return 0;
    case WM_NOTIFY:
        return Form_Notify(*reinterpret_cast<const NMHDR*>(lp));
    case WM_CTLCOLORSTATIC:
        return Form_CtlColor(reinterpret_cast<HDC>(wp));
    case WM_TIMER:
        if (wp == orvell::id::tmpService) {
            tmpService_Timer();
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return Default(msg, wp, lp);
    }
}
