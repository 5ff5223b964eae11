// The junk washer, the recycle bin, the tool commands and INI file writing, in-process
// against a private Wine prefix (its HOME and XDG_DATA_HOME are scratch folders, so the
// prefix's user folders and recycle bin are not the host's).
#include "mdlFolder.h"
#include "mdlIni.h"
#include "mdlTools.h"
#include "mdlWasher.h"

#include <gtest/gtest.h>

#include <sddl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// True only for something that exists and is not a directory, so a folder left where a file was
// deleted does not count.
bool FileExists(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Creates each missing folder, then writes content, truncating any existing file. A failed ASSERT
// returns only from this helper, so the calling test goes on to its next step.
void MakeFile(const std::string& path, const std::string& content = "x") {
    // Creates the missing folders on the way.
    for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1)) {
        CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    }
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD put = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &put, nullptr);
    CloseHandle(file);
}

std::string Parent(const std::string& path) {
    // With no backslash, find_last_of gives npos and the whole text is returned.
    return path.substr(0, path.find_last_of('\\'));
}

class Washer : public ::testing::Test {
protected:
    void SetUp() override {
        // A faulty washer would delete at the root of the current drive: keep that inside
        // the prefix.
        ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
        // GetWindowsFolder ends in a backslash and the shell folders do not, which is why the
        // folder names below join differently.
        windows = mdlFolder::GetWindowsFolder();
        recent = mdlFolder::GetShellFolder(CSIDL_RECENT);
        history = mdlFolder::GetShellFolder(CSIDL_HISTORY);
        profile = mdlFolder::GetShellFolder(CSIDL_PROFILE);
        ASSERT_EQ(windows.substr(1), ":\\windows\\");
        ASSERT_FALSE(recent.empty());
        ASSERT_FALSE(history.empty());
        ASSERT_FALSE(profile.empty());
        // The order matches JunkPatterns, whose entries 0, 2 and 6 are checked in the first test.
        junkFolders = {windows + "Prefetch",
                       windows + "Temp",
                       recent,
                       history,
                       profile + "\\Cookies",
                       profile + "\\Local Settings\\Temp",
                       profile + "\\Local Settings\\Temporary Internet Files"};
        // Two files sit directly in each folder, and one sits in a subfolder that must survive the
        // wash.
        for (const std::string& folder : junkFolders) {
            MakeFile(folder + "\\junk.tmp");
            MakeFile(folder + "\\other.dat");
            MakeFile(folder + "\\sub\\keep.txt");
        }
        // Beside and above the seven folders, and at the drive's root.
        sentinels = {"C:\\sentinel.txt",
                     windows + "sentinel.txt",
                     profile + "\\sentinel.txt",
                     Parent(recent) + "\\sentinel.txt",
                     Parent(history) + "\\sentinel.txt",
                     profile + "\\Local Settings\\sentinel.txt"};
        for (const std::string& file : sentinels) {
            MakeFile(file);
        }
    }

    std::string windows, recent, history, profile;
    std::vector<std::string> junkFolders, sentinels;
};

TEST_F(Washer, DeletesTheFilesDirectlyInsideTheSevenFoldersOnly) {
    // Each pattern ends in \*.*, so it matches what lies directly in its folder.
    const std::vector<std::string> patterns = mdlWasher::JunkPatterns();
    ASSERT_EQ(patterns.size(), 7u);
    EXPECT_EQ(patterns[0], windows + "Prefetch\\*.*");
    EXPECT_EQ(patterns[2], recent + "\\*.*");
    EXPECT_EQ(patterns[6], profile + "\\Local Settings\\Temporary Internet Files\\*.*");

    mdlWasher::WashJunkFiles();
    for (const std::string& folder : junkFolders) {
        EXPECT_FALSE(FileExists(folder + "\\junk.tmp")) << folder;
        EXPECT_FALSE(FileExists(folder + "\\other.dat")) << folder;
        EXPECT_TRUE(FileExists(folder + "\\sub\\keep.txt")) << folder;
    }
    for (const std::string& file : sentinels) {
        EXPECT_TRUE(FileExists(file)) << file;
    }
}

// With Recent already empty, its pattern matches nothing. The folders after it must still be
// washed.
TEST_F(Washer, GoesOnPastAnEmptyFolder) {
    DeleteFileA((recent + "\\junk.tmp").c_str());
    DeleteFileA((recent + "\\other.dat").c_str());
    mdlWasher::WashJunkFiles();
    EXPECT_FALSE(FileExists(history + "\\junk.tmp"));
    EXPECT_FALSE(FileExists(profile + "\\Cookies\\junk.tmp"));
}

