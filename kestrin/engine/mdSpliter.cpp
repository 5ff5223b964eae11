#include "mdSpliter.h"

#include "CompoundCheck.h"
#include "FileAccess.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace mdSpliter {

namespace {

using kestrin::Char;
using kestrin::files::Reader;

constexpr Char kSeparator = std::filesystem::path::preferred_separator;
constexpr std::string_view kArrow = " => ";

// Every marker phrase begins with this, so one pass finds the candidates of all four.
constexpr std::string_view kMarkerStem = "Microsoft ";
struct MarkerPhrase {
    std::string_view text;
    bool word;
};
constexpr MarkerPhrase kMarkers[] = {
    {"Microsoft Word", true},
    {"Microsoft Office Word Document", true},
    {"Microsoft Excel", false},
    {"Microsoft Office Excel", false},
};
constexpr std::size_t kLongestMarker = 30;

constexpr std::string_view kTestExtensions[] = {".xls", ".doc", ".dot", ".msi", ".wiz",
                                                ".ppt", ".mst", ".rpt", ".xla"};
constexpr std::string_view kCutterExtensions[] = {".mst", ".ppt", ".wiz", ".msi",
                                                  ".dot", ".xls", ".doc"};

struct ToneTable {
    unsigned frequencies[4];
    int count;
};
constexpr ToneTable kFoundTones = {{1500, 1600, 1700, 1800}, 4};
constexpr ToneTable kDoneTones = {{2000, 2500, 2000}, 3};
constexpr unsigned kToneMilliseconds = 30;

// Reads go in pieces of this size, so that a find near the start stops early and memory
// stays the same whatever the file's size.
constexpr std::size_t kChunk = std::size_t{256} * 1024;

Text Widen(std::string_view ascii) {
    return Text(ascii.begin(), ascii.end());
}

// Names are compared with ASCII letters folded only: other characters stay as they are.
Char FoldAscii(Char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c - 'A' + 'a') : c;
}

bool EndsWithNoCase(const Text& text, std::string_view suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    const std::size_t start = text.size() - suffix.size();
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (FoldAscii(text[start + i]) != FoldAscii(static_cast<Char>(suffix[i]))) {
            return false;
        }
    }
    return true;
}

template <std::size_t N> bool EndsWithAnyOf(const Text& text, const std::string_view (&list)[N]) {
    return std::any_of(std::begin(list), std::end(list),
                       [&](std::string_view ext) { return EndsWithNoCase(text, ext); });
}

// memchr for the first byte, then compare: the quickest way to a needle whose first byte is
// rare in what is searched (the signature's 0xD0, in text and in most program code).
const char* FindByFirstByte(const char* begin, const char* end, std::string_view needle) {
    const char* last = end - needle.size();
    for (const char* at = begin; at <= last; ++at) {
        at = static_cast<const char*>(
            std::memchr(at, needle[0], static_cast<std::size_t>(last - at) + 1));
        if (at == nullptr) {
            return nullptr;
        }
        if (std::memcmp(at, needle.data(), needle.size()) == 0) {
            return at;
        }
    }
    return nullptr;
}

const char* Find(const char* begin, const char* end, std::string_view needle) {
    if (end - begin < static_cast<std::ptrdiff_t>(needle.size())) {
        return nullptr;
    }
#ifdef _WIN32
    return FindByFirstByte(begin, end, needle); // no memmem in the Windows C library
#else
    // The marker phrases begin with "M", common in text: memmem skips better there.
    if (static_cast<unsigned char>(needle[0]) == DocumentSignature[0]) {
        return FindByFirstByte(begin, end, needle);
    }
    return static_cast<const char*>(
        memmem(begin, static_cast<std::size_t>(end - begin), needle.data(), needle.size()));
#endif
}

std::string_view SignatureText() {
    return {reinterpret_cast<const char*>(DocumentSignature.data()), DocumentSignature.size()};
}

// Which kinds of marker a text holds.
struct Markers {
    bool word = false;
    bool excel = false;
    bool Any() const { return word || excel; }
};

