// Message pump, modal windows, message boxes, single instance and the program's version.
#pragma once

#include <windows.h>

#include <string>

namespace win {

// Registers the extended common controls (InitCommonControlsEx with ICC_USEREX_CLASSES), and
// the list view, tab strip and progress bar by name. Returns false when the registration
// failed (callers may ignore it: the standard controls still work).
bool RegisterCommonControls();

// Lets waiting window events run (handlers run nested in the caller). Returns false
// once the program has been asked to quit; the quit request stays queued.
bool DoEvents();

// The program's main loop; returns the exit code of WM_QUIT.
int RunMessageLoop();

// Every program starts the same way: the main window loads hidden (its Form_Load may end the
// program: another copy runs, or the window could not be made, and nothing was shown), then
// shows itself and the message loop runs until it closes.
template <class MainWindow> int RunProgram() {
    RegisterCommonControls();
    MainWindow main;
    if (!main.Load()) {
        return 0;
    }
    main.Show();
    return RunMessageLoop();
}

// Shows `dialog` modally over `owner` (which may be null): the owner is disabled until
// the dialog is destroyed. Returns when the dialog is gone.
void RunModal(HWND dialog, HWND owner);

// Closes a dialog shown by RunModal: gives the owner back first, then destroys the
// dialog. Windows activates the next enabled window when an active window goes; with
// the owner still disabled that is another program's window.
void EndModal(HWND dialog);

// MessageBoxA with the program's conventions: text and title as given. The wide form is
// for texts that the code page cannot hold.
int MsgBox(HWND owner, const std::string& text, const std::string& title, UINT flags);
int MsgBox(HWND owner, const std::wstring& text, const std::wstring& title, UINT flags);

// True when another copy of the program already holds the named mutex. The first copy
// keeps its mutex for the rest of its life.
bool AnotherInstanceRunning(const char* name);

struct Version {
    unsigned major = 0, minor = 0, build = 0, revision = 0;
};

// The file version of the running program, from its own version resource.
Version ProgramVersion();

// Makes `hwnd` topmost or not, keeping its place and size.
void SetTopmost(HWND hwnd, bool on);

} // namespace win