// The lookup pairs the Windows-folder function with a shell-folder function taking a CSIDL. With
// every shell folder empty, only the two Windows-folder patterns remain. An empty folder joined to
// \*.* would name the root of the current drive, where C:\sentinel.txt lies.
TEST_F(Washer, AFolderThatCannotBeResolvedDeletesNothingAnywhere) {
    // A shell folder that the system cannot resolve is not something a test can arrange,
    // so the lookup is replaced at that one call: it gives the empty text of a failure.
    mdlWasher::FolderLookup unresolved{mdlFolder::GetWindowsFolder,
                                       [](int) { return std::string(); }};
    EXPECT_EQ(mdlWasher::JunkPatterns(unresolved).size(), 2u);
    mdlWasher::WashJunkFiles(unresolved);
    // Index 2 onward are the shell-folder junk folders, all of which must keep their files.
    for (size_t i = 2; i < junkFolders.size(); ++i) {
        EXPECT_TRUE(FileExists(junkFolders[i] + "\\junk.tmp")) << junkFolders[i];
    }
    for (const std::string& file : sentinels) {
        EXPECT_TRUE(FileExists(file)) << file;
    }
    EXPECT_FALSE(FileExists(windows + "Temp\\junk.tmp")) << "the Windows folder still washes";

    // A folder that is not a full path (drive-relative) is not used either.
    mdlWasher::FolderLookup relative{[] { return std::string("\\"); },
                                     [](int) { return std::string("users"); }};
    // Neither "\" nor "users" begins with a drive, so no pattern is built from either.
    EXPECT_TRUE(mdlWasher::JunkPatterns(relative).empty());
}

TEST(RecycleBin, EmptiesTheBinOfTheTestPrefix) {
    const std::string file = "C:\\binned.txt";
    MakeFile(file);
    // c_str adds a second terminator after the appended NUL, which ends the list of names that
    // pFrom expects.
    std::string from = file + '\0'; // double NUL ended
    SHFILEOPSTRUCTA op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // FOF_ALLOWUNDO sends the file to the recycle bin instead of deleting it. The other flags keep
    // the operation from showing any window.
    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    ASSERT_EQ(SHFileOperationA(&op), 0);
    SHQUERYRBINFO info{sizeof info, 0, 0};
    // A null root asks about the bins of all drives.
    ASSERT_EQ(SHQueryRecycleBinA(nullptr, &info), S_OK);
    ASSERT_GT(info.i64NumItems, 0);

    EXPECT_EQ(mdlWasher::EmptyRecycleBins(nullptr), S_OK);
    info = {sizeof info, 0, 0};
    ASSERT_EQ(SHQueryRecycleBinA(nullptr, &info), S_OK);
    EXPECT_EQ(info.i64NumItems, 0);
    // Already empty: still no complaint.
    EXPECT_EQ(mdlWasher::EmptyRecycleBins(nullptr), S_OK);
}

TEST(Tools, CommandsForTheDriveRoot) {
    const auto commands = mdlTools::BuildToolCommands("C:\\");
    const char* const expected[] = {
        "C:\\WINDOWS\\system32\\winver.exe",
        "C:\\WINDOWS\\system32\\cmd.exe",
        "C:\\WINDOWS\\system32\\Eventvwr.msc",
        "C:\\WINDOWS\\system32\\inetcpl.cpl",
        "C:\\WINDOWS\\system32\\cmd.exe /k C:\\WINDOWS\\system32\\ipconfig.exe",
        "C:\\WINDOWS\\system32\\netsh.exe diag gui",
        "C:\\WINDOWS\\system32\\appwiz.cpl",
        "C:\\WINDOWS\\regedit.exe",
        "C:\\WINDOWS\\system32\\wscui.cpl",
        "C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo\\msinfo32.exe",
        "C:\\WINDOWS\\system32\\sysdm.cpl",
        "C:\\WINDOWS\\system32\\restore\\rstrui.exe",
        "C:\\WINDOWS\\system32\\taskmgr.exe",
    };
    ASSERT_EQ(commands.size(), std::size(expected));
    for (size_t i = 0; i < commands.size(); ++i) {
        EXPECT_EQ(commands[i], expected[i]) << "tool " << i + 1;
    }
    EXPECT_EQ(mdlTools::AdvancedIpConfigCommand("C:\\"),
              "C:\\WINDOWS\\system32\\cmd.exe /k C:\\WINDOWS\\system32\\ipconfig.exe /all");
    EXPECT_EQ(mdlTools::BuildToolCommands("D:\\")[4],
              "D:\\WINDOWS\\system32\\cmd.exe /k D:\\WINDOWS\\system32\\ipconfig.exe");
    // kIpConfigTool counts from 1, so it is reduced by one to index Tools().
    EXPECT_STREQ(mdlTools::Tools()[mdlTools::kIpConfigTool - 1].name,
                 "Internet Protocol Configuration");

    EXPECT_EQ(mdlTools::JumpButtons().size(), 11u);
    // Every jump names its file by its full path in Windows' folders.
    const std::string windows = mdlFolder::GetWindowsFolder(),
                      system = mdlFolder::GetSystemFolder();
    const std::string jumps[] = {
        system + "cleanmgr.exe", system + "cmd.exe",       system + "control.exe",
        system + "dfrg.msc",     windows + "regedit.exe",  system + "wscui.cpl",
        system + "msconfig.exe", system + "winmsd.exe",    system + "restore\\rstrui.exe",
        system + "taskmgr.exe",  windows + "explorer.exe",
    };
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(mdlTools::JumpFile(i), jumps[i]) << "jump " << i;
    }
    // An index past the 11 jumps gives empty text.
    EXPECT_EQ(mdlTools::JumpFile(11), "");
}

