// What kestrin-scan prints: the rows and summary a person reads, or one JSON object per
// line for a script.
#pragma once

#include "ScanListener.h"
#include "mdlCari.h"

#include <string>

namespace kestrin::report {

// A JSON string (quotes included) for a file name, whatever it holds. Valid UTF-8 (Linux) or
// UTF-16 (Windows) comes out as UTF-8; a byte that is not part of valid UTF-8 comes out as
// \udc80-\udcff and a lone surrogate as itself, escaped, so that nothing is dropped and
// Python's os.fsencode(json.loads(...)) gives the exact name back on Linux.
std::string JsonString(const Text& text);

// {"type":"repair","infected":...,"document":...,"kind":...,"bytes":...,"check":...}
std::string RepairLine(const RepairReport& repair);

// {"type":"summary","entries":...,"opened":...,"repairs":...,"failures":...,
//  "skipped_existing":...,"failed_check":...,"seconds":...,"dry_run":...}
std::string SummaryLine(const mdlCari::ScanTotals& totals, double seconds, bool dryRun);

// "N file(s) repaired." with ", M failed the structure check" before the full stop when
// M is not 0 (the dry-run forms say "would").
std::string SummaryText(const mdlCari::ScanTotals& totals, bool dryRun);

} // namespace kestrin::report
