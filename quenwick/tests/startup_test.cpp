// The location table and the registry changes behind Add, Modify and Delete, against
// Wine's real registry.
#include "RegistryFixture.h"
#include "mdlStartup.h"
#include "win/Process.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using fixture::Values;
using mdlStartup::Mode;

// One row of the location table as the tests expect it: the mode whose combo lists it, its index
// and text in that combo, the name that SaveEntry, RemoveEntry and ModifyEntry look it up by, and
// the predefined key and path where its values must land.
struct LocationCase {
    Mode mode;
    int comboIndex;
    const char* comboText;
    const char* name;
    HKEY root;
    const char* path;
};

// Two beginner rows and six expert rows. The beginner "Current User" and the expert "HKCU - Run"
// name the same key, so the isolation check below compares root and path, not names.
const LocationCase kLocationCases[] = {
    {Mode::Beginner, 0, "All Users", "All Users", HKEY_LOCAL_MACHINE, fixture::kRun},
    {Mode::Beginner, 1, "Current User", "Current User", HKEY_CURRENT_USER, fixture::kRun},
    {Mode::Expert, 0, "HKEY_CURRENT_USER - Run", "HKCU - Run", HKEY_CURRENT_USER, fixture::kRun},
    {Mode::Expert, 1, "HKEY_CURRENT_USER - RunOnce", "HKCU - RunOnce", HKEY_CURRENT_USER,
     fixture::kRunOnce},
    {Mode::Expert, 2, "HKEY_LOCAL_MACHINE - Run", "HKLM - Run", HKEY_LOCAL_MACHINE, fixture::kRun},
    {Mode::Expert, 3, "HKEY_LOCAL_MACHINE - RunOnce", "HKLM - RunOnce", HKEY_LOCAL_MACHINE,
     fixture::kRunOnce},
    {Mode::Expert, 4, "HKEY_LOCAL_MACHINE - RunOnceEx", "HKLM - RunOnceEx", HKEY_LOCAL_MACHINE,
     fixture::kRunOnceEx},
    {Mode::Expert, 5, "HKEY_LOCAL_MACHINE - RunServices", "HKLM - RunServices", HKEY_LOCAL_MACHINE,
     fixture::kRunServices},
};

class Startup : public ::testing::Test {
protected:
    // Each case starts with none of the eight keys (two roots times four paths) present, so a read
    // or a listing shows only what the case itself wrote.
    void SetUp() override { fixture::ClearAutostartKeys(); }
};

TEST_F(Startup, EveryLocationWritesListsAndRemovesInItsOwnKeyCreatingItWhenMissing) {
    for (const LocationCase& c : kLocationCases) {
        SCOPED_TRACE(c.name);
        // Cleared again for each row, so the previous row's key is gone and SaveEntry must create
        // the key, which the assertion below confirms is missing first.
        fixture::ClearAutostartKeys();
        ASSERT_FALSE(fixture::KeyExists(c.root, c.path));

        // Written by location name through SaveEntry, then read back directly with the fixture. A
        // write to the wrong root or path shows up here as a mismatch.
        EXPECT_EQ(mdlStartup::SaveEntry(c.name, "Probe", "C:\\probe.exe /x"), ERROR_SUCCESS);
        EXPECT_EQ(fixture::ReadValues(c.root, c.path), (Values{{"Probe", "C:\\probe.exe /x"}}));
        // Nothing else was touched.
        for (const LocationCase& other : kLocationCases) {
            // Rows with this row's root and path are skipped because that key is meant to hold the
            // probe. For "Current User" this also skips "HKCU - Run".
            if (other.root != c.root || std::string(other.path) != c.path) {
                EXPECT_TRUE(fixture::ReadValues(other.root, other.path).empty()) << other.name;
            }
        }

        // FindLocation with a mode searches only that mode's rows. The listing from the found row
        // must show the value that SaveEntry wrote by name.
        const mdlStartup::Location* location = mdlStartup::FindLocation(c.mode, c.name);
        ASSERT_NE(location, nullptr);
        const std::vector<mdlStartup::Entry> entries = mdlStartup::ListEntries(*location);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].name, L"Probe");
        EXPECT_EQ(entries[0].command, L"C:\\probe.exe /x");

        // ReadValues returns empty both for a missing key and for a key with no values, so this
        // passes whether the removal leaves the key or not.
        EXPECT_EQ(mdlStartup::RemoveEntry(c.name, L"Probe"), ERROR_SUCCESS);
        EXPECT_TRUE(fixture::ReadValues(c.root, c.path).empty());
    }
}