void AddMarkersAt(const char* at, const char* end, Markers& found) {
    for (const MarkerPhrase& phrase : kMarkers) {
        if (end - at >= static_cast<std::ptrdiff_t>(phrase.text.size()) &&
            std::memcmp(at, phrase.text.data(), phrase.text.size()) == 0) {
            (phrase.word ? found.word : found.excel) = true;
        }
    }
}

Markers MarkersIn(const char* begin, const char* end) {
    Markers found;
    for (const char* at = Find(begin, end, kMarkerStem); at != nullptr && !found.word;
         at = Find(at + 1, end, kMarkerStem)) {
        AddMarkersAt(at, end, found);
    }
    return found;
}

// The file's bytes seen through one reusable buffer.
class Scanner {
public:
    explicit Scanner(Reader& file) : file_(file) {}

    // The first bytes of the file are read once, for every question about its start.
    bool Starts(std::string_view expected) {
        if (headLength_ < 0) {
            headLength_ = static_cast<int>(file_.ReadAt(0, head_, sizeof head_));
        }
        return expected.size() <= static_cast<std::size_t>(headLength_) &&
               std::memcmp(head_, expected.data(), expected.size()) == 0;
    }

    bool Prefix(std::string_view expected, std::uint64_t offset) {
        char at[32];
        return file_.ReadAt(offset, at, expected.size()) == expected.size() &&
               std::memcmp(at, expected.data(), expected.size()) == 0;
    }

    // 1-based position of the first signature lying wholly within [offset, offset+length),
    // counted from `offset`; 0 when there is none.
    std::uint64_t FindSignature(std::uint64_t offset, std::uint64_t length) {
        return FindIn(offset, length, SignatureText());
    }

    // The markers in the text of up to `length` bytes from `offset`. With `stopAtAny`
    // the search ends at the first marker of either kind; otherwise it goes on until a
    // Word marker is seen, since Word wins over Excel.
    Markers MarkersAt(std::uint64_t offset, std::uint64_t length, bool stopAtAny) {
        Markers found;
        const std::uint64_t end = std::min(offset + length, file_.Size());
        std::uint64_t at = offset;
        while (at < end) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, end - at));
            const std::size_t got = file_.ReadAt(at, Buffer(), want);
            if (got == 0) {
                break;
            }
            const char* begin = Buffer();
            const char* stop = begin + got;
            for (const char* hit = Find(begin, stop, kMarkerStem); hit != nullptr;
                 hit = Find(hit + 1, stop, kMarkerStem)) {
                AddMarkersAt(hit, stop, found);
                if (found.word || (stopAtAny && found.excel)) {
                    return found;
                }
            }
            if (got < want || at + got >= end) {
                break;
            }
            // Overlap so that a phrase cut by the chunk border is seen whole next time.
            at += got - (kLongestMarker - 1);
        }
        return found;
    }

    char* Buffer() {
        if (!buffer_) {
            buffer_.reset(new char[kChunk]);
        }
        return buffer_.get();
    }

private:
    std::uint64_t FindIn(std::uint64_t offset, std::uint64_t length, std::string_view needle) {
        const std::uint64_t end = std::min(offset + length, file_.Size());
        std::uint64_t at = offset;
        while (at + needle.size() <= end) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, end - at));
            const std::size_t got = file_.ReadAt(at, Buffer(), want);
            if (got < needle.size()) {
                return 0;
            }
            if (const char* hit = Find(Buffer(), Buffer() + got, needle)) {
                return at + static_cast<std::uint64_t>(hit - Buffer()) - offset + 1;
            }
            if (got < want) {
                return 0;
            }
            at += got - (needle.size() - 1);
        }
        return 0;
    }

    Reader& file_;
    std::unique_ptr<char[]> buffer_;
    char head_[24] = {};
    int headLength_ = -1;
};

// A document inside a file, from its first byte to the end of the file.
class FileRange : public kestrin::compound::ByteSource {
public:
    FileRange(Reader& file, std::uint64_t start) : file_(file), start_(start) {}
    std::uint64_t Size() const override { return file_.Size() - start_; }
    std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t count) override {
        return file_.ReadAt(start_ + offset, buffer, count);
    }

private:
    Reader& file_;
    std::uint64_t start_;
};

Text NamePart(const Text& path) {
    return path.substr(GetFolderPart(path).size());
}

Text RowFor(const Text& path, const Text& newName) {
    return path + Widen(kArrow) + newName;
}

