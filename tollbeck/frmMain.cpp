/*
 * Builds Tollbeck's main window: a tab strip over four panels, which are the tweak list with its
 * action and jump buttons, the WIN.INI and SYSTEM.INI editors, and the tools list. Controls come
 * from the constexpr table kLayout; Load creates the window, Form_Load sets up controls, columns
 * and tool commands, and only then is the tweak list filled and read. HandleMessage hands routed
 * messages to the _Click handlers through win::Dispatch with kRoutes. The handlers that apply,
 * wash, jump, launch or save first show frmInfo through ShowProgress, and go on only while the
 * main window still exists. Both INI panels share one set of load, lock, unlock, edit and save
 * methods, driven by an IniPanel of ids, file name and question.
 */
#include "frmMain.h"

#include "Ids.h"
#include "Startup.h"
#include "frmAbout.h"
#include "frmInfo.h"
#include "mdlForm.h"
#include "mdlIni.h"
#include "mdlRepair.h"
#include "mdlWasher.h"
#include "mdlTweaks.h"
#include "win/Layout.h"
#include "win/ListView.h"
#include "win/Menu.h"
#include "win/Ui.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace {

using win::ControlKind;
using namespace ids;

// Client area in twips.
constexpr int kWidth = 8055;
constexpr int kHeight = 6345;

// One size for every push button, in twips like the rest of the layout.
constexpr int kButtonW = 1455;
constexpr int kButtonH = 375;

// Tab order matters: tabOptimizer_Click maps selection index 0..3 to cases 1..4 in this order.
const std::array<const char*, 4> kTabs = {"Optimizer", "WIN.INI", "SYSTEM.INI", "Tools"};

constexpr win::FontSpec kFonts[] = {{"Tahoma", 8.25}};

// With cmdJump0..cmdJump0+10 reserved in Ids.h, the assert holds only when mdlTools::kJumpButtons
// has exactly 11 entries, one id each.
constexpr int kJumpCount = static_cast<int>(std::size(mdlTools::kJumpButtons));
static_assert(cmdJump(kJumpCount - 1) == cmdJumpLast, "one id per jump button");

