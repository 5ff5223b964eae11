// The test, the cutter and the walk on small generated files.
#include "TreeFixture.h"
#include "mdSpliter.h"
#include "mdlCari.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace {

using namespace kestrin::testing;
using kestrin::Text;

// The signature bytes every case places; the window cases show it spans 24 bytes.
const std::string kSig = Signature();
// The tones the recorder must have received after exactly one repair.
const std::vector<unsigned> kFoundTones = {1500, 1600, 1700, 1800};

// Untouched leaves the file as written; Embedded keeps the original under .VIRUS and writes the
// document from docStart on; Bare renames the whole file to the new extension.
enum class Outcome { Untouched, Embedded, Bare };

// One file, written as size bytes with or without an MZ start and with text placed at the given
// offsets, plus what the test must return and what the cutter must then leave on disk.
struct DecisionCase {
    const char* what;
    const char* name;
    std::size_t size;
    bool mz;
    std::vector<Insert> inserts;
    int result;           // of the test
    Outcome outcome;      // what the cutter then did
    const char* newExt;   // ".doc" or ".xls" when something was repaired
    std::size_t docStart; // offset where the written document begins
};

// Cases grouped by what they probe: window bounds, a signature at the window's first byte, marker
// placement, the window's end, each marker phrase and excluded or listed names.
std::vector<DecisionCase> DecisionCases() {
    const std::string word = "Microsoft Word", officeWord = "Microsoft Office Word Document";
    const std::string excel = "Microsoft Excel", officeExcel = "Microsoft Office Excel";
    // The cases place the window from offset 9999 to 256 bytes before the end: 10278 - 256 - 9999
    // = 23 bytes, one short of the signature, while 10279 gives 24; above 865290 bytes it is
    // capped at 844780 bytes, ending at 9999 + 844780 = 854779, just where the signature at 854755
    // ends. Result 2 marks a signature at the window's first byte, 1 one further in.
    return {
        // Size limits of the window.
        {"10256 bytes: no window",
         "a.exe",
         10256,
         true,
         {{9999, kSig}, {300, word}},
         0,
         Outcome::Untouched,
         "",
         0},
        {"10257 bytes: a window too short for a signature",
         "a.exe",
         10257,
         true,
         {{9999, kSig}, {300, word}},
         0,
         Outcome::Untouched,
         "",
         0},
        {"window of 23 bytes misses the signature",
         "a.exe",
         10278,
         true,
         {{9999, kSig}, {300, word}},
         0,
         Outcome::Untouched,
         "",
         0},
        {"window of 24 bytes holds it",
         "a.exe",
         10279,
         true,
         {{9999, kSig}, {10030, word}},
         2,
         Outcome::Embedded,
         ".doc",
         9999},
        {"865290: window reaches 865034, cutter looks only to 855035",
         "a.exe",
         865290,
         true,
         {{865010, kSig}, {855100, word}},
         1,
         Outcome::Untouched,
         "",
         0},
        {"865291: window capped at 844780",
         "a.exe",
         865291,
         true,
         {{865010, kSig}, {855100, word}},
         0,
         Outcome::Untouched,
         "",
         0},
        {"865291: last signature inside the capped window",
         "a.exe",
         865291,
         true,
         {{854755, kSig}, {854790, excel}},
         1,
         Outcome::Embedded,
         ".xls",
         854755},
        // Signature at the window's first byte.
        {"window position 1, MZ, .exe: cutter sees it at 10000",
         "a.exe",
         20000,
         true,
         {{9999, kSig}, {15000, officeWord}},
         2,
         Outcome::Embedded,
         ".doc",
         9999},
        {"window position 1, no MZ: handed on, cutter refuses",
         "a.exe",
         20000,
         false,
         {{9999, kSig}, {15000, officeWord}},
         2,
         Outcome::Untouched,
         "",
         0},
        {"window position 1, listed .xla",
         "a.xla",
         20000,
         false,
         {{9999, kSig}, {15000, officeWord}},
         0,
         Outcome::Untouched,
         "",
         0},
        {"window position 1, listed .DOC in capitals",
         "a.DOC",
         20000,
         true,
         {{9999, kSig}, {15000, officeWord}},
         0,
         Outcome::Untouched,
         "",
         0},
        {"bare workbook under a foreign name",
         "book.dat",
         20000,
         false,
         {{0, kSig}, {9999, kSig}, {600, excel}},
         2,
         Outcome::Bare,
         ".xls",
         0},
        {"bare document under an executable's name",
         "report.exe",
         20000,
         true,
         {{0, kSig}, {9999, kSig}, {600, word}},
         2,
         Outcome::Bare,
         ".doc",
         0},
        // The marker text starts at P, the window-relative position (here 50001).
        {"marker between P and the signature",
         "a.exe",
         200000,
         true,
         {{59999, kSig}, {50500, excel}},
         1,
         Outcome::Untouched,
         "",
         0},
        {"marker only before P",
         "a.exe",
         200000,
         true,
         {{59999, kSig}, {40000, excel}},
         0,
         Outcome::Untouched,
         "",
         0},
        {"marker after the signature",
         "a.exe",
         200000,
         true,
         {{59999, kSig}, {70000, excel}},
         1,
         Outcome::Embedded,
         ".xls",
         59999},
        {"no MZ with the signature inside the window",
         "a.exe",
         200000,
         false,
         {{59999, kSig}, {70000, excel}},
         0,
         Outcome::Untouched,
         "",
         0},
        // The end of the window.
        {"signature ending at the window's end",
         "a.exe",
         300000,
         true,
         {{300000 - 280, kSig}, {295000, word}},
         1,
         Outcome::Untouched,
         "",
         0},
        {"signature in the last 256 bytes",
         "a.exe",
         300000,
         true,
         {{300000 - 279, kSig}, {295000, word}},
         0,
         Outcome::Untouched,
         "",
         0},
        // Each marker phrase, and Word before Excel.
        {"Microsoft Word",
         "a.exe",
         100000,
         true,
         {{30000, kSig}, {40000, word}},
         1,
         Outcome::Embedded,
         ".doc",
         30000},
        {"Microsoft Office Word Document",
         "a.exe",
         100000,
         true,
         {{30000, kSig}, {40000, officeWord}},
         1,
         Outcome::Embedded,
         ".doc",
         30000},
        {"Microsoft Excel",
         "a.exe",
         100000,
         true,
         {{30000, kSig}, {40000, excel}},
         1,
         Outcome::Embedded,
         ".xls",
         30000},
        {"Microsoft Office Excel",
         "a.exe",
         100000,
         true,
         {{30000, kSig}, {40000, officeExcel}},
         1,
         Outcome::Embedded,
         ".xls",
         30000},
        {"Word wins over an earlier Excel",
         "a.exe",
         100000,
         true,
         {{30000, kSig}, {40000, excel}, {90000, word}},
         1,
         Outcome::Embedded,
         ".doc",
         30000},
        {"lower-case markers are none",
         "a.exe",
         100000,
         true,
         {{30000, kSig}, {40000, "microsoft word microsoft excel Microsoft word"}},
         0,
         Outcome::Untouched,
         "",
         0},
        {"first signature counts for the cutter",
         "a.exe",
         100000,
         true,
         {{30000, kSig}, {40000, kSig}, {50000, word}},
         1,
         Outcome::Embedded,
         ".doc",
         30000},
        // Names.
        {".ViRuS excluded",
         "a.exe.ViRuS",
         100000,
         true,
         {{30000, kSig}, {40000, word}},
         0,
         Outcome::Untouched,
         "",
         0},
        {".mSi excluded",
         "setup.mSi",
         100000,
         true,
         {{30000, kSig}, {40000, word}},
         0,
         Outcome::Untouched,
         "",
         0},
        {".rpt repaired",
         "q.rpt",
         100000,
         true,
         {{30000, kSig}, {40000, word}},
         1,
         Outcome::Embedded,
         ".doc",
         30000},
        {".XLA repaired",
         "q.XLA",
         100000,
         true,
         {{30000, kSig}, {40000, excel}},
         1,
         Outcome::Embedded,
         ".xls",
         30000},
        {"cutter's list: .doc left alone",
         "letter.doc",
         100000,
         true,
         {{30000, kSig}, {40000, word}},
         1,
         Outcome::Untouched,
         "",
         0},
        {"cutter's list: .Wiz left alone",
         "x.Wiz",
         100000,
         true,
         {{30000, kSig}, {40000, word}},
         1,
         Outcome::Untouched,
         "",
         0},
    };
}

