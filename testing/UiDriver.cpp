/*
 * Drives another program's user interface from a test. Program starts a process, finds its windows
 * and closes it; free functions read and set control text, post clicks and keys, and read list
 * view, header and tab contents. Most waits go through WaitFor, which polls a condition every 20
 * ms. Messages whose parameter points to a structure cannot carry a pointer into the test's memory
 * across processes, so RemoteBuffer allocates memory in the target, the structure is written
 * there, the message gets the remote address and the result is read back. OtherWindow runs a
 * window on its own thread and counts its activations.
 */
#include "UiDriver.h"

#include "../shared/win/Layout.h"
#include "../shared/win/Process.h"

#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <thread>

namespace ui {

// The condition runs at least once, so a zero timeout gives a single check. The steady clock keeps
// the deadline unaffected by changes to the system time.
bool WaitFor(const std::function<bool()>& condition, Duration timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
}

std::wstring Wide(const std::string& utf8) {
    return win::Widen(utf8, CP_UTF8);
}

namespace {

// Each '/' becomes '\'; repeated separators are not collapsed.
template <typename String> String Backslashes(String path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// The rules the C runtime and CommandLineToArgvW share: inside quotes, backslashes are
// literal unless a quote follows them; 2n backslashes and a quote read as n backslashes and
// the end of the quotes, 2n+1 and a quote as n backslashes and a literal quote.
template <typename String> String Quote(const String& argument) {
    using Char = typename String::value_type;
    // An argument without these characters passes unchanged; an empty one is still quoted as "" so
    // that it stays a separate argument.
    const String special{Char(' '), Char('\t'), Char('\n'), Char('\v'), Char('"')};
    if (!argument.empty() && argument.find_first_of(special) == String::npos) {
        return argument;
    }
    String quoted(1, Char('"'));
    size_t backslashes = 0;
    // Backslashes are counted and written only once the next character is known: `say "hi"`
    // becomes "say \"hi\"", and `a\"` (a, backslash, quote) becomes "a\\\"" because one backslash
    // before a quote turns into three.
    for (const Char c : argument) {
        if (c == Char('\\')) {
            ++backslashes;
            continue;
        }
        quoted.append(c == Char('"') ? backslashes * 2 + 1 : backslashes, Char('\\'));
        backslashes = 0;
        quoted += c;
    }
    // Trailing backslashes are doubled so that the closing quote still ends the argument: `C:\my
    // dir\` becomes "C:\my dir\\".
    quoted.append(backslashes * 2, Char('\\'));
    quoted += Char('"');
    return quoted;
}

template <typename String>
String JoinCommandLine(const String& exePath, const std::vector<String>& arguments) {
    using Char = typename String::value_type;
    // The program's name is read up to the closing quote, without backslash escapes; a
    // Windows path holds no quote.
    String line = Char('"') + Backslashes(exePath) + Char('"');
    for (const String& argument : arguments) {
        line += Char(' ');
        line += Quote(argument);
    }
    return line;
}

} // namespace

std::string Utf8(const std::wstring& wide) {
    return win::Narrow(wide, CP_UTF8);
}

std::string Ansi(const std::string& utf8) {
    return win::Narrow(Wide(utf8));
}

std::string WindowsPath(std::string path) {
    return Backslashes(std::move(path));
}

std::wstring WindowsPath(std::wstring path) {
    return Backslashes(std::move(path));
}

std::string QuoteArgument(const std::string& argument) {
    return Quote(argument);
}

std::wstring QuoteArgument(const std::wstring& argument) {
    return Quote(argument);
}

std::string CommandLine(const std::string& exePath, const std::vector<std::string>& arguments) {
    return JoinCommandLine(exePath, arguments);
}

std::wstring CommandLine(const std::wstring& exePath, const std::vector<std::wstring>& arguments) {
    return JoinCommandLine(exePath, arguments);
}

// Whatever an earlier run left under the name is removed first. If GetTempPathW fails, temp stays
// empty and the folder is relative to the current directory.
std::filesystem::path FreshFolder(const std::wstring& name) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::filesystem::path folder = std::filesystem::path(temp) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// A program still running is ended with exit code 1, and the destructor waits up to 5 s for it to
// go.
Program::~Program() {
    if (Running()) {
        TerminateProcess(info_.process.Get(), 1);
        WaitForSingleObject(info_.process.Get(), 5000);
    }
}

bool Program::Start(const std::string& exePath, const std::string& arguments) {
    return Start(Wide(exePath), Wide(arguments));
}

// Success means a process handle was obtained; paths are given backslashes before starting.
bool Program::Start(const std::wstring& exePath, const std::wstring& arguments) {
    info_ = win::StartProgram(WindowsPath(exePath), arguments);
    return static_cast<bool>(info_.process);
}

HWND Program::WaitForWindow(const std::string& title, Duration timeout) const {
    HWND found = nullptr;
    // An empty title matches any visible top-level window of the process.
    WaitFor([&] { return (found = FindTopLevel(info_.processId, title)) != nullptr; }, timeout);
    return found;
}

// WM_CLOSE is posted rather than sent, so the test does not block on the program's own handling,
// which may show a prompt. With a null mainWindow the method only waits. A program still alive
// after the timeout is terminated with code 1.
DWORD Program::Close(HWND mainWindow, Duration timeout) {
    if (!Running()) {
        return ExitCode();
    }
    if (mainWindow != nullptr) {
        PostMessageA(mainWindow, WM_CLOSE, 0, 0);
    }
    if (!WaitForExit(timeout)) {
        TerminateProcess(info_.process.Get(), 1);
        WaitForSingleObject(info_.process.Get(), 5000);
    }
    return ExitCode();
}

bool Program::WaitForExit(Duration timeout) const {
    return info_.process &&
           WaitForSingleObject(info_.process.Get(), static_cast<DWORD>(timeout.count())) ==
               WAIT_OBJECT_0;
}

// STILL_ACTIVE (259) comes back both while the program runs and when no process was started.
DWORD Program::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    if (info_.process) {
        GetExitCodeProcess(info_.process.Get(), &code);
    }
    return code;
}

bool Program::Running() const {
    return info_.process && WaitForSingleObject(info_.process.Get(), 0) == WAIT_TIMEOUT;
}

namespace {

// A null className accepts any class and an empty title any title; found stays null when nothing
// matches.
struct TopLevelSearch {
    DWORD processId;
    const std::string* title;
    const char* className;
    HWND found;
};

// Returning FALSE stops EnumWindows at the first match. Top-level windows are enumerated in
// z-order, so the frontmost matching window wins; hidden windows are skipped.
BOOL CALLBACK MatchTopLevel(HWND hwnd, LPARAM lp) {
    auto* s = reinterpret_cast<TopLevelSearch*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != s->processId || !IsWindowVisible(hwnd)) {
        return TRUE;
    }
    if (s->className != nullptr && ClassName(hwnd) != s->className) {
        return TRUE;
    }
    if (!s->title->empty() && Text(hwnd) != *s->title) {
        return TRUE;
    }
    s->found = hwnd;
    return FALSE;
}

// Memory in another process for one cross-process message.
class RemoteBuffer {
public:
    // The memory is committed read-write in the process that owns `owner`; when the process cannot
    // be opened or the allocation fails, Valid is false and the destructor frees nothing.
    RemoteBuffer(HWND owner, size_t size) : size_(size) {
        DWORD pid = 0;
        GetWindowThreadProcessId(owner, &pid);
        process_.Reset(
            OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid));
        if (process_) {
            address_ = VirtualAllocEx(process_.Get(), nullptr, size, MEM_COMMIT | MEM_RESERVE,
                                      PAGE_READWRITE);
        }
    }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;
    ~RemoteBuffer() {
        if (address_ != nullptr) {
            VirtualFreeEx(process_.Get(), address_, 0, MEM_RELEASE);
        }
    }
    bool Valid() const { return address_ != nullptr; }
    // The address belongs to the other process: it is only meaningful as a message parameter or
    // through Read and Write.
    char* At(size_t offset) const { return static_cast<char*>(address_) + offset; }
    // Both Read and Write refuse ranges that end past the allocated size.
    bool Write(size_t offset, const void* data, size_t size) const {
        return offset + size <= size_ &&
               WriteProcessMemory(process_.Get(), At(offset), data, size, nullptr);
    }
    bool Read(size_t offset, void* data, size_t size) const {
        return offset + size <= size_ &&
               ReadProcessMemory(process_.Get(), At(offset), data, size, nullptr);
    }

private:
    win::UniqueHandle process_;
    void* address_ = nullptr;
    size_t size_;
};

} // namespace

