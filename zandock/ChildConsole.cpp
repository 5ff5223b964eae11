/*
 * Attaches this process for a moment to another process's console to read its input and output
 * code pages and the processes sharing it, then detaches and puts back its own standard handles
 * and Ctrl handler. OnAConsoleOfItsOwn tells whether such attaching is possible at all.
 * IsWindowedProcess takes a process to be windowed when its image is built for windows or when it
 * shows a visible top-level window.
 */
#include "ChildConsole.h"

#include "win/Handles.h"

#include <shellapi.h>

#include <algorithm>
#include <string>

namespace {

// While attached, a Ctrl+C or close event of that console would reach this program too.
BOOL WINAPI IgnoreConsoleEvent(DWORD) {
    // Returning TRUE marks the event as handled, so the default handler, which would end this
    // process, does not run.
    return TRUE;
}

std::vector<DWORD> ConsoleProcesses() {
    std::vector<DWORD> processes(64);
    while (true) {
        // When the buffer is too small, the call returns the count it needs. The loop then grows
        // the buffer to that count plus 16, leaving room for processes that join before the retry:
        // 70 processes with 64 slots retry with 86. A count of 0 means failure and gives an empty
        // list.
        const DWORD count =
            GetConsoleProcessList(processes.data(), static_cast<DWORD>(processes.size()));
        if (count == 0) {
            return {};
        }
        if (count <= processes.size()) {
            processes.resize(count);
            break;
        }
        processes.resize(count + 16);
    }
    // Attaching puts this process on the list, so its own id is removed.
    processes.erase(std::remove(processes.begin(), processes.end(), GetCurrentProcessId()),
                    processes.end());
    return processes;
}

bool BuiltForWindows(DWORD processId) {
    // Asks for the least access that reading the image path needs. A process that has ended or is
    // denied gives false, which leaves the decision to the window scan.
    win::UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) {
        return false;
    }
    // Room for the longest extended-length path; `length` goes in as the room and comes back as
    // the characters written.
    std::wstring path(32768, L'\0');
    DWORD length = static_cast<DWORD>(path.size());
    if (!QueryFullProcessImageNameW(process.Get(), 0, path.data(), &length)) {
        return false;
    }
    path.resize(length);
    // A console program gives its type with a zero version; a windows program its version.
    const DWORD_PTR type = SHGetFileInfoW(path.c_str(), 0, nullptr, 0, SHGFI_EXETYPE);
    return HIWORD(type) != 0;
}

bool OwnsVisibleWindow(DWORD processId) {
    struct Search {
        DWORD processId;
        bool found;
    } search{processId, false};
    // EnumWindows visits only top-level windows. The captureless lambda converts to the callback
    // pointer, and returning FALSE stops the walk at the first visible window of the process.
    EnumWindows(
        [](HWND window, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s->processId && IsWindowVisible(window)) {
                s->found = true;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace

std::optional<ConsoleState> InspectConsole(DWORD processId) {
    // Id 0 is rejected before any attaching is attempted.
    if (processId == 0) {
        return std::nullopt;
    }
    // Attaching may set this program's standard handles to the console's; they are not
    // ours to keep.
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    // Installed before attaching, so events arriving while attached are ignored; it is removed
    // once the handles are back.
    SetConsoleCtrlHandler(IgnoreConsoleEvent, TRUE);
    std::optional<ConsoleState> state;
    // Fails when this process already has a console or the target has none; `state` then stays
    // empty.
    if (AttachConsole(processId)) {
        state = ConsoleState{GetConsoleCP(), GetConsoleOutputCP(), ConsoleProcesses()};
        FreeConsole();
    }
    SetStdHandle(STD_INPUT_HANDLE, input);
    SetStdHandle(STD_OUTPUT_HANDLE, output);
    SetStdHandle(STD_ERROR_HANDLE, error);
    SetConsoleCtrlHandler(IgnoreConsoleEvent, FALSE);
    return state;
}

bool OnAConsoleOfItsOwn() {
    if (AttachConsole(GetCurrentProcessId())) {
        FreeConsole();
        return false;
    }
    // Attaching fails with ERROR_ACCESS_DENIED when this process is already on a console. If
    // attaching to itself succeeds, it is detached at once and counted as having no console of its
    // own.
    return GetLastError() == ERROR_ACCESS_DENIED;
}

bool IsWindowedProcess(DWORD processId) {
    // The window scan runs only when the image check says no.
    return BuiltForWindows(processId) || OwnsVisibleWindow(processId);
}
