// Zandock's window driven from outside, as a user would: typing, Enter, menus, closing.
#include "Ids.h"
#include "UiDriver.h"
#include "frmAbout.h"
#include "mdlConsole.h"
#include "win/Process.h"

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The test programs: paths from the build, typed quoted (the checkout may lie in a folder
// with spaces).
const std::string kChild = ui::WindowsPath(TOOLKIT_PROGRAM_ZANDOCK_CHILD);
const std::string kWindowed = ui::WindowsPath(TOOLKIT_PROGRAM_ZANDOCK_WINDOWED);
const std::string kChildCommand = ui::CommandLine(TOOLKIT_PROGRAM_ZANDOCK_CHILD);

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

struct ProcessEntry {
    DWORD id;
    DWORD parentId;
    std::string name; // of its program file, in lower case
};

std::vector<ProcessEntry> Processes() {
    std::vector<ProcessEntry> processes;
    win::UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more;
         more = Process32NextW(snapshot.Get(), &entry)) {
        std::string name = ui::Utf8(entry.szExeFile);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        processes.push_back({entry.th32ProcessID, entry.th32ParentProcessID, name});
    }
    return processes;
}

// Child processes of a process, with the name of their program file. Wine counts the
// console host of a child's console among them; it is left out.
std::vector<std::pair<DWORD, std::string>> ChildrenWithNames(DWORD parentId) {
    std::vector<std::pair<DWORD, std::string>> children;
    for (const ProcessEntry& process : Processes()) {
        if (process.parentId == parentId && process.name != "conhost.exe") {
            children.emplace_back(process.id, process.name);
        }
    }
    return children;
}

std::vector<DWORD> ChildrenOf(DWORD parentId) {
    std::vector<DWORD> ids;
    for (const auto& child : ChildrenWithNames(parentId)) {
        ids.push_back(child.first);
    }
    return ids;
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
        // For commands typed into a shell in the box: the shell expands these in UTF-16,
        // so the programs start whatever letters their folder's name has.
        SetEnvironmentVariableW(L"ZANDOCK_TEST_CHILD", ui::Wide(kChild).c_str());
        SetEnvironmentVariableW(L"ZANDOCK_TEST_WINDOWED", ui::Wide(kWindowed).c_str());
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
        ui::TypeWide(box, ui::Wide(text));
        PressEnter();
    }
    void PressEnter() { ui::PressKey(box, VK_RETURN); }
    std::string BoxText() const { return ui::Utf8(ui::WideText(box)); }
    bool WaitForText(const std::function<bool(const std::string&)>& condition,
                     ui::Duration timeout = 15s) {
        return ui::WaitFor([&] { return condition(BoxText()); }, timeout);
    }
    // Waits for the shell's prompt line ("C:\...>") at the end of the box and remembers it.
    bool WaitForPrompt() {
        return WaitForText([&](const std::string& t) {
            const std::string last = LastLine(t);
            if (!IsPromptLine(last)) {
                return false;
            }
            prompt = last;
            return true;
        });
    }
    static std::string LastLine(const std::string& text) {
        const size_t lineStart = text.rfind('\n');
        return lineStart == std::string::npos ? text : text.substr(lineStart + 1);
    }
    static bool IsPromptLine(const std::string& line) {
        return line.size() >= 4 && std::isalpha(static_cast<unsigned char>(line[0])) &&
               line[1] == ':' && line[2] == '\\' && line.back() == '>';
    }
    // Types a line into the shell and waits for its answer and the next prompt.
    bool ShellLine(const std::string& line) {
        ui::TypeWide(box, ui::Wide(line));
        const size_t typed = BoxText().size();
        PressEnter();
        return WaitForText([&](const std::string& t) {
                   return t.size() > typed && IsPromptLine(LastLine(t));
               }) &&
               WaitForPrompt();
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
    EXPECT_EQ(BoxText(), Banner());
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
            << "typed \"" << c.typed << "\", box: \"" << BoxText() << "\"";
    }
}

