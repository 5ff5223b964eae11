// Fuzz target: one generated file (bytes and name from the input) in a folder of its own,
// scanned as the window scans it. Checks the outcome against a plain reading of the
// decision rules, and that nothing existing changes or disappears. Each input also damages
// a compound document for the structure check, which must answer without reading a byte
// outside the document.
#include "CompoundCheck.h"
#include "CompoundFixture.h"
#include "mdSpliter.h"
#include "mdlCari.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Limit on how many bytes Cut searches from offset 0, and on the length of the text Check and Cut
// copy after the signature.
constexpr std::size_t kLongest = 855035;

// Built from mdSpliter's own DocumentSignature, so the harness plants and searches for exactly the
// bytes the scanner looks for.
const std::string kSig(reinterpret_cast<const char*>(mdSpliter::DocumentSignature.data()),
                       mdSpliter::DocumentSignature.size());
// Has pairs these by index: 0 and 1 mark a Word document, 2 and 3 an Excel one.
const char* const kPhrases[] = {"Microsoft Word", "Microsoft Office Word Document",
                                "Microsoft Excel", "Microsoft Office Excel"};
// Picked by bits 1 to 3 of the flags byte; mixed case and double suffixes exercise the
// case-insensitive suffix rules, and "h" has no suffix at all.
const char* const kNames[] = {"a.exe",       "b.DOC", "c.xla", "d.RPT",
                              "e.exe.ViRuS", "f.Msi", "g.dat", "h"};

// Reads the input front to back; zeros once it runs out.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool More() const { return at < size; }
    // Past the end every read yields 0, so a short input still decides every choice the same way
    // each time.
    std::uint32_t Byte() { return at < size ? data[at++] : 0; }
    // Combines three reads into a value below 2^24.
    std::uint32_t U24() { return Byte() << 16 | Byte() << 8 | Byte(); }
};

// ---- the rules, read plainly: whole buffers, naive searches --------------------------

std::size_t FindFrom(const std::string& bytes, std::size_t begin, std::size_t length,
                     const std::string& needle) {
    // Returns the match's 1-based position counted from begin, or 0 for none; the needle must fit
    // wholly before min(size, begin + length), so a match at begin gives 1.
    const std::size_t end = std::min(bytes.size(), begin + length);
    for (std::size_t i = begin; i + needle.size() <= end; ++i) {
        if (bytes.compare(i, needle.size(), needle) == 0) {
            return i - begin + 1;
        }
    }
    return 0;
}

// True when either phrase of the pair appears anywhere in text.
bool Has(const std::string& text, int first, int second) {
    return text.find(kPhrases[first]) != std::string::npos ||
           text.find(kPhrases[second]) != std::string::npos;
}

// Folds only ASCII letters, so "e.exe.ViRuS" ends with ".VIRUS" while bytes from 0x80 up must
// match exactly.
bool EndsNoCase(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        const char a = text[text.size() - suffix.size() + i];
        const char b = suffix[i];
        const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (fold(a) != fold(b)) {
            return false;
        }
    }
    return true;
}

bool EndsAny(const std::string& text, std::initializer_list<const char*> list) {
    for (const char* ext : list) {
        if (EndsNoCase(text, ext)) {
            return true;
        }
    }
    return false;
}

// result is what CheckInfectedFile must return: 0 none, 1 signature behind an MZ start, 2
// signature at the window's first byte; kind, ext and start describe the files a repair leaves.
struct Expected {
    int result = 0;
    enum { None, Embedded, Bare } kind = None;
    std::string ext;
    std::size_t start = 0;
};

// Repeats the search from offset 0; a listed suffix or no signature returns e with kind None, so
// the test's result stands but no files change.
Expected Cut(const std::string& bytes, const std::string& path, Expected e) {
    const std::size_t size = bytes.size();
    const bool exe = size >= 2 && bytes.compare(0, 2, "MZ") == 0;
    const std::size_t p = FindFrom(bytes, 0, std::min(size, kLongest), kSig);
    if (EndsAny(path, {".mst", ".ppt", ".wiz", ".msi", ".dot", ".xls", ".doc", ".virus"})) {
        return e;
    }
    if (p == 0) {
        return e;
    }
    const std::string text = bytes.substr(p - 1, std::min(size, kLongest));
    const bool w = Has(text, 0, 1), x = Has(text, 2, 3);
    // Signature at byte 30000 gives p 30001, so the document is the bytes from 30000 on; p of 1
    // means the file already is the document and is only renamed. Word wins when both phrase pairs
    // appear.
    if (p > 1) {
        if (exe && (w || x)) {
            e.kind = Expected::Embedded;
            e.ext = w ? ".doc" : ".xls";
            e.start = p - 1;
        }
    } else if (w || x) {
        e.kind = Expected::Bare;
        e.ext = w ? ".doc" : ".xls";
    }
    return e;
}