class Decisions : public TempTree {};

// Writes each case into its own folder, tests it directly with CheckInfectedFile, and compares
// that folder's files with what the outcome predicts.
TEST_F(Decisions, ResultRowsCountAndFilesForEveryCase) {
    int index = 0;
    for (const DecisionCase& c : DecisionCases()) {
        SCOPED_TRACE(c.what);
        const std::string folder = std::string("case").append(std::to_string(index++));
        const std::string content = MakeBytes(c.size, c.mz, c.inserts);
        WriteFile(root / folder / c.name, content);
        const Text path = Path(folder + "/" + c.name);

        Recorder recorder;
        EXPECT_EQ(mdSpliter::CheckInfectedFile(path, recorder), c.result);

        std::map<std::string, std::string> expected;
        const std::string base = folder + "/" + c.name;
        // Builds the expected folder contents from the outcome: Embedded leaves two files,
        // Untouched and Bare one each.
        switch (c.outcome) {
        case Outcome::Untouched:
            expected[base] = content;
            // A file left untouched must produce neither a row nor a tone.
            EXPECT_TRUE(recorder.rows.empty());
            EXPECT_TRUE(recorder.tones.empty());
            break;
        case Outcome::Embedded:
            expected[base + ".VIRUS"] = content;
            expected[base + c.newExt] = content.substr(c.docStart);
            break;
        case Outcome::Bare:
            expected[base + c.newExt] = content;
            break;
        }
        if (c.outcome != Outcome::Untouched) {
            EXPECT_EQ(recorder.rows,
                      std::vector<Text>{path + " => " + std::string(c.name) + c.newExt});
            EXPECT_EQ(recorder.tones, kFoundTones);
        }
        std::map<std::string, std::string> actual;
        // Snapshot covers the whole root, so only names under this case's folder are kept.
        for (const auto& [name, bytes] : Snapshot(root)) {
            if (name.rfind(folder + "/", 0) == 0) {
                actual[name] = bytes;
            }
        }
        // Equal sizes plus every expected name present means no extra file was left behind.
        EXPECT_EQ(actual.size(), expected.size());
        for (const auto& [name, bytes] : expected) {
            ASSERT_TRUE(actual.count(name)) << name;
            EXPECT_TRUE(actual[name] == bytes) << name << " differs";
        }
    }
}

