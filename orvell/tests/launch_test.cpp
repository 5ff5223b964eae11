// "Open Services" hands the shell the services console by its full path in the System folder,
// so a services.msc beside Orvell or in the folder the shell starts from is not the one opened.
#include "Ids.h"
#include "Processes.h"
#include "UiDriver.h"
#include "win/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(OrvellStarts, OpenServicesOpensTheSystemFoldersConsole) {
    // Wine has no services console and no program for .msc documents: the test gives the
    // document type a stand-in program and reads which document it was handed.
    const std::wstring console = win::InSystemFolder(L"services.msc");
    std::ofstream(fs::path(console)) << "console";
    const fs::path standIn = ui::Wide(TOOLKIT_PROGRAM_STANDIN);
    ASSERT_TRUE(ui::RegisterOpener(L".msc", standIn.wstring()));

    const fs::path folder = ui::FreshFolder(L"orvell planted copy");
    const fs::path copy =
        ui::CopyWithPlanted(ui::Wide(TOOLKIT_PROGRAM_ORVELL), folder, standIn, {L"services.msc"});
    fs::copy_file(standIn, "C:\\services.msc", fs::copy_options::overwrite_existing);

    ui::Program program;
    ASSERT_TRUE(program.Start(copy.wstring()));
    const HWND main = program.WaitForWindow("Orvell");
    ASSERT_NE(main, nullptr);
    ui::Command(main, ids::onOpenServices);
    const ui::ChildProcess opener = ui::WaitForChild(program.Id(), L"StandIn.exe", L".msc");
    ASSERT_TRUE(opener.process.Valid()) << "nothing opened";
    const std::wstring& line = opener.commandLine;
    const std::wstring handed = L"\"" + console + L"\"";
    EXPECT_TRUE(line.size() >= handed.size() &&
                ui::SamePath(line.substr(line.size() - handed.size()), handed))
        << ui::Utf8(line);
    TerminateProcess(opener.process.Get(), 0);
    program.Close(main);
    fs::remove_all(folder);
    fs::remove("C:\\services.msc");
    fs::remove(console);
}

} // namespace
