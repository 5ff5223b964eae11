// The structure check of repaired documents, on compound files the test makes and damages,
// carried through the engine as a scan meets them: wrapped in an infected executable.
#include "CompoundFixture.h"
#include "TreeFixture.h"
#include "mdlCari.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace kestrin::testing;
using kestrin::RepairReport;

// One table row: a label for traces, a builder of the undamaged compound file, a damage step whose
// returned string is the exact check text the report must carry, and the kind, Doc or Xls, that
// decides the extension of the written document.
struct CheckCase {
    const char* what;
    std::function<CompoundFile()> make;
    // Damages the file and returns the check's expected answer.
    std::function<std::string(CompoundFile&)> damage;
    RepairReport::Kind kind;
};

// Builds a compound file with the layout knobs the cases vary: shift is the sector size as a power
// of two (9 gives 512 bytes, 12 gives 4096), fatAtEnd places the FAT after the stream data, and
// extraEntries adds directory entries so the directory spans more sectors.
CompoundFile WithStreams(std::vector<CompoundStream> streams, unsigned shift = 9,
                         bool fatAtEnd = false, unsigned extraEntries = 0) {
    CompoundLayout layout;
    layout.streams = std::move(streams);
    layout.sectorShift = shift;
    layout.fatAtEnd = fatAtEnd;
    layout.extraEntries = extraEntries;
    return MakeCompound(layout);
}

// Counts the whole sectors after the first sector's worth of bytes, the figure the check reports
// as "the file holds"; a 4608-byte file with 512-byte sectors gives 4608 / 512 - 1 = 8, and
// integer division drops a trailing partial sector.
std::string Sectors(const CompoundFile& f) {
    return std::to_string(f.bytes.size() / f.sectorSize - 1);
}

// Damage steps that leave the file as made and only name the expected answer; kNoWord and kNoBook
// serve cases whose builders already produce the fault.
const auto kAsMade = [](CompoundFile&) { return std::string("checked"); };
const auto kNoWord = [](CompoundFile&) { return std::string("no WordDocument stream"); };
const auto kNoBook = [](CompoundFile&) { return std::string("no Workbook or Book stream"); };
constexpr auto kDoc = RepairReport::Kind::Doc;
constexpr auto kXls = RepairReport::Kind::Xls;