// A dry run must list the same rows a real run would while leaving the tree exactly as it was.
TEST_F(Decisions, DryRunReportsTheSameRowsAndChangesNothing) {
    WriteFile(root / "a.exe", MakeBytes(100000, true, {{30000, kSig}, {40000, "Microsoft Word"}}));
    WriteFile(root / "b.dat",
              MakeBytes(20000, false, {{0, kSig}, {9999, kSig}, {500, "Microsoft Excel"}}));
    const auto before = Snapshot(root);
    Recorder recorder;
    recorder.dryRun = true;
    mdlCari::ScanRoot(Folder(), recorder);
    // Sorted, because the walk follows the directory listing, whose order is not fixed.
    std::sort(recorder.rows.begin(), recorder.rows.end());
    EXPECT_EQ(recorder.rows, (std::vector<Text>{Path("a.exe") + " => a.exe.doc",
                                                Path("b.dat") + " => b.dat.xls"}));
    EXPECT_EQ(Snapshot(root), before);
}

// CutDocument alone, without the test in front: it writes from the first signature on, or renames
// a file that begins with one.
TEST_F(Decisions, CutDocumentOnItsOwn) {
    // The cutter's own examples: 300000 bytes, signature at position 120001.
    const std::string word = MakeBytes(300000, true, {{120000, kSig}, {120100, "Microsoft Word"}});
    const std::string excel =
        MakeBytes(300000, true, {{120000, kSig}, {120100, "Microsoft Excel"}});
    const std::string bareWord = MakeBytes(5000, false, {{0, kSig}, {100, "Microsoft Word"}});
    WriteFile(root / "w" / "report.exe", word);
    WriteFile(root / "x" / "report.exe", excel);
    WriteFile(root / "b" / "report.exe", bareWord);

    Recorder recorder;
    EXPECT_TRUE(mdSpliter::CutDocument(Path("w/report.exe"), recorder));
    EXPECT_TRUE(mdSpliter::CutDocument(Path("x/report.exe"), recorder));
    EXPECT_TRUE(mdSpliter::CutDocument(Path("b/report.exe"), recorder));
    // A path that does not exist and a folder both return false and add no row.
    EXPECT_FALSE(mdSpliter::CutDocument(Path("missing.exe"), recorder));
    EXPECT_FALSE(mdSpliter::CutDocument(Folder("w"), recorder)) << "a folder is no file";
    EXPECT_EQ(recorder.rows, (std::vector<Text>{Path("w/report.exe") + " => report.exe.doc",
                                                Path("x/report.exe") + " => report.exe.xls",
                                                Path("b/report.exe") + " => report.exe.doc"}));
    EXPECT_EQ(Snapshot(root), (std::map<std::string, std::string>{
                                  {"w/report.exe.VIRUS", word},
                                  {"w/report.exe.doc", word.substr(120000)},
                                  {"x/report.exe.VIRUS", excel},
                                  {"x/report.exe.xls", excel.substr(120000)},
                                  {"b/report.exe.doc", bareWord},
                              }));
    // 300000 - 120000 = 180000 bytes, from the signature to the end.
    EXPECT_EQ(ReadFile(root / "w/report.exe.doc").size(), 180000u);
}

