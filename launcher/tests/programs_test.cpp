// The launcher's module with real files and real processes, in a folder whose name holds
// letters outside any ANSI code page.
#include "Processes.h"
#include "UiDriver.h"
#include "mdlPrograms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The image of a process this test started, once Wine knows it (when the new process has
// loaded it).
std::wstring ImageOf(DWORD processId) {
    // Stays empty if the wait ends first, so the caller's SamePath check then fails and prints the
    // empty image.
    std::wstring image;
    ui::WaitFor([&] {
        // Only children of this test process are searched, which the process started through
        // mdlPrograms is.
        for (const ui::ChildProcess& child : ui::ChildrenOf(GetCurrentProcessId(), L"")) {
            if (child.id == processId) {
                image = child.image;
            }
        }
        return !image.empty();
    });
    return image;
}

class ProgramFolder : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // The process id in the name keeps parallel test runs from sharing a folder.
        root =
            fs::path(temp) / (L"launcher \u4e2d\u6587 " + std::to_wstring(GetCurrentProcessId()));
        // Clears what an earlier run with the same process id may have left behind.
        fs::remove_all(root);
        fs::create_directories(root);
        // mdlPrograms expects folders that end in a backslash.
        folder = root.wstring() + L"\\";
    }
    void TearDown() override {
        if (started.process) {
            // A running program's file cannot be deleted on Windows, so the process is ended
            // before the folder is removed.
            TerminateProcess(started.process.Get(), 0);
            WaitForSingleObject(started.process.Get(), 5000);
        }
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing during teardown.
        fs::remove_all(root, ignored);
    }

    // A real program copied into the folder under `name`.
    std::wstring CopyProgram(const std::wstring& name) {
        std::wstring target = folder + name;
        // FALSE lets the copy overwrite a file of the same name; EXPECT rather than ASSERT still
        // returns the path after a failed copy.
        EXPECT_TRUE(CopyFileW(ui::Wide(TOOLKIT_PROGRAM_ABOUTHOST).c_str(), target.c_str(), FALSE));
        return target;
    }

    fs::path root;
    std::wstring folder;
    win::ProcessInfo started;
};

const mdlPrograms::Program kOrvell{L"Orvell", L"Orvell.exe", L"Lists services."};

TEST_F(ProgramFolder, ChecksTellAProgramFromAMissingFileAndAFolder) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& at); // nullptr: nothing there
        bool ready;
        std::wstring reason; // what the reason starts with
    };
    // A two-byte file holding "MZ" counts as ready, so Check does not need a complete program
    // image.
    const Case cases[] = {
        {"a program", [](const fs::path& at) { std::ofstream(at) << "MZ"; }, true, L""},
        {"nothing", nullptr, false, L"Not available: Orvell.exe is not in the launcher's folder, "},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }, false,
         L"Not available: "},
    };
    for (const Case& c : cases) {
        const fs::path at = root / L"Orvell.exe";
        // Each case starts from an empty place, since the earlier case may have left a file or a
        // folder there.
        fs::remove_all(at);
        if (c.make != nullptr) {
            c.make(at);
        }
        const mdlPrograms::Availability state = mdlPrograms::Check(folder, kOrvell);
        EXPECT_EQ(state.ready, c.ready) << c.what;
        // rfind at position 0 is a starts-with test; an empty expected prefix always matches.
        EXPECT_EQ(state.reason.rfind(c.reason, 0), 0u) << c.what << ": " << ui::Utf8(state.reason);
        EXPECT_EQ(state.reason.empty(), c.ready) << c.what;
    }
    // The reasons name the folder (without its closing backslash) and the folder entry.
    fs::remove_all(root / L"Orvell.exe");
    // The missing-file reason names the folder without its trailing backslash, while the folder
    // reason names the full entry path.
    EXPECT_EQ(mdlPrograms::Check(folder, kOrvell).reason,
              L"Not available: Orvell.exe is not in the launcher's folder, " + root.wstring() +
                  L".");
    fs::create_directory(root / L"Orvell.exe");
    EXPECT_EQ(mdlPrograms::Check(folder, kOrvell).reason,
              L"Not available: " + folder + L"Orvell.exe is a folder, not a program.");
}

