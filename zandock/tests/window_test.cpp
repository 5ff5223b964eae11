// Zandock's window driven from outside, as a user would: typing, Enter, menus, closing.
#include "Ids.h"
#include "UiDriver.h"
#include "frmAbout.h"
#include "mdlConsole.h"

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The child's path, quoted, in the code page Zandock's command lines use.
std::string ChildPath() {
    return ui::Ansi(ui::CommandLine(TOOLKIT_PROGRAM_ZANDOCK_CHILD));
}

std::string Banner() {
    std::string text;
    for (const char* line : mdlConsole::kBanner) {
        text += line;
    }
    return text;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::vector<DWORD> ChildrenOf(DWORD parentId) {
    std::vector<DWORD> children;
    win::UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot.Get(), &entry); more;
         more = Process32Next(snapshot.Get(), &entry)) {
        if (entry.th32ParentProcessID == parentId) {
            children.push_back(entry.th32ProcessID);
        }
    }
    return children;
}

bool ProcessAlive(DWORD processId) {
    win::UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, processId));
    return process && WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT;
}

// Text of `size` characters in lines of x's (one long wrapped line is slow to edit).
std::string Filler(size_t size) {
    std::string text;
    while (text.size() < size) {
        text += std::string(78, 'x') + "\r\n";
    }
    text.resize(size);
    return text;
}

bool ProcessGone(DWORD processId) {
    win::UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, processId));
    return !process || WaitForSingleObject(process.Get(), 5000) == WAIT_OBJECT_0;
}

class ConsoleWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(program.Start(TOOLKIT_PROGRAM_ZANDOCK));
        main = program.WaitForWindow("Zandock");
        ASSERT_NE(main, nullptr);
        box = ui::Control(main, ids::tConsole);
        ASSERT_NE(box, nullptr);
    }
    void TearDown() override { program.Close(main); }

    // Types at the caret and presses Enter (posted: a command that starts runs nested in
    // the key's handler until it ends).
    void TypeLine(const std::string& text) {
        ui::Type(box, text);
        PressEnter();
    }
    void PressEnter() { ui::PressKey(box, VK_RETURN); }
    bool WaitForText(const std::function<bool(const std::string&)>& condition,
                     ui::Duration timeout = 15s) {
        return ui::WaitFor([&] { return condition(ui::Text(box)); }, timeout);
    }
    // Waits for the shell's prompt line at the end of the box and remembers it.
    bool WaitForPrompt() {
        return WaitForText([&](const std::string& t) {
            const size_t lineStart = t.rfind('\n');
            if (t.empty() || t.back() != '>' || lineStart == std::string::npos) {
                return false;
            }
            prompt = t.substr(lineStart + 1);
            return true;
        });
    }
    // Starts a shell in the window and gives its process id.
    DWORD StartShell() {
        TypeLine("cmd");
        if (!WaitForPrompt()) {
            return 0;
        }
        const std::vector<DWORD> children = ChildrenOf(program.Id());
        return children.size() == 1 ? children.front() : 0;
    }

    ui::Program program;
    HWND main = nullptr;
    HWND box = nullptr;
    std::string prompt;
};

TEST_F(ConsoleWindow, OpensWithTheBannerOnTopInAFixedFrame) {
    EXPECT_EQ(ui::Text(box), Banner());
    EXPECT_TRUE(ui::IsTopmost(main));
    const LONG style = GetWindowLongA(main, GWL_STYLE);
    EXPECT_FALSE(style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX | WS_THICKFRAME));
    const LONG boxStyle = GetWindowLongA(box, GWL_STYLE);
    EXPECT_TRUE(boxStyle & ES_MULTILINE);
    EXPECT_TRUE(boxStyle & WS_VSCROLL);
    RECT client{}, boxRect{};
    GetClientRect(main, &client);
    GetWindowRect(box, &boxRect);
    EXPECT_EQ(boxRect.right - boxRect.left, client.right);
    EXPECT_EQ(boxRect.bottom - boxRect.top, client.bottom);

    // The box has the focus, with a block caret.
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    const DWORD thread = GetWindowThreadProcessId(main, nullptr);
    EXPECT_TRUE(ui::WaitFor([&] {
        return GetGUIThreadInfo(thread, &gui) && gui.hwndFocus == box && gui.hwndCaret == box;
    }));
    EXPECT_EQ(gui.rcCaret.right - gui.rcCaret.left, 6);
    EXPECT_EQ(gui.rcCaret.bottom - gui.rcCaret.top, 8);

    // Escape is a key like any other here: it does not close the window.
    ui::PressKey(box, VK_ESCAPE);
    EXPECT_FALSE(program.WaitForExit(1s));
    EXPECT_TRUE(IsWindow(main));
}