// Markers are matched as exact, case-sensitive phrases anywhere in the text; "Microsoft Office
// Word" without "Document" is no marker, while a text may hold both kinds.
TEST(Markers, PhrasesAndTheirCase) {
    struct {
        const char* text;
        bool word, excel;
    } cases[] = {
        {"..Microsoft Word..", true, false},
        {"Microsoft Office Word Document", true, false},
        {"Microsoft Office Word", false, false},
        {"Microsoft Excel", false, true},
        {"xxMicrosoft Office Excel", false, true},
        {"Microsoft Wor", false, false},
        {"MICROSOFT WORD microsoft excel", false, false},
        {"Microsoft Excel and Microsoft Word", true, true},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mdSpliter::HasWordMarker(c.text), c.word) << c.text;
        EXPECT_EQ(mdSpliter::HasExcelMarker(c.text), c.excel) << c.text;
    }
}

// GetFolderPart keeps everything through the last '/', and nothing when there is no slash;
// GetFixedName takes the text after the first " => " up to the next one, an empty string when
// nothing follows, and no value when the spaced arrow is absent.
TEST(TextRoutines, FolderPartAndFixedName) {
    struct {
        std::string text, folder;
    } folders[] = {
        {"/data/report.exe", "/data/"},
        {"/data/sub", "/data/"},
        {"/", "/"},
        {"report.exe", ""},
        {"", ""},
        {"a/b/", "a/b/"},
    };
    for (const auto& c : folders) {
        EXPECT_EQ(mdSpliter::GetFolderPart(c.text), c.folder) << c.text;
    }
    EXPECT_EQ(mdSpliter::GetFixedName("/d/r.exe => r.exe.doc"), "r.exe.doc");
    EXPECT_EQ(mdSpliter::GetFixedName("/d/a => b => c"), "b");
    EXPECT_EQ(mdSpliter::GetFixedName("/d/a => "), "");
    EXPECT_FALSE(mdSpliter::GetFixedName("/d/a=>b").has_value());

    Recorder recorder;
    // The closing tones after a scan, distinct from the tones of a single repair.
    mdSpliter::BeepDone(recorder);
    EXPECT_EQ(recorder.tones, (std::vector<unsigned>{2000, 2500, 2000}));
}

class Walk : public TempTree {};

// The names of one folder in the order the directory listing gives them.
std::vector<Text> Listing(const fs::path& folder) {
    std::vector<Text> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().native());
    }
    return names;
}