void Announce(const Text& path, const Text& newName, ScanListener& listener) {
    BeepFound(listener);
    listener.DocumentFixed(RowFor(path, NamePart(newName)));
}

// Writes the bytes from `offset` to the end of the file as the new file `target`, whole or
// not at all.
bool WriteDocument(Reader& file, std::uint64_t offset, const Text& target, char* buffer) {
    kestrin::files::NewFile out;
    if (!out.Create(GetFolderPart(target))) {
        return false;
    }
    // Up to the size the file had when it was opened: a read that fails before it (a bad
    // sector, a file cut short meanwhile) must not pass for the end of the document.
    const std::uint64_t size = file.Size();
    for (std::uint64_t at = offset; at < size;) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, size - at));
        const std::size_t got = file.ReadAt(at, buffer, want);
        if (got == 0 || !out.Write(buffer, got)) {
            return false;
        }
        at += got;
    }
    return out.Commit(target);
}

// The structure check of a document: in the file written, or, on a dry run, where it lies.
std::string CheckDocument(const Text& written, Reader& source, std::uint64_t start, bool word,
                          bool dryRun) {
    const auto kind =
        word ? kestrin::compound::DocumentKind::Word : kestrin::compound::DocumentKind::Excel;
    if (dryRun) {
        FileRange range(source, start);
        return kestrin::compound::CheckStructure(range, kind);
    }
    Reader document;
    if (!document.Open(std::filesystem::path(written))) {
        return "the document cannot be opened again";
    }
    FileRange range(document, 0);
    return kestrin::compound::CheckStructure(range, kind);
}

Outcome Reported(const kestrin::RepairReport& report) {
    return report.check == kestrin::compound::kChecked ? Outcome::Repaired
                                                       : Outcome::RepairedFailedCheck;
}

// The cutter's own reading of a file.
Verdict DecideCut(const Text& path, Scanner& scan, std::uint64_t size, Verdict verdict) {
    if (RefusedByName(path)) {
        return verdict;
    }
    const std::uint64_t textLength = std::min(size, kLongestText);
    const std::uint64_t position = scan.FindSignature(0, textLength);
    if (position == 0 || (position > 1 && !scan.Starts("MZ"))) {
        return verdict;
    }
    const Markers found = scan.MarkersAt(position - 1, textLength, false);
    if (!found.Any()) {
        return verdict;
    }
    verdict.repair = position > 1 ? Verdict::Repair::Embedded : Verdict::Repair::Bare;
    verdict.word = found.word;
    verdict.start = position - 1;
    return verdict;
}

void Play(const ToneTable& tones, ScanListener& listener) {
    for (int i = 0; i < tones.count; ++i) {
        listener.Beep(tones.frequencies[i], kToneMilliseconds);
    }
}

} // namespace

bool HasWordMarker(std::string_view text) {
    return MarkersIn(text.data(), text.data() + text.size()).word;
}

bool HasExcelMarker(std::string_view text) {
    const char* end = text.data() + text.size();
    for (const char* at = Find(text.data(), end, kMarkerStem); at != nullptr;
         at = Find(at + 1, end, kMarkerStem)) {
        Markers found;
        AddMarkersAt(at, end, found);
        if (found.excel) {
            return true;
        }
    }
    return false;
}

std::uint8_t CheckInfectedFile(const Text& path, ScanListener& listener) {
    Reader file;
    if (!file.Open(std::filesystem::path(path))) {
        return 0;
    }
    return CheckInfectedFile(path, file, listener);
}

std::uint8_t CheckInfectedFile(const Text& path, Reader& file, ScanListener& listener) {
    const Verdict verdict = Decide(path, file, true);
    Carry(path, file, verdict, listener);
    return verdict.result;
}

