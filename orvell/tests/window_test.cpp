// Orvell driven from outside, as a user would, against the service manager of the
// test's own Wine prefix and the tiny test service.
#include "BoxChecks.h"
#include "Ids.h"
#include "TestServices.h"
#include "UiDriver.h"
#include "frmAbout.h"
#include "win/Layout.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

const std::string kOrvell = TOOLKIT_PROGRAM_ORVELL;
const std::string kServiceExe = TOOLKIT_PROGRAM_ORVELLTESTSERVICE;

// Rows in order by `column`, ascending (1) or descending (-1), as the user reads them.
::testing::AssertionResult SortedBy(HWND list, int column, int direction) {
    // Compares each row with the one after it, case-insensitively. Multiplying by `direction` lets
    // one test cover both orders: with -1, "B" before "A" gives -1 times a positive value, so it
    // passes. Equal neighbours pass either way.
    const int rows = ui::RowCount(list);
    for (int row = 1; row < rows; ++row) {
        const std::string a = ui::RowText(list, row - 1, column);
        const std::string b = ui::RowText(list, row, column);
        if (direction * lstrcmpiA(a.c_str(), b.c_str()) > 0) {
            return ::testing::AssertionFailure()
                   << "row " << row - 1 << " \"" << a << "\" before \"" << b << "\"";
        }
    }
    return ::testing::AssertionSuccess();
}

// Asks for the focus of the window's own thread, because the test runs on another thread and its
// own focus says nothing about Orvell.
HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

class OrvellWindow : public ::testing::Test {
protected:
    void StartOrvell() {
        ASSERT_TRUE(program.Start(kOrvell));
        main = program.WaitForWindow("Orvell");
        ASSERT_NE(main, nullptr);
        list = ui::Control(main, ids::lvwService);
        ASSERT_NE(list, nullptr);
        // Waits for the first row, so no test reads a list that has not been filled yet.
        ASSERT_TRUE(ui::WaitFor([&] { return ui::RowCount(list) > 0; }));
    }
    void TearDown() override { program.Close(main); }

    // Finds one of the main window's controls by its id.
    HWND Box(int boxId) const { return ui::Control(main, boxId); }
    std::vector<std::string> Boxes() const {
        return {ui::Text(Box(ids::txtServiceName)), ui::Text(Box(ids::txtDisplayName)),
                ui::Text(Box(ids::txtServiceStatus))};
    }

    // A linear scan of column 0 (the service name). It gives -1 when the service is not listed.
    int RowOf(const std::string& name) const {
        for (int row = 0; row < ui::RowCount(list); ++row) {
            if (ui::RowText(list, row, 0) == name) {
                return row;
            }
        }
        return -1;
    }
    std::string StatusOf(const std::string& name) const {
        const int row = RowOf(name);
        // Column 2 holds the status text. A missing row gives "".
        return row < 0 ? "" : ui::RowText(list, row, 2);
    }
    bool Select(const std::string& name) const {
        const int row = RowOf(name);
        // Scrolls the row into view before selecting it. The result is true only when the row
        // exists and the list reports it as selected within five seconds.
        SendMessageA(list, LVM_ENSUREVISIBLE, row, FALSE);
        ui::SelectRow(list, row);
        return row >= 0 && ui::WaitFor([&] { return ui::SelectedRow(list) == row; }, 5s);
    }
    // Reloads the list through the Action menu item at index 4.
    void Refresh() const { ui::Command(main, ids::onAction0 + 4); }
    // Reloads until the service's row shows `status`.
    bool ReloadUntil(const std::string& name, const std::string& status) const {
        // Reloads only while the status still differs, with 50 ms between attempts, so a row that
        // already shows `status` returns at once.
        return ui::WaitFor([&] {
            if (StatusOf(name) == status) {
                return true;
            }
            Refresh();
            Sleep(50);
            return false;
        });
    }
    // Orvell asks before deleting in a dialog titled "Confirmation".
    HWND WaitForConfirmation() const { return ui::WaitForDialog(program.Id(), "Confirmation"); }

    ui::Program program;
    HWND main = nullptr;
    HWND list = nullptr;
};

