// shared/win: layout arithmetic, controls from a table, list-view helpers, handle owners.
#include "win/Handles.h"
#include "win/Layout.h"
#include "win/ListView.h"
#include "win/Process.h"
#include "win/Ui.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// The result is twips * dpi / 1440, rounded half up: 15 twips at 144 dpi is 1.5, which becomes 2,
// and 8055 twips at 144 dpi is 805.5, which becomes 806.
TEST(Twips, ToPixelsAtCommonDpis) {
    struct Case {
        int twips, dpi, pixels;
    } cases[] = {
        {1440, 96, 96},  {1440, 144, 144}, {15, 96, 1},     {15, 144, 2},
        {8055, 96, 537}, {8055, 144, 806}, {6885, 96, 459}, {0, 144, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win::TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " at " << c.dpi;
    }
}

TEST(Twips, CentredRectIsCentredOnTheWorkArea) {
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // 4 by 2 inches at 96 dpi is 384 by 192 pixels.
    const RECT r = win::CenteredRectTwips(1440 * 4, 1440 * 2, 96);
    EXPECT_EQ(r.right - r.left, 384);
    EXPECT_EQ(r.bottom - r.top, 192);
    // Odd leftover space cannot split evenly, so the margins may differ by one pixel.
    EXPECT_NEAR(r.left - work.left, work.right - r.right, 1);
    EXPECT_NEAR(r.top - work.top, work.bottom - r.bottom, 1);
}

// A plain top-level window that records the WM_COMMAND ids it receives.
int lastCommand = 0;
// The low word of wParam is the id of the control or menu item.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND) {
        lastCommand = LOWORD(wp);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        // The list view and tab classes must be registered before controls of those kinds are
        // created.
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES};
        InitCommonControlsEx(&icc);
        WNDCLASSA wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "WinTestHost";
        // In a later SetUp the class already exists and RegisterClassA fails, but the window is
        // still created from the earlier registration.
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "WinTestHost", "host", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                                 nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { DestroyWindow(window); }
    HWND window = nullptr;
};

