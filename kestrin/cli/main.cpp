// kestrin-scan: the scan of the window, from a command line (a rescue system with a
// mounted Windows disk, or a script).
#include "Report.h"
#include "mdlCari.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kExitDone = 0;
constexpr int kExitBadUse = 2;
constexpr unsigned kMostThreads = 256;

constexpr char kUsage[] =
    "usage: kestrin-scan [--dry-run] [--json] [--threads N] PATH\n"
    "\n"
    "Walks PATH and every folder below it, and repairs documents that a file-infecting\n"
    "virus has wrapped: an executable carrying a Word or Excel document gets the document\n"
    "written beside it as NAME.doc or NAME.xls and is itself renamed NAME.VIRUS; a bare\n"
    "document under a foreign extension gets .doc or .xls added to its name. Existing\n"
    "files are never replaced. A file PATH scans the folder that holds it.\n"
    "\n"
    "Each repair prints one line, PATH => NEW NAME, then a summary line follows. Each\n"
    "repaired document's structure is checked (read-only); the summary counts those that\n"
    "fail the check, which are written all the same.\n"
    "\n"
    "  --dry-run      print what a scan would repair, change nothing\n"
    "  --json         one JSON object per line instead: each repair (infected, document,\n"
    "                 kind doc/xls/bare, bytes, check), then the summary (entries, opened,\n"
    "                 repairs, failures, skipped_existing, failed_check, seconds, dry_run)\n"
    "  --threads N    threads that open and test files ahead of the walk (default: one per\n"
    "                 processor, at most 8); the output is the same for every N\n"
    "  -h, --help     show this text\n"
    "\n"
    "Exit status: 0 the scan ran to its end (whether or not anything was found);\n"
    "             2 bad usage, or PATH does not exist or cannot be listed.\n";

std::string Printable(const kestrin::Text& text) {
#ifdef _WIN32
    // Not through the library's conversion: it throws on a name that is not valid UTF-16
    // (a lone surrogate is a legal file name); this one puts U+FFFD in its place.
    const int length = static_cast<int>(text.size());
    std::string utf8(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), length,
                                                                  nullptr, 0, nullptr, nullptr)),
                     '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), static_cast<int>(utf8.size()),
                        nullptr, nullptr);
    return utf8;
#else
    return text; // names are bytes here; print them as the file system has them
#endif
}

class ConsoleListener : public kestrin::ScanListener {
public:
    ConsoleListener(bool dryRun, bool json) : dryRun_(dryRun), json_(json) {}

    bool ScanStopped() override { return false; }
    bool DryRun() override { return dryRun_; }
    void DocumentFixed(const kestrin::Text& row) override {
        if (!json_) {
            Print(Printable(row));
        }
    }
    void DocumentReported(const kestrin::RepairReport& report) override {
        if (json_) {
            Print(kestrin::report::RepairLine(report));
        }
    }

private:
    static void Print(const std::string& line) {
        std::fputs((line + "\n").c_str(), stdout);
        std::fflush(stdout);
    }

    bool dryRun_;
    bool json_;
};

// One thread per processor this process may run on (a container or taskset may allow fewer
// than the machine has), and no more than a few: the walk itself is one thread.
unsigned DefaultThreads() {
    constexpr unsigned kMostByDefault = 8;
    unsigned count = std::thread::hardware_concurrency();
#ifndef _WIN32
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        count = static_cast<unsigned>(CPU_COUNT(&allowed));
    }
#endif
    return std::clamp(count, 1u, kMostByDefault);
}

// The number of --threads: a whole number from 1 up; 0 when it is none.
unsigned ThreadCount(const std::string& text) {
    if (text.empty() || text.size() > 3 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    const unsigned long value = std::stoul(text);
    return value <= kMostThreads ? static_cast<unsigned>(value) : 0;
}

int Fail(const std::string& message) {
    std::fputs(("kestrin-scan: " + message + "\n").c_str(), stderr);
    return kExitBadUse;
}

template <typename CharT> int Run(const std::vector<std::basic_string<CharT>>& args) {
    bool dryRun = false;
    bool json = false;
    unsigned threads = DefaultThreads();
    bool optionsDone = false;
    bool threadsNext = false;
    std::vector<fs::path> paths;
    for (const auto& arg : args) {
        // Options are plain ASCII; anything else is a PATH. (Cutting wide characters down to
        // a byte would turn a name such as U+4E2D... into "-...", an unknown option.)
        const bool plain =
            std::all_of(arg.begin(), arg.end(), [](auto c) { return c >= 0 && c < 0x80; });
        const std::string ascii = plain ? std::string(arg.begin(), arg.end()) : std::string();
        if (!optionsDone && (ascii == "-h" || ascii == "--help")) {
            std::fputs(kUsage, stdout);
            return kExitDone;
        }
        if (threadsNext || (!optionsDone && ascii.rfind("--threads=", 0) == 0)) {
            const std::string count = threadsNext ? ascii : ascii.substr(10);
            threadsNext = false;
            threads = ThreadCount(count);
            if (threads == 0) {
                return Fail("--threads wants a number from 1 to " + std::to_string(kMostThreads) +
                            "\n" + kUsage);
            }
        } else if (!optionsDone && ascii == "--threads") {
            threadsNext = true;
        } else if (!optionsDone && ascii == "--dry-run") {
            dryRun = true;
        } else if (!optionsDone && ascii == "--json") {
            json = true;
        } else if (!optionsDone && ascii == "--") {
            optionsDone = true;
        } else if (!optionsDone && ascii.size() > 1 && ascii[0] == '-') {
            return Fail("unknown option " + ascii + "\n" + kUsage);
        } else {
            paths.emplace_back(arg);
        }
    }
    if (threadsNext) {
        return Fail(std::string("--threads wants a number\n") + kUsage);
    }
    if (paths.size() != 1) {
        return Fail(std::string(paths.empty() ? "no PATH given" : "only one PATH, please") + "\n" +
                    kUsage);
    }

    std::error_code ec;
    fs::path root = fs::absolute(paths[0], ec);
    if (ec) {
        root = paths[0];
    }
    const std::string shown = Printable(paths[0].native());
    const fs::file_status status = fs::status(root, ec); // a link given here is followed
    if (!fs::exists(status)) {
        return Fail(shown + ": no such file or folder");
    }
    if (!fs::is_directory(status)) {
        root = root.parent_path();
    }
    fs::directory_iterator probe(root, ec);
    if (ec) {
        return Fail(Printable(root.native()) + ": cannot list this folder (" + ec.message() + ")");
    }

    ConsoleListener listener(dryRun, json);
    const auto start = std::chrono::steady_clock::now();
    const mdlCari::ScanTotals totals = mdlCari::ScanRoot(root.native(), listener, threads);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string summary = json ? kestrin::report::SummaryLine(totals, seconds, dryRun)
                                     : kestrin::report::SummaryText(totals, dryRun);
    std::fputs((summary + "\n").c_str(), stdout);
    return kExitDone;
}

} // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    // Rows are printed as UTF-8; the console's code page outlives this program, so the
    // user's own is given back.
    const UINT previous = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    const int status = Run(std::vector<std::wstring>(argv + 1, argv + argc));
    std::fflush(stdout);
    if (previous != 0) {
        SetConsoleOutputCP(previous);
    }
    return status;
}
#else
int main(int argc, char** argv) {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