// The walk records every entry, files and folders alike, level by level: the root's entries, then
// each child folder's in the root's order, then the next level.
TEST_F(Walk, RootEntriesThenEachLevelInListingOrder) {
    for (const char* file : {"a.exe", "S1/x.exe", "S1/T1/y.exe", "S2/z.exe"}) {
        WriteFile(root / file, "small");
    }
    Recorder recorder;
    mdlCari::ScanRoot(Folder(), recorder);

    // The root's entries, then S1's and S2's in the root's order, then T1's.
    std::vector<Text> expected = Listing(root);
    // Every root entry but a.exe is a folder, so its listing is the second level.
    for (const Text& name : Listing(root)) {
        if (name != "a.exe") {
            for (const Text& inner : Listing(root / name)) {
                expected.push_back(inner);
            }
        }
    }
    // y.exe is the only entry on the third level, inside S1/T1.
    expected.push_back("y.exe");
    EXPECT_EQ(recorder.files, expected);
    // Three root entries, three on the second level (x.exe, T1, z.exe), and y.exe.
    EXPECT_EQ(expected.size(), 7u);
    // The deepest folder is entered last.
    EXPECT_EQ(recorder.folders.back(), Folder("S1/T1"));
    // Five-byte files cannot hold a signature, so nothing is repaired.
    EXPECT_TRUE(recorder.rows.empty());
}

TEST_F(Walk, StopEndsTheWalkAtTheNextEntry) {
    for (int i = 0; i < 5; ++i) {
        WriteFile(root / std::string("d").append(std::to_string(i)) / "f.txt", "x");
    }
    Recorder recorder;
    // Raises the stop flag once the third entry is recorded; the walk must then end before
    // recording a fourth.
    recorder.onFile = [&](const Text&) {
        if (recorder.files.size() == 3) {
            recorder.stopped = true;
        }
    };
    mdlCari::ScanRoot(Folder(), recorder);
    EXPECT_EQ(recorder.files.size(), 3u);
}

TEST_F(Walk, EmptyOrMissingFoldersEndCleanly) {
    fs::create_directories(root / "empty");
    // A missing folder is tried both with a trailing slash and without one.
    for (const Text& folder : {Folder("empty"), Folder("missing"), Path("missing-no-slash")}) {
        Recorder recorder;
        mdlCari::ScanRoot(folder, recorder);
        EXPECT_TRUE(recorder.files.empty());
        EXPECT_TRUE(recorder.rows.empty());
    }
}

TEST_F(Walk, LinksAndPipesAreNeitherTestedNorEntered) {
    const std::string infected =
        MakeBytes(100000, true, {{30000, kSig}, {40000, "Microsoft Word"}});
    WriteFile(root / "sub" / "real.exe", infected);
    // A link back to the root: entering it would walk the same tree again without end.
    fs::create_directory_symlink(root, root / "sub" / "loop");
    fs::create_symlink(root / "sub" / "real.exe", root / "link.exe");
    // A named pipe with an executable's name; opening it for reading would wait for a writer.
    ASSERT_EQ(mkfifo((root / "pipe.exe").c_str(), 0600), 0);

    Recorder recorder;
    mdlCari::ScanRoot(Folder(), recorder);
    EXPECT_EQ(recorder.rows, std::vector<Text>{Path("sub/real.exe") + " => real.exe.doc"});
    // Neither link appears among the recorded entries, and only the real file yields a row.
    EXPECT_EQ(std::count(recorder.files.begin(), recorder.files.end(), "loop"), 0);
    EXPECT_EQ(std::count(recorder.files.begin(), recorder.files.end(), "link.exe"), 0);
    // Asked directly, a pipe gives 0 at once instead of blocking on its open.
    EXPECT_EQ(mdSpliter::CheckInfectedFile(Path("pipe.exe"), recorder), 0);
}

class Faults : public TempTree {};

// When the name a repair would write already exists, nothing is written, renamed or signalled.
TEST_F(Faults, ExistingOutputIsNeverReplaced) {
    const std::string infected =
        MakeBytes(100000, true, {{30000, kSig}, {40000, "Microsoft Word"}});
    const std::string bare =
        MakeBytes(20000, false, {{0, kSig}, {9999, kSig}, {500, "Microsoft Excel"}});
    WriteFile(root / "a.exe", infected);
    WriteFile(root / "a.exe.doc", "keep me");
    WriteFile(root / "b.dat", bare);
    WriteFile(root / "b.dat.xls", "keep me too");
    fs::create_symlink(root / "nowhere", root / "c.exe.doc"); // dangling: still a taken name
    WriteFile(root / "c.exe", infected);
    const auto before = Snapshot(root);

    Recorder recorder;
    mdlCari::ScanRoot(Folder(), recorder);
    EXPECT_TRUE(recorder.rows.empty());
    EXPECT_TRUE(recorder.tones.empty());
    // The tree is byte for byte as before the scan.
    EXPECT_EQ(Snapshot(root), before);
}

