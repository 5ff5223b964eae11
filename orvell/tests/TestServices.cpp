/*
 * Wraps the service control manager for the tests. Free functions read a service's state by name,
 * check that it exists, poll until it reaches a state, and list service names by type through the
 * wide enumeration API. TestService registers a demand-start service that runs in its own process
 * in its constructor, and records whether that worked and the error if it did not. Its destructor
 * stops and deletes the service when it still exists. Every call opens its own manager and service
 * handles, which close when they leave scope, so no handle is shared between calls or held across
 * a wait.
 */
#include "TestServices.h"

#include "UiDriver.h"
#include "win/Handles.h"
#include "win/Process.h"

#include <thread>
#include <vector>

namespace testsvc {

namespace {

win::UniqueService OpenManager() {
    return win::UniqueService(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
}

win::UniqueService OpenService(const win::UniqueService& manager, const std::string& name) {
    return win::UniqueService(OpenServiceA(manager.Get(), name.c_str(), SERVICE_ALL_ACCESS));
}

} // namespace

std::set<std::string> NamesOfType(DWORD type) {
    std::set<std::string> names;
    win::UniqueService manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ENUMERATE_SERVICE));
    DWORD needed = 0, count = 0, resume = 0;
    // The first call has no buffer and only fills `needed`. Its expected failure is ignored.
    EnumServicesStatusExW(manager.Get(), SC_ENUM_PROCESS_INFO, type, SERVICE_STATE_ALL, nullptr, 0,
                          &needed, &count, &resume, nullptr);
    // A byte buffer rather than a record array, because the names the records point to are stored
    // in the same buffer after them.
    std::vector<BYTE> buffer(needed);
    resume = 0;
    if (!EnumServicesStatusExW(manager.Get(), SC_ENUM_PROCESS_INFO, type, SERVICE_STATE_ALL,
                               buffer.data(), needed, &needed, &count, &resume, nullptr)) {
        // A refused listing gives an empty set, which reads the same as having no services of that
        // type.
        return names;
    }
    const auto* records = reinterpret_cast<const ENUM_SERVICE_STATUS_PROCESSW*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        char name[512] = {};
        WideCharToMultiByte(CP_ACP, 0, records[i].lpServiceName, -1, name, sizeof name, nullptr,
                            nullptr);
        // The set sorts the names and keeps each only once, so callers compare it directly with
        // their own set of listed names.
        names.insert(name);
    }
    return names;
}

DWORD State(const std::string& name) {
    const win::UniqueService manager = OpenManager();
    const win::UniqueService service = OpenService(manager, name);
    SERVICE_STATUS status{};
    // 0 is no real dwCurrentState (SERVICE_STOPPED is 1), so it can stand for a missing service,
    // and tests can wait for 0 to see a deletion.
    if (!service || !QueryServiceStatus(service.Get(), &status)) {
        return 0;
    }
    return status.dwCurrentState;
}

bool Exists(const std::string& name) {
    const win::UniqueService manager = OpenManager();
    // Only whether the open succeeds counts, and the handle closes at once. The open asks for full
    // access, so a refused open also reads as not existing.
    return static_cast<bool>(OpenService(manager, name));
}

bool WaitForState(const std::string& name, DWORD state, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The state is checked before the deadline, so a service already in `state` passes even with a
    // zero timeout.
    while (State(name) != state) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

TestService::TestService(const std::string& exe, const std::string& name,
                         const std::string& displayName, bool slow)
    : name_(name), displayName_(displayName) {
    // The path is UTF-8 and may hold any letter: only the wide call keeps it whole.
    const std::wstring command = ui::CommandLine(
        ui::Wide(exe), slow ? std::vector<std::wstring>{L"slow"} : std::vector<std::wstring>{});
    const win::UniqueService manager = OpenManager();
    const win::UniqueService service(CreateServiceW(
        manager.Get(), win::Widen(name).c_str(), win::Widen(displayName).c_str(),
        SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
        command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
    created_ = static_cast<bool>(service);
    // The error is read straight after CreateServiceW, before any other call can overwrite the
    // thread's last error.
    createError_ = created_ ? 0 : GetLastError();
}

TestService::~TestService() {
    // The test may already have deleted the service itself, for example through the uninstall
    // command.
    if (!Exists(name_)) {
        return;
    }
    // Stopping first lets the delete take effect at once, because Windows only marks a running
    // service for deletion.
    Stop();
    const win::UniqueService manager = OpenManager();
    const win::UniqueService service = OpenService(manager, name_);
    DeleteService(service.Get());
}

bool TestService::Start() const {
    {
        const win::UniqueService manager = OpenManager();
        const win::UniqueService service = OpenService(manager, name_);
        // The result is not checked: success is judged by whether the state reaches running within
        // WaitForState's default ten seconds.
        StartServiceA(service.Get(), 0, nullptr);
    }
    return WaitForState(name_, SERVICE_RUNNING);
}

bool TestService::Stop() const {
    if (State(name_) == SERVICE_STOPPED) {
        return true;
    }
    // A slow service accepts no stop until it runs.
    WaitForState(name_, SERVICE_RUNNING, 5s);
    {
        const win::UniqueService manager = OpenManager();
        const win::UniqueService service = OpenService(manager, name_);
        SERVICE_STATUS status{};
        // As in Start, only the state that follows counts, not the call's result.
        ControlService(service.Get(), SERVICE_CONTROL_STOP, &status);
    }
    return WaitForState(name_, SERVICE_STOPPED);
}

} // namespace testsvc
