// kestrin-scan as a Windows console program: repairs a generated tree under Wine, names
// outside the code page included, and never replaces what exists.
#include <windows.h>

#include "CompoundFixture.h"
#include "TestFiles.h"
#include "UiDriver.h"
#include "win/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace fs = std::filesystem;

using testfiles::Bytes;
using testfiles::kSig;
using testfiles::Read;
using testfiles::Write;

namespace {

// Copies the path's UTF-8 form byte by byte into a plain std::string, so it can be searched for in
// the tool's output and streamed into failure messages.
std::string Utf8(const fs::path& path) {
    const auto u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

// exitCode stays 999 when the pipe or the process cannot be made, so any check expecting 0 or 2
// fails instead of passing by accident.
struct ScanRun {
    DWORD exitCode = 999;
    std::string out;
};

// Starts kestrin-scan.exe with `arguments` and collects what it writes.
ScanRun Scan(const std::wstring& arguments) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    win::UniqueHandle readEnd, writeEnd;
    ScanRun run;
    if (!CreatePipe(readEnd.Put(), writeEnd.Put(), &inherit, 0)) {
        return run;
    }
    // Only the write end is handed on: the read end stays with this process alone.
    SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0);
    win::StartOptions options;
    options.show = SW_HIDE;
    options.flags = CREATE_NO_WINDOW;
    options.inheritHandles = true;
    options.input = GetStdHandle(STD_INPUT_HANDLE);
    // Standard output and standard error share one pipe, so `out` holds both streams in the order
    // the tool wrote them.
    options.output = writeEnd.Get();
    options.error = writeEnd.Get();
    const win::ProcessInfo scan = win::StartCommandLine(
        ui::CommandLine(ui::Wide(TOOLKIT_PROGRAM_KESTRIN_SCAN)) + L" " + arguments, options);
    // The parent's own copy of the write end must be closed here, or ReadFile below would never
    // see the pipe end and the loop would block even after the child exits.
    writeEnd.Reset(); // the pipe ends when the child's copy closes
    if (scan.process) {
        char buffer[4096];
        DWORD got = 0;
        // Stops when ReadFile fails, which happens once every write end is closed and the pipe
        // breaks, or when it returns zero bytes.
        while (ReadFile(readEnd.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
            run.out.append(buffer, got);
        }
        // Waits at most 60 seconds; if the tool is still running then, GetExitCodeProcess reports
        // STILL_ACTIVE and the exit-code checks fail.
        WaitForSingleObject(scan.process.Get(), 60000);
        GetExitCodeProcess(scan.process.Get(), &run.exitCode);
    }
    return run;
}

// Names and contents of every file below `root`; compared with a short message on failure.
std::map<std::wstring, std::string> Snapshot(const fs::path& root) {
    std::map<std::wstring, std::string> files;
    // Keys are paths relative to `root` with backslash separators, such as
    // "sub\\deeper\\c.bin.doc", matching the expected maps; folders themselves are left out.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), root).wstring()] = Read(entry.path());
        }
    }
    return files;
}

// Checks both ways: each file on disk must be expected and hold the same bytes, and each expected
// file must exist.
void ExpectFiles(const fs::path& root, const std::map<std::wstring, std::string>& expected) {
    const auto actual = Snapshot(root);
    for (const auto& [name, bytes] : actual) {
        const auto it = expected.find(name);
        EXPECT_TRUE(it != expected.end()) << "unexpected file " << Utf8(name);
        // The end check keeps this from dereferencing `it` for an unexpected file, which the line
        // above has already reported.
        EXPECT_TRUE(it == expected.end() || it->second == bytes) << Utf8(name) << " differs";
    }
    for (const auto& [name, bytes] : expected) {
        EXPECT_TRUE(actual.count(name)) << "missing file " << Utf8(name);
    }
}

