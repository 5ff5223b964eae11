// Quenwick driven from outside as a user would, against Wine's real registry.
#include "Ids.h"
#include "RegistryFixture.h"
#include "UiDriver.h"
#include "frmAbout.h"
#include "win/Layout.h"
#include "win/Process.h"

#include <dlgs.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using fixture::Values;
using Rows = std::vector<std::vector<std::string>>;
using WideRows = std::vector<std::vector<std::wstring>>;

// Title of the Add dialog, which OpenDialog waits for.
constexpr const char* kAddTitle = "Add a Program at Windows Startup";
// The message both Add and Modify give for an empty name, as the refusal cases show.
const std::string kNameWarning = "Please type the display name for Startup Item name.";

// Windows folder as the ANSI call returns it. Expected paths such as regedit.exe and
// system32\winver.exe are built from it and must match the Location column exactly.
std::string WindowsDir() {
    char buffer[MAX_PATH] = {};
    GetWindowsDirectoryA(buffer, MAX_PATH);
    return buffer;
}

// Counts running processes named explorer.exe, in any case. Locate is judged only by this count
// growing, because the test does not learn which process the program started.
int ExplorerCount() {
    int count = 0;
    win::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    // Process32First fills the first entry, and Process32Next fills each next one until it returns
    // FALSE.
    for (BOOL more = Process32First(snapshot.Get(), &entry); more;
         more = Process32Next(snapshot.Get(), &entry)) {
        count += lstrcmpiA(entry.szExeFile, "explorer.exe") == 0 ? 1 : 0;
    }
    return count;
}

// Focus window of the thread that owns `window`, read from outside the program. It is null when
// the call fails or that thread has no focus, because the struct starts zeroed.
HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