std::vector<CheckCase> CheckCases() {
    return {
        {"a good .doc", WordDocument, kAsMade, kDoc},
        {"a good .xls", [] { return ExcelWorkbook(); }, kAsMade, kXls},
        {"an old .xls: Book", [] { return ExcelWorkbook("Book"); }, kAsMade, kXls},
        {"4096-byte sectors",
         [] {
             // 9000 bytes of text at 4096 bytes a sector needs three sectors, so the check must
             // follow a chain at the larger size.
             return WithStreams({{"WordDocument", StreamText(9000, "Microsoft Word")}}, 12);
         },
         kAsMade, kDoc},
        {"the FAT after the streams",
         [] {
             return WithStreams({{"WordDocument", StreamText(4096, "Microsoft Word")}}, 9, true);
         },
         kAsMade, kDoc},
        {"names compared without ASCII case",
         [] {
             return WithStreams({{"WORDdocument", StreamText(4096, "Microsoft Word")}});
         },
         kAsMade, kDoc},
        {"a directory of three sectors",
         [] {
             // The nine extra entries stretch the directory over three sectors, as the case's
             // label states.
             return WithStreams({{"WordDocument", StreamText(4096, "Microsoft Word")}}, 9, false,
                                9);
         },
         kAsMade, kDoc},
        {"truncated inside the FAT (the FAT last)",
         [] {
             return WithStreams({{"WordDocument", StreamText(4096, "Microsoft Word")}}, 9, true);
         },
         [](CompoundFile& f) {
             // Only whole sectors count, so keeping 100 bytes of the FAT sector leaves the file
             // holding exactly fatSector sectors, numbered 0 to fatSector - 1, and the FAT's own
             // number falls just outside them.
             f.bytes.resize(f.OffsetOf(f.fatSector) + 100);
             const std::string at = std::to_string(f.fatSector);
             return "FAT sector 0 lies outside the file (sector " + at + ", the file holds " + at +
                    ")";
         },
         kDoc},
        {"more FAT sectors than the file holds", WordDocument,
         [](CompoundFile& f) {
             // Header offset 44 holds the FAT sector count, as the expected message shows; 5000 is
             // far more than this small file holds.
             f.Put32(44, 5000);
             return "header counts 5000 FAT sectors, the file holds " + Sectors(f);
         },
         kDoc},
        {"a directory chain that loops back to its start",
         [] {
             return WithStreams({{"WordDocument", StreamText(4096, "Microsoft Word")}}, 9, false,
                                9);
         },
         [](CompoundFile& f) {
             // Links the last of the three directory sectors back to the first, so a sector comes
             // round again only after several steps rather than at once.
             f.Link(f.directorySectors.back(), f.directorySectors.front());
             return std::string("directory chain loops");
         },
         kDoc},
        {"a directory sector linked to itself", WordDocument,
         [](CompoundFile& f) {
             // The shortest loop: the first directory sector names itself as its successor.
             f.Link(f.directorySectors.front(), f.directorySectors.front());
             return std::string("directory chain loops");
         },
         kDoc},
        {"stream names that are neither (Word)",
         [] {
             return WithStreams(
                 {{"Contents", StreamText(4096, "Microsoft Word")}, {"Data", StreamText(4096)}});
         },
         kNoWord, kDoc},
        {"stream names that are neither (Excel)",
         [] {
             return WithStreams({{"Contents", StreamText(4096, "Microsoft Excel")}});
         },
         kNoBook, kXls},
        {"a workbook's stream in a Word document",
         [] {
             return WithStreams({{"Workbook", StreamText(4096, "Microsoft Word")}});
         },
         kNoWord, kDoc},
        {"byte order reversed", WordDocument,
         [](CompoundFile& f) {
             // Bytes 28 and 29 form the byte-order mark; storing FF then FE reverses it.
             f.bytes[28] = '\xFF';
             f.bytes[29] = '\xFE';
             return std::string("byte order is not little-endian");
         },
         kDoc},
        {"1024-byte sectors", WordDocument,
         [](CompoundFile& f) {
             // Byte 30 is the sector shift; 10 asks for 1024-byte sectors, which the check
             // refuses.
             f.bytes[30] = 10;
             return std::string("sector size 2^10 is neither 512 nor 4096");
         },
         kDoc},
        {"more mini-FAT sectors than the file holds", WordDocument,
         [](CompoundFile& f) {
             // Header offset 64 holds the mini-FAT sector count, as the expected message shows.
             f.Put32(64, 1000);
             return "header counts 1000 mini-FAT sectors, the file holds " + Sectors(f);
         },
         kDoc},
        {"more directory sectors than the file holds", WordDocument,
         [](CompoundFile& f) {
             // Header offset 40 holds the directory sector count, as the expected message shows.
             f.Put32(40, 70000);
             return "header counts 70000 directory sectors, the file holds " + Sectors(f);
         },
         kDoc},
        {"no FAT sector", WordDocument,
         [](CompoundFile& f) {
             f.Put32(44, 0);
             return std::string("header counts no FAT sector");
         },
         kDoc},
        {"a second FAT sector the header does not place", WordDocument,
         [](CompoundFile& f) {
             // The header now claims two FAT sectors but its table places only one; the unset slot
             // reads 4294967295, a sector number beyond any file.
             f.Put32(44, 2);
             return std::string("FAT sector 1 lies outside the file (sector 4294967295, the "
                                "file holds ") +
                    Sectors(f) + ")";
         },
         kDoc},
        {"a directory chain leaving the file", WordDocument,
         [](CompoundFile& f) {
             // Sector 5000 lies past the file's end, so following the first directory sector's
             // link leaves the file.
             f.Link(f.directorySectors.front(), 5000);
             return std::string("directory chain leaves the file at sector 5000");
         },
         kDoc},
        {"a directory starting beyond the end", WordDocument,
         [](CompoundFile& f) {
             // Offset 48 holds the directory's first sector; 200 is already past the end, so the
             // chain leaves the file at its first step.
             f.Put32(48, 200);
             return std::string("directory chain leaves the file at sector 200");
         },
         kDoc},
        {"a directory sector beyond the FAT's reach", WordDocument,
         [](CompoundFile& f) {
             // One FAT sector of 512 bytes covers sectors 0-127; the file now holds more.
             f.bytes.resize(f.bytes.size() + 200 * 512, 'z');
             // The directory now starts at sector 150, inside the enlarged file but beyond the 128
             // sectors the single FAT sector describes.
             f.Put32(48, 150);
             return std::string("directory chain: no FAT entry for sector 150");
         },
         kDoc},
        {"no directory at all", WordDocument,
         [](CompoundFile& f) {
             // The end-of-chain marker as the directory's start leaves no directory sector to
             // read.
             f.Put32(48, kEndOfChain);
             return std::string("no directory");
         },
         kDoc},
        {"a storage first instead of the root", WordDocument,
         [](CompoundFile& f) {
             // Byte 66 of the first directory entry is its object type; setting it to 1 makes that
             // entry a storage, so the root entry is missing from where it must be.
             f.bytes[f.OffsetOf(f.directorySectors.front()) + 66] = 1;
             return std::string("no root entry");
         },
         kDoc},
    };
}

// Each test gets a fresh temporary root from TempTree.
class StructureCheck : public TempTree {};