TEST_F(Startup, CombosListEachModesEntriesInTableOrder) {
    for (const LocationCase& c : kLocationCases) {
        SCOPED_TRACE(c.comboText);
        // ComboEntries gives the texts in table order. The comboIndex is therefore both a position
        // in this list and the value ComboIndex must return for the row found from its text.
        const std::vector<std::string> entries = mdlStartup::ComboEntries(c.mode);
        ASSERT_LT(static_cast<size_t>(c.comboIndex), entries.size());
        EXPECT_EQ(entries[c.comboIndex], c.comboText);
        const mdlStartup::Location* location = mdlStartup::FindComboEntry(c.mode, c.comboText);
        ASSERT_NE(location, nullptr);
        EXPECT_STREQ(location->name, c.name);
        EXPECT_EQ(mdlStartup::ComboIndex(*location), c.comboIndex);
    }
    // Two beginner entries and six expert ones, so no combo lists a row beyond the table.
    EXPECT_EQ(mdlStartup::ComboEntries(Mode::Beginner).size(), 2u);
    EXPECT_EQ(mdlStartup::ComboEntries(Mode::Expert).size(), 6u);
    // Each mode looks only at its own rows.
    EXPECT_EQ(mdlStartup::FindLocation(Mode::Beginner, "HKCU - Run"), nullptr);
    EXPECT_EQ(mdlStartup::FindLocation(Mode::Expert, "All Users"), nullptr);
}

TEST_F(Startup, ListsNamesExactlyAsStoredSoChangesHitTheRightValue) {
    // The nameless default value and names that differ only by blanks. The listed names must come
    // back unchanged, or the removals below would hit a neighbouring value. The vector is already
    // in sorted order.
    const Values stored = {{"", "default"}, {"   ", "blanks"}, {" x", "blank x"}, {"x", "x"}};
    for (const auto& [name, data] : stored) {
        fixture::SetValue(HKEY_CURRENT_USER, fixture::kRun, name, data);
    }
    Values listed;
    for (const mdlStartup::Entry& entry :
         mdlStartup::ListEntries(*mdlStartup::FindLocation(Mode::Beginner, "Current User"))) {
        // Narrowed only to compare against the ANSI-written values. These names and data are plain
        // ASCII, so narrowing loses nothing.
        listed.emplace_back(win::Narrow(entry.name), win::Narrow(entry.command));
    }
    // ListEntries keeps Windows' order, which the test does not fix, so the listing is sorted
    // before it is compared.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, stored);

    // The two names are removed by their exact spelling. If "x" and the default value remain,
    // neither removal was trimmed onto a neighbour's name.
    EXPECT_EQ(mdlStartup::RemoveEntry("Current User", L" x"), ERROR_SUCCESS);
    EXPECT_EQ(mdlStartup::RemoveEntry("Current User", L"   "), ERROR_SUCCESS);
    EXPECT_EQ(fixture::ReadValues(HKEY_CURRENT_USER, fixture::kRun),
              (Values{{"", "default"}, {"x", "x"}}));
}

TEST_F(Startup, AnUnknownLocationChangesNothing) {
    fixture::SetValue(HKEY_CURRENT_USER, fixture::kRun, "A", "a");
    EXPECT_EQ(mdlStartup::SaveEntry("Nowhere", "B", "b"), ERROR_NOT_FOUND);
    EXPECT_EQ(mdlStartup::RemoveEntry("Nowhere", L"A"), ERROR_NOT_FOUND);
    // ModifyEntry also looks the location up before it reads or writes anything, so "A" keeps "a".
    EXPECT_EQ(mdlStartup::ModifyEntry("Nowhere", L"A", L"C", L"c"), ERROR_NOT_FOUND);
    EXPECT_EQ(fixture::ReadValues(HKEY_CURRENT_USER, fixture::kRun), (Values{{"A", "a"}}));
}

