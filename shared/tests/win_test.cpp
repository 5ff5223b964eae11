// shared/win: layout arithmetic, controls from a table, list-view helpers, handle owners.
#include "win/Handles.h"
#include "win/Layout.h"
#include "win/ListView.h"
#include "win/Ui.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <array>

namespace {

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
    const RECT r = win::CenteredRectTwips(1440 * 4, 1440 * 2, 96);
    EXPECT_EQ(r.right - r.left, 384);
    EXPECT_EQ(r.bottom - r.top, 192);
    EXPECT_NEAR(r.left - work.left, work.right - r.right, 1);
    EXPECT_NEAR(r.top - work.top, work.bottom - r.bottom, 1);
}

// A plain top-level window that records the WM_COMMAND ids it receives.
int lastCommand = 0;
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
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES};
        InitCommonControlsEx(&icc);
        WNDCLASSA wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "WinTestHost";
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
    const win::ControlSpec layout[] = {
        {ControlKind::Panel, 10, 0, 240, 600, 4800, 3000, nullptr},
        {ControlKind::Button, 11, 10, 120, 240, 1455, 375, "Apply"},
        {ControlKind::CheckBox, 12, 10, 120, 720, 1935, 255, "Advanced Options", 0, 0, 0, true},
        {ControlKind::Label, 13, 0, 0, 0, 0, 0, "Selected Command:"},
        {ControlKind::ListView, 14, 99, 0, 0, 100, 100, nullptr}, // unknown parent: skipped
    };
    HFONT font = win::CreatePointFont("Tahoma", 8.25, false, 96);
    const std::array<HFONT, 1> fonts{font};
    EXPECT_EQ(win::CreateControls(window, layout, fonts), 4);

    const int dpi = win::WindowDpi(window);
    HWND panel = win::FindControl(window, 10);
    HWND button = win::FindControl(window, 11);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(GetParent(button), panel);
    RECT r{};
    GetWindowRect(button, &r);
    MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&r), 2);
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
    DestroyWindow(window);
    window = nullptr;
    DeleteObject(font);
}

TEST_F(Controls, ListViewHelpers) {
    HWND lv = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | LVS_REPORT, 0, 0, 400, 300, window,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(lv, nullptr);
    win::lv::SetExtendedStyle(lv, LVS_EX_CHECKBOXES);
    EXPECT_EQ(win::lv::AddColumn(lv, "Name", 100), 0);
    EXPECT_EQ(win::lv::AddColumn(lv, "Command", 120), 1);
    EXPECT_EQ(win::lv::ColumnCount(lv), 2);
    EXPECT_EQ(win::lv::ColumnWidth(lv, 1), 120);

    const std::string longText(5000, 'x');
    EXPECT_EQ(win::lv::AddRow(lv, {"first", "C:\\a.exe"}), 0);
    EXPECT_EQ(win::lv::AddRow(lv, {"second", longText}), 1);
    EXPECT_EQ(win::lv::AddRow(lv, {}), -1);
    EXPECT_EQ(win::lv::RowCount(lv), 2);
    EXPECT_EQ(win::lv::Text(lv, 0, 1), "C:\\a.exe");
    EXPECT_EQ(win::lv::Text(lv, 1, 1), longText) << "long texts come back whole";
    EXPECT_EQ(win::lv::Text(lv, 1, 0), "second");

    EXPECT_EQ(win::lv::SelectedRow(lv), -1);
    win::lv::Select(lv, 1);
    EXPECT_EQ(win::lv::SelectedRow(lv), 1);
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

bool HandleIsOpen(HANDLE h) {
    DWORD flags = 0;
    return GetHandleInformation(h, &flags) != FALSE;
}

TEST(Handles, MovedOwnersCloseOnce) {
    HANDLE raw = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    {
        win::UniqueHandle first(raw);
        win::UniqueHandle second(std::move(first));
        // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is what is checked
        EXPECT_FALSE(first.Valid());
        EXPECT_EQ(second.Get(), raw);
        win::UniqueHandle third;
        third = std::move(second);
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
        win::ScopedSelect select(dc, font);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
        EXPECT_EQ(select.Dc(), dc);
    }
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), original);
    EXPECT_NE(GetCurrentObject(other, OBJ_FONT), font);
    DeleteObject(font);
    DeleteDC(dc);
    DeleteDC(other);
}

TEST(SingleInstance, SecondClaimSeesTheFirst) {
    const std::string name = "Marrowby.WinTest." + std::to_string(GetCurrentProcessId());
    EXPECT_FALSE(win::AnotherInstanceRunning(name.c_str()));
    EXPECT_TRUE(win::AnotherInstanceRunning(name.c_str()));
}

TEST(DoEvents, RunsWaitingMessagesAndKeepsQuit) {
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
    HWND w = CreateWindowExA(0, "DoEventsTest", "", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr,
                             wc.hInstance, nullptr);
    PostMessageA(w, WM_APP, 0, 0);
    PostMessageA(w, WM_APP, 0, 0);
    EXPECT_TRUE(win::DoEvents());
    EXPECT_EQ(seen, 2);
    PostQuitMessage(3);
    EXPECT_FALSE(win::DoEvents());
    MSG msg{};
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "quit stays queued";
    EXPECT_EQ(msg.wParam, 3u);
    DestroyWindow(w);
}

} // namespace
