// Real services for the tests, registered with the service manager of the test's own
// Wine prefix and removed again when the test is done with them.
#pragma once

#include <windows.h>

#include <chrono>
#include <set>
#include <string>

namespace testsvc {

using namespace std::chrono_literals;

// The names of the services of `type`, listed by the manager through the wide API.
std::set<std::string> NamesOfType(DWORD type);

// The service's dwCurrentState, or 0 when no such service exists.
DWORD State(const std::string& name);
bool Exists(const std::string& name);
bool WaitForState(const std::string& name, DWORD state, std::chrono::milliseconds timeout = 10s);

class TestService {
public:
    // Registers `exe` (a UTF-8 path, with "slow" as its argument when asked) as a stopped,
    // demand-start service of its own process.
    TestService(const std::string& exe, const std::string& name, const std::string& displayName,
                bool slow = false);
    TestService(const TestService&) = delete;
    TestService& operator=(const TestService&) = delete;
    // Stops and deletes it, whatever state the test left it in.
    ~TestService();

    bool Created() const { return created_; }
    DWORD CreateError() const { return createError_; }
    const std::string& Name() const { return name_; }
    const std::string& DisplayName() const { return displayName_; }

    // Starts or stops it directly and waits until it is running or stopped.
    bool Start() const;
    bool Stop() const;

private:
    std::string name_;
    std::string displayName_;
    bool created_ = false;
    DWORD createError_ = 0;
};

} // namespace testsvc
