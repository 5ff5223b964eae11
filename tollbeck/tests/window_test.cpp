// The real Tollbeck window, driven from outside as a user would: the Optimizer tab, the
// progress window, Fix Registry, About and Exit.
#include "Ids.h"
#include "RegistryHelpers.h"
#include "UiDriver.h"
#include "frmAbout.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <set>

using namespace std::chrono_literals;

namespace {

// Starts Tollbeck as a separate process and drives its main window from outside, finding controls
// by the ids in Ids.h, while testreg sets and reads the registry values that the Optimizer list
// reflects. The fixture removes the tweak values before and after each test and closes the program
// in TearDown, so no test sees another's registry state or window. Rows are compared as sets of
// 1-based row numbers, and most checks poll with a timeout because the program runs in its own
// process and updates on its own schedule.
const std::string kPoliciesExplorer =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
const std::string kWinlogon = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";

class TollbeckWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Whatever the program touches on disk stays inside the prefix's C: drive.
        SetCurrentDirectoryA("C:\\");
        // Cleared before the program starts, so values left by an earlier failed run cannot tick
        // rows it reads at startup.
        testreg::RemoveTweakValues();
    }
    void TearDown() override {
        // The program is closed before the values are removed again, so nothing it writes on the
        // way out outlives the test.
        program.Close(main);
        testreg::RemoveTweakValues();
    }

    // A failed ASSERT in this helper returns only from Start, not from the test; the test goes on
    // with null handles and fails at its next check.
    void Start() {
        ASSERT_TRUE(program.Start(TOOLKIT_PROGRAM_TOLLBECK));
        main = program.WaitForWindow("Tollbeck");
        ASSERT_NE(main, nullptr);
        list = ui::Control(main, ids::lvwSysOpt);
        tabs = ui::Control(main, ids::tabOptimizer);
        ASSERT_NE(list, nullptr);
    }

    // Converts the list's checkboxes to 1-based row numbers, matching how the tests write
    // expectations: checked first and third rows give {1, 3}.
    std::set<int> TickedRows() const {
        std::set<int> ticked;
        for (int row = 0; row < ui::RowCount(list); ++row) {
            if (ui::RowChecked(list, row)) {
                ticked.insert(row + 1);
            }
        }
        return ticked;
    }

    // True only when the ticked set equals `expected` exactly, so an extra tick fails just as a
    // missing one does; it gives up after five seconds.
    bool Ticked(const std::set<int>& expected) const {
        return ui::WaitFor([&] { return TickedRows() == expected; }, 5s);
    }

    // Clicks a button and waits for the progress window with `caption` to come and go.
    void ClickThroughProgress(int button, const std::string& caption, HWND expectedOwner) {
        ui::Click(ui::Control(main, button));
        HWND info = program.WaitForWindow(caption, 10s);
        ASSERT_NE(info, nullptr) << "no progress window \"" << caption << "\"";
        EXPECT_EQ(GetWindow(info, GW_OWNER), expectedOwner);
        EXPECT_TRUE(ui::IsTopmost(info));
        EXPECT_EQ(ui::Text(ui::Control(info, ids::lblM0)), "Please Wait");
        EXPECT_TRUE(ui::WaitFor([&] { return !IsWindow(info); }, 10s)) << "it unloads itself";
        EXPECT_TRUE(ui::WaitFor([&] { return IsWindowEnabled(main) != FALSE; }, 5s));
    }

    void SelectTab(int index) {
        ui::ClickTab(tabs, index);
        ASSERT_TRUE(ui::WaitFor([&] { return TabCtrl_GetCurSel(tabs) == index; }, 5s));
    }

    ui::Program program;
    HWND main = nullptr;
    HWND list = nullptr;
    HWND tabs = nullptr;
};