TEST_F(ConsoleWindow, WordsOfItsOwnAndCommandsThatNameNoProgram) {
    const std::string notRecognized = std::string("\r\n") + mdlConsole::kNotRecognized + "\r\n";
    struct Case {
        const char* typed;
        std::string expected; // the whole box afterwards, typed line included
        std::string before = "";
        int caret = -1; // where the caret stands before typing; -1: at the end
    };
    const Case cases[] = {
        {"CLS", ""},
        {"cls ", "cls " + notRecognized + "\r\n"},
        {"dir", "dir" + notRecognized + "\r\n"},
        {"C:\\>helpme", mdlConsole::HelpText() + "\r\n"},
        {"C:\\> helpme", "C:\\> helpme" + notRecognized + "\r\n"},
        {"about", mdlConsole::AboutText() + "\r\n"},
        {"   ", "   "},
        // Enter on an earlier line takes its line end's CR along: no word matches there.
        {"", "cls\r\nabc" + notRecognized + "\r\n", "cls\r\nabc", 0},
    };
    for (const Case& c : cases) {
        ui::SetText(box, c.before);
        const int caret = c.caret >= 0 ? c.caret : static_cast<int>(c.before.size());
        SendMessageA(box, EM_SETSEL, caret, caret);
        TypeLine(c.typed);
        EXPECT_TRUE(WaitForText([&](const std::string& t) { return t == c.expected; }, 5s))
            << "typed \"" << c.typed << "\", box: \"" << ui::Text(box) << "\"";
    }
}

TEST_F(ConsoleWindow, AShellRunsInTheBoxAndTheWordsStillWork) {
    const DWORD shell = StartShell();
    ASSERT_NE(shell, 0u) << ui::Text(box);

    TypeLine("dir");
    EXPECT_TRUE(WaitForText([&](const std::string& t) {
        return Contains(t, "Directory of") && t.ends_with("\n" + prompt);
    })) << ui::Text(box);

    TypeLine("cls");
    EXPECT_TRUE(WaitForText([](const std::string& t) { return t.empty(); })) << ui::Text(box);
    TypeLine("helpme");
    EXPECT_TRUE(WaitForText([](const std::string& t) {
        return t == mdlConsole::HelpText() + "\r\n";
    })) << ui::Text(box);
    TypeLine("about");
    EXPECT_TRUE(WaitForText([](const std::string& t) {
        return t == mdlConsole::AboutText() + "\r\n";
    })) << ui::Text(box);

    // The shell still answers.
    TypeLine("echo still here");
    EXPECT_TRUE(WaitForText([](const std::string& t) { return Contains(t, "still here\r\n"); }));
    EXPECT_TRUE(ProcessAlive(shell));
}

TEST_F(ConsoleWindow, TheBoxEmptiesPastTenThousandCharacters) {
    // Typing across the limit.
    ui::SetText(box, Filler(9990));
    ui::Type(box, std::string(20, 'y'));
    EXPECT_EQ(ui::Text(box), std::string(9, 'y'));

    // Output across the limit: the chunk that crossed it goes too.
    ui::SetText(box, Filler(9000) + "\r\n");
    SendMessageA(box, EM_SETSEL, 9002, 9002);
    TypeLine(ChildPath() + " burst 3000");
    EXPECT_TRUE(WaitForText([](const std::string& t) { return !Contains(t, "x"); }));
    EXPECT_LT(ui::Text(box).size(), 10000u);
}

