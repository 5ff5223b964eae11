// What marrowby-rescue refuses to do: a message, exit status 2, and not one byte changed.
#include "HiveFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace rescue::testing;

// root is initialised from folder, which works only because folder is declared first and members
// initialise in declaration order.
class Refusals : public ::testing::Test {
protected:
    TempFolder folder;
    fs::path root = folder.Path();
};

// Each case spoils a fresh install in one way. fix-registry, plus autorun-delete when softwareToo
// is set, must then exit 2, put the message on stderr, print nothing on stdout and leave every
// file as it was.
TEST_F(Refusals, WhatIsNotSafeIsRefusedAndNothingChanges) {
    struct Case {
        const char* what;
        std::function<void(const FakeInstall&)> spoil;
        const char* message;
        bool softwareToo; // spoils what autorun-delete in HKLM - Run reads as well
        // Appended to every command of the case; empty by default.
        std::vector<std::string> options = {};
    };
    const Case cases[] = {
        {"not a Windows tree", [](const FakeInstall& t) { fs::remove_all(t.root / "Windows"); },
         "is not the root of a Windows installation", true},
        {"a truncated hive",
         [](const FakeInstall& t) {
             // The 20000-byte value grows the file, so that cutting its last 4096 bytes leaves a
             // file that is still there but shorter than the size its header records.
             HiveWriter(t.software).Set("Big", "Data", {kBinary, std::string(20000, 'x')});
             fs::resize_file(t.software, fs::file_size(t.software) - 4096);
         },
         "SOFTWARE is damaged: it is shorter than its header says", true},
        {"a hive cut inside a bin",
         [](const FakeInstall& t) { fs::resize_file(t.bob, fs::file_size(t.bob) - 100); },
         "bob/NTUSER.DAT is damaged", false},
        {"a file that is no hive",
         [](const FakeInstall& t) { WriteFile(t.system, std::string(8192, 'Z')); },
         "SYSTEM is not a registry hive", false},
        {"a damaged header",
         [](const FakeInstall& t) {
             std::string bytes = ReadFile(t.alice);
             // Flipping the lowest bit of byte 0x30 changes the header, so the checksum stored in
             // it no longer matches.
             bytes[0x30] ^= 1;
             WriteFile(t.alice, bytes);
         },
         "alice/NTUSER.DAT is damaged: its header's checksum is wrong", false},
        {"a dirty hive", [](const FakeInstall& t) { SetSequenceNumbers(t.software, 7, 6); },
         "SOFTWARE was not closed cleanly: its transaction log holds changes that writing it "
         "now would lose. Start Windows and shut it down once, or pass --force after a backup "
         "of the disk.",
         true},
        {"a read-only hive",
         [](const FakeInstall& t) { fs::permissions(t.defaultUser, fs::perms::owner_read); },
         "Default/NTUSER.DAT is read-only", false},
        {"a read-only copy",
         [](const FakeInstall& t) {
             // Write permission is taken from every file and folder except symlinks, whose
             // permissions would act on their targets.
             for (const auto& entry : fs::recursive_directory_iterator(t.root)) {
                 if (!entry.is_symlink()) {
                     fs::permissions(entry.path(),
                                     fs::perms::owner_write | fs::perms::group_write |
                                         fs::perms::others_write,
                                     fs::perm_options::remove);
                 }
             }
         },
         "SOFTWARE is read-only", true},
        {"a user who has no profile",
         [](const FakeInstall&) {},
         "no user profile named \"carol\" under",
         false,
         {"--user", "carol"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own scratch folder and install, so spoiling from one case cannot
        // carry into the next. The fixture's own folder goes unused here.
        const TempFolder scratch;
        const FakeInstall tree(scratch.Path());
        c.spoil(tree);
        // The snapshot is taken after spoiling, so only changes made by the program under test
        // count.
        const auto before = Snapshot(scratch.Path());
        const std::string r = scratch.Path().string();
        std::vector<std::vector<std::string>> commands = {{"fix-registry", r}};
        if (c.softwareToo) {
            commands.push_back({"autorun-delete", r, "HKLM - Run", "X"});
        }
        // args is taken by non-const reference, so the options are appended in place before the
        // run.
        for (std::vector<std::string>& args : commands) {
            args.insert(args.end(), c.options.begin(), c.options.end());
            const RunResult run = Rescue(args);
            EXPECT_EQ(run.status, 2) << args[0] << "\n" << run.out << run.err;
            EXPECT_NE(run.err.find(c.message), std::string::npos) << args[0] << "\n" << run.err;
            EXPECT_EQ(run.out, "") << args[0];
            EXPECT_EQ(Snapshot(scratch.Path()), before) << args[0];
        }
    }
}

// A dirty hive is not refused outright. autoruns lists with a warning and exits 0, --dry-run
// writes nothing, and only --force writes, saying so on stderr.
TEST_F(Refusals, ADirtyHiveIsListedWithAWarningAndWrittenOnlyWithForce) {
    const FakeInstall tree(root);
    // Unequal sequence numbers mark alice's hive as not closed cleanly, as in the "dirty hive"
    // refusal case.
    SetSequenceNumbers(tree.alice, 9, 8);
    const RunResult list = Rescue({"autoruns", root.string()});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.err.find("alice/NTUSER.DAT was not closed cleanly: its transaction log may "
                            "hold newer settings than these."),
              std::string::npos)
        << list.err;

    const auto before = Snapshot(root);
    const RunResult dry = Rescue({"fix-registry", root.string(), "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_NE(dry.err.find("(without --dry-run, nothing would be changed)"), std::string::npos)
        << dry.err;
    EXPECT_EQ(Snapshot(root), before);

    const RunResult forced = Rescue({"fix-registry", root.string(), "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(forced.err.find("--force writes it anyway"), std::string::npos) << forced.err;
    // An empty SCRNSAVE.EXE shows that the forced run really wrote into alice's dirty hive.
    EXPECT_EQ(ReadValue(tree.alice, "Control Panel\\Desktop", "SCRNSAVE.EXE"), Sz(u""));
}

// A disk mounted read-only: in a private mount namespace, the tree is bound over itself
// read-only.
TEST_F(Refusals, ADiskMountedReadOnlyIsListedButNotChanged) {
    // Running "true" under unshare -m checks whether this user may create a mount namespace.
    // Without one, the read-only mount cannot be built, so the test is skipped.
    if (RunProgram({"unshare", "-m", "true"}).status != 0) {
        GTEST_SKIP() << "this machine gives no private mount namespace (unshare -m)";
    }
    const FakeInstall tree(root);
    const auto before = Snapshot(root);
    // sh -c SCRIPT ROOT PROGRAM COMMAND: the script binds ROOT over itself read-only, then
    // runs PROGRAM COMMAND ROOT.
    const std::string script = "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && "
                               "exec \"$1\" \"$2\" \"$0\"";
    // Each call makes its own namespace, so the read-only bind lasts only for that run and never
    // touches the host's mount.
    const auto inReadOnlyMount = [&](const char* command) {
        return RunProgram(
            {"unshare", "-m", "sh", "-c", script, root.string(), RESCUE_PATH, command});
    };
    const RunResult list = inReadOnlyMount("autoruns");
    EXPECT_EQ(list.status, 0) << list.err;
    const RunResult fix = inReadOnlyMount("fix-registry");
    EXPECT_EQ(fix.status, 2) << fix.out << fix.err;
    EXPECT_NE(fix.err.find("SOFTWARE is on a disk mounted read-only."), std::string::npos)
        << fix.err;
    EXPECT_EQ(Snapshot(root), before);
}

} // namespace
