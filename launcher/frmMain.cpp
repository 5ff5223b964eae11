/*
 * Builds the launcher's fixed-size window: a list of the suite's programs with their icons, a
 * detail label and an Open button, placed in twips and centred. Load creates the window and its
 * controls, then runs Form_Load; when another copy is already running, that copy is brought
 * forward and this window is destroyed. states_ keeps one Availability per row. RefreshPrograms
 * compares each fresh check with it, so only rows that changed get new text, icon and look.
 * ShowDetail, OpenProgram and the custom draw all read that same vector, and each activation of
 * the window checks the files again.
 */
#include "frmMain.h"

#include "Ids.h"
#include "frmAbout.h"
#include "win/Layout.h"
#include "win/ListView.h"
#include "win/Menu.h"
#include "win/Ui.h"

#include <shlobj.h>

namespace {

using win::ControlKind;

// Registered class name; BringFirstCopyForward also uses it to find the windows of other running
// copies.
const wchar_t kClassName[] = L"MarrowbyLauncher";

// Client area, in twips.
constexpr int kClientWidth = 7800;
constexpr int kClientHeight = 4960;
// There is no sizing frame and no maximize box, so the layout placed once in CreateLayout is never
// moved.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// Lets the dialog manager's Tab and Enter handling reach the child controls of this plain window.
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

constexpr int kNameColumnWidth = 1560; // twips
constexpr int kIconSize = 32;          // pixels at 96 DPI

constexpr win::FontSpec kFonts[] = {{"Tahoma", 8.25}};

// With x=120 and width 7560, the list ends at 7680, leaving the same 120 margin on the right of
// the 7800-wide client; the Open button also ends at 6240+1440=7680. The label starts at 3540,
// which is 120 below the list's bottom edge at 3420.
constexpr win::ControlSpec kLayout[] = {
    // Tall enough for the five rows of 32-pixel icons without a scroll bar.
    {ControlKind::ListView, ids::lvwPrograms, 0, 120, 120, 7560, 3300, nullptr, LVS_NOSORTHEADER},
    {ControlKind::Label, ids::lblDetail, 0, 120, 3540, 5880, 1300, nullptr},
    {ControlKind::Button, ids::cmdOpen, 0, 6240, 3540, 1440, 375, "&Open", BS_DEFPUSHBUTTON},
};

// The text after the tab is only shown as the shortcut; Enter itself arrives through the IDOK and
// NM_RETURN entries in kRoutes.
constexpr win::MenuItem kFileItems[] = {
    {ids::onOpen, "&Open\tEnter"}, win::kSeparator, {ids::onExit, "E&xit"}};
constexpr win::MenuItem kHelpItems[] = {{ids::onHelp, "&About Marrowby"}};
constexpr win::MenuSpec kMenus[] = {{"&File", kFileItems}, {"&Help", kHelpItems}};

// Sets the text of one sub-item (column 1 is Description). The list view only reads pszText and
// keeps its own copy, so a temporary string may be passed.
void SetRowText(HWND lv, int row, int column, const std::wstring& text) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(lv, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// The program's own icon, read from its file; the stock program icon when it has none.
win::UniqueIcon ProgramIcon(const std::wstring& path, int size) {
    // SHDefExtractIconW reads icon index 0 of the file at the requested size. An empty path, or
    // any result other than S_OK, falls through to the stock icon.
    HICON icon = nullptr;
    if (!path.empty() &&
        SHDefExtractIconW(path.c_str(), 0, 0, &icon, nullptr, static_cast<UINT>(size)) == S_OK) {
        return win::UniqueIcon(icon);
    }
    // CopyIcon matters because LoadIconW returns a shared icon that must not be destroyed; the
    // copy is one the UniqueIcon may destroy.
    return win::UniqueIcon(
        CopyIcon(LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION))));
}

} // namespace

bool frmMain::Load() {
    // The window has no handle yet, so the DPI is asked for with nullptr.
    const RECT bounds = win::CenteredClientRectTwips(kClientWidth, kClientHeight, kStyle, kExStyle,
                                                     true, win::WindowDpi(nullptr));
    if (!CreateWindowAt({kClassName}, "Marrowby", kStyle, kExStyle, bounds, nullptr,
                        win::CreateMenuBar<kMenus>())) {
        return false;
    }
    CreateLayout();
    // DestroyWindow sends WM_DESTROY, which posts the quit message, so the refused second copy
    // ends at once.
    if (!Form_Load()) {
        DestroyWindow(Hwnd());
        return false;
    }
    return true;
}