TEST_F(ProgramFolder, StartRunsTheProgramAtItsFullPath) {
    const std::wstring path = CopyProgram(L"About Host.exe");
    ASSERT_EQ(mdlPrograms::Start(path, folder, started), 0u);
    ASSERT_TRUE(started.process);
    EXPECT_NE(started.processId, 0u);
    const std::wstring image = ImageOf(started.processId);
    EXPECT_TRUE(ui::SamePath(image, path)) << ui::Utf8(image);
    // A zero-timeout wait that times out means the process has not exited.
    EXPECT_EQ(WaitForSingleObject(started.process.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the program runs on";
}

TEST_F(ProgramFolder, TheElevatedStartRunsTheProgramAtItsFullPathToo) {
    const std::wstring path = CopyProgram(L"About Host.exe");
    ASSERT_EQ(mdlPrograms::StartElevated(path, folder, started), 0u);
    ASSERT_TRUE(started.process);
    // The elevated start must report the id of the very process its handle refers to.
    EXPECT_EQ(started.processId, GetProcessId(started.process.Get()));
    const std::wstring image = ImageOf(started.processId);
    EXPECT_TRUE(ui::SamePath(image, path)) << ui::Utf8(image);
}

TEST_F(ProgramFolder, AFileThatCannotStartGivesWindowsReason) {
    struct Case {
        const char* what;
        const wchar_t* name;
        bool make;
    };
    const Case cases[] = {
        {"not a program", L"Orvell.exe", true},
        {"gone", L"Zandock.exe", false},
    };
    for (const Case& c : cases) {
        const std::wstring path = folder + c.name;
        if (c.make) {
            // A text file named like a program makes the start fail, unlike the "gone" case where
            // nothing is there.
            std::ofstream(fs::path(path)) << "This is a text file, not a program.";
        }
        const DWORD error = mdlPrograms::Start(path, folder, started);
        EXPECT_NE(error, 0u) << c.what;
        // A failed start leaves started empty, so TearDown has nothing to end.
        EXPECT_FALSE(started.process) << c.what;
        const std::wstring text = mdlPrograms::ErrorText(error);
        EXPECT_FALSE(text.empty()) << c.what;
        EXPECT_NE(text.back(), L'\n') << c.what;
    }
}

TEST(ErrorText, GivesWindowsWordsOrTheNumber) {
    const std::wstring known = mdlPrograms::ErrorText(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(known.empty());
    EXPECT_NE(known.rfind(L"Error ", 0), 0u) << ui::Utf8(known);
    EXPECT_NE(known.back(), L'\n');
    // 0x2fffffff has no system text, so the fallback prints the code in decimal: 0x30000000 is
    // 805306368, minus one gives 805306367.
    EXPECT_EQ(mdlPrograms::ErrorText(0x2fffffff), L"Error 805306367.");
}

TEST(Programs, TheFiveInTheLaunchersOrderWithTheReadmesPlainWords) {
    const auto programs = mdlPrograms::Programs();
    const std::wstring names[] = {L"Kestrin", L"Tollbeck", L"Quenwick", L"Orvell", L"Zandock"};
    ASSERT_EQ(programs.size(), std::size(names));
    for (size_t i = 0; i < programs.size(); ++i) {
        EXPECT_EQ(programs[i].name, names[i]);
        EXPECT_EQ(programs[i].fileName, names[i] + L".exe");
        const std::wstring description = programs[i].description;
        EXPECT_GT(description.size(), 40u) << ui::Utf8(names[i]);
        // Markdown's marks stay in the README.
        EXPECT_EQ(description.find_first_of(L"`*|"), std::wstring::npos) << ui::Utf8(description);
    }
    // The README's backticks around kestrin-scan are dropped but the words inside them stay.
    EXPECT_NE(std::wstring(programs[0].description).find(L" kestrin-scan does the same"),
              std::wstring::npos)
        << "code spans keep their words";
}

TEST(OwnFolder, IsTheFolderOfTheRunningProgram) {
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    const std::wstring folder = mdlPrograms::OwnFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'\\');
    // The folder plus the module's file name rebuilds the module path exactly, so nothing but the
    // file name is stripped.
    EXPECT_EQ(folder + fs::path(module).filename().wstring(), module);
}

} // namespace