// The window's controls, and after them the jump buttons, one under the other.
constexpr auto MakeLayout() {
    constexpr DWORD disabled = WS_DISABLED;
    constexpr win::ControlSpec fixed[] = {
        {ControlKind::TabStrip, tabOptimizer, 0, 120, 120, 7815, 6135, nullptr},
        {ControlKind::Panel, picOptimizer, 0, 240, 600, 7575, 5535, nullptr},
        {ControlKind::Panel, picWin, 0, 240, 600, 7575, 5535, nullptr, 0, 0, 0, true},
        {ControlKind::Panel, picSys, 0, 240, 600, 7575, 5535, nullptr, 0, 0, 0, true},
        {ControlKind::Panel, picTools, 0, 240, 600, 7575, 5535, nullptr, 0, 0, 0, true},

        {ControlKind::Frame, fraEmpty0, picOptimizer, 0, 0, 4815, 4695, "Windows Optimizer",
         disabled},
        {ControlKind::Frame, fraEmpty2, picOptimizer, 0, 4800, 4815, 735, "Washer", disabled},
        {ControlKind::Frame, fraEmpty1, picOptimizer, 4920, 0, 2655, 5535, "Jump To", disabled},
        {ControlKind::ListView, lvwSysOpt, picOptimizer, 120, 240, 4575, 3855, nullptr,
         LVS_NOSORTHEADER},
        {ControlKind::Button, cmdCheck, picOptimizer, 120, 4200, kButtonW, kButtonH, "Check All"},
        {ControlKind::Button, cmdUncheck, picOptimizer, 1680, 4200, kButtonW, kButtonH,
         "Clear All"},
        {ControlKind::Button, cmdApply, picOptimizer, 3240, 4200, kButtonW, kButtonH, "Apply"},
        {ControlKind::Button, cmdFixReg, picOptimizer, 120, 5040, kButtonW, kButtonH,
         "Fix Registry"},
        {ControlKind::Button, cmdRecycle, picOptimizer, 1680, 5040, kButtonW, kButtonH,
         "Recycle Bin"},
        {ControlKind::Button, cmdWash, picOptimizer, 3240, 5040, kButtonW, kButtonH, "Junk File"},

        {ControlKind::MultiText, txtWin, picWin, 0, 0, 7575, 5055, nullptr, ES_READONLY},
        {ControlKind::Button, cmdEditWin, picWin, 4560, 5160, kButtonW, kButtonH, "Edit"},
        {ControlKind::Button, cmdSaveWin, picWin, 6120, 5160, kButtonW, kButtonH, "Save", disabled},
        {ControlKind::Label, lblStatusWin, picWin, 0, 5280, 2055, 255, "Status: Locked"},

        {ControlKind::MultiText, txtSys, picSys, 0, 0, 7575, 5055, nullptr, ES_READONLY},
        {ControlKind::Button, cmdEditSys, picSys, 4560, 5160, kButtonW, kButtonH, "Edit"},
        {ControlKind::Button, cmdSaveSys, picSys, 6120, 5160, kButtonW, kButtonH, "Save", disabled},
        {ControlKind::Label, lblStatusSys, picSys, 0, 5280, 2055, 255, "Status: Locked"},

        {ControlKind::ListView, lvwTools, picTools, 0, 0, 7575, 4215, nullptr, LVS_NOSORTHEADER},
        {ControlKind::Label, Label1, picTools, 0, 4560, 0, 0, "Selected Command:"},
        {ControlKind::TextBox, txtCommand, picTools, 1560, 4530, 6015, 320, nullptr, ES_READONLY},
        {ControlKind::CheckBox, chkAdvanced, picTools, 1560, 5040, 1935, 255, "Advanced Options", 0,
         0, 0, true},
        {ControlKind::Button, cmdLaunch, picTools, 6120, 5160, kButtonW, kButtonH, "Launch"},
    };
    // The fixed controls come first, then the jump buttons; the size is known at compile time, so
    // the whole table stays constexpr.
    std::array<win::ControlSpec, std::size(fixed) + kJumpCount> layout{};
    std::copy(std::begin(fixed), std::end(fixed), layout.begin());
    for (int index = 0; index < kJumpCount; ++index) {
        // Jump buttons stack in the "Jump To" frame 480 twips apart: button 3 sits at y = 240 +
        // 480*3 = 1680, leaving 105 twips between 375-high buttons.
        layout[std::size(fixed) + index] = {ControlKind::Button,
                                            cmdJump(index),
                                            picOptimizer,
                                            5040,
                                            240 + 480 * index,
                                            2415,
                                            kButtonH,
                                            mdlTools::kJumpButtons[index].caption};
    }
    return layout;
}

// Evaluated at compile time so SetUpControls can take it as a template argument.
constexpr auto kLayout = MakeLayout();

constexpr win::MenuItem kFileItems[] = {{mnuExit, "E&xit"}};
constexpr win::MenuItem kHelpItems[] = {{mnuAbout, "&About"}};
// Menu items carry the ids from Ids.h, which tests send with WM_COMMAND instead of reading the
// menu.
constexpr win::MenuSpec kMenus[] = {{"&File", kFileItems}, {"&Help", kHelpItems}};

} // namespace

// Returns false when the window cannot be created, and nothing else runs then.
bool frmMain::Load() {
    const int dpi = win::WindowDpi(nullptr);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    const RECT bounds =
        win::CenteredClientRectTwips(kWidth, kHeight, style, WS_EX_CONTROLPARENT, true, dpi);
    if (!CreateWindowAt({L"TollbeckMain"}, "Tollbeck", style, WS_EX_CONTROLPARENT, bounds, nullptr,
                        win::CreateMenuBar<kMenus>())) {
        return false;
    }
    // Form_Load must come first: it gives lvwSysOpt its check boxes and column, which filling and
    // ticking rely on.
    Form_Load();
    // The tweak list is filled and read before the window shows.
    mdlMain::FillTweakList(lvwSysOpt);
    mdlMain::ReadTweakStates(lvwSysOpt);
    return true;
}

