// kestrin-scan as a user runs it: arguments, output, exit statuses, files on disk.
#include "CompoundFixture.h"
#include "TreeFixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>

namespace {

using namespace kestrin::testing;

// status is the child's exit code, or -1 when the shell could not be started or did not exit
// normally; out holds stdout and stderr together.
struct RunResult {
    int status;
    std::string out;
};

// One word for the shell, whatever it holds (a quote closes, is escaped, and reopens).
std::string Quoted(const std::string& text) {
    // Each quote becomes '\'' inside single quotes: O'Neil comes out as 'O'\''Neil', which the
    // shell reads as one word.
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
    // The tool's path is quoted as well, so a space in it does not split the command.
    const std::string command = Quoted(std::string(KESTRIN_SCAN_PATH)) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    RunResult result{-1, {}};
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    // Reads until fread returns 0, which covers both the end of output and a read error.
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        result.out.append(buffer, got);
    }
    const int status = pclose(pipe);
    // pclose gives the shell's status, which for a pipeline is its last command's; a child ended
    // by a signal maps to -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Fixture holding the test data: one infected Word executable, one infected Excel executable and
// one bare document, built once per test.
class ScanTool : public TempTree {
protected:
    // Four files over three levels: an infected executable at the root, an infected Excel file two
    // folders down, a bare document, and a clean 50000-byte executable that must stay as it is.
    void MakeTree() {
        WriteFile(root / "a.exe", infected);
        WriteFile(root / "deep" / "er" / "b.scr", infectedExcel);
        WriteFile(root / "deep" / "c.bin", bare);
        WriteFile(root / "deep" / "clean.exe", MakeBytes(50000, true, {}));
    }
    const std::string sig = Signature();
    // Real compound documents behind 30000 and 20000 bytes of virus code.
    const std::string infected = MakeBytes(30000, true, {}) + WordDocument().bytes;
    const std::string infectedExcel = MakeBytes(20000, true, {}) + ExcelWorkbook().bytes;
    // Signatures at offsets 0 and 9999 with a Word marker and no MZ header, the shape the engine
    // handles as a bare document.
    const std::string bare =
        MakeBytes(20000, false, {{0, sig}, {9999, sig}, {500, "Microsoft Word"}});
};

TEST_F(ScanTool, RepairsATreeAndPrintsRowsThenASummary) {
    MakeTree();
    // A dry run over the whole tree: rows and summary must appear while the disk stays unchanged.
    const auto dry = Scan("--dry-run " + Quoted(root));
    EXPECT_EQ(dry.status, 0);
    // The bare document is filler around two signatures: it fails the structure check.
    EXPECT_NE(dry.out.find("3 file(s) would be repaired, 1 would fail the structure check.\n"),
              std::string::npos)
        << dry.out;
    // Still exactly the four files written: nothing renamed, nothing added.
    EXPECT_EQ(Snapshot(root).size(), 4u) << "a dry run changes nothing";

    const auto run = Scan(Quoted(root / "a.exe")); // a file: its folder is scanned
    EXPECT_EQ(run.status, 0);
    const std::string expectedRows = (root / "a.exe").string() + " => a.exe.doc\n";
    // rfind with position 0 checks only that the output begins with the root's row.
    EXPECT_EQ(run.out.rfind(expectedRows, 0), 0u) << "the root's own entries come first\n"
                                                  << run.out;
    // Rows from deeper folders may appear in either order, so each is only searched for.
    for (const std::string& row : {(root / "deep/er/b.scr").string() + " => b.scr.xls\n",
                                   (root / "deep/c.bin").string() + " => c.bin.doc\n"}) {
        EXPECT_NE(run.out.find(row), std::string::npos) << run.out;
    }
    EXPECT_NE(run.out.find("\n3 file(s) repaired, 1 failed the structure check.\n"),
              std::string::npos)
        << run.out;
    // Everything before the summary line must match between the dry run and the real run.
    EXPECT_EQ(dry.out.substr(0, dry.out.find("3 file(s)")),
              run.out.substr(0, run.out.find("3 file(s)")))
        << "the dry run lists the same rows";

    // Embedded documents keep the infected file as a .VIRUS copy and take the bytes after the
    // code; the bare file is renamed whole, so c.bin itself is gone; clean.exe stays as written.
    EXPECT_EQ(Snapshot(root), (std::map<std::string, std::string>{
                                  {"a.exe.VIRUS", infected},
                                  {"a.exe.doc", infected.substr(30000)},
                                  {"deep/er/b.scr.VIRUS", infectedExcel},
                                  {"deep/er/b.scr.xls", infectedExcel.substr(20000)},
                                  {"deep/c.bin.doc", bare},
                                  {"deep/clean.exe", MakeBytes(50000, true, {})},
                              }));
    // A second scan finds nothing more to repair and prints only the summary.
    const auto again = Scan(Quoted(root));
    EXPECT_EQ(again.out, "0 file(s) repaired.\n");
}

TEST_F(ScanTool, NamesOutsideAnyCodePageAreRepaired) {
    // A name in UTF-8 with characters beyond ASCII; both the row and the new file must carry it
    // unchanged.
    const std::string name = "r\xc3\xa9sum\xc3\xa9 \xe6\x96\x87\xe6\x9b\xb8.exe";
    WriteFile(root / name, infected);
    const auto run = Scan(Quoted(root));
    EXPECT_NE(run.out.find(name + " => " + name + ".doc\n"), std::string::npos) << run.out;
    EXPECT_EQ(ReadFile(root / (name + ".doc")), infected.substr(30000));
}

TEST_F(ScanTool, ALinkGivenAsThePathIsFollowed) {
    WriteFile(root / "real" / "a.exe", infected);
    // The scan is given a link to a folder; the row keeps the link's path, while the document
    // lands in the real folder behind it.
    fs::create_directory_symlink(root / "real", root / "link");
    const auto run = Scan(Quoted(root / "link"));
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find((root / "link/a.exe").string() + " => a.exe.doc\n"), std::string::npos)
        << run.out;
    EXPECT_EQ(ReadFile(root / "real" / "a.exe.doc"), infected.substr(30000));
}

