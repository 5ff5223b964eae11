// The launcher's window, driven from outside as a user would, each case from a folder of
// its own that holds a copy of Marrowby.exe and of the programs the case needs.
#include "Ids.h"
#include "Processes.h"
#include "UiDriver.h"
#include "frmAbout.h"
#include "mdlPrograms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;

// What an ANSI call reads back from the Unicode controls.
std::string Ansi(const std::wstring& text) {
    // The list and labels are read back through ANSI calls, so expected texts go through the same
    // conversion before comparison.
    return ui::Ansi(ui::Utf8(text));
}

// The suite's programs as built, by the name the launcher lists them under.
const std::pair<const wchar_t*, const char*> kBuilt[] = {
    {L"Kestrin", TOOLKIT_PROGRAM_KESTRIN},   {L"Tollbeck", TOOLKIT_PROGRAM_TOLLBECK},
    {L"Quenwick", TOOLKIT_PROGRAM_QUENWICK}, {L"Orvell", TOOLKIT_PROGRAM_ORVELL},
    {L"Zandock", TOOLKIT_PROGRAM_ZANDOCK},
};

class Launcher : public ::testing::Test {
protected:
    void TearDown() override {
        // The launcher is closed first so it starts nothing more while its children are being
        // ended.
        if (main != nullptr) {
            program.Close(main);
        }
        for (win::UniqueHandle& child : children_) {
            // Each kept child is ended and given up to five seconds to exit so its file in the
            // folder can be removed.
            TerminateProcess(child.Get(), 0);
            WaitForSingleObject(child.Get(), 5000);
        }
        std::error_code ignored;
        // Errors are ignored so a leftover file cannot make teardown throw.
        fs::remove_all(root_, ignored);
    }

    // Makes the folder with Marrowby.exe and the programs not named in `leaveOut`, and
    // starts the launcher from it.
    void StartFrom(const std::set<std::wstring>& leaveOut = {}) {
        // Letters beyond any ANSI code page: the launcher finds and starts its programs
        // through the wide API.
        root_ = ui::FreshFolder(L"Marrowby \u5de5\u5177 suite");
        // mdlPrograms expects folders that end in a backslash.
        folder = root_.wstring() + L"\\";
        ASSERT_TRUE(CopyFileW(ui::Wide(TOOLKIT_PROGRAM_MARROWBY).c_str(),
                              (folder + L"Marrowby.exe").c_str(), FALSE));
        for (const auto& [name, built] : kBuilt) {
            // A program named in leaveOut is simply not copied, so the launcher finds it missing.
            if (leaveOut.count(name) == 0) {
                ASSERT_TRUE(
                    CopyFileW(ui::Wide(built).c_str(), (folder + name + L".exe").c_str(), FALSE));
            }
        }
        // The failed ASSERTs in this void helper only return from it; the test body then goes on
        // with null handles.
        ASSERT_TRUE(program.Start(folder + L"Marrowby.exe"));
        main = program.WaitForWindow("Marrowby");
        ASSERT_NE(main, nullptr);
        list = ui::Control(main, ids::lvwPrograms);
        open = ui::Control(main, ids::cmdOpen);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(open, nullptr);
    }

    // Waits for the next process the launcher starts and keeps it (to end it); its image
    // path. Wine knows the image only once the new process has loaded it.
    std::wstring NextStarted() {
        ui::ChildProcess next;
        ui::WaitFor(
            [&] {
                for (ui::ChildProcess& child : ui::ChildrenOf(program.Id(), L"")) {
                    // seen_ makes each child count once, so successive calls return successive
                    // starts; children with an empty image are left for a later poll.
                    if (!child.image.empty() && seen_.insert(child.id).second) {
                        next = std::move(child);
                        return true;
                    }
                }
                return false;
            },
            15s);
        // After fifteen seconds with no new child the placeholder text is returned, which no
        // SamePath check matches.
        if (!next.process) {
            return L"(nothing started)";
        }
        // The handle is kept so TearDown can end the child.
        children_.push_back(std::move(next.process));
        return next.image;
    }

    std::wstring ExpectedPath(const std::wstring& name) const { return folder + name + L".exe"; }

