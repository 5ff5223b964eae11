// shared/win's way of building a window, on real windows: controls and bindings from tables,
// routes from clicks and notifications to handlers, menu bars and their owner.
#include "win/Form.h"
#include "win/ListView.h"
#include "win/Menu.h"
#include "win/Routes.h"
#include "win/Window.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace ids {
// Menu ids share the WM_COMMAND id space with control ids: mnuDelete is 100 and routes to the same
// handler as cmdDelete (11). The implicit values are cmdStart 12, mnuExit 101 and mnuAbout 102.
enum : int {
    picPanel = 10,
    cmdDelete,
    cmdStart,
    cmdJump0 = 20, // three buttons, 20 to 22
    lvwItems = 30,
    chkOption = 40,
    txtName = 50,
    lblBold = 60,
    mnuDelete = 100,
    mnuExit,
    mnuAbout,
};
}

using win::ControlKind;

// Each row gives kind, id, parent id (0 for the window), then left, top, width and height in
// twips, and text. At 96 DPI a 1215 by 375 twip button becomes 81 by 25 pixels. The Delete button
// sits on picPanel, which is listed before it. The label's trailing 1 selects the bold font, which
// the first test checks.
constexpr win::ControlSpec kLayout[] = {
    {ControlKind::Panel, ids::picPanel, 0, 120, 120, 4800, 1200, nullptr},
    {ControlKind::Button, ids::cmdDelete, ids::picPanel, 120, 120, 1215, 375, "Delete"},
    {ControlKind::Button, ids::cmdStart, 0, 120, 1440, 1215, 375, "Start"},
    {ControlKind::Button, ids::cmdJump0, 0, 1440, 1440, 1215, 375, "One"},
    {ControlKind::Button, ids::cmdJump0 + 1, 0, 2760, 1440, 1215, 375, "Two"},
    {ControlKind::Button, ids::cmdJump0 + 2, 0, 4080, 1440, 1215, 375, "Three"},
    {ControlKind::ListView, ids::lvwItems, 0, 120, 1920, 4800, 1800, nullptr},
    {ControlKind::CheckBox, ids::chkOption, 0, 120, 3840, 1935, 255, "Option"},
    {ControlKind::TextBox, ids::txtName, 0, 120, 4200, 3000, 315, nullptr},
    {ControlKind::Label, ids::lblBold, 0, 120, 4620, 3000, 255, "Bold", 0, 0, 1},
};

// Font 0 is the window's own font; the bold Tahoma at index 1 is the one the bold label names.
constexpr win::FontSpec kFonts[] = {{"Tahoma", 8.25}, {"Tahoma", 8.25, true}};

// The separator takes position 1 of the File menu, so Exit is at position 2, as
// MenuBarIsMadeFromTheTable expects.
constexpr win::MenuItem kFileItems[] = {
    {ids::mnuDelete, "&Delete"}, win::kSeparator, {ids::mnuExit, "E&xit"}};
constexpr win::MenuItem kHelpItems[] = {{ids::mnuAbout, "&About"}};
constexpr win::MenuSpec kMenus[] = {{"&File", kFileItems}, {"&Help", kHelpItems}};

// A window built the shared way that logs which handler each event reached.
class TestForm : public win::Window {
public:
    bool Load(win::Charset charset);

    // Each handler appends one entry; the tests clear the log before each case and compare it
    // whole.
    std::vector<std::string> log;
    // These handles stay null until Load binds them through kBindings.
    HWND lvwItems = nullptr;
    HWND chkOption = nullptr;
    HWND txtName = nullptr;
    HWND cmdDelete = nullptr;
    HWND lblBold = nullptr;

private:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

    void cmdDelete_Click() { log.emplace_back("delete"); }
    void cmdStart_Click() { log.emplace_back("start"); }
    // The index is the clicked id minus cmdJump0. The route's count of 3 limits it to 0 through 2;
    // id 23 is logged as unrouted.
    void cmdJump_Click(int index) { log.push_back("jump " + std::to_string(index)); }
    void chkOption_Click() { log.emplace_back("option"); }
    void lvwItems_Click() { log.emplace_back("list click"); }
    // LVN_COLUMNCLICK carries an NMLISTVIEW, so the header can be read as one to get the clicked
    // column.
    void lvwItems_ColumnClick(const NMHDR& header) {
        log.push_back("column " +
                      std::to_string(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem));
    }
    // LVN_ITEMCHANGED arrives for every state change. Only those the helper counts as a row
    // becoming selected are logged, so selecting an already selected row logs nothing.
    void lvwItems_ItemClick(const NMHDR& header) {
        if (win::lv::RowBecameSelected(header)) {
            log.push_back("row " +
                          std::to_string(reinterpret_cast<const NMLISTVIEW&>(header).iItem));
        }
    }

