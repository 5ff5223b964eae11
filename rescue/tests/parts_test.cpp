// The pieces under the commands: finding a command's program on the disk, and the texts
// between hives and terminal.
#include "HiveFile.h"
#include "HiveFixture.h"
#include "ProgramFinder.h"
#include "Text.h"
#include "WindowsTree.h"

#include <gtest/gtest.h>

namespace {

using namespace rescue::testing;

// The install is rooted at the subfolder "mnt", so a file written into the parent folder lies
// beside the disk. Find may only return paths that resolve under root.
TEST(ProgramFinder, FindsTheProgramOfACommandOnTheMountedDiskAndNowhereElse) {
    const TempFolder folder;
    const fs::path root = folder.Path() / "mnt";
    const FakeInstall install(root);
    WriteFile(folder.Path() / "outside.exe", "MZ"); // beside the disk, not on it
    // Gives the unquoted command "two words.exe /x" a real target, so the test checks that a
    // program name containing a space is still found, and matched without regard to case.
    WriteFile(root / "Windows/system32/Two Words.exe", "MZ");
    std::string error;
    const std::optional<rescue::WindowsTree> tree = rescue::FindWindowsTree(root, error);
    ASSERT_TRUE(tree) << error;
    // The finder keeps a raw pointer to this hive, so `software` must outlive `finder`. Both are
    // locals in this scope, and that ordering holds.
    const std::unique_ptr<rescue::Hive> software = rescue::Hive::Open(tree->software, false, error);
    ASSERT_TRUE(software) << error;
    const rescue::ProgramFinder finder(*tree, software.get());
    // alice supplies the user folders that %APPDATA% needs. Passing nullptr instead stands for a
    // machine-wide entry, which, as the two %APPDATA% cases show, resolves to nothing.
    const rescue::Profile* alice = rescue::FindProfile(*tree, "alice");
    ASSERT_NE(alice, nullptr);

    struct Case {
        const char* command;
        const char* file; // under root, or "" for none
        bool asAlice = false;
    };
    const std::string notepad = "Windows/notepad.exe";
    const Case cases[] = {
        {"C:\\Windows\\notepad.exe", "Windows/notepad.exe"},
        {"c:/windows/NOTEPAD.EXE /p", "Windows/notepad.exe"},
        {"\"C:\\Program Files\\Vendor\\app.exe\" -x", "Program Files/Vendor/app.exe"},
        {"C:\\Program Files\\Vendor\\app.exe -x", "Program Files/Vendor/app.exe"},
        {"%ProgramFiles%\\VENDOR\\app.exe", "Program Files/Vendor/app.exe"},
        {"%windir%\\notepad.exe", "Windows/notepad.exe"},
        {"%SYSTEMROOT%\\\\notepad.exe", "Windows/notepad.exe"},
        {"\\SystemRoot\\System32\\ctfmon.exe", "Windows/system32/ctfmon.exe"},
        {"\\??\\C:\\Windows\\notepad.exe", "Windows/notepad.exe"},
        {"\\\\?\\C:\\Windows\\notepad.exe", "Windows/notepad.exe"},
        {"\\Windows\\notepad.exe", "Windows/notepad.exe"},
        {"   notepad.exe", "Windows/notepad.exe"},
        {"rundll32.exe shell32.dll,Control_RunDLL", "Windows/system32/rundll32.exe"},
        {"two words.exe /x", "Windows/system32/Two Words.exe"},
        {"C:\\Windows\\notepad.exe.old", "Windows/notepad.exe"},
        {"%APPDATA%\\evil.exe", "Users/alice/AppData/Roaming/evil.exe", true},
        {"%APPDATA%\\evil.exe", ""}, // a machine's entry has no user folders
        {"%UNKNOWN%\\notepad.exe", ""},
        {"C:\\..\\..\\outside.exe", ""},
        {"..\\..\\..\\outside.exe", ""},
        {"D:\\Windows\\notepad.exe", ""},
        {"C:\\Windows", ""},
        {"C:\\Windows\\", ""},
        {"", ""},
        {"\"\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The expected path is built by joining onto root and compared as a string. An empty file
        // field means Find must return "".
        const std::string expected = *c.file != '\0' ? (root / c.file).string() : "";
        EXPECT_EQ(finder.Find(c.command, c.asAlice ? alice : nullptr), expected);
    }
    // A command of a megabyte without a separator (a value may hold anything) is no path:
    // looking along it must end, not take time that grows with the square of its length.
    EXPECT_EQ(finder.Find("C:\\Windows\\" + std::string(1 << 20, 'a'), nullptr), "");
    // The long word comes before a real program name, and the result is still empty. Find does not
    // skip the first word to reach notepad.exe.
    EXPECT_EQ(finder.Find(std::string(1 << 20, 'b') + " notepad.exe", nullptr), "");
}

// SOFTWARE here places the system root on E: and Program Files at E:\Apps. Drive letters and
// %ProgramFiles% must therefore follow those values, so C: no longer maps onto the disk.
TEST(ProgramFinder, TakesTheSystemDriveAndFoldersFromTheInstallationsOwnSettings) {
    const TempFolder folder;
    const FakeInstall install(folder.Path());
    HiveWriter(install.software)
        .Set("Microsoft\\Windows NT\\CurrentVersion", "SystemRoot", Sz(u"E:\\Windows"))
        .Set("Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", Sz(u"E:\\Apps"));
    WriteFile(folder.Path() / "Apps/tool.exe", "MZ");
    std::string error;
    const auto tree = rescue::FindWindowsTree(folder.Path(), error);
    const auto software = rescue::Hive::Open(tree->software, false, error);
    const rescue::ProgramFinder finder(*tree, software.get());
    EXPECT_EQ(finder.Find("%ProgramFiles%\\tool.exe", nullptr),
              (folder.Path() / "Apps/tool.exe").string());
    // A lower-case "e:\windows" still maps, so the drive letter and the folder compare without
    // case.
    EXPECT_EQ(finder.Find("e:\\windows\\notepad.exe", nullptr),
              (folder.Path() / "Windows/notepad.exe").string());
    EXPECT_EQ(finder.Find("C:\\Windows\\notepad.exe", nullptr), "") << "C: is another disk here";
}

// Renaming Users to USERS and adding an older "Documents and Settings" profile checks that
// profiles are gathered from both folders regardless of case, and that each user appears once.
TEST(WindowsTree, CountsProfilesWithAHiveOnceEachWhateverTheCase) {
    const TempFolder folder;
    const FakeInstall install(folder.Path());
    fs::rename(folder.Path() / "Users", folder.Path() / "USERS");
    fs::create_directories(folder.Path() / "Documents and Settings/olduser");
    WriteEmptyHive(folder.Path() / "Documents and Settings/olduser/ntuser.dat");
    std::string error;
    const auto tree = rescue::FindWindowsTree(folder.Path(), error);
    ASSERT_TRUE(tree) << error;
    std::vector<std::string> users;
    for (const rescue::Profile& profile : tree->profiles) {
        users.push_back(profile.user);
    }
    // "Default User" is a link to Default, and Public has no hive.
    EXPECT_EQ(users, (std::vector<std::string>{"Default", "alice", "bob", "olduser"}));
    // Index 1 is alice, given the order checked above. Her UsrClass.dat path keeps the USERS
    // spelling found on disk.
    EXPECT_EQ(tree->profiles[1].usrClass,
              folder.Path() / "USERS/alice/AppData/Local/Microsoft/Windows/UsrClass.dat");
    // bob's profile has no UsrClass.dat, so usrClass stays an empty path rather than a guessed
    // one.
    EXPECT_TRUE(tree->profiles[2].usrClass.empty());
}

// Input is little-endian UTF-16 bytes. Malformed input turns into U+FFFD instead of failing, and
// the case for 0xD83D works like this: it is followed by 'A' (0x0041), not a low surrogate, so
// only the surrogate is replaced.
TEST(Text, Utf16ToUtf8) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {Utf16(u"abc"), "abc"},
        {Utf16(u"\u00dcber \u2713 \U0001F600"), "\u00dcber \u2713 \U0001F600"},
        {Utf16(u"cut") + Utf16(u"after"), "cut"},        // ends at the first NUL
        {std::string("a\0b", 3), "a\uFFFD"},             // an odd byte at the end
        {std::string("\x3D\xD8\x41\x00", 4), "\uFFFDA"}, // a lone high surrogate
        {std::string("\x00\xDC", 2), "\uFFFD"},          // a lone low surrogate
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rescue::Utf16ToUtf8(c.bytes), c.text) << c.text;
    }
    EXPECT_EQ(rescue::Utf8ToUtf16("\u00dcber \U0001F600"), Utf16(u"\u00dcber \U0001F600"));
    // Even the empty string yields one two-byte NUL, so the output always ends with a UTF-16
    // terminator. The "cut" case above shows that Utf16() appends one as well.
    EXPECT_EQ(rescue::Utf8ToUtf16(""), std::string(2, '\0'));
}

// Case folding reaches beyond ASCII into Latin and Cyrillic letters. Accents are not stripped, and
// the whole name must match, not just a prefix.
TEST(Text, NamesCompareAsWindowsComparesThem) {
    EXPECT_TRUE(rescue::SameName("NTUSER.DAT", "ntuser.dat"));
    EXPECT_TRUE(rescue::SameName("\u00dcberwachung", "\u00fcBERWACHUNG"));
    EXPECT_TRUE(rescue::SameName("\u0434\u043e\u043c", "\u0414\u041e\u041c"));
    EXPECT_FALSE(rescue::SameName("Run", "RunOnce"));
    EXPECT_FALSE(rescue::SameName("a", "\u00e0"));
    // Tab (0x09), newline (0x0A) and DEL (0x7F) become \xHH with upper-case hex, so text read from
    // a hive cannot move the terminal's cursor.
    EXPECT_EQ(rescue::Printable("a\tb\nc\x7f"), "a\\x09b\\x0Ac\\x7F");
}

} // namespace
