/*
 * Opens each hive a command needs once, after judging from its header and from the disk whether
 * the command may use it, then backs up and writes the changed ones. Open keeps each Hive by path
 * in hives_ and adds to warnings_ anything that stops nothing. WriteChanged walks that same map,
 * so only hives opened through this session are ever written. Each hive is copied with
 * CopyToNewFile under a name that no existing file holds, stamped by BackupStamp, before it is
 * committed.
 */
#include "HiveSession.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace rescue {

namespace {

// Why a command that writes must leave this file alone, or empty. Root may write to a file
// without write permission, but a file or folder that nobody may write was made read-only
// on purpose (a read-only copy, or how a mount shows a read-only disk).
std::string WhyNotWritable(const fs::path& file) {
    // The disk is checked first, so a read-only mount is reported as such and not as a read-only
    // file.
    struct statvfs disk {};
    if (statvfs(file.c_str(), &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0) {
        return "is on a disk mounted read-only. Mount it read-write (ntfs-3g mounts a disk "
               "read-only when Windows was hibernated or shut down with fast start-up: start "
               "Windows and shut it down fully first)";
    }
    // The folder counts too, because the backup is created beside the hive.
    for (const fs::path& path : {file, file.parent_path()}) {
        struct stat info {};
        if (stat(path.c_str(), &info) != 0) {
            return "cannot be examined: " + std::string(std::strerror(errno));
        }
        // A file with every write bit cleared is refused even for root, for whom access alone
        // would succeed.
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
            access(path.c_str(), W_OK) != 0) {
            return path == file ? "is read-only" : "is in a read-only folder";
        }
    }
    return {};
}

} // namespace

Hive* HiveSession::Open(const fs::path& file, std::string& refusal) {
    // A second Open of the same path returns the kept hive without repeating the checks, so no
    // warning is added twice.
    const auto known = hives_.find(file);
    if (known != hives_.end()) {
        return known->second.get();
    }
    const HeaderCheck header = CheckHeader(file);
    if (header.state == HeaderState::NotAHive || header.state == HeaderState::Damaged) {
        refusal = file.string() + " " + header.detail + ".";
        return nullptr;
    }
    const bool writes = options_.changes && !options_.dryRun;
    // A dry run opens nothing for writing, but tells what the real run would refuse.
    const auto refuse = [&](const std::string& why) {
        // Returns true only when the reason must stop the command. In a dry run the same reason
        // becomes a warning, and in a command that only reads it is dropped.
        if (writes) {
            refusal = file.string() + " " + why;
            return true;
        }
        if (options_.changes) {
            warnings_.push_back(file.string() + " " + why +
                                " (without --dry-run, nothing "
                                "would be changed)");
        }
        return false;
    };
    if (options_.changes) {
        const std::string why = WhyNotWritable(file);
        if (!why.empty() && refuse(why + ".")) {
            return nullptr;
        }
    }
    // For a dirty hive without --force, a writing command is refused and a dry run gets the refuse
    // warning. A reading command falls through to the first warning below. With --force, only the
    // second warning is added.
    if (header.state == HeaderState::Dirty) {
        if (!options_.force &&
            refuse("was not closed cleanly: its transaction log holds changes that writing it "
                   "now would lose. Start Windows and shut it down once, or pass --force after "
                   "a backup of the disk.")) {
            return nullptr;
        }
        if (!options_.changes) {
            warnings_.push_back(file.string() + " was not closed cleanly: its transaction log "
                                                "may hold newer settings than these.");
        } else if (options_.force) {
            warnings_.push_back(file.string() + " was not closed cleanly: --force writes it "
                                                "anyway, and the changes in its transaction "
                                                "log are lost.");
        }
    }
    std::string error;
    std::unique_ptr<Hive> hive = Hive::Open(file, writes, error);
    if (!hive) {
        refusal = file.string() + " " + error + ".";
        return nullptr;
    }
    return hives_.emplace(file, std::move(hive)).first->second.get();
}

HiveSession::Written HiveSession::WriteChanged(const std::string& stamp) {
    Written written;
    // Hives are visited in path order, as the map keeps them, and any that are unchanged are
    // neither copied nor written.
    for (auto& [file, hive] : hives_) {
        if (!hive->Changed()) {
            continue;
        }
        std::string error;
        const fs::path backup = CopyToNewFile(file, file.string() + ".marrowby-" + stamp, error);
        // Without a backup the hive is left as it is, so a failed copy never costs the original.
        if (backup.empty()) {
            written.failures.push_back(file.string() + " was not changed: no backup (" + error +
                                       ")");
            continue;
        }
        // The backup stays listed even when the commit fails, since CopyToNewFile has already
        // created it.
        written.backups.push_back(backup);
        if (!hive->Commit(error)) {
            written.failures.push_back(file.string() + " was not changed: " + error);
        }
    }
    return written;
}

std::string BackupStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

fs::path CopyToNewFile(const fs::path& file, const fs::path& wanted, std::string& error) {
    const int in = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = std::strerror(errno);
        return {};
    }
    struct stat info {};
    fstat(in, &info);
    fs::path name = wanted;
    int out = -1;
    // O_EXCL never replaces an existing file. The loop tries `wanted`, then `wanted`-2, -3 and so
    // on, and stops at the first name it can create or at any error other than EEXIST.
    for (int n = 2; n < 1000; ++n) {
        // The copy takes only the hive's read and write permission bits, and the umask may clear
        // more.
        out = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 0666);
        if (out >= 0 || errno != EEXIST) {
            break;
        }
        name = wanted.string() + "-" + std::to_string(n);
    }
    if (out < 0) {
        error = "cannot create " + name.string() + ": " + std::strerror(errno);
        close(in);
        return {};
    }
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            ok = errno == EINTR;
            if (ok) {
                continue;
            }
            break;
        }
        // write may put fewer bytes than asked, so each block is written until all of it is out,
        // and EINTR retries.
        for (ssize_t done = 0; ok && done < got;) {
            const ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno != EINTR) {
                ok = false;
            } else if (put > 0) {
                done += put;
            }
        }
        if (!ok) {
            break;
        }
    }
    // The copy is flushed to the disk before the caller goes on to rewrite the hive.
    ok = ok && fsync(out) == 0;
    // errno is saved because close may change it, so the message names the failing read, write or
    // fsync.
    const int savedErrno = errno;
    close(out);
    close(in);
    if (!ok) {
        error = "cannot copy it to " + name.string() + ": " + std::strerror(savedErrno);
        // A partial copy is removed so it cannot pass for a backup.
        unlink(name.c_str());
        return {};
    }
    return name;
}

} // namespace rescue
