#include "clsConsole.h"

#include "clsKillProcess.h"
#include "win/Ui.h"

#include <algorithm>
#include <map>

namespace {

// How long a child that was asked to close (it owns windows) gets before it is ended.
constexpr DWORD kCloseGraceMs = 1000;

// The wait between passes that find nothing to read: none for a few passes right after
// output (a writer that fills the pipe is usually about to write more), then growing to
// a ceiling that keeps an idle shell cheap. Window events and the child's end wake the
// loop at once whatever the wait.
DWORD QuietWait(int quietPasses) {
    constexpr int kSpinPasses = 8;
    constexpr DWORD kCeilingMs = 16;
    if (quietPasses <= kSpinPasses) {
        return 0;
    }
    const int doubling = std::min(quietPasses - kSpinPasses - 1, 4);
    return std::min<DWORD>(DWORD{1} << doubling, kCeilingMs);
}

// How often the timer reads while the run's loop is held up, and how much it reads at
// one tick (it lets no events through, so it must not keep the loop above it waiting).
constexpr UINT kReadTimerMs = 10;
constexpr int kChunksPerTick = 16;

// Runs by their read timer: a thread timer's callback gets only its id.
std::map<UINT_PTR, clsConsole*>& RunsByTimer() {
    static std::map<UINT_PTR, clsConsole*> runs;
    return runs;
}

} // namespace

clsConsole::~clsConsole() {
    Abandon();
    CloseRun();
}

void clsConsole::RaiseError(short number, const char* description) {
    if (Error) {
        Error(number, description);
    }
}

std::string clsConsole::Fail(short number, const char* description) {
    CloseRun();
    ready_ = true;
    RaiseError(number, description);
    return {};
}

std::string clsConsole::ExecuteCommand(const std::string& commandLine) {
    if (!ready_) {
        RaiseError(400, "Not ready to process another command.");
        return {};
    }
    ready_ = false;
    CancelRequested = false;
    if (!commandLine.empty()) {
        commandLine_ = commandLine;
    }
    if (commandLine_.empty()) {
        return Fail(401, "Command Line empty.");
    }

    SECURITY_ATTRIBUTES inheritable{};
    inheritable.nLength = sizeof inheritable;
    inheritable.bInheritHandle = TRUE;
    LastResult_ = CreatePipe(StdoutRead.Put(), StdoutWrite.Put(), &inheritable, 0);
    if (LastResult_ == 0) {
        return Fail(404, "CreatePipe failed.");
    }
    LastResult_ = CreatePipe(StdinRead.Put(), StdinWrite.Put(), &inheritable, kInputPipeSize);
    if (LastResult_ == 0) {
        return Fail(404, "CreatePipe failed.");
    }
    // From here on a read with nothing waiting returns at once, and so does a write to a
    // full input pipe: a child that stops reading must not stop the window.
    DWORD mode = PIPE_NOWAIT;
    LastResult_ = SetNamedPipeHandleState(StdoutRead.Get(), &mode, nullptr, nullptr);
    if (LastResult_ != 0) {
        LastResult_ = SetNamedPipeHandleState(StdinWrite.Get(), &mode, nullptr, nullptr);
    }
    if (LastResult_ == 0) {
        return Fail(405, "SetNamedPipeHandleState failed.");
    }

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = StdinRead.Get();
    startup.hStdOutput = StdoutWrite.Get();
    startup.hStdError = StdoutWrite.Get();

    // The child starts suspended so that it is in the job before it can start anything.
    const bool haveJob = job_.Create();
    std::string mutableLine = commandLine_;
    PROCESS_INFORMATION pi{};
    LastResult_ = CreateProcessA(nullptr, mutableLine.data(), &inheritable, &inheritable, TRUE,
                                 NORMAL_PRIORITY_CLASS | (haveJob ? CREATE_SUSPENDED : 0), nullptr,
                                 nullptr, &startup, &pi);
    if (LastResult_ != 1) {
        return Fail(406, "CreateProcess failed.");
    }
    child_ = win::ProcessInfo::From(pi);
    if (haveJob) {
        // A system that refuses the job (an enclosing job without nesting) still runs
        // the child; a cancel then ends the child alone.
        if (!job_.Assign(child_.process.Get())) {
            job_.Close();
        }
        ResumeThread(child_.thread.Get());
    }

    readTimer_ = SetTimer(nullptr, 0, kReadTimerMs, OnReadTimer);
    if (readTimer_ != 0) {
        RunsByTimer()[readTimer_] = this;
    }
    ReadLoop();

    const bool cancelled = CancelRequested;
    bool killed = false;
    if (cancelled) {
        clsKillProcess killer;
        killed = killer.KillProcess(child_.processId);
        if (!killed || WaitForSingleObject(child_.process.Get(), kCloseGraceMs) != WAIT_OBJECT_0) {
            EndTree();
        }
    } else {
        // What the child started on purpose (a program opened from the shell) outlives
        // the run.
        job_.Disarm();
    }
    CloseRun();
    ready_ = true;

    if (!cancelled) {
        if (Complete) {
            Complete();
        }
    } else if (killed) {
        if (CancelSuccess) {
            CancelSuccess();
        }
    } else if (CancelFail) {
        CancelFail();
    }
    return OutputText_;
}

