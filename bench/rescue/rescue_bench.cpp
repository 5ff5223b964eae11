// rescue_bench [--runs N] [--megabytes N] [--tree DIR]
//
// Times marrowby-rescue `autoruns` and `fix-registry` on two installations made like the
// tests' (a virus-locked fake installation): the small one as the tests have it, and one
// whose SOFTWARE hive is grown to about N MB (default 100) with keys and values of every
// common type and a Classes key of many file types. Before each fix-registry run the hives
// are put back as they were and afterwards the backups are removed (neither is timed).
//
// Each is measured side by side with a floor in the same run, interleaved: for autoruns,
// reading every hive file it reads once (cat to /dev/null); for fix-registry, one copy of
// every hive it writes, flushed to the disk (fsync), where the tool makes two (the backup
// and the new hive) besides reading and changing it.
// Prints the medians, the ratios and the peak resident memory of fix-registry on the large
// installation (GNU time).
#include "HiveMaker.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace rescue::testing;

extern char** environ;

namespace {

// Runs a command with its output thrown away; its exit status.
int Spawn(const std::vector<std::string>& args, const char* output = "/dev/null") {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int status = -1;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        waitpid(child, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double Seconds(const std::vector<std::string>& args, int expected = 0) {
    const auto start = std::chrono::steady_clock::now();
    const int status = Spawn(args);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != expected) {
        std::fprintf(stderr, "rescue_bench: %s ended with %d\n", args[0].c_str(), status);
        std::exit(1);
    }
    return seconds;
}

// Copies each file once, flushed to the disk, as the tool's backups are.
double DurableCopySeconds(const std::vector<fs::path>& files, const fs::path& folder) {
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string bytes = ReadFile(files[i]);
        const fs::path copy = folder / ("copy" + std::to_string(i));
        const int out = open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0 ||
            write(out, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            fsync(out) != 0) {
            std::perror("rescue_bench: copy");
            std::exit(1);
        }
        close(out);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (std::size_t i = 0; i < files.size(); ++i) {
        fs::remove(folder / ("copy" + std::to_string(i)));
    }
    return seconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Grows SOFTWARE to about `megabytes`: 2,000 file types under Classes, then groups of keys
// holding strings, expandable strings, numbers and binary data.
void Grow(const fs::path& software, std::uintmax_t megabytes) {
    HiveWriter hive(software);
    for (int i = 0; i < 2000; ++i) {
        const std::string type = ".bench" + std::to_string(i);
        hive.Set("Classes\\" + type, "", Sz(u"benchfile"));
    }
    std::u16string text(500, u'x');
    const std::string blob(1500, '\x5A');
    for (int group = 0; fs::file_size(software) < megabytes << 20; ++group) {
        for (int item = 0; item < 100; ++item) {
            const std::string key =
                "Bench\\Group" + std::to_string(group) + "\\Item" + std::to_string(item);
            for (int v = 0; v < 6; ++v) {
                text[0] = static_cast<char16_t>(u'a' + v);
                hive.Set(key, "Text" + std::to_string(v), v % 2 == 0 ? Sz(text) : ExpandSz(text));
            }
            hive.Set(key, "Number", Dword(static_cast<std::uint32_t>(group * 100 + item)));
            hive.Set(key, "Blob", {kBinary, blob});
        }
        hive.Commit();
    }
}

struct Install {
    const char* name;
    fs::path root;
    std::vector<fs::path> hives;
    std::vector<std::string> pristine;
};

Install Make(const char* name, const fs::path& root, std::uintmax_t megabytes) {
    fs::remove_all(root);
    const FakeInstall tree(root);
    LockLikeAVirus(tree);
    if (megabytes > 0) {
        Grow(tree.software, megabytes);
    }
    Install install{
        name,
        root,
        {tree.software, tree.system, tree.alice, tree.bob, tree.defaultUser, tree.aliceClasses},
        {}};
    for (const fs::path& hive : install.hives) {
        install.pristine.push_back(ReadFile(hive));
    }
    return install;
}

void Restore(const Install& install) {
    for (std::size_t i = 0; i < install.hives.size(); ++i) {
        WriteFile(install.hives[i], install.pristine[i]);
    }
    for (const auto& entry : fs::recursive_directory_iterator(install.root)) {
        if (entry.path().filename().string().find(".marrowby-") != std::string::npos) {
            fs::remove(entry.path());
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    int runs = 5;
    std::uintmax_t megabytes = 100;
    fs::path tree;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0) {
            runs = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--megabytes") == 0) {
            megabytes = static_cast<std::uintmax_t>(std::max(1, std::atoi(argv[i + 1])));
        } else if (std::strcmp(argv[i], "--tree") == 0) {
            tree = argv[i + 1];
        }
    }
    const TempFolder scratch;
    if (tree.empty()) {
        tree = scratch.Path();
    }
    const std::string rescue = RESCUE_PATH;

    std::printf("Making the installations (SOFTWARE grown to %ju MB)...\n", megabytes);
    std::fflush(stdout);
    const std::vector<Install> installs = {Make("fixture", tree / "fixture", 0),
                                           Make("large", tree / "large", megabytes)};
    for (const Install& install : installs) {
        std::uintmax_t bytes = 0;
        for (const fs::path& hive : install.hives) {
            bytes += fs::file_size(hive);
        }
        std::printf("%-8s SOFTWARE %.1f MB, all hives %.1f MB\n", install.name,
                    static_cast<double>(fs::file_size(install.hives[0])) / 1048576.0,
                    static_cast<double>(bytes) / 1048576.0);
    }

    for (const Install& install : installs) {
        std::vector<double> list, read, fix, copy;
        // What autoruns reads: SOFTWARE and the three NTUSER.DAT.
        const std::vector<std::string> cat = {"cat", install.hives[0].string(),
                                              install.hives[2].string(), install.hives[3].string(),
                                              install.hives[4].string()};
        // What fix-registry writes: every hive but UsrClass.dat.
        const std::vector<fs::path> written(install.hives.begin(), install.hives.begin() + 5);
        for (int run = 0; run < runs; ++run) {
            Restore(install);
            list.push_back(Seconds({rescue, "autoruns", install.root.string()}));
            read.push_back(Seconds(cat));
            fix.push_back(Seconds({rescue, "fix-registry", install.root.string()}));
            copy.push_back(DurableCopySeconds(written, scratch.Path()));
        }
        Restore(install);
        const double l = Median(list), r = Median(read), f = Median(fix), c = Median(copy);
        std::printf("%-8s autoruns     %8.3f s   floor (cat the hives)  %8.3f s   ratio %.1f\n",
                    install.name, l, r, l / r);
        std::printf("%-8s fix-registry %8.3f s   floor (copy, fsync)    %8.3f s   ratio %.1f\n",
                    install.name, f, c, f / c);
    }

    // Peak memory: GNU time writes the maximum resident set size in KB.
    const Install& large = installs[1];
    Restore(large);
    const fs::path report = scratch.Path() / "time";
    if (Spawn({"/usr/bin/time", "-f", "%M", "-o", report.string(), rescue, "fix-registry",
               large.root.string()}) == 0) {
        const long kilobytes = std::atol(ReadFile(report).c_str());
        std::printf("large    fix-registry peak resident memory %.1f MB (SOFTWARE %.1f MB)\n",
                    static_cast<double>(kilobytes) / 1024.0,
                    static_cast<double>(large.pristine[0].size()) / 1048576.0);
    }
    std::printf("medians of %d interleaved runs\n", runs);
    return 0;
}
