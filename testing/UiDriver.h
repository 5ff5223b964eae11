// Drives a real program from another process, as a user would: start it, find its
// windows and controls, click, type, read texts and list-view rows, answer message boxes.
//
// Encodings: paths from the build (TOOLKIT_PROGRAM_*) and from std::filesystem are UTF-8, and
// every function here that takes a path or a command line takes UTF-8 (or UTF-16) and calls
// the wide API, so a checkout under any folder name works. Texts exchanged with a window (Text,
// SetText, Type, RowText, MessageText) are in the ANSI code page, as the programs read and
// write them; Ansi() turns a UTF-8 path into what such a program reads. Their wide forms
// (WideText, SetWideText, RowTextW, MessageTextW) read and write UTF-16, for texts that the
// code page cannot hold.
#pragma once

#include "../shared/win/Handles.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ui {

using namespace std::chrono_literals;
using Duration = std::chrono::milliseconds;

// Polls `condition` until it holds or `timeout` passes; true when it held.
bool WaitFor(const std::function<bool()>& condition, Duration timeout = 10s);

// A program started by a test. Closing it (or the destructor) makes sure it is gone.
class Program {
public:
    Program() = default;
    Program(Program&&) = default;
    Program& operator=(Program&&) = default;
    ~Program();

    // Starts `exePath` (UTF-8; slashes either way) with `arguments` (UTF-8, already quoted as a
    // command line: see QuoteArgument); false when it could not start.
    bool Start(const std::string& exePath, const std::string& arguments = {});
    bool Start(const std::wstring& exePath, const std::wstring& arguments = {});

    // Waits for a visible top-level window of this process with the given title.
    HWND WaitForWindow(const std::string& title, Duration timeout = 15s) const;

    // Asks the program to close its main window (WM_CLOSE) and waits for it to end;
    // ends it by force when it does not. Returns its exit code.
    DWORD Close(HWND mainWindow, Duration timeout = 10s);

    // Waits for the process to end by itself; true when it did.
    bool WaitForExit(Duration timeout = 10s) const;
    DWORD ExitCode() const;
    bool Running() const;
    DWORD Id() const { return info_.processId; }
    HANDLE Process() const { return info_.process.Get(); }

private:
    win::ProcessInfo info_;
};

// UTF-8 <-> UTF-16. Invalid UTF-8 becomes U+FFFD.
std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
// A UTF-8 text in the ANSI code page ('?' for what the code page lacks): a path typed into an
// ANSI program, or compared with what it shows.
std::string Ansi(const std::string& utf8);
// `path` with backslashes (the build hands out paths such as "Z:/folder/Program.exe").
std::string WindowsPath(std::string path);
std::wstring WindowsPath(std::wstring path);
// One command-line argument, quoted only where needed so that the C runtime and
// CommandLineToArgvW give it back unchanged (spaces, quotes, backslashes before quotes).
std::string QuoteArgument(const std::string& argument);
std::wstring QuoteArgument(const std::wstring& argument);
// A whole command line: the program's path (always quoted, backslashes) and its arguments.
std::string CommandLine(const std::string& exePath, const std::vector<std::string>& arguments = {});
std::wstring CommandLine(const std::wstring& exePath,
                         const std::vector<std::wstring>& arguments = {});

// A new, empty folder `name` (a relative path) in the test prefix's temporary folder; one
// left from an earlier run is emptied first.
std::filesystem::path FreshFolder(const std::wstring& name);

// Windows of a process: top-level, visible ones with a given title (or any title).
HWND FindTopLevel(DWORD processId, const std::string& title);

// A control anywhere below `window` by its id (0 when missing).
HWND Control(HWND window, int id);

// Texts.
std::string Text(HWND hwnd);
// The text through the wide API (a Unicode window such as Kestrin's, or a path).
std::wstring WideText(HWND hwnd);
void SetText(HWND hwnd, const std::string& text);
void SetWideText(HWND hwnd, const std::wstring& text);
std::string ClassName(HWND hwnd);

// Input. Click posts BM_CLICK (buttons, check boxes, option buttons) and waits for
// nothing: poll for the effect with WaitFor.
void Click(HWND button);
// Sends a mouse click at client coordinates of `hwnd`.
void ClickAt(HWND hwnd, int x, int y, bool doubleClick = false);
// Types characters (WM_CHAR per character) into a control.
void Type(HWND hwnd, const std::string& text);
// Presses one virtual key (WM_KEYDOWN, WM_KEYUP; the target's loop makes the character).
void PressKey(HWND hwnd, UINT virtualKey);
// Sends WM_COMMAND with a menu item's id to a window (menus cannot be read cross-process
// under Wine, so tests pick items by id).
void Command(HWND window, int id);

bool IsChecked(HWND button);
bool IsTopmost(HWND window);

// List views in another process (rows and columns 0-based).
int RowCount(HWND listView);
int ColumnCount(HWND listView);
std::string RowText(HWND listView, int row, int column);
// The same as UTF-16: the text as the list holds it, also where the code page lacks its
// characters.
std::wstring RowTextW(HWND listView, int row, int column);
std::vector<std::vector<std::string>> Rows(HWND listView);
bool RowChecked(HWND listView, int row);
int SelectedRow(HWND listView);
void SelectRow(HWND listView, int row);
// Clicks a column header (the list view raises its column-click itself).
void ClickHeader(HWND listView, int column);
// Double-clicks a row.
void DoubleClickRow(HWND listView, int row);
// Clicks a tab of a tab control (the tab control raises its selection change itself).
void ClickTab(HWND tabControl, int index);

// Message boxes and dialogs (class "#32770") of a process.
HWND WaitForDialog(DWORD processId, const std::string& title, Duration timeout = 10s);
// The message text of a message box (its static text control), as ANSI or as UTF-16.
std::string MessageText(HWND box);
std::wstring MessageTextW(HWND box);
// Presses the button with `id` (IDOK, IDYES, IDNO, ...) and waits for the box to go.
bool Answer(HWND box, int id, Duration timeout = 5s);

// Types UTF-16 characters (WM_CHAR per unit) into a Unicode window.
void TypeWide(HWND hwnd, const std::wstring& text);

// The keyboard as a user has it: keys go to whichever window has the focus.
// Makes `window` the foreground window; true once it is.
bool BringToFront(HWND window, Duration timeout = 5s);
// Presses keys through the system's input (SendInput): letters and digits as typed
// (lower case), `ctrl` held down around them.
bool PressKeys(const std::string& keys, bool ctrl = false);

// A visible top-level window of the test's own, with a thread of its own that answers
// its messages: another program's window, which Windows may activate instead of ours.
class OtherWindow {
public:
    explicit OtherWindow(const std::string& title);
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;
    ~OtherWindow();
    HWND Hwnd() const { return hwnd_; }
    // How often it has been activated so far.
    int Activations() const { return activations_.load(); }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

    DWORD threadId_ = 0;
    HANDLE thread_ = nullptr;
    HWND hwnd_ = nullptr;
    std::string title_;
    std::atomic<int> activations_{0};
};

} // namespace ui