// An existing .VIRUS name stops only the rename: the document is still written, while the infected
// file keeps its own name.
TEST_F(Faults, ExistingVirusNameKeepsTheInfectedFileWhereItIs) {
    const std::string infected =
        MakeBytes(100000, true, {{30000, kSig}, {40000, "Microsoft Word"}});
    WriteFile(root / "a.exe", infected);
    WriteFile(root / "a.exe.VIRUS", "older");
    Recorder recorder;
    // The signature lies inside the window but not at its first byte, so the test returns 1.
    EXPECT_EQ(mdSpliter::CheckInfectedFile(Path("a.exe"), recorder), 1);
    EXPECT_EQ(recorder.rows.size(), 1u);
    EXPECT_EQ(Snapshot(root), (std::map<std::string, std::string>{
                                  {"a.exe", infected},
                                  {"a.exe.VIRUS", "older"},
                                  {"a.exe.doc", infected.substr(30000)},
                              }));
}

// Runs `body` in a child process without root's right to write anywhere; returns its
// exit status.
int RunUnprivileged(const std::function<int()>& body) {
    // The test runs as the child; the parent only waits for its status.
    const pid_t child = fork();
    if (child == 0) {
        // Only when running as root: the group is switched before the user, because after setuid
        // the process could no longer change its group; a failed switch exits 99 so the parent
        // sees it.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(99);
        }
        // _exit leaves the child without running the parent's exit handlers.
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal gives 98.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

TEST_F(Faults, ReadOnlyFolderLeavesNoPartialFileAndRenamesNothing) {
    const std::string infected =
        MakeBytes(100000, true, {{30000, kSig}, {40000, "Microsoft Word"}});
    const std::string bare =
        MakeBytes(20000, false, {{0, kSig}, {9999, kSig}, {500, "Microsoft Excel"}});
    WriteFile(root / "ro" / "a.exe", infected);
    WriteFile(root / "ro" / "b.dat", bare);
    // Removes every write bit from the folder, so no file can be created or renamed in it.
    fs::permissions(root / "ro",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    for (const char* name : {"a.exe", "b.dat"}) {
        // Adds read rights for others, so the switched user can still open both files.
        fs::permissions(root / "ro" / name, fs::perms::others_read, fs::perm_options::add);
    }
    const auto before = Snapshot(root);
    const Text folder = Folder("ro");
    // Packs both counts into one exit status below 256: 20 means two files tested and no rows.
    const int rows = RunUnprivileged([&] {
        Recorder recorder;
        mdlCari::ScanRoot(folder, recorder);
        return static_cast<int>(recorder.rows.size()) +
               10 * static_cast<int>(recorder.files.size());
    });
    EXPECT_EQ(rows, 20) << "both files tested, nothing listed";
    EXPECT_EQ(Snapshot(root), before);
}

TEST_F(Faults, FileThatVanishesBeforeItsTestIsSkipped) {
    const std::string infected =
        MakeBytes(100000, true, {{30000, kSig}, {40000, "Microsoft Word"}});
    WriteFile(root / "a.exe", infected);
    Recorder recorder;
    // Deletes each file as its entry is recorded, before the test can open it.
    recorder.onFile = [&](const Text& name) { fs::remove(root / name); };
    mdlCari::ScanRoot(Folder(), recorder);
    EXPECT_TRUE(recorder.rows.empty());
    EXPECT_TRUE(Snapshot(root).empty());
}

TEST_F(Faults, ReadFailingPartwayWritesNoDocument) {
    const std::string infected =
        MakeBytes(400000, true, {{30000, kSig}, {40000, "Microsoft Word"}});
    WriteFile(root / "a.exe", infected);
    // The reader is opened while the file is still whole, so its idea of the size is the original
    // one.
    kestrin::files::Reader file;
    ASSERT_TRUE(file.Open(root / "a.exe"));
    // Opened at 400000 bytes; reads past 300000 now come back empty, as after a bad sector.
    fs::resize_file(root / "a.exe", 300000);
    Recorder recorder;
    // The overload taking an already opened reader, so the test runs against the shrunken file.
    mdSpliter::CheckInfectedFile(Folder() + "a.exe", file, recorder);
    EXPECT_TRUE(recorder.rows.empty());
    EXPECT_EQ(Listing(root), std::vector<Text>{"a.exe"}) << "no document, nothing renamed";
}

// A repaired tree holds only .VIRUS copies and written documents, none of which is repaired again.
TEST_F(Faults, SecondScanOfARepairedTreeChangesNothing) {
    WriteFile(root / "a.exe", MakeBytes(900000, true, {{20000, kSig}, {30000, "Microsoft Word"}}));
    WriteFile(root / "s" / "b.scr",
              MakeBytes(100000, true, {{30000, kSig}, {40000, "Microsoft Office Excel"}}));
    WriteFile(root / "s" / "c.dat",
              MakeBytes(20000, false, {{0, kSig}, {9999, kSig}, {500, "Microsoft Word"}}));
    Recorder first;
    mdlCari::ScanRoot(Folder(), first);
    EXPECT_EQ(first.rows.size(), 3u);
    const auto repaired = Snapshot(root);
    // Two .VIRUS copies, two written documents and the bare file under its new name.
    EXPECT_EQ(repaired.size(), 5u);

    Recorder second;
    mdlCari::ScanRoot(Folder(), second);
    EXPECT_TRUE(second.rows.empty());
    EXPECT_EQ(Snapshot(root), repaired);
}

TEST_F(Faults, NoTemporaryFileStaysBehind) {
    // Only the two final names remain, so nothing written along the way is left over.
    WriteFile(root / "a.exe", MakeBytes(3000000, true, {{20000, kSig}, {30000, "Microsoft Word"}}));
    Recorder recorder;
    mdlCari::ScanRoot(Folder(), recorder);
    std::vector<Text> names = Listing(root);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<Text>{"a.exe.VIRUS", "a.exe.doc"}));
}

} // namespace

