// kestrin_bench [--files N] [--runs N] [--cold-runs N] [--tree DIR] [--no-memory] [--no-cold]
//
// Builds a deterministic tree (default 20,000 files in nested folders: most under 10 KB,
// some 10 KB to 2 MB, a few larger, about 1 in 500 infected, a few bare documents), then
// times on it, side by side in one run, with 1 and 2 threads: `kestrin-scan --dry-run
// --threads N`, `yara -r -p N` with a rule that looks for the same things, and
// `find -type f -size +10k` as the floor of walking the tree. Warm: rounds interleaved,
// medians. Cold: the page cache dropped before each command (needs root; where the machine
// refuses, the round is skipped and the benchmark says so). Prints the medians and the
// ratios kestrin/yara (same thread count) and kestrin/find. Before that it repairs a tree
// holding one 1 GiB infected file under /usr/bin/time -v with 1 and 2 threads and prints the
// peak resident memory.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

extern char** environ;

namespace {

const std::string kSig("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 24);

// The same questions as the scan, as far as yara can ask them. It differs in that it knows
// no window cap (844780 beyond 865290 bytes), reads the markers anywhere in the file rather
// than from the window-relative position on, and ignores names (the extension lists,
// .VIRUS and .MSI): it reads every file whole.
constexpr char kRule[] = R"(rule wrapped_document {
  strings:
    $sig = { D0 CF 11 E0 A1 B1 1A E1 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 }
    $w1 = "Microsoft Word"
    $w2 = "Microsoft Office Word Document"
    $x1 = "Microsoft Excel"
    $x2 = "Microsoft Office Excel"
  condition:
    filesize > 10256 and any of ($w*, $x*) and
    ((uint16(0) == 0x5A4D and $sig in (9999..filesize - 280)) or ($sig at 9999 and $sig at 0))
}
)";

struct Random {
    std::uint64_t state;
    std::uint64_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
};

void Fill(std::string& bytes, Random& random) {
    // Text-like filler: what documents and program data mostly look like to a search.
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        const std::uint64_t r = random.Next();
        for (int k = 0; k < 8; ++k) {
            bytes[i + k] = static_cast<char>(32 + ((r >> (k * 8)) & 0x5F));
        }
    }
}

void Put(std::string& bytes, std::size_t offset, const std::string& text) {
    if (offset + text.size() <= bytes.size()) {
        bytes.replace(offset, text.size(), text);
    }
}

struct TreeCounts {
    int files = 0, infected = 0, bare = 0, executables = 0;
    std::uint64_t bytes = 0;
};

TreeCounts MakeTree(const fs::path& root, int files) {
    fs::remove_all(root);
    Random random{0x9E3779B97F4A7C15ull};
    TreeCounts counts;
    std::string bytes;
    const char* const docExt[] = {".txt", ".htm", ".jpg", ".dat", ".ini", ".log"};
    for (int i = 0; i < files; ++i) {
        // Folders three deep: 20 x 10 x (files / 200).
        const fs::path folder = root / ("area" + std::to_string(i % 20)) /
                                ("dir" + std::to_string((i / 20) % 10)) /
                                ("sub" + std::to_string((i / 200) % 8));
        const double pick = random.Unit();
        std::size_t size;
        if (pick < 0.90) {
            size = 200 + static_cast<std::size_t>(random.Unit() * 9800); // under 10 KB
        } else if (pick < 0.9985) {
            size = static_cast<std::size_t>(10240 * std::pow(200.0, random.Unit())); // to 2 MB
        } else {
            size = (4u << 20) + static_cast<std::size_t>(random.Unit() * (12u << 20));
        }
        const bool infected = i % 500 == 250;
        const bool bare = i % 4000 == 1234;
        const bool executable = infected || random.Unit() < 0.3;
        if (infected || bare) {
            size = std::max<std::size_t>(size, 40000);
        }
        bytes.assign(size, '\0');
        Fill(bytes, random);
        std::string name = "file" + std::to_string(i);
        if (executable) {
            Put(bytes, 0, "MZ");
            name += (i % 3 == 0) ? ".dll" : ".exe";
            ++counts.executables;
        } else {
            name += docExt[i % 6];
        }
        if (infected) {
            const std::size_t at = 12000 + static_cast<std::size_t>(random.Unit() * (size - 20000));
            Put(bytes, at, kSig);
            Put(bytes, at + 600, i % 1000 == 250 ? "Microsoft Word" : "Microsoft Excel");
            ++counts.infected;
        } else if (bare) {
            Put(bytes, 0, kSig);
            Put(bytes, 9999, kSig);
            Put(bytes, 2000, "Microsoft Office Word Document");
            name = "bare" + std::to_string(i) + ".dat";
            ++counts.bare;
        }
        fs::create_directories(folder);
        std::ofstream(folder / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        counts.bytes += size;
        ++counts.files;
    }
    return counts;
}

struct Timing {
    double wall = 0; // seconds
    double cpu = 0;  // user + system seconds of the command and its threads
};

// Runs a command with its output thrown away and times it.
Timing Time(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& arg : command) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    posix_spawn_file_actions_destroy(&actions);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            out.append(buffer, got);
        }
        pclose(pipe);
    }
    return out;
}