// SetUpControls fills lvwPrograms, lblDetail and cmdOpen through kBindings; everything else in
// this method uses those handles, so it must run first.
void frmMain::CreateLayout() {
    // Unicode controls: the names and reasons hold paths, which may hold any letters.
    win::SetUpControls<kLayout, kFonts, kBindings>(*this, fonts_, win::Charset::Unicode);

    const int dpi = win::WindowDpi(Hwnd());
    win::lv::SetExtendedStyle(lvwPrograms, LVS_EX_FULLROWSELECT);
    const int nameWidth = win::TwipsToPixels(kNameColumnWidth, dpi);
    RECT client{};
    // The description column takes the rest of the list's client width less a vertical scroll
    // bar's width. At 96 DPI the name column is 1560*96/1440 = 104 pixels.
    GetClientRect(lvwPrograms, &client);
    win::lv::AddColumn(lvwPrograms, "Program", nameWidth);
    win::lv::AddColumn(lvwPrograms, "Description",
                       client.right - nameWidth - GetSystemMetrics(SM_CXVSCROLL));

    // The small image list sets the row height: icons at the size of a desktop icon.
    const int iconSize = MulDiv(kIconSize, dpi, 96);
    // Icons are sized for the window's DPI: 32 pixels at 96 DPI, 48 at 144. The list starts with
    // room for one icon per program, and RefreshPrograms appends them in row order, so icon i
    // belongs to row i.
    ilsPrograms.Reset(ImageList_Create(iconSize, iconSize, ILC_COLOR32 | ILC_MASK,
                                       static_cast<int>(mdlPrograms::Programs().size()), 0));
    SendMessageW(lvwPrograms, LVM_SETIMAGELIST, LVSIL_SMALL,
                 reinterpret_cast<LPARAM>(ilsPrograms.Get()));
}

bool frmMain::Form_Load() {
    // Returning false here makes Load destroy this window; the copy that was already running is
    // left as it was.
    if (win::AnotherInstanceRunning("Marrowby.Launcher")) {
        BringFirstCopyForward();
        return false;
    }
    // This holds the folder with its trailing backslash, or an empty string if the module name
    // could not be read.
    folder_ = mdlPrograms::OwnFolder();
    RefreshPrograms();
    win::lv::Select(lvwPrograms, 0);
    return true;
}

// This window has the same class, so it is skipped. The first other window found is restored if
// minimized and brought forward; if there is none, nothing happens.
void frmMain::BringFirstCopyForward() {
    HWND other = nullptr;
    while ((other = FindWindowExW(nullptr, other, kClassName, nullptr)) != nullptr) {
        if (other != Hwnd()) {
            if (IsIconic(other)) {
                ShowWindow(other, SW_RESTORE);
            }
            SetForegroundWindow(other);
            return;
        }
    }
}

// On the first call (states_ empty) every row is inserted and every icon is appended. Later calls
// touch only the rows whose ready flag or reason changed, and replace their icons in place at the
// same index.
void frmMain::RefreshPrograms() {
    const auto programs = mdlPrograms::Programs();
    const int iconSize = MulDiv(kIconSize, win::WindowDpi(Hwnd()), 96);
    const bool first = states_.empty();
    states_.resize(programs.size());
    for (size_t i = 0; i < programs.size(); ++i) {
        const mdlPrograms::Program& program = programs[i];
        mdlPrograms::Availability state = mdlPrograms::Check(folder_, program);
        if (!first && state.ready == states_[i].ready && state.reason == states_[i].reason) {
            continue;
        }
        const int row = static_cast<int>(i);
        // Only a program that is ready has its icon read from its file; one that is not gets the
        // stock icon.
        const win::UniqueIcon icon =
            ProgramIcon(state.ready ? folder_ + program.fileName : std::wstring(), iconSize);
        if (first) {
            // The image list keeps its own copy of the icon, so the UniqueIcon may destroy its
            // handle when it goes out of scope.
            ImageList_AddIcon(ilsPrograms.Get(), icon.Get());
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_IMAGE;
            item.iItem = row;
            item.pszText = const_cast<wchar_t*>(program.name);
            // The image index equals the row because icons were appended in the same order.
            item.iImage = row;
            SendMessageW(lvwPrograms, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        } else {
            ImageList_ReplaceIcon(ilsPrograms.Get(), row, icon.Get());
        }
        SetRowText(lvwPrograms, row, 1, state.ready ? program.description : state.reason);
        // The "cut" look dims the icon of a program that cannot be started.
        LVITEMW look{};
        look.stateMask = LVIS_CUT;
        look.state = state.ready ? 0 : LVIS_CUT;
        SendMessageW(lvwPrograms, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&look));
        states_[i] = std::move(state);
        // The whole list is repainted so that the grey text from lvwPrograms_CustomDraw follows
        // each change of state.
        InvalidateRect(lvwPrograms, nullptr, TRUE);
    }
    // This runs even when no row changed, so the label and the Open button match the current
    // selection.
    ShowDetail();
}

void frmMain::ShowDetail() {
    const int row = win::lv::SelectedRow(lvwPrograms);
    // SelectedRow gives a negative value when nothing is selected; the label is then cleared and
    // Open is disabled.
    if (row < 0 || row >= static_cast<int>(states_.size())) {
        SetWindowTextW(lblDetail, L"");
        EnableWindow(cmdOpen, FALSE);
        return;
    }
    const mdlPrograms::Availability& state = states_[static_cast<size_t>(row)];
    std::wstring text = mdlPrograms::Programs()[static_cast<size_t>(row)].description;
    if (!state.ready) {
        text = state.reason + L"\n\n" + text;
    }
    SetWindowTextW(lblDetail, text.c_str());
    EnableWindow(cmdOpen, state.ready ? TRUE : FALSE);
}

