// marrowby-rescue autoruns and autorun-delete on a fake installation.
#include "HiveFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace rescue::testing;

// The machine's keys as paths inside SOFTWARE; the `kUser` ones are the same keys inside a user's
// NTUSER.DAT.
constexpr char kRun[] = "Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kRunOnce[] = "Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr char kRunOnceEx[] = "Microsoft\\Windows\\CurrentVersion\\RunOnceEx";
constexpr char kRunServices[] = "Microsoft\\Windows\\CurrentVersion\\RunServices";
constexpr char kUserRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kUserRunOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// The members are initialised in declaration order: the folder, then `root`, then `tree`, which
// needs `root`. They are destroyed in reverse, so the folder is removed last.
class Autoruns : public ::testing::Test {
protected:
    void SetUp() override {
        HiveWriter(tree.software)
            .Set(kRun, "Vendor", Sz(u"\"C:\\Program Files\\Vendor\\app.exe\" /background"))
            .Set(kRun, "CtfMon", Sz(u"C:\\WINDOWS\\System32\\CTFMON.EXE"))
            .Set(kRun, "Panel",
                 ExpandSz(u"%SystemRoot%\\system32\\rundll32.exe shell32.dll,Control_RunDLL"))
            .Set(kRun, "Gone", Sz(u"C:\\Temp\\gone.exe -q"))
            .Set(kRun, "", Sz(u"notepad.exe"))
            .Set(kRunOnce, "\u00dcberwachung \u2713", Sz(u"\\??\\C:\\Windows\\notepad.exe"))
            .Set(kRunOnceEx, "Flags", Dword(0x20))
            .Set(std::string(kRunOnceEx) + "\\0001", "Step", Sz(u"C:\\Windows\\notepad.exe"))
            .Set(kRunServices, "OtherDrive", Sz(u"D:\\tools\\x.exe"))
            .Set(kRunServices, "Line\nBreak", Sz(u"\\SystemRoot\\notepad.exe"));
        HiveWriter(tree.alice)
            .Set(kUserRun, "Evil", ExpandSz(u"%APPDATA%\\evil.exe --quiet"))
            .Set(kUserRunOnce, "Setup", Sz(u"\"%USERPROFILE%\\Downloads\\setup.exe\""));
        HiveWriter(tree.bob).Set(kUserRun, "Panel", Sz(u"rundll32.exe shell32.dll,Options_RunDLL"));
        HiveWriter(tree.defaultUser).Set(kUserRun, "FirstRun", Sz(u"C:\\Windows\\notepad.exe /p"));
    }

    // The disk path the program prints in its PROGRAM FILE column.
    std::string Disk(const std::string& relative) const { return (root / relative).string(); }

    TempFolder folder;
    fs::path root = folder.Path();
    FakeInstall tree{root};
};