// Repairs one 1 GiB infected file and reports the scanner's peak resident memory.
void MeasureMemory(const fs::path& base, unsigned threads) {
    const fs::path folder = base / "one-gib";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path big = folder / "big.exe";
    {
        std::string head(64 * 1024, 'x');
        Put(head, 0, "MZ");
        Put(head, 20000, kSig);
        Put(head, 21000, "Microsoft Word");
        std::ofstream(big, std::ios::binary).write(head.data(), std::streamsize(head.size()));
    }
    fs::resize_file(big, std::uint64_t{1} << 30);
    const std::string out =
        Capture("/usr/bin/time -v '" + std::string(KESTRIN_SCAN_PATH) + "' --threads " +
                std::to_string(threads) + " '" + folder.string() + "' 2>&1");
    const std::string key = "Maximum resident set size (kbytes): ";
    const std::size_t at = out.find(key);
    const long kib = at == std::string::npos ? -1 : std::atol(out.c_str() + at + key.size());
    const bool repaired = fs::exists(folder / "big.exe.doc") &&
                          fs::file_size(folder / "big.exe.doc") == (std::uint64_t{1} << 30) - 20000;
    std::printf("peak memory repairing one 1 GiB infected file, %u thread(s): %.1f MiB (%s)\n",
                threads, kib / 1024.0, repaired ? "document written whole" : "NOT repaired");
    fs::remove_all(folder);
}

// Empties the page cache; false where the machine does not allow it.
bool DropCaches() {
    ::sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
    drop << "3" << std::endl;
    return static_cast<bool>(drop);
}

struct Tool {
    std::string label;
    std::vector<std::string> command;
    std::vector<double> warm = {}, cold = {}, cpu = {};
};

} // namespace

