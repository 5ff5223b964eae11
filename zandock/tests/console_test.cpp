// The console bridge against real child processes and pipes under Wine.
#include "NestedActions.h"
#include "OutputDecoder.h"
#include "clsConsole.h"
#include "clsKillProcess.h"
#include "UiDriver.h"
#include "win/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

// The test programs' command lines: paths from the build, quoted (the checkout may lie in
// a folder with spaces), in UTF-8 as the bridge takes them.
std::string ChildPath() {
    return ui::CommandLine(TOOLKIT_PROGRAM_ZANDOCK_CHILD);
}

std::string WindowedPath() {
    return ui::CommandLine(TOOLKIT_PROGRAM_ZANDOCK_WINDOWED);
}

// Every event of one object, in order, with the object's Ready when it was raised.
struct Recorder {
    explicit Recorder(clsConsole& console) : console(console) {
        console.GotData = [this](const std::string& data) {
            received += data;
            if (onData) {
                onData(data);
            }
        };
        console.Complete = [this] { Note("Complete"); };
        console.CancelSuccess = [this] { Note("CancelSuccess"); };
        console.CancelFail = [this] { Note("CancelFail"); };
        console.Error = [this](short number, const std::string& text) {
            events.push_back("Error " + std::to_string(number) + " " + text);
        };
    }
    void Note(const std::string& event) {
        events.push_back(event + (console.Ready() ? " (ready)" : " (busy)"));
    }

    clsConsole& console;
    std::vector<std::string> events;
    std::string received;
    std::function<void(const std::string&)> onData;
};

// The process id of the sleeping child once its whole "pid=" line has arrived; else 0.
DWORD SleeperIn(const std::string& output) {
    const size_t at = output.find("pid=");
    if (at == std::string::npos || output.find("\r\n", at) == std::string::npos) {
        return 0;
    }
    return std::stoul(output.substr(at + 4));
}

bool WaitFor(const std::function<bool()>& condition) {
    for (int tries = 0; tries < 500; ++tries) {
        if (condition()) {
            return true;
        }
        Sleep(20);
    }
    return false;
}

bool ProcessGone(DWORD processId) {
    win::UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, processId));
    return !process || WaitForSingleObject(process.Get(), 5000) == WAIT_OBJECT_0;
}

TEST(ConsoleBridge, RefusalsAndFailuresWhileIdleComeAsErrorEvents) {
    clsConsole console;
    Recorder log(console);

    EXPECT_TRUE(console.Ready());
    EXPECT_EQ(console.ExecuteCommand(""), "") << "nothing given, nothing stored";
    // Words that name no program file; dir is built into cmd.
    EXPECT_EQ(console.ExecuteCommand("dir"), "");
    EXPECT_EQ(console.ExecuteCommand("zandock-no-such-program"), "");
    console.Cancel();
    EXPECT_EQ(console.WriteData("dir"), -1) << "outside a run the write must fail";
    EXPECT_TRUE(console.Ready());

    const std::vector<std::string> expected = {
        "Error 401 Command Line empty.",
        "Error 406 CreateProcess failed.",
        "Error 406 CreateProcess failed.",
        "Error 402 Not processing a command to cancel.",
    };
    EXPECT_EQ(log.events, expected);
    EXPECT_EQ(console.CommandLine(), "zandock-no-such-program");
    EXPECT_EQ(console.Version(), "Zandock For Marrowby v1.0");
}

