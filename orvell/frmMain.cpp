/*
 * Builds Orvell's main window from constant tables for layout, fonts and menus, fills a list view
 * with the services that mdlService enumerates, and sends buttons, menu items and list
 * notifications through kRoutes to the handlers. rows_ holds the texts of the last reload, and
 * each list item carries its index into rows_ as its lParam, which CompareRows uses to sort. Load
 * creates the window, lays out the controls, then runs Form_Load, which gives up when another copy
 * runs, fills the list and arms a one-shot timer that focuses it. Every start, stop or delete is
 * followed by a full reload.
 */
#include "frmMain.h"

#include "Ids.h"
#include "frmAbout.h"
#include "mdlForm.h"
#include "mdlService.h"
#include "win/Layout.h"
#include "win/ListView.h"
#include "win/Menu.h"
#include "win/Process.h"
#include "win/Ui.h"

#include <charconv>
#include <vector>

namespace {

using win::ControlKind;

// Client area, in twips.
constexpr int kClientWidth = 7200;
// Both sizes are twips; Load passes them with a DPI to CenteredClientRectTwips to get the window
// rectangle.
constexpr int kClientHeight = 5520;
// No WS_CLIPCHILDREN: a frame paints no background of its own, the window does.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
// WS_EX_CONTROLPARENT lets Tab move into child windows such as the panel.
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

// Index 0 is the regular face, index 1 the bold one that kBold picks in kLayout.
constexpr win::FontSpec kFonts[] = {{"Tahoma", 8.25}, {"Tahoma", 8.25, true}};
constexpr int kBold = 1;
// The three info boxes are read-only, so they send WM_CTLCOLORSTATIC and take the button-face
// colours from Form_CtlColor.
constexpr DWORD kBox = ES_READONLY;

// The boxes and the list sit on the panel, placed relative to it.
constexpr win::ControlSpec kLayout[] = {
    {ControlKind::Frame, ids::fraEmpty, 0, 120, 120, 6975, 4815, "Windows Services", WS_DISABLED, 0,
     kBold},
    {ControlKind::Panel, ids::picService, 0, 240, 360, 6735, 4455, nullptr},
    {ControlKind::Label, ids::lblEmpty0, ids::picService, 120, 120, 0, 0, "Service Name:"},
    {ControlKind::Label, ids::lblEmpty0 + 1, ids::picService, 120, 360, 0, 0, "Display Name:"},
    {ControlKind::Label, ids::lblEmpty0 + 2, ids::picService, 120, 600, 0, 0, "Status:"},
    {ControlKind::TextBox, ids::txtServiceName, ids::picService, 1320, 120, 5295, 285, "Alerter",
     kBox},
    {ControlKind::TextBox, ids::txtDisplayName, ids::picService, 1320, 360, 5295, 285, "Alerter",
     kBox},
    {ControlKind::TextBox, ids::txtServiceStatus, ids::picService, 1320, 600, 1935, 285, "Alerter",
     kBox},
    {ControlKind::ListView, ids::lvwService, ids::picService, 120, 960, 6495, 3375, nullptr,
     LVS_SHAREIMAGELISTS},
    {ControlKind::Button, ids::cmdStart, 0, 3240, 5040, 1215, 375, "Start", 0, 0, kBold},
    {ControlKind::Button, ids::cmdStop, 0, 4560, 5040, 1215, 375, "Stop", 0, 0, kBold},
    {ControlKind::Button, ids::cmdDelete, 0, 5880, 5040, 1215, 375, "Delete", 0, 0, kBold},
};

// One header per Row element, in the same order, so a column index is also an index into Row for
// CompareRows.
const char* const kColumns[] = {"Service Name", "Display Name", "Status"};

// The separator takes index 1 of this array, which is why onExit is onFile0 + 2.
constexpr win::MenuItem kFileItems[] = {{ids::onOpenServices, "&Open Services (services.msc)"},
                                        win::kSeparator,
                                        {ids::onExit, "E&xit"}};
// The separator takes index 3, which is why onRefresh is onAction0 + 4.
constexpr win::MenuItem kActionItems[] = {{ids::onStart, "&Start"},
                                          {ids::onStop, "St&op"},
                                          {ids::onDelete, "&Delete"},
                                          win::kSeparator,
                                          {ids::onRefresh, "&Refresh"}};
constexpr win::MenuItem kHelpItems[] = {{ids::onHelp, "A&bout Orvell"}};
constexpr win::MenuSpec kMenus[] = {
    {"&File", kFileItems}, {"&Action", kActionItems}, {"&Help", kHelpItems}};

// Lives on SortRows' stack and reaches CompareRows through the sort message; LVM_SORTITEMS is
// synchronous, so the pointer stays valid for the whole sort.
struct SortSpec {
    const std::vector<frmMain::Row>* rows;
    int column;
    int direction; // 1 ascending, -1 descending
};

// Items carry their index into the rows of the last reload: a comparison by item
// index is not reliable while the list view moves its items.
int CALLBACK CompareRows(LPARAM first, LPARAM second, LPARAM order) {
    // first and second are the lParam keys LoadService stored, each an index into rows_, not a
    // list position.
    const auto* sort = reinterpret_cast<const SortSpec*>(order);
    const std::string& a = (*sort->rows)[static_cast<size_t>(first)][sort->column];
    const std::string& b = (*sort->rows)[static_cast<size_t>(second)][sort->column];
    // lstrcmpiA ignores case; the sign flip reverses it, so "alerter" before "Browser" in
    // ascending order comes after it in descending order.
    return sort->direction * lstrcmpiA(a.c_str(), b.c_str());
}

} // namespace