// 13 rows are expected: 4 from the three profiles and 9 from the machine. The `RunOnceEx\0001`
// value is not among them. The newline in a name appears as `\x0A`, and the DWORD appears as
// `REG_DWORD 32` with no program file.
TEST_F(Autoruns, ListsEveryLocationOfTheMachineAndOfEachProfileWithTheProgramOnTheDisk) {
    const RunResult run = Rescue({"autoruns", root.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string notepad = Disk("Windows/notepad.exe");
    const std::string rundll = Disk("Windows/system32/rundll32.exe");
    const std::string expected =
        "LOCATION\tUSER\tNAME\tCOMMAND\tPROGRAM FILE\n"
        "HKCU - Run\tDefault\tFirstRun\tC:\\Windows\\notepad.exe /p\t" +
        notepad +
        "\n"
        "HKCU - Run\talice\tEvil\t%APPDATA%\\evil.exe --quiet\t" +
        Disk("Users/alice/AppData/Roaming/evil.exe") +
        "\n"
        "HKCU - Run\tbob\tPanel\trundll32.exe shell32.dll,Options_RunDLL\t" +
        rundll +
        "\n"
        "HKCU - RunOnce\talice\tSetup\t\"%USERPROFILE%\\Downloads\\setup.exe\"\t(not found)\n"
        "HKLM - Run\t\tVendor\t\"C:\\Program Files\\Vendor\\app.exe\" /background\t" +
        Disk("Program Files/Vendor/app.exe") +
        "\n"
        "HKLM - Run\t\tCtfMon\tC:\\WINDOWS\\System32\\CTFMON.EXE\t" +
        Disk("Windows/system32/ctfmon.exe") +
        "\n"
        "HKLM - Run\t\tPanel\t%SystemRoot%\\system32\\rundll32.exe shell32.dll,Control_RunDLL\t" +
        rundll +
        "\n"
        "HKLM - Run\t\tGone\tC:\\Temp\\gone.exe -q\t(not found)\n"
        "HKLM - Run\t\t\tnotepad.exe\t" +
        notepad +
        "\n"
        "HKLM - RunOnce\t\t\u00dcberwachung \u2713\t\\??\\C:\\Windows\\notepad.exe\t" +
        notepad +
        "\n"
        "HKLM - RunOnceEx\t\tFlags\tREG_DWORD 32\t(not found)\n"
        "HKLM - RunServices\t\tOtherDrive\tD:\\tools\\x.exe\t(not found)\n"
        "HKLM - RunServices\t\tLine\\x0ABreak\t\\SystemRoot\\notepad.exe\t" +
        notepad +
        "\n"
        "13 entries in 3 user profile(s) and the machine.\n";
    EXPECT_EQ(run.out, expected);
}

// `ALICE` selects the folder `alice`. An unchanged snapshot shows that listing wrote nothing, not
// even a backup.
TEST_F(Autoruns, OneUserOnlyWithUserAndNothingIsWritten) {
    const auto before = Snapshot(root);
    const RunResult run = Rescue({"autoruns", root.string(), "--user", "ALICE"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("HKCU - Run\talice\tEvil\t"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\tbob\t"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\tDefault\t"), std::string::npos) << run.out;
    EXPECT_EQ(Snapshot(root), before);
}

// The dry run matches `gone` to `Gone` and reports it under the typed name; the real run reports
// the stored name.
TEST_F(Autoruns, DeleteRemovesOneEntryAndKeepsTheOthersByteForByte) {
    const auto before = ReadValues(tree.software, kRun);
    const std::string softwareBefore = ReadFile(tree.software);

    const RunResult dry =
        Rescue({"autorun-delete", root.string(), "HKLM - Run", "gone", "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.out, "Would remove from HKLM - Run: \"gone\" = REG_SZ \"C:\\Temp\\gone.exe -q\"\n"
                       "Nothing was written.\n");
    EXPECT_EQ(ReadFile(tree.software), softwareBefore);

    const RunResult run = Rescue({"autorun-delete", root.string(), "HKLM - Run", "Gone"});
    ASSERT_EQ(run.status, 0) << run.err;
    auto expected = before;
    expected.erase(expected.begin() + 3);
    // `Gone` is the fourth value set in `SetUp`, so it sits at index 3 in hive order.
    ASSERT_EQ(before[3].first, "Gone");
    EXPECT_EQ(ReadValues(tree.software, kRun), expected);
    // Everything else in the hive is still there.
    EXPECT_EQ(ReadValues(tree.software, kRunOnceEx + std::string("\\0001")).size(), 1u);

    // The backup is the hive as it was, named in the output.
    std::vector<fs::path> backups;
    // Exactly one backup is expected, because the dry run makes none.
    for (const auto& entry : fs::directory_iterator(tree.software.parent_path())) {
        if (entry.path().filename().string().rfind("SOFTWARE.marrowby-", 0) == 0) {
            backups.push_back(entry.path());
        }
    }
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(ReadFile(backups[0]), softwareBefore);
    EXPECT_EQ(run.out, "Removed from HKLM - Run: \"Gone\" = REG_SZ \"C:\\Temp\\gone.exe -q\"\n"
                       "Backups (copy one back over its hive to undo):\n  " +
                           backups[0].string() + "\n");
    const std::string name = backups[0].filename().string();
    // Only the length is checked against a sample name, since the timestamp changes from run to
    // run.
    EXPECT_EQ(name.size(), std::string("SOFTWARE.marrowby-20240101-120000").size()) << name;
}

TEST_F(Autoruns, DeleteInAUsersLocationTouchesOnlyThatUsersHive) {
    HiveWriter(tree.bob).Set(kUserRun, "Evil", Sz(u"x.exe"));
    const std::string alice = ReadFile(tree.alice);
    const std::string software = ReadFile(tree.software);
    // `Current User` is taken as a location, and the result shows it names the user's Run key; the
    // `--user=bob` form is used here.
    const RunResult run =
        Rescue({"autorun-delete", root.string(), "Current User", "Evil", "--user=bob"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadValues(tree.bob, kUserRun).size(), 1u);
    EXPECT_FALSE(ReadValue(tree.bob, kUserRun, "Evil"));
    EXPECT_EQ(ReadFile(tree.alice), alice);
    EXPECT_EQ(ReadFile(tree.software), software);
}

// Status 1 means a named entry was not found; 2 means the request was refused. After every case
// the whole tree must be byte for byte unchanged.
TEST_F(Autoruns, DeleteThatCannotBeDoneChangesNothing) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const std::string r = root.string();
    const Case cases[] = {
        {{"autorun-delete", r, "HKLM - Run", "Missing"}, 1, "HKLM - Run has no entry named"},
        {{"autorun-delete", r, "HKLM - RunOnce", "Vendor"}, 1, "has no entry named"},
        {{"autorun-delete", r, "HKCU - Run", "Evil"}, 2, "say whose with --user USER"},
        {{"autorun-delete", r, "HKCU - Run", "Evil", "--user", "carol"},
         2,
         "no user profile named \"carol\""},
        {{"autorun-delete", r, "HKLM - Run", "Gone", "--user", "alice"}, 2, "leave out --user"},
        {{"autorun-delete", r, "HKLM - Nowhere", "Gone"}, 2, "no location named"},
        {{"autorun-delete", r, "HKLM - Run"}, 2, "too few arguments"},
        {{"autoruns", r, "--dry-run"}, 2, "do not apply"},
        {{"fix-registry", r, "--bogus"}, 2, "unknown option --bogus"},
        {{"frobnicate", r}, 2, "unknown command"},
    };
    const auto before = Snapshot(root);
    for (const Case& c : cases) {
        // The trace names the command and the third argument, or the second when there are only
        // two.
        SCOPED_TRACE(c.args[0] + " " + c.args[c.args.size() > 2 ? 2 : 1]);
        const RunResult run = Rescue(c.args);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(Snapshot(root), before);
    }
}

} // namespace