TEST(ConsoleBridge, DuringARunItRefusesNewWorkTakesInputAndCompletesReady) {
    clsConsole console;
    Recorder log(console);
    NestedActions nested;
    console.CommandLine(ChildPath() + " echo");

    std::string nestedResult = "untouched";
    int32_t written = 0;
    nested.Post([&] {
        nestedResult = console.ExecuteCommand("cmd");
        console.CommandLine("something else");
        written = console.WriteData("dir");
    });
    // The echo child answers "dir"; then "quit" ends it.
    log.onData = [&](const std::string&) {
        if (log.received.find("dir\r\n") != std::string::npos) {
            console.WriteData("quit");
        }
    };
    const std::string output = console.ExecuteCommand(""); // the stored command line

    EXPECT_EQ(nestedResult, "");
    EXPECT_EQ(written, 3) << "five bytes went out; the line end is not counted";
    EXPECT_EQ(output, "dir\r\n");
    EXPECT_EQ(log.received, output);
    EXPECT_EQ(console.OutputText(), output);
    EXPECT_EQ(console.CommandLine(), ChildPath() + " echo") << "the old text is kept";
    const std::vector<std::string> expected = {
        "Error 400 Not ready to process another command.",
        "Error 402 Not ready to change settings.",
        "Complete (ready)",
    };
    EXPECT_EQ(log.events, expected);
    EXPECT_EQ(console.WriteData("dir"), -1) << "the run is over";
}

TEST(ConsoleBridge, AShellTakesLinesAndItsOutputArrives) {
    clsConsole console;
    Recorder log(console);
    NestedActions nested;
    bool exitSent = false;
    nested.Post([&] { EXPECT_EQ(console.WriteData("echo hello"), 10); });
    // Wine's cmd drops what follows the first line of a read from a pipe, so the next
    // line goes in once the first has been answered, as a user would type it.
    log.onData = [&](const std::string&) {
        if (log.received.find("hello") != std::string::npos && !exitSent) {
            exitSent = true;
            EXPECT_EQ(console.WriteData("exit"), 4);
        }
    };
    const std::string output = console.ExecuteCommand("cmd");

    EXPECT_NE(output.find("hello"), std::string::npos) << output;
    EXPECT_EQ(log.received, output);
    EXPECT_EQ(log.events, std::vector<std::string>{"Complete (ready)"});
    EXPECT_TRUE(console.Ready());
}

TEST(ConsoleBridge, WhatAChildWritesJustBeforeItEndsIsNotLost) {
    // Sizes around the read buffer and well past the pipe's own buffer.
    for (const size_t size : {size_t{1}, size_t{4096}, size_t{4097}, size_t{300000}}) {
        clsConsole console;
        Recorder log(console);
        const std::string output =
            console.ExecuteCommand(ChildPath() + " burst " + std::to_string(size));
        EXPECT_EQ(output.size(), size);
        EXPECT_EQ(log.received, output);
        EXPECT_EQ(output.substr(0, std::min<size_t>(size, 7)),
                  std::string("line 0 ").substr(0, std::min<size_t>(size, 7)));
        EXPECT_EQ(log.events, std::vector<std::string>{"Complete (ready)"}) << size;
    }
}

TEST(ConsoleBridge, AChildThatNeverReadsItsInputDoesNotHoldUpTheWriter) {
    clsConsole console;
    Recorder log(console);
    std::vector<int32_t> results;
    log.onData = [&](const std::string&) {
        if (!results.empty() || log.received.find("pid=") == std::string::npos) {
            return;
        }
        // The sleeping child reads nothing: its input pipe fills, and then every write
        // fails at once instead of waiting for room.
        const std::string line(998, 'x');
        while (results.size() < 200 && (results.empty() || results.back() != -1)) {
            results.push_back(console.WriteData(line));
        }
        results.push_back(console.WriteData(line));
        console.Cancel();
    };
    console.ExecuteCommand(ChildPath() + " sleep");

    ASSERT_GE(results.size(), 3u);
    EXPECT_EQ(results.front(), 998) << "a line goes in whole while there is room";
    EXPECT_GE(std::count(results.begin(), results.end(), 998), 16) << "room for typed-ahead lines";
    EXPECT_EQ(results[results.size() - 2], -1) << "the pipe filled up";
    EXPECT_EQ(results.back(), -1) << "and stays full";
    EXPECT_EQ(log.events, std::vector<std::string>{"CancelFail (ready)"});
}

