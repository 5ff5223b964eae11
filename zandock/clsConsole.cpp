#include "clsConsole.h"

#include "ChildConsole.h"
#include "clsKillProcess.h"
#include "win/Process.h"
#include "win/Ui.h"

#include <algorithm>
#include <map>

namespace {

// A command such as chcp changes the console's code pages, and the processes on it come
// and go: it is asked again after every line written, and this often while a run lasts.
constexpr ULONGLONG kConsoleCheckMs = 100;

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

    // The child starts suspended so that it is in the job before it can start anything.
    // Its console is its own and hidden, also when the host program has a console (the
    // tests and the benchmark do; Zandock does not), so what runs on it has no window.
    // The command line goes over in UTF-16: the box is Unicode.
    const bool haveJob = job_.Create();
    win::StartOptions options;
    options.show = SW_HIDE;
    options.flags = NORMAL_PRIORITY_CLASS | CREATE_NEW_CONSOLE | (haveJob ? CREATE_SUSPENDED : 0);
    options.inheritHandles = true;
    options.input = StdinRead.Get();
    options.output = StdoutWrite.Get();
    options.error = StdoutWrite.Get();
    child_ = win::StartCommandLine(win::Widen(commandLine_, CP_UTF8), options);
    LastResult_ = child_.process ? 1 : 0;
    if (LastResult_ != 1) {
        return Fail(406, "CreateProcess failed.");
    }
    if (haveJob) {
        // A system that refuses the job (an enclosing job without nesting) still runs
        // the child; the run's end then sees the child alone.
        if (!job_.Assign(child_.process.Get())) {
            job_.Close();
        }
        ResumeThread(child_.thread.Get());
    }
    runEnded_ = false;
    closeAsked_ = false;
    decoder_ = OutputDecoder(GetOEMCP());
    inputCodePage_ = GetOEMCP();
    consoleStale_ = true;
    consoleProcesses_.clear();

    readTimer_ = SetTimer(nullptr, 0, kReadTimerMs, OnReadTimer);
    if (readTimer_ != 0) {
        RunsByTimer()[readTimer_] = this;
    }
    ReadLoop();
    const std::string rest = decoder_.Flush();
    if (!rest.empty()) {
        Hand(rest);
    }

    const bool cancelled = CancelRequested;
    // On a cancel the child is asked to close; either way what has no window goes, and
    // what has a window stays (a program opened from the shell, or one asking its user).
    const bool killed = EndRun();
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
        CheckConsole(false);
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
    CheckConsole(false);
    const std::string text = decoder_.Decode(std::string_view(ReadBuffer.data(), count));
    if (!text.empty()) {
        Hand(text);
    }
}

void clsConsole::Hand(const std::string& text) {
    OutputText_ += text;
    if (keepOutput_ != 0 && OutputText_.size() > keepOutput_) {
        // Cut at the start of a character, not inside one.
        size_t cut = OutputText_.size() - keepOutput_;
        while (cut < OutputText_.size() &&
               (static_cast<unsigned char>(OutputText_[cut]) & 0xC0) == 0x80) {
            ++cut;
        }
        OutputText_.erase(0, cut);
    }
    if (GotData) {
        GotData(text);
    }
}

void clsConsole::CheckConsole(bool force) {
    const ULONGLONG now = GetTickCount64();
    if (!force && !consoleStale_ && now - consoleCheckedAt_ < kConsoleCheckMs) {
        return;
    }
    consoleCheckedAt_ = now;
    consoleStale_ = false;
    std::optional<ConsoleState> console = InspectConsole(child_.processId);
    if (!console) {
        return;
    }
    if (console->outputCodePage != 0) {
        decoder_.CodePage(console->outputCodePage);
    }
    if (console->inputCodePage != 0) {
        inputCodePage_ = console->inputCodePage;
    }
    consoleProcesses_ = std::move(console->processes);
}

std::vector<DWORD> clsConsole::RunConsoleProcesses() {
    if (std::optional<ConsoleState> console = InspectConsole(child_.processId)) {
        return console->processes;
    }
    // The child has ended: the console lives on while others are on it.
    for (const DWORD processId : consoleProcesses_) {
        if (std::optional<ConsoleState> console = InspectConsole(processId)) {
            return console->processes;
        }
    }
    if (OnAConsoleOfItsOwn()) {
        // Hosted by a console program (a test, the benchmark), which cannot look at other
        // consoles: the run's own processes are all that is known.
        return job_.Valid() ? job_.ProcessIds() : std::vector<DWORD>{child_.processId};
    }
    // A child without a console (a program with windows) has no console descendants.
    return {};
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
    if (!ready_) {
        CheckConsole(true);
    }
    const std::string line = EncodeForConsole(inputCodePage_, strData) + "\r\n";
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
    // The answer usually follows at once: look for it without waiting. The line may have
    // changed the console's code pages.
    quietPasses_ = 0;
    consoleStale_ = true;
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
    EndRun();
}

bool clsConsole::EndRun() {
    // Abandon may have ended the run already; a second close request would be one too many.
    if (runEnded_) {
        return closeAsked_;
    }
    runEnded_ = true;
    if (CancelRequested && child_.processId != 0) {
        clsKillProcess killer;
        closeAsked_ = killer.KillProcess(child_.processId);
    }
    // What must not outlive the run is what sits on its hidden console: the child and its
    // console descendants. A program given a console window of its own is on another one;
    // a program with windows may sit on it too (Wine puts them there) and stays.
    std::vector<DWORD> ending = RunConsoleProcesses();
    if (job_.Valid()) {
        const std::vector<DWORD> started = job_.ProcessIds();
        std::erase_if(ending, [&](DWORD processId) {
            return std::find(started.begin(), started.end(), processId) == started.end();
        });
    }
    for (const DWORD processId : ending) {
        if (IsWindowedProcess(processId)) {
            continue;
        }
        win::UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, processId));
        if (process) {
            TerminateProcess(process.Get(), 1);
        }
    }
    return closeAsked_;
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
