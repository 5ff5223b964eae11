// The programs Quenwick starts are Windows' own, by their full paths, also when files of the
// same names lie beside Quenwick and in the folder it starts them from.
#include "Ids.h"
#include "Processes.h"
#include "UiDriver.h"
#include "win/Process.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kStandIn = ui::Wide(TOOLKIT_PROGRAM_STANDIN);

class QuenwickStarts : public ::testing::Test {
protected:
    void SetUp() override {
        folder = ui::FreshFolder(L"quenwick planted copy");
        const fs::path copy = ui::CopyWithPlanted(ui::Wide(TOOLKIT_PROGRAM_QUENWICK), folder,
                                                  kStandIn, {L"explorer.exe", L"msconfig.exe"});
        // The shell starts from the root of the Windows drive: plant there too.
        fs::copy_file(kStandIn, "C:\\msconfig.exe", fs::copy_options::overwrite_existing);
        ASSERT_TRUE(program.Start(copy.wstring()));
        main = program.WaitForWindow("Quenwick");
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override {
        program.Close(main);
        fs::remove_all(folder);
        fs::remove("C:\\msconfig.exe");
    }

    fs::path folder;
    ui::Program program;
    HWND main = nullptr;
};

TEST_F(QuenwickStarts, LocateRunsWindowsExplorer) {
    const std::string regedit = win::InWindowsFolder("regedit.exe");
    const char* run = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        ASSERT_EQ(RegSetKeyValueA(root, run, "Editor", REG_SZ, regedit.c_str(),
                                  static_cast<DWORD>(regedit.size() + 1)),
                  ERROR_SUCCESS);
    }
    ui::Command(main, ids::mnuRefresh);
    HWND list = ui::Control(main, ids::lvwStartUp);
    ASSERT_TRUE(ui::WaitFor([&] { return ui::RowCount(list) == 1; }, 5s));
    ui::SelectRow(list, 0);
    ASSERT_TRUE(ui::WaitFor([&] { return ui::SelectedRow(list) == 0; }, 5s));
    ui::Click(ui::Control(main, ids::cmdLocate));

    const ui::ChildProcess explorer = ui::WaitForChild(program.Id(), L"explorer.exe", L"/select");
    ASSERT_TRUE(explorer.process.Valid()) << "no Explorer started";
    const std::wstring expected = win::InWindowsFolder(L"explorer.exe");
    // Wine runs its Explorer from the System folder also for the Windows folder's.
    EXPECT_TRUE(ui::SamePath(explorer.image, expected) ||
                ui::SamePath(explorer.image, win::InSystemFolder(L"explorer.exe")))
        << ui::Utf8(explorer.image);
    EXPECT_EQ(explorer.commandLine,
              L"\"" + expected + L"\" /select,\"" + win::Widen(regedit) + L"\"");
    TerminateProcess(explorer.process.Get(), 0);
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        RegDeleteKeyValueA(root, run, "Editor");
    }
}

TEST_F(QuenwickStarts, OpenSystemConfigRunsTheSystemFoldersProgram) {
    // Wine has no msconfig.exe: a stand-in takes its place in the System folder.
    const std::wstring msconfig = win::InSystemFolder(L"msconfig.exe");
    fs::copy_file(kStandIn, msconfig, fs::copy_options::overwrite_existing);
    ui::Command(main, ids::mnuOpenSystemConfig);
    const ui::ChildProcess started = ui::WaitForChild(program.Id(), L"msconfig.exe", L"");
    ASSERT_TRUE(started.process.Valid()) << "nothing started";
    EXPECT_TRUE(ui::SamePath(started.image, msconfig)) << ui::Utf8(started.image);
    TerminateProcess(started.process.Get(), 0);
    fs::remove(msconfig);
}

} // namespace