    // BindingsMatch checks at compile time that every id is in kLayout and that no id or member
    // appears twice.
    static constexpr win::Binding<TestForm> kBindings[] = {
        {ids::lvwItems, &TestForm::lvwItems}, {ids::chkOption, &TestForm::chkOption},
        {ids::txtName, &TestForm::txtName},   {ids::cmdDelete, &TestForm::cmdDelete},
        {ids::lblBold, &TestForm::lblBold},
    };
    // A route matches on id and code. A trailing count makes one route cover consecutive ids and
    // pass the offset to the handler. Handlers that take an NMHDR receive the notification header.
    static constexpr win::Route<TestForm> kRoutes[] = {
        {ids::cmdDelete, BN_CLICKED, &TestForm::cmdDelete_Click},
        {ids::mnuDelete, BN_CLICKED, &TestForm::cmdDelete_Click},
        {ids::cmdStart, BN_CLICKED, &TestForm::cmdStart_Click},
        {ids::cmdJump0, BN_CLICKED, &TestForm::cmdJump_Click, 3},
        {ids::chkOption, BN_CLICKED, &TestForm::chkOption_Click},
        {ids::lvwItems, NM_CLICK, &TestForm::lvwItems_Click},
        {ids::lvwItems, LVN_COLUMNCLICK, &TestForm::lvwItems_ColumnClick},
        {ids::lvwItems, LVN_ITEMCHANGED, &TestForm::lvwItems_ItemClick},
    };
    // Owns the fonts given to the window and its controls; they are freed when the form is
    // destroyed.
    win::Fonts fonts_;
};

bool TestForm::Load(win::Charset charset) {
    const RECT bounds{0, 0, 480, 420};
    // The menu bar is handed over as an owner; MenuBarIsFreedWhenTheWindowIsNotMade shows it is
    // freed when creation fails.
    if (!CreateWindowAt({L"SharedWindowTest"}, "Window test", WS_OVERLAPPEDWINDOW, 0, bounds,
                        nullptr, win::CreateMenuBar<kMenus>())) {
        return false;
    }
    // Controls are made only after the window exists, because they need it as parent and take its
    // DPI.
    win::SetUpControls<kLayout, kFonts, kBindings>(*this, fonts_, charset);
    return true;
}

LRESULT TestForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    // Dispatch returns true when a route matched and its handler ran; the message then goes no
    // further.
    if (win::Dispatch<kRoutes>(*this, msg, wp, lp)) {
        return 0;
    }
    // A list view sends more notifications than the form routes; those are not logged.
    if (msg == WM_COMMAND ||
        (msg == WM_NOTIFY && !win::IsNotificationCode(reinterpret_cast<const NMHDR*>(lp)->code))) {
        log.emplace_back("unrouted");
    }
    // Unrouted messages, logged or not, still get default handling.
    return Default(msg, wp, lp);
}

class SharedWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Registers the list view and standard common control classes once, before any test
        // creates a window that uses them.
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&icc);
    }
};

TEST_F(SharedWindow, ControlsAreMadeFromTheTableAndBoundToTheirMembers) {
    // Both charsets are built in turn, each on a fresh form, so the bindings and fonts are checked
    // for A and W creation alike.
    for (const win::Charset charset : {win::Charset::Ansi, win::Charset::Unicode}) {
        const bool unicode = charset == win::Charset::Unicode;
        SCOPED_TRACE(unicode ? "Unicode" : "Ansi");
        TestForm form;
        ASSERT_TRUE(form.Load(charset));
        const struct {
            HWND member;
            int id;
        } bound[] = {{form.lvwItems, ids::lvwItems},
                     {form.chkOption, ids::chkOption},
                     {form.txtName, ids::txtName},
                     {form.cmdDelete, ids::cmdDelete},
                     {form.lblBold, ids::lblBold}};
        for (const auto& b : bound) {
            ASSERT_NE(b.member, nullptr) << b.id;
            // The control id equals the layout id because the id is passed as the child's menu
            // parameter at creation.
            EXPECT_EQ(GetDlgCtrlID(b.member), b.id);
        }
        // The common controls are Unicode inside whatever they were made with; the
        // window's own controls keep texts the way they were made.
        for (HWND control : {form.txtName, form.chkOption, form.lblBold}) {
            // The edit box, check box and label are created with CreateWindowExA or
            // CreateWindowExW, and IsWindowUnicode follows that choice.
            EXPECT_EQ(IsWindowUnicode(control) != FALSE, unicode) << GetDlgCtrlID(control);
        }
        // The button whose row names picPanel as its parent is a child of the panel, not of the
        // window.
        EXPECT_EQ(GetParent(form.cmdDelete), win::FindControl(form.Hwnd(), ids::picPanel));

        // Each control has the font its row names.
        LOGFONTW plain{}, bold{};
        // WM_GETFONT returns the font set by CreateControls, and GetObjectW fills its LOGFONTW so
        // the weight and face can be compared.
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(form.chkOption, WM_GETFONT, 0, 0)),
                   sizeof plain, &plain);
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(form.lblBold, WM_GETFONT, 0, 0)),
                   sizeof bold, &bold);
        EXPECT_EQ(plain.lfWeight, FW_NORMAL);
        EXPECT_EQ(bold.lfWeight, FW_BOLD);
        EXPECT_STREQ(bold.lfFaceName, L"Tahoma");
    }
}

