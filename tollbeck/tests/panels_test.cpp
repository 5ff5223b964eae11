// The Tools, WIN.INI and SYSTEM.INI tabs and the washer buttons of the real Tollbeck
// window, driven from outside.
#include "Ids.h"
#include "UiDriver.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <string>

using namespace std::chrono_literals;

namespace {

// Fixed paths of the files that the WIN.INI and SYSTEM.INI tabs show; the tests overwrite these
// files directly.
const std::string kWinIni = "C:\\windows\\win.ini";
const std::string kSystemIni = "C:\\windows\\system.ini";

// Reads the whole file in 4 KB chunks. Sharing read and write lets the file open while the program
// has it open. "<missing>" marks a file that could not be opened, and no content written by these
// tests equals it.
std::string ReadFileBytes(const std::string& path) {
    std::string text;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return "<missing>";
    }
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        text.append(buffer, got);
    }
    CloseHandle(file);
    return text;
}

void WriteFileBytes(const std::string& path, const std::string& text) {
    // Clears the read-only attribute first so that CREATE_ALWAYS can replace a file an earlier
    // test left read-only. The ASSERT returns from this helper only, not from the calling test.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
    CloseHandle(file);
}

// Process ids of running programs with this executable name.
std::vector<DWORD> ProcessesNamed(const std::string& exe) {
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
        // Compares the bare executable name case-insensitively, so "WINVER.EXE" matches
        // "winver.exe".
        if (lstrcmpiA(entry.szExeFile, exe.c_str()) == 0) {
            ids.push_back(entry.th32ProcessID);
        }
    }
    CloseHandle(snapshot);
    return ids;
}

class TollbeckPanels : public ::testing::Test {
protected:
    void SetUp() override {
        SetCurrentDirectoryA("C:\\");
        ASSERT_TRUE(program.Start(TOOLKIT_PROGRAM_TOLLBECK));
        main = program.WaitForWindow("Tollbeck");
        ASSERT_NE(main, nullptr);
        tabs = ui::Control(main, ids::tabOptimizer);
    }
    void TearDown() override { program.Close(main); }

    // Tab 1 is WIN.INI, tab 2 is SYSTEM.INI and tab 3 is Tools, as the tests below use them.
    void SelectTab(int index) {
        ui::ClickTab(tabs, index);
        // ClickTab can return before the tab has switched; waiting on the current selection lets
        // later checks see the new tab's controls.
        ASSERT_TRUE(ui::WaitFor([&] { return TabCtrl_GetCurSel(tabs) == index; }, 5s));
    }

    // Edit unlocks the panel: its caption turns to "Cancel".
    bool Unlock(HWND edit) {
        ui::Click(edit);
        // Succeeds only when the caption changes. A refused unlock leaves "Edit" on the button and
        // returns false after 5 s.
        return ui::WaitFor([&] { return ui::Text(edit) == "Cancel"; }, 5s);
    }

    // Clicks and waits for the progress window with `caption` to come and go.
    void ClickThroughProgress(int button, const std::string& caption, HWND expectedOwner) {
        ui::Click(ui::Control(main, button));
        HWND info = program.WaitForWindow(caption, 10s);
        ASSERT_NE(info, nullptr) << "no progress window \"" << caption << "\"";
        // The progress window must appear within 10 s, be owned by expectedOwner (nullptr meaning
        // unowned), and close again within 10 s.
        EXPECT_EQ(GetWindow(info, GW_OWNER), expectedOwner);
        EXPECT_TRUE(ui::WaitFor([&] { return !IsWindow(info); }, 10s));
    }