TEST_F(Controls, CreatedFromTheTableAtTheirPlaces) {
    using win::ControlKind;
    // Each entry gives the kind, id, parent id, left, top, width and height in twips, then the
    // text; the trailing true on the check box leaves it hidden, and an unknown parent skips the
    // entry.
    const win::ControlSpec layout[] = {
        {ControlKind::Panel, 10, 0, 240, 600, 4800, 3000, nullptr},
        {ControlKind::Button, 11, 10, 120, 240, 1455, 375, "Apply"},
        {ControlKind::CheckBox, 12, 10, 120, 720, 1935, 255, "Advanced Options", 0, 0, 0, true},
        {ControlKind::Label, 13, 0, 0, 0, 0, 0, "Selected Command:"},
        {ControlKind::ListView, 14, 99, 0, 0, 100, 100, nullptr}, // unknown parent: skipped
    };
    // An 8.25-point regular font at 96 dpi; as index 0 it is the one applied to the controls.
    HFONT font = win::CreatePointFont("Tahoma", 8.25, false, 96);
    const std::array<HFONT, 1> fonts{font};
    // Four of the five entries are created, since the list view's parent 99 does not exist.
    EXPECT_EQ(win::CreateControls(window, layout, fonts), 4);

    const int dpi = win::WindowDpi(window);
    HWND panel = win::FindControl(window, 10);
    HWND button = win::FindControl(window, 11);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(GetParent(button), panel);
    RECT r{};
    GetWindowRect(button, &r);
    // The screen rectangle is mapped into the panel's client coordinates.
    MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&r), 2);
    // At 96 dpi, 120 twips is 8 pixels and 240 twips is 16.
    EXPECT_EQ(r.left, win::TwipsToPixels(120, dpi));
    EXPECT_EQ(r.top, win::TwipsToPixels(240, dpi));
    EXPECT_EQ(r.right - r.left, win::TwipsToPixels(1455, dpi));
    EXPECT_EQ(r.bottom - r.top, win::TwipsToPixels(375, dpi));
    EXPECT_EQ(win::GetText(button), "Apply");
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(button, WM_GETFONT, 0, 0)), font);

    EXPECT_FALSE(GetWindowLongA(win::FindControl(window, 12), GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(win::FindControl(window, 14), nullptr);

    // A label without a size is sized to its text.
    GetWindowRect(win::FindControl(window, 13), &r);
    EXPECT_GT(r.right - r.left, 40);
    EXPECT_GT(r.bottom - r.top, 5);

    // A click on a button that sits on a panel reaches the window.
    lastCommand = 0;
    SendMessageA(button, BM_CLICK, 0, 0);
    EXPECT_EQ(lastCommand, 11);
    // The window goes before its font is deleted, and TearDown's DestroyWindow on null then just
    // fails.
    DestroyWindow(window);
    window = nullptr;
    DeleteObject(font);
}

TEST_F(Controls, ListViewHelpers) {
    HWND lv = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | LVS_REPORT, 0, 0, 400, 300, window,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(lv, nullptr);
    // The checkbox style is needed for Checked and SetChecked to mean anything.
    win::lv::SetExtendedStyle(lv, LVS_EX_CHECKBOXES);
    // AddColumn returns the new column's index.
    EXPECT_EQ(win::lv::AddColumn(lv, "Name", 100), 0);
    EXPECT_EQ(win::lv::AddColumn(lv, "Command", 120), 1);
    EXPECT_EQ(win::lv::ColumnCount(lv), 2);
    EXPECT_EQ(win::lv::ColumnWidth(lv, 1), 120);

    const std::string longText(5000, 'x');
    EXPECT_EQ(win::lv::AddRow(lv, {"first", "C:\\a.exe"}), 0);
    EXPECT_EQ(win::lv::AddRow(lv, {"second", longText}), 1);
    // A row with no texts is not added: the result is -1 and the count stays 2.
    EXPECT_EQ(win::lv::AddRow(lv, {}), -1);
    EXPECT_EQ(win::lv::RowCount(lv), 2);
    EXPECT_EQ(win::lv::Text(lv, 0, 1), "C:\\a.exe");
    EXPECT_EQ(win::lv::Text(lv, 1, 1), longText) << "long texts come back whole";
    EXPECT_EQ(win::lv::Text(lv, 1, 0), "second");

    EXPECT_EQ(win::lv::SelectedRow(lv), -1);
    win::lv::Select(lv, 1);
    EXPECT_EQ(win::lv::SelectedRow(lv), 1);
    // Select(-1) clears the selection.
    win::lv::Select(lv, -1);
    EXPECT_EQ(win::lv::SelectedRow(lv), -1);

    EXPECT_FALSE(win::lv::Checked(lv, 0));
    win::lv::SetChecked(lv, 0, true);
    EXPECT_TRUE(win::lv::Checked(lv, 0));
    EXPECT_FALSE(win::lv::Checked(lv, 1));
    win::lv::SetChecked(lv, 0, false);
    EXPECT_FALSE(win::lv::Checked(lv, 0));

    win::lv::Clear(lv);
    EXPECT_EQ(win::lv::RowCount(lv), 0);
}

// GetHandleInformation fails on a handle that has been closed.
bool HandleIsOpen(HANDLE h) {
    DWORD flags = 0;
    return GetHandleInformation(h, &flags) != FALSE;
}

TEST(Handles, MovedOwnersCloseOnce) {
    HANDLE raw = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    {
        win::UniqueHandle first(raw);
        // Moving leaves the source empty, so only the last owner closes the handle.
        win::UniqueHandle second(std::move(first));
        // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is what is checked
        EXPECT_FALSE(first.Valid());
        EXPECT_EQ(second.Get(), raw);
        win::UniqueHandle third;
        third = std::move(second);
        // While third owns it, the handle is still open; it closes when third leaves scope.
        EXPECT_TRUE(HandleIsOpen(raw));
    }
    EXPECT_FALSE(HandleIsOpen(raw));

    win::UniqueFile none;
    EXPECT_EQ(none.Get(), INVALID_HANDLE_VALUE) << "files use INVALID_HANDLE_VALUE for none";
    win::UniqueKey noKey;
    EXPECT_EQ(noKey.Get(), nullptr);
}

TEST(Handles, ScopedSelectRestoresIntoItsOwnDc) {
    HDC dc = CreateCompatibleDC(nullptr);
    HDC other = CreateCompatibleDC(nullptr);
    HGDIOBJ original = GetCurrentObject(dc, OBJ_FONT);
    HFONT font = win::CreatePointFont("Tahoma", 8.25, true, 96);
    {
        // ScopedSelect selects the font into its own DC and, on leaving scope, puts back what was
        // selected there before.
        win::ScopedSelect select(dc, font);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
        EXPECT_EQ(select.Dc(), dc);
    }
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), original);
    // The second DC never received the font.
    EXPECT_NE(GetCurrentObject(other, OBJ_FONT), font);
    DeleteObject(font);
    DeleteDC(dc);
    DeleteDC(other);
}

