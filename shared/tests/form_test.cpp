// mdlForm with real files, real windows and a real list view.
#include "Processes.h"
#include "UiDriver.h"
#include "mdlForm.h"
#include "win/Layout.h"
#include "win/ListView.h"
#include "win/Process.h"
#include "win/Ui.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace mdlForm;

// The API gives the folder without a trailing backslash, so the expectations below add one.
std::string WindowsDir() {
    char buffer[MAX_PATH] = {};
    GetWindowsDirectoryA(buffer, MAX_PATH);
    return buffer;
}

TEST(GetSpecialDirectory, KnownKeysInAnyCaseAndOthers) {
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    EXPECT_EQ(GetSpecialDirectory("windows"), WindowsDir() + "\\");
    EXPECT_EQ(GetSpecialDirectory("WINDOWS"), WindowsDir() + "\\");
    EXPECT_EQ(GetSpecialDirectory("System32"), std::string(system) + "\\");
    // Unknown keys such as "temp" and the empty key both give a lone backslash.
    EXPECT_EQ(GetSpecialDirectory("temp"), "\\");
    EXPECT_EQ(GetSpecialDirectory(""), "\\");
}

TEST(ExpandSystemPath, Cases) {
    const std::string win = WindowsDir() + "\\";
    struct Case {
        std::string in, out;
    } cases[] = {
        {"\\??\\C:\\a\\b.exe", "C:\\a\\b.exe"},
        {"\\\\?\\C:\\a.exe -x", "C:\\a.exe -x"},
        {"\\SystemRoot\\System32\\x.exe", win + "System32\\x.exe"},
        {"%SystemRoot%\\system32\\y.exe", win + "system32\\y.exe"},
        {"%SYSTEMROOT%\\a %systemroot%\\b", win + "a " + win + "b"},
        {"\\\\server\\share\\p.exe", "\\server\\share\\p.exe"},
        {"C:\\plain\\path.exe /s", "C:\\plain\\path.exe /s"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExpandSystemPath(c.in), c.out) << c.in;
    }
}

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        // The process id in the name keeps parallel runs apart, and removing first clears what an
        // earlier run with the same id left behind.
        root = fs::path(temp) / ("form-test-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // Make creates the parent folders and a one-byte file, and returns the full path.
    std::string Make(const std::string& relative) {
        const fs::path p = root / relative;
        fs::create_directories(p.parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // any test looks at it.
        std::ofstream(p) << "x";
        return p.string();
    }
    std::string Dir(const std::string& relative) {
        const fs::path p = root / relative;
        fs::create_directories(p);
        return p.string();
    }
    fs::path root;
};

TEST_F(TempFolder, IsExistingFile) {
    EXPECT_TRUE(IsExistingFile(Make("a.exe")));
    // A path that names a folder is not a file.
    EXPECT_FALSE(IsExistingFile(Dir("folder")));
    EXPECT_FALSE(IsExistingFile((root / "nothing.exe").string()));
}

TEST_F(TempFolder, ExtractProgramPath) {
    const std::string program = Make("Program Files\\App\\app.exe");
    const std::string base = root.string();
    // With quotes, the text inside them is the program and everything after is dropped.
    EXPECT_EQ(ExtractProgramPath("\"" + program + "\" /start -x"), program);
    // Without quotes, the leading part up to a space must name an existing file.
    EXPECT_EQ(ExtractProgramPath(program + " /start"), program);
    // A leading part that names no file gives an empty result.
    EXPECT_EQ(ExtractProgramPath(base + "\\missing.exe /x"), "");
    // A leading part that names a directory does not count.
    EXPECT_EQ(ExtractProgramPath(base + "\\Program Files"), "");
    // Both "...\Program" (a file) and the program under "...\Program Files" lead the
    // command: the shorter one wins.
    const std::string shadow = Make("Program");
    EXPECT_EQ(ExtractProgramPath(program + " /start"), shadow);
}

TEST(SetAlwaysOnTop, SetsAndClearsWithoutMoving) {
    HWND w = CreateWindowExA(0, "STATIC", "t", WS_POPUP | WS_VISIBLE, 10, 20, 100, 50, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    RECT before{}, after{};
    GetWindowRect(w, &before);
    SetAlwaysOnTop(w, 1);
    EXPECT_TRUE(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SetAlwaysOnTop(w, 0);
    EXPECT_FALSE(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
    GetWindowRect(w, &after);
    // The rectangle from 10,20 to 110,70 must be unchanged after both calls.
    EXPECT_TRUE(EqualRect(&before, &after));
    DestroyWindow(w);
}

class ListViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The list view class must be registered before WC_LISTVIEWA can be created.
        win::RegisterCommonControls();
        parent = CreateWindowExA(0, "STATIC", "p", WS_POPUP | WS_VISIBLE, 0, 0, 600, 300, nullptr,
                                 nullptr, nullptr, nullptr);
        lv = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 600,
                             300, parent, nullptr, nullptr, nullptr);
        ASSERT_NE(lv, nullptr);
        // Both columns start 50 pixels wide, so auto-sizing has room to widen them.
        win::lv::AddColumn(lv, "Name", 50);
        win::lv::AddColumn(lv, "Command", 50);
    }
    void TearDown() override { DestroyWindow(parent); }
    HWND parent = nullptr;
    HWND lv = nullptr;
};

TEST_F(ListViewFixture, AutoSizeColumnsFollowsTheWidestItem) {
    AutoSizeColumns(lv);
    // The width with only the headers is the baseline for the next check.
    const int emptyWidth = win::lv::ColumnWidth(lv, 1);
    win::lv::AddRow(lv, {"a", "a much longer command line than the header"});
    // The 2 names the second column (index 1): the argument counts from one, as the check on
    // column 0 below shows.
    AutoSizeColumns(lv, 2);
    EXPECT_GT(win::lv::ColumnWidth(lv, 1), emptyWidth);
    const int first = win::lv::ColumnWidth(lv, 0);
    win::lv::SetText(lv, 0, 0, "a considerably wider first item");
    AutoSizeColumns(lv, 2);
    EXPECT_EQ(win::lv::ColumnWidth(lv, 0), first) << "only the named column";
    // With no column named, every column is sized.
    AutoSizeColumns(lv);
    EXPECT_GT(win::lv::ColumnWidth(lv, 0), first);
}

TEST_F(ListViewFixture, LocateInExplorerStartsNothingWithoutAPath) {
    // LocateInExplorer returns 0 when it starts nothing.
    EXPECT_EQ(LocateInExplorer(lv, 1, 1), 0u) << "no selected row";
    win::lv::AddRow(lv, {"entry", ""});
    win::lv::Select(lv, 0);
    EXPECT_EQ(LocateInExplorer(lv, 1, 1), 0u) << "empty column text";
}

// Windows' own Explorer, by its full path, with the row's path quoted (a comma would end it
// early) and read wide (a name outside the code page would reach Explorer as "?").
TEST_F(ListViewFixture, LocateInExplorerStartsWindowsExplorerOnTheSelectedPath) {
    const std::wstring explorer = win::InWindowsFolder(L"explorer.exe");
    // The paths are a real file, one with a comma and a space, and one with Greek and Japanese
    // characters.
    const std::wstring paths[] = {
        win::InWindowsFolder(L"win.ini"),
        L"C:\\a,b\\c d.exe",
        L"C:\\\u03b1\u03c1\u03c7\u03b5\u03af\u03b1\\\u65e5\u672c.exe",
    };
    win::lv::AddRow(lv, {"entry", ""});
    win::lv::Select(lv, 0);
    for (const std::wstring& path : paths) {
        // The text is set through the wide message so that characters outside the code page reach
        // the list view intact.
        LVITEMW item{};
        item.iSubItem = 1;
        item.pszText = const_cast<wchar_t*>(path.c_str());
        SendMessageW(lv, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
        const DWORD pid = LocateInExplorer(lv, 1, 1);
        ASSERT_NE(pid, 0u);
        std::vector<ui::ChildProcess> started;
        // WaitFor polls until the started Explorer shows up as a child of this process and its
        // command line can be read.
        ASSERT_TRUE(ui::WaitFor([&] {
            started = ui::ChildrenOf(GetCurrentProcessId(), L"explorer.exe");
            // Only the process whose id LocateInExplorer returned is kept.
            std::erase_if(started, [&](const ui::ChildProcess& c) { return c.id != pid; });
            return !started.empty() && !started[0].commandLine.empty();
        }));
        // Wine runs its Explorer from the System folder also for the Windows folder's.
        EXPECT_TRUE(ui::SamePath(started[0].image, explorer) ||
                    ui::SamePath(started[0].image, win::InSystemFolder(L"explorer.exe")));
        // The expected line is "<explorer>" /select,"<path>".
        std::wstring expected = L"\"" + explorer;
        expected.append(L"\" /select,\"").append(path).append(L"\"");
        EXPECT_EQ(started[0].commandLine, expected);
        // Each Explorer is ended and waited on for up to 5 seconds, so it outlives neither its
        // iteration nor the test.
        TerminateProcess(started[0].process.Get(), 0);
        WaitForSingleObject(started[0].process.Get(), 5000);
    }
}

TEST(ShellOpen, ReportsTheShellsResult) {
    // The shell reports failure with a value of 32 or less, and ShellOpen passes that value on.
    EXPECT_LE(ShellOpen(nullptr, "Z:\\no\\such\\program-here.exe"), 32);
}

} // namespace
