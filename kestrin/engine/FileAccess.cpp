#include "FileAccess.h"

#include <atomic>
#include <chrono>
#include <string>
#include <system_error>

#ifdef _WIN32
// The engine stays free of <windows.h>; these two kernel32 calls are all it needs that
// the standard library does not offer: a rename that never replaces (the library's
// rename replaces) and the reparse-point attribute of junctions.
extern "C" {
__declspec(dllimport) int __stdcall MoveFileW(const wchar_t* existing, const wchar_t* target);
__declspec(dllimport) unsigned long __stdcall GetFileAttributesW(const wchar_t* name);
}
#else
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace kestrin::files {

namespace {

Text Widen(const std::string& ascii) {
    return Text(ascii.begin(), ascii.end());
}

// A name no other run or file is likely to hold; the create below refuses duplicates anyway.
Text TemporaryName(const Text& folder) {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    return folder +
           Widen(".kestrin-" + std::to_string(stamp) + "-" + std::to_string(counter++) + ".tmp");
}

} // namespace

#ifdef _WIN32

namespace {

// Symbolic links, junctions and other reparse points.
bool IsLink(const fs::directory_entry& entry) {
    constexpr unsigned long kInvalid = 0xFFFFFFFFul;
    constexpr unsigned long kReparsePoint = 0x400;
    const unsigned long attributes = GetFileAttributesW(entry.path().c_str());
    return attributes != kInvalid && (attributes & kReparsePoint) != 0;
}

} // namespace

Reader::~Reader() = default;

bool Reader::Open(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::is_regular_file(status)) {
        return false;
    }
    const auto size = fs::file_size(path, ec);
    if (ec) {
        return false;
    }
    stream_.open(path, std::ios::binary);
    size_ = size;
    return stream_.is_open();
}

std::size_t Reader::ReadAt(std::uint64_t offset, char* buffer, std::size_t count) {
    if (!stream_.is_open()) {
        return 0;
    }
    stream_.clear();
    stream_.seekg(static_cast<std::streamoff>(offset));
    if (!stream_) {
        return 0;
    }
    stream_.read(buffer, static_cast<std::streamsize>(count));
    return static_cast<std::size_t>(stream_.gcount());
}

void Reader::Close() {
    if (stream_.is_open()) {
        stream_.close();
    }
}

NewFile::~NewFile() {
    Discard();
}

bool NewFile::Create(const Text& folder) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        Text candidate = TemporaryName(folder);
        if (NameTaken(candidate)) {
            continue;
        }
        stream_.open(fs::path(candidate), std::ios::binary | std::ios::trunc);
        if (stream_.is_open()) {
            path_ = candidate;
            return true;
        }
        return false;
    }
    return false;
}

bool NewFile::Write(const char* data, std::size_t count) {
    stream_.write(data, static_cast<std::streamsize>(count));
    return static_cast<bool>(stream_);
}

bool NewFile::Commit(const Text& target) {
    stream_.flush();
    const bool written = static_cast<bool>(stream_);
    stream_.close();
    if (!written || stream_.fail() || !RenameNoReplace(path_, target)) {
        Discard();
        return false;
    }
    path_.clear();
    return true;
}

void NewFile::Discard() {
    if (stream_.is_open()) {
        stream_.close();
    }
    if (!path_.empty()) {
        std::error_code ec;
        fs::remove(fs::path(path_), ec);
        path_.clear();
    }
}

Listing::~Listing() = default;

bool Listing::Open(const Text& folder) {
    folder_ = folder;
    std::error_code ec;
    it_ = fs::directory_iterator(fs::path(folder), ec);
    return !ec;
}

bool Listing::Next(Entry& entry) {
    std::error_code ec;
    if (!first_) {
        it_.increment(ec);
    }
    first_ = false;
    if (ec || it_ == fs::directory_iterator()) {
        return false;
    }
    entry.name = it_->path().filename().native();
    entry.size = 0;
    const fs::file_status status = it_->status(ec);
    if (IsLink(*it_)) {
        entry.kind = Kind::Link;
    } else if (ec) {
        entry.kind = Kind::Unknown;
    } else if (fs::is_directory(status)) {
        entry.kind = Kind::Folder;
    } else if (fs::is_regular_file(status)) {
        entry.kind = Kind::File;
        entry.size = it_->file_size(ec);
        if (ec) {
            entry.kind = Kind::Unknown;
        }
    } else {
        entry.kind = Kind::Other;
    }
    return true;
}