TEST(Launch, StartsTheWholeLineAsAProgramElseHandsItToTheShell) {
    // A program: started with its arguments, its id returned.
    const DWORD id = mdlTools::LaunchCommand(nullptr, "C:\\windows\\system32\\cmd.exe /c exit 7");
    ASSERT_NE(id, 0u);
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, id);
    ASSERT_NE(process, nullptr);
    ASSERT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    EXPECT_EQ(code, 7u);

    // A document is no program: the shell opens it with the program of its file type (one
    // registered here, which leaves a copy of the document to show that it ran). Wine does
    // not merge HKCU\Software\Classes into HKEY_CLASSES_ROOT, so it goes to the machine's.
    ASSERT_TRUE(RegSetValueA(HKEY_CLASSES_ROOT, ".tbdoc", REG_SZ, "tbdocfile", 0) == ERROR_SUCCESS);
    const char opener[] = "C:\\windows\\system32\\cmd.exe /c copy \"%1\" \"%1.opened\"";
    ASSERT_TRUE(RegSetValueA(HKEY_CLASSES_ROOT, "tbdocfile\\shell\\open\\command", REG_SZ, opener,
                             sizeof opener - 1) == ERROR_SUCCESS);
    MakeFile("C:\\launch\\note.tbdoc", "hello");
    // A document returns 0 yet still opens through the shell, so the copy it leaves is polled for.
    EXPECT_EQ(mdlTools::LaunchCommand(nullptr, "C:\\launch\\note.tbdoc"), 0u);
    bool opened = false;
    // Sleep sits in the increment, so the first check is immediate. The wait is at most 200 times
    // 50 ms, which is 10 seconds.
    for (int i = 0; i < 200 && !opened; ++i, Sleep(50)) {
        opened = FileExists("C:\\launch\\note.tbdoc.opened");
    }
    EXPECT_TRUE(opened);
}

// ---- INI files ----

class IniFile : public ::testing::Test {
protected:
    // Read-only is cleared first because DeleteFileA fails on a read-only file. TearDown clears
    // the attributes so the next SetUp can delete the file.
    void SetUp() override {
        CreateDirectoryA("C:\\initest", nullptr);
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
    }
    void TearDown() override { SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL); }

    // Lists the folder without . and .. entries, to prove that a save left no second file beside
    // win.ini.
    static std::vector<std::string> FolderEntries() {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found{};
        HANDLE search = FindFirstFileA("C:\\initest\\*", &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (std::string(found.cFileName) != "." && std::string(found.cFileName) != "..") {
                    names.emplace_back(found.cFileName);
                }
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        return names;
    }

    // The file's owner, group and permissions as text.
    static std::string Security(const std::string& file) {
        const SECURITY_INFORMATION what =
            OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
        DWORD size = 0;
        GetFileSecurityA(file.c_str(), what, nullptr, 0, &size);
        std::vector<BYTE> security(size);
        char* text = nullptr;
        if (size == 0 || !GetFileSecurityA(file.c_str(), what, security.data(), size, &size) ||
            !ConvertSecurityDescriptorToStringSecurityDescriptorA(security.data(), SDDL_REVISION_1,
                                                                  what, &text, nullptr)) {
            return "<unreadable>";
        }
        std::string result = text;
        LocalFree(text);
        return result;
    }

    // Replaces only the DACL. Owner and group are left as they are.
    static bool SetSecurity(const std::string& file, const std::string& sddl) {
        PSECURITY_DESCRIPTOR security = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1,
                                                                  &security, nullptr)) {
            return false;
        }
        const BOOL set = SetFileSecurityA(file.c_str(), DACL_SECURITY_INFORMATION, security);
        LocalFree(security);
        return set != FALSE;
    }

    // Returns empty text if the token query or the conversion fails. The 256-byte buffer holds the
    // TOKEN_USER and its SID.
    static std::string CurrentUserSid() {
        HANDLE token = nullptr;
        OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
        std::vector<BYTE> user(256);
        DWORD size = 0;
        char* text = nullptr;
        std::string result;
        if (GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()),
                                &size) &&
            ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text)) {
            result = text;
            LocalFree(text);
        }
        CloseHandle(token);
        return result;
    }

    const std::string path = "C:\\initest\\win.ini";
};