// Lower-case two-digit hex of each byte, the same form Python's bytes.hex prints, so paths compare
// byte for byte even when they are not UTF-8; the buffer holds two digits and the terminator.
std::string Hex(const std::string& bytes) {
    std::string hex;
    char two[3];
    for (const unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    return hex;
}

// Every line must be JSON to a strict parser, and the names must come back byte for byte.
TEST_F(ScanTool, JsonLinesAreValidAndGiveTheNamesBack) {
    const std::string latin1 = "caf\xe9 \"q\\\x01.exe"; // not UTF-8, with JSON's specials
    const std::string utf8 = "\xe6\x96\x87\xe6\x9b\xb8.scr";
    WriteFile(root / latin1, infected);
    WriteFile(root / "sub" / utf8, infectedExcel);
    WriteFile(root / "sub" / "bare.bin", bare);
    WriteFile(root / "sub" / "taken.exe", infected);
    // A file already taking the name the repair would write, so that repair is skipped and counted
    // under skipped_existing.
    WriteFile(root / "sub" / "taken.exe.doc", "mine");

    // json.loads rejects any line that is not valid JSON, and os.fsencode turns each decoded name
    // back into the raw bytes of the file system, so a wrong escape shows as a hex difference.
    const std::string decode =
        "python3 -c 'import sys, json, os\n"
        "for line in sys.stdin:\n"
        "    o = json.loads(line)\n"
        "    if o[\"type\"] == \"repair\":\n"
        "        print(\"repair\", os.fsencode(o[\"infected\"]).hex(), "
        "os.fsencode(o[\"document\"]).hex(), o[\"kind\"], o[\"bytes\"], o[\"check\"])\n"
        "    else:\n"
        "        print(\"summary\", o[\"entries\"], o[\"opened\"], o[\"repairs\"], "
        "o[\"failures\"], o[\"skipped_existing\"], o[\"failed_check\"], o[\"dry_run\"], "
        "type(o[\"seconds\"]).__name__)'";
    // The status checked is python's, the last command of the pipeline, so a nonzero status means
    // some line failed to parse.
    const auto run = Scan("--json --threads 2 " + Quoted(root) + " | " + decode);
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string a = (root / latin1).string(), b = (root / "sub" / utf8).string(),
                      c = (root / "sub" / "bare.bin").string();
    // Within a folder the listing's order decides: compare the lines sorted.
    const auto sorted = [](const std::string& text) {
        // Splits on newlines; text after the last newline is dropped, which loses nothing since
        // every output line ends with one.
        std::vector<std::string> lines;
        std::size_t from = 0;
        for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
            lines.push_back(text.substr(from, end - from));
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    EXPECT_EQ(sorted(run.out),
              sorted("repair " + Hex(a) + " " + Hex(a + ".doc") + " doc " +
                     std::to_string(infected.size() - 30000) + " checked\n" + "repair " + Hex(b) +
                     " " + Hex(b + ".xls") + " xls " +
                     std::to_string(infectedExcel.size() - 20000) + " checked\n" + "repair " +
                     Hex(c) + " " + Hex(c + ".doc") + " bare 0 byte order is not little-endian\n" +
                     // 6 entries; 4 files opened (not the document named .doc)
                     "summary 6 4 3 0 1 1 False float\n"))
        << run.out;
    // The existing file at the taken name keeps its own content.
    EXPECT_EQ(ReadFile(root / "sub" / "taken.exe.doc"), "mine");
}

// Usage errors and bad paths end with status 2, help and ordinary runs with 0; each row gives the
// arguments, the status and a text the output must contain.
TEST_F(ScanTool, UsageAndPathErrors) {
    fs::create_directories(root / "locked");
    struct {
        std::string args;
        int status;
        std::string says;
    } cases[] = {
        {"--help", 0, "usage: kestrin-scan [--dry-run] [--json] [--threads N] PATH"},
        {"-h", 0, "Exit status:"},
        {"", 2, "no PATH given"},
        {"--fast " + Quoted(root), 2, "unknown option --fast"},
        {Quoted(root) + " " + Quoted(root), 2, "only one PATH"},
        {Quoted(root / "missing"), 2, "no such file or folder"},
        {"-- " + Quoted(root / "empty-none"), 2, "no such file or folder"},
        {Quoted(root), 0, "0 file(s) repaired."},
        {"--threads=3 " + Quoted(root), 0, "0 file(s) repaired."},
        {"--threads 1 --json " + Quoted(root), 0, R"("repairs":0,)"},
        {"--threads 0 " + Quoted(root), 2, "--threads wants a number from 1 to 256"},
        {"--threads=257 " + Quoted(root), 2, "--threads wants a number from 1 to 256"},
        {"--threads x " + Quoted(root), 2, "--threads wants a number from 1 to 256"},
        {Quoted(root) + " --threads", 2, "--threads wants a number"},
    };
    // The locked folder is only created; every row runs against the same root.
    for (const auto& c : cases) {
        const auto run = Scan(c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << c.args << "\n" << run.out;
    }
}

} // namespace
