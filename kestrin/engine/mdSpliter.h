// The infected-file test, the document cutter and the small text and signal routines
// they share.
#pragma once

#include "FileAccess.h"
#include "ScanListener.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace mdSpliter {

using kestrin::ScanListener;
using kestrin::Text;

// Byte counts and 1-based file positions of the test's search window.
inline constexpr std::uint64_t kWindowStart = 10000;  // file position of its first byte
inline constexpr std::uint64_t kWindowMargin = 10255; // window length = size - this
inline constexpr std::uint64_t kLongestText = 855035; // longest window and marker text
inline constexpr std::uint64_t kWindowCap = 844780;   // used when the length exceeds the above
inline constexpr std::uint64_t kShortestWindow = 2;   // shorter windows are not searched

// Compound-document header magic and its all-zero class id.
inline constexpr std::array<unsigned char, 24> DocumentSignature = {
    0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

bool HasWordMarker(std::string_view text);
bool HasExcelMarker(std::string_view text);

// 0 nothing to do, 1 executable with an embedded document, 2 bare document under a
// foreign extension; for 1 and 2 the file has been handed to CutDocument.
std::uint8_t CheckInfectedFile(const Text& path, ScanListener& listener);
// The same for a file the walk has already opened.
std::uint8_t CheckInfectedFile(const Text& path, kestrin::files::Reader& file,
                               ScanListener& listener);

// Repairs one file by its own rules; true once a file has its new name.
bool CutDocument(const Text& path, ScanListener& listener);

// What the test and then the cutter make of one opened file, before anything changes.
struct Verdict {
    enum class Repair { None, Embedded, Bare };
    std::uint8_t result = 0; // the test's result
    Repair repair = Repair::None;
    bool word = false;       // a Word document (.doc), else an Excel workbook (.xls)
    std::uint64_t start = 0; // byte offset of an embedded document
};

// Reads only. With `resultNeeded` false (the walk, which does not use the test's result)
// the reading stops as soon as no repair can follow, and `result` may stay 0.
Verdict Decide(const Text& path, kestrin::files::Reader& file, bool resultNeeded);

// True when the cutter refuses the name whatever the file holds: such a file needs no reading
// by the walk.
bool RefusedByName(const Text& name);

// What carrying out a verdict came to.
enum class Outcome {
    Nothing,             // no repair was due
    Repaired,            // listed (and, unless a dry run, done)
    RepairedFailedCheck, // the same, but the document's structure check found a fault
    NameTaken,           // the document's name exists already: left alone
    Failed,              // writing or renaming failed: nothing listed
};
Outcome Carry(const Text& path, kestrin::files::Reader& file, const Verdict& verdict,
              ScanListener& listener);

// The text up to and including its last separator; empty when it has none.
Text GetFolderPart(const Text& text);

// The part of a result row after " => " (up to a further one); none without it.
std::optional<Text> GetFixedName(const Text& row);

void BeepFound(ScanListener& listener);
void BeepDone(ScanListener& listener);

} // namespace mdSpliter