// Compared with the default ticks {10, 20} when none of these values exist, the three values set
// here tick rows 3 and 21 and untick row 10.
TEST_F(TollbeckWindow, StartsWithTheOptimizerTabShowingTheRegistryState) {
    testreg::SetDword(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer",
                      "CleanShutdown", 1);
    testreg::SetDword(HKEY_CURRENT_USER, kPoliciesExplorer, "NoDriveTypeAutoRun", 99);
    testreg::SetSz(HKEY_CURRENT_USER, "Control Panel\\Desktop\\WindowMetrics", "MinAnimate", "1");
    Start();

    EXPECT_TRUE(ui::IsTopmost(main));
    const LONG style = GetWindowLongA(main, GWL_STYLE);
    // None of these style bits may be set: the window cannot be minimized, maximized or resized.
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    // ASSERT rather than EXPECT, so that the row indexes read below stay inside the list.
    ASSERT_EQ(ui::RowCount(list), 22);
    EXPECT_EQ(ui::RowText(list, 0, 0),
              "Always Unload Unused Dynamic Libraries (DLLs) from memory.");
    EXPECT_EQ(ui::RowText(list, 11, 0), "Do not move deleted files to the Recycle Bin.");
    EXPECT_EQ(ui::RowText(list, 12, 0),
              "Do not display the Getting Started welcome screen at logon.");
    EXPECT_EQ(ui::RowText(list, 21, 0), "Use Large System Cache.");
    EXPECT_TRUE(Ticked({3, 20, 21}));

    // Four tabs; only the Optimizer panel shows.
    EXPECT_EQ(TabCtrl_GetItemCount(tabs), 4);
    EXPECT_EQ(TabCtrl_GetCurSel(tabs), 0);
    EXPECT_TRUE(IsWindowVisible(ui::Control(main, ids::picOptimizer)));
    for (int panel : {ids::picWin, ids::picSys, ids::picTools}) {
        EXPECT_FALSE(IsWindowVisible(ui::Control(main, panel)));
    }
    for (int frame : {ids::fraEmpty0, ids::fraEmpty1, ids::fraEmpty2}) {
        EXPECT_FALSE(IsWindowEnabled(ui::Control(main, frame)));
    }
    EXPECT_EQ(ui::Text(ui::Control(main, ids::cmdJump(8))), "System Restore");
}

// Check All and Clear All change only the checkboxes; leaving the Optimizer tab and returning
// rebuilds the list from the registry, which has not changed.
TEST_F(TollbeckWindow, SelectingTheOptimizerTabAgainDropsUnappliedTicks) {
    Start();
    ASSERT_TRUE(Ticked({10, 20}));
    std::set<int> all;
    // Builds {1, ..., 22}, one entry for each of the 22 rows.
    for (int n = 1; n <= 22; ++n) {
        all.insert(n);
    }
    ui::Click(ui::Control(main, ids::cmdCheck));
    ASSERT_TRUE(Ticked(all));
    ui::Click(ui::Control(main, ids::cmdUncheck));
    ASSERT_TRUE(Ticked({}));
    ui::Click(ui::Control(main, ids::cmdCheck));
    ASSERT_TRUE(Ticked(all));

    // Index 3 is the last of the four tabs, whose panel is picTools.
    SelectTab(3);
    EXPECT_TRUE(IsWindowVisible(ui::Control(main, ids::picTools)));
    EXPECT_FALSE(IsWindowVisible(ui::Control(main, ids::picOptimizer)));
    SelectTab(0);
    EXPECT_TRUE(IsWindowVisible(ui::Control(main, ids::picOptimizer)));
    EXPECT_TRUE(Ticked({10, 20})) << "the registry's state, not the unapplied ticks";
    EXPECT_FALSE(testreg::Exists(HKEY_CURRENT_USER, kPoliciesExplorer, "NoDriveTypeAutoRun"))
        << "Check All writes nothing";
}

// With every row ticked, Apply writes each tweak's on-value; the registry is polled because the
// write can finish after the progress window has gone.
TEST_F(TollbeckWindow, ApplyShowsTheProgressWindowThenWritesEveryTweak) {
    Start();
    ui::Click(ui::Control(main, ids::cmdCheck));
    ClickThroughProgress(ids::cmdApply, "Applying Optimizer", main);
    EXPECT_TRUE(ui::WaitFor(
        [] {
            const auto v = testreg::Get(HKEY_CURRENT_USER, kPoliciesExplorer, "NoDriveTypeAutoRun");
            return v && v->Dword() == 99u;
        },
        5s));
    std::set<int> all;
    for (int n = 1; n <= 22; ++n) {
        all.insert(n);
    }
    // Read back through a rebuilt list: every tweak is in force.
    SelectTab(1);
    SelectTab(0);
    EXPECT_TRUE(Ticked(all));

    // Clear All + Apply: the off-values.
    ui::Click(ui::Control(main, ids::cmdUncheck));
    ClickThroughProgress(ids::cmdApply, "Applying Optimizer", main);
    EXPECT_TRUE(ui::WaitFor(
        [] { return !testreg::Exists(HKEY_LOCAL_MACHINE, kWinlogon, "EnableQuickReboot"); }, 5s));
    EXPECT_EQ(testreg::Get(HKEY_CURRENT_USER, "Control Panel\\Desktop", "MenuShowDelay")->Sz(),
              "400");
    EXPECT_TRUE(Ticked({})) << "Apply leaves the ticks as the user set them";
}