Expected Check(const std::string& bytes, const std::string& path) {
    Expected e;
    const long long size = static_cast<long long>(bytes.size());
    const bool exe = size >= 2 && bytes.compare(0, 2, "MZ") == 0;
    // A 20000-byte file gives a window of 9745, so FindFrom searches bytes 9999 up to 19744; under
    // 10257 bytes the window is below 2 and nothing is searched.
    long long window = size - 10255;
    if (window > 855035) {
        window = 844780;
    }
    const std::size_t p =
        window >= 2 ? FindFrom(bytes, 9999, static_cast<std::size_t>(window), kSig) : 0;
    // Either suffix, in any case, gives result 0 whatever the bytes.
    if (p == 0 || EndsNoCase(path, ".VIRUS") || EndsNoCase(path, ".MSI")) {
        return e;
    }
    const std::string text = bytes.substr(p - 1, std::min<std::size_t>(bytes.size(), kLongest));
    const bool any = Has(text, 0, 1) || Has(text, 2, 3);
    if (p > 1 && exe && any) {
        e.result = 1;
    } else if (p == 1 && any &&
               !EndsAny(path,
                        {".xls", ".doc", ".dot", ".msi", ".wiz", ".ppt", ".mst", ".rpt", ".xla"})) {
        e.result = 2;
    }
    // The result from the test is kept; Cut only adds the repair outcome when that result is
    // nonzero.
    return e.result != 0 ? Cut(bytes, path, e) : e;
}

// Declared ahead because StrictBytes and CheckDamagedCompound use it before its definition.
void Require(bool condition, const char* what);

// ---- the structure check -------------------------------------------------------------

// The document in memory; a read that reaches outside it is a fault of the check.
class StrictBytes : public kestrin::compound::ByteSource {
public:
    // Holds a reference: the string must outlive this object, as document does in
    // CheckDamagedCompound.
    explicit StrictBytes(const std::string& bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t count) override {
        // Testing offset first keeps the subtraction from wrapping; a read ending exactly at the
        // end passes, and any other read aborts, which the fuzzer reports as a crash.
        if (offset > bytes_.size() || count > bytes_.size() - offset) {
            std::fprintf(stderr, "read of %zu bytes at %llu, outside %zu\n", count,
                         static_cast<unsigned long long>(offset), bytes_.size());
            std::abort();
        }
        std::memcpy(buffer, bytes_.data() + offset, count);
        return count;
    }

private:
    const std::string& bytes_;
};