void clsConsole::ReadLoop() {
    OutputText_.clear();
    quietPasses_ = 0;
    HANDLE process = child_.process.Get();
    while (true) {
        if (!win::DoEvents()) {
            // The program is quitting: a run cannot outlive it.
            CancelRequested = true;
        }
        if (CancelRequested) {
            return;
        }
        // Tested before the read: once the child has ended, everything it wrote is in
        // the pipe, so this pass's read delivers the rest and nothing is lost.
        const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
        FlushInput();
        const size_t got = ReadAvailable();
        if (ended) {
            return;
        }
        quietPasses_ = got > 0 ? 0 : quietPasses_ + 1;
        MsgWaitForMultipleObjectsEx(1, &process, QuietWait(quietPasses_), QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
    }
}

size_t clsConsole::ReadAvailable() {
    size_t total = 0;
    while (!CancelRequested) {
        BytesRead = 0;
        LastResult_ = ReadFile(StdoutRead.Get(), ReadBuffer.data(),
                               static_cast<DWORD>(ReadBuffer.size()), &BytesRead, nullptr);
        if (LastResult_ == 0 || BytesRead == 0) {
            break;
        }
        total += BytesRead;
        Deliver(BytesRead);
        win::DoEvents();
    }
    return total;
}

void clsConsole::Deliver(size_t count) {
    std::string chunk(ReadBuffer.data(), count);
    OutputText_ += chunk;
    if (keepOutput_ != 0 && OutputText_.size() > keepOutput_) {
        OutputText_.erase(0, OutputText_.size() - keepOutput_);
    }
    if (GotData) {
        GotData(chunk);
    }
}

void CALLBACK clsConsole::OnReadTimer(HWND, UINT, UINT_PTR id, DWORD) {
    const auto run = RunsByTimer().find(id);
    if (run != RunsByTimer().end()) {
        run->second->ReadWhileHeldUp();
    }
}

void clsConsole::ReadWhileHeldUp() {
    if (ready_ || CancelRequested || readingOnTimer_ || !StdoutRead) {
        return;
    }
    readingOnTimer_ = true;
    FlushInput();
    for (int chunk = 0; chunk < kChunksPerTick && !CancelRequested; ++chunk) {
        BytesRead = 0;
        LastResult_ = ReadFile(StdoutRead.Get(), ReadBuffer.data(),
                               static_cast<DWORD>(ReadBuffer.size()), &BytesRead, nullptr);
        if (LastResult_ == 0 || BytesRead == 0) {
            break;
        }
        Deliver(BytesRead);
    }
    readingOnTimer_ = false;
}

int32_t clsConsole::WriteData(const std::string& strData) {
    const std::string line = strData + "\r\n";
    // The rest of an earlier line is still waiting for the child: this one cannot go in
    // whole behind it.
    if (!FlushInput()) {
        return -1;
    }
    DWORD written = 0;
    LastResult_ = WriteFile(StdinWrite.Get(), line.data(), static_cast<DWORD>(line.size()),
                            &written, nullptr);
    if (LastResult_ == 0 || written == 0) {
        return -1;
    }
    // A pipe with room for part of the line took that part; the rest follows as the child
    // reads, so lines never mix.
    pendingInput_.assign(line, written);
    // The answer usually follows at once: look for it without waiting.
    quietPasses_ = 0;
    return static_cast<int32_t>(line.size()) - 2;
}

bool clsConsole::FlushInput() {
    if (pendingInput_.empty()) {
        return true;
    }
    DWORD written = 0;
    if (WriteFile(StdinWrite.Get(), pendingInput_.data(), static_cast<DWORD>(pendingInput_.size()),
                  &written, nullptr) != FALSE) {
        pendingInput_.erase(0, written);
    }
    return pendingInput_.empty();
}

void clsConsole::Cancel() {
    if (ready_) {
        RaiseError(402, "Not processing a command to cancel.");
        return;
    }
    CancelRequested = true;
}

void clsConsole::CommandLine(const std::string& Command) {
    if (!ready_) {
        RaiseError(402, "Not ready to change settings.");
        return;
    }
    commandLine_ = Command;
}

void clsConsole::Abandon() {
    if (ready_ || !child_.process) {
        return;
    }
    CancelRequested = true;
    EndTree();
}

void clsConsole::EndTree() {
    if (!job_.Terminate(1) && child_.process) {
        TerminateProcess(child_.process.Get(), 1);
    }
    if (child_.process) {
        WaitForSingleObject(child_.process.Get(), kCloseGraceMs);
    }
}

void clsConsole::CloseRun() {
    if (readTimer_ != 0) {
        KillTimer(nullptr, readTimer_);
        RunsByTimer().erase(readTimer_);
        readTimer_ = 0;
    }
    pendingInput_.clear();
    child_.process.Reset();
    child_.thread.Reset();
    child_.processId = 0;
    StdoutRead.Reset();
    StdinRead.Reset();
    StdoutWrite.Reset();
    StdinWrite.Reset();
    job_.Close();
}