HWND FindTopLevel(DWORD processId, const std::string& title) {
    TopLevelSearch search{processId, &title, nullptr, nullptr};
    EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND Control(HWND window, int id) {
    return win::FindControl(window, id);
}

std::string Text(HWND hwnd) {
    // The buffer gets one more character than the reported length for the terminator; the text is
    // cut to the count WM_GETTEXT returns, e.g. length 5 and 5 copied give "hello". A count that
    // reaches the buffer size falls back to the reported length.
    const auto length = static_cast<size_t>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
    std::string text(length + 1, '\0');
    const auto got = static_cast<size_t>(
        SendMessageA(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data())));
    text.resize(got < text.size() ? got : length);
    return text;
}

std::wstring WideText(HWND hwnd) {
    const auto length = static_cast<size_t>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(length + 1, L'\0');
    const auto got = static_cast<size_t>(
        SendMessageW(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data())));
    text.resize(got < text.size() ? got : length);
    return text;
}

void SetText(HWND hwnd, const std::string& text) {
    SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void SetWideText(HWND hwnd, const std::wstring& text) {
    SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::string ClassName(HWND hwnd) {
    char name[256] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

// Posted so that a modal window opened by the click does not block the test.
void Click(HWND button) {
    PostMessageA(button, BM_CLICK, 0, 0);
}

// Coordinates are client coordinates of `hwnd`. A double click follows Windows' own order: down,
// up, double-click, up.
void ClickAt(HWND hwnd, int x, int y, bool doubleClick) {
    const LPARAM at = MAKELPARAM(x, y);
    PostMessageA(hwnd, WM_MOUSEMOVE, 0, at);
    PostMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(hwnd, WM_LBUTTONUP, 0, at);
    if (doubleClick) {
        PostMessageA(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        PostMessageA(hwnd, WM_LBUTTONUP, 0, at);
    }
}

// Each byte goes as one ANSI WM_CHAR with a repeat count of 1, sent and handled before the next.
void Type(HWND hwnd, const std::string& text) {
    for (unsigned char c : text) {
        SendMessageA(hwnd, WM_CHAR, c, 1);
    }
}

void PressKey(HWND hwnd, UINT virtualKey) {
    const UINT scan = MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC);
    // Bits 0-15 hold the repeat count 1 and bits 16-23 the scan code; for key-up, bit 30 marks the
    // key as previously down and bit 31 the release. Enter with scan code 0x1C gives 0x001C0001
    // down and 0xC01C0001 up.
    const LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16);
    const LPARAM up = down | (1u << 30) | (1u << 31);
    // The key alone, as the keyboard gives it: the program's own loop translates it into
    // its character, so posting the character too would deliver it twice.
    PostMessageA(hwnd, WM_KEYDOWN, virtualKey, down);
    PostMessageA(hwnd, WM_KEYUP, virtualKey, up);
}

void Command(HWND window, int id) {
    // A high word of 0 marks a menu command, and lParam 0 names no control.
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

bool IsChecked(HWND button) {
    return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool IsTopmost(HWND window) {
    return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

int RowCount(HWND listView) {
    return static_cast<int>(SendMessageA(listView, LVM_GETITEMCOUNT, 0, 0));
}

// A list view without a header control reports 0 columns.
int ColumnCount(HWND listView) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(listView, LVM_GETHEADER, 0, 0));
    return header != nullptr ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

std::string RowText(HWND listView, int row, int column) {
    constexpr size_t kText = 4096;
    // The LVITEMA sits at offset 0 and the text buffer right after it; pszText holds the remote
    // address, so the list view writes the text into the buffer in its own process.
    RemoteBuffer remote(listView, sizeof(LVITEMA) + kText);
    if (!remote.Valid()) {
        return {};
    }
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = remote.At(sizeof(LVITEMA));
    item.cchTextMax = kText;
    remote.Write(0, &item, sizeof item);
    // The row travels in wParam; the result is the text length without the null, clamped to kText
    // - 1 characters.
    const auto length = static_cast<size_t>(
        SendMessageA(listView, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(remote.At(0))));
    std::string text(length < kText ? length : kText - 1, '\0');
    remote.Read(sizeof(LVITEMA), text.data(), text.size());
    return text;
}

std::wstring RowTextW(HWND listView, int row, int column) {
    constexpr size_t kText = 4096;
    RemoteBuffer remote(listView, sizeof(LVITEMW) + kText * sizeof(wchar_t));
    if (!remote.Valid()) {
        return {};
    }
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = reinterpret_cast<wchar_t*>(remote.At(sizeof(LVITEMW)));
    item.cchTextMax = kText;
    remote.Write(0, &item, sizeof item);
    const auto length = static_cast<size_t>(
        SendMessageW(listView, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote.At(0))));
    std::wstring text(length < kText ? length : kText - 1, L'\0');
    remote.Read(sizeof(LVITEMW), text.data(), text.size() * sizeof(wchar_t));
    return text;
}

std::vector<std::vector<std::string>> Rows(HWND listView) {
    std::vector<std::vector<std::string>> rows;
    // At least one column is read, so a list without a header still yields each item's text. Each
    // cell uses its own remote allocation.
    const int columns = ColumnCount(listView) > 0 ? ColumnCount(listView) : 1;
    const int count = RowCount(listView);
    rows.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int row = 0; row < count; ++row) {
        std::vector<std::string> cells;
        cells.reserve(static_cast<size_t>(columns));
        for (int column = 0; column < columns; ++column) {
            cells.push_back(RowText(listView, row, column));
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

bool RowChecked(HWND listView, int row) {
    const auto state =
        static_cast<UINT>(SendMessageA(listView, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK));
    // The state image index sits in bits 12-15; in a check-box list view, 1 is unchecked and 2
    // checked.
    return (state >> 12) == 2;
}

int SelectedRow(HWND listView) {
    // Starting at -1 searches from the first row; the result is -1 when no row is selected.
    return static_cast<int>(SendMessageA(listView, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
}

namespace {

bool RemoteRect(HWND control, UINT message, WPARAM index, LONG leftField, RECT* out) {
    RemoteBuffer remote(control, sizeof(RECT));
    if (!remote.Valid()) {
        return false;
    }
    // LVM_GETITEMRECT reads which part of the item to measure from `left` on input (LVIR_LABEL
    // here); header and tab controls receive 0. A zero reply counts as failure.
    RECT rect{leftField, 0, 0, 0};
    remote.Write(0, &rect, sizeof rect);
    if (SendMessageA(control, message, index, reinterpret_cast<LPARAM>(remote.At(0))) == 0) {
        return false;
    }
    return remote.Read(0, out, sizeof *out);
}

} // namespace

void SelectRow(HWND listView, int row) {
    RECT rect{};
    // The row is clicked 2 pixels inside its label and half way down, so selection goes through
    // the program's own click handling.
    if (RemoteRect(listView, LVM_GETITEMRECT, row, LVIR_LABEL, &rect)) {
        ClickAt(listView, rect.left + 2, (rect.top + rect.bottom) / 2);
    }
}

void DoubleClickRow(HWND listView, int row) {
    RECT rect{};
    if (RemoteRect(listView, LVM_GETITEMRECT, row, LVIR_LABEL, &rect)) {
        ClickAt(listView, rect.left + 2, (rect.top + rect.bottom) / 2, true);
    }
}

void ClickHeader(HWND listView, int column) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(listView, LVM_GETHEADER, 0, 0));
    RECT rect{};
    if (header != nullptr && RemoteRect(header, HDM_GETITEMRECT, column, 0, &rect)) {
        ClickAt(header, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }
}

void ClickTab(HWND tabControl, int index) {
    RECT rect{};
    if (RemoteRect(tabControl, TCM_GETITEMRECT, index, 0, &rect)) {
        ClickAt(tabControl, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }
}

HWND WaitForDialog(DWORD processId, const std::string& title, Duration timeout) {
    HWND found = nullptr;
    WaitFor(
        [&] {
            // "#32770" is the dialog class, which message boxes share.
            TopLevelSearch search{processId, &title, "#32770", nullptr};
            EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
            found = search.found;
            return found != nullptr;
        },
        timeout);
    return found;
}

namespace {

// The message is the static text control with id 0xFFFF (Windows) or the one static
// control that is not the icon.
HWND MessageControl(HWND box) {
    // The fallback keeps the last non-empty static control in child order.
    HWND text = GetDlgItem(box, 0xFFFF);
    if (text != nullptr && !Text(text).empty()) {
        return text;
    }
    HWND found = nullptr;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassName(child) == "Static" && !Text(child).empty()) {
            found = child;
        }
    }
    return found;
}

} // namespace

std::string MessageText(HWND box) {
    HWND text = MessageControl(box);
    return text != nullptr ? Text(text) : std::string();
}

std::wstring MessageTextW(HWND box) {
    HWND text = MessageControl(box);
    return text != nullptr ? WideText(text) : std::wstring();
}

// False at once when the box has no button with `id`; otherwise true only if the box is gone
// within the timeout.
bool Answer(HWND box, int id, Duration timeout) {
    HWND button = GetDlgItem(box, id);
    if (button == nullptr) {
        return false;
    }
    PostMessageA(button, BM_CLICK, 0, 0);
    return WaitFor([&] { return !IsWindow(box); }, timeout);
}

void TypeWide(HWND hwnd, const std::wstring& text) {
    // Characters outside the Basic Multilingual Plane go as two surrogate units, one WM_CHAR each.
    for (const wchar_t unit : text) {
        SendMessageW(hwnd, WM_CHAR, unit, 1);
    }
}

// SetForegroundWindow is retried on each 20 ms poll because Windows may refuse the change; the
// result is true once the window is in front.
bool BringToFront(HWND window, Duration timeout) {
    return WaitFor(
        [&] {
            if (GetForegroundWindow() == window) {
                return true;
            }
            SetForegroundWindow(window);
            return false;
        },
        timeout);
}

// Real input through SendInput reaches whichever window has the keyboard focus. Letters are
// uppercased because their virtual-key codes equal uppercase ASCII: "s" with ctrl gives Ctrl down,
// S down, S up, Ctrl up. The result is true only when every event was inserted.
bool PressKeys(const std::string& keys, bool ctrl) {
    std::vector<INPUT> inputs;
    auto add = [&](WORD key, DWORD flags) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.dwFlags = flags;
        inputs.push_back(input);
    };
    if (ctrl) {
        add(VK_CONTROL, 0);
    }
    for (const char c : keys) {
        const auto key = static_cast<WORD>(std::toupper(static_cast<unsigned char>(c)));
        add(key, 0);
        add(key, KEYEVENTF_KEYUP);
    }
    if (ctrl) {
        add(VK_CONTROL, KEYEVENTF_KEYUP);
    }
    const auto count = static_cast<UINT>(inputs.size());
    return SendInput(count, inputs.data(), sizeof(INPUT)) == count;
}

// Messages before WM_NCCREATE find no pointer and are not counted; both WA_ACTIVE and
// WA_CLICKACTIVE count as an activation.
LRESULT CALLBACK OtherWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        SetWindowLongPtrW(
            hwnd, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
    }
    auto* self = reinterpret_cast<OtherWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_ACTIVATE && LOWORD(wp) != WA_INACTIVE && self != nullptr) {
        ++self->activations_;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// The window lives on its own thread with its own message loop, so it keeps answering while the
// test thread blocks. `start` lives on this constructor's stack; the wait on `ready`, up to 10 s,
// keeps it valid until the thread has copied what it needs and set hwnd_.
OtherWindow::OtherWindow(const std::string& title) : title_(title) {
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    struct Start {
        OtherWindow* self;
        HANDLE ready;
    } start{this, ready};
    thread_ = CreateThread(
        nullptr, 0,
        [](void* parameter) -> DWORD {
            auto* s = static_cast<Start*>(parameter);
            OtherWindow* self = s->self;
            WNDCLASSW wc{};
            wc.lpfnWndProc = Proc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
            wc.lpszClassName = L"UiDriverOtherWindow";
            // A second OtherWindow finds the class already registered; the failed registration is
            // ignored and the existing class is used.
            RegisterClassW(&wc);
            self->hwnd_ = CreateWindowExW(0, wc.lpszClassName, Wide(self->title_).c_str(),
                                          WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 150,
                                          nullptr, nullptr, wc.hInstance, self);
            SetEvent(s->ready);
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            DestroyWindow(self->hwnd_);
            return 0;
        },
        &start, 0, &threadId_);
    if (thread_ != nullptr) {
        WaitForSingleObject(ready, 10000);
    }
    CloseHandle(ready);
}

OtherWindow::~OtherWindow() {
    if (thread_ != nullptr) {
        // WM_QUIT ends the thread's GetMessage loop. The thread then destroys its own window, as
        // DestroyWindow must be called from the thread that created it; the wait lasts up to 5 s.
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        WaitForSingleObject(thread_, 5000);
        CloseHandle(thread_);
    }
}

} // namespace ui