bool Listing::OpenFile(const Entry& entry, Reader& reader) {
    return reader.Open(fs::path(folder_ + entry.name));
}

bool RenameNoReplace(const Text& from, const Text& to) {
    return MoveFileW(from.c_str(), to.c_str()) != 0;
}

#else

Reader::~Reader() {
    Close();
}

void Reader::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool Reader::Open(const fs::path& path) {
    return OpenAt(AT_FDCWD, path.c_str());
}

bool Reader::OpenAt(int folder, const char* name) {
    // Non-blocking, so that a pipe swapped in after the listing cannot hang the scan.
    fd_ = ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        return false;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
    return true;
}

std::size_t Reader::ReadAt(std::uint64_t offset, char* buffer, std::size_t count) {
    std::size_t done = 0;
    while (fd_ >= 0 && done < count) {
        const ssize_t got =
            ::pread(fd_, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

NewFile::~NewFile() {
    Discard();
}

bool NewFile::Create(const Text& folder) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        Text candidate = TemporaryName(folder);
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd_ >= 0) {
            path_ = candidate;
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

bool NewFile::Write(const char* data, std::size_t count) {
    while (count > 0) {
        const ssize_t put = ::write(fd_, data, count);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        data += put;
        count -= static_cast<std::size_t>(put);
    }
    return true;
}

bool NewFile::Commit(const Text& target) {
    // The document must be whole on disk before its name appears.
    const bool synced = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!synced || !closed || !RenameNoReplace(path_, target)) {
        Discard();
        return false;
    }
    path_.clear();
    return true;
}

void NewFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!path_.empty()) {
        ::unlink(path_.c_str());
        path_.clear();
    }
}

Listing::~Listing() {
    if (dir_ != nullptr) {
        ::closedir(static_cast<DIR*>(dir_));
    }
}

bool Listing::Open(const Text& folder) {
    folder_ = folder;
    dir_ = ::opendir(folder.c_str());
    return dir_ != nullptr;
}

bool Listing::Next(Entry& entry) {
    if (dir_ == nullptr) {
        return false;
    }
    DIR* dir = static_cast<DIR*>(dir_);
    for (;;) {
        const dirent* found = ::readdir(dir);
        if (found == nullptr) {
            return false;
        }
        if (std::strcmp(found->d_name, ".") == 0 || std::strcmp(found->d_name, "..") == 0) {
            continue;
        }
        entry.name = found->d_name;
        entry.size = 0;
        if (found->d_type == DT_DIR) {
            entry.kind = Kind::Folder;
            return true;
        }
        if (found->d_type == DT_LNK) {
            entry.kind = Kind::Link;
            return true;
        }
        if (found->d_type != DT_REG && found->d_type != DT_UNKNOWN) {
            entry.kind = Kind::Other;
            return true;
        }
        struct stat info {};
        if (::fstatat(::dirfd(dir), found->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            entry.kind = Kind::Unknown;
        } else if (S_ISREG(info.st_mode)) {
            entry.kind = Kind::File;
            entry.size = static_cast<std::uint64_t>(info.st_size);
        } else if (S_ISDIR(info.st_mode)) {
            entry.kind = Kind::Folder;
        } else if (S_ISLNK(info.st_mode)) {
            entry.kind = Kind::Link;
        } else {
            entry.kind = Kind::Other;
        }
        return true;
    }
}

bool Listing::OpenFile(const Entry& entry, Reader& reader) {
    return dir_ != nullptr && reader.OpenAt(::dirfd(static_cast<DIR*>(dir_)), entry.name.c_str());
}

bool RenameNoReplace(const Text& from, const Text& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return false;
    }
    // File systems without the no-replace flag: a hard link fails on an existing name.
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0) {
            return true;
        }
        ::unlink(to.c_str());
        return false;
    }
    if (errno == EEXIST) {
        return false;
    }
    // Neither (FAT and the like): the narrowest check left.
    if (NameTaken(to)) {
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

#endif

bool NameTaken(const Text& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(fs::path(path), ec);
    // An error other than "not found" (no access, say) also counts as taken: never guess.
    return status.type() != fs::file_type::not_found;
}

} // namespace kestrin::files