Verdict Decide(const Text& path, Reader& file, bool resultNeeded) {
    Verdict verdict;
    const std::uint64_t size = file.Size();
    if (size < kWindowMargin + kShortestWindow) {
        return verdict; // no window at all
    }
    std::uint64_t window = size - kWindowMargin;
    if (window > kLongestText) {
        window = kWindowCap;
    }
    if (EndsWithNoCase(path, ".VIRUS") || EndsWithNoCase(path, ".MSI")) {
        return verdict;
    }
    Scanner scan(file);
    const bool executable = scan.Starts("MZ");
    const bool listedExtension = EndsWithAnyOf(path, kTestExtensions);
    const std::uint64_t textLength = std::min(size, kLongestText);

    std::uint64_t position = 0;
    if (executable) {
        position = scan.FindSignature(kWindowStart - 1, window);
    } else if (!listedExtension && window >= DocumentSignature.size() &&
               (resultNeeded || scan.Starts(SignatureText())) &&
               scan.Prefix(SignatureText(), kWindowStart - 1)) {
        // Without "MZ" only a signature at the window's first byte can lead anywhere, and
        // the cutter then moves the file only when it also begins with one.
        position = 1;
    }
    if (position == 0 || (position == 1 && listedExtension)) {
        return verdict;
    }
    // The marker text starts at the window-relative position, used as a file position.
    if (!scan.MarkersAt(position - 1, textLength, true).Any()) {
        return verdict;
    }
    verdict.result = position > 1 ? 1 : 2;
    return DecideCut(path, scan, size, verdict);
}

bool RefusedByName(const Text& name) {
    return EndsWithAnyOf(name, kCutterExtensions) || EndsWithNoCase(name, ".virus");
}

Outcome Carry(const Text& path, Reader& file, const Verdict& verdict, ScanListener& listener) {
    if (verdict.repair == Verdict::Repair::None) {
        return Outcome::Nothing;
    }
    const bool dryRun = listener.DryRun();
    const Text target = path + Widen(verdict.word ? ".doc" : ".xls");
    if (kestrin::files::NameTaken(target)) {
        return Outcome::NameTaken;
    }
    kestrin::RepairReport report;
    report.infected = path;
    report.document = target;
    if (verdict.repair == Verdict::Repair::Embedded) {
        report.kind =
            verdict.word ? kestrin::RepairReport::Kind::Doc : kestrin::RepairReport::Kind::Xls;
        report.bytes = file.Size() - verdict.start;
        if (!dryRun) {
            Scanner scan(file);
            if (!WriteDocument(file, verdict.start, target, scan.Buffer())) {
                return Outcome::Failed;
            }
            file.Close();
        }
        report.check = CheckDocument(target, file, verdict.start, verdict.word, dryRun);
        Announce(path, target, listener);
        if (!dryRun) {
            kestrin::files::RenameNoReplace(path, path + Widen(".VIRUS"));
        }
        listener.DocumentReported(report);
        if (!dryRun) {
            listener.DoEvents();
        }
        return Reported(report);
    }

    report.kind = kestrin::RepairReport::Kind::Bare;
    // Renamed before it is listed: a row always names a file that exists.
    if (!dryRun) {
        file.Close();
        if (!kestrin::files::RenameNoReplace(path, target)) {
            return Outcome::Failed;
        }
    }
    report.check = CheckDocument(target, file, 0, verdict.word, dryRun);
    file.Close();
    Announce(path, target, listener);
    listener.DocumentReported(report);
    return Reported(report);
}

bool CutDocument(const Text& path, ScanListener& listener) {
    Reader file;
    if (!file.Open(std::filesystem::path(path))) {
        return false;
    }
    Scanner scan(file);
    const Verdict verdict = DecideCut(path, scan, file.Size(), Verdict{});
    const Outcome outcome = Carry(path, file, verdict, listener);
    return outcome == Outcome::Repaired || outcome == Outcome::RepairedFailedCheck;
}

Text GetFolderPart(const Text& text) {
    const std::size_t last = text.rfind(kSeparator);
    return last == Text::npos ? Text() : text.substr(0, last + 1);
}

std::optional<Text> GetFixedName(const Text& row) {
    const Text arrow = Widen(kArrow);
    const std::size_t first = row.find(arrow);
    if (first == Text::npos) {
        return std::nullopt;
    }
    const std::size_t start = first + arrow.size();
    const std::size_t next = row.find(arrow, start);
    return row.substr(start, next == Text::npos ? Text::npos : next - start);
}

void BeepFound(ScanListener& listener) {
    Play(kFoundTones, listener);
}
void BeepDone(ScanListener& listener) {
    Play(kDoneTones, listener);
}

} // namespace mdSpliter