TEST_F(IniFile, ReplacesTheContentWithExactlyTheText) {
    // CRLF line ends and non-ASCII bytes show that reading and writing keep the bytes unchanged.
    const std::string original = "[windows]\r\nload=\r\n\xE9t\xE9=1\r\n";
    MakeFile(path, original);
    EXPECT_EQ(mdlIni::ReadWholeFile(path), original);

    // Includes the empty text, which must leave an empty file.
    for (const std::string& text : {std::string("[a]\r\nx=1"), std::string(), original}) {
        ASSERT_TRUE(mdlIni::ReplaceWholeFile(path, text));
        EXPECT_EQ(mdlIni::ReadWholeFile(path), text);
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"win.ini"}) << "no temporary left";
    }
    // Saving twice does not grow the file.
    ASSERT_TRUE(mdlIni::ReplaceWholeFile(path, original));
    ASSERT_TRUE(mdlIni::ReplaceWholeFile(path, mdlIni::ReadWholeFile(path).value()));
    EXPECT_EQ(mdlIni::ReadWholeFile(path), original);
}

TEST_F(IniFile, LeavesAReadOnlyFileAsItWas) {
    MakeFile(path, "[keep]\r\n");
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    // A read-only file makes the save fail with its content and the folder untouched. A missing
    // folder fails the same way, and reading from it gives nullopt.
    EXPECT_FALSE(mdlIni::ReplaceWholeFile(path, "changed"));
    EXPECT_EQ(mdlIni::ReadWholeFile(path), "[keep]\r\n");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"win.ini"});
    EXPECT_FALSE(mdlIni::ReplaceWholeFile("C:\\no such folder\\win.ini", "x"));
    EXPECT_EQ(mdlIni::ReadWholeFile("C:\\no such folder\\win.ini"), std::nullopt);
}

TEST_F(IniFile, KeepsTheFilesOwnPermissionsAndAttributes) {
    // Readable and writable by its owner alone (Wine keeps this as the Unix mode 0600).
    const std::string ownerOnly = "D:P(A;;FA;;;SY)(A;;FA;;;" + CurrentUserSid() + ")";
    struct Case {
        const char* what;
        DWORD attributes;
        const char* dacl; // nullptr: as the folder gives it
    };
    const Case cases[] = {
        {"hidden and system", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, nullptr},
        {"its owner's alone", FILE_ATTRIBUTE_NORMAL, ownerOnly.c_str()},
        {"hidden and its owner's alone", FILE_ATTRIBUTE_HIDDEN, ownerOnly.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // TEST_F runs SetUp once per test, so it is called again here to start each case on a
        // fresh file.
        SetUp();
        MakeFile(path, "[old]\r\n");
        if (c.dacl != nullptr) {
            ASSERT_TRUE(SetSecurity(path, c.dacl));
        }
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), c.attributes));
        // Security and attributes are captured after setup, and the replaced file must match them
        // exactly.
        const std::string security = Security(path);
        const DWORD attributes = GetFileAttributesA(path.c_str());

        ASSERT_TRUE(mdlIni::ReplaceWholeFile(path, "[new]\r\n"));
        EXPECT_EQ(mdlIni::ReadWholeFile(path), "[new]\r\n");
        EXPECT_EQ(Security(path), security);
        EXPECT_EQ(GetFileAttributesA(path.c_str()), attributes);
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"win.ini"});
        // Cleared so the next case's SetUp can delete the file.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST_F(IniFile, ASaveThatFailsAfterWritingLeavesTheFolderAsItWas) {
    MakeFile(path, "[keep]\r\n");
    // Open without leave to delete or rename: the text is written, then cannot take the
    // file's place.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(mdlIni::ReplaceWholeFile(path, "[lost]\r\n"));
    // The handle is closed before reading back, so the check sees the file that the failed save
    // left.
    CloseHandle(held);
    EXPECT_EQ(mdlIni::ReadWholeFile(path), "[keep]\r\n");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"win.ini"});
}

} // namespace