TEST(ConsoleBridge, AnOwnerCanKeepOnlyTheTailOfTheOutput) {
    clsConsole console;
    Recorder log(console);
    console.KeepOutput(10000);
    const std::string output = console.ExecuteCommand(ChildPath() + " burst 300000");

    ASSERT_EQ(log.received.size(), 300000u) << "every chunk still reaches the owner";
    EXPECT_EQ(output, log.received.substr(300000 - 10000));
    EXPECT_EQ(console.OutputText(), output);
}

TEST(ConsoleBridge, CancelEndsTheRunAndEverythingTheChildStarted) {
    clsConsole console;
    Recorder log(console);
    DWORD shellId = 0;
    DWORD sleeperId = 0;
    log.onData = [&](const std::string&) {
        if (sleeperId == 0 && (sleeperId = SleeperIn(log.received)) != 0) {
            shellId = console.ChildProcessId();
            console.Cancel();
        }
    };
    // cmd starts the sleeper and waits for it: the sleeper is the shell's child.
    const std::string output = console.ExecuteCommand("cmd /c " + ChildPath() + " sleep");

    ASSERT_NE(sleeperId, 0u) << output;
    // The shell owns no window, so it could not be asked to close.
    EXPECT_EQ(log.events, std::vector<std::string>{"CancelFail (ready)"});
    EXPECT_TRUE(ProcessGone(shellId));
    EXPECT_TRUE(ProcessGone(sleeperId));
    EXPECT_EQ(console.ChildProcessId(), 0u);
}

TEST(ConsoleBridge, CancelAsksAChildWithAWindowToClose) {
    clsConsole console;
    Recorder log(console);
    DWORD childId = 0;
    clsKillProcess probe;
    bool windowSeen = false;
    log.onData = [&](const std::string&) {
        if (childId == 0 && log.received.find("ready") != std::string::npos) {
            childId = console.ChildProcessId();
            windowSeen = probe.PIDInUse(childId);
            console.Cancel();
        }
    };
    console.ExecuteCommand(ChildPath() + " window");

    EXPECT_TRUE(windowSeen);
    EXPECT_EQ(log.events, std::vector<std::string>{"CancelSuccess (ready)"});
    EXPECT_TRUE(ProcessGone(childId));
    EXPECT_FALSE(probe.PIDInUse(childId));
}

TEST(ConsoleBridge, ARunThatEndsTakesItsConsoleChildrenAlongButNotProgramsWithAWindow) {
    clsConsole console;
    Recorder log(console);
    // The shell starts a console program in the background and a program with a window,
    // one line after the other (each once the shell has answered), then ends. Their paths
    // go through variables, which the shell expands in UTF-16: a typed line carries only
    // what the console's code page has.
    SetEnvironmentVariableW(L"ZANDOCK_TEST_CHILD", ui::Wide(ChildPath()).c_str());
    SetEnvironmentVariableW(L"ZANDOCK_TEST_WINDOWED", ui::Wide(WindowedPath()).c_str());
    const std::string title = "Started from a shell that ended";
    const std::vector<std::string> lines = {
        "start \"\" /b %ZANDOCK_TEST_CHILD% sleep",
        "start \"\" %ZANDOCK_TEST_WINDOWED% \"" + title + "\"",
        "exit",
    };
    size_t sent = 0;
    size_t answered = 0; // how much of the output had arrived when the last line went
    DWORD sleeperId = 0;
    log.onData = [&](const std::string&) {
        if (sleeperId == 0) {
            sleeperId = SleeperIn(log.received);
        }
        // The shell has answered the last line once a prompt follows it.
        const bool prompt = log.received.find('>', answered) != std::string::npos;
        const bool ready = sent != 1 || sleeperId != 0;
        if (prompt && ready && sent < lines.size()) {
            answered = log.received.size();
            console.WriteData(lines[sent++]);
        }
    };
    // Should the shell stop answering, the test fails instead of waiting for ever.
    NestedActions nested;
    nested.PostAfter(30000, [&] { console.Cancel(); });
    console.ExecuteCommand("cmd");

    ASSERT_EQ(sent, lines.size()) << log.received;
    EXPECT_EQ(log.events, std::vector<std::string>{"Complete (ready)"});
    ASSERT_NE(sleeperId, 0u) << log.received;
    EXPECT_TRUE(ProcessGone(sleeperId)) << "a console program left behind on the run's console";
    HWND windowed = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (windowed = FindWindowW(nullptr, ui::Wide(title).c_str())) != nullptr; }));
    DWORD windowedId = 0;
    GetWindowThreadProcessId(windowed, &windowedId);
    PostMessageW(windowed, WM_CLOSE, 0, 0);
    EXPECT_TRUE(ProcessGone(windowedId));
}