// Searches below the main window by id; handlers use it for controls they name by id, such as
// those of the INI panels.
HWND frmMain::Find(int id) const {
    return win::FindControl(Hwnd(), id);
}

void frmMain::Form_Load() {
    // Creates every control of kLayout with the Tahoma font and stores the handles in the fields
    // kBindings names.
    win::SetUpControls<kLayout, kFonts, kBindings>(*this, fonts_);

    // Tab i gets the text kTabs[i], so the tab index matches the table.
    for (int index = 0; index < static_cast<int>(kTabs.size()); ++index) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(kTabs[static_cast<size_t>(index)]);
        SendMessageA(tabOptimizer, TCM_INSERTITEMA, index, reinterpret_cast<LPARAM>(&item));
    }
    // The panels lie over the tab strip's page.
    SetWindowPos(tabOptimizer, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // A frame does not paint its inside, so the panel under the frames must not leave
    // the frames' area out when it paints its background.
    SetWindowLongPtrA(picOptimizer, GWL_STYLE,
                      GetWindowLongPtrA(picOptimizer, GWL_STYLE) & ~WS_CLIPCHILDREN);

    // The check boxes hold the tweak states that ReadTweakStates sets and cmdApply_Click reads
    // back.
    win::lv::SetExtendedStyle(lvwSysOpt, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    // The width of 100 is only a start; FillTweakList autosizes the column to its texts.
    win::lv::AddColumn(lvwSysOpt, "Optimizer", 100);

    win::lv::SetExtendedStyle(lvwTools, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    win::lv::AddColumn(lvwTools, "Tool Name", 100);
    win::lv::AddColumn(lvwTools, "Description", 300);
    for (HWND text : {Find(ids::txtWin), Find(ids::txtSys)}) {
        SendMessageA(text, EM_SETLIMITTEXT, 0, 0); // INI files may exceed the default limit
    }

    // Passes 1 to SetAlwaysOnTop for the main window.
    mdlForm::SetAlwaysOnTop(Hwnd(), 1);
    FillToolsList();
    // Keeps the drive part of the Windows folder: "C:\WINDOWS\" gives "C:\".
    DriveRoot = mdlForm::GetSpecialDirectory("windows").substr(0, 3);
    // Needs DriveRoot, so it must follow the line above.
    BuildToolCommands();
    // The advanced ipconfig command starts off until chkAdvanced is ticked.
    AdvancedIpConfig = false;
}

// Adds one row per tool (name, description) in mdlTools' order, which lvwTools_Click relies on to
// index ToolCommands.
void frmMain::FillToolsList() {
    for (const mdlTools::Tool& tool : mdlTools::Tools()) {
        win::lv::AddRow(lvwTools, {tool.name, tool.description});
    }
    mdlForm::AutoSizeColumns(lvwTools);
    win::lv::Select(lvwTools, 0); // the Tools tab opens with a tool chosen
}

void frmMain::BuildToolCommands() {
    ToolCommands = mdlTools::BuildToolCommands(DriveRoot);
}

// Hides all four panels, then shows the one for the selected tab, so exactly one panel is visible
// after a valid selection.
void frmMain::tabOptimizer_Click() {
    for (HWND panel : {picTools, picOptimizer, picWin, picSys}) {
        ShowWindow(panel, SW_HIDE);
    }
    // GetCurSel is 0-based; with no selection it returns -1, which becomes 0, and the default case
    // leaves every panel hidden.
    switch (TabCtrl_GetCurSel(tabOptimizer) + 1) {
    case 1:
        ShowWindow(picOptimizer, SW_SHOW);
        // Refilling and rereading drops unapplied ticks, so the list shows what the registry holds
        // now.
        mdlMain::FillTweakList(lvwSysOpt);
        mdlMain::ReadTweakStates(lvwSysOpt);
        break;
    case 2:
        // Each visit rereads the file before the panel shows.
        LoadWinIni();
        ShowWindow(picWin, SW_SHOW);
        break;
    case 3:
        LoadSystemIni();
        ShowWindow(picSys, SW_SHOW);
        break;
    case 4:
        ShowWindow(picTools, SW_SHOW);
        // Refreshes the command box and check box for the tool that is already selected.
        lvwTools_Click();
        SetFocus(lvwTools);
        break;
    default:
        break;
    }
}

// Returns false when the main window was destroyed while the progress window ran.
bool frmMain::ShowProgress(const std::string& caption, frmInfo::Owner owner) {
    frmInfo::ShowModal(Hwnd(), caption, owner);
    // A close that came while it ran (the session ending, taskkill) has taken the window
    // and its controls with it; what they held must not be written as if it were empty.
    return Hwnd() != nullptr;
}

// Ticks every row on screen only; nothing changes until Apply.
void frmMain::cmdCheck_Click() {
    for (int row = 0; row < win::lv::RowCount(lvwSysOpt); ++row) {
        win::lv::SetChecked(lvwSysOpt, row, true);
    }
}

void frmMain::cmdUncheck_Click() {
    for (int row = 0; row < win::lv::RowCount(lvwSysOpt); ++row) {
        win::lv::SetChecked(lvwSysOpt, row, false);
    }
}

// The ticks are read after the progress window is gone, row by row in list order, and handed to
// mdlTweaks::ApplyAll.
void frmMain::cmdApply_Click() {
    if (!ShowProgress("Applying Optimizer", frmInfo::Owner::MainWindow)) {
        return;
    }
    const int rows = win::lv::RowCount(lvwSysOpt);
    std::vector<bool> ticked;
    // A negative count reserves nothing instead of turning into a huge size_t.
    ticked.reserve(static_cast<size_t>(rows > 0 ? rows : 0));
    for (int row = 0; row < rows; ++row) {
        ticked.push_back(win::lv::Checked(lvwSysOpt, row));
    }
    mdlTweaks::ApplyAll(ticked);
}

void frmMain::cmdFixReg_Click() {
    if (!ShowProgress("Fix Registry Editor", frmInfo::Owner::MainWindow)) {
        return;
    }
    mdlRepair::FixRegistry();
}

void frmMain::cmdWash_Click() {
    // Without an owner the progress window still blocks the main window, which ShowModal disables
    // meanwhile.
    if (!ShowProgress("Clear Junk Files", frmInfo::Owner::None)) {
        return;
    }
    mdlWasher::WashJunkFiles();
}

void frmMain::cmdRecycle_Click() {
    if (!ShowProgress("Wash Recycle Bin", frmInfo::Owner::MainWindow)) {
        return;
    }
    mdlWasher::EmptyRecycleBins(Hwnd());
}

void frmMain::cmdJump_Click(int index) {
    // The progress caption is the jump button's own text.
    if (!ShowProgress(win::GetText(Find(ids::cmdJump(index))), frmInfo::Owner::None)) {
        return;
    }
    mdlTools::OpenJump(Hwnd(), index);
}

void frmMain::lvwTools_Click() {
    // i is 1-based: row 0 gives i = 1 and ToolCommands[0]; no selection (-1) gives 0 and only
    // hides the check box, so ToolCommands is never indexed out of range.
    const int i = win::lv::SelectedRow(lvwTools) + 1;
    if (i < 1 || i > mdlTools::kToolCount) {
        ShowWindow(chkAdvanced, SW_HIDE);
        return;
    }
    win::SetText(txtCommand, ToolCommands[static_cast<size_t>(i - 1)]);
    // Only the ipconfig tool offers the check box; its command follows the remembered
    // AdvancedIpConfig choice.
    if (i == mdlTools::kIpConfigTool) {
        ShowWindow(chkAdvanced, SW_SHOW);
        win::SetText(txtCommand, AdvancedIpConfig ? mdlTools::AdvancedIpConfigCommand(DriveRoot)
                                                  : ToolCommands[static_cast<size_t>(i - 1)]);
    } else {
        ShowWindow(chkAdvanced, SW_HIDE);
    }
}

void frmMain::chkAdvanced_Click() {
    // The choice is kept in AdvancedIpConfig, so selecting ipconfig again shows the same command.
    AdvancedIpConfig = SendMessageA(chkAdvanced, BM_GETCHECK, 0, 0) == BST_CHECKED;
    win::SetText(txtCommand, AdvancedIpConfig ? mdlTools::AdvancedIpConfigCommand(DriveRoot)
                                              : ToolCommands[mdlTools::kIpConfigTool - 1]);
}

void frmMain::cmdLaunch_Click() {
    // A click on the list's blank space clears the selection but leaves the last command.
    if (win::lv::SelectedRow(lvwTools) < 0) {
        return;
    }
    // The command is read from the box, so an advanced ipconfig command is launched as shown.
    const std::string c = win::GetText(txtCommand);
    const std::string p = mdlForm::ExtractProgramPath(c);
    // A command whose program file is missing only warns; no progress window shows and nothing
    // starts.
    if (!mdlForm::IsExistingFile(p)) {
        win::MsgBox(Hwnd(), "Cannot execute file.", "Tollbeck", MB_SYSTEMMODAL | MB_ICONWARNING);
        return;
    }
    const int row = win::lv::SelectedRow(lvwTools);
    // The caption names the tool from column 0 of the selected row.
    if (!ShowProgress("Opening " + (row >= 0 ? win::lv::Text(lvwTools, row, 0) : ""),
                      frmInfo::Owner::None)) {
        return;
    }
    mdlTools::LaunchCommand(Hwnd(), c);
}

// An IniPanel holds its text box, Edit, Save and status label ids, the file name under the Windows
// folder and the question asked before saving.
const frmMain::IniPanel frmMain::kWinPanel = {
    ids::txtWin,       ids::cmdEditWin, ids::cmdSaveWin,
    ids::lblStatusWin, "win.ini",       "Are you sure you want to modify WIN.INI file?"};
const frmMain::IniPanel frmMain::kSysPanel = {
    ids::txtSys,       ids::cmdEditSys, ids::cmdSaveSys,
    ids::lblStatusSys, "system.ini",    "Are you sure you want to modify SYSTEM.INI file?"};

void frmMain::LoadWinIni() {
    LoadIni(kWinPanel);
}
void frmMain::LoadSystemIni() {
    LoadIni(kSysPanel);
}
void frmMain::cmdEditWin_Click() {
    EditClick(kWinPanel);
}
void frmMain::cmdSaveWin_Click() {
    SaveClick(kWinPanel);
}
void frmMain::cmdEditSys_Click() {
    EditClick(kSysPanel);
}
void frmMain::cmdSaveSys_Click() {
    SaveClick(kSysPanel);
}

// The path is the Windows folder plus the file name, so the folder name ends with a separator. A
// missing file leaves the box as it was; an unreadable one empties it.
void frmMain::LoadIni(const IniPanel& panel) {
    const std::string path = mdlForm::GetSpecialDirectory("windows") + panel.fileName;
    if (!mdlForm::IsExistingFile(path)) {
        win::MsgBox(Hwnd(), "Cannot open file.", "Error", MB_SYSTEMMODAL | MB_ICONWARNING);
        return;
    }
    HWND text = Find(panel.txt);
    win::SetText(text, "");
    win::SetText(text, mdlIni::ReadWholeFile(path).value_or(std::string()));
}

// Edit turns into Cancel, Save and typing are enabled, and the tab strip is disabled so no other
// tab can be chosen mid-edit.
void frmMain::Unlock(const IniPanel& panel) {
    win::SetText(Find(panel.cmdEdit), "Cancel");
    win::SetText(Find(panel.lblStatus), "Status: Unlocked");
    EnableWindow(Find(panel.cmdSave), TRUE);
    SendMessageA(Find(panel.txt), EM_SETREADONLY, FALSE, 0);
    EnableWindow(tabOptimizer, FALSE);
}

// Undoes Unlock and reloads the file, so the text in the box is replaced by what the file holds.
void frmMain::Lock(const IniPanel& panel) {
    win::SetText(Find(panel.cmdEdit), "Edit");
    win::SetText(Find(panel.lblStatus), "Status: Locked");
    EnableWindow(Find(panel.cmdSave), FALSE);
    SendMessageA(Find(panel.txt), EM_SETREADONLY, TRUE, 0);
    LoadIni(panel);
    EnableWindow(tabOptimizer, TRUE);
}

void frmMain::EditClick(const IniPanel& panel) {
    // The Edit button's caption is the panel's state: "Edit" means locked, anything else means
    // unlocked.
    if (win::GetText(Find(panel.cmdEdit)) == "Edit") {
        // The box must hold the whole file, or a save would replace it with less: an
        // unreadable file shows an empty box, and a box ends its text at a NUL byte.
        const std::string path = mdlForm::GetSpecialDirectory("windows") + panel.fileName;
        const std::optional<std::string> content = mdlIni::ReadWholeFile(path);
        // Editing is refused when the file cannot be read or holds a NUL; the panel stays locked.
        const char* refusal = !content ? "Cannot edit file: it cannot be read."
                              : content->find('\0') != std::string::npos
                                  ? "Cannot edit file: it holds a NUL character."
                                  : nullptr;
        if (refusal != nullptr) {
            win::MsgBox(Hwnd(), refusal, "Error", MB_SYSTEMMODAL | MB_ICONWARNING);
            return;
        }
        Unlock(panel);
    } else {
        Lock(panel); // Cancel: the changes are dropped, the file read again
    }
}

// Confirms, shows progress, writes the box's text, then locks; Lock rereads the file, so the box
// shows what was saved.
void frmMain::SaveClick(const IniPanel& panel) {
    // Any answer but Yes leaves the file and the unlocked box as they are.
    if (win::MsgBox(Hwnd(), panel.question, "Confirmation", MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    if (!ShowProgress("Saving...", frmInfo::Owner::None)) {
        return;
    }
    const std::string text = win::GetText(Find(panel.txt));
    const std::string path = mdlForm::GetSpecialDirectory("windows") + panel.fileName;
    if (!mdlIni::ReplaceWholeFile(path, text)) {
        // The file is as it was; the user's text stays in the unlocked box.
        win::MsgBox(Hwnd(), "Cannot save file.", "Error", MB_SYSTEMMODAL | MB_ICONWARNING);
        return;
    }
    Lock(panel);
}

void frmMain::mnuExit_Click() {
    // Destroying the window leads to WM_DESTROY, which ends the message loop.
    DestroyWindow(Hwnd());
}

void frmMain::mnuAbout_Click() {
    frmAbout::ShowModal(Hwnd(), {"Tollbeck", "Version: 1.0.9", frmAbout::TopmostWhen::Activated});
}

void frmMain::lvwTools_ItemClick(const NMHDR& header) {
    // A row became selected, by mouse or keyboard.
    if (win::lv::RowBecameSelected(header)) {
        lvwTools_Click();
    }
}

LRESULT frmMain::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    // Messages the routes handle return 0 and never reach the switch below.
    if (win::Dispatch<kRoutes>(*this, msg, wp, lp)) {
        return 0;
    }
    switch (msg) {
    case WM_CTLCOLORSTATIC: {
        // A locked text box keeps the white of a text box; only labels take the face colour.
        const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lp));
        // Read-only edit boxes send WM_CTLCOLORSTATIC too, so they are singled out by id here.
        if (id == ids::txtWin || id == ids::txtSys || id == ids::txtCommand) {
            SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOW));
            SetTextColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
        return Default(msg, wp, lp);
    }
    case WM_DESTROY:
        // Posts the quit message that ends the program's message loop once the main window is
        // destroyed.
        PostQuitMessage(0);
        return 0;
    default:
        return Default(msg, wp, lp);
    }
}