TEST(SingleInstance, SecondClaimSeesTheFirst) {
    // The process id keeps runs apart; the first call claims the name and the second, in the same
    // process, sees the claim.
    const std::string name = "Marrowby.WinTest." + std::to_string(GetCurrentProcessId());
    EXPECT_FALSE(win::AnotherInstanceRunning(name.c_str()));
    EXPECT_TRUE(win::AnotherInstanceRunning(name.c_str()));
}

TEST(DoEvents, RunsWaitingMessagesAndKeepsQuit) {
    // The counter is static because a captureless lambda, the only kind usable as a WNDPROC,
    // cannot capture a local.
    static int seen = 0;
    seen = 0;
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_APP) {
            ++seen;
            return 0;
        }
        return DefWindowProcA(h, m, w, l);
    };
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "DoEventsTest";
    RegisterClassA(&wc);
    // HWND_MESSAGE makes a message-only window, which is never shown.
    HWND w = CreateWindowExA(0, "DoEventsTest", "", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr,
                             wc.hInstance, nullptr);
    PostMessageA(w, WM_APP, 0, 0);
    PostMessageA(w, WM_APP, 0, 0);
    // DoEvents dispatches both posted messages and returns true while no quit was seen.
    EXPECT_TRUE(win::DoEvents());
    EXPECT_EQ(seen, 2);
    PostQuitMessage(3);
    // After WM_QUIT it returns false but leaves the message queued, so the caller's own loop still
    // ends with code 3.
    EXPECT_FALSE(win::DoEvents());
    MSG msg{};
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "quit stays queued";
    EXPECT_EQ(msg.wParam, 3u);
    DestroyWindow(w);
}

// ---- starting programs --------------------------------------------------------------------

std::wstring ImageOf(HANDLE process) {
    wchar_t path[MAX_PATH * 2] = {};
    // The size is counted in characters; the call replaces it with the length written.
    DWORD size = std::size(path);
    return QueryFullProcessImageNameW(process, 0, path, &size) ? std::wstring(path, size)
                                                               : std::wstring();
}

DWORD ExitCodeAfterEnd(const win::ProcessInfo& started) {
    // If the process has not ended within 20 seconds, STILL_ACTIVE comes back and fails the
    // comparison instead of blocking the test.
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(started.process.Get(), 20000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(started.process.Get(), &code);
    }
    return code;
}

