// Small generated files and folders for the engine's tests, and a listener that records
// what the engine shows.
#pragma once

#include "ScanListener.h"
#include "mdSpliter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace kestrin::testing {

namespace fs = std::filesystem;

// The engine's own signature bytes, so the tests place exactly what the engine looks for.
inline std::string Signature() {
    return {reinterpret_cast<const char*>(mdSpliter::DocumentSignature.data()),
            mdSpliter::DocumentSignature.size()};
}

struct Insert {
    std::size_t offset; // byte offset, 0-based
    std::string bytes;
};

// `size` bytes of filler that holds no "MZ", no signature byte and no marker, with "MZ"
// at the start when asked and the inserts written over it.
inline std::string MakeBytes(std::size_t size, bool mz, const std::vector<Insert>& inserts) {
    // Filler of lowercase letters only, so it holds no "MZ" and no signature byte. For example, i
    // = 0 gives 'a' and i = 1 gives 'h'.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    }
    // Files shorter than two bytes get no "MZ".
    if (mz && size >= 2) {
        bytes[0] = 'M';
        bytes[1] = 'Z';
    }
    // An insert may run past `size` and grow the string. The resize cuts it back, so the file
    // always has exactly `size` bytes.
    for (const Insert& insert : inserts) {
        bytes.replace(insert.offset, insert.bytes.size(), insert.bytes);
    }
    bytes.resize(size);
    return bytes;
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every regular file below `root` with its content, by path relative to `root`.
inline std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        // Links are left out, so a file reached through a link is not counted twice.
        if (it->is_regular_file() && !it->is_symlink()) {
            // Generic form: keys use "/" on every platform.
            files[fs::relative(it->path(), root).generic_string()] = ReadFile(it->path());
        }
    }
    return files;
}

class Recorder : public ScanListener {
public:
    bool ScanStopped() override { return stopped; }
    void ShowFolder(const Text& folder) override { folders.push_back(folder); }
    void ShowFile(const Text& name) override {
        files.push_back(name);
        // Runs the test's hook while the engine is mid-scan. Setting `stopped` here, for example,
        // halts the walk at this file.
        if (onFile) {
            onFile(name);
        }
    }
    void DocumentFixed(const Text& row) override { rows.push_back(row); }
    void DocumentReported(const RepairReport& report) override { reports.push_back(report); }
    void Beep(unsigned frequency, unsigned) override { tones.push_back(frequency); }
    bool DryRun() override { return dryRun; }

    bool stopped = false;
    bool dryRun = false;
    std::function<void(const Text&)> onFile;
    std::vector<Text> folders, files, rows;
    std::vector<RepairReport> reports;
    std::vector<unsigned> tones;
};

// A fresh folder per test, removed afterwards.
class TempTree : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kestrin-XXXXXX").string();
        // mkdtemp fills in the "XXXXXX" inside the pattern's own buffer, which becomes the root.
        // If it fails, the test stops here.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // Owner all, group and others read and enter, whatever the process's umask made of the new
        // folder.
        fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }
    void TearDown() override {
        std::error_code ec;
        for (auto& entry : fs::recursive_directory_iterator(root, ec)) {
            // Owner rights go back onto everything first, so remove_all can delete what a test
            // made unreadable. Errors are collected in `ec` and ignored.
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(root, ec);
    }
    Text Path(const std::string& relative) const { return (root / relative).native(); }
    Text Folder(const std::string& relative = "") const {
        // Ends in "/", the form in which the walk reports folders.
        return relative.empty() ? root.native() + "/" : (root / relative).native() + "/";
    }

    fs::path root;
};

} // namespace kestrin::testing