bool frmMain::Load() {
    const RECT bounds = win::CenteredClientRectTwips(kClientWidth, kClientHeight, kStyle, kExStyle,
                                                     true, win::WindowDpi(nullptr));
    // The menu bar is built from kMenus; on failure nothing else is created.
    if (!CreateWindowAt({L"OrvellMain"}, "Orvell", kStyle, kExStyle, bounds, nullptr,
                        win::CreateMenuBar<kMenus>())) {
        return false;
    }
    // The controls must exist before Form_Load, which fills the list.
    CreateLayout();
    if (!Form_Load()) {
        // The window already exists, so it is destroyed; WM_DESTROY then posts the quit message.
        DestroyWindow(Hwnd());
        return false;
    }
    return true;
}

void frmMain::CreateLayout() {
    // kBindings names the members that receive control handles; lvwService and the three boxes are
    // used just below, so this call must come first.
    win::SetUpControls<kLayout, kFonts, kBindings>(*this, fonts_);

    // The panel lies over the frame: keep it above, so the frame never paints over it.
    SetWindowPos(win::FindControl(Hwnd(), ids::picService), HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    for (HWND box : {txtServiceName, txtDisplayName, txtServiceStatus}) {
        // The boxes are borderless; the table's text box kind brings a sunken edge.
        SetWindowLongPtrA(box, GWL_EXSTYLE,
                          GetWindowLongPtrA(box, GWL_EXSTYLE) & ~WS_EX_CLIENTEDGE);
        // SWP_FRAMECHANGED makes Windows recompute the non-client area after the style change;
        // without it the old edge stays drawn.
        SetWindowPos(box, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }

    // The created window's DPI turns the 2000-twip starting column width into pixels.
    const int dpi = win::WindowDpi(Hwnd());
    SendMessageA(lvwService, LVM_SETBKCOLOR, 0, RGB(255, 255, 255));
    SendMessageA(lvwService, LVM_SETTEXTBKCOLOR, 0, RGB(255, 255, 255));
    for (const char* column : kColumns) {
        // Only a starting width; LoadService auto-sizes each column after every reload.
        win::lv::AddColumn(lvwService, column, win::TwipsToPixels(2000, dpi));
    }
    const int iconSize = GetSystemMetrics(SM_CXSMICON);
    // An image list sized for one icon that never grows; icon 0 is the image each row uses.
    ilsService.Reset(ImageList_Create(iconSize, iconSize, ILC_COLOR32 | ILC_MASK, 1, 0));
    // ImageList_AddIcon copies the icon, so UniqueIcon can free the loaded one afterwards.
    win::UniqueIcon icon(static_cast<HICON>(LoadImageW(
        GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, iconSize, iconSize, 0)));
    ImageList_AddIcon(ilsService.Get(), icon.Get());
    // LVS_SHAREIMAGELISTS in kLayout keeps the list view from destroying this image list;
    // ilsService owns it.
    SendMessageA(lvwService, LVM_SETIMAGELIST, LVSIL_SMALL,
                 reinterpret_cast<LPARAM>(ilsService.Get()));
}

bool frmMain::Form_Load() {
    // Returning false makes Load destroy the window, so a second copy ends without showing one.
    if (win::AnotherInstanceRunning("Marrowby.Orvell")) {
        return false;
    }
    mdlForm::SetAlwaysOnTop(Hwnd(), 1);
    win::DoEvents();
    LoadService();
    Sleep(250);
    // tmpService_Timer kills this timer on its first tick, so it acts only once.
    SetTimer(Hwnd(), ids::tmpService, 1, nullptr);
    return true;
}

void frmMain::LoadService() {
    std::vector<mdlService::ServiceEntry> services;
    mdlService::EnumerateServices(services, Hwnd());

    win::lv::Clear(lvwService);
    // The list and rows_ are emptied together so every stored key stays a valid index.
    rows_.clear();
    for (const mdlService::ServiceEntry& entry : services) {
        DWORD state = 0;
        // from_chars leaves state at 0 when the text does not start with digits and stops at the
        // first non-digit, so "4x" reads as 4.
        std::from_chars(entry.state.data(), entry.state.data() + entry.state.size(), state);
        const Row row{entry.serviceName, entry.displayName, mdlService::StatusText(state)};
        const int item = win::lv::AddRow(lvwService, {row[0], row[1], row[2]}, 0);
        // A failed insert is skipped before push_back, so rows_ holds only listed rows.
        if (item < 0) {
            continue;
        }
        LVITEMA key{};
        key.mask = LVIF_PARAM;
        key.iItem = item;
        // The key is the index push_back gives the row below: the first listed row gets 0, and if
        // the second insert fails the third row still gets 1.
        key.lParam = static_cast<LPARAM>(rows_.size());
        SendMessageA(lvwService, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&key));
        rows_.push_back(row);
    }
    // Reapplies the current key and order, so a refresh keeps the user's sort.
    SortRows();
    // Counts 1 to 3, one pass per kColumns entry.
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
    // sortOrder_ 1 becomes direction -1, giving descending order.
    SortSpec order{&rows_, sortKey_, sortOrder_ == 1 ? -1 : 1};
    SendMessageA(lvwService, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&order),
                 reinterpret_cast<LPARAM>(&CompareRows));
}

