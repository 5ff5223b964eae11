// Throughput and echo latency of the console bridge, under Wine.
//   zandock_console_bench [MiB=16] [echoes=200] [rounds=3]
// The same child ("cmd /c type" of a generated file, then one that writes it all at
// once) is read once through clsConsole and once by a plain blocking pipe reader,
// alternately, in the same run; the best round of each is reported with their ratio. Then lines are
// written to an echoing child (and to cmd) and the time until each answer arrives is reported.
#include "NestedActions.h"
#include "UiDriver.h"
#include "clsConsole.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The child's path, quoted, in the code page the console's command lines use.
std::string ChildPath() {
    return ui::Ansi(ui::CommandLine(TOOLKIT_PROGRAM_ZANDOCK_CHILD));
}

std::string MakeFile(size_t mib) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string path = std::string(temp) + "zandock-bench.txt";
    std::string line(78, 'x');
    line += "\r\n";
    std::string data;
    data.reserve(mib << 20);
    while (data.size() < (mib << 20)) {
        data += line;
    }
    data.resize(mib << 20);
    win::UniqueFile file(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    WriteFile(file.Get(), data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
    return path;
}

// The floor: one blocking read after another until the writer is gone.
size_t ReadRaw(const std::string& commandLine) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    win::UniqueHandle readEnd, writeEnd;
    CreatePipe(readEnd.Put(), writeEnd.Put(), &inheritable, 0);
    SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.wShowWindow = SW_HIDE;
    startup.hStdOutput = writeEnd.Get();
    startup.hStdError = writeEnd.Get();
    std::string line = commandLine;
    PROCESS_INFORMATION pi{};
    // A hidden console of its own, as the bridge gives its children (cmd writes differently
    // to a pipe when it has no console).
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE, nullptr,
                        nullptr, &startup, &pi)) {
        return 0;
    }
    win::ProcessInfo child = win::ProcessInfo::From(pi);
    writeEnd.Reset();
    char buffer[4096];
    size_t total = 0;
    DWORD got = 0;
    while (ReadFile(readEnd.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
        total += got;
    }
    WaitForSingleObject(child.process.Get(), INFINITE);
    return total;
}

size_t ReadBridge(const std::string& commandLine) {
    clsConsole console;
    size_t total = 0;
    console.GotData = [&](const std::string& data) { total += data.size(); };
    console.ExecuteCommand(commandLine);
    return total;
}

// Writes `count` lines, each a pause after the answer to the one before has arrived, so
// the run has gone quiet as between typed lines; `endLine` ends the child. Returns the milliseconds
// from each write to its answer.
constexpr UINT kPauseMs = 40;

std::vector<double> EchoTimes(const std::string& commandLine, int count,
                              const std::string& endLine) {
    clsConsole console;
    NestedActions nested;
    std::vector<double> times;
    std::string seen;
    std::string expected;
    double sentAt = 0;
    int sent = 0;
    auto sendNext = [&] {
        if (sent == count) {
            console.WriteData(endLine);
            return;
        }
        expected = "token" + std::to_string(sent++) + "\r\n";
        seen.clear();
        sentAt = Now();
        console.WriteData("echo " + expected.substr(0, expected.size() - 2));
    };
    console.GotData = [&](const std::string& data) {
        seen += data;
        // cmd answers with the echo's output, the echo child with the whole line: both
        // hold the token and its line end.
        if (!expected.empty() && seen.find(expected) != std::string::npos) {
            times.push_back((Now() - sentAt) * 1000.0);
            expected.clear();
            nested.PostAfter(kPauseMs, sendNext);
        }
    };
    // cmd drops lines that arrive together, so the first line waits for its banner.
    nested.Post([&] {
        Sleep(300);
        sendNext();
    });
    console.ExecuteCommand(commandLine);
    return times;
}

void PrintTimes(const char* what, std::vector<double> times) {
    if (times.empty()) {
        std::printf("%-34s no answers\n", what);
        return;
    }
    std::sort(times.begin(), times.end());
    const auto at = [&](double q) { return times[static_cast<size_t>(q * (times.size() - 1))]; };
    std::printf("%-34s median %6.2f ms  p90 %6.2f ms  max %6.2f ms  (%zu lines)\n", what, at(0.5),
                at(0.9), times.back(), times.size());
}

} // namespace

int main(int argc, char** argv) {
    const size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 16;
    const int echoes = argc > 2 ? std::atoi(argv[2]) : 200;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;

    const std::string file = MakeFile(mib);
    const std::string children[][2] = {
        {"cmd /c type", "cmd /c type " + file},
        {"one write of the whole", ChildPath() + " burst " + std::to_string(mib << 20)},
    };
    for (const auto& [name, command] : children) {
        double bestBridge = 0, bestRaw = 0;
        for (int round = 0; round < rounds; ++round) {
            double start = Now();
            const size_t raw = ReadRaw(command);
            const double rawRate = static_cast<double>(raw) / 1048576.0 / (Now() - start);
            start = Now();
            const size_t bridge = ReadBridge(command);
            const double bridgeRate = static_cast<double>(bridge) / 1048576.0 / (Now() - start);
            std::printf("%s, round %d: raw %zu bytes %.1f MiB/s, clsConsole %zu bytes %.1f "
                        "MiB/s\n",
                        name.c_str(), round + 1, raw, rawRate, bridge, bridgeRate);
            bestRaw = std::max(bestRaw, rawRate);
            bestBridge = std::max(bestBridge, bridgeRate);
        }
        std::printf("throughput, %s (%zu MiB, best of %d): clsConsole %.1f MiB/s, raw pipe "
                    "reader %.1f MiB/s, ratio %.2f\n",
                    name.c_str(), mib, rounds, bestBridge, bestRaw,
                    bestRaw > 0 ? bestBridge / bestRaw : 0.0);
    }
    DeleteFileA(file.c_str());

    PrintTimes("echo latency, echoing child:", EchoTimes(ChildPath() + " echo", echoes, "quit"));
    PrintTimes("echo latency, cmd (echo command):", EchoTimes("cmd", echoes / 4, "exit"));
    std::fflush(stdout);
    return 0;
}