// A well-formed document shaped by the input's first bytes, then damaged by the rest:
// 32-bit values written over the header and the FAT and directory sectors, and a cut.
std::string DamagedCompound(Input in) {
    kestrin::testing::CompoundLayout layout;
    // Bit 0 picks the sector shift, bit 1 fatAtEnd, bits 2 to 5 give 0 to 15 extra entries, bits 6
    // and 7 give 1 to 4 streams.
    const std::uint32_t shape = in.Byte();
    layout.sectorShift = (shape & 1) ? 12 : 9;
    layout.fatAtEnd = (shape & 2) != 0;
    layout.extraEntries = (shape >> 2) & 15;
    const char* const names[] = {"WordDocument", "Workbook", "Book", "Data"};
    for (std::uint32_t n = 1 + (shape >> 6); n > 0; --n) {
        // Each stream takes one byte for its name and one for its length, 4096 to 5881 bytes of
        // 'd'.
        layout.streams.push_back({names[in.Byte() & 3], std::string(4096 + in.Byte() * 7, 'd')});
    }
    kestrin::testing::CompoundFile file = kestrin::testing::MakeCompound(layout);
    // Up to 15 edits, ending early once the input runs out.
    for (int edits = in.Byte() & 15; edits > 0 && in.More(); --edits) {
        const std::uint32_t where = in.Byte();
        std::size_t offset;
        switch (where & 3) {
        case 0:
            // Offsets inside the first 512 bytes, on 4-byte steps.
            offset = (where >> 2) * 4 % 512; // the header
            break;
        case 1:
            offset = file.OffsetOf(file.fatSector) + ((where >> 2) * 4 % file.sectorSize);
            break;
        case 2:
            offset = file.OffsetOf(file.directorySectors[0]) + ((where >> 2) * 4 % file.sectorSize);
            break;
        default:
            // Anywhere in the file, aligned or not.
            offset = in.U24() % file.bytes.size();
            break;
        }
        // Only a write that would pass the end is skipped.
        if (offset + 4 <= file.bytes.size()) {
            // Either a small value below 300 or one from 0xFFFFFF00 up.
            file.Put32(offset, in.Byte() < 128 ? in.U24() % 300 : 0xFFFFFF00u | in.Byte());
        }
    }
    if (in.Byte() & 1) {
        // The cut length runs from 0 to the full size, so an empty document is possible.
        file.bytes.resize(in.U24() % (file.bytes.size() + 1));
    }
    return file.bytes;
}

void CheckDamagedCompound(const std::uint8_t* data, std::size_t size) {
    // A fresh Input starts again at the first byte, so the document built here equals the one the
    // harness embeds behind the generated file.
    const std::string document = DamagedCompound(Input{data, size});
    for (const auto kind :
         {kestrin::compound::DocumentKind::Word, kestrin::compound::DocumentKind::Excel}) {
        StrictBytes bytes(document);
        // Only a non-empty answer is required for each kind; its wording is not checked.
        Require(!kestrin::compound::CheckStructure(bytes, kind).empty(), "the check answers");
    }
}

// ---- the harness ----------------------------------------------------------------------

class Recorder : public kestrin::ScanListener {
public:
    // Never asks to stop, so a walk reaches every entry.
    bool ScanStopped() override { return false; }
    void DocumentFixed(const kestrin::Text& row) override { rows.push_back(row); }
    std::vector<std::string> rows;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Not recursive; maps each file name to its bytes so a whole folder compares with one ==.
std::map<std::string, std::string> Files(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = ReadAll(entry.path());
    }
    return files;
}

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