TEST_F(TollbeckWindow, ClosingTheWindowDuringApplyWritesNothing) {
    Start();
    // Both land in the program's queue in this order: the close arrives while the progress
    // window runs (as when the session ends or taskkill asks the window to close).
    ui::Click(ui::Control(main, ids::cmdApply));
    // Posted rather than sent, so the test does not block and the close is queued behind the
    // click.
    PostMessageA(main, WM_CLOSE, 0, 0);
    // The program must end rather than ignore the close, and neither value checked below may have
    // been written.
    EXPECT_TRUE(program.WaitForExit(10s));
    EXPECT_FALSE(testreg::Exists(HKEY_CURRENT_USER, "Control Panel\\Desktop", "MenuShowDelay"));
    EXPECT_FALSE(testreg::Exists(HKEY_CURRENT_USER, kPoliciesExplorer, "NoDriveTypeAutoRun"));
}

// Fix Registry deletes the Winlogon Shell value and resets the exefile open command; row 21,
// ticked by the NoDriveTypeAutoRun value, drops only once the list is rebuilt.
TEST_F(TollbeckWindow, FixRegistryRepairsAndTheRebuiltListShowsAutoplayOff) {
    testreg::SetSz(HKEY_LOCAL_MACHINE, kWinlogon, "Shell", "explorer.exe virus.exe");
    testreg::SetDword(HKEY_CURRENT_USER, kPoliciesExplorer, "NoDriveTypeAutoRun", 99);
    Start();
    ASSERT_TRUE(Ticked({10, 20, 21}));
    ClickThroughProgress(ids::cmdFixReg, "Fix Registry Editor", main);
    EXPECT_TRUE(
        ui::WaitFor([] { return !testreg::Exists(HKEY_LOCAL_MACHINE, kWinlogon, "Shell"); }, 5s));
    EXPECT_EQ(testreg::Get(HKEY_CLASSES_ROOT, "exefile\\shell\\open\\command", "")->Sz(),
              "\"%1\" %*");
    EXPECT_TRUE(Ticked({10, 20, 21})) << "the list is not rebuilt by the repair";
    SelectTab(1);
    SelectTab(0);
    EXPECT_TRUE(Ticked({10, 20}));
}

TEST_F(TollbeckWindow, AboutOpensOwnedAndTopmostAndCloses) {
    Start();
    // Sends the menu command directly instead of opening the menu.
    ui::Command(main, ids::mnuAbout);
    HWND about = program.WaitForWindow("About");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(ui::Text(ui::Control(about, frmAbout::lblProduct)), "Tollbeck");
    EXPECT_EQ(ui::Text(ui::Control(about, frmAbout::lblVersion)), "Version: 1.0.9");
    EXPECT_EQ(GetWindow(about, GW_OWNER), main);
    // Polled, because the window can become topmost after it first appears.
    EXPECT_TRUE(ui::WaitFor([&] { return ui::IsTopmost(about); }, 5s));
    ui::Click(ui::Control(about, frmAbout::cmdOK));
    EXPECT_TRUE(ui::WaitFor([&] { return !IsWindow(about); }));
    EXPECT_TRUE(ui::WaitFor([&] { return IsWindowEnabled(main) != FALSE; }));
    // OK closes only the About window; the program keeps running.
    EXPECT_TRUE(program.Running());
}

TEST_F(TollbeckWindow, ExitEndsTheProgram) {
    Start();
    ui::Command(main, ids::mnuExit);
    EXPECT_TRUE(program.WaitForExit(10s));
    // Exit ends the program normally, with exit code 0.
    EXPECT_EQ(program.ExitCode(), 0u);
}

} // namespace
