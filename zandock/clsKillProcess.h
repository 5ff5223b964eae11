// Asks a process to close through its top-level windows, and on the old Windows family
// terminates it outright.
#pragma once

#include <windows.h>

#include <string>

class clsKillProcess {
public:
    // Posts the close message to every top-level window of the process; on the 9x family
    // the process is then terminated. True when it was asked to close or was terminated.
    bool KillProcess(DWORD lProcessID);

    // True while a top-level window belongs to the process. Lets window events through
    // after every window it looks at.
    bool PIDInUse(DWORD lProcessID);

    std::string Version() const { return "Kill Process"; }

    // The family decision, for callers that want to know what KillProcess will do.
    bool IsWin9xFamily();

private:
    bool PostCloseToWindows(DWORD lProcessID);
    void DetectWindowsFamily();

    bool VersionChecked = false;
    bool IsWin9xFamily_ = false;
};