fs::path WorkFolder() {
    // Created once per process and shared by every input; only the "case" subfolder is replaced
    // per run.
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "kestrin-fuzz-XXXXXX").string();
        Require(mkdtemp(pattern.data()) != nullptr, "a scratch folder");
        return fs::path(pattern);
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckDamagedCompound(data, size);
    Input in{data, size};
    const std::uint32_t flags = in.Byte();
    // A value of 65536 gives 4800 bytes; the largest, 2^24 - 1, gives 1228799, past kLongest.
    const std::size_t fileSize = static_cast<std::size_t>(in.U24()) * 75 / 1024;

    std::string name = kNames[(flags >> 1) & 7];
    // Bit 4 asks for a name of up to 15 input bytes.
    if (flags & 0x10) {
        // A name of the input's own bytes: anything Linux allows in a name.
        std::string own;
        for (std::uint32_t n = in.Byte() % 16; n > 0; --n) {
            const char c = static_cast<char>(in.Byte());
            // '/' and NUL are the two bytes a Linux name cannot hold.
            own += (c == '/' || c == '\0') ? '_' : c;
        }
        // An empty, "." or ".." name keeps the listed name.
        if (!own.empty() && own != "." && own != "..") {
            name = own;
        }
    }

    std::string bytes(fileSize, '\0');
    const std::uint32_t seed = in.Byte();
    for (std::size_t i = 0; i < fileSize; ++i) {
        // seed | 1 keeps the multiplier odd, and i / 97 shifts the pattern so it does not repeat
        // every 256 bytes.
        bytes[i] = static_cast<char>((i * (seed | 1) + i / 97) & 0xFF);
    }
    // Bit 6 of seed places the compound at byte 20000, cut to what fits.
    if ((seed & 0x40) && fileSize > 20000) {
        // A real (and maybe damaged) document behind the virus code, for the check after
        // a repair.
        const std::string document = DamagedCompound(Input{data, size});
        bytes.replace(20000, std::min(document.size(), fileSize - 20000), document, 0,
                      std::min(document.size(), fileSize - 20000));
    }
    // Bit 0 of flags starts the file with "MZ".
    if ((flags & 1) && fileSize >= 2) {
        bytes.replace(0, 2, "MZ");
    }
    while (in.More() && fileSize > 0) {
        std::size_t offset = in.U24() % fileSize;
        const std::uint32_t kind = in.Byte();
        // Bit 3 moves the piece into bytes 9999 to 10062, where Check's search begins.
        if (kind & 8) {
            offset = (offset % 64) + 9999; // around the window's first byte
        }
        std::string piece;
        // Low three bits: 0 or 1 the signature, 2 to 5 one of the four phrases, 6 "MZ", 7 four raw
        // input bytes.
        switch (kind & 7) {
        case 0:
        case 1:
            piece = kSig;
            break;
        case 6:
            piece = "MZ";
            break;
        case 7:
            for (int i = 0; i < 4; ++i) {
                piece += static_cast<char>(in.Byte());
            }
            break;
        default:
            piece = kPhrases[(kind & 7) - 2];
            break;
        }
        // The shift to 9999 can land past a short file, so such pieces are dropped; others are cut
        // at the end.
        if (offset < fileSize) {
            bytes.replace(offset, std::min(piece.size(), fileSize - offset), piece.data(),
                          std::min(piece.size(), fileSize - offset));
        }
    }

    const fs::path folder = WorkFolder() / "case";
    std::error_code ec;
    // The error_code form returns instead of throwing when the folder is absent.
    fs::remove_all(folder, ec);
    fs::create_directory(folder);
    const fs::path file = folder / name;
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(fileSize));
    std::map<std::string, std::string> existing;
    const char* const taken[] = {".doc", ".xls", ".VIRUS"};
    // Bits 5, 6 and 7 of flags pre-create name.doc, name.xls and name.VIRUS.
    for (int i = 0; i < 3; ++i) {
        if (flags & (0x20u << i)) {
            existing[name + taken[i]] = "already here";
            std::ofstream(folder / (name + taken[i])) << "already here";
        }
    }

    const std::string path = file.string();
    Expected expected = Check(bytes, path);
    // A taken target name skips the repair entirely, so no row is expected, but the test's result
    // byte stays as the rules gave it.
    if (expected.kind != Expected::None && existing.count(name + expected.ext)) {
        expected.kind = Expected::None; // never replaced: that repair is skipped whole
    }

    // Half the inputs go through the walk, half through the test directly (which alone
    // gives the result byte).
    Recorder recorder;
    // Bit 7 of seed chooses the folder walk; only the direct call is checked against
    // expected.result.
    if (seed & 0x80) {
        mdlCari::ScanRoot(folder.string(), recorder);
    } else {
        Require(mdSpliter::CheckInfectedFile(path, recorder) == expected.result,
                "the test's result matches the rules");
    }

    std::map<std::string, std::string> want = existing;
    std::vector<std::string> rows;
    // Bare renames the file with its bytes untouched; Embedded writes the document from start and
    // keeps the whole original as name.VIRUS.
    switch (expected.kind) {
    case Expected::None:
        want[name] = bytes;
        break;
    case Expected::Embedded:
        want[name + expected.ext] = bytes.substr(expected.start);
        // When name.VIRUS already exists, the original stays under its own name and the existing
        // file is untouched.
        want[existing.count(name + ".VIRUS") ? name : name + ".VIRUS"] = bytes;
        rows.push_back(path + " => " + name + expected.ext);
        break;
    case Expected::Bare:
        want[name + expected.ext] = bytes;
        rows.push_back(path + " => " + name + expected.ext);
        break;
    }
    Require(recorder.rows == rows, "the rows match the rules");
    Require(Files(folder) == want, "files are byte-exact; nothing existing changed or lost");

    // A second scan of the repaired folder changes nothing.
    Recorder again;
    // Always a walk, so the repaired files themselves are scanned again.
    mdlCari::ScanRoot(folder.string(), again);
    Require(again.rows.empty(), "a second scan finds nothing");
    Require(Files(folder) == want, "a second scan leaves every file as it was");
    fs::remove_all(folder, ec);
    return 0;
}