void frmMain::FillBoxes() {
    // Reads the texts back from the list view at the selected position, so sorting cannot mismatch
    // them.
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

void frmMain::lvwService_ItemClick(const NMHDR& header) {
    // LVN_ITEMCHANGED also covers keyboard selection; changes that do not select a row are
    // ignored.
    if (win::lv::RowBecameSelected(header)) {
        FillBoxes();
    }
}

void frmMain::lvwService_ColumnClick(const NMHDR& header) {
    // iSubItem is 0-based, the same index CompareRows uses into Row.
    sortKey_ = reinterpret_cast<const NMLISTVIEW&>(header).iSubItem;
    // The order flips on every header click, whichever column: after an ascending sort by name,
    // clicking Status sorts Status descending.
    sortOrder_ = sortOrder_ == 1 ? 0 : 1;
    SortRows();
}

void frmMain::cmdStart_Click() {
    RunServiceCommand("start");
}

void frmMain::cmdStop_Click() {
    RunServiceCommand("stop");
}

// Yes is the default button; any answer but Yes deletes nothing.
void frmMain::cmdDelete_Click() {
    if (win::MsgBox(Hwnd(), "Are you sure you want to delete this service?", "Confirmation",
                    MB_YESNO | MB_DEFBUTTON1) != IDYES) {
        return;
    }
    RunServiceCommand("uninstall");
}

void frmMain::onRefresh_Click() {
    LoadService();
}

// The command on the selected row's service (none with no row selected), then a reload.
void frmMain::RunServiceCommand(const char* word) {
    // Column 0 holds the service name the command acts on.
    const int row = win::lv::SelectedRow(lvwService);
    if (row >= 0) {
        mdlService::ServiceCommand(word, win::lv::Text(lvwService, row, 0));
    }
    // The reload runs even when no row was selected.
    LoadService();
}

void frmMain::onOpenServices_Click() {
    mdlForm::ShellOpen(Hwnd(), win::InSystemFolder("services.msc"));
}

// Leads to WM_DESTROY, which posts the quit message.
void frmMain::onExit_Click() {
    DestroyWindow(Hwnd());
}

void frmMain::onHelp_Click() {
    frmAbout::ShowModal(
        Hwnd(), {"Orvell", frmAbout::VersionLabelFromResource(), frmAbout::TopmostWhen::Loaded});
}

void frmMain::tmpService_Timer() {
    // Killed first so the focus is set only once.
    KillTimer(Hwnd(), ids::tmpService);
    SetFocus(lvwService);
}

LRESULT frmMain::Form_CtlColor(HDC dc) {
    // Labels and read-only boxes show the button face behind their text.
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    // GetSysColorBrush returns a system brush that must not be deleted.
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT frmMain::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    // A routed message is handled completely and gets no default processing.
    if (win::Dispatch<kRoutes>(*this, msg, wp, lp)) {
        return 0;
    }
    switch (msg) {
    // Static labels and read-only edit boxes both ask for their colours with this message.
    case WM_CTLCOLORSTATIC:
        return Form_CtlColor(reinterpret_cast<HDC>(wp));
    case WM_TIMER:
        // Other timer ids are ignored but still count as handled.
        if (wp == ids::tmpService) {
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
