// The service control manager as Orvell uses it: listing the Win32 services and
// starting, stopping or deleting one of them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace mdlService {

// One listed service, as three texts: its state is dwCurrentState in decimal.
struct ServiceEntry {
    std::string serviceName;
    std::string displayName;
    std::string state;
};

// The part of `text` before its first NUL, or all of it when it holds none.
std::string TrimAtNull(const std::string& text);

// How many ENUM_SERVICE_STATUSA records the listing buffer holds for `bytesNeeded`:
// bytesNeeded / record size + 1, rounded half to even. Never too small.
size_t RecordCount(DWORD bytesNeeded);

// The two calls the listing makes, replaceable by tests that need a failure Windows
// will not produce on demand.
struct ScmCalls {
    decltype(&OpenSCManagerA) openManager = &OpenSCManagerA;
    decltype(&EnumServicesStatusA) enumServices = &EnumServicesStatusA;
};

// Appends one entry per Win32 service, in the order Windows gives them. A failure is
// reported in a message box owned by `owner`, and then nothing has been appended.
void EnumerateServices(std::vector<ServiceEntry>& services, HWND owner = nullptr,
                       const ScmCalls& calls = {});

// "start", "stop" or "uninstall" (any case, surrounding spaces ignored) on one service.
// Reports nothing: the caller reloads and shows what Windows then says.
void ServiceCommand(const std::string& command, const std::string& serviceName);

// The text shown for a dwCurrentState value.
std::string StatusText(DWORD state);

} // namespace mdlService
