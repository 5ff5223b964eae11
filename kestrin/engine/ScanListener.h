// What the engine does to the outside world goes through this listener: the window, the
// command-line tool and the tests each implement it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace kestrin {

// File names as the file system has them (wide on Windows).
using Text = std::filesystem::path::string_type;
using Char = std::filesystem::path::value_type;

// One repair, told after its row: for reports a script reads.
struct RepairReport {
    enum class Kind { Doc, Xls, Bare };
    Text infected;           // the file as it was found
    Text document;           // the file that holds the document now
    Kind kind = Kind::Doc;   // written out of an executable as .doc or .xls, or renamed
    std::uint64_t bytes = 0; // written (a bare document is renamed: 0); a dry run: would be
    std::string check;       // "checked", or the first thing in its structure that does not hold
};

class ScanListener {
public:
    virtual ~ScanListener() = default;

    // The stop flag, read by the walk before every entry.
    virtual bool ScanStopped() = 0;
    // The folder being walked (ends in a separator) and the entry being tested.
    virtual void ShowFolder(const Text& folder) { (void)folder; }
    virtual void ShowFile(const Text& name) { (void)name; }
    // Lets waiting window events run; handlers may run nested here.
    virtual void DoEvents() {}
    // One repaired file: raise the counter and list the row "path => new name".
    virtual void DocumentFixed(const Text& row) = 0;
    // The same repair in detail, right after its row.
    virtual void DocumentReported(const RepairReport& report) { (void)report; }
    virtual void Beep(unsigned frequency, unsigned milliseconds) {
        (void)frequency;
        (void)milliseconds;
    }
    // True: report what would be repaired, change nothing on disk.
    virtual bool DryRun() { return false; }
};

} // namespace kestrin