TEST_F(ConsoleWindow, AShellRunsInTheBoxAndTheWordsStillWork) {
    const DWORD shell = StartShell();
    ASSERT_NE(shell, 0u) << BoxText();

    TypeLine("dir");
    EXPECT_TRUE(WaitForText([&](const std::string& t) {
        return Contains(t, "Directory of") && t.ends_with("\n" + prompt);
    })) << BoxText();

    TypeLine("cls");
    EXPECT_TRUE(WaitForText([](const std::string& t) { return t.empty(); })) << BoxText();
    TypeLine("helpme");
    EXPECT_TRUE(WaitForText([](const std::string& t) {
        return t == mdlConsole::HelpText() + "\r\n";
    })) << BoxText();
    TypeLine("about");
    EXPECT_TRUE(WaitForText([](const std::string& t) {
        return t == mdlConsole::AboutText() + "\r\n";
    })) << BoxText();

    // The shell still answers.
    TypeLine("echo still here");
    EXPECT_TRUE(WaitForText([](const std::string& t) { return Contains(t, "still here\r\n"); }));
    EXPECT_TRUE(ProcessAlive(shell));
}

TEST_F(ConsoleWindow, TheBoxEmptiesPastTenThousandCharacters) {
    // Typing across the limit.
    ui::SetText(box, Filler(9990));
    ui::Type(box, std::string(20, 'y'));
    EXPECT_EQ(BoxText(), std::string(9, 'y'));

    // Output across the limit: the chunk that crossed it goes too.
    ui::SetText(box, Filler(9000) + "\r\n");
    SendMessageA(box, EM_SETSEL, 9002, 9002);
    TypeLine(kChildCommand + " burst 3000");
    EXPECT_TRUE(WaitForText([](const std::string& t) { return !Contains(t, "x"); }));
    EXPECT_LT(BoxText().size(), 10000u);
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
        << BoxText();

    // During a run it ends the command, and the window takes the next one. The box gets
    // the mark, a line end after the run's output, then the Enter that started the run.
    const DWORD shell = StartShell();
    ASSERT_NE(shell, 0u) << BoxText();
    ASSERT_EQ(SendInput(4, keys, sizeof(INPUT)), 4u);
    EXPECT_TRUE(ProcessGone(shell));
    EXPECT_TRUE(
        WaitForText([](const std::string& t) { return t.ends_with(">^C\r\n\r\n\r\n"); }, 5s))
        << BoxText();
    EXPECT_TRUE(program.Running());
    EXPECT_NE(StartShell(), 0u) << BoxText();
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
    TypeLine(kChildCommand + " tick");
    ASSERT_TRUE(WaitForText([](const std::string& t) { return Contains(t, "tick 1\r\n"); }));
    ui::Command(main, ids::about);
    HWND about = program.WaitForWindow("About");
    ASSERT_NE(about, nullptr);
    const size_t shown = BoxText().size();
    EXPECT_TRUE(WaitForText([&](const std::string& t) { return t.size() > shown + 40; }, 5s))
        << BoxText();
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

// Text of `count` letters that names its case, for lines far wider than the box.
std::string LongWord(char letter, size_t count) {
    return std::string("word") + letter + std::string(count, letter);
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST_F(ConsoleWindow, EnterTakesTheWholeLineHoweverTheBoxWrapsIt) {
    ASSERT_NE(StartShell(), 0u) << BoxText();
    // A deep folder, so that the prompt alone is wider than the box.
    const std::string folder(40, 'f');
    const std::string deep = folder + "\\" + folder + "\\" + folder + "\\" + folder;
    ASSERT_TRUE(ShellLine("cd /d \"%TEMP%\"")) << BoxText();
    ASSERT_TRUE(ShellLine("mkdir " + deep)) << BoxText();
    ASSERT_TRUE(ShellLine("cd " + deep)) << BoxText();
    ASSERT_GT(prompt.size(), 160u) << prompt;

    // At the end of the box.
    const std::string first = LongWord('a', 320);
    ASSERT_TRUE(ShellLine("echo " + first)) << BoxText();
    EXPECT_EQ(Occurrences(BoxText(), first), 2u) << "typed once, echoed once:\n" << BoxText();

    // On an earlier line, the caret at its end (its last screen row holds no ">").
    const std::wstring text = ui::Wide(BoxText());
    const size_t lineEnd = text.find(L"\r\n", text.find(ui::Wide(first)));
    ASSERT_NE(lineEnd, std::wstring::npos);
    SendMessageW(box, EM_SETSEL, lineEnd, lineEnd);
    const size_t before = BoxText().size();
    PressEnter();
    EXPECT_TRUE(WaitForText([&](const std::string& t) {
        return t.size() > before && Occurrences(t, first) == 3 && IsPromptLine(LastLine(t));
    })) << BoxText();

    // Typed in a wide box, entered after the box became narrower.
    const std::string second = LongWord('b', 320);
    ui::TypeWide(box, ui::Wide("echo " + second));
    RECT frame{};
    GetWindowRect(main, &frame);
    SetWindowPos(main, nullptr, 0, 0, (frame.right - frame.left) / 2, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PressEnter();
    EXPECT_TRUE(WaitForText([&](const std::string& t) {
        return Occurrences(t, second) == 2 && IsPromptLine(LastLine(t));
    })) << BoxText();
}

TEST_F(ConsoleWindow, NamesWithAccentsRoundTripThroughTheShell) {
    // é, ü, ß and ñ lie at different bytes in the console's page and in the ANSI page.
    ASSERT_NE(StartShell(), 0u) << BoxText();
    ASSERT_TRUE(ShellLine("cd /d \"%TEMP%\"")) << BoxText();
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"Donn\u00e9es";

    ASSERT_TRUE(ShellLine("mkdir Données")) << BoxText();
    const DWORD folderAttributes = GetFileAttributesW(folder.c_str());
    EXPECT_TRUE(folderAttributes != INVALID_FILE_ATTRIBUTES &&
                (folderAttributes & FILE_ATTRIBUTE_DIRECTORY))
        << "the folder has the name typed";
    ASSERT_TRUE(ShellLine("cd Données")) << BoxText();
    EXPECT_TRUE(prompt.ends_with("\\Données>")) << prompt;
    ASSERT_TRUE(ShellLine("echo Grüße, señor>üßñ.txt")) << BoxText();
    EXPECT_NE(GetFileAttributesW((folder + L"\\\u00fc\u00df\u00f1.txt").c_str()),
              INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(ShellLine("dir /b")) << BoxText();
    EXPECT_TRUE(Contains(BoxText(), "\r\nüßñ.txt\r\n")) << BoxText();
    ASSERT_TRUE(ShellLine("type üßñ.txt")) << BoxText();
    EXPECT_TRUE(Contains(BoxText(), "\r\nGrüße, señor\r\n")) << BoxText();
}

// Hex of the bytes of `text` in a code page.
std::string HexInCodePage(UINT codePage, const std::string& text) {
    std::string hex;
    for (const unsigned char byte : win::Narrow(ui::Wide(text), codePage)) {
        static const char kDigits[] = "0123456789ABCDEF";
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

TEST_F(ConsoleWindow, TypedLinesAndOutputUseTheCodePagesOfTheChildsConsole) {
    struct Case {
        const char* codePage; // set by the child on its console; empty: the console's own
        const char* typed;
    };
    const Case cases[] = {
        {"", "Données über Straße"},
        {"850", "Grüße øñ"},
        {"866", "Привет, мир"},
        // Written back one byte at a time: reads end inside characters.
        {"65001", "Grüße Привет € 日本"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        ui::SetText(box, "");
        TypeLine(kChildCommand + " bytes " + c.codePage);
        std::string page;
        ASSERT_TRUE(WaitForText([&](const std::string& t) {
            const size_t at = t.find("cp=");
            if (at == std::string::npos || t.find("\r\n", at) == std::string::npos) {
                return false;
            }
            page = t.substr(at + 3, t.find("\r\n", at) - at - 3);
            return true;
        })) << BoxText();
        if (c.codePage[0] != '\0') {
            EXPECT_EQ(page, c.codePage);
        }
        TypeLine(c.typed);
        const std::string hex = "hex=" + HexInCodePage(std::stoul(page), c.typed) + "\r\n";
        const std::string text = std::string("text=") + c.typed + "\r\n";
        EXPECT_TRUE(WaitForText([&](const std::string& t) {
            return Contains(t, hex) && Contains(t, text);
        })) << "expected "
            << hex << text << "box:\n"
            << BoxText();
        TypeLine("quit");
        EXPECT_TRUE(WaitForText([](const std::string& t) { return t.ends_with("\r\n\r\n"); }))
            << BoxText();
    }
}

TEST_F(ConsoleWindow, ANulByteInTheOutputDoesNotCutIt) {
    TypeLine(kChildCommand + " nul");
    EXPECT_TRUE(WaitForText([](const std::string& t) { return Contains(t, "before after\r\n"); }))
        << BoxText();
}

TEST_F(ConsoleWindow, OpenWindowsConsoleStartsTheCommandInterpreter) {
    ui::Command(main, ids::subFileOpen);
    DWORD console = 0;
    EXPECT_TRUE(ui::WaitFor([&] {
        for (const auto& [id, name] : ChildrenWithNames(program.Id())) {
            if (name == "cmd.exe" || name == "command.com") {
                console = id;
                return true;
            }
        }
        return false;
    }));
    win::UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, console));
    if (process) {
        TerminateProcess(process.Get(), 0);
    }
}

TEST_F(ConsoleWindow, TypingGoesOnInTheBoxAfterAboutAndAfterAnotherWindow) {
    // Another program's window, which Windows could activate in place of Zandock's.
    ui::OtherWindow other("Another program");
    ASSERT_NE(other.Hwnd(), nullptr);
    ASSERT_TRUE(ui::BringToFront(main));
    ui::SetText(box, "");

    ui::Command(main, ids::about);
    HWND about = program.WaitForWindow("About");
    ASSERT_NE(about, nullptr);
    ui::Click(ui::Control(about, frmAbout::cmdOK));
    ASSERT_TRUE(ui::WaitFor([&] { return !IsWindow(about); }));
    EXPECT_TRUE(ui::WaitFor([&] { return GetForegroundWindow() == main; }, 2s));
    ASSERT_TRUE(ui::PressKeys("abc"));
    EXPECT_TRUE(WaitForText([](const std::string& t) { return t == "abc"; }, 5s)) << BoxText();

    ASSERT_TRUE(ui::BringToFront(other.Hwnd()));
    ASSERT_TRUE(ui::BringToFront(main));
    ASSERT_TRUE(ui::PressKeys("def"));
    EXPECT_TRUE(WaitForText([](const std::string& t) { return t == "abcdef"; }, 5s)) << BoxText();
}

// How the window answered while something went on: its longest round trip, and whether
// it ever failed to answer within 200 ms twice in a row.
struct Answers {
    double longestMs = 0;
    int probes = 0;
    bool answered = true;
};

// Sends the window empty messages, one after another, until `done` holds and at least
// `least` has passed (what ends a run may keep the window busy after its effect shows),
// or until the window is gone.
Answers WatchAnswers(HWND window, const ui::Program& program, const std::function<bool()>& done,
                     ui::Duration least = 1500ms, ui::Duration timeout = 20s) {
    Answers answers;
    int missedInARow = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto enough = start + least;
    const auto end = start + timeout;
    while (IsWindow(window) && std::chrono::steady_clock::now() < end &&
           !(std::chrono::steady_clock::now() >= enough && done())) {
        const auto sent = std::chrono::steady_clock::now();
        DWORD_PTR result = 0;
        const LRESULT ok = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 200, &result);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent)
                .count();
        if (ok == 0 && IsWindow(window) && program.Running()) {
            if (++missedInARow >= 2) {
                answers.answered = false;
            }
        } else {
            missedInARow = 0;
        }
        if (ok != 0) {
            answers.longestMs = std::max(answers.longestMs, ms);
            ++answers.probes;
        }
        Sleep(5);
    }
    return answers;
}

HWND FindWindowByTitle(const std::string& title) {
    return FindWindowW(nullptr, ui::Wide(title).c_str());
}

DWORD WindowProcess(HWND window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId;
}

// Ends a test program that stays on a close request.
void EndProcess(DWORD processId) {
    win::UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId));
    if (process) {
        TerminateProcess(process.Get(), 0);
        WaitForSingleObject(process.Get(), 5000);
    }
}

enum class Ending { TypedExit, ControlC, FileExit, Closing };

const char* Name(Ending ending) {
    switch (ending) {
    case Ending::TypedExit:
        return "typed exit";
    case Ending::ControlC:
        return "Ctrl+C";
    case Ending::FileExit:
        return "File > Exit";
    case Ending::Closing:
        return "closing";
    }
    return "";
}

// Ends a run (or the whole program) the way a user would.
class EndingARun : public ConsoleWindow, public ::testing::WithParamInterface<Ending> {
protected:
    void End() {
        switch (GetParam()) {
        case Ending::TypedExit:
            // On a line of its own: a run that shows nothing leaves the caret on the line
            // that started it, and Enter there sends that line to the run.
            if (!BoxText().ends_with("\r\n")) {
                PressEnter();
                ASSERT_TRUE(WaitForText([](const std::string& t) { return t.ends_with("\r\n"); }));
            }
            TypeLine("exit");
            break;
        case Ending::ControlC:
            ASSERT_TRUE(ui::BringToFront(main));
            ASSERT_TRUE(ui::PressKeys("c", true));
            break;
        case Ending::FileExit:
            ui::Command(main, ids::subFileExit);
            break;
        case Ending::Closing:
            PostMessageA(main, WM_CLOSE, 0, 0);
            break;
        }
    }
    bool ProgramEnds() const { return GetParam() != Ending::ControlC; }
    void Report(const Answers& answers) {
        std::cout << "[ figures  ] " << Name(GetParam()) << ": longest round trip "
                  << answers.longestMs << " ms over " << answers.probes << " messages\n";
        EXPECT_TRUE(answers.answered) << "the window stopped answering";
    }
};

TEST_P(EndingARun, EndsTheShellAndItsConsoleChildrenButNothingWithAWindow) {
    const DWORD shell = StartShell();
    ASSERT_NE(shell, 0u) << BoxText();
    // A program with a window, started from the shell, as Notepad would be.
    const std::string title = std::string("Opened from the shell, ") + Name(GetParam());
    ASSERT_TRUE(ShellLine("\"%ZANDOCK_TEST_WINDOWED%\" \"" + title + "\"")) << BoxText();
    HWND windowed = nullptr;
    ASSERT_TRUE(ui::WaitFor([&] { return (windowed = FindWindowByTitle(title)) != nullptr; }));
    const DWORD windowedId = WindowProcess(windowed);
    // A console program in a console window of its own.
    ASSERT_TRUE(ShellLine("start \"\" \"%ZANDOCK_TEST_CHILD%\" sleep")) << BoxText();
    DWORD ownConsole = 0;
    ASSERT_TRUE(ui::WaitFor([&] {
        // The only one so far (the shell may start it through a helper of its own).
        for (const ProcessEntry& process : Processes()) {
            if (process.name == "zandock_child.exe") {
                ownConsole = process.id;
                return true;
            }
        }
        return false;
    }));
    // A console program that the shell waits for.
    TypeLine("\"%ZANDOCK_TEST_CHILD%\" sleep");
    DWORD sleeper = 0;
    ASSERT_TRUE(WaitForText([&](const std::string& t) {
        const size_t at = t.find("pid=");
        if (at == std::string::npos || t.find("\r\n", at) == std::string::npos) {
            return false;
        }
        sleeper = std::stoul(t.substr(at + 4));
        return true;
    })) << BoxText();

    End();
    Report(WatchAnswers(main, program, [&] {
        return !ProcessAlive(sleeper) && !ProcessAlive(shell) &&
               (!ProgramEnds() || !program.Running());
    }));

    EXPECT_TRUE(ProcessGone(sleeper)) << BoxText();
    EXPECT_TRUE(ProcessGone(shell));
    if (ProgramEnds()) {
        EXPECT_TRUE(program.WaitForExit(10s));
        EXPECT_EQ(program.ExitCode(), 0u);
    } else {
        EXPECT_TRUE(program.Running());
        EXPECT_NE(StartShell(), 0u) << "the window takes the next command\n" << BoxText();
    }
    EXPECT_TRUE(ProcessAlive(windowedId));
    EXPECT_EQ(ui::Utf8(ui::WideText(windowed)), title) << "it was not even asked to close";
    PostMessageW(windowed, WM_CLOSE, 0, 0);
    EXPECT_TRUE(ProcessGone(windowedId));
    EXPECT_TRUE(ProcessAlive(ownConsole)) << "its console window is the user's";
    EndProcess(ownConsole);
}

// File > Exit takes the same way as closing.
class EndingADirectRun : public EndingARun {};

TEST_P(EndingADirectRun, AsksTheProgramWithAWindowToCloseAndLeavesItThere) {
    const std::string title = std::string("Started directly, ") + Name(GetParam());
    TypeLine(ui::CommandLine(TOOLKIT_PROGRAM_ZANDOCK_WINDOWED, {title, "stay"}));
    HWND windowed = nullptr;
    ASSERT_TRUE(ui::WaitFor([&] { return (windowed = FindWindowByTitle(title)) != nullptr; }));
    const DWORD windowedId = WindowProcess(windowed);

    End();
    const std::string asked = title + " (close asked)";
    Report(WatchAnswers(main, program, [&] {
        return ui::Utf8(ui::WideText(windowed)) == asked && (!ProgramEnds() || !program.Running());
    }));

    EXPECT_EQ(ui::Utf8(ui::WideText(windowed)), asked);
    if (ProgramEnds()) {
        EXPECT_TRUE(program.WaitForExit(10s));
    } else {
        TypeLine(kChildCommand + " burst 10");
        EXPECT_TRUE(WaitForText([](const std::string& t) { return Contains(t, "line 0 "); }))
            << "the window takes the next command\n"
            << BoxText();
    }
    // It chose to stay, and nothing ended it.
    win::UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, windowedId));
    ASSERT_TRUE(process);
    EXPECT_EQ(WaitForSingleObject(process.Get(), 2000), static_cast<DWORD>(WAIT_TIMEOUT));
    EndProcess(windowedId);
}

INSTANTIATE_TEST_SUITE_P(TypedExitControlCFileExitAndClosing, EndingARun,
                         ::testing::Values(Ending::TypedExit, Ending::ControlC, Ending::FileExit,
                                           Ending::Closing));
INSTANTIATE_TEST_SUITE_P(TypedExitControlCAndClosing, EndingADirectRun,
                         ::testing::Values(Ending::TypedExit, Ending::ControlC, Ending::Closing));

} // namespace