// Client area in pixels, compared against expected sizes given in twips through Px.
SIZE ClientSize(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// Takes the table by value and returns it sorted, so comparisons ignore row order without changing
// the caller's table.
template <typename Table> Table Sorted(Table rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Every test starts with the autostart keys cleared and ends by closing the program's main window.
class Quenwick : public ::testing::Test {
protected:
    void SetUp() override { fixture::ClearAutostartKeys(); }
    void TearDown() override { program.Close(main); }

    // Each test calls Start itself after seeding the registry, so the program's first listing
    // already sees those values. The DPI is read from the main window so expected twips convert as
    // the program converts them.
    void Start() {
        ASSERT_TRUE(program.Start(TOOLKIT_PROGRAM_QUENWICK));
        main = program.WaitForWindow("Quenwick");
        ASSERT_NE(main, nullptr);
        list = ui::Control(main, ids::lvwStartUp);
        dpi = win::WindowDpi(main);
    }

    HWND Ctl(int id) const { return ui::Control(main, id); }
    // Twips to pixels at the main window's DPI, so expected sizes can be written in twips.
    int Px(int twips) const { return win::TwipsToPixels(twips, dpi); }

    // Picks a combo entry as a user would: the combo changes, then tells its window.
    void PickCombo(int comboId, int index) {
        HWND combo = Ctl(comboId);
        // CB_SETCURSEL changes the selection without raising CBN_SELCHANGE. The notification is
        // therefore posted to the main window by hand, with the combo's id and handle as a real
        // one carries.
        SendMessageA(combo, CB_SETCURSEL, index, 0);
        PostMessageA(main, WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(combo));
    }

    // Waits until the program has handled everything posted to it so far: the About
    // window opens only after those messages.
    void Settle() {
        // Closing About again leaves the main window as it was, so checks made right after Settle
        // see only the earlier messages' effects.
        ui::Command(main, ids::mnuAbout);
        HWND about = program.WaitForWindow("About");
        ASSERT_NE(about, nullptr);
        ui::Click(ui::Control(about, frmAbout::cmdOK));
        // Waits until this About window is destroyed, so a later WaitForWindow("About") cannot
        // find it.
        ASSERT_TRUE(ui::WaitFor([&] { return !IsWindow(about); }));
    }

    bool WaitForRows(const Rows& expected) {
        // Both sides are sorted, so only the set of rows counts, not their order. Polls for up to
        // five seconds while the program relists.
        return ui::WaitFor([&] { return Sorted(ui::Rows(list)) == Sorted(expected); }, 5s);
    }
    // Compares only the first column. `names` is taken by value so it can be sorted here.
    bool WaitForNames(std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return ui::WaitFor(
            [&] {
                std::vector<std::string> listed;
                for (const auto& row : ui::Rows(list)) {
                    listed.push_back(row[0]);
                }
                std::sort(listed.begin(), listed.end());
                return listed == names;
            },
            5s);
    }

    // The rows as the list holds them, in UTF-16, sorted.
    WideRows ListedWide() const {
        // Reads all three columns in UTF-16. Through the code page, the Greek and Japanese names
        // would match their lookalike neighbours.
        WideRows rows;
        for (int row = 0; row < ui::RowCount(list); ++row) {
            rows.push_back({ui::RowTextW(list, row, 0), ui::RowTextW(list, row, 1),
                            ui::RowTextW(list, row, 2)});
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    int RowOf(const std::string& name) const {
        // First row whose name matches exactly, or -1. This overload compares the narrow rows; the
        // wide one below compares column 0 in UTF-16.
        const Rows rows = ui::Rows(list);
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i][0] == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    int RowOf(const std::wstring& name) const {
        for (int row = 0; row < ui::RowCount(list); ++row) {
            if (ui::RowTextW(list, row, 0) == name) {
                return row;
            }
        }
        return -1;
    }
    template <typename Name> void Select(const Name& name) {
        const int row = RowOf(name);
        // A failed ASSERT returns from this helper only. The calling test then goes on with
        // whatever row was selected before.
        ASSERT_GE(row, 0);
        ui::SelectRow(list, row);
        // Waits until the list reports the row as selected before the caller acts on it.
        ASSERT_TRUE(ui::WaitFor([&] { return ui::SelectedRow(list) == row; }));
    }

    bool MenuEnabled(int id) const {
        // The program answers this registered message with the item's menu state flags.
        // RegisterWindowMessageA gives both processes the same number for the same string.
        const auto state = static_cast<UINT>(
            SendMessageA(main, RegisterWindowMessageA(ids::kMenuStateMessage), id, 0));
        // An item counts as enabled only when neither MF_GRAYED nor MF_DISABLED is set.
        return (state & (MF_GRAYED | MF_DISABLED)) == 0;
    }
    std::vector<bool> SelectionMenuState() const {
        // The order is Modify, Delete, Locate, the same as SelectionButtonState, so both compare
        // against the same three-flag vectors.
        return {MenuEnabled(ids::mnuModify), MenuEnabled(ids::mnuDelete),
                MenuEnabled(ids::mnuLocate)};
    }
    std::vector<bool> SelectionButtonState() const {
        // IsWindowEnabled returns a BOOL, which is turned into a bool by comparing with FALSE.
        return {IsWindowEnabled(Ctl(ids::cmdModify)) != FALSE,
                IsWindowEnabled(Ctl(ids::cmdDelete)) != FALSE,
                IsWindowEnabled(Ctl(ids::cmdLocate)) != FALSE};
    }
    std::vector<int> ColumnWidths() const {
        std::vector<int> widths;
        widths.reserve(3);
        for (int column = 0; column < 3; ++column) {
            // LVM_GETCOLUMNWIDTH gives pixels, so results are compared with Px of twips.
            widths.push_back(static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, column, 0)));
        }
        return widths;
    }

    HWND OpenDialog(int buttonId, const char* title) {
        ui::Click(Ctl(buttonId));
        // Null if no window with that title appears; every caller asserts on the result.
        return program.WaitForWindow(title);
    }
    // Fills a dialog's two boxes and presses OK.
    void Submit(HWND dialog, const std::string& name, const std::string& path) {
        // Both boxes are filled before OK. In the refusal cases, the program's order of checks
        // decides which warning appears.
        ui::SetText(ui::Control(dialog, ids::txtDisplayName), name);
        ui::SetText(ui::Control(dialog, ids::txtPath), path);
        ui::Click(ui::Control(dialog, ids::cmdOK));
    }

    ui::Program program;
    HWND main = nullptr;
    HWND list = nullptr;
    // Replaced in Start by the main window's DPI; `main` and `list` stay null until then.
    int dpi = 96;
};

TEST_F(Quenwick, OpensInBeginnerModeOnTopWithAnEmptyListWhenNothingStarts) {
    Start();
    EXPECT_EQ(ClientSize(main).cx, Px(6585));
    EXPECT_EQ(ClientSize(main).cy, Px(4920));
    const LONG style = GetWindowLongA(main, GWL_STYLE);
    // None of the three bits may be set: the window can be neither minimized, maximized nor
    // resized.
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_TRUE(ui::IsTopmost(main));

    EXPECT_TRUE(ui::IsChecked(Ctl(ids::optBeginner)));
    EXPECT_FALSE(ui::IsChecked(Ctl(ids::optExpert)));
    EXPECT_TRUE(IsWindowVisible(Ctl(ids::cboBeginner)));
    EXPECT_FALSE(IsWindowVisible(Ctl(ids::cboExpert)));
    EXPECT_EQ(ui::Text(Ctl(ids::cboBeginner)), "All Users");
    // The frames themselves must be disabled; each failing frame is reported by its caption.
    for (int frame : {ids::fraMode, ids::fraList, ids::fraAction}) {
        EXPECT_FALSE(IsWindowEnabled(Ctl(frame))) << ui::Text(Ctl(frame));
    }
    // The combos share one place.
    RECT beginner{}, expert{};
    GetWindowRect(Ctl(ids::cboBeginner), &beginner);
    GetWindowRect(Ctl(ids::cboExpert), &expert);
    EXPECT_TRUE(EqualRect(&beginner, &expert));

    EXPECT_EQ(ui::RowCount(list), 0);
    EXPECT_EQ(ui::ColumnCount(list), 3);
    // Beginner widths. An expert listing expects 1500 twips for the first column instead of 1600.
    EXPECT_EQ(ColumnWidths(), (std::vector<int>{Px(1600), Px(2625), Px(2000)}));
    EXPECT_TRUE(IsWindowEnabled(Ctl(ids::cmdAdd)));
    // An empty list has no selected row, so the Modify, Delete and Locate buttons are off.
    EXPECT_EQ(SelectionButtonState(), (std::vector<bool>{false, false, false}));
    // A beginner listing leaves the Action menu as it was.
    EXPECT_EQ(SelectionMenuState(), (std::vector<bool>{true, true, true}));
}

TEST_F(Quenwick, ShowsItsAboutRunsOnceAndExitsFromTheMenu) {
    Start();
    ui::Command(main, ids::mnuAbout);
    HWND about = program.WaitForWindow("About");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(ui::Text(ui::Control(about, frmAbout::lblProduct)), "Quenwick");
    EXPECT_EQ(ui::Text(ui::Control(about, frmAbout::lblVersion)), "Version: 1.3");
    EXPECT_TRUE(ui::IsTopmost(about));
    EXPECT_EQ(GetWindow(about, GW_OWNER), main);
    ui::Click(ui::Control(about, frmAbout::cmdOK));
    ASSERT_TRUE(ui::WaitFor([&] { return !IsWindow(about); }));

    // A second copy started while the first runs must exit by itself with code 0 and without a
    // top-level window.
    ui::Program second;
    ASSERT_TRUE(second.Start(TOOLKIT_PROGRAM_QUENWICK));
    EXPECT_TRUE(second.WaitForExit(10s));
    EXPECT_EQ(second.ExitCode(), 0u);
    EXPECT_EQ(ui::FindTopLevel(second.Id(), ""), nullptr);

    ui::Command(main, ids::mnuExit);
    EXPECT_TRUE(program.WaitForExit(10s));
    EXPECT_EQ(program.ExitCode(), 0u);
}

TEST_F(Quenwick, ListsEveryEntryWholeWithTheProgramFileItStarts) {
    const std::string windows = WindowsDir();
    const std::string regedit = windows + "\\regedit.exe";
    const std::string winver = windows + "\\system32\\winver.exe";
    // A command over 1500 characters and a 300-character name must be listed whole.
    const std::string longData = regedit + " " + std::string(1500, 'x');
    const std::string longName(300, 'n');
    struct Case {
        std::string name;
        std::string data;
        std::string location;
    };
    // Expected locations: the file itself for a plain path, with %SystemRoot% expanded to the
    // Windows folder; for a quoted path, the path without quotes or arguments; empty for a missing
    // file or empty data. The nameless default value is listed like any other.
    const Case cases[] = {
        {"Existing", regedit, regedit},
        {"SystemRoot", "%SystemRoot%\\system32\\winver.exe /a", winver},
        {"Quoted", "\"" + winver + "\" /b \"c d\"", winver},
        {"Ghost", "C:\\nowhere\\ghost.exe -x", ""},
        {"Empty", "", ""},
        {"", regedit + " /default", regedit},
        {"LongData", longData, regedit},
        {longName, winver, winver},
    };
    Rows expected;
    for (const Case& c : cases) {
        fixture::SetValue(HKEY_CURRENT_USER, fixture::kRun, c.name, c.data);
        expected.push_back({c.name, c.data, c.location});
    }
    Start();
    // Beginner index 1 is "Current User", where the cases were written.
    PickCombo(ids::cboBeginner, 1);
    EXPECT_TRUE(WaitForRows(expected)) << ui::RowCount(list) << " rows";
    // After listing, the first row is selected, which turns the three buttons on.
    EXPECT_EQ(ui::SelectedRow(list), 0);
    EXPECT_EQ(SelectionButtonState(), (std::vector<bool>{true, true, true}));
}

TEST_F(Quenwick, ModesBringBackTheirLastLocationAndOnlyExpertListingsSetTheMenu) {
    fixture::SetValue(HKEY_CURRENT_USER, fixture::kRun, "Mine", "C:\\mine.exe");
    fixture::SetValue(HKEY_LOCAL_MACHINE, fixture::kRunOnce, "Once", "C:\\once.exe");
    Start();
    PickCombo(ids::cboBeginner, 1);
    ASSERT_TRUE(WaitForNames({"Mine"}));

    ui::Click(Ctl(ids::optExpert));
    ASSERT_TRUE(ui::WaitFor([&] { return IsWindowVisible(Ctl(ids::cboExpert)) != FALSE; }));
    EXPECT_FALSE(IsWindowVisible(Ctl(ids::cboBeginner)));
    // Expert mode first shows its combo's first entry.
    EXPECT_EQ(ui::Text(Ctl(ids::cboExpert)), "HKEY_CURRENT_USER - Run");
    // Expert index 3 is "HKEY_LOCAL_MACHINE - RunOnce", which holds Once.
    PickCombo(ids::cboExpert, 3);
    ASSERT_TRUE(WaitForNames({"Once"}));

    // Returning to beginner lists and shows "Current User" again without it being picked a second
    // time.
    ui::Click(Ctl(ids::optBeginner));
    ASSERT_TRUE(WaitForNames({"Mine"}));
    EXPECT_EQ(ui::Text(Ctl(ids::cboBeginner)), "Current User");
    EXPECT_FALSE(IsWindowVisible(Ctl(ids::cboExpert)));

    ui::Click(Ctl(ids::optExpert));
    ASSERT_TRUE(WaitForNames({"Once"}));
    // Expert mode likewise brings back index 3, and its listing with rows turns the menu items on.
    EXPECT_EQ(ui::Text(Ctl(ids::cboExpert)), "HKEY_LOCAL_MACHINE - RunOnce");
    EXPECT_EQ(SelectionMenuState(), (std::vector<bool>{true, true, true}));

    // An empty expert location: expert widths, and buttons and menu items off.
    PickCombo(ids::cboExpert, 1);
    // Expert index 1 is "HKEY_CURRENT_USER - RunOnce", which is empty after the clear.
    ASSERT_TRUE(ui::WaitFor([&] { return ui::RowCount(list) == 0; }));
    Settle();
    // Expert first column is 1500 twips, against 1600 in beginner mode.
    EXPECT_EQ(ColumnWidths(), (std::vector<int>{Px(1500), Px(2625), Px(2000)}));
    EXPECT_EQ(SelectionButtonState(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(SelectionMenuState(), (std::vector<bool>{false, false, false}));

    // Back to a beginner location with entries: the buttons follow, the menu does not.
    ui::Click(Ctl(ids::optBeginner));
    ASSERT_TRUE(WaitForNames({"Mine"}));
    EXPECT_EQ(SelectionButtonState(), (std::vector<bool>{true, true, true}));
    // The items stay off from the empty expert listing, because a beginner listing leaves the menu
    // as it was.
    EXPECT_EQ(SelectionMenuState(), (std::vector<bool>{false, false, false}));
}

TEST_F(Quenwick, RefreshBeforeAnyModeClickListsTheBeginnerChoiceAgain) {
    fixture::SetValue(HKEY_CURRENT_USER, fixture::kRun, "Mine", "C:\\mine.exe");
    Start();
    PickCombo(ids::cboBeginner, 1);
    ASSERT_TRUE(WaitForNames({"Mine"}));
    fixture::SetValue(HKEY_CURRENT_USER, fixture::kRun, "Later", "C:\\later.exe");
    ui::Command(main, ids::mnuRefresh);
    // Refresh relists the current beginner choice and picks up the value written after the first
    // listing.
    EXPECT_TRUE(WaitForNames({"Later", "Mine"}));
    EXPECT_EQ(ui::Text(Ctl(ids::cboBeginner)), "Current User");
}

TEST_F(Quenwick, EmptyNameOrCommandIsRefusedWithAWarning) {
    fixture::SetValue(HKEY_CURRENT_USER, fixture::kRun, "A", "C:\\a.exe");
    Start();
    PickCombo(ids::cboBeginner, 1);
    ASSERT_TRUE(WaitForNames({"A"}));
    struct Case {
        int button;
        const char* title;
        const char* name;
        const char* path;
        std::string message;
        bool focusOnName; // otherwise the focus stays on OK
    };
    // With both boxes empty, the name warning comes first. A missing name puts the focus back on
    // the name box; a missing command leaves it on OK.
    const Case cases[] = {
        {ids::cmdAdd, kAddTitle, "", "", kNameWarning, true},
        {ids::cmdAdd, kAddTitle, "", "C:\\x.exe", kNameWarning, true},
        {ids::cmdAdd, kAddTitle, "X", "", "Please enter file name for execution command.", false},
        {ids::cmdModify, "Modify", "", "C:\\x.exe", kNameWarning, true},
        {ids::cmdModify, "Modify", "X", "", "Please type value data for execution command.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + ": " + c.message);
        HWND dialog = OpenDialog(c.button, c.title);
        ASSERT_NE(dialog, nullptr);
        Submit(dialog, c.name, c.path);
        HWND box = ui::WaitForDialog(program.Id(), "Warning");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(ui::MessageText(box), c.message);
        ASSERT_TRUE(ui::Answer(box, IDOK));
        // Answering the warning leaves the dialog open for correction.
        EXPECT_TRUE(IsWindow(dialog)) << "the dialog stays open";
        const int focus = c.focusOnName ? ids::txtDisplayName : ids::cmdOK;
        EXPECT_TRUE(ui::WaitFor([&] { return FocusOf(dialog) == ui::Control(dialog, focus); }));
        // Cancel closes it, so each case opens a fresh dialog.
        ui::Click(ui::Control(dialog, ids::cmdCancel));
        ASSERT_TRUE(ui::WaitFor([&] { return !IsWindow(dialog); }));
    }
    // No refused submission wrote anything: A is the only value, with its old data.
    EXPECT_EQ(fixture::ReadValues(HKEY_CURRENT_USER, fixture::kRun), (Values{{"A", "C:\\a.exe"}}));
}

TEST_F(Quenwick, AddWritesExactlyWhatWasTypedIntoTheCurrentLocation) {
    fixture::SetValue(HKEY_CURRENT_USER, fixture::kRun, "Editor", "C:\\old.exe");
    Start();
    PickCombo(ids::cboBeginner, 1);
    ASSERT_TRUE(WaitForNames({"Editor"}));

    HWND dialog = OpenDialog(ids::cmdAdd, kAddTitle);
    ASSERT_NE(dialog, nullptr);
    // The label names the current location by its location name.
    EXPECT_EQ(ui::Text(ui::Control(dialog, ids::lblStart)),
              "Application that will start for Current User");
    EXPECT_TRUE(ui::IsTopmost(dialog));
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), main);
    // The main window is disabled while the dialog is up.
    EXPECT_FALSE(IsWindowEnabled(main)) << "modal";
    EXPECT_EQ(ClientSize(dialog).cx, Px(5250));
    EXPECT_EQ(ClientSize(dialog).cy, Px(2130));
    EXPECT_FALSE(GetWindowLongA(dialog, GWL_STYLE) & WS_SYSMENU) << "no control box";

    // Cancel writes nothing.
    ui::SetText(ui::Control(dialog, ids::txtDisplayName), "Cancelled");
    ui::Click(ui::Control(dialog, ids::cmdCancel));
    ASSERT_TRUE(ui::WaitFor([&] { return !IsWindow(dialog); }));

    // A name of blanks and a file that does not exist go in as typed.
    dialog = OpenDialog(ids::cmdAdd, kAddTitle);
    ASSERT_NE(dialog, nullptr);
    // A name made only of blanks, and a command with blanks on both sides, must be written exactly
    // as typed.
    Submit(dialog, "   ", " C:\\nowhere\\new.exe ");
    ASSERT_TRUE(ui::WaitFor([&] { return !IsWindow(dialog); }));
    EXPECT_TRUE(WaitForNames({"   ", "Editor"}));

    // An existing name gets the new command.
    const std::string regedit = WindowsDir() + "\\regedit.exe";
    dialog = OpenDialog(ids::cmdAdd, kAddTitle);
    ASSERT_NE(dialog, nullptr);
    // Adding under an existing name replaces its data. The Location column then shows regedit,
    // because that file exists.
    Submit(dialog, "Editor", regedit);
    ASSERT_TRUE(ui::WaitFor([&] { return !IsWindow(dialog); }));
    EXPECT_TRUE(ui::WaitFor([&] {
        const int row = RowOf("Editor");
        return row >= 0 && ui::RowText(list, row, 2) == regedit;
    }));
    // Compared byte for byte, so the blanks around the new.exe command must have survived.
    EXPECT_EQ(fixture::ReadValues(HKEY_CURRENT_USER, fixture::kRun),
              (Values{{"   ", " C:\\nowhere\\new.exe "}, {"Editor", regedit}}));
    EXPECT_EQ(ui::Text(Ctl(ids::cboBeginner)), "Current User") << "the location stays";
}

TEST_F(Quenwick, AddCreatesAMissingExpertKey) {
    Start();
    ui::Click(Ctl(ids::optExpert));
    ASSERT_TRUE(ui::WaitFor([&] { return IsWindowVisible(Ctl(ids::cboExpert)) != FALSE; }));
    // Expert index 4 is HKLM RunOnceEx, which is missing after the clear, so Add must create the
    // key.
    PickCombo(ids::cboExpert, 4);
    HWND dialog = OpenDialog(ids::cmdAdd, kAddTitle);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ui::Text(ui::Control(dialog, ids::lblStart)),
              "Application that will start for HKLM - RunOnceEx");
    Submit(dialog, "Setup", "C:\\setup.exe");
    ASSERT_TRUE(ui::WaitFor([&] { return !IsWindow(dialog); }));
    // The listed location for C:\setup.exe is expected to be empty.
    EXPECT_TRUE(WaitForRows({{"Setup", "C:\\setup.exe", ""}}));
    EXPECT_EQ(fixture::ReadValues(HKEY_LOCAL_MACHINE, fixture::kRunOnceEx),
              (Values{{"Setup", "C:\\setup.exe"}}));
    EXPECT_EQ(SelectionMenuState(), (std::vector<bool>{true, true, true}));
}

TEST_F(Quenwick, ModifyWritesTheNewEntryAndOnlyThenRemovesTheOldName) {
    const std::string longName(300, 'n');
    fixture::SetValue(HKEY_CURRENT_USER, fixture::kRun, "A", "C:\\a.exe");
    fixture::SetValue(HKEY_CURRENT_USER, fixture::kRun, "B", "C:\\b.exe");
    fixture::SetValue(HKEY_CURRENT_USER, fixture::kRun, longName, "C:\\long.exe");
    Start();
    PickCombo(ids::cboBeginner, 1);
    ASSERT_TRUE(WaitForNames({"A", "B", longName}));

    struct Case {
        const char* what;
        std::string selected;
        std::string oldData;
        std::string newName;
        std::string newData;
        Values after;
    };
    // The cases run in order against one key, each from the state the previous one left. "Onto
    // another entry" removes A and gives B A's new command. The 20000-character name is refused,
    // yet the dialog closes, and B and the long name stay as they were.
    const Case cases[] = {
        {"same name",
         "A",
         "C:\\a.exe",
         "A",
         "C:\\a2.exe",
         {{"A", "C:\\a2.exe"}, {"B", "C:\\b.exe"}, {longName, "C:\\long.exe"}}},
        {"a long name",
         longName,
         "C:\\long.exe",
         longName,
         "C:\\l2.exe",
         {{"A", "C:\\a2.exe"}, {"B", "C:\\b.exe"}, {longName, "C:\\l2.exe"}}},
        {"onto another entry",
         "A",
         "C:\\a2.exe",
         "B",
         "C:\\a3.exe",
         {{"B", "C:\\a3.exe"}, {longName, "C:\\l2.exe"}}},
        {"a refused write",
         "B",
         "C:\\a3.exe",
         std::string(20000, 'z'),
         "C:\\z.exe",
         {{"B", "C:\\a3.exe"}, {longName, "C:\\l2.exe"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(c.selected);
        HWND dialog = OpenDialog(ids::cmdModify, "Modify");
        ASSERT_NE(dialog, nullptr);
        // The dialog fills from the selected row; the 300-character name and its data show whole.
        EXPECT_EQ(ui::Text(ui::Control(dialog, ids::txtDisplayName)), c.selected);
        EXPECT_EQ(ui::Text(ui::Control(dialog, ids::txtPath)), c.oldData);
        Submit(dialog, c.newName, c.newData);
        ASSERT_TRUE(ui::WaitFor([&] { return !IsWindow(dialog); }));
        // Read directly from the registry, then checked against the refreshed list's names.
        EXPECT_EQ(fixture::ReadValues(HKEY_CURRENT_USER, fixture::kRun), c.after);
        std::vector<std::string> names;
        for (const auto& value : c.after) {
            names.push_back(value.first);
        }
        EXPECT_TRUE(WaitForNames(names));
    }
}

TEST_F(Quenwick, ModifyThatOnlyRenamesKeepsTheValueByteForByte) {
    // The data box shows these only as text: written back from it, a multi-string would lose
    // its second string, numbers and binary data would turn into text, and a command its
    // leading blanks.
    std::wstring multi = L"C:\\first.exe";
    multi += L'\0';
    multi += L"C:\\second.exe";
    multi += L'\0';
    struct Case {
        const char* name;
        fixture::Raw value;
    };
    const Case cases[] = {
        {"Plain", {REG_SZ, fixture::Utf16(L"C:\\plain.exe /x")}},
        {"Blanks", {REG_SZ, fixture::Utf16(L"   C:\\blanks.exe")}},
        {"Expandable", {REG_EXPAND_SZ, fixture::Utf16(L"%SystemRoot%\\system32\\winver.exe")}},
        {"Multi", {REG_MULTI_SZ, fixture::Utf16(multi)}},
        {"Binary", {REG_BINARY, {0x43, 0x3A, 0x00, 0xFF, 0x10}}},
        {"Dword", {REG_DWORD, {0x41, 0x42, 0x43, 0x00}}},
        {"Qword", {REG_QWORD, {0x51, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}}},
    };
    std::vector<std::string> names;
    for (const Case& c : cases) {
        // Written through the wide call, so each value has exactly this type and these bytes.
        fixture::SetRawValue(HKEY_CURRENT_USER, fixture::kRun, win::Widen(c.name), c.value);
        names.emplace_back(c.name);
    }
    Start();
    PickCombo(ids::cboBeginner, 1);
    ASSERT_TRUE(WaitForNames(names));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(std::string(c.name));
        HWND dialog = OpenDialog(ids::cmdModify, "Modify");
        ASSERT_NE(dialog, nullptr);
        // Only the name changes. The data box stays as filled, so no new command is passed and the
        // stored value is copied.
        ui::SetText(ui::Control(dialog, ids::txtDisplayName), std::string("New ") + c.name);
        ui::Click(ui::Control(dialog, ids::cmdOK));
        ASSERT_TRUE(ui::WaitFor([&] { return !IsWindow(dialog); }));
        // Type and bytes under the new name must equal the originals, and the old name must be
        // gone.
        EXPECT_EQ(
            fixture::ReadRawValue(HKEY_CURRENT_USER, fixture::kRun, L"New " + win::Widen(c.name)),
            c.value);
        EXPECT_EQ(fixture::ReadRawValue(HKEY_CURRENT_USER, fixture::kRun, win::Widen(c.name)),
                  std::nullopt);
    }
}

TEST_F(Quenwick, NamesAndCommandsOutsideTheCodePageAreListedModifiedAndDeletedExactly) {
    const std::wstring greek = L"Ελληνικά";
    const std::wstring greekCommand = L"C:\\Προγράμματα\\εκκίνηση.exe /x";
    const std::wstring japanese = L"日本語";
    const std::wstring japaneseCommand = L"C:\\ツール\\起動.exe";
    // What the two names read as through the code page ("????????", "???"): values really
    // named so sit beside them and must stay.
    const std::wstring greekLookalike = win::Widen(win::Narrow(greek));
    const std::wstring japaneseLookalike = win::Widen(win::Narrow(japanese));
    // If the code page held these scripts, each lookalike would equal its name and the test would
    // prove nothing, so it stops here.
    ASSERT_NE(greekLookalike, greek) << "the code page holds Greek";
    ASSERT_NE(japaneseLookalike, japanese) << "the code page holds Japanese";
    const fixture::WideValues stored = {{greek, greekCommand},
                                        {japanese, japaneseCommand},
                                        {greekLookalike, L"C:\\lookalike8.exe"},
                                        {japaneseLookalike, L"C:\\lookalike3.exe"}};
    WideRows expected;
    for (const auto& [name, command] : stored) {
        fixture::SetRawValue(HKEY_CURRENT_USER, fixture::kRun, name,
                             {REG_SZ, fixture::Utf16(command)});
        // None of these program files exist, so every Location is expected empty.
        expected.push_back({name, command, L""});
    }
    std::sort(expected.begin(), expected.end());
    Start();
    PickCombo(ids::cboBeginner, 1);
    // Compared in UTF-16, so each name is told apart from its lookalike.
    ASSERT_TRUE(ui::WaitFor([&] { return ListedWide() == expected; }, 5s));

    // A new name, the command left as shown.
    const std::wstring renamed = L"Ελληνικά νέα";
    Select(greek);
    HWND dialog = OpenDialog(ids::cmdModify, "Modify");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ui::WideText(ui::Control(dialog, ids::txtDisplayName)), greek);
    EXPECT_EQ(ui::WideText(ui::Control(dialog, ids::txtPath)), greekCommand);
    ui::SetWideText(ui::Control(dialog, ids::txtDisplayName), renamed);
    ui::Click(ui::Control(dialog, ids::cmdOK));
    ASSERT_TRUE(ui::WaitFor([&] { return !IsWindow(dialog); }));

    // The same name, a new command.
    const std::wstring newCommand = L"C:\\ツール\\新しい.exe -q";
    Select(japanese);
    dialog = OpenDialog(ids::cmdModify, "Modify");
    ASSERT_NE(dialog, nullptr);
    // The name box is left as shown, so the stored name serves as both old and new name, and only
    // the command is written.
    ui::SetWideText(ui::Control(dialog, ids::txtPath), newCommand);
    ui::Click(ui::Control(dialog, ids::cmdOK));
    ASSERT_TRUE(ui::WaitFor([&] { return !IsWindow(dialog); }));
    // The lookalikes are untouched, the renamed Greek entry keeps its command, and the old Greek
    // name is gone.
    EXPECT_EQ(fixture::ReadWideValues(HKEY_CURRENT_USER, fixture::kRun),
              Sorted(fixture::WideValues{{greekLookalike, L"C:\\lookalike8.exe"},
                                         {japaneseLookalike, L"C:\\lookalike3.exe"},
                                         {japanese, newCommand},
                                         {renamed, greekCommand}}));
    // The old value was REG_SZ, so the new command is written as REG_SZ.
    EXPECT_EQ(fixture::ReadRawValue(HKEY_CURRENT_USER, fixture::kRun, japanese)->first, REG_SZ);

    // Delete asks about the name as stored and removes exactly that value.
    Select(renamed);
    ui::Click(Ctl(ids::cmdDelete));
    HWND box = ui::WaitForDialog(program.Id(), "Quenwick Warning");
    ASSERT_NE(box, nullptr);
    const std::wstring question = ui::MessageTextW(box);
    const std::wstring ending = L"remove the program " + renamed + L"?";
    // Only the question's ending is compared. std::min keeps substr in range when the question is
    // shorter than that ending.
    EXPECT_EQ(question.substr(question.size() - std::min(question.size(), ending.size())), ending);
    ASSERT_TRUE(ui::Answer(box, IDYES));
    const fixture::WideValues after =
        Sorted(fixture::WideValues{{greekLookalike, L"C:\\lookalike8.exe"},
                                   {japaneseLookalike, L"C:\\lookalike3.exe"},
                                   {japanese, newCommand}});
    // Waits for three rows once the list is refreshed after the removal.
    EXPECT_TRUE(ui::WaitFor([&] { return ui::RowCount(list) == 3; }, 5s));
    EXPECT_EQ(fixture::ReadWideValues(HKEY_CURRENT_USER, fixture::kRun), after);
    WideRows listed;
    for (const auto& [name, command] : after) {
        listed.push_back({name, command, L""});
    }
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(ListedWide(), listed);
}

TEST_F(Quenwick, DeleteAsksFirstAndRemovesOnlyOnYes) {
    const std::string longName(300, 'n');
    fixture::SetValue(HKEY_CURRENT_USER, fixture::kRun, "A", "C:\\a.exe");
    fixture::SetValue(HKEY_CURRENT_USER, fixture::kRun, longName, "C:\\long.exe");
    Start();
    PickCombo(ids::cboBeginner, 1);
    ASSERT_TRUE(WaitForNames({"A", longName}));

    Select("A");
    ui::Click(Ctl(ids::cmdDelete));
    HWND box = ui::WaitForDialog(program.Id(), "Quenwick Warning");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(ui::MessageText(box),
              "WARNING: Removing a program from startup list can cause undesired\r\n"
              "results including system vulnerability.\r\n"
              "Are you sure you want to remove the program A?");
    EXPECT_NE(GetDlgItem(box, IDYES), nullptr);
    EXPECT_NE(GetDlgItem(box, IDNO), nullptr);
    // A value added behind the program's back shows whether the list was refreshed.
    fixture::SetValue(HKEY_CURRENT_USER, fixture::kRun, "Behind", "C:\\behind.exe");
    ASSERT_TRUE(ui::Answer(box, IDNO));
    // Lets the program finish handling No before the row count is read.
    Settle();
    EXPECT_EQ(ui::RowCount(list), 2) << "No does not refresh";
    // Three values means Behind was added and nothing was removed.
    EXPECT_EQ(fixture::ReadValues(HKEY_CURRENT_USER, fixture::kRun).size(), 3u);

    // Each name is selected afresh and confirmed with Yes. Only Behind is listed afterwards, which
    // shows the list was refreshed.
    for (const std::string& name : {std::string("A"), longName}) {
        Select(name);
        ui::Click(Ctl(ids::cmdDelete));
        box = ui::WaitForDialog(program.Id(), "Quenwick Warning");
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(ui::Answer(box, IDYES));
    }
    EXPECT_TRUE(WaitForNames({"Behind"}));
    EXPECT_EQ(fixture::ReadValues(HKEY_CURRENT_USER, fixture::kRun),
              (Values{{"Behind", "C:\\behind.exe"}}));
}

TEST_F(Quenwick, ActionMenuWithoutASelectedRowDoesNothing) {
    Start();
    // The items start enabled, so the commands reach their handlers, which must do nothing without
    // a selected row.
    ASSERT_EQ(SelectionMenuState(), (std::vector<bool>{true, true, true}));
    const int explorers = ExplorerCount();
    const auto tryAll = [&] {
        for (int id : {ids::mnuModify, ids::mnuDelete, ids::mnuLocate}) {
            ui::Command(main, id);
        }
        Settle();
        EXPECT_EQ(program.WaitForWindow("Modify", 0ms), nullptr);
        EXPECT_EQ(ui::WaitForDialog(program.Id(), "Quenwick Warning", 0ms), nullptr);
        EXPECT_EQ(ExplorerCount(), explorers);
    };
    // An empty list.
    tryAll();

    // Rows, none selected: the default value is what a nameless delete would hit.
    const std::string regedit = WindowsDir() + "\\regedit.exe";
    // The nameless default value sits here, so a handler that acted on an empty name would remove
    // it; the final read shows both values survive.
    fixture::SetValue(HKEY_LOCAL_MACHINE, fixture::kRun, "", regedit);
    fixture::SetValue(HKEY_LOCAL_MACHINE, fixture::kRun, "A", regedit);
    // Refresh lists the current beginner choice, "All Users", the HKLM Run key.
    ui::Command(main, ids::mnuRefresh);
    ASSERT_TRUE(WaitForNames({"", "A"}));
    RECT client{};
    GetClientRect(list, &client);
    // Clicks 10 pixels in and 30 above the list's bottom, below the two rows, which clears the
    // selection.
    ui::ClickAt(list, 10, client.bottom - 30);
    ASSERT_TRUE(ui::WaitFor([&] { return ui::SelectedRow(list) < 0; }));
    tryAll();
    EXPECT_EQ(fixture::ReadValues(HKEY_LOCAL_MACHINE, fixture::kRun),
              (Values{{"", regedit}, {"A", regedit}}));
}

TEST_F(Quenwick, LocateOpensExplorerOnlyForARowWithAProgramFile) {
    const std::string regedit = WindowsDir() + "\\regedit.exe";
    fixture::SetValue(HKEY_CURRENT_USER, fixture::kRun, "Ghost", "C:\\nowhere\\ghost.exe");
    fixture::SetValue(HKEY_CURRENT_USER, fixture::kRun, "Editor", regedit + " /s");
    Start();
    PickCombo(ids::cboBeginner, 1);
    ASSERT_TRUE(WaitForNames({"Editor", "Ghost"}));
    const int explorers = ExplorerCount();

    // Ghost's file does not exist, so Locate must start no Explorer.
    Select("Ghost");
    ui::Click(Ctl(ids::cmdLocate));
    Settle();
    EXPECT_EQ(ExplorerCount(), explorers);

    Select("Editor");
    ui::Click(Ctl(ids::cmdLocate));
    // For Editor, whose program file exists, a new explorer.exe appears.
    EXPECT_TRUE(ui::WaitFor([&] { return ExplorerCount() > explorers; }));
}

TEST_F(Quenwick, TheOpenDialogFillsThePathOnlyWhenAFileIsChosen) {
    Start();
    HWND dialog = OpenDialog(ids::cmdAdd, kAddTitle);
    ASSERT_NE(dialog, nullptr);
    HWND path = ui::Control(dialog, ids::txtPath);
    // Typed text that must survive a cancelled Open dialog.
    ui::SetText(path, "C:\\typed.exe");

    const auto openFile = [&] {
        ui::Click(ui::Control(dialog, ids::cmdPath));
        HWND open = ui::WaitForDialog(program.Id(), "Open File");
        EXPECT_TRUE(ui::WaitFor([&] { return open != nullptr && IsWindowVisible(open); }));
        return open;
    };
    HWND open = openFile();
    ASSERT_NE(open, nullptr);
    // cmb1 is the common dialog's file type combo, which shows the filter's first name.
    EXPECT_EQ(ui::Text(GetDlgItem(open, cmb1)), "EXE File");
    // Sending IDCANCEL as WM_COMMAND acts like pressing Cancel.
    PostMessageA(open, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(ui::WaitFor([&] { return !IsWindow(open); }));
    EXPECT_EQ(ui::Text(path), "C:\\typed.exe");

    const std::string regedit = WindowsDir() + "\\regedit.exe";
    open = openFile();
    ASSERT_NE(open, nullptr);
    HWND fileName =
        GetDlgItem(open, cmb13) != nullptr ? GetDlgItem(open, cmb13) : GetDlgItem(open, edt1);
    ASSERT_NE(fileName, nullptr);
    ui::SetText(fileName, regedit);
    ASSERT_TRUE(ui::Answer(open, IDOK));
    EXPECT_TRUE(ui::WaitFor([&] {
        // Compared without regard to case.
        return lstrcmpiA(ui::Text(path).c_str(), regedit.c_str()) == 0;
    })) << ui::Text(path);
    ui::Click(ui::Control(dialog, ids::cmdCancel));
}

} // namespace