// Writes every case as its own infected executable, scans the tree twice and matches each repair
// report to its case: the check text, the kind, both paths and the byte count.
TEST_F(StructureCheck, EachRepairedDocumentIsReportedWithItsCheck) {
    const std::vector<CheckCase> cases = CheckCases();
    std::vector<std::string> expected;
    std::vector<std::uint64_t> sizes;
    std::uint64_t failing = 0;
    // Each case sits in its own folder caseN, so a report can be traced back to its case by folder
    // name whatever order the threads deliver reports in.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        CompoundFile document = cases[i].make();
        expected.push_back(cases[i].damage(document));
        sizes.push_back(document.bytes.size());
        // Counts the cases whose expected answer is anything but "checked"; the scan's failedCheck
        // total must equal it.
        failing += expected.back() != "checked" ? 1 : 0;
        // The virus's code first, then the document to the end of the file.
        const std::string infected = MakeBytes(20000, true, {}) + document.bytes;
        WriteFile(root / ("case" + std::to_string(i)) / "x.exe", infected);
    }

    // A dry run checks each document where it lies in the infected file; the real run
    // checks the file written. Both must see the same.
    for (const bool dryRun : {true, false}) {
        // The dry run has to come first: it leaves the tree untouched, so the real run still finds
        // every x.exe, while the reverse order would leave only repaired files behind.
        SCOPED_TRACE(dryRun ? "dry run" : "repairing");
        Recorder recorder;
        recorder.dryRun = dryRun;
        // Two worker threads, so the reports may arrive in any order.
        const mdlCari::ScanTotals totals = mdlCari::ScanRoot(Folder(), recorder, 2);
        // A fatal assertion, since the loop below indexes cases through the reports and assumes
        // one report per case.
        ASSERT_EQ(recorder.reports.size(), cases.size());
        EXPECT_EQ(totals.repairs, cases.size());
        EXPECT_EQ(totals.failedCheck, failing);
        for (const RepairReport& report : recorder.reports) {
            const std::string folder = fs::path(report.infected).parent_path().filename();
            // Drops "case", four characters, from the folder name to recover the case index.
            const std::size_t i = std::stoul(folder.substr(4));
            SCOPED_TRACE(cases[i].what);
            EXPECT_EQ(report.check, expected[i]);
            EXPECT_EQ(report.kind, cases[i].kind);
            const std::string ext = cases[i].kind == kDoc ? ".doc" : ".xls";
            EXPECT_EQ(report.document, Path(folder + "/x.exe" + ext));
            EXPECT_EQ(report.infected, Path(folder + "/x.exe"));
            // The reported bytes are the document's own length, the infected file's size minus the
            // 20000 bytes of code in front of it.
            EXPECT_EQ(report.bytes, sizes[i]);
        }
    }
    // Damaged or not, every document was written: it is still the user's best copy.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string ext = cases[i].kind == kDoc ? ".doc" : ".xls";
        EXPECT_TRUE(fs::exists(root / ("case" + std::to_string(i)) / ("x.exe" + ext)))
            << cases[i].what;
    }
}

// Documents with no code in front are renamed whole, and the check still runs on them under the
// new .doc name.
TEST_F(StructureCheck, BareDocumentsAreCheckedUnderTheirNewName) {
    CompoundFile good = WordDocument();
    CompoundFile loop = WordDocument();
    // A directory sector linked to itself makes this copy fail the check while the other passes.
    loop.Link(loop.directorySectors.front(), loop.directorySectors.front());
    for (CompoundFile* f : {&good, &loop}) {
        // A further signature at file position 10000 brings a bare document to the cutter.
        f->bytes.resize(20000, '\0');
        f->bytes.replace(9999, 24, Signature());
    }
    WriteFile(root / "good.dat", good.bytes);
    WriteFile(root / "loop.dat", loop.bytes);
    Recorder recorder;
    const mdlCari::ScanTotals totals = mdlCari::ScanRoot(Folder(), recorder);
    ASSERT_EQ(recorder.reports.size(), 2u);
    for (const RepairReport& report : recorder.reports) {
        EXPECT_EQ(report.kind, RepairReport::Kind::Bare);
        // A bare document is renamed as it stands, so no bytes are reported as written.
        EXPECT_EQ(report.bytes, 0u);
        EXPECT_EQ(report.check,
                  report.infected == Path("good.dat") ? "checked" : "directory chain loops");
        EXPECT_EQ(report.document, report.infected + ".doc");
    }
    // Only the looping copy counts as a failed check.
    EXPECT_EQ(totals.failedCheck, 1u);
    // The failing document is kept byte for byte under its new name rather than dropped.
    EXPECT_EQ(ReadFile(root / "loop.dat.doc"), loop.bytes);
}

} // namespace