namespace {

// The same mixed tree in two places: repairs of every kind, names that are taken or
// refused, small files, links, in nested folders.
void MakeMixedTree(const fs::path& at) {
    const std::string word = MakeBytes(60000, true, {{30000, kSig}, {31000, "Microsoft Word"}});
    const std::string excel =
        MakeBytes(300000, true, {{250000, kSig}, {250100, "Microsoft Excel"}});
    const std::string bare =
        MakeBytes(20000, false, {{0, kSig}, {9999, kSig}, {500, "Microsoft Word"}});
    // 240 entries spread over twelve folders (i % 4 times i % 3), eight kinds taking turns, thirty
    // of each.
    for (int i = 0; i < 240; ++i) {
        const fs::path folder = at / std::string("d").append(std::to_string(i % 4)) /
                                std::string("e").append(std::to_string(i % 3));
        const auto name = [&](const char* prefix, const char* ext) {
            return std::string(prefix).append(std::to_string(i)).append(ext);
        };
        switch (i % 8) {
        case 0:
            WriteFile(folder / name("w", ".exe"), word);
            break;
        case 1:
            WriteFile(folder / name("x", ".scr"), excel);
            break;
        case 2:
            WriteFile(folder / name("b", ".dat"), bare);
            break;
        case 3:
            WriteFile(folder / name("t", ".exe"), word);
            // The name this repair would write is taken, so these thirty count as names taken.
            WriteFile(folder / name("t", ".exe.doc"), "taken");
            break;
        case 4:
            WriteFile(folder / name("r", ".doc"), word); // refused by its name
            break;
        case 5:
            WriteFile(folder / name("s", ".exe"), MakeBytes(3000, true, {}));
            break;
        case 6:
            WriteFile(folder / name("c", ".exe"), MakeBytes(90000, true, {}));
            break;
        default:
            fs::create_directories(folder);
            // Since i % 8 == 7 forces i % 4 == 3, each link sits in a d3 folder holding no w0.exe,
            // so every link dangles.
            fs::create_symlink("w0.exe", folder / name("l", ".exe"));
            break;
        }
    }
}

// Replaces every occurrence of root with "ROOT/", so scans of two trees in different places can be
// compared; with root "/t/one0/", "/t/one0/d0/e0/w0.exe" becomes "ROOT/d0/e0/w0.exe".
Text Relative(const Text& text, const Text& root) {
    Text out = text;
    for (std::size_t at; (at = out.find(root)) != Text::npos;) {
        out.replace(at, root.size(), "ROOT/");
    }
    return out;
}

// What a scan showed, with the root taken out of every path.
struct Seen {
    // Files hold bare names and carry no root, so only folders, rows and reports pass through
    // Relative.
    std::vector<Text> files, folders, rows, reports;
    std::vector<unsigned> tones;
    std::vector<std::uint64_t> totals;
    // The defaulted comparison checks every field, tones and totals included.
    bool operator==(const Seen&) const = default;
};

// Scans root with the given number of threads, raising the stop flag once stopAfter entries are
// recorded, and returns everything seen with the root stripped from the paths.
Seen Scan(const Text& root, unsigned threads, std::size_t stopAfter) {
    Recorder recorder;
    recorder.onFile = [&](const Text&) {
        if (recorder.files.size() == stopAfter) {
            recorder.stopped = true;
        }
    };
    const mdlCari::ScanTotals t = mdlCari::ScanRoot(root, recorder, threads);
    Seen seen;
    seen.files = recorder.files;
    for (const Text& folder : recorder.folders) {
        seen.folders.push_back(Relative(folder, root));
    }
    for (const Text& row : recorder.rows) {
        seen.rows.push_back(Relative(row, root));
    }
    for (const kestrin::RepairReport& r : recorder.reports) {
        seen.reports.push_back(Relative(r.infected + " " + r.document + " " + r.check, root) + " " +
                               std::to_string(r.bytes));
    }
    seen.tones = recorder.tones;
    // Totals kept in a fixed order; index 4 is the count of names taken.
    seen.totals = {t.entries, t.opened, t.repairs, t.failures, t.nameTaken, t.failedCheck};
    return seen;
}

class Threads : public TempTree {};

TEST_F(Threads, AnyNumberOfThreadsShowsAndLeavesExactlyWhatOneThreadDoes) {
    // The largest size_t, a count the walk never reaches, so the scan runs to the end.
    const std::size_t kNoStop = static_cast<std::size_t>(-1);
    struct {
        unsigned threads;
        std::size_t stopAfter;
    } cases[] = {{2, kNoStop}, {3, kNoStop}, {8, kNoStop}, {2, 1}, {3, 77}, {2, 200}};
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.threads).append(" threads, stop after ") +
                     std::to_string(c.stopAfter));
        // Two separate but identical trees, since a scan changes the tree it repairs and each run
        // needs an untouched one.
        const fs::path one = root / std::string("one").append(std::to_string(index));
        const fs::path many = root / std::string("many").append(std::to_string(index++));
        MakeMixedTree(one);
        MakeMixedTree(many);
        const Seen alone = Scan(one.native() + "/", 1, c.stopAfter);
        const Seen pooled = Scan(many.native() + "/", c.threads, c.stopAfter);
        if (c.stopAfter == kNoStop) {
            EXPECT_EQ(alone.rows.size(), 90u); // 30 embedded Word, 30 Excel, 30 bare
            EXPECT_EQ(alone.totals[4], 30u) << "names taken";
        } else {
            // The stop flag ends the walk exactly at the requested count.
            EXPECT_EQ(alone.files.size(), c.stopAfter);
        }
        EXPECT_EQ(pooled.files, alone.files);
        EXPECT_EQ(pooled.folders, alone.folders);
        EXPECT_EQ(pooled.rows, alone.rows);
        EXPECT_EQ(pooled.reports, alone.reports);
        EXPECT_EQ(pooled.tones, alone.tones);
        EXPECT_EQ(pooled.totals, alone.totals);
        // Besides what was reported, the files left on disk must match byte for byte.
        EXPECT_TRUE(Snapshot(many) == Snapshot(one)) << "the trees differ afterwards";
    }
}

} // namespace
