// The hives one command works on: opened once each after the checks that make it safe,
// then, for a command that changes them, backed up and written.
#pragma once

#include "HiveFile.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rescue {

struct SessionOptions {
    bool changes = false; // the command changes hives
    bool dryRun = false;  // ... but only says what it would change
    bool force = false;   // write a hive that was not closed cleanly
};

class HiveSession {
public:
    explicit HiveSession(SessionOptions options) : options_(options) {}

    // The hive in `file`, or nullptr with `refusal` saying why it must not be used: not a
    // hive, damaged, and for a command that writes, on a read-only disk or not closed
    // cleanly (unless forced). Where the hive is only read (a listing, a dry run) the last
    // two are warnings instead.
    Hive* Open(const fs::path& file, std::string& refusal);

    // Things worth telling that stop nothing.
    const std::vector<std::string>& Warnings() const { return warnings_; }

    struct Written {
        std::vector<fs::path> backups;     // one for each hive written
        std::vector<std::string> failures; // a hive that could not be written, and why
    };
    // Copies every changed hive beside itself as NAME.marrowby-`stamp` (a number added when
    // that name is taken), then writes it. A hive whose copy fails is not written.
    Written WriteChanged(const std::string& stamp);

private:
    SessionOptions options_;
    std::map<fs::path, std::unique_ptr<Hive>> hives_;
    std::vector<std::string> warnings_;
};

// The time for backup names: YYYYMMDD-HHMMSS, local time.
std::string BackupStamp();

// Copies `file` to a new file `wanted` (or `wanted`-2, -3, ... when taken), flushed to the
// disk; the name made, or empty with `error` set.
fs::path CopyToNewFile(const fs::path& file, const fs::path& wanted, std::string& error);

} // namespace rescue