TEST_F(ConsoleWindow, ControlCAddsAMarkAndEndsARunningCommand) {
    ui::SetText(box, "abc");
    SetForegroundWindow(main);
    ASSERT_TRUE(ui::WaitFor([&] { return GetForegroundWindow() == main; }, 5s));
    INPUT keys[4] = {};
    for (INPUT& key : keys) {
        key.type = INPUT_KEYBOARD;
    }
    keys[0].ki.wVk = VK_CONTROL;
    keys[1].ki.wVk = 'C';
    keys[2].ki.wVk = 'C';
    keys[2].ki.dwFlags = KEYEVENTF_KEYUP;
    keys[3].ki.wVk = VK_CONTROL;
    keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(4, keys, sizeof(INPUT)), 4u);
    EXPECT_TRUE(WaitForText([](const std::string& t) { return t == "abc^C\r\n"; }, 5s))
        << ui::Text(box);

    // During a run it ends the command, and the window takes the next one. The box gets
    // the mark, a line end after the run's output, then the Enter that started the run.
    const DWORD shell = StartShell();
    ASSERT_NE(shell, 0u) << ui::Text(box);
    ASSERT_EQ(SendInput(4, keys, sizeof(INPUT)), 4u);
    EXPECT_TRUE(ProcessGone(shell));
    EXPECT_TRUE(
        WaitForText([](const std::string& t) { return t.ends_with(">^C\r\n\r\n\r\n"); }, 5s))
        << ui::Text(box);
    EXPECT_TRUE(program.Running());
    EXPECT_NE(StartShell(), 0u) << ui::Text(box);
}

TEST_F(ConsoleWindow, AboutShowsItsFixedVersionOverTheWindow) {
    ui::Command(main, ids::about);
    HWND about = program.WaitForWindow("About");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(ui::Text(ui::Control(about, frmAbout::lblProduct)), "Zandock");
    EXPECT_EQ(ui::Text(ui::Control(about, frmAbout::lblVersion)), "Version: 1.0.0");
    EXPECT_TRUE(ui::IsTopmost(about));
    EXPECT_EQ(GetWindow(about, GW_OWNER), main);
    ui::Click(ui::Control(about, frmAbout::cmdOK));
    EXPECT_TRUE(ui::WaitFor([&] { return !IsWindow(about); }));
}

TEST_F(ConsoleWindow, OutputKeepsComingWhileAboutIsOpenDuringARun) {
    TypeLine(ChildPath() + " tick");
    ASSERT_TRUE(WaitForText([](const std::string& t) { return Contains(t, "tick 1\r\n"); }));
    ui::Command(main, ids::about);
    HWND about = program.WaitForWindow("About");
    ASSERT_NE(about, nullptr);
    const size_t shown = ui::Text(box).size();
    EXPECT_TRUE(WaitForText([&](const std::string& t) { return t.size() > shown + 40; }, 5s))
        << ui::Text(box);
    EXPECT_TRUE(IsWindow(about));
    ui::Click(ui::Control(about, frmAbout::cmdOK));
    EXPECT_TRUE(ui::WaitFor([&] { return !IsWindow(about); }));
}

TEST_F(ConsoleWindow, ASecondCopyEndsWithoutAWindow) {
    ui::Program second;
    ASSERT_TRUE(second.Start(TOOLKIT_PROGRAM_ZANDOCK));
    EXPECT_TRUE(second.WaitForExit(10s));
    EXPECT_EQ(second.ExitCode(), 0u);
    EXPECT_TRUE(program.Running());
}

// Each way out ends the program and the shell running in it.
class Leaving : public ConsoleWindow, public ::testing::WithParamInterface<int> {};

TEST_P(Leaving, EndsTheProgramAndLeavesNoChildRunning) {
    const DWORD shell = StartShell();
    ASSERT_NE(shell, 0u) << ui::Text(box);
    switch (GetParam()) {
    case 0:
        TypeLine("exit");
        break;
    case 1:
        ui::Command(main, ids::subFileExit);
        break;
    default:
        PostMessageA(main, WM_CLOSE, 0, 0);
        break;
    }
    EXPECT_TRUE(program.WaitForExit(10s));
    EXPECT_EQ(program.ExitCode(), 0u);
    EXPECT_TRUE(ProcessGone(shell));
}

INSTANTIATE_TEST_SUITE_P(TypedExitMenuExitAndClosing, Leaving, ::testing::Values(0, 1, 2));

} // namespace