TEST_F(SharedWindow, ClicksAndNotificationsReachTheirHandlers) {
    TestForm form;
    ASSERT_TRUE(form.Load(win::Charset::Ansi));
    // Two columns and two rows give the LVN_COLUMNCLICK case a column 1 and the selection cases
    // rows 0 and 1.
    win::lv::AddColumn(form.lvwItems, "Name", 100);
    win::lv::AddColumn(form.lvwItems, "Command", 100);
    win::lv::AddRow(form.lvwItems, {"a", "1"});
    win::lv::AddRow(form.lvwItems, {"b", "2"});

    const auto click = [&](int control) {
        // BM_CLICK makes the button send BN_CLICKED to its parent. For cmdDelete that parent is
        // the panel, which forwards the message to the form.
        SendMessageW(win::FindControl(form.Hwnd(), control), BM_CLICK, 0, 0);
    };
    const auto command = [&](int item, int code) {
        // A WM_COMMAND with lParam 0 looks like one from a menu item.
        SendMessageW(form.Hwnd(), WM_COMMAND, MAKEWPARAM(item, code), 0);
    };
    // Sends a hand-built NMLISTVIEW straight to the form. Only the header and iSubItem are filled
    // in; the other fields stay zero.
    const auto notify = [&](int control, UINT code, int subItem) {
        NMLISTVIEW change{};
        change.hdr.hwndFrom = win::FindControl(form.Hwnd(), control);
        change.hdr.idFrom = static_cast<UINT_PTR>(control);
        change.hdr.code = code;
        change.iSubItem = subItem;
        SendMessageW(form.Hwnd(), WM_NOTIFY, static_cast<WPARAM>(control),
                     reinterpret_cast<LPARAM>(&change));
    };
    const auto select = [&](int row) { // adds to the selection, as a click with Ctrl does
        LVITEMW item{};
        item.state = LVIS_SELECTED;
        item.stateMask = LVIS_SELECTED;
        // Setting the state makes the list view itself send LVN_ITEMCHANGED to the form.
        SendMessageW(form.lvwItems, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    };
    // Cases run in order and share one form, so the later selection cases depend on the selection
    // the earlier ones left.
    const struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> expected;
    } cases[] = {
        {"button on a panel", [&] { click(ids::cmdDelete); }, {"delete"}},
        {"menu item of the same command", [&] { command(ids::mnuDelete, 0); }, {"delete"}},
        {"button on the window", [&] { click(ids::cmdStart); }, {"start"}},
        {"first of an array", [&] { click(ids::cmdJump0); }, {"jump 0"}},
        {"last of an array", [&] { click(ids::cmdJump0 + 2); }, {"jump 2"}},
        {"check box", [&] { click(ids::chkOption); }, {"option"}},
        {"menu item without a route", [&] { command(ids::mnuExit, 0); }, {"unrouted"}},
        {"another code of a routed button",
         [&] { command(ids::cmdStart, BN_SETFOCUS); },
         {"unrouted"}},
        {"past the end of an array", [&] { command(ids::cmdJump0 + 3, BN_CLICKED); }, {"unrouted"}},
        {"column click with its header",
         [&] { notify(ids::lvwItems, LVN_COLUMNCLICK, 1); },
         {"column 1"}},
        {"notification without a handler's data",
         [&] { notify(ids::lvwItems, NM_CLICK, 0); },
         {"list click"}},
        // A WM_NOTIFY whose code looks like a click is not a command.
        {"notification with a command's code",
         [&] { notify(ids::cmdDelete, BN_CLICKED, 0); },
         {"unrouted"}},
        {"row selected by the list itself", [&] { select(1); }, {"row 1"}},
        {"the same row again", [&] { select(1); }, {}},
        {"another row", [&] { win::lv::Select(form.lvwItems, 0); }, {"row 0"}},
    };
    for (const Case& c : cases) {
        form.log.clear();
        c.act();
        EXPECT_EQ(form.log, c.expected) << c.what;
    }
}