TEST_F(OrvellWindow, LoadsItsLayoutAndListsEveryServiceWithTheFocusOnTheList) {
    testsvc::TestService stopped{kServiceExe, "OrvellStopped", "Orvell stopped service"};
    testsvc::TestService running{kServiceExe, "OrvellRunning", "Orvell running service"};
    ASSERT_TRUE(stopped.Created() && running.Created());
    ASSERT_TRUE(running.Start());
    StartOrvell();

    const LONG style = GetWindowLongA(main, GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    // A fixed-size window: it has no minimize or maximize box and no sizing border.
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_TRUE(ui::IsTopmost(main));
    EXPECT_NE(GetMenu(main), nullptr);

    RECT window{}, work{};
    GetWindowRect(main, &window);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // Compares the sums of opposite edges, so each centre may differ from the work area's centre
    // by at most 2 pixels. For example, a work area of 0..1000 and a window of 200..800 both sum
    // to 1000.
    EXPECT_LE(std::abs((window.left + window.right) - (work.left + work.right)), 4);
    EXPECT_LE(std::abs((window.top + window.bottom) - (work.top + work.bottom)), 4);

    // Places in twips from the client area's corner (the panel's children lie on it).
    const int dpi = win::WindowDpi(main);
    RECT client{};
    GetClientRect(main, &client);
    // The client area's size is given in twips. The tolerance of one pixel allows for rounding in
    // the conversion.
    EXPECT_NEAR(client.right, win::TwipsToPixels(7200, dpi), 1);
    EXPECT_NEAR(client.bottom, win::TwipsToPixels(5520, dpi), 1);
    const struct {
        int control;
        int left, top, width, height;
    } places[] = {
        {ids::fraEmpty, 120, 120, 6975, 4815},
        {ids::picService, 240, 360, 6735, 4455},
        {ids::txtServiceName, 240 + 1320, 360 + 120, 5295, 285},
        {ids::txtServiceStatus, 240 + 1320, 360 + 600, 1935, 285},
        {ids::lvwService, 240 + 120, 360 + 960, 6495, 3375},
        {ids::cmdExecute0, 3240, 5040, 1215, 375},
        {ids::cmdExecute0 + 2, 5880, 5040, 1215, 375},
    };
    for (const auto& place : places) {
        RECT rect{};
        GetWindowRect(ui::Control(main, place.control), &rect);
        // Converts the control's screen rectangle, passed as its two corner points, into the main
        // window's client coordinates, which are the coordinates the table's twips use.
        MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&rect), 2);
        EXPECT_NEAR(rect.left, win::TwipsToPixels(place.left, dpi), 1) << place.control;
        EXPECT_NEAR(rect.top, win::TwipsToPixels(place.top, dpi), 1) << place.control;
        EXPECT_NEAR(rect.right - rect.left, win::TwipsToPixels(place.width, dpi), 1)
            << place.control;
        EXPECT_NEAR(rect.bottom - rect.top, win::TwipsToPixels(place.height, dpi), 1)
            << place.control;
    }

    EXPECT_EQ(ui::Text(ui::Control(main, ids::fraEmpty)), "Windows Services");
    EXPECT_FALSE(IsWindowEnabled(ui::Control(main, ids::fraEmpty)));
    for (int box : {ids::txtServiceName, ids::txtDisplayName, ids::txtServiceStatus}) {
        // Before any row is chosen, all three boxes hold the same starting text.
        EXPECT_EQ(ui::Text(Box(box)), "Alerter") << "nothing filled them yet";
        EXPECT_TRUE(GetWindowLongA(Box(box), GWL_STYLE) & ES_READONLY);
        EXPECT_FALSE(GetWindowLongA(Box(box), GWL_EXSTYLE) & WS_EX_CLIENTEDGE) << "borderless";
    }
    const char* const captions[] = {"Start", "Stop", "Delete"};
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(ui::Text(ui::Control(main, ids::cmdExecute0 + index)), captions[index]);
    }

    EXPECT_EQ(ui::ColumnCount(list), 3);
    // The row count must equal the number of Win32 services listed through the wide API, so no
    // driver is shown and no service appears twice.
    EXPECT_EQ(ui::RowCount(list), static_cast<int>(testsvc::NamesOfType(SERVICE_WIN32).size()));
    EXPECT_EQ(ui::SelectedRow(list), -1);
    const int row = RowOf("OrvellStopped");
    ASSERT_GE(row, 0);
    EXPECT_EQ(ui::RowText(list, row, 1), "Orvell stopped service");
    EXPECT_EQ(ui::RowText(list, row, 2), "Stopped");
    EXPECT_EQ(StatusOf("OrvellRunning"), "Running");
    // Before any header is clicked, the rows are in ascending order by name.
    EXPECT_TRUE(SortedBy(list, 0, 1)) << "at first by name, ascending";

    EXPECT_TRUE(ui::WaitFor([&] { return FocusOf(main) == list; }, 5s));
}