    ui::Program program;
    HWND main = nullptr;
    HWND list = nullptr;
    HWND open = nullptr;
    std::wstring folder;

private:
    fs::path root_;
    std::set<DWORD> seen_;
    std::vector<win::UniqueHandle> children_;
};

TEST_F(Launcher, ListsTheFiveProgramsWithTheirDescriptions) {
    StartFrom();
    EXPECT_EQ(ui::Text(main), "Marrowby");
    const auto programs = mdlPrograms::Programs();
    // Every program is listed when all five are present.
    ASSERT_EQ(ui::RowCount(list), static_cast<int>(programs.size()));
    for (int row = 0; row < static_cast<int>(programs.size()); ++row) {
        const mdlPrograms::Program& p = programs[static_cast<size_t>(row)];
        EXPECT_EQ(ui::RowText(list, row, 0), Ansi(p.name));
        EXPECT_EQ(ui::RowText(list, row, 1), Ansi(p.description));
        ui::SelectRow(list, row);
        EXPECT_TRUE(ui::WaitFor([&] { return ui::SelectedRow(list) == row; })) << row;
        EXPECT_TRUE(ui::WaitFor([&] {
            // The detail label is read as wide text, so it must match the description exactly.
            return ui::WideText(ui::Control(main, ids::lblDetail)) == p.description;
        })) << row;
        EXPECT_TRUE(IsWindowEnabled(open)) << row;
    }
}

TEST_F(Launcher, StartsEachProgramFromItsOwnFolderByFullPath) {
    StartFrom();
    enum class Way { DoubleClick, Enter, OpenButton, Menu };
    const struct {
        int row;
        const wchar_t* name;
        Way way;
    } cases[] = {
        {0, L"Kestrin", Way::DoubleClick}, {1, L"Tollbeck", Way::Enter},
        {2, L"Quenwick", Way::OpenButton}, {3, L"Orvell", Way::Menu},
        {4, L"Zandock", Way::Enter},
    };
    // Each case uses a different way of starting, and NextStarted only returns children not seen
    // before, so every case checks its own start.
    for (const auto& c : cases) {
        if (c.way == Way::DoubleClick) {
            ui::DoubleClickRow(list, c.row);
        } else {
            ui::SelectRow(list, c.row);
            ASSERT_TRUE(ui::WaitFor([&] { return ui::SelectedRow(list) == c.row; })) << c.row;
            if (c.way == Way::Enter) {
                ui::PressKey(list, VK_RETURN);
            } else if (c.way == Way::OpenButton) {
                ui::Click(open);
            } else {
                ui::Command(main, ids::onOpen);
            }
        }
        const std::wstring started = NextStarted();
        EXPECT_TRUE(ui::SamePath(started, ExpectedPath(c.name)))
            << ui::Utf8(c.name) << " started " << ui::Utf8(started);
    }
    // Starting programs must not close the launcher.
    EXPECT_TRUE(program.Running()) << "the launcher stays";
}

TEST_F(Launcher, AMissingProgramIsShownDisabledWithTheReason) {
    StartFrom({L"Orvell"});
    // The folder loses its trailing backslash in the reason, as in Check's own test.
    const std::wstring reason = L"Not available: Orvell.exe is not in the launcher's folder, " +
                                folder.substr(0, folder.size() - 1) + L".";
    EXPECT_EQ(ui::RowText(list, 3, 0), "Orvell");
    EXPECT_EQ(ui::RowText(list, 3, 1), Ansi(reason));
    // The row after the missing one still shows its description.
    EXPECT_EQ(ui::RowText(list, 4, 1), Ansi(mdlPrograms::Programs()[4].description));

    ui::SelectRow(list, 3);
    EXPECT_TRUE(ui::WaitFor([&] { return !IsWindowEnabled(open); }));
    EXPECT_EQ(ui::WideText(ui::Control(main, ids::lblDetail)).rfind(reason, 0), 0u);

    // Neither a double click nor Enter starts it: the next program started is Zandock.
    ui::DoubleClickRow(list, 3);
    ui::PressKey(list, VK_RETURN);
    // NextStarted returns the first new child, so Zandock being returned shows that neither the
    // double click nor Enter on row 3 started anything.
    ui::DoubleClickRow(list, 4);
    EXPECT_TRUE(ui::SamePath(NextStarted(), ExpectedPath(L"Zandock")));
    ui::SelectRow(list, 0);
    // Selecting an available row turns the Open button back on.
    EXPECT_TRUE(ui::WaitFor([&] { return IsWindowEnabled(open) != FALSE; }));
}

