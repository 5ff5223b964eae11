// The tweak catalogue, the registry repair and the progress window, against Wine's real
// registry in a private prefix.
#include "Ids.h"
#include "RegistryHelpers.h"
#include "frmInfo.h"
#include "mdlRepair.h"
#include "mdlTweaks.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <set>
#include <vector>

namespace {

using testreg::Exists;
using testreg::Get;

// Short names for the four predefined roots, so that each expectation below reads as root, key
// path and value name.
const HKEY HKCU = HKEY_CURRENT_USER;
const HKEY HKLM = HKEY_LOCAL_MACHINE;
const HKEY HKU = HKEY_USERS;
const HKEY HKCR = HKEY_CLASSES_ROOT;

const std::string kDesktop = "Control Panel\\Desktop";
// The default user's desktop key under HKEY_USERS. The two-place tweaks write here as well as
// under kDesktop in HKCU, and the tests at 66 and 87 check this second place.
const std::string kDesktopU = ".DEFAULT\\Control Panel\\Desktop";
const std::string kPoliciesExplorer =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
const std::string kPoliciesSystem =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
const std::string kWinlogon = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
const std::string kCache = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Cache";

// Turns the vector from ReadStates into the set of tweak numbers that are in force. The numbers
// count from 1, so index 9 becomes tweak 10. These are the same numbers that the Case tables and
// the catalogue text checks use.
std::set<int> TickedTweaks() {
    std::set<int> ticked;
    const std::vector<bool> states = mdlTweaks::ReadStates();
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i]) {
            ticked.insert(static_cast<int>(i) + 1);
        }
    }
    return ticked;
}

// Each test starts and ends with none of the tweak values present. Every test therefore begins on
// the same empty registry, and a failing test leaves nothing behind for the next one.
class Tweaks : public ::testing::Test {
protected:
    void SetUp() override { testreg::RemoveTweakValues(); }
    void TearDown() override { testreg::RemoveTweakValues(); }
};

// The catalogue holds 22 tweaks. With nothing written, only tweaks 10 and 20 count as in force,
// because for them a missing value reads as on. The two text checks tie zero-based indices 9 and
// 19 to those entries, so a reordered catalogue fails here.
TEST_F(Tweaks, OnARegistryWithoutTheValuesOnlyTheInvertedTweaksAreInForce) {
    ASSERT_EQ(mdlTweaks::Catalogue().size(), 22u);
    EXPECT_EQ(TickedTweaks(), (std::set<int>{10, 20}));
    EXPECT_STREQ(mdlTweaks::Catalogue()[9].text, "Disable Windows Animation.");
    EXPECT_STREQ(mdlTweaks::Catalogue()[19].text, "Removes Temporary Internet Files.");
}

