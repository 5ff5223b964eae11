#include "mdlService.h"

#include "win/Handles.h"
#include "win/Ui.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace mdlService {

namespace {

const char* const kProgramName = "Orvell";

// The longest service or display name Windows allows, plus its NUL.
constexpr size_t kNameBuffer = 256 + 1;

// Opening a service asks for everything but pause/continue.
constexpr DWORD kServiceAccess = STANDARD_RIGHTS_REQUIRED | SERVICE_QUERY_CONFIG |
                                 SERVICE_CHANGE_CONFIG | SERVICE_QUERY_STATUS |
                                 SERVICE_ENUMERATE_DEPENDENTS | SERVICE_START | SERVICE_STOP |
                                 SERVICE_INTERROGATE | SERVICE_USER_DEFINED_CONTROL;
static_assert(kServiceAccess == 0xF01BF);

std::string CopyName(const char* name) {
    std::array<char, kNameBuffer> buffer{};
    if (name != nullptr) {
        lstrcpynA(buffer.data(), name, static_cast<int>(buffer.size()));
    }
    return TrimAtNull(std::string(buffer.data(), buffer.size()));
}

// Lists the services into `services`; returns the failure message, or "" on success.
std::string Enumerate(std::vector<ServiceEntry>& services, const ScmCalls& calls) {
    win::UniqueService manager(calls.openManager(nullptr, nullptr, SC_MANAGER_ENUMERATE_SERVICE));
    if (!manager) {
        return "OpenSCManager failed. LastDllError = " + std::to_string(GetLastError());
    }
    DWORD needed = 0;
    DWORD returned = 0;
    DWORD resume = 0;
    if (calls.enumServices(manager.Get(), SERVICE_WIN32, SERVICE_STATE_ALL, nullptr, 0, &needed,
                           &returned, &resume)) {
        // Nothing to list: an empty database needs no buffer, and the thread's last
        // error would be left over from an earlier call.
        return {};
    }
    const DWORD sizeError = GetLastError();
    if (sizeError != ERROR_MORE_DATA) {
        return "LastDLLError = " + std::to_string(sizeError);
    }

    std::vector<ENUM_SERVICE_STATUSA> records(RecordCount(needed));
    resume = 0;
    returned = 0;
    if (!calls.enumServices(manager.Get(), SERVICE_WIN32, SERVICE_STATE_ALL, records.data(),
                            static_cast<DWORD>(records.size() * sizeof(ENUM_SERVICE_STATUSA)),
                            &needed, &returned, &resume)) {
        // ERROR_MORE_DATA here means a service arrived after the size query; the count
        // Windows returns with it is not to be trusted.
        return "EnumServicesStatus failed. LastDllError = " + std::to_string(GetLastError());
    }
    const size_t count = std::min<size_t>(returned, records.size());
    for (size_t i = 0; i < count; ++i) {
        const ENUM_SERVICE_STATUSA& record = records[i];
        services.push_back({CopyName(record.lpServiceName), CopyName(record.lpDisplayName),
                            std::to_string(record.ServiceStatus.dwCurrentState)});
    }
    return {};
}

struct Command {
    const char* word;
    DWORD managerAccess;
    void (*act)(SC_HANDLE service);
};

const Command kCommands[] = {
    {"start", SC_MANAGER_CONNECT, [](SC_HANDLE service) { StartServiceA(service, 0, nullptr); }},
    {"stop", SC_MANAGER_CONNECT,
     [](SC_HANDLE service) {
         if (service != nullptr) {
             SERVICE_STATUS status{};
             ControlService(service, SERVICE_CONTROL_STOP, &status);
         }
     }},
    {"uninstall", SC_MANAGER_CREATE_SERVICE, [](SC_HANDLE service) { DeleteService(service); }},
};

std::string Normalized(const std::string& word) {
    const size_t first = word.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    std::string result = word.substr(first, word.find_last_not_of(' ') - first + 1);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

} // namespace

std::string TrimAtNull(const std::string& text) {
    return text.substr(0, text.find('\0'));
}

size_t RecordCount(DWORD bytesNeeded) {
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const double count =
        std::nearbyint(static_cast<double>(bytesNeeded) / sizeof(ENUM_SERVICE_STATUSA) + 1.0);
    return static_cast<size_t>(count);
}

void EnumerateServices(std::vector<ServiceEntry>& services, HWND owner, const ScmCalls& calls) {
    std::vector<ServiceEntry> found;
    const std::string failure = Enumerate(found, calls);
    if (!failure.empty()) {
        // Shown after the manager handle is closed: the box may stay up a long time.
        win::MsgBox(owner, failure, kProgramName, MB_OK);
        return;
    }
    services.insert(services.end(), found.begin(), found.end());
}

void ServiceCommand(const std::string& command, const std::string& serviceName) {
    const std::string word = Normalized(command);
    for (const Command& known : kCommands) {
        if (word != known.word) {
            continue;
        }
        win::UniqueService manager(OpenSCManagerA(nullptr, nullptr, known.managerAccess));
        win::UniqueService service(
            OpenServiceA(manager.Get(), serviceName.c_str(), kServiceAccess));
        known.act(service.Get());
        return;
    }
}

std::string StatusText(DWORD state) {
    static const char* const kTexts[] = {"Stopped", "Start Pending",    "Stop Pending",
                                         "Running", "Continue Pending", "Pause Pending",
                                         "Paused"};
    if (state >= 1 && state <= std::size(kTexts)) {
        return kTexts[state - 1];
    }
    return std::to_string(state);
}

} // namespace mdlService
