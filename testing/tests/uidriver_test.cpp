// The driver's own ground: paths and command lines that survive any folder name, and the
// test prefix that every window test relies on.
#include "UiDriver.h"
#include "win/Process.h"

#include <shellapi.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The arguments CommandLineToArgvW reads from `line`, the program's name first.
std::vector<std::wstring> Parse(const std::wstring& line) {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::wstring> arguments(argv, argv + count);
    LocalFree(argv);
    return arguments;
}

// Arguments that a careless join breaks: empty ones, blanks, quotes, backslashes before a
// quote or at the end, and letters outside every code page.
const std::vector<std::string> kHostile = {
    "plain",
    "",
    "two words",
    "tab\there",
    "say \"hi\"",
    "\"",
    "ends in a backslash\\",
    "C:\\folder with space\\",
    "\\\\server\\share",
    "a\\\"b",
    "a\\\\\"b c",
    "a\\\\",
    "--flag=value with \\\" inside",
    "\xc3\xbc\xce\xa9 \xe5\xad\x97",
};

TEST(CommandLines, EveryArgumentComesBackWhole) {
    const std::string exe = "Z:/a deep path/with spaces and \xc3\xbcmlauts/Program.exe";
    for (const std::string& argument : kHostile) {
        SCOPED_TRACE("argument [" + argument + "]");
        const auto parsed = Parse(ui::Wide(ui::CommandLine(exe, {argument, "next"})));
        ASSERT_EQ(parsed.size(), 3u);
        EXPECT_EQ(parsed[0], ui::Wide(ui::WindowsPath(exe)));
        EXPECT_EQ(parsed[1], ui::Wide(argument));
        EXPECT_EQ(parsed[2], L"next");
        // The wide forms agree with the UTF-8 ones.
        EXPECT_EQ(ui::QuoteArgument(ui::Wide(argument)), ui::Wide(ui::QuoteArgument(argument)));
    }
    const auto all = Parse(ui::Wide(ui::CommandLine(exe, kHostile)));
    ASSERT_EQ(all.size(), kHostile.size() + 1);
    for (size_t i = 0; i < kHostile.size(); ++i) {
        EXPECT_EQ(all[i + 1], ui::Wide(kHostile[i])) << kHostile[i];
    }
}

TEST(CommandLines, PlainWordsAreLeftAsTheyAre) {
    for (const char* word : {"plain", "--dry-run", "C:\\no\\spaces", "a\\\\b"}) {
        EXPECT_EQ(ui::QuoteArgument(word), word);
    }
}

TEST(Encodings, RoundTripsAndTheCodePage) {
    const std::string text = "Z:/tmp/\xc3\xbcml\xc3\xa4ut \xce\xa9 \xe5\xad\x97 \xf0\x9f\x98\x80";
    EXPECT_EQ(ui::Utf8(ui::Wide(text)), text);
    EXPECT_EQ(ui::Wide("\xc3\xbc"), L"\u00fc");
    EXPECT_EQ(ui::Wide("bad \xff byte"), L"bad \ufffd byte");
    EXPECT_EQ(ui::Wide(""), L"");
    // What an ANSI program gets: its code page's bytes, '?' where the page has no letter.
    const std::string ansi = ui::Ansi("\xc3\xbc \xe5\xad\x97");
    char expected[8] = {};
    BOOL lost = FALSE;
    WideCharToMultiByte(CP_ACP, 0, L"\u00fc \u5b57", -1, expected, sizeof expected, nullptr, &lost);
    EXPECT_EQ(ansi, expected);
    EXPECT_EQ(ui::Ansi("plain"), "plain");
    EXPECT_EQ(ui::WindowsPath("Z:/a/b\\c/"), "Z:\\a\\b\\c\\");
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts the child at `exe` (UTF-8) with `arguments` and returns what it wrote about itself.
std::string RunChild(const std::string& exe, const std::vector<std::string>& arguments) {
    const fs::path report = ui::FreshFolder(L"uidriver report \u00fc") / L"report.txt";
    std::vector<std::string> all = {ui::Utf8(report.wstring())};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::string line;
    for (const std::string& argument : all) {
        if (!line.empty()) {
            line += ' ';
        }
        line += ui::QuoteArgument(argument);
    }
    ui::Program child;
    if (!child.Start(exe, line)) {
        return "could not start, error " + std::to_string(GetLastError());
    }
    if (!child.WaitForExit(20s)) {
        return "did not end";
    }
    if (child.ExitCode() != 0) {
        return "exit code " + std::to_string(child.ExitCode());
    }
    return ReadAll(report);
}

// A UTF-8 text as a program reading the ANSI code page sees it, back in UTF-8.
std::string ThroughCodePage(const std::string& utf8) {
    return ui::Utf8(win::Widen(ui::Ansi(utf8)));
}

// The child's report: its path, the arguments read from the wide command line (whole), then
// as the C runtime's ANSI argv gives them (the same, in the code page's letters).
std::string Expected(const std::string& exe, const std::vector<std::string>& arguments) {
    std::string text = "module " + ui::WindowsPath(exe) + "\n";
    for (const std::string& argument : arguments) {
        text += "wide " + argument + "\n";
    }
    for (const std::string& argument : arguments) {
        text += "crt " + ThroughCodePage(argument) + "\n";
    }
    return text;
}

TEST(Program, StartsTheBuildsProgramWithHostileArguments) {
    // The build hands the path over as UTF-8, wherever the checkout lies.
    const std::string exe = TOOLKIT_PROGRAM_ARGV_CHILD;
    EXPECT_EQ(RunChild(exe, kHostile), Expected(exe, kHostile));
}

TEST(Program, StartsAProgramInAFolderOfAnyLetters) {
    // Spaces, a letter of the ANSI code page and letters outside it: only the wide API can
    // name this folder.
    const fs::path folder = ui::FreshFolder(
        L"a deep path\\with spaces and \u00fcmlauts\\\u03a9\u03bc\u03ad\u03b3\u03b1 \u5b57");
    const fs::path copy = folder / L"child \u00fc.exe";
    fs::copy_file(fs::path(ui::Wide(TOOLKIT_PROGRAM_ARGV_CHILD)), copy);
    // Forward slashes, as the build writes paths.
    const std::string exe = ui::Utf8(copy.generic_wstring());
    EXPECT_EQ(RunChild(exe, kHostile), Expected(exe, kHostile));

    // The wide overload.
    ui::Program child;
    ASSERT_TRUE(child.Start(copy.wstring(), L"\"" + (folder / L"r.txt").wstring() + L"\""));
    ASSERT_TRUE(child.WaitForExit(20s));
    EXPECT_EQ(child.ExitCode(), 0u);
    EXPECT_TRUE(fs::exists(folder / L"r.txt"));
}

TEST(Program, ReportsAProgramThatIsNotThere) {
    ui::Program missing;
    EXPECT_FALSE(missing.Start("Z:/no such folder/\xc3\xbc/none.exe"));
    EXPECT_FALSE(missing.Running());
}

// Every window test runs in a copy of the template prefix: what a user sees elsewhere must be
// there (caption buttons come from Marlett, the controls' text from Tahoma) and the windows
// must live in Wine's virtual desktop.
int CALLBACK NoteFont(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool FontInstalled(const wchar_t* face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, NoteFont, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

TEST(TestPrefix, HasTheFontsAndTheVirtualDesktop) {
    for (const wchar_t* face : {L"Marlett", L"Tahoma"}) {
        EXPECT_TRUE(FontInstalled(face)) << ui::Utf8(face);
    }
    EXPECT_FALSE(FontInstalled(L"No Such Face Anywhere"));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
}

} // namespace