TEST_F(Launcher, AProgramTakenAwayAfterListingIsReportedAndShownDisabled) {
    StartFrom();
    // Deleted after the list was built, so the row still looked available when it was picked.
    ASSERT_TRUE(DeleteFileW(ExpectedPath(L"Quenwick").c_str()));
    ui::SelectRow(list, 2);
    ASSERT_TRUE(ui::WaitFor([&] { return ui::SelectedRow(list) == 2; }));
    ui::Click(open);
    HWND box = ui::WaitForDialog(program.Id(), "Marrowby");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(ui::MessageText(box).rfind("Cannot start Quenwick.", 0), 0u) << ui::MessageText(box);
    EXPECT_NE(ui::MessageText(box).find("Quenwick.exe is not in the launcher's folder"),
              std::string::npos);
    EXPECT_TRUE(ui::Answer(box, IDOK));
    // After the error is acknowledged the row shows the reason instead of the description.
    EXPECT_EQ(ui::RowText(list, 2, 1).rfind("Not available: Quenwick.exe", 0), 0u);
    EXPECT_FALSE(IsWindowEnabled(open));
}

TEST_F(Launcher, AProgramPutBackIsOfferedOnceTheWindowIsActiveAgain) {
    StartFrom({L"Zandock"});
    // The missing program starts out unavailable, before its file is copied in.
    ASSERT_EQ(ui::RowText(list, 4, 1).rfind("Not available", 0), 0u);
    ASSERT_TRUE(CopyFileW(ui::Wide(TOOLKIT_PROGRAM_ZANDOCK).c_str(),
                          ExpectedPath(L"Zandock").c_str(), FALSE));
    // Going to About and back makes the window active again, as any switch back would.
    ui::Command(main, ids::onHelp);
    HWND about = program.WaitForWindow("About");
    ASSERT_NE(about, nullptr);
    ui::Click(ui::Control(about, frmAbout::cmdOK));
    // The row takes its description back only after the window is active again.
    EXPECT_TRUE(ui::WaitFor([&] {
        return ui::RowText(list, 4, 1) == Ansi(mdlPrograms::Programs()[4].description);
    })) << ui::RowText(list, 4, 1);
    ui::DoubleClickRow(list, 4);
    const std::wstring started = NextStarted();
    EXPECT_TRUE(ui::SamePath(started, ExpectedPath(L"Zandock"))) << ui::Utf8(started);
}

TEST_F(Launcher, AboutShowsTheToolkitsVersion) {
    StartFrom();
    ui::Command(main, ids::onHelp);
    HWND about = program.WaitForWindow("About");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(ui::Text(ui::Control(about, frmAbout::lblProduct)), "Marrowby");
    // The expected version is built by string literal concatenation with the toolkit's version
    // macro.
    EXPECT_EQ(ui::Text(ui::Control(about, frmAbout::lblVersion)), "Version: " TOOLKIT_VERSION);
    ui::Click(ui::Control(about, frmAbout::cmdOK));
    EXPECT_TRUE(ui::WaitFor([&] { return !IsWindow(about); }));
}

TEST_F(Launcher, ASecondCopyEndsAtOnceAndLeavesTheFirst) {
    StartFrom();
    ui::Program second;
    ASSERT_TRUE(second.Start(folder + L"Marrowby.exe"));
    // The second copy must exit by itself, with code 0, while the first keeps running and visible.
    EXPECT_TRUE(second.WaitForExit(10s));
    EXPECT_EQ(second.ExitCode(), 0u);
    EXPECT_TRUE(program.Running());
    EXPECT_TRUE(IsWindowVisible(main));
}

} // namespace
