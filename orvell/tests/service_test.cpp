// The service module against the real service manager of the test's own Wine prefix.
#include "BoxChecks.h"
#include "TestServices.h"
#include "UiDriver.h"
#include "mdlService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <set>
#include <thread>

using namespace std::chrono_literals;
using mdlService::ServiceEntry;

namespace {

const std::string kServiceExe = TOOLKIT_PROGRAM_ORVELLTESTSERVICE;

const ServiceEntry* Find(const std::vector<ServiceEntry>& entries, const std::string& name) {
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const ServiceEntry& e) { return e.serviceName == name; });
    return it != entries.end() ? &*it : nullptr;
}

TEST(TrimAtNull, GivesTheTextBeforeTheFirstNul) {
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"Spooler", "Spooler"},
        {std::string("Spooler\0junk", 12), "Spooler"},
        {std::string("\0Spooler", 8), ""},
        {std::string("a\0\0b\0", 5), "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mdlService::TrimAtNull(c.text), c.expected) << "text of " << c.text.size();
    }
}

TEST(RecordCount, RoundsHalvesToEvenAndNeverFallsShort) {
    constexpr DWORD record = sizeof(ENUM_SERVICE_STATUSA);
    const struct {
        DWORD needed;
        size_t expected;
    } cases[] = {
        {0, 1},
        {record / 2, 2},              // 1.5 -> 2
        {record + record / 2, 2},     // 2.5 -> 2
        {2 * record + record / 2, 4}, // 3.5 -> 4
        {record, 2},
        {record / 2 - 1, 1},
        {10 * record + 1, 11},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mdlService::RecordCount(c.needed), c.expected) << "needed " << c.needed;
    }
    for (DWORD needed = 0; needed < 64 * 1024; ++needed) {
        ASSERT_GE(mdlService::RecordCount(needed) * record, needed) << "needed " << needed;
    }
}

class Services : public ::testing::Test {
protected:
    testsvc::TestService stopped{kServiceExe, "OrvellStopped", "Orvell stopped service"};
    testsvc::TestService running{kServiceExe, "OrvellRunning", "Orvell running service"};
};

TEST_F(Services, EnumerationListsEveryWin32ServiceWithItsStateAndNoDriver) {
    ASSERT_TRUE(stopped.Created()) << stopped.CreateError();
    ASSERT_TRUE(running.Created()) << running.CreateError();
    ASSERT_TRUE(running.Start());

    std::vector<ServiceEntry> entries{{"kept", "kept", "1"}};
    mdlService::EnumerateServices(entries);

    ASSERT_GT(entries.size(), 3u);
    EXPECT_EQ(entries.front().serviceName, "kept") << "appends to what the caller holds";
    const ServiceEntry* s = Find(entries, "OrvellStopped");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->displayName, "Orvell stopped service");
    EXPECT_EQ(s->state, "1");
    const ServiceEntry* r = Find(entries, "OrvellRunning");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->state, "4");

    std::set<std::string> listed;
    for (size_t i = 1; i < entries.size(); ++i) {
        listed.insert(entries[i].serviceName);
    }
    EXPECT_EQ(listed.size(), entries.size() - 1) << "each service once";
    EXPECT_EQ(listed, testsvc::NamesOfType(SERVICE_WIN32));
    const std::set<std::string> drivers = testsvc::NamesOfType(SERVICE_DRIVER);
    EXPECT_FALSE(drivers.empty()) << "the prefix has drivers to leave out";
    for (const std::string& driver : drivers) {
        EXPECT_EQ(listed.count(driver), 0u) << driver;
    }
}

TEST_F(Services, NamesOfTheLongestLengthAreListedWhole) {
    const std::string name(256, 'N');
    const std::string display = "Long " + std::string(251, 'D');
    testsvc::TestService longest{kServiceExe, name, display};
    ASSERT_TRUE(longest.Created()) << longest.CreateError();

    std::vector<ServiceEntry> entries;
    mdlService::EnumerateServices(entries);
    const ServiceEntry* entry = Find(entries, name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->displayName, display);
}

// One service taken through the command words in turn; each row is the state it is
// in afterwards (0: deleted).
TEST_F(Services, CommandWordsStartStopAndDeleteAndIgnoreAnythingElse) {
    ASSERT_TRUE(stopped.Created());
    const std::string name = stopped.Name();
    const struct {
        const char* word;
        DWORD after;
    } steps[] = {
        {"pause", SERVICE_STOPPED},
        {"", SERVICE_STOPPED},
        {"stop", SERVICE_STOPPED}, // not running: nothing happens, nothing is said
        {"  START  ", SERVICE_RUNNING},
        {"start", SERVICE_RUNNING}, // already running
        {"uninstall x", SERVICE_RUNNING},
        {"Stop", SERVICE_STOPPED},
        {" UnInstall", 0},
        {"start", 0}, // gone: opening it fails, and so does everything after
        {"stop", 0},
    };
    for (const auto& step : steps) {
        mdlService::ServiceCommand(step.word, name);
        EXPECT_TRUE(testsvc::WaitForState(name, step.after, 5s))
            << "after \"" << step.word << "\" the state is " << testsvc::State(name);
    }
    // Not a service at all: the calls fail quietly.
    for (const char* word : {"start", "stop", "uninstall"}) {
        mdlService::ServiceCommand(word, "OrvellNoSuchService");
    }
    EXPECT_EQ(testsvc::State(running.Name()), static_cast<DWORD>(SERVICE_STOPPED));
}