// Text in a code page, cut into two reads at every byte, and fed a byte at a time:
// the decoded text is always the whole text.
TEST(OutputDecoder, ACharacterCutByTheEndOfAReadWaitsForItsRest) {
    struct Case {
        UINT codePage;
        const wchar_t* text;
    };
    const Case cases[] = {
        {437, L"Donn\u00e9es \u00fc\u00df\u00f1"},
        {CP_UTF8, L"Gr\u00fc\u00dfe \u041f\u0440\u0438 \u20ac \u65e5\u672c \U0001F600"},
        {932, L"\u65e5\u672c\u8a9e\u30c6\u30ad\u30b9\u30c8 abc \uff71"},
        {936, L"\u4e2d\u6587\u6587\u672c abc"},
        {949, L"\ud55c\uad6d\uc5b4 abc"},
    };
    for (const Case& c : cases) {
        const std::string bytes = win::Narrow(c.text, c.codePage);
        const std::string expected = ui::Utf8(c.text);
        ASSERT_FALSE(bytes.empty()) << c.codePage;
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            OutputDecoder decoder(c.codePage);
            std::string text = decoder.Decode(std::string_view(bytes).substr(0, cut));
            text += decoder.Decode(std::string_view(bytes).substr(cut));
            text += decoder.Flush();
            EXPECT_EQ(text, expected) << "code page " << c.codePage << ", cut at " << cut;
        }
        OutputDecoder decoder(c.codePage);
        std::string text;
        for (const char byte : bytes) {
            text += decoder.Decode(std::string_view(&byte, 1));
        }
        EXPECT_EQ(text, expected) << "code page " << c.codePage << ", byte by byte";
    }
}

TEST(OutputDecoder, KeepsNulBytesAndShowsACutCharacterAtTheEnd) {
    OutputDecoder decoder(CP_UTF8);
    EXPECT_EQ(decoder.Decode(std::string("before\0after", 12)), std::string("before\0after", 12));
    // The first two bytes of the euro sign, and then the output ends.
    EXPECT_EQ(decoder.Decode("\xE2\x82"), "");
    EXPECT_EQ(decoder.Flush(), "\xEF\xBF\xBD") << "shown as a replacement character, not lost";
    EXPECT_EQ(decoder.Flush(), "");
}

TEST(KillProcess, FindsAndClosesOnlyProcessesThatOwnTopLevelWindows) {
    clsKillProcess killer;
    EXPECT_EQ(killer.Version(), "Kill Process");
    EXPECT_FALSE(killer.IsWin9xFamily()) << "Wine reports an NT-family system";

    // A console child owns no top-level window: nothing to ask, nothing in use.
    win::StartOptions options;
    options.flags = CREATE_NO_WINDOW;
    win::ProcessInfo child = win::StartCommandLine(ui::Wide(ChildPath() + " sleep"), options);
    ASSERT_TRUE(child.process);
    EXPECT_FALSE(killer.PIDInUse(child.processId));
    EXPECT_FALSE(killer.KillProcess(child.processId));
    EXPECT_EQ(WaitForSingleObject(child.process.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "an NT-family process is never terminated";
    TerminateProcess(child.process.Get(), 0);

    // This process, once it owns a window.
    HWND window = CreateWindowA("STATIC", "probe", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
    EXPECT_TRUE(killer.PIDInUse(GetCurrentProcessId()));
    DestroyWindow(window);
}

} // namespace