int main(int argc, char** argv) {
    int files = 20000, runs = 7, coldRuns = 3;
    bool memory = true, cold = true;
    fs::path base = fs::temp_directory_path() / "kestrin-bench";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--files" && i + 1 < argc) {
            files = std::atoi(argv[++i]);
        } else if (arg == "--runs" && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else if (arg == "--cold-runs" && i + 1 < argc) {
            coldRuns = std::atoi(argv[++i]);
        } else if (arg == "--tree" && i + 1 < argc) {
            base = argv[++i];
        } else if (arg == "--no-memory") {
            memory = false;
        } else if (arg == "--no-cold") {
            cold = false;
        } else {
            std::fprintf(stderr, "usage: kestrin_bench [--files N] [--runs N] [--cold-runs N] "
                                 "[--tree DIR] [--no-memory] [--no-cold]\n");
            return 2;
        }
    }
    if (std::system("command -v yara >/dev/null") != 0) {
        std::fprintf(stderr, "kestrin_bench: yara is not installed (Debian package yara; "
                             "bench/kestrin/run installs it)\n");
        return 1;
    }
    if (memory) {
        MeasureMemory(base, 1);
        MeasureMemory(base, 2);
    }

    const fs::path tree = base / "tree";
    const TreeCounts counts = MakeTree(tree, files);
    const fs::path rule = base / "wrapped.yar";
    std::ofstream(rule) << kRule;
    std::printf("tree: %d files, %.0f MiB, %d executables, %d infected, %d bare documents\n",
                counts.files, counts.bytes / 1048576.0, counts.executables, counts.infected,
                counts.bare);
    const std::string found = Capture("'" + std::string(KESTRIN_SCAN_PATH) + "' --dry-run '" +
                                      tree.string() + "' | tail -n 1");
    const std::string yaraHits =
        Capture("yara -r '" + rule.string() + "' '" + tree.string() + "' | wc -l");
    std::printf("kestrin-scan: %s", found.c_str());
    std::printf("yara matches: %s", yaraHits.c_str());

    std::vector<Tool> tools;
    for (const char* threads : {"1", "2"}) {
        tools.push_back({std::string("kestrin-scan --dry-run --threads ") + threads,
                         {KESTRIN_SCAN_PATH, "--dry-run", "--threads", threads, tree.string()}});
        tools.push_back({std::string("yara -r -p ") + threads,
                         {"yara", "-r", "-p", threads, rule.string(), tree.string()}});
    }
    tools.push_back(
        {"find -type f -size +10k", {"find", tree.string(), "-type", "f", "-size", "+10k"}});

    for (Tool& tool : tools) {
        Time(tool.command); // warm the cache for all
    }
    // Interleaved, each round in a turned order, so that a burst of load elsewhere on the
    // machine falls on all tools alike.
    for (int run = 0; run < runs; ++run) {
        for (std::size_t k = 0; k < tools.size(); ++k) {
            Tool& tool = tools[(k + run) % tools.size()];
            const Timing timing = Time(tool.command);
            tool.warm.push_back(timing.wall);
            tool.cpu.push_back(timing.cpu);
        }
    }
    bool coldDone = false;
    if (cold && !DropCaches()) {
        std::printf("cold round skipped: the page cache cannot be dropped here (needs root)\n");
    } else if (cold) {
        coldDone = true;
        for (int run = 0; run < coldRuns; ++run) {
            for (std::size_t k = 0; k < tools.size(); ++k) {
                Tool& tool = tools[(k + run) % tools.size()];
                DropCaches();
                tool.cold.push_back(Time(tool.command).wall);
            }
        }
    }

    std::printf("\nmedians, %d warm rounds%s:\n", runs,
                coldDone ? (", " + std::to_string(coldRuns) + " cold rounds").c_str() : "");
    // CPU time beside the wall time: on a shared machine it says what the tool itself cost.
    std::printf("  %-36s %9s %9s %9s\n", "", "warm", "warm cpu", coldDone ? "cold" : "");
    for (const Tool& tool : tools) {
        std::printf("  %-36s %8.3fs %8.3fs", tool.label.c_str(), Median(tool.warm),
                    Median(tool.cpu));
        if (coldDone) {
            std::printf(" %8.3fs", Median(tool.cold));
        }
        std::printf("\n");
    }
    const Tool& find = tools.back();
    for (std::size_t t = 0; t < 2; ++t) {
        const Tool& kestrin = tools[2 * t];
        const Tool& yara = tools[2 * t + 1];
        std::printf("threads %zu: kestrin/yara warm %.3f, kestrin/find warm %.2f", t + 1,
                    Median(kestrin.warm) / Median(yara.warm),
                    Median(kestrin.warm) / Median(find.warm));
        if (coldDone) {
            std::printf("; cold %.3f and %.2f", Median(kestrin.cold) / Median(yara.cold),
                        Median(kestrin.cold) / Median(find.cold));
        }
        std::printf("\n");
    }
    return 0;
}