TEST(Process, WindowsProgramsAreNamedByTheirFolders) {
    wchar_t windows[MAX_PATH] = {}, system[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_EQ(win::InWindowsFolder(L"explorer.exe"), std::wstring(windows) + L"\\explorer.exe");
    EXPECT_EQ(win::InSystemFolder(L"msconfig.exe"), std::wstring(system) + L"\\msconfig.exe");
    EXPECT_EQ(win::InSystemFolder(L"restore\\rstrui.exe"),
              std::wstring(system) + L"\\restore\\rstrui.exe");
    char windowsA[MAX_PATH] = {}, systemA[MAX_PATH] = {};
    GetWindowsDirectoryA(windowsA, MAX_PATH);
    GetSystemDirectoryA(systemA, MAX_PATH);
    EXPECT_EQ(win::InWindowsFolder("regedit.exe"), std::string(windowsA) + "\\regedit.exe");
    EXPECT_EQ(win::InSystemFolder("services.msc"), std::string(systemA) + "\\services.msc");
}

TEST(Process, StartsTheNamedImageWithItsArgumentsAndOwnsItsHandles) {
    const std::wstring cmd = win::InSystemFolder(L"cmd.exe");
    // The program and its arguments are given separately.
    win::ProcessInfo started = win::StartProgram(cmd, L"/c exit 7", {SW_HIDE});
    ASSERT_TRUE(started.process.Valid());
    EXPECT_TRUE(started.thread.Valid());
    EXPECT_NE(started.processId, 0u);
    EXPECT_EQ(GetProcessId(started.process.Get()), started.processId);
    // The image path is compared without regard to case.
    EXPECT_EQ(_wcsicmp(ImageOf(started.process.Get()).c_str(), cmd.c_str()), 0);
    EXPECT_EQ(ExitCodeAfterEnd(started), 7u);

    // A whole line, its program quoted, as the tools list and typed commands give it.
    started = win::StartCommandLine(L"\"" + cmd + L"\" /c exit 5", {SW_HIDE});
    ASSERT_TRUE(started.process.Valid());
    EXPECT_EQ(ExitCodeAfterEnd(started), 5u);
}

TEST(Process, GivesTheChildStandardHandles) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    win::UniqueHandle read, write;
    ASSERT_TRUE(CreatePipe(read.Put(), write.Put(), &inheritable, 0));
    // Only the write end may be inherited; the read end stays with this process alone.
    SetHandleInformation(read.Get(), HANDLE_FLAG_INHERIT, 0);
    win::StartOptions options;
    options.show = SW_HIDE;
    // CREATE_NO_WINDOW keeps cmd.exe from opening a console.
    options.flags = CREATE_NO_WINDOW;
    options.inheritHandles = true;
    options.output = write.Get();
    options.error = write.Get();
    const win::ProcessInfo started =
        win::StartProgram(win::InSystemFolder(L"cmd.exe"), L"/c echo piped", options);
    ASSERT_TRUE(started.process.Valid());
    write.Reset(); // the pipe ends when the child's copy closes
    std::string output;
    char buffer[256];
    DWORD got = 0;
    // The loop ends when ReadFile fails, which happens once every write end is closed.
    while (ReadFile(read.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
        output.append(buffer, got);
    }
    // Only the first five characters are compared, since echo adds a line end.
    EXPECT_EQ(output.substr(0, 5), "piped") << output;
    EXPECT_EQ(ExitCodeAfterEnd(started), 0u);
}

TEST(Process, AFailedStartHoldsNothingAndSaysWhy) {
    // An empty program and a missing folder both give ERROR_PATH_NOT_FOUND; a missing file in an
    // existing folder gives ERROR_FILE_NOT_FOUND.
    const struct {
        std::wstring program;
        DWORD error;
    } cases[] = {
        {L"", ERROR_PATH_NOT_FOUND},
        {L"C:\\no such folder\\program.exe", ERROR_PATH_NOT_FOUND},
        {win::InSystemFolder(L"no-such-program-here.exe"), ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        // A known last-error value shows that StartProgram set its own.
        SetLastError(0xdeadbeef);
        const win::ProcessInfo started = win::StartProgram(c.program, L"", {SW_HIDE});
        EXPECT_FALSE(started.process.Valid());
        EXPECT_FALSE(started.thread.Valid());
        EXPECT_EQ(started.processId, 0u);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

} // namespace
