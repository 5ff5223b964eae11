// The "Jump To" buttons hand the shell Windows' tools by their full paths, so files of the same
// names beside Tollbeck or in the folder the shell starts from ("C:\") are not the ones run.
#include "Ids.h"
#include "Processes.h"
#include "UiDriver.h"
#include "win/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kStandIn = ui::Wide(TOOLKIT_PROGRAM_STANDIN);

TEST(TollbeckJumps, EveryJumpRunsTheToolInWindowsFolders) {
    const struct Jump {
        int index;
        const char* caption;
        std::wstring file;     // its full path
        bool missingUnderWine; // a stand-in takes its place
    } jumps[] = {
        {0, "Clean Manager", win::InSystemFolder(L"cleanmgr.exe"), true},
        {1, "Console Window", win::InSystemFolder(L"cmd.exe"), false},
        {2, "Control Panel", win::InSystemFolder(L"control.exe"), false},
        {3, "Disk Defragmenter", win::InSystemFolder(L"dfrg.msc"), true},
        {4, "Registry Editor", win::InWindowsFolder(L"regedit.exe"), false},
        {5, "Security Center", win::InSystemFolder(L"wscui.cpl"), true},
        {6, "System Config", win::InSystemFolder(L"msconfig.exe"), true},
        {7, "System Info", win::InSystemFolder(L"winmsd.exe"), true},
        {8, "System Restore", win::InSystemFolder(L"restore\\rstrui.exe"), true},
        {9, "Task Manager", win::InSystemFolder(L"taskmgr.exe"), false},
        {10, "Windows Explorer", win::InWindowsFolder(L"explorer.exe"), false},
    };
    // Wine has no program for .msc and .cpl documents: a stand-in opens them, and its command
    // line tells which document it was handed.
    ASSERT_TRUE(ui::RegisterOpener(L".msc", kStandIn.wstring()));
    ASSERT_TRUE(ui::RegisterOpener(L".cpl", kStandIn.wstring()));
    std::vector<std::wstring> names;
    for (const Jump& jump : jumps) {
        const fs::path file = jump.file;
        names.push_back(file.filename().wstring());
        fs::copy_file(kStandIn, fs::path("C:\\") / file.filename(),
                      fs::copy_options::overwrite_existing);
        if (jump.missingUnderWine && file.extension() == ".exe") {
            fs::create_directories(file.parent_path());
            fs::copy_file(kStandIn, file, fs::copy_options::overwrite_existing);
        } else if (jump.missingUnderWine) {
            std::ofstream(file) << "document"; // a PE file would be run as a program
        }
    }
    const fs::path folder = ui::FreshFolder(L"tollbeck planted copy");
    const fs::path copy =
        ui::CopyWithPlanted(ui::Wide(TOOLKIT_PROGRAM_TOLLBECK), folder, kStandIn, names);

    ui::Program program;
    ASSERT_TRUE(program.Start(copy.wstring()));
    const HWND main = program.WaitForWindow("Tollbeck");
    ASSERT_NE(main, nullptr);
    for (const Jump& jump : jumps) {
        const fs::path file = jump.file;
        ui::Click(ui::Control(main, ids::cmdJump(jump.index)));
        // Generous waits: on a loaded machine a tool can take seconds to start.
        const HWND info = program.WaitForWindow(jump.caption, 30s);
        EXPECT_NE(info, nullptr) << jump.caption;
        EXPECT_TRUE(ui::WaitFor([&] { return !IsWindow(info); }, 30s));
        const bool document = file.extension() != ".exe";
        const ui::ChildProcess started =
            document
                ? ui::WaitForChild(program.Id(), L"StandIn.exe", file.filename().wstring(), 30s)
                : ui::WaitForChild(program.Id(), file.filename().wstring(), L"", 30s);
        ASSERT_TRUE(started.process.Valid()) << jump.caption << ": nothing started";
        if (document) {
            const std::wstring handed = L"\"" + jump.file + L"\"";
            const std::wstring& line = started.commandLine;
            EXPECT_TRUE(line.size() >= handed.size() &&
                        ui::SamePath(line.substr(line.size() - handed.size()), handed))
                << jump.caption << ": " << ui::Utf8(line);
        } else {
            // Wine runs its own programs of the Windows folder from the System folder.
            EXPECT_TRUE(ui::SamePath(started.image, jump.file) ||
                        ui::SamePath(started.image, win::InSystemFolder(file.filename().wstring())))
                << jump.caption << ": " << ui::Utf8(started.image);
        }
        TerminateProcess(started.process.Get(), 0);
        WaitForSingleObject(started.process.Get(), 5000);
    }
    program.Close(main);
    fs::remove_all(folder);
}

} // namespace
