// kestrin-scan's output forms: names as JSON strings whatever their bytes, the JSON lines,
// the summary text.
#include "Report.h"

#include <gtest/gtest.h>

namespace {

using namespace kestrin::report;

TEST(JsonNames, AnyBytesMakeAValidStringAndNoneIsDropped) {
    struct {
        const char* what;
        std::string name;
        std::string json;
    } cases[] = {
        {"plain", "plain.exe", R"("plain.exe")"},
        {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
        {"control characters", "t\tn\nr\rx\x01\x1f", R"("t\tn\nr\rx\u0001\u001f")"},
        {"DEL needs no escape", "a\x7f", "\"a\x7f\""},
        {"valid UTF-8 stays", "r\xc3\xa9sum\xc3\xa9 \xe6\x96\x87.exe",
         "\"r\xc3\xa9sum\xc3\xa9 \xe6\x96\x87.exe\""},
        {"four-byte UTF-8 stays", "\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf",
         "\"\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf\""},
        {"a Latin-1 byte", "caf\xe9.exe", R"("caf\udce9.exe")"},
        {"bytes that start nothing", "\x80\xbf\xff\xfe", R"("\udc80\udcbf\udcff\udcfe")"},
        {"overlong forms", "\xc0\x80\xc1\xbf\xe0\x80\x80",
         R"("\udcc0\udc80\udcc1\udcbf\udce0\udc80\udc80")"},
        {"an encoded surrogate", "\xed\xa0\x80", R"("\udced\udca0\udc80")"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")"},
        {"cut short at the end", "x\xe6\x96", R"("x\udce6\udc96")"},
        {"cut short before ASCII", "\xe6\x96x", R"("\udce6\udc96x")"},
        {"empty", "", R"("")"},
    };
    // The case's description is printed beside any mismatch.
    for (const auto& c : cases) {
        EXPECT_EQ(JsonString(c.name), c.json) << c.what;
    }
}

// Fields come out in a fixed order, and both paths go through the same escaping as JsonString.
TEST(JsonLines, RepairAndSummary) {
    kestrin::RepairReport repair;
    repair.infected = "/d/a\"b.exe";
    repair.document = "/d/a\"b.exe.xls";
    repair.kind = kestrin::RepairReport::Kind::Xls;
    repair.bytes = 123456;
    repair.check = "no Workbook or Book stream";
    EXPECT_EQ(RepairLine(repair),
              R"({"type":"repair","infected":"/d/a\"b.exe","document":"/d/a\"b.exe.xls",)"
              R"("kind":"xls","bytes":123456,"check":"no Workbook or Book stream"})");
    // Only the kind field changes between repair kinds; Bare is written as "bare".
    repair.kind = kestrin::RepairReport::Kind::Bare;
    EXPECT_NE(RepairLine(repair).find(R"("kind":"bare")"), std::string::npos);

    mdlCari::ScanTotals totals;
    totals.entries = 7;
    totals.opened = 5;
    totals.repairs = 4;
    totals.failures = 1;
    totals.nameTaken = 2;
    totals.failedCheck = 3;
    // nameTaken is written as skipped_existing, failedCheck as failed_check, and the seconds are
    // rounded to three places, 1.23456 to 1.235.
    EXPECT_EQ(SummaryLine(totals, 1.23456, true),
              R"({"type":"summary","entries":7,"opened":5,"repairs":4,"failures":1,)"
              R"("skipped_existing":2,"failed_check":3,"seconds":1.235,"dry_run":true})");
}

// Dry runs switch the wording to "would be", and the structure-check clause appears only when
// failedCheck is nonzero.
TEST(SummaryText, CountsFailedChecksOnlyWhenThereAreAny) {
    struct {
        std::uint64_t repairs, failedCheck;
        bool dryRun;
        const char* text;
    } cases[] = {
        {0, 0, false, "0 file(s) repaired."},
        {3, 0, false, "3 file(s) repaired."},
        {2, 1, false, "2 file(s) repaired, 1 failed the structure check."},
        {3, 0, true, "3 file(s) would be repaired."},
        {2, 2, true, "2 file(s) would be repaired, 2 would fail the structure check."},
    };
    for (const auto& c : cases) {
        mdlCari::ScanTotals totals;
        totals.repairs = c.repairs;
        totals.failedCheck = c.failedCheck;
        EXPECT_EQ(SummaryText(totals, c.dryRun), c.text);
    }
}

} // namespace