    void ExpectMessage(const std::string& title, const std::string& text) {
        HWND box = ui::WaitForDialog(program.Id(), title, 10s);
        ASSERT_NE(box, nullptr) << "no message box \"" << title << "\"";
        EXPECT_EQ(ui::MessageText(box), text);
        // Message boxes must be topmost; pressing OK lets the program carry on.
        EXPECT_TRUE((GetWindowLongA(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
        EXPECT_TRUE(ui::Answer(box, IDOK));
    }

    std::string Command() const { return ui::Text(ui::Control(main, ids::txtCommand)); }

    void SelectTool(int oneBased) {
        HWND tools = ui::Control(main, ids::lvwTools);
        // List view rows are 0-based, while tools are numbered from 1 as in the list.
        ui::SelectRow(tools, oneBased - 1);
        ASSERT_TRUE(ui::WaitFor([&] { return ui::SelectedRow(tools) == oneBased - 1; }, 5s));
    }

    ui::Program program;
    HWND main = nullptr;
    HWND tabs = nullptr;
};

TEST_F(TollbeckPanels, ToolsShowTheirCommandAndAdvancedOptionsSurviveSwitches) {
    // On the Tools tab, the first tool's command shows before any selection, and the Advanced box
    // stays hidden.
    SelectTab(3);
    HWND tools = ui::Control(main, ids::lvwTools);
    HWND advanced = ui::Control(main, ids::chkAdvanced);
    ASSERT_EQ(ui::RowCount(tools), 13);
    EXPECT_EQ(ui::RowText(tools, 2, 0), "Event Viewer");
    EXPECT_EQ(ui::RowText(tools, 2, 1),
              "Display monitoring and troubleshooting messages from windows and other programs.");
    EXPECT_EQ(Command(), "C:\\WINDOWS\\system32\\winver.exe");
    EXPECT_FALSE(IsWindowVisible(advanced));

    const std::string plain =
        "C:\\WINDOWS\\system32\\cmd.exe /k C:\\WINDOWS\\system32\\ipconfig.exe";
    // Tool 5 is the IP configuration tool and the only one that shows the Advanced box; checking
    // the box appends " /all".
    SelectTool(5);
    EXPECT_TRUE(ui::WaitFor([&] { return IsWindowVisible(advanced) != FALSE; }, 5s));
    EXPECT_EQ(Command(), plain);
    ui::Click(advanced);
    EXPECT_TRUE(ui::WaitFor([&] { return Command() == plain + " /all"; }, 5s));

    // Leaving tool 5 hides the box. The tab switch below must keep both the selected tool and its
    // command.
    SelectTool(6);
    EXPECT_TRUE(ui::WaitFor([&] { return !IsWindowVisible(advanced); }, 5s));
    EXPECT_EQ(Command(), "C:\\WINDOWS\\system32\\netsh.exe diag gui");
    SelectTab(0);
    SelectTab(3);
    EXPECT_EQ(Command(), "C:\\WINDOWS\\system32\\netsh.exe diag gui");
    // Back on tool 5, the box is still checked and " /all" is still appended, so the option
    // survives switches of both tool and tab.
    SelectTool(5);
    EXPECT_TRUE(ui::WaitFor([&] { return Command() == plain + " /all"; }, 5s));
    EXPECT_TRUE(ui::IsChecked(advanced));

    // Unchecking the box takes " /all" off again.
    ui::Click(advanced);
    EXPECT_TRUE(ui::WaitFor([&] { return Command() == plain; }, 5s));
}

TEST_F(TollbeckPanels, LaunchReportsAMissingProgramAndStartsAnExistingOne) {
    SelectTab(3);
    SelectTool(12); // System Restore: no rstrui.exe in the prefix
    ui::Click(ui::Control(main, ids::cmdLaunch));
    ExpectMessage("Tollbeck", "Cannot execute file.");
    // No progress window follows the error box.
    EXPECT_EQ(program.WaitForWindow("Opening System Restore", 300ms), nullptr);

    // No winver.exe may run beforehand, so every copy found afterwards came from this launch.
    ASSERT_TRUE(ProcessesNamed("winver.exe").empty());
    SelectTool(1);
    ClickThroughProgress(ids::cmdLaunch, "Opening About Windows", nullptr);
    std::vector<DWORD> started;
    EXPECT_TRUE(
        ui::WaitFor([&] { return !(started = ProcessesNamed("winver.exe")).empty(); }, 10s));
    // Ends each started copy and waits up to 5 s for it.
    for (DWORD id : started) {
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
        if (process != nullptr) {
            TerminateProcess(process, 0);
            WaitForSingleObject(process, 5000);
            CloseHandle(process);
        }
    }
}

TEST_F(TollbeckPanels, LaunchWithNoToolSelectedDoesNothing) {
    SelectTab(3);
    HWND tools = ui::Control(main, ids::lvwTools);
    SelectTool(1);
    ASSERT_EQ(Command(), "C:\\WINDOWS\\system32\\winver.exe");
    // A click on the blank space below the rows clears the selection; the box keeps the
    // last command.
    RECT client{};
    GetClientRect(tools, &client);
    ui::ClickAt(tools, 10, client.bottom - 3);
    ASSERT_TRUE(ui::WaitFor([&] { return ui::SelectedRow(tools) < 0; }, 5s));
    // One an earlier test started may still be on its way out.
    const std::vector<DWORD> before = ProcessesNamed("winver.exe");

    ui::Click(ui::Control(main, ids::cmdLaunch));
    // About opens only once everything posted before it has run: a launch would have shown
    // its progress window first.
    ui::Command(main, ids::mnuAbout);
    // Takes whichever window comes first: About, or a progress window whose caption starts with
    // "Opening ". Only About passes.
    HWND first = nullptr;
    ASSERT_TRUE(ui::WaitFor(
        [&] {
            first = ui::FindTopLevel(program.Id(), "About");
            if (first == nullptr) {
                first = ui::FindTopLevel(program.Id(), "Opening ");
            }
            return first != nullptr;
        },
        10s));
    EXPECT_EQ(ui::Text(first), "About");
    // Every winver.exe running now must already have been in the list taken before the click.
    for (DWORD id : ProcessesNamed("winver.exe")) {
        EXPECT_NE(std::find(before.begin(), before.end(), id), before.end()) << "started";
    }
}

TEST_F(TollbeckPanels, WasherRecycleBinAndJumpButtonsShowTheirProgressCaptions) {
    // The washer's progress window is unowned, while the recycle bin's is owned by the main
    // window.
    ClickThroughProgress(ids::cmdWash, "Clear Junk Files", nullptr);
    ClickThroughProgress(ids::cmdRecycle, "Wash Recycle Bin", main);
    // Tools that the prefix does not have: the start fails silently.
    ClickThroughProgress(ids::cmdJump(8), "System Restore", nullptr);
    ClickThroughProgress(ids::cmdJump(5), "Security Center", nullptr);
    Sleep(300);
    // The empty title asks for any dialog of the program; none may come within 200 ms after the
    // 300 ms pause.
    EXPECT_EQ(ui::WaitForDialog(program.Id(), "", 200ms), nullptr) << "nothing is reported";
    EXPECT_TRUE(program.Running());
}

TEST_F(TollbeckPanels, EditingWinIni) {
    // Bytes above 0x7F show that the text passes through the box and back unchanged.
    const std::string original = "[windows]\r\nload=\r\nrun=\r\n[fonts]\r\n\xE9\xE8=\xFC\r\n";
    WriteFileBytes(kWinIni, original);
    SelectTab(1);
    HWND text = ui::Control(main, ids::txtWin);
    HWND edit = ui::Control(main, ids::cmdEditWin);
    HWND save = ui::Control(main, ids::cmdSaveWin);
    HWND status = ui::Control(main, ids::lblStatusWin);
    // Locked state: the text matches the file, the box is read-only and Save is disabled.
    ASSERT_TRUE(ui::WaitFor([&] { return ui::Text(text) == original; }, 5s));
    EXPECT_TRUE(GetWindowLongA(text, GWL_STYLE) & ES_READONLY);
    EXPECT_FALSE(IsWindowEnabled(save));
    EXPECT_EQ(ui::Text(status), "Status: Locked");

    // Edit: unlocked, the tabs are disabled.
    ASSERT_TRUE(Unlock(edit));
    EXPECT_FALSE(IsWindowEnabled(tabs));
    EXPECT_TRUE(IsWindowEnabled(save));
    EXPECT_FALSE(GetWindowLongA(text, GWL_STYLE) & ES_READONLY);
    EXPECT_EQ(ui::Text(status), "Status: Unlocked");

    // Cancel reloads from disk.
    ui::SetText(text, "typed");
    // The file changes on disk while the panel is unlocked, so the check shows that Cancel reads
    // the file again instead of restoring the old text.
    WriteFileBytes(kWinIni, original + "[new]\r\n");
    ui::Click(edit);
    ASSERT_TRUE(ui::WaitFor([&] { return ui::Text(edit) == "Edit"; }, 5s));
    EXPECT_TRUE(ui::WaitFor([&] { return ui::Text(text) == original + "[new]\r\n"; }, 5s));
    EXPECT_TRUE(IsWindowEnabled(tabs));
    EXPECT_FALSE(IsWindowEnabled(save));

    // Save, answered No: nothing written, still unlocked with the text.
    WriteFileBytes(kWinIni, original);
    ASSERT_TRUE(Unlock(edit));
    ui::SetText(text, "[changed]\r\n");
    ui::Click(save);
    HWND question = ui::WaitForDialog(program.Id(), "Confirmation", 10s);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(ui::MessageText(question), "Are you sure you want to modify WIN.INI file?");
    ASSERT_TRUE(ui::Answer(question, IDNO));
    // The No answer writes nothing. After a short pause the file still holds the original, and the
    // typed text stays in the box.
    Sleep(200);
    EXPECT_EQ(ReadFileBytes(kWinIni), original);
    EXPECT_EQ(ui::Text(text), "[changed]\r\n");
    EXPECT_EQ(ui::Text(edit), "Cancel");
    EXPECT_FALSE(IsWindowEnabled(tabs));

    // Save, answered Yes: "Saving...", the exact text on disk, locked again.
    ui::Click(save);
    question = ui::WaitForDialog(program.Id(), "Confirmation", 10s);
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(ui::Answer(question, IDYES));
    // "Saving..." is the progress caption shown between Yes and the write.
    HWND info = program.WaitForWindow("Saving...", 10s);
    EXPECT_NE(info, nullptr);
    EXPECT_TRUE(ui::WaitFor([&] { return ui::Text(edit) == "Edit"; }, 10s));
    EXPECT_EQ(ReadFileBytes(kWinIni), "[changed]\r\n");
    EXPECT_EQ(ui::Text(text), "[changed]\r\n");
    EXPECT_TRUE(IsWindowEnabled(tabs));
    EXPECT_TRUE(GetWindowLongA(text, GWL_STYLE) & ES_READONLY);
}

TEST_F(TollbeckPanels, EscapeInTheUnlockedEditorLosesNothing) {
    WriteFileBytes(kWinIni, "[windows]\r\n");
    SelectTab(1);
    HWND panel = ui::Control(main, ids::picWin);
    HWND text = ui::Control(main, ids::txtWin);
    HWND edit = ui::Control(main, ids::cmdEditWin);
    ASSERT_TRUE(ui::WaitFor([&] { return ui::Text(text) == "[windows]\r\n"; }, 5s));
    ASSERT_TRUE(Unlock(edit));
    const std::string typed = "[windows]\r\nrun=typed\r\n";
    ui::SetText(text, typed);
    ui::PressKey(text, VK_ESCAPE);
    // A letter after it: once the letter is in the box, everything Escape set off in the
    // program's queue has run before it.
    ui::PressKey(text, 'A');
    EXPECT_TRUE(ui::WaitFor([&] { return ui::Text(text).size() == typed.size() + 1; }, 5s));
    ASSERT_TRUE(IsWindow(panel)) << "Escape closed the panel";
    EXPECT_TRUE(IsWindowVisible(panel));
    EXPECT_NE(ui::Text(text).find("run=typed"), std::string::npos);
    EXPECT_EQ(ui::Text(edit), "Cancel");
    EXPECT_FALSE(IsWindowEnabled(tabs));
    EXPECT_TRUE(program.Running());
}

TEST_F(TollbeckPanels, AFileWithANulByteCannotBeUnlocked) {
    // The box ends its text at the NUL; saving what it shows would cut the file short.
    const std::string original("[boot]\r\nx=1\0y\r\n[tail]\r\n", 23);
    WriteFileBytes(kSystemIni, original);
    SelectTab(2);
    HWND edit = ui::Control(main, ids::cmdEditSys);
    ASSERT_TRUE(ui::WaitFor(
        [&] { return ui::Text(ui::Control(main, ids::txtSys)) == "[boot]\r\nx=1"; }, 5s));
    ui::Click(edit);
    ExpectMessage("Error", "Cannot edit file: it holds a NUL character.");
    EXPECT_EQ(ui::Text(edit), "Edit");
    EXPECT_EQ(ui::Text(ui::Control(main, ids::lblStatusSys)), "Status: Locked");
    EXPECT_FALSE(IsWindowEnabled(ui::Control(main, ids::cmdSaveSys)));
    EXPECT_TRUE(IsWindowEnabled(tabs));
    EXPECT_EQ(ReadFileBytes(kSystemIni), original);
}

TEST_F(TollbeckPanels, AFileThatCannotBeReadCannotBeUnlocked) {
    // An empty box would replace the file with nothing on Save.
    const std::string original = "[boot]\r\nshell=Explorer.exe\r\n";
    WriteFileBytes(kSystemIni, original);
    // Open without leave to read, as another program may hold it.
    HANDLE held = CreateFileA(kSystemIni.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    SelectTab(2);
    HWND edit = ui::Control(main, ids::cmdEditSys);
    ASSERT_TRUE(
        ui::WaitFor([&] { return IsWindowVisible(ui::Control(main, ids::picSys)) != FALSE; }, 5s));
    // A file that cannot be read leaves the box empty.
    EXPECT_EQ(ui::Text(ui::Control(main, ids::txtSys)), "");
    ui::Click(edit);
    ExpectMessage("Error", "Cannot edit file: it cannot be read.");
    EXPECT_EQ(ui::Text(edit), "Edit");
    EXPECT_EQ(ui::Text(ui::Control(main, ids::lblStatusSys)), "Status: Locked");
    EXPECT_FALSE(IsWindowEnabled(ui::Control(main, ids::cmdSaveSys)));
    EXPECT_TRUE(IsWindowEnabled(tabs));
    CloseHandle(held);
    // The file is checked only after the handle is closed, because this test's own read shares
    // read access, which the held handle does not allow.
    EXPECT_EQ(ReadFileBytes(kSystemIni), original);
}

TEST_F(TollbeckPanels, SavingUnchangedTextKeepsTheFileByteForByte) {
    // The file has a blank line and a byte above 0x7F. Two rounds prove that saving what was
    // loaded, then loading again, changes nothing.
    const std::string original = "[boot]\r\nshell=Explorer.exe\r\n\r\n[drivers]\r\nwave=\xA7x\r\n";
    WriteFileBytes(kSystemIni, original);
    SelectTab(2);
    HWND edit = ui::Control(main, ids::cmdEditSys);
    HWND text = ui::Control(main, ids::txtSys);
    ASSERT_TRUE(ui::WaitFor([&] { return ui::Text(text) == original; }, 5s));
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(Unlock(edit));
        ui::Click(ui::Control(main, ids::cmdSaveSys));
        HWND question = ui::WaitForDialog(program.Id(), "Confirmation", 10s);
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(ui::MessageText(question), "Are you sure you want to modify SYSTEM.INI file?");
        ASSERT_TRUE(ui::Answer(question, IDYES));
        ASSERT_TRUE(ui::WaitFor([&] { return ui::Text(edit) == "Edit"; }, 10s));
        EXPECT_EQ(ReadFileBytes(kSystemIni), original) << "round " << round;
    }
}

TEST_F(TollbeckPanels, AReadOnlyFileShowsTheSaveErrorAndKeepsTheText) {
    WriteFileBytes(kWinIni, "[keep]\r\n");
    // The read-only attribute makes the write fail after Yes.
    ASSERT_TRUE(SetFileAttributesA(kWinIni.c_str(), FILE_ATTRIBUTE_READONLY));
    SelectTab(1);
    HWND edit = ui::Control(main, ids::cmdEditWin);
    HWND text = ui::Control(main, ids::txtWin);
    ASSERT_TRUE(ui::WaitFor([&] { return ui::Text(text) == "[keep]\r\n"; }, 5s));
    ASSERT_TRUE(Unlock(edit));
    ui::SetText(text, "[mine]\r\n");
    ui::Click(ui::Control(main, ids::cmdSaveWin));
    HWND question = ui::WaitForDialog(program.Id(), "Confirmation", 10s);
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(ui::Answer(question, IDYES));
    ExpectMessage("Error", "Cannot save file.");
    EXPECT_EQ(ReadFileBytes(kWinIni), "[keep]\r\n");
    EXPECT_EQ(ui::Text(text), "[mine]\r\n");
    EXPECT_EQ(ui::Text(edit), "Cancel");
    EXPECT_EQ(ui::Text(ui::Control(main, ids::lblStatusWin)), "Status: Unlocked");
    EXPECT_FALSE(IsWindowEnabled(tabs));
    // Clears the attribute again so that later writes to the file succeed.
    SetFileAttributesA(kWinIni.c_str(), FILE_ATTRIBUTE_NORMAL);

    // Exit still works while the file is unlocked, and asks nothing.
    ui::Command(main, ids::mnuExit);
    // Exit ends the program without a question, and the file keeps its old content.
    EXPECT_TRUE(program.WaitForExit(10s));
    EXPECT_EQ(ReadFileBytes(kWinIni), "[keep]\r\n");
}

TEST_F(TollbeckPanels, ClosingTheWindowWhileSavingLeavesTheFileAlone) {
    WriteFileBytes(kWinIni, "[keep]\r\n");
    SelectTab(1);
    HWND edit = ui::Control(main, ids::cmdEditWin);
    HWND text = ui::Control(main, ids::txtWin);
    ASSERT_TRUE(ui::WaitFor([&] { return ui::Text(text) == "[keep]\r\n"; }, 5s));
    ASSERT_TRUE(Unlock(edit));
    ui::Click(ui::Control(main, ids::cmdSaveWin));
    HWND question = ui::WaitForDialog(program.Id(), "Confirmation", 10s);
    ASSERT_NE(question, nullptr);
    // Yes, then a close that arrives while "Saving..." runs: the box and its text are gone
    // by the time the write would start.
    ui::Click(GetDlgItem(question, IDYES));
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(program.WaitForExit(10s));
    // The write never happened, so the file keeps its old text.
    EXPECT_EQ(ReadFileBytes(kWinIni), "[keep]\r\n");
}

TEST_F(TollbeckPanels, AMissingWinIniIsReportedEachTimeItsTabIsSelected) {
    WriteFileBytes(kWinIni, "[old]\r\n");
    SelectTab(1);
    HWND text = ui::Control(main, ids::txtWin);
    ASSERT_TRUE(ui::WaitFor([&] { return ui::Text(text) == "[old]\r\n"; }, 5s));
    // With the file moved away, opening it fails the next time tab 1 is selected.
    ASSERT_TRUE(MoveFileA(kWinIni.c_str(), "C:\\windows\\win.ini.away"));
    for (int round = 0; round < 2; ++round) {
        SelectTab(0);
        // Uses ClickTab alone because the error box comes up when the tab is selected, and it is
        // answered before the panel is checked.
        ui::ClickTab(tabs, 1);
        ExpectMessage("Error", "Cannot open file.");
        EXPECT_TRUE(
            ui::WaitFor([&] { return IsWindowVisible(ui::Control(main, ids::picWin)); }, 5s));
        EXPECT_EQ(ui::Text(text), "[old]\r\n") << "the previous text stays";
    }
    SelectTab(2);
    // Only tab 1 reports its missing file; selecting tab 2 brings up no error.
    EXPECT_EQ(ui::WaitForDialog(program.Id(), "Error", 500ms), nullptr);
    // Puts the file back for the tests that follow.
    MoveFileA("C:\\windows\\win.ini.away", kWinIni.c_str());
}

} // namespace