// After ticking all 22, ReadStates must report all 22 as on. The checks that follow look at what
// ReadStates does not read: the second place of each two-place tweak and the type of each value
// written.
TEST_F(Tweaks, ApplyingEveryTweakTickedPutsEveryTweakInForce) {
    mdlTweaks::ApplyAll(std::vector<bool>(22, true));
    EXPECT_EQ(TickedTweaks().size(), 22u);

    // The second places of the two-place tweaks, and the value types.
    EXPECT_EQ(Get(HKU, kDesktopU, "AutoEndTasks")->Sz(), "1");
    EXPECT_EQ(Get(HKU, kDesktopU, "MenuShowDelay")->Sz(), "1");
    EXPECT_EQ(Get(HKCU, kPoliciesExplorer, "NoStartMenuEjectPC")->Dword(), 1u);
    EXPECT_EQ(Get(HKCU, kCache, "Persistent")->Dword(), 0u);
    EXPECT_EQ(Get(HKCU, kPoliciesExplorer, "NoDriveTypeAutoRun")->Dword(), 99u);
    // Quick reboot is on when the value is an empty REG_SZ. StateRules counts "" as in force, but
    // not "1" and not a missing value, so both the type and the empty text are checked.
    const auto quickReboot = Get(HKLM, kWinlogon, "EnableQuickReboot");
    ASSERT_TRUE(quickReboot.has_value());
    EXPECT_EQ(quickReboot->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(quickReboot->Sz(), "");
    // The empty name selects the key's default value, so AlwaysUnloadDLL is set on the key itself.
    EXPECT_EQ(
        Get(HKLM, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AlwaysUnloadDLL", "")
            ->Sz(),
        "1");
}

TEST_F(Tweaks, ApplyingEveryTweakUntickedWritesTheOffValues) {
    // Turning everything on first makes each off branch overwrite a value that already exists,
    // instead of writing into an empty registry.
    mdlTweaks::ApplyAll(std::vector<bool>(22, true));
    mdlTweaks::ApplyAll(std::vector<bool>(22, false));
    EXPECT_EQ(TickedTweaks(), std::set<int>{});

    EXPECT_EQ(Get(HKCU, kPoliciesExplorer, "NoDriveTypeAutoRun")->Dword(), 0u);
    EXPECT_EQ(Get(HKCU, kDesktop, "MenuShowDelay")->Sz(), "400");
    EXPECT_EQ(Get(HKU, kDesktopU, "MenuShowDelay")->Sz(), "400");
    EXPECT_EQ(Get(HKLM, "SOFTWARE\\Microsoft\\Dfrg\\BootOptimizeFunction", "Enable")->Sz(), "N");
    // Turning this tweak off deletes the value rather than writing an off value. This differs from
    // the other tweaks checked here.
    EXPECT_FALSE(Exists(HKLM, kWinlogon, "EnableQuickReboot"));
    EXPECT_EQ(Get(HKCU, kCache, "Persistent")->Dword(), 1u);
    // Persistent is reset to 1 in HKLM as well as HKCU, although the on state was only checked in
    // HKCU.
    EXPECT_EQ(Get(HKLM, kCache, "Persistent")->Dword(), 1u);
    EXPECT_EQ(Get(HKCU, "Control Panel\\Desktop\\WindowMetrics", "MinAnimate")->Sz(), "1");
}

// Each case writes one value of one kind at the place InForce reads for a tweak, then checks the
// verdict. Examples: for tweak 17, "1" and "1.0" count but "400" does not. For tweak 15, "Y" and
// "Yes" count but "y" does not. For tweak 21, only a DWORD of exactly 99 counts. The masked case
// for tweak 20 gives 1, which is not in force.
TEST_F(Tweaks, StateRules) {
    // Missing writes nothing after the removal at 135, so the value is absent when InForce reads
    // it.
    enum Kind { Sz, Dword, Missing };
    struct Case {
        int tweak;
        Kind kind;
        std::string text;
        DWORD number;
        bool inForce;
    };
    const Case cases[] = {
        {17, Sz, "1", 0, true},
        {17, Sz, "400", 0, false},
        {17, Sz, "1.0", 0, true},
        {2, Sz, "10", 0, false},
        {2, Sz, "1", 0, true},
        {2, Sz, "1 second", 0, true},
        {2, Sz, "", 0, false},
        {21, Dword, "", 99, true},
        {21, Dword, "", 0xFF, false},
        {21, Dword, "", 1, false},
        {15, Sz, "y", 0, false},
        {15, Sz, "Y", 0, true},
        {15, Sz, "Yes", 0, true},
        {15, Sz, "", 0, false},
        {18, Sz, "", 0, true},
        {18, Sz, "1", 0, false},
        {18, Missing, "", 0, false},
        {10, Sz, "1", 0, false},
        {10, Sz, "0", 0, true},
        {10, Sz, "2", 0, true},
        {20, Dword, "", 1, false},
        {20, Dword, "", 0, true},
        {20, Dword, "", 0x100000001 & 0xFFFFFFFF, false},
        {3, Dword, "", 0xFFFFFFFF, false},
        {3, Sz, "1", 0, false}, // a string where a DWORD belongs cannot be read as one
    };
    // The trace names the tweak and both forms of the value, so a failing case can be identified
    // among the 25.
    for (const Case& c : cases) {
        SCOPED_TRACE("tweak " + std::to_string(c.tweak) + " value '" + c.text + "'/" +
                     std::to_string(c.number));
        // TestPlace gives the root, path and name where the tweak's state is read for this tweak
        // number.
        const testreg::Place place = testreg::TestPlace(c.tweak);
        // Removing first keeps a value left by the previous case of the same tweak from surviving
        // into this one.
        testreg::Remove(place.root, place.path, place.name);
        if (c.kind == Sz) {
            ASSERT_TRUE(testreg::SetSz(place.root, place.path, place.name, c.text));
        } else if (c.kind == Dword) {
            ASSERT_TRUE(testreg::SetDword(place.root, place.path, place.name, c.number));
        }
        // Catalogue indices start at 0 and tweak numbers start at 1, hence the minus one.
        EXPECT_EQ(mdlTweaks::InForce(mdlTweaks::Catalogue()[static_cast<size_t>(c.tweak - 1)]),
                  c.inForce);
    }
}

// The cases show the rules. Leading spaces are skipped, text after the number is ignored, and a
// sign or a decimal fraction is read. Text that does not start with a number ("Error", "", "abc1")
// gives 0.
TEST(LeadingNumber, ReadsTheDecimalNumberAtTheStart) {
    struct Case {
        const char* text;
        double number;
    };
    const Case cases[] = {{"1", 1},     {"400", 400}, {"10", 10},  {"Error", 0},
                          {"", 0},      {" 1", 1},    {"1abc", 1}, {"-1", -1},
                          {"0.5", 0.5}, {"01", 1},    {"abc1", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(mdlTweaks::LeadingNumber(c.text), c.number) << c.text;
    }
}

// ---- Fix Registry ----

class Repair : public ::testing::Test {
protected:
    // Only the values that the steps name are removed, so every write has to create its value.
    // This fixture has no TearDown, so what FixRegistry writes stays in the prefix.
    void SetUp() override {
        for (const mdlRepair::Step& step : mdlRepair::Steps()) {
            testreg::Remove(step.root, step.path, step.name);
        }
    }

    // Every step's effect holds: written values as written, deleted values absent.
    static void ExpectEveryStepHolds() {
        // The index counts from 1, so the trace numbers the steps as they would be counted by
        // hand.
        int index = 0;
        for (const mdlRepair::Step& step : mdlRepair::Steps()) {
            ++index;
            SCOPED_TRACE("step " + std::to_string(index) + ": " + step.path + " " + step.name);
            const auto value = Get(step.root, step.path, step.name);
            // Dword and String steps need a value equal to the step's own number or text. Delete
            // steps need the value to be absent. A failed ASSERT returns from this helper only,
            // which skips the remaining steps.
            switch (step.op) {
            case mdlRepair::Op::Dword:
                ASSERT_TRUE(value.has_value());
                EXPECT_EQ(value->Dword(), step.number);
                break;
            case mdlRepair::Op::String:
                ASSERT_TRUE(value.has_value());
                EXPECT_EQ(value->Sz(), std::string(step.text));
                break;
            case mdlRepair::Op::Delete:
                EXPECT_FALSE(value.has_value());
                break;
            }
        }
    }

    // What a user (or a virus) sees afterwards, written out independently of the table.
    static void ExpectTheRepairedSystem() {
        // These expectations are written out by hand instead of being read from Steps(). A wrong
        // table entry would still satisfy ExpectEveryStepHolds, but it fails here.
        const auto open = Get(HKCR, "exefile\\shell\\open\\command", "");
        ASSERT_TRUE(open.has_value());
        EXPECT_EQ(open->Sz(), "\"%1\" %*");
        // Counting the characters shows there is no trailing space or extra character: quote,
        // percent, 1, quote, space, percent, star makes 7.
        EXPECT_EQ(open->Sz()->size(), 7u);
        for (const char* type :
             {"lnkfile", "piffile", "batfile", "comfile", "cmdfile", "scrfile"}) {
            EXPECT_EQ(Get(HKCR, std::string(type) + "\\shell\\open\\command", "")->Sz(),
                      "\"%1\" %*")
                << type;
        }
        EXPECT_EQ(Get(HKCR, "regfile\\shell\\open\\command", "")->Sz(), "regedit.exe %1");
        EXPECT_EQ(Get(HKCR, "exefile", "")->Sz(), "Application");
        // The Winlogon Shell value is deleted outright, not reset to some text.
        EXPECT_FALSE(Exists(HKLM, kWinlogon, "Shell"));
        EXPECT_EQ(Get(HKLM, "SYSTEM\\CurrentControlSet\\Control\\SafeBoot", "AlternateShell")->Sz(),
                  "cmd.exe");
        EXPECT_EQ(
            Get(HKLM, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug", "Auto")->Sz(),
            "0");
        // The tool-blocking policies are cleared under both HKCU and HKLM. The written ones become
        // 0, and NoDrive and the misplaced DisableRegistryTools must be absent.
        for (HKEY root : {HKCU, HKLM}) {
            EXPECT_EQ(Get(root, kPoliciesSystem, "DisableRegistryTools")->Dword(), 0u);
            EXPECT_EQ(Get(root, kPoliciesSystem, "DisableTaskMgr")->Dword(), 0u);
            EXPECT_EQ(Get(root, kPoliciesExplorer, "NoFolderOptions")->Dword(), 0u);
            EXPECT_FALSE(Exists(root, kPoliciesExplorer, "NoDrive"));
            EXPECT_FALSE(Exists(root, kPoliciesExplorer, "DisableRegistryTools"));
        }
        EXPECT_EQ(
            Get(HKCU, "Software\\Policies\\Microsoft\\Windows\\System", "DisableCMD")->Dword(), 0u);
        for (const char* name : {"NoClose", "NoDesktop", "NoDriveTypeAutoRun", "NoRun", "NoLogoff",
                                 "NoFind", "NoTrayContextMenu", "NoViewContextMenu"}) {
            EXPECT_EQ(Get(HKCU, kPoliciesExplorer, name)->Dword(), 0u) << name;
        }
        for (const char* name : {"NoDispSettingsPage", "NoDispBackgroundPage", "NoDispScrSavPage",
                                 "NoDispAppearancePage", "NoDispCpl"}) {
            EXPECT_EQ(Get(HKCU, kPoliciesSystem, name)->Dword(), 0u) << name;
        }
        // The screensaver value is left as an empty string rather than removed.
        EXPECT_EQ(Get(HKCU, kDesktop, "SCRNSAVE.EXE")->Sz(), "");
        const std::string advanced =
            "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
        for (const char* name : {"HideFileExt", "Hidden", "ShowSuperHidden"}) {
            EXPECT_EQ(Get(HKCU, advanced, name)->Dword(), 1u) << name;
        }
        // Both logon-screen policy values are deleted from HKLM.
        EXPECT_FALSE(Exists(HKLM, kPoliciesExplorer, "shutdownwithoutlogon"));
        EXPECT_FALSE(Exists(HKLM, kPoliciesExplorer, "undockwithoutlogon"));
    }
};

// Deleting both policy trees means FixRegistry must create whole keys, not only values inside keys
// that already exist.
TEST_F(Repair, OnAnEmptyRegistryEveryWriteCreatesItsKeyAndValue) {
    const std::string restore = "SOFTWARE\\Policies\\Microsoft\\Windows NT\\SystemRestore";
    RegDeleteTreeA(HKLM, restore.c_str());
    RegDeleteTreeA(HKCU, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\WinOldApp");
    mdlRepair::FixRegistry();
    ExpectEveryStepHolds();
    ExpectTheRepairedSystem();
    EXPECT_EQ(Get(HKLM, restore, "DisableSR")->Dword(), 0u);
}

// Plants the kind of values a virus leaves. Tools are disabled in both roots, every drive is
// hidden, Winlogon Shell gets an extra program, the exefile open command is hijacked, and a
// screensaver and hidden-file settings are changed.
TEST_F(Repair, UndoesWhatAVirusLeaves) {
    for (HKEY root : {HKCU, HKLM}) {
        testreg::SetDword(root, kPoliciesSystem, "DisableRegistryTools", 1);
        testreg::SetDword(root, kPoliciesSystem, "DisableTaskMgr", 1);
        testreg::SetDword(root, kPoliciesExplorer, "NoDrive", 0x3FFFFFF);
        testreg::SetDword(root, kPoliciesExplorer, "DisableRegistryTools", 1);
    }
    testreg::SetDword(HKCU, "Software\\Policies\\Microsoft\\Windows\\System", "DisableCMD", 2);
    testreg::SetDword(HKCU, kPoliciesExplorer, "NoRun", 1);
    testreg::SetDword(HKCU, kPoliciesExplorer, "NoFolderOptions", 1);
    testreg::SetDword(HKCU, kPoliciesSystem, "NoDispCpl", 1);
    testreg::SetDword(HKLM, kPoliciesExplorer, "shutdownwithoutlogon", 1);
    testreg::SetSz(HKLM, kWinlogon, "Shell", "explorer.exe C:\\windows\\virus.exe");
    testreg::SetSz(HKCR, "exefile\\shell\\open\\command", "", "virus.exe \"%1\" %*");
    testreg::SetSz(HKCR, "exefile", "", "Virus");
    testreg::SetSz(HKCU, kDesktop, "SCRNSAVE.EXE", "C:\\windows\\virus.scr");
    testreg::SetDword(HKCU, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
                      "Hidden", 2);

    mdlRepair::FixRegistry();
    ExpectEveryStepHolds();
    ExpectTheRepairedSystem();

    // Running it again changes nothing.
    mdlRepair::FixRegistry();
    ExpectEveryStepHolds();
}

// Repair writes NoDriveTypeAutoRun as 0, and StateRules shows that tweak 21 is in force only at
// 99, so the repair turns autoplay off. The Repair fixture does not clear tweak values, so this
// test clears them at both ends.
TEST_F(Repair, SwitchesOffTheAutoplayTweak) {
    testreg::RemoveTweakValues();
    // Index 20 is tweak 21. The text check confirms the entry before relying on it.
    const mdlTweaks::Tweak& autoplay = mdlTweaks::Catalogue()[20];
    ASSERT_STREQ(autoplay.text, "Turn Off Autoplay.");
    mdlTweaks::Apply(autoplay, true);
    ASSERT_TRUE(mdlTweaks::InForce(autoplay));
    mdlRepair::FixRegistry();
    EXPECT_FALSE(mdlTweaks::InForce(autoplay));
    testreg::RemoveTweakValues();
}

// ---- The progress window ----

// What the window looked like when it unloaded itself.
struct InfoSeen {
    // The defaults are chosen so that a field the hook never fills fails its check: seen and
    // mainEnabled start opposite to what is expected, and the numbers and colours start invalid.
    bool seen = false;
    std::string caption;
    int barPosition = -1;
    COLORREF labelColor = CLR_INVALID;
    COLORREF barColor = CLR_INVALID;
    std::string label;
    HWND owner = nullptr;
    bool topmost = false;
    bool mainEnabled = true;
    // The window's margins as it erases them, seen while the bar takes its last step.
    std::vector<COLORREF> margins;
};

// g_seen is non-null only during ShowModal, so the hook ignores the main window and everything
// outside a run. g_main is the owner window that the test creates.
InfoSeen* g_seen = nullptr;
constexpr COLORREF kWhite = RGB(255, 255, 255);
HWND g_main = nullptr;

// The window erases its background into a DC of ours, pre-filled black with a black brush
// selected: under Wine a brush that no longer exists paints with the DC's own brush (white
// on a screen DC, so the screen would look right), on Windows it paints nothing.
std::vector<COLORREF> ErasedMargins(HWND info) {
    // The DC is a memory bitmap the size of the client area. The two samples sit 2 pixels in from
    // the top-left and 3 pixels in from the bottom-right, inside the margins.
    RECT client{};
    GetClientRect(info, &client);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    // Pre-filling black means any pixel the erase does not cover reads black rather than white.
    PatBlt(dc, 0, 0, client.right, client.bottom, BLACKNESS);
    SendMessageW(info, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    std::vector<COLORREF> margins;
    for (const POINT at : {POINT{2, 2}, POINT{client.right - 3, client.bottom - 3}}) {
        margins.push_back(GetPixel(dc, at.x, at.y));
    }
    // The original bitmap and brush are selected back in before deletion, because GDI cannot
    // delete a bitmap that is still selected into a DC.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return margins;
}

bool IsInfoWindow(HWND hwnd) {
    // GetClassNameA returns 0 on failure. The && then skips the comparison, so an unnamed or gone
    // window is not the info window.
    char className[64] = {};
    return GetClassNameA(hwnd, className, sizeof className) > 0 &&
           std::string(className) == "TollbeckInfo";
}

// A WH_CALLWNDPROC hook sees each message before the window procedure handles it. At PBM_SETPOS
// 100 the margins are read as the bar takes its last step. At WM_DESTROY the window and its
// children still exist, so their state can be read. Every message is passed on to the next hook.
LRESULT CALLBACK WatchInfo(int code, WPARAM wp, LPARAM lp) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lp);
    // The bar is a child of the info window, so the bar's parent identifies the window.
    if (code == HC_ACTION && call->message == PBM_SETPOS && call->wParam == 100 &&
        g_seen != nullptr && IsInfoWindow(GetParent(call->hwnd))) {
        g_seen->margins = ErasedMargins(GetParent(call->hwnd));
    }
    if (code == HC_ACTION && call->message == WM_DESTROY && g_seen != nullptr &&
        IsInfoWindow(call->hwnd)) {
        HWND info = call->hwnd;
        InfoSeen& seen = *g_seen;
        seen.seen = true;
        char text[256] = {};
        GetWindowTextA(info, text, sizeof text);
        seen.caption = text;
        HWND bar = GetDlgItem(info, ids::prgInfo);
        seen.barPosition = static_cast<int>(SendMessageA(bar, PBM_GETPOS, 0, 0));
        seen.barColor = static_cast<COLORREF>(SendMessageA(bar, PBM_GETBARCOLOR, 0, 0));
        HWND label = GetDlgItem(info, ids::lblM0);
        GetWindowTextA(label, text, sizeof text);
        seen.label = text;
        // The colour the window gives its label when the label paints.
        HDC dc = GetDC(label);
        // The odd colour set first means that, if WM_CTLCOLORSTATIC leaves the text colour alone,
        // labelColor reads back RGB(1, 2, 3) and the check fails.
        SetTextColor(dc, RGB(1, 2, 3));
        SendMessageA(info, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(label));
        seen.labelColor = GetTextColor(dc);
        ReleaseDC(label, dc);
        seen.owner = GetWindow(info, GW_OWNER);
        seen.topmost = (GetWindowLongA(info, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        // This is read while the window is being destroyed, when a modal window still keeps its
        // owner disabled.
        seen.mainEnabled = IsWindowEnabled(g_main) != FALSE;
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

// Registers the progress class and creates a visible main window. The hook is installed on this
// thread only, which is where ShowModal runs. Each case then runs the window once, owned by the
// main window or by nothing.
TEST(ProgressWindow, RunsToTheEndAndUnloadsItself) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    g_main = CreateWindowExA(0, "STATIC", "Main", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200,
                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(g_main, nullptr);
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, WatchInfo, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);

    struct Case {
        frmInfo::Owner owner;
        const char* caption;
        HWND expectedOwner;
    };
    for (const Case& c : {Case{frmInfo::Owner::MainWindow, "Applying Optimizer", g_main},
                          Case{frmInfo::Owner::None, "Clear Junk Files", nullptr}}) {
        SCOPED_TRACE(c.caption);
        InfoSeen seen;
        g_seen = &seen;
        // ShowModal returns after the window has destroyed itself, so everything in seen was
        // captured during that run.
        frmInfo::ShowModal(g_main, c.caption, c.owner);
        g_seen = nullptr;
        ASSERT_TRUE(seen.seen) << "the window unloads itself";
        EXPECT_EQ(seen.caption, c.caption);
        EXPECT_EQ(seen.barPosition, 100);
        EXPECT_EQ(seen.barColor, RGB(64, 64, 64));
        EXPECT_EQ(seen.label, "Please Wait");
        EXPECT_EQ(seen.labelColor, RGB(64, 64, 64)) << "dark grey once activated, not blue";
        EXPECT_EQ(seen.owner, c.expectedOwner);
        EXPECT_TRUE(seen.topmost);
        // Every window of the class, not only the first, erases its background white.
        EXPECT_EQ(seen.margins, std::vector<COLORREF>(2, kWhite));
        EXPECT_FALSE(seen.mainEnabled) << "modal: the main window takes no input";
        EXPECT_TRUE(IsWindowEnabled(g_main)) << "given back afterwards";
        // No window of the class is left after ShowModal returns.
        EXPECT_EQ(FindWindowA("TollbeckInfo", nullptr), nullptr);
    }
    UnhookWindowsHookEx(hook);
    DestroyWindow(g_main);
}

} // namespace