TEST(KestrinScanOnWindows, RepairsAGeneratedTree) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const fs::path root = fs::path(temp) / L"kestrin-tree";
    // Clears what an earlier, interrupted run may have left behind.
    fs::remove_all(root);

    // Mixes Latin, CJK and Cyrillic letters, so no single ANSI code page can hold the name.
    const std::wstring foreign = L"r\u00e9sum\u00e9 \u6587\u66f8 \u0436.exe";
    // Real compound documents behind the virus code; the bare one is filler and fails the
    // structure check.
    const std::string word = Bytes(30000, true, {}) + kestrin::testing::WordDocument().bytes;
    const std::string excel = Bytes(20000, true, {}) + kestrin::testing::ExcelWorkbook().bytes;
    const std::string bare =
        Bytes(20000, false, {{0, kSig}, {9999, kSig}, {500, "Microsoft Office Word Document"}});
    const std::string clean = Bytes(50000, true, {});
    Write(root / L"a.exe", word);
    Write(root / L"sub" / foreign, excel);
    Write(root / L"sub" / L"deeper" / L"c.bin", bare);
    Write(root / L"sub" / L"deeper" / L"clean.exe", clean);
    // taken.exe already has a .doc beside it, so it is skipped and both files keep their bytes;
    // kept.scr already has a .VIRUS, which keeps "older" while kept.scr.doc is still written.
    Write(root / L"taken.exe", word);
    Write(root / L"taken.exe.doc", "mine");
    Write(root / L"kept.scr", word);
    Write(root / L"kept.scr.VIRUS", "older");

    // A dry run changes nothing and only reports the counts the real run below must reach.
    const ScanRun dry = Scan(L"--dry-run \"" + root.wstring() + L"\"");
    EXPECT_EQ(dry.exitCode, 0u) << dry.out;
    EXPECT_NE(dry.out.find("4 file(s) would be repaired, 1 would fail the structure check."),
              std::string::npos)
        << dry.out;

    // The JSON line of the workbook: the name outside any code page comes as UTF-8.
    const ScanRun json = Scan(L"--dry-run --json --threads 2 \"" + root.wstring() + L"\"");
    // JSON escapes each backslash, so every separator in the root and below it appears doubled in
    // the expected line.
    std::string escapedRoot;
    for (const char c : Utf8(root)) {
        escapedRoot += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    const std::string infected = escapedRoot + "\\\\sub\\\\" + Utf8(foreign);
    // "bytes" is the size of the document alone, the workbook without its 20000 leading bytes.
    EXPECT_NE(json.out.find("{\"type\":\"repair\",\"infected\":\"" + infected +
                            "\",\"document\":\"" + infected + ".xls\",\"kind\":\"xls\",\"bytes\":" +
                            std::to_string(excel.size() - 20000) + ",\"check\":\"checked\"}\r\n"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find(R"("repairs":4,"failures":0,"skipped_existing":1,"failed_check":1,)"),
              std::string::npos)
        << json.out;

    const ScanRun run = Scan(L"\"" + root.wstring() + L"\"");
    EXPECT_EQ(run.exitCode, 0u) << run.out;
    const std::string rootText = Utf8(root);
    for (const std::string& row :
         {rootText + "\\a.exe => a.exe.doc", rootText + "\\kept.scr => kept.scr.doc",
          rootText + "\\sub\\" + Utf8(foreign) + " => " + Utf8(foreign + L".xls"),
          rootText + "\\sub\\deeper\\c.bin => c.bin.doc",
          std::string("4 file(s) repaired, 1 failed the structure check.")}) {
        EXPECT_NE(run.out.find(row), std::string::npos) << row << "\n" << run.out;
    }

    // a.exe and the workbook become .VIRUS plus the document; c.bin.doc keeps every byte of the
    // bare file; the clean and skipped files stay as they were.
    const std::map<std::wstring, std::string> expected = {
        {L"a.exe.VIRUS", word},
        {L"a.exe.doc", word.substr(30000)},
        {L"sub\\" + foreign + L".VIRUS", excel},
        {L"sub\\" + foreign + L".xls", excel.substr(20000)},
        {L"sub\\deeper\\c.bin.doc", bare},
        {L"sub\\deeper\\clean.exe", clean},
        {L"taken.exe", word},
        {L"taken.exe.doc", "mine"},
        {L"kept.scr", word},
        {L"kept.scr.VIRUS", "older"},
        {L"kept.scr.doc", word.substr(30000)},
    };
    ExpectFiles(root, expected);

    // A second run over the repaired tree finds nothing to do and must leave every file unchanged.
    const ScanRun again = Scan(L"\"" + root.wstring() + L"\"");
    EXPECT_NE(again.out.find("0 file(s) repaired."), std::string::npos) << again.out;
    ExpectFiles(root, expected);

    // A path that does not exist ends with exit code 2.
    const ScanRun missing = Scan(L"\"" + (root / L"nowhere").wstring() + L"\"");
    EXPECT_EQ(missing.exitCode, 2u);
    EXPECT_NE(missing.out.find("no such file or folder"), std::string::npos) << missing.out;
    // A name that is not valid UTF-16 (a lone surrogate) is still printed, not a crash.
    const std::wstring lone = std::wstring(L"lone") + wchar_t(0xD800);
    const ScanRun odd = Scan(L"\"" + (root / lone).wstring() + L"\"");
    EXPECT_EQ(odd.exitCode, 2u) << odd.out;
    EXPECT_NE(odd.out.find("lone\xEF\xBF\xBD: no such file or folder"), std::string::npos)
        << odd.out;
    fs::remove_all(root);
}

TEST(KestrinScanOnWindows, RelativePathStartingWithAWideCharacterIsAPath) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const fs::path root = fs::path(temp) / L"kestrin-relative";
    fs::remove_all(root);
    // U+4E2D ends in the byte of "-": it must not be read as an option.
    const std::wstring folder = L"\u4e2d\u6587";
    Write(root / folder / L"a.exe",
          Bytes(30000, true, {}) + kestrin::testing::WordDocument().bytes);
    // The child inherits this working directory, so `folder` is resolved relative to `root`.
    ASSERT_TRUE(SetCurrentDirectoryW(root.c_str()));
    const ScanRun run = Scan(folder);
    // Leaves `root` as the current directory before the checks, because Windows will not remove a
    // folder that is some process's current directory.
    SetCurrentDirectoryW(temp);
    EXPECT_EQ(run.exitCode, 0u) << run.out;
    // The console output ends its lines with CR LF.
    EXPECT_NE(run.out.find("1 file(s) repaired.\r\n"), std::string::npos) << run.out;
    EXPECT_TRUE(fs::exists(root / folder / L"a.exe.doc"));
    fs::remove_all(root);
}

} // namespace