TEST_F(Startup, ModifyEndsAsRemoveThenWriteWouldButNeverLosesTheEntry) {
    // Value names are limited to 16383 characters: a longer one is refused.
    const std::string refusedName(20000, 'n');
    // One rename in HKCU Run: the values before, the old and new names, the values expected after,
    // and whether the call should succeed. The command is always "new".
    struct Case {
        const char* what;
        Values before;
        std::string oldName;
        std::string newName;
        Values after;
        bool written;
    };
    // "Onto another entry" overwrites B's data and then removes A. In "case only", APP is written
    // onto App, because names ignore case; the removal takes it, and ModifyEntry writes it again
    // under the new spelling. In "refused write", the write fails before anything is removed.
    const Case cases[] = {
        {"same name", {{"A", "old"}, {"B", "b"}}, "A", "A", {{"A", "new"}, {"B", "b"}}, true},
        {"new name", {{"A", "old"}, {"B", "b"}}, "A", "C", {{"B", "b"}, {"C", "new"}}, true},
        {"onto another entry", {{"A", "old"}, {"B", "b"}}, "A", "B", {{"B", "new"}}, true},
        {"case only", {{"App", "old"}}, "App", "APP", {{"APP", "new"}}, true},
        {"the default value", {{"", "old"}}, "", "Named", {{"Named", "new"}}, true},
        {"refused write", {{"A", "old"}}, "A", refusedName, {{"A", "old"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so every case starts from its own `before` set alone.
        fixture::ClearAutostartKeys();
        for (const auto& [name, data] : c.before) {
            fixture::SetValue(HKEY_CURRENT_USER, fixture::kRun, name, data);
        }
        // Widen is exact for these ASCII names. The 20000-character name reaches the registry
        // whole and is refused there.
        const LONG result = mdlStartup::ModifyEntry("Current User", win::Widen(c.oldName),
                                                    win::Widen(c.newName), L"new");
        // Only success versus failure is fixed. The actual code is printed when the expectation
        // fails.
        EXPECT_EQ(result == ERROR_SUCCESS, c.written) << result;
        EXPECT_EQ(fixture::ReadValues(HKEY_CURRENT_USER, fixture::kRun), c.after);
    }
}

TEST_F(Startup, ModifyKeepsAnExpandableCommandExpandable) {
    // Windows expands %SystemRoot% and the like only in a REG_EXPAND_SZ command: written back
    // as REG_SZ, the entry would no longer start its program.
    struct Case {
        const char* what;
        DWORD type;
        std::string newName;
    };
    // App starts with the case's type. Whether it is renamed to itself, to a new name, by case
    // only, or onto the REG_SZ Plain, the result must keep App's own type.
    const Case cases[] = {
        {"expandable, same name", REG_EXPAND_SZ, "App"},
        {"expandable, new name", REG_EXPAND_SZ, "Other"},
        {"expandable, case only", REG_EXPAND_SZ, "APP"},
        {"expandable, onto a plain entry", REG_EXPAND_SZ, "Plain"},
        {"plain, new name", REG_SZ, "Other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::ClearAutostartKeys();
        // RegSetValueExA stores the text as given, so "%SystemRoot%" stays unexpanded in the data.
        fixture::SetValue(HKEY_CURRENT_USER, fixture::kRun, "App", "%SystemRoot%\\a.exe", c.type);
        // Plain is always REG_SZ. The "onto a plain entry" case therefore shows that the written
        // type comes from App, not from the value it replaces.
        fixture::SetValue(HKEY_CURRENT_USER, fixture::kRun, "Plain", "C:\\plain.exe");
        EXPECT_EQ(mdlStartup::ModifyEntry("Current User", L"App", win::Widen(c.newName),
                                          L"%SystemRoot%\\b.exe"),
                  ERROR_SUCCESS);
        // Only the renamed entry carries the new command. Plain stays unless it was the target, in
        // which case App's value replaced it.
        Values after{{c.newName, "%SystemRoot%\\b.exe"}};
        if (c.newName != "Plain") {
            after.emplace_back("Plain", "C:\\plain.exe");
        }
        // ReadValues sorts its rows by name, so the expectation is sorted the same way.
        std::sort(after.begin(), after.end());
        EXPECT_EQ(fixture::ReadValues(HKEY_CURRENT_USER, fixture::kRun), after);
        // Looked up by the new name. Value names ignore case, so for "APP" this finds the entry
        // whatever spelling it is stored under.
        EXPECT_EQ(fixture::ValueType(HKEY_CURRENT_USER, fixture::kRun, c.newName), c.type);
    }
}

} // namespace
