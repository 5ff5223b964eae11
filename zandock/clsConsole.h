// Runs one command line at a time as a child process joined by anonymous pipes: hands
// on what it writes, feeds it lines, and stops it on request. One thread: the read loop
// lets window events through, so the owner's handlers run nested inside ExecuteCommand.
// Text is UTF-8 on this side; the child's side is in its console's code pages.
#pragma once

#include "JobObject.h"
#include "OutputDecoder.h"
#include "win/Handles.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class clsConsole {
public:
    clsConsole() = default;
    clsConsole(const clsConsole&) = delete;
    clsConsole& operator=(const clsConsole&) = delete;
    ~clsConsole();

    // Events, set by the owner.
    std::function<void(const std::string& data)> GotData;
    std::function<void()> CancelSuccess;
    std::function<void()> CancelFail;
    std::function<void()> Complete;
    std::function<void(short Number, const std::string& Description)> Error;

    // Runs `commandLine` (or, when empty, the stored CommandLine) until the child ends or
    // the run is cancelled. Returns everything the child wrote; empty when it did not start.
    std::string ExecuteCommand(const std::string& commandLine);

    // Writes one line (CR LF added) to the running child's input, in its console's input
    // code page. Bytes written less the line end, or -1 when the write failed (as it does
    // outside a run). It never waits: a child that has not read what it was given gets -1
    // once its input pipe is full.
    int32_t WriteData(const std::string& strData);

    // Asks the run in progress to end at its next pass.
    void Cancel();

    const std::string& CommandLine() const { return commandLine_; }
    void CommandLine(const std::string& Command);
    bool Ready() const { return ready_; }
    std::string Version() const { return "Zandock For Marrowby v1.0"; }

    // Ends a run in progress as a cancel does, at once, and makes its loop end at its next
    // pass. For an owner that goes away while a run is nested inside it.
    void Abandon();

    // Keeps only the last `characters` (bytes of UTF-8) of a run's output in OutputText (0:
    // all of it), for an owner that shows no more than that and runs a shell for hours.
    void KeepOutput(size_t characters) { keepOutput_ = characters; }

    // What the last run left behind.
    const std::string& OutputText() const { return OutputText_; }
    int32_t LastResult() const { return LastResult_; }

    // The child of the run in progress (0 outside a run).
    DWORD ChildProcessId() const { return child_.processId; }

    static constexpr size_t kReadBufferSize = 4096;
    // Room for typed-ahead lines while the child is busy.
    static constexpr DWORD kInputPipeSize = 65536;

private:
    std::string Fail(short number, const char* description);
    void RaiseError(short number, const char* description);
    void ReadLoop();
    // Reads until the pipe is empty; each read is one chunk. Returns the bytes read.
    size_t ReadAvailable();
    void Deliver(size_t count);
    void Hand(const std::string& text);
    // Asks the child's console for its code pages and processes, when they may have
    // changed (always when `force`).
    void CheckConsole(bool force);
    // The processes on the run's console: the child and its console descendants.
    std::vector<DWORD> RunConsoleProcesses();
    // Writes what is left of a line that went only partly into the input pipe; true when
    // nothing is left.
    bool FlushInput();
    // Keeps reading while the run's loop is held up under a loop of the owner's (a modal
    // window or a menu above it), from a timer that every message loop dispatches.
    static void CALLBACK OnReadTimer(HWND, UINT, UINT_PTR id, DWORD);
    void ReadWhileHeldUp();
    // Asks a child with windows to close, and ends what has no window: the child and its
    // console descendants. Waits for nothing. True when the child was asked to close.
    bool EndRun();
    void CloseRun();

    std::string commandLine_;
    std::string OutputText_;
    bool CancelRequested = false;
    bool ready_ = true;
    int32_t LastResult_ = 0;
    win::UniqueHandle StdoutRead;
    win::UniqueHandle StdoutWrite;
    win::UniqueHandle StdinRead;
    win::UniqueHandle StdinWrite;
    DWORD BytesRead = 0;
    std::array<char, kReadBufferSize> ReadBuffer{};

    win::ProcessInfo child_;
    JobObject job_;
    int quietPasses_ = 0; // passes in a row that found the pipe empty
    std::string pendingInput_;
    size_t keepOutput_ = 0;
    UINT_PTR readTimer_ = 0;
    bool readingOnTimer_ = false;
    OutputDecoder decoder_;
    UINT inputCodePage_ = CP_OEMCP;
    ULONGLONG consoleCheckedAt_ = 0;
    bool consoleStale_ = true;
    std::vector<DWORD> consoleProcesses_; // as last seen
    bool runEnded_ = false;
    bool closeAsked_ = false;
};
