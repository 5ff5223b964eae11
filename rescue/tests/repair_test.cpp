// marrowby-rescue fix-registry: the same catalogue rows as Tollbeck's repair, on hive files.
#include "HiveFixture.h"
#include "RepairSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstring>
#include <set>

namespace {

using namespace rescue::testing;
using catalog::RepairOp;
using catalog::Root;

// Where a row of the catalogue lands in the fake installation, worked out here on its own.
struct Target {
    // The hive file that holds the value.
    fs::path hive;
    // Key path inside that hive, without any root prefix.
    std::string path;
};

// Maps a catalogue row to hive files and keys without asking the program. ClassesRoot goes under
// SOFTWARE\Classes, CurrentUser fans out to each given user hive, and for LocalMachine the first
// path part chooses SYSTEM or SOFTWARE.
std::vector<Target> Targets(const FakeInstall& tree, const catalog::RepairStep& step,
                            const std::vector<fs::path>& users) {
    const std::string path = step.path;
    switch (step.root) {
    case Root::ClassesRoot:
        return {{tree.software, "Classes\\" + path}};
    case Root::CurrentUser: {
        std::vector<Target> targets;
        targets.reserve(users.size());
        for (const fs::path& user : users) {
            targets.push_back({user, path});
        }
        return targets;
    }
    case Root::LocalMachine: {
        // Example: "SYSTEM\CurrentControlSet\Control\SafeBoot" gives first "SYSTEM" and rest
        // "CurrentControlSet\Control\SafeBoot".
        const std::string first = path.substr(0, path.find('\\'));
        const std::string rest = path.substr(first.size() + 1);
        if (strcasecmp(first.c_str(), "SYSTEM") == 0) {
            const std::string set = "CurrentControlSet";
            // Assumes rest starts with "CurrentControlSet", which is 17 characters. Dropping them
            // and prefixing ControlSet002 gives "ControlSet002\Control\SafeBoot", the set that
            // Select\Current names in the fake install.
            return {{tree.system, "ControlSet002" + rest.substr(set.size())}};
        }
        return {{tree.software, rest}};
    }
    }
    // Reached only for a Root value outside the three cases.
    return {};
}

// The expected state after the run: a DWORD, a REG_SZ, or nullopt for a deleted row. nullopt
// matches what ReadValue returns for an absent value.
std::optional<Value> Wanted(const catalog::RepairStep& step) {
    switch (step.op) {
    case RepairOp::Dword:
        return Dword(step.number);
    case RepairOp::String:
        // Each char is widened to one char16_t, which is exact only for ASCII catalogue text.
        return Sz(std::u16string(step.text, step.text + std::strlen(step.text)));
    case RepairOp::Delete:
        return std::nullopt;
    }
    return std::nullopt;
}

// Finds backup files by the marker in their names anywhere under root, then sorts them so the
// order is stable.
std::vector<fs::path> Backups(const fs::path& root) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().filename().string().find(".marrowby-") != std::string::npos) {
            found.push_back(entry.path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Every test starts from the install as LockLikeAVirus leaves it, so the steps have values to
// change.
class FixRegistry : public ::testing::Test {
protected:
    void SetUp() override { LockLikeAVirus(tree); }

    // Every row holds in every hive it names: written values with their type and bytes,
    // removed values absent.
    void ExpectEveryStepHolds(const std::vector<fs::path>& users) const {
        // Counts rows from 1, only to label the trace.
        int number = 0;
        for (const catalog::RepairStep& step : catalog::RepairSteps()) {
            ++number;
            for (const Target& target : Targets(tree, step, users)) {
                SCOPED_TRACE("step " + std::to_string(number) + ": " +
                             target.hive.filename().string() + " " + target.path + " " + step.name);
                // For Delete rows Wanted gives nullopt, so this line checks that the value is
                // absent.
                EXPECT_EQ(ReadValue(target.hive, target.path, step.name), Wanted(step));
            }
        }
    }

    TempFolder folder;
    fs::path root = folder.Path();
    // Members initialise in declaration order: folder, root, tree, everyone. Each one depends on
    // the one before it.
    FakeInstall tree{root};
    // The three user hives that a run without --user repairs.
    std::vector<fs::path> everyone{tree.alice, tree.bob, tree.defaultUser};
};

TEST_F(FixRegistry, LeavesEveryValueAsTollbeckLeavesALiveRegistry) {
    const RunResult run = Rescue({"fix-registry", root.string()});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    ExpectEveryStepHolds(everyone);

    // What a user sees afterwards, written out independently of the table.
    EXPECT_EQ(ReadValue(tree.software, "Classes\\exefile\\shell\\open\\command", ""),
              (Value{kSz, std::string("\"\0%\0001\0\"\0 \0%\0*\0\0\0", 16)}));
    EXPECT_EQ(ReadValue(tree.software, "Classes\\exefile", ""), Sz(u"Application"));
    EXPECT_EQ(ReadValue(tree.software, "Classes\\regfile\\shell\\open\\command", ""),
              Sz(u"regedit.exe %1"));
    EXPECT_EQ(ReadValue(tree.software, kPolicySystem, "DisableTaskMgr"), Dword(0));
    // ReadValues returns every value of the key. Shell is gone, Userinit is reset, and a binary
    // value with a non-ASCII name keeps its exact bytes.
    EXPECT_EQ(ReadValues(tree.software, kWinlogon),
              (std::vector<std::pair<std::string, Value>>{
                  {"Userinit", Sz(u"C:\\Windows\\system32\\userinit.exe,")},
                  {"\u00dcberwacher", {kBinary, std::string("\x01\x02\x03\x04\x05", 5)}}}));
    EXPECT_EQ(ReadValue(tree.system, "ControlSet002\\Control\\SafeBoot", "AlternateShell"),
              Sz(u"cmd.exe"));
    EXPECT_EQ(ReadValue(tree.system, "ControlSet001\\Control\\SafeBoot", "AlternateShell"),
              Sz(u"old.exe"))
        << "only the current control set is repaired";
    for (const fs::path& user : everyone) {
        EXPECT_EQ(ReadValue(user, "Control Panel\\Desktop", "SCRNSAVE.EXE"), Sz(u"")) << user;
        EXPECT_EQ(ReadValue(user, kAdvanced, "Hidden"), Dword(1)) << user;
        // ReadValue returns an optional, so EXPECT_FALSE asserts that NoDrive was removed.
        EXPECT_FALSE(ReadValue(user, User(kPolicyExplorer), "NoDrive")) << user;
    }
    // A value that no row names survives the repair unchanged.
    EXPECT_EQ(ReadValue(tree.alice, "Control Panel\\Desktop", "Wallpaper"), Sz(u"C:\\wall.bmp"));

    // A line shows the step number padded to two places, the root, the key, the quoted value name,
    // then the old value, an arrow and the new one. A deleted value shows as "(absent)".
    EXPECT_NE(run.out.find(" 8 HKLM SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon "
                           "\"Shell\": REG_SZ \"explorer.exe C:\\windows\\virus.exe\" \u2192 "
                           "(absent)\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("17 HKLM SYSTEM\\ControlSet002\\Control\\SafeBoot\\ \"AlternateShell\": "
                           "REG_SZ \"virus.exe\" \u2192 REG_SZ \"cmd.exe\"\n"),
              std::string::npos)
        << run.out;
    // The old value was a REG_SZ "1". The row replaces the type as well as the data.
    EXPECT_NE(
        run.out.find(" 4 HKLM SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System\\"
                     " \"DisableTaskMgr\": REG_SZ \"1\" \u2192 REG_DWORD 0\n"),
        std::string::npos)
        << run.out;
    // HKCU lines name the profile in parentheses.
    EXPECT_NE(run.out.find(" 1 HKCU (bob) Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\"
                           "System \"DisableRegistryTools\": REG_DWORD 1 \u2192 REG_DWORD 0\n"),
              std::string::npos)
        << run.out;
}

TEST_F(FixRegistry, ASecondRunChangesNothing) {
    ASSERT_EQ(Rescue({"fix-registry", root.string()}).status, 0);
    const auto before = Snapshot(root);
    const RunResult again = Rescue({"fix-registry", root.string()});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(Snapshot(root), before) << "no hive written, no backup made";
    // One line per row and hive, all of them already so: a user's row once for each profile.
    std::size_t rows = 0;
    // Example: 10 machine rows and 5 user rows would give 10 + 5 × 3 = 25, because `everyone` has
    // three profiles.
    for (const catalog::RepairStep& step : catalog::RepairSteps()) {
        rows += step.root == Root::CurrentUser ? everyone.size() : 1;
    }
    std::size_t already = 0;
    // The search resumes one character past each hit, so every occurrence is counted exactly once.
    for (std::size_t at = 0; (at = again.out.find(": already so\n", at)) != std::string::npos;
         ++at) {
        ++already;
    }
    EXPECT_EQ(already, rows) << again.out;
    // When every row already holds, the summary reports zero changes and says that nothing was
    // written.
    EXPECT_NE(again.out.find("fix-registry: 0 changed, " + std::to_string(rows) +
                             " already so, 0 could not be changed.\nNothing was written.\n"),
              std::string::npos)
        << again.out;
}

TEST_F(FixRegistry, DryRunChangesNoByteAndTellsWhatTheRunWillDo) {
    const auto before = Snapshot(root);
    const RunResult dry = Rescue({"fix-registry", root.string(), "--dry-run"});
    ASSERT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(Snapshot(root), before);

    const RunResult run = Rescue({"fix-registry", root.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // The same step lines; only the heading and the summary differ.
    const auto steps = [](const std::string& out) {
        // Drops the heading line and everything from the summary on. What remains, the step lines,
        // must match between the dry run and the real one.
        const std::size_t first = out.find('\n') + 1;
        return out.substr(first, out.find("fix-registry:") - first);
    };
    EXPECT_EQ(steps(dry.out), steps(run.out));
    EXPECT_NE(dry.out.find(" would change, "), std::string::npos) << dry.out;
}

TEST_F(FixRegistry, BacksUpEveryHiveItWritesAsItWas) {
    const std::map<fs::path, std::string> before = {{tree.software, ReadFile(tree.software)},
                                                    {tree.system, ReadFile(tree.system)},
                                                    {tree.alice, ReadFile(tree.alice)},
                                                    {tree.bob, ReadFile(tree.bob)},
                                                    {tree.defaultUser, ReadFile(tree.defaultUser)}};
    const RunResult run = Rescue({"fix-registry", root.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<fs::path> backups = Backups(root);
    // Every hive changes in this run, so exactly one backup per hive is expected: five in all.
    ASSERT_EQ(backups.size(), before.size());
    std::set<std::string> stamps;
    for (const fs::path& backup : backups) {
        const std::string name = backup.string();
        // A backup's name is the hive's path followed by the marker and a stamp, so cutting at the
        // marker recovers the hive.
        const fs::path hive = name.substr(0, name.find(".marrowby-"));
        ASSERT_TRUE(before.count(hive)) << backup;
        EXPECT_EQ(ReadFile(backup), before.at(hive)) << backup;
        EXPECT_NE(ReadFile(hive), before.at(hive)) << hive;
        // Each backup path is printed on its own indented line.
        EXPECT_NE(run.out.find("\n  " + name + "\n"), std::string::npos) << run.out;
        stamps.insert(name.substr(name.find(".marrowby-")));
    }
    // All backups share one suffix, so the stamp is taken once for the whole run.
    EXPECT_EQ(stamps.size(), 1u) << "one run, one time in every name";
}

// --user bob limits the user rows to bob's hive. Machine hives are still repaired, and alice's and
// Default's files stay byte for byte the same.
TEST_F(FixRegistry, WithUserRepairsThatProfileAndTheMachineOnly) {
    const std::string alice = ReadFile(tree.alice);
    const std::string defaultUser = ReadFile(tree.defaultUser);
    const RunResult run = Rescue({"fix-registry", root.string(), "--user", "bob"});
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectEveryStepHolds({tree.bob});
    EXPECT_EQ(ReadFile(tree.alice), alice);
    EXPECT_EQ(ReadFile(tree.defaultUser), defaultUser);
}

// alice's UsrClass.dat overrides exefile with a different command and regfile with the repaired
// one. Only the differing override earns a note, and the file stays untouched.
TEST_F(FixRegistry, TellsOfAUsersOwnClassesAndLeavesThemAlone) {
    HiveWriter(tree.aliceClasses)
        .Set("exefile\\shell\\open\\command", "", Sz(u"evil.exe \"%1\""))
        .Set("regfile\\shell\\open\\command", "", Sz(u"regedit.exe %1"));
    const std::string classes = ReadFile(tree.aliceClasses);
    const RunResult run = Rescue({"fix-registry", root.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(
        run.out.find("   note: alice's UsrClass.dat has its own exefile\\shell\\open\\command "
                     "(default) = REG_SZ \"evil.exe \"%1\"\", which alice sees instead; it "
                     "is not changed\n"),
        std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("regfile\\shell\\open\\command (default) = "), std::string::npos)
        << "an override that already holds the repaired value is not worth a note";
    EXPECT_EQ(ReadFile(tree.aliceClasses), classes);
}

// Select\Default now names set 1 while Select\Current still names set 2. The repair follows
// Current and warns on stderr about the mismatch.
TEST_F(FixRegistry, RepairsTheCurrentControlSetAndSaysWhenWindowsWillStartFromAnother) {
    HiveWriter(tree.system).Set("Select", "Default", Dword(1));
    const RunResult run = Rescue({"fix-registry", root.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("SYSTEM's Select\\Default names ControlSet001, not ControlSet002 "
                           "(Select\\Current): Windows starts from that one next time, and only "
                           "ControlSet002 is repaired."),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadValue(tree.system, "ControlSet002\\Control\\SafeBoot", "AlternateShell"),
              Sz(u"cmd.exe"));
    EXPECT_EQ(ReadValue(tree.system, "ControlSet001\\Control\\SafeBoot", "AlternateShell"),
              Sz(u"old.exe"));
}

// Select\Current names set 3, which the hive lacks. Only step 17 fails, the status becomes 1, and
// the other steps still apply.
TEST_F(FixRegistry, AStepWithNoPlaceFailsAloneWithStatusOne) {
    HiveWriter(tree.system).Set("Select", "Current", Dword(3)); // no ControlSet003
    const RunResult run = Rescue({"fix-registry", root.string()});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("17 HKLM SYSTEM\\CurrentControlSet\\Control\\SafeBoot\\ "
                           "\"AlternateShell\": could not be changed: SYSTEM's Select\\Current "
                           "names ControlSet003, which it lacks\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(", 1 could not be changed.\n"), std::string::npos) << run.out;
    EXPECT_EQ(ReadValue(tree.system, "ControlSet002\\Control\\SafeBoot", "AlternateShell"),
              Sz(u"virus.exe"));
    EXPECT_EQ(ReadValue(tree.software, kWinlogon, "Shell"), std::nullopt) << "the other steps ran";
}

// hivex writes a key's values all together; a value it cannot write back exactly keeps the
// whole key from being changed.
TEST_F(FixRegistry, AKeyWhoseValuesCannotBeWrittenBackIsLeftAlone) {
    struct Case {
        const char* what;
        std::function<void(const FakeInstall&)> spoil;
        std::string key;
        const char* line;
    };
    const Case cases[] = {
        {"a name with a NUL character in it",
         [](const FakeInstall& t) {
             HiveWriter(t.software).Set(kWinlogon, "Hidden_X_Name", Sz(u"x.exe"));
             std::string bytes = ReadFile(t.software);
             // "Hidden_" is 7 characters, so byte 7 is the 'X'. Overwriting it with NUL removes
             // that match, so the loop ends once every copy in the file is changed.
             for (std::size_t at; (at = bytes.find("Hidden_X_Name")) != std::string::npos;) {
                 bytes[at + 7] = '\0';
             }
             WriteFile(t.software, bytes);
         },
         kWinlogon,
         " 8 HKLM SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon \"Shell\": REG_SZ "
         "\"explorer.exe C:\\windows\\virus.exe\": could not be changed: the key holds a value "
         "(\"Hidden_\") that cannot be written back unchanged; the key was left alone\n"},
        {"data longer than one cell holds",
         [](const FakeInstall& t) {
             HiveWriter(t.software)
                 .Set(kPolicySystem, "Large", {kBinary, std::string(20000, '\x42')});
         },
         kPolicySystem,
         " 2 HKLM SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System "
         "\"DisableRegistryTools\": REG_DWORD 1: could not be changed: the key holds a value "
         "(\"Large\") that cannot be written back unchanged; the key was left alone\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempFolder scratch;
        const FakeInstall spoilt(scratch.Path());
        // The install is locked before it is spoiled, so the key has values to repair and a write
        // would be attempted.
        LockLikeAVirus(spoilt);
        c.spoil(spoilt);
        // All of the key's values are recorded, so the comparison below shows the whole key was
        // left unchanged.
        const auto before = ReadValues(spoilt.software, c.key);
        const RunResult run = Rescue({"fix-registry", scratch.Path().string()});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
        EXPECT_EQ(ReadValues(spoilt.software, c.key), before);
        // A key with no awkward value is still repaired in the same run.
        EXPECT_EQ(ReadValue(spoilt.software, "Classes\\exefile", ""), Sz(u"Application"))
            << "the other keys are repaired";
    }
}

} // namespace