TEST_F(SharedWindow, MenuBarIsMadeFromTheTable) {
    TestForm form;
    ASSERT_TRUE(form.Load(win::Charset::Ansi));
    HMENU bar = GetMenu(form.Hwnd());
    ASSERT_NE(bar, nullptr);
    // One top-level entry for each row of kMenus.
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    const struct {
        int menu, position;
        UINT id;
        const char* text; // nullptr: a separator
    } items[] = {
        {0, 0, ids::mnuDelete, "&Delete"},
        {0, 1, 0, nullptr},
        {0, 2, ids::mnuExit, "E&xit"},
        {1, 0, ids::mnuAbout, "&About"},
    };
    char title[32] = {};
    // Reads the second top-level title by position.
    GetMenuStringA(bar, 1, title, sizeof title, MF_BYPOSITION);
    EXPECT_STREQ(title, "&Help");
    for (const auto& item : items) {
        HMENU popup = GetSubMenu(bar, item.menu);
        char text[32] = {};
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        // Asks only for the id, the type flags and the text, the three things the rows describe.
        info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STRING;
        info.dwTypeData = text;
        // cch is the buffer size in characters.
        info.cch = sizeof text;
        // TRUE makes position a place in the menu rather than an item id.
        ASSERT_TRUE(GetMenuItemInfoA(popup, item.position, TRUE, &info));
        if (item.text == nullptr) {
            EXPECT_NE(info.fType & MFT_SEPARATOR, 0u) << item.position;
        } else {
            EXPECT_EQ(info.wID, item.id);
            EXPECT_STREQ(text, item.text);
        }
    }
}

// A window that is not made: a child without a parent never gets a handle, and one that
// refuses in WM_CREATE is destroyed by the system on the way out.
class UnmadeForm : public win::Window {
public:
    bool Make(DWORD style, win::UniqueMenu menu) {
        return CreateWindowAt({L"SharedUnmadeForm"}, "", style, 0, RECT{0, 0, 100, 100}, nullptr,
                              std::move(menu));
    }

private:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
        // Returning -1 from WM_CREATE makes window creation fail, and the system destroys the
        // half-made window.
        return msg == WM_CREATE ? -1 : Default(msg, wp, lp);
    }
};

TEST_F(SharedWindow, MenuBarIsFreedWhenTheWindowIsNotMade) {
    // A WS_CHILD window with no parent fails before WM_CREATE; the overlapped one fails in
    // WM_CREATE. The bar must be freed on both paths.
    for (const DWORD style : {DWORD{WS_CHILD}, DWORD{WS_OVERLAPPEDWINDOW}}) {
        win::UniqueMenu bar = win::CreateMenuBar<kMenus>();
        // The raw handle is kept so the menu can be checked after ownership has moved into Make.
        HMENU raw = bar.Get();
        ASSERT_TRUE(IsMenu(raw));
        UnmadeForm form;
        EXPECT_FALSE(form.Make(style, std::move(bar)));
        EXPECT_FALSE(IsMenu(raw)) << std::hex << style;
    }

    // A window that is made keeps its bar until it is destroyed.
    TestForm form;
    ASSERT_TRUE(form.Load(win::Charset::Ansi));
    HMENU kept = GetMenu(form.Hwnd());
    EXPECT_TRUE(IsMenu(kept));
    // Destroying a window also destroys the menu bar attached to it.
    DestroyWindow(form.Hwnd());
    EXPECT_FALSE(IsMenu(kept));
}

TEST(Handles, DcOwnersFreeTheirDc) {
    HDC memory = nullptr;
    {
        // UniqueDc deletes the memory DC at the end of this scope; GetObjectType then returns 0.
        win::UniqueDc owned(CreateCompatibleDC(nullptr));
        memory = owned.Get();
        EXPECT_EQ(GetObjectType(memory), static_cast<DWORD>(OBJ_MEMDC));
    }
    EXPECT_EQ(GetObjectType(memory), 0u);

    // A null window gives the screen DC, which is released when the owner is destroyed.
    const win::WindowDc screen(nullptr);
    EXPECT_EQ(GetObjectType(screen.Get()), static_cast<DWORD>(OBJ_DC));
}

} // namespace