// The first test uses the state as last shown and only beeps. The files are then checked again, so
// a program removed since then shows its reason in a message box instead of failing to start.
void frmMain::OpenProgram(int row) {
    if (row < 0 || row >= static_cast<int>(states_.size())) {
        return;
    }
    const size_t index = static_cast<size_t>(row);
    if (!states_[index].ready) {
        MessageBeep(MB_ICONWARNING); // the row already says why
        return;
    }
    // The reference points into the static program table, so it stays valid while RefreshPrograms
    // rewrites states_.
    const mdlPrograms::Program& program = mdlPrograms::Programs()[index];
    // The file may have gone since the list was drawn: say so, and show it.
    RefreshPrograms();
    DWORD error = 0;
    std::wstring why;
    if (!states_[index].ready) {
        why = states_[index].reason;
    } else {
        win::ProcessInfo started;
        error = mdlPrograms::Start(folder_ + program.fileName, folder_, started);
        // The shell reports ERROR_CANCELLED when the user declines the elevation prompt, so no
        // message box follows.
        if (error == 0 || error == ERROR_CANCELLED) { // cancelled: the user said no to Windows
            return;
        }
        why = mdlPrograms::ErrorText(error);
    }
    win::MsgBox(Hwnd(), L"Cannot start " + std::wstring(program.name) + L".\n\n" + why, L"Marrowby",
                MB_OK | MB_ICONEXCLAMATION);
}

void frmMain::Form_Activate() {
    // A program copied into the folder, or taken away, shows as soon as the user comes back.
    RefreshPrograms();
    // Windows gives the focus to the window itself; the arrow keys belong to the list.
    if (GetFocus() == Hwnd()) {
        // This runs after Default has finished activating the window, so the focus Windows gave
        // the window is moved to the list.
        SetFocus(lvwPrograms);
    }
}

void frmMain::cmdOpen_Click() {
    OpenProgram(win::lv::SelectedRow(lvwPrograms));
}

void frmMain::lvwPrograms_DblClick(const NMHDR& header) {
    // A double click on empty space gives iItem -1, which the range test in OpenProgram turns
    // away.
    OpenProgram(reinterpret_cast<const NMITEMACTIVATE&>(header).iItem);
}

void frmMain::lvwPrograms_ItemChanged(const NMHDR& header) {
    // LVN_ITEMCHANGED also fires for text and image changes; only state changes, such as selection
    // or the cut look, change the detail.
    if ((reinterpret_cast<const NMLISTVIEW&>(header).uChanged & LVIF_STATE) != 0) {
        ShowDetail();
    }
}

// At prepaint the list is asked for a notification for each item. Rows that are not ready get grey
// text, and CDRF_NEWFONT makes the list use the changed clrText.
LRESULT frmMain::lvwPrograms_CustomDraw(NMLVCUSTOMDRAW& draw) {
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
        const size_t row = draw.nmcd.dwItemSpec;
        if (row < states_.size() && !states_[row].ready) {
            draw.clrText = GetSysColor(COLOR_GRAYTEXT);
            return CDRF_NEWFONT;
        }
        return CDRF_DODEFAULT;
    }
    default:
        return CDRF_DODEFAULT;
    }
}

// WM_DESTROY then posts the quit message, which ends the message loop.
void frmMain::onExit_Click() {
    DestroyWindow(Hwnd());
}

void frmMain::onHelp_Click() {
    // The launcher stands for the whole toolkit: its version is the release's, all of it.
    const win::Version v = win::ProgramVersion();
    // The version parts are joined with dots: major 1, minor 2 and build 30 read "Version:
    // 1.2.30".
    frmAbout::ShowModal(Hwnd(), {"Marrowby",
                                 "Version: " + std::to_string(v.major) + "." +
                                     std::to_string(v.minor) + "." + std::to_string(v.build),
                                 frmAbout::TopmostWhen::Loaded});
}

LRESULT frmMain::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    // Messages matched by kRoutes are answered with 0 and go no further.
    if (win::Dispatch<kRoutes>(*this, msg, wp, lp)) {
        return 0;
    }
    switch (msg) {
    case WM_NOTIFY: {
        // Custom draw answers with a value, which a route cannot give.
        auto* header = reinterpret_cast<NMHDR*>(lp);
        // Any other notification is answered with 0 without reaching Default.
        if (header->idFrom == static_cast<UINT_PTR>(ids::lvwPrograms) &&
            header->code == static_cast<UINT>(NM_CUSTOMDRAW)) {
            return lvwPrograms_CustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(header));
        }
        return 0;
    }
    case WM_ACTIVATE: {
        // Default runs first, so activation and its focus change are complete before Form_Activate
        // looks at the focus.
        const LRESULT result = Default(msg, wp, lp);
        // folder_ is empty until Form_Load sets it, so activations during creation do not refresh
        // rows that do not exist yet. An empty folder from OwnFolder also keeps refreshes off.
        if (LOWORD(wp) != WA_INACTIVE && !folder_.empty()) {
            Form_Activate();
        }
        return result;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return Default(msg, wp, lp);
    }
}