// --- Failures, each shown in a real message box that a helper thread reads and closes.

struct BoxSeen {
    bool found = false;
    std::string text;
    bool okOnly = false;
    bool icon = false;
};

// Runs `call` while another thread waits for the "Orvell" message box and presses OK.
BoxSeen RunAndAnswer(const std::function<void()>& call) {
    BoxSeen seen;
    std::atomic<bool> done = false;
    std::thread answerer([&] {
        HWND box = nullptr;
        ui::WaitFor([&] {
            box = ui::WaitForDialog(GetCurrentProcessId(), "Orvell", 0ms);
            return box != nullptr || done;
        });
        if (box == nullptr) {
            return;
        }
        seen.found = true;
        seen.text = ui::MessageText(box);
        seen.okOnly = GetDlgItem(box, IDOK) != nullptr && GetDlgItem(box, IDCANCEL) == nullptr &&
                      GetDlgItem(box, IDYES) == nullptr;
        seen.icon = testsvc::HasVisibleIcon(box);
        ui::Answer(box, IDOK);
    });
    call();
    done = true;
    answerer.join();
    return seen;
}

// Seams at the single calls Wine will not make fail: it runs everyone as an
// administrator, so the manager always opens and a size query always asks for more.
SC_HANDLE WINAPI OpenManagerDenied(LPCSTR, LPCSTR, DWORD) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
}

BOOL WINAPI SizeQueryDenied(SC_HANDLE, DWORD, DWORD, LPENUM_SERVICE_STATUSA, DWORD, LPDWORD,
                            LPDWORD, LPDWORD) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

BOOL WINAPI NoServices(SC_HANDLE, DWORD, DWORD, LPENUM_SERVICE_STATUSA, DWORD, LPDWORD needed,
                       LPDWORD returned, LPDWORD) {
    *needed = 0;
    *returned = 0;
    SetLastError(ERROR_FILE_NOT_FOUND); // left over from an earlier call
    return TRUE;
}

// The real call, with real services registered just after the size query, so that the
// second call finds the buffer too small. Wine's size query leaves room to spare (it
// reports the size of the wide names), so the late services carry the longest names.
std::optional<testsvc::TestService> lateServices[3];
BOOL WINAPI EnumWithLateArrival(SC_HANDLE manager, DWORD type, DWORD state,
                                LPENUM_SERVICE_STATUSA buffer, DWORD size, LPDWORD needed,
                                LPDWORD returned, LPDWORD resume) {
    const BOOL result =
        EnumServicesStatusA(manager, type, state, buffer, size, needed, returned, resume);
    if (buffer == nullptr && !lateServices[0]) {
        for (char letter = 'A'; auto& late : lateServices) {
            late.emplace(kServiceExe, std::string(256, letter), std::string(256, letter));
            ++letter;
        }
    }
    return result;
}

TEST(EnumerationFailures, ShowTheirMessageAndAddNothing) {
    mdlService::ScmCalls deniedManager;
    deniedManager.openManager = &OpenManagerDenied;
    mdlService::ScmCalls deniedQuery;
    deniedQuery.enumServices = &SizeQueryDenied;
    mdlService::ScmCalls lateArrival;
    lateArrival.enumServices = &EnumWithLateArrival;
    const struct {
        const char* what;
        mdlService::ScmCalls calls;
        std::string message;
    } cases[] = {
        {"manager refused", deniedManager, "OpenSCManager failed. LastDllError = 5"},
        {"size query refused", deniedQuery, "LastDLLError = 5"},
        {"service added between the calls", lateArrival,
         "EnumServicesStatus failed. LastDllError = 234"},
    };
    for (const auto& c : cases) {
        std::vector<ServiceEntry> entries{{"kept", "kept", "1"}};
        const BoxSeen box =
            RunAndAnswer([&] { mdlService::EnumerateServices(entries, nullptr, c.calls); });
        EXPECT_TRUE(box.found) << c.what;
        EXPECT_EQ(box.text, c.message) << c.what;
        EXPECT_TRUE(box.okOnly) << c.what;
        EXPECT_FALSE(box.icon) << c.what;
        EXPECT_EQ(entries.size(), 1u) << c.what;
    }
    for (auto& late : lateServices) {
        ASSERT_TRUE(late);
        EXPECT_TRUE(late->Created()) << late->CreateError();
        late.reset();
    }

    // A database without Win32 services needs no buffer: the size query succeeds, and
    // there is nothing to list and nothing to report.
    mdlService::ScmCalls emptyDatabase;
    emptyDatabase.enumServices = &NoServices;
    std::vector<ServiceEntry> kept{{"kept", "kept", "1"}};
    const BoxSeen quiet =
        RunAndAnswer([&] { mdlService::EnumerateServices(kept, nullptr, emptyDatabase); });
    EXPECT_FALSE(quiet.found) << quiet.text;
    EXPECT_EQ(kept.size(), 1u);

    // With nothing in the way, no box and a full list.
    std::vector<ServiceEntry> entries;
    const BoxSeen none = RunAndAnswer([&] { mdlService::EnumerateServices(entries); });
    EXPECT_FALSE(none.found) << none.text;
    EXPECT_FALSE(entries.empty());
}

} // namespace
