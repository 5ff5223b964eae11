/*
 * Asks a process to close by walking the desktop's child windows and posting a message to each
 * parentless one that the process owns; on the 9x family it then terminates the process. The
 * family is read once from GetVersionExA and cached in the object's two flags. PIDInUse walks the
 * same window list to see whether the process still owns a top-level window.
 */
#include "clsKillProcess.h"

#include "win/Handles.h"
#include "win/Ui.h"

namespace {

// Top-level windows are the desktop's children without a parent (GetParent gives the
// owner for owned popups, so those are left out too).
DWORD TopLevelOwner(HWND window) {
    if (GetParent(window) != nullptr) {
        return 0;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId;
}

} // namespace

bool clsKillProcess::IsWin9xFamily() {
    // The family check runs once per object; later calls use the cached answer.
    if (!VersionChecked) {
        DetectWindowsFamily();
    }
    return IsWin9xFamily_;
}

bool clsKillProcess::KillProcess(DWORD lProcessID) {
    const bool win9x = IsWin9xFamily();
    // A process that has no top-level window gets false here, so on the 9x family it is not
    // terminated either.
    if (!PostCloseToWindows(lProcessID)) {
        return false;
    }
    if (!win9x) {
        // NT-family processes are only asked to close.
        return true;
    }
    win::UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, lProcessID));
    if (!process) {
        return false;
    }
    return TerminateProcess(process.Get(), 0) != FALSE;
}

bool clsKillProcess::PIDInUse(DWORD lProcessID) {
    for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); window != nullptr;) {
        if (TopLevelOwner(window) == lProcessID) {
            return true;
        }
        window = GetWindow(window, GW_HWNDNEXT);
        // Window events run between windows, after the next window has already been taken, so the
        // list can change during the walk.
        win::DoEvents();
    }
    return false;
}

bool clsKillProcess::PostCloseToWindows(DWORD lProcessID) {
    const bool win9x = IsWin9xFamily();
    bool posted = false;
    for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); window != nullptr;
         window = GetWindow(window, GW_HWNDNEXT)) {
        if (TopLevelOwner(window) != lProcessID) {
            continue;
        }
        // The 9x family gets WM_ENDSESSION with a nonzero wParam, which tells the window that the
        // session is ending. NT gets WM_CLOSE.
        const BOOL ok = win9x ? PostMessageA(window, WM_ENDSESSION, static_cast<WPARAM>(-1), 0)
                              : PostMessageA(window, WM_CLOSE, 0, 0);
        posted = posted || ok != FALSE;
    }
    return posted;
}

void clsKillProcess::DetectWindowsFamily() {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExA(&info);
#pragma GCC diagnostic pop
    const DWORD platform = info.dwPlatformId;
    const DWORD major = info.dwMajorVersion;
    const DWORD minor = info.dwMinorVersion;
    IsWin9xFamily_ = (platform == VER_PLATFORM_WIN32_WINDOWS && major > 4) ||
                     (major == 4 && minor > 0) ||
                     (platform == VER_PLATFORM_WIN32_WINDOWS && major == 4 && minor == 0);
    VersionChecked = true;
}