TEST_F(OrvellWindow, ASecondCopyEndsWithoutAWindow) {
    StartOrvell();
    ui::Program second;
    // Orvell is already running, so this copy must end on its own with exit code 0 and without
    // showing any window, while the first copy carries on.
    ASSERT_TRUE(second.Start(kOrvell));
    EXPECT_TRUE(second.WaitForExit(10s));
    EXPECT_EQ(second.ExitCode(), 0u);
    EXPECT_EQ(ui::FindTopLevel(second.Id(), ""), nullptr);
    EXPECT_TRUE(program.Running());
}

// The buttons and the first three Action items do the same, index for index.
enum class Way { Buttons, ActionMenu };

// Runs each action test once through the buttons and once through the Action menu. Index 0, 1 and
// 2 mean Start, Stop and Delete.
class ServiceActions : public OrvellWindow, public ::testing::WithParamInterface<Way> {
protected:
    void Act(int index) const {
        if (GetParam() == Way::Buttons) {
            ui::Click(ui::Control(main, ids::cmdExecute0 + index));
        } else {
            ui::Command(main, ids::onAction0 + index);
        }
    }
};

TEST_P(ServiceActions, StartStopAndDeleteTheSelectedService) {
    testsvc::TestService service{kServiceExe, "OrvellTarget", "Orvell target service"};
    ASSERT_TRUE(service.Created());
    StartOrvell();
    const std::string& name = service.Name();
    ASSERT_EQ(StatusOf(name), "Stopped");

    ASSERT_TRUE(Select(name));
    Act(0);
    // Orvell does not wait for the service itself, so the test reloads until the row shows the new
    // state.
    EXPECT_TRUE(ReloadUntil(name, "Running"));
    EXPECT_EQ(testsvc::State(name), static_cast<DWORD>(SERVICE_RUNNING));

    ASSERT_TRUE(Select(name));
    Act(1);
    EXPECT_TRUE(ReloadUntil(name, "Stopped"));
    EXPECT_EQ(testsvc::State(name), static_cast<DWORD>(SERVICE_STOPPED));

    // Delete answered No: nothing changes and the list is not reloaded, so the row stays
    // selected and a service added meanwhile does not show up.
    ASSERT_TRUE(Select(name));
    // The selected row is remembered here so the test can check that answering No leaves it
    // selected.
    const int row = ui::SelectedRow(list);
    Act(2);
    HWND box = WaitForConfirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(ui::MessageText(box), "Are you sure you want to delete this service?");
    EXPECT_NE(GetDlgItem(box, IDYES), nullptr);
    EXPECT_NE(GetDlgItem(box, IDNO), nullptr);
    // Yes is the default button. (Wine's box answers DM_GETDEFID with IDOK whatever the
    // buttons, so read the buttons themselves.)
    const HWND yes = GetDlgItem(box, IDYES);
    EXPECT_EQ(GetWindowLongA(yes, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(FocusOf(box), yes);
    EXPECT_FALSE(testsvc::HasVisibleIcon(box));
    // The newcomer is registered before the answer is given, so a reload after No would make it
    // appear in the list.
    testsvc::TestService newcomer{kServiceExe, "OrvellNewcomer", "Orvell newcomer"};
    ASSERT_TRUE(ui::Answer(box, IDNO));
    // Gives the window time to act on the answer before the test checks that nothing changed.
    Sleep(300);
    EXPECT_EQ(ui::SelectedRow(list), row);
    EXPECT_EQ(RowOf(newcomer.Name()), -1);
    EXPECT_TRUE(testsvc::Exists(name));

    Act(2);
    box = WaitForConfirmation();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(ui::Answer(box, IDYES));
    EXPECT_TRUE(ui::WaitFor([&] { return RowOf(name) < 0; }));
    EXPECT_FALSE(testsvc::Exists(name));
    // The newcomer's row appears only after a reload, which shows that the confirmed delete
    // reloaded the list.
    EXPECT_GE(RowOf(newcomer.Name()), 0) << "reloaded after the delete";
}

INSTANTIATE_TEST_SUITE_P(Orvell, ServiceActions, ::testing::Values(Way::Buttons, Way::ActionMenu),
                         [](const auto& info) {
                             // Names the two instances after the way the actions are taken.
                             return info.param == Way::Buttons ? "Buttons" : "ActionMenu";
                         });

TEST_F(OrvellWindow, StartShowsWhatWindowsReportsAtOnceWithoutWaiting) {
    testsvc::TestService slow{kServiceExe, "OrvellSlow", "Orvell slow service", true};
    ASSERT_TRUE(slow.Created());
    StartOrvell();
    ASSERT_TRUE(Select(slow.Name()));
    ui::Click(ui::Control(main, ids::cmdExecute0));
    // A service started with "slow" stays start-pending for two seconds. The first status Orvell
    // shows after leaving Stopped must therefore be "Start Pending", which proves it reloads
    // straight away rather than waiting for the service.
    EXPECT_TRUE(ui::WaitFor([&] { return StatusOf(slow.Name()) != "Stopped"; }, 5s));
    EXPECT_EQ(StatusOf(slow.Name()), "Start Pending");
    EXPECT_TRUE(ReloadUntil(slow.Name(), "Running"));
}

// With no row selected, each action changes no service and reloads the list; Delete
// asks first. The first and last rows are test services, so an action that picked a
// row anyway would show.
TEST_F(OrvellWindow, ActionsWithNoSelectedRowChangeNothingAndReload) {
    const struct {
        int index;
        DWORD state; // the test services' state throughout
    } cases[] = {
        {0, SERVICE_STOPPED},
        {1, SERVICE_RUNNING},
        {2, SERVICE_STOPPED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // The names are chosen to sort first and last under the starting ascending order by name,
        // as the two assertions below confirm.
        testsvc::TestService first{kServiceExe, "AaaOrvellFirst", "Orvell first row"};
        testsvc::TestService last{kServiceExe, "ZzzOrvellLast", "Orvell last row"};
        ASSERT_TRUE(first.Created() && last.Created());
        if (c.state == SERVICE_RUNNING) {
            ASSERT_TRUE(first.Start() && last.Start());
        }
        StartOrvell();
        ASSERT_EQ(ui::RowText(list, 0, 0), first.Name());
        ASSERT_EQ(ui::RowText(list, ui::RowCount(list) - 1, 0), last.Name());
        ASSERT_EQ(ui::SelectedRow(list), -1);

        // Registered after Orvell has loaded its list, so its row can only appear through a reload
        // caused by the action.
        testsvc::TestService marker{kServiceExe, "OrvellMarker", "Orvell marker"};
        ui::Click(ui::Control(main, ids::cmdExecute0 + c.index));
        if (c.index == 2) {
            HWND box = WaitForConfirmation();
            ASSERT_NE(box, nullptr);
            ASSERT_TRUE(ui::Answer(box, IDYES));
        }
        EXPECT_TRUE(ui::WaitFor([&] { return RowOf(marker.Name()) >= 0; }, 5s));
        // Leaves time for an action sent to the wrong service to take effect before the states are
        // read.
        Sleep(200);
        for (const auto* service : {&first, &last}) {
            EXPECT_EQ(testsvc::State(service->Name()), c.state) << service->Name();
        }
        // Closed in each round so the next round starts a fresh copy. The round's test services
        // are removed when the loop body ends.
        program.Close(main);
    }
}

// The first header click sorts descending, whichever column; every further click flips
// the order, also onto another column; a reload keeps the order.
class Sorting : public OrvellWindow, public ::testing::WithParamInterface<int> {
protected:
    // Scrolls the list sideways until the column's header shows, as a user would: the
    // header takes clicks only inside its visible part.
    void ClickColumn(int column) const {
        // Scrolls 2000 pixels to the right to reach column 2, and 2000 pixels to the left for the
        // other columns.
        SendMessageA(list, LVM_SCROLL, column == 2 ? 2000 : -2000, 0);
        ui::ClickHeader(list, column);
    }
};

TEST_P(Sorting, ClicksFlipTheOrderAndAReloadKeepsIt) {
    testsvc::TestService running{kServiceExe, "OrvellRunning", "Orvell running service"};
    ASSERT_TRUE(running.Created() && running.Start());
    StartOrvell();
    const int first = GetParam();
    const struct {
        int column;
        int direction;
    } clicks[] = {{first, -1}, {1, 1}, {1, -1}, {first, 1}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.column);
        ClickColumn(click.column);
        EXPECT_TRUE(ui::WaitFor([&] { return SortedBy(list, click.column, click.direction); }, 5s))
            << SortedBy(list, click.column, click.direction).message();
    }
    // After the four clicks the order is ascending, so this click flips it to descending by
    // status.
    ClickColumn(2);
    ASSERT_TRUE(ui::WaitFor([&] { return SortedBy(list, 2, -1); }, 5s));
    // A service appears and the list reloads: it stands in the chosen order too.
    testsvc::TestService newcomer{kServiceExe, "OrvellNewcomer", "Orvell newcomer"};
    Refresh();
    ASSERT_TRUE(ui::WaitFor([&] { return RowOf(newcomer.Name()) >= 0; }, 5s));
    EXPECT_TRUE(SortedBy(list, 2, -1));
}

INSTANTIATE_TEST_SUITE_P(Orvell, Sorting, ::testing::Values(0, 2), [](const auto& info) {
    return "FirstClickOnColumn" + std::to_string(info.param);
});

TEST_F(OrvellWindow, BoxesFollowTheSelectedRowAndKeepTheirTextWithoutOne) {
    testsvc::TestService stopped{kServiceExe, "OrvellStopped", "Orvell stopped service"};
    testsvc::TestService running{kServiceExe, "OrvellRunning", "Orvell running service"};
    ASSERT_TRUE(running.Created() && running.Start());
    StartOrvell();
    using Texts = std::vector<std::string>;
    // Before any selection, each box still holds its starting text.
    EXPECT_EQ(Boxes(), (Texts{"Alerter", "Alerter", "Alerter"}));

    ASSERT_TRUE(Select(stopped.Name()));
    EXPECT_TRUE(ui::WaitFor([&] {
        return Boxes() == Texts{"OrvellStopped", "Orvell stopped service", "Stopped"};
    }));
    ASSERT_TRUE(Select(running.Name()));
    EXPECT_TRUE(ui::WaitFor([&] {
        return Boxes() == Texts{"OrvellRunning", "Orvell running service", "Running"};
    }));

    // The reload drops the selection; the boxes keep what they showed.
    running.Stop();
    Refresh();
    ASSERT_TRUE(ui::WaitFor([&] { return StatusOf(running.Name()) == "Stopped"; }));
    EXPECT_EQ(ui::SelectedRow(list), -1);
    // The boxes keep the last selected row's texts, including its old status, even though the list
    // now shows the service as stopped.
    EXPECT_EQ(Boxes(), (Texts{"OrvellRunning", "Orvell running service", "Running"}));
}

TEST_F(OrvellWindow, AboutShowsTheVersionAndExitEndsTheProgram) {
    StartOrvell();
    ui::Command(main, ids::onHelp);
    HWND about = program.WaitForWindow("About");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(ui::Text(ui::Control(about, frmAbout::lblProduct)), "Orvell");
    EXPECT_EQ(ui::Text(ui::Control(about, frmAbout::lblVersion)), "Version: 1.0");
    EXPECT_TRUE(ui::IsTopmost(about));
    // The About window is owned by the main window, and the main window is disabled while About is
    // open, as the wait for re-enabling below shows.
    EXPECT_EQ(GetWindow(about, GW_OWNER), main);
    ui::Click(ui::Control(about, frmAbout::cmdOK));
    ASSERT_TRUE(ui::WaitFor([&] { return !IsWindow(about); }));
    ASSERT_TRUE(ui::WaitFor([&] { return IsWindowEnabled(main) != FALSE; }));

    // Wine has no services console: the shell reports the failure only to the caller,
    // which says nothing, and the window carries on.
    ui::Command(main, ids::onFile0);
    // No dialog of any title may appear within one second.
    EXPECT_EQ(ui::WaitForDialog(program.Id(), "", 1s), nullptr);
    EXPECT_TRUE(program.Running());

    // The File item at index 2 is Exit. It must end the program with exit code 0.
    ui::Command(main, ids::onFile0 + 2);
    EXPECT_TRUE(program.WaitForExit(10s));
    EXPECT_EQ(program.ExitCode(), 0u);
}

} // namespace
