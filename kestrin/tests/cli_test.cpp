// kestrin-scan as a user runs it: arguments, output, exit statuses, files on disk.
#include "TreeFixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>

namespace {

using namespace kestrin::testing;

struct RunResult {
    int status;
    std::string out;
};

// One word for the shell, whatever it holds (a quote closes, is escaped, and reopens).
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string Quoted(const fs::path& path) {
    return Quoted(path.string());
}

// Runs kestrin-scan with `args` (already quoted for the shell); stderr joins stdout.
RunResult Scan(const std::string& args) {
    const std::string command = Quoted(std::string(KESTRIN_SCAN_PATH)) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    RunResult result{-1, {}};
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        result.out.append(buffer, got);
    }
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class ScanTool : public TempTree {
protected:
    void MakeTree() {
        WriteFile(root / "a.exe", infected);
        WriteFile(root / "deep" / "er" / "b.scr", infectedExcel);
        WriteFile(root / "deep" / "c.bin", bare);
        WriteFile(root / "deep" / "clean.exe", MakeBytes(50000, true, {}));
    }
    const std::string sig = Signature();
    const std::string infected = MakeBytes(100000, true, {{30000, sig}, {40000, "Microsoft Word"}});
    const std::string infectedExcel =
        MakeBytes(60000, true, {{20000, sig}, {21000, "Microsoft Excel"}});
    const std::string bare =
        MakeBytes(20000, false, {{0, sig}, {9999, sig}, {500, "Microsoft Word"}});
};

TEST_F(ScanTool, RepairsATreeAndPrintsRowsThenASummary) {
    MakeTree();
    const auto dry = Scan("--dry-run " + Quoted(root));
    EXPECT_EQ(dry.status, 0);
    EXPECT_NE(dry.out.find("3 file(s) would be repaired."), std::string::npos) << dry.out;
    EXPECT_EQ(Snapshot(root).size(), 4u) << "a dry run changes nothing";

    const auto run = Scan(Quoted(root / "a.exe")); // a file: its folder is scanned
    EXPECT_EQ(run.status, 0);
    const std::string expectedRows = (root / "a.exe").string() + " => a.exe.doc\n";
    EXPECT_EQ(run.out.rfind(expectedRows, 0), 0u) << "the root's own entries come first\n"
                                                  << run.out;
    for (const std::string& row : {(root / "deep/er/b.scr").string() + " => b.scr.xls\n",
                                   (root / "deep/c.bin").string() + " => c.bin.doc\n"}) {
        EXPECT_NE(run.out.find(row), std::string::npos) << run.out;
    }
    EXPECT_NE(run.out.find("\n3 file(s) repaired.\n"), std::string::npos) << run.out;
    EXPECT_EQ(dry.out.substr(0, dry.out.find("3 file(s)")),
              run.out.substr(0, run.out.find("3 file(s)")))
        << "the dry run lists the same rows";

    EXPECT_EQ(Snapshot(root), (std::map<std::string, std::string>{
                                  {"a.exe.VIRUS", infected},
                                  {"a.exe.doc", infected.substr(30000)},
                                  {"deep/er/b.scr.VIRUS", infectedExcel},
                                  {"deep/er/b.scr.xls", infectedExcel.substr(20000)},
                                  {"deep/c.bin.doc", bare},
                                  {"deep/clean.exe", MakeBytes(50000, true, {})},
                              }));
    const auto again = Scan(Quoted(root));
    EXPECT_EQ(again.out, "0 file(s) repaired.\n");
}

TEST_F(ScanTool, NamesOutsideAnyCodePageAreRepaired) {
    const std::string name = "r\xc3\xa9sum\xc3\xa9 \xe6\x96\x87\xe6\x9b\xb8.exe";
    WriteFile(root / name, infected);
    const auto run = Scan(Quoted(root));
    EXPECT_NE(run.out.find(name + " => " + name + ".doc\n"), std::string::npos) << run.out;
    EXPECT_EQ(ReadFile(root / (name + ".doc")), infected.substr(30000));
}

TEST_F(ScanTool, ALinkGivenAsThePathIsFollowed) {
    WriteFile(root / "real" / "a.exe", infected);
    fs::create_directory_symlink(root / "real", root / "link");
    const auto run = Scan(Quoted(root / "link"));
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find((root / "link/a.exe").string() + " => a.exe.doc\n"), std::string::npos)
        << run.out;
    EXPECT_EQ(ReadFile(root / "real" / "a.exe.doc"), infected.substr(30000));
}

TEST_F(ScanTool, UsageAndPathErrors) {
    fs::create_directories(root / "locked");
    struct {
        std::string args;
        int status;
        std::string says;
    } cases[] = {
        {"--help", 0, "usage: kestrin-scan [--dry-run] PATH"},
        {"-h", 0, "Exit status:"},
        {"", 2, "no PATH given"},
        {"--fast " + Quoted(root), 2, "unknown option --fast"},
        {Quoted(root) + " " + Quoted(root), 2, "only one PATH"},
        {Quoted(root / "missing"), 2, "no such file or folder"},
        {"-- " + Quoted(root / "empty-none"), 2, "no such file or folder"},
        {Quoted(root), 0, "0 file(s) repaired."},
    };
    for (const auto& c : cases) {
        const auto run = Scan(c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << c.args << "\n" << run.out;
    }
}

} // namespace
