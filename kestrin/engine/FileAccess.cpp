/*
 * Gives the scan its file-system access, with a Windows body and a POSIX body behind the same
 * classes. Reader reads a regular file at given offsets. Listing lists one folder and opens its
 * entries into a Reader. NewFile writes a document under a temporary name in the target folder and
 * moves it to its final name only at Commit, through RenameNoReplace, which refuses a target that
 * already exists. Until Commit succeeds, Discard or the destructor removes the temporary file.
 * Folder texts are joined to names by plain concatenation, so they are expected to end with their
 * separator.
 */
#include "FileAccess.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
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
    // The steady-clock stamp and the process-wide atomic counter make each call's name differ,
    // e.g. ".kestrin-123456789-0.tmp" in the given folder.
    return folder +
           Widen(".kestrin-" + std::to_string(stamp) + "-" + std::to_string(counter++) + ".tmp");
}

} // namespace

#ifdef _WIN32

Reader::Reader() : handle_(INVALID_HANDLE_VALUE) {}

Reader::~Reader() {
    Close();
}

bool Reader::Open(const fs::path& path) {
    Close();
    // Shared for everything, so that the scan never stands in another program's way.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false; // folders too: they open only with backup semantics
    }
    LARGE_INTEGER size{};
    // A name such as NUL or COM1 opens a device wherever it stands.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
        CloseHandle(file);
        return false;
    }
    handle_ = file;
    size_ = static_cast<std::uint64_t>(size.QuadPart);
    return true;
}

std::size_t Reader::ReadAt(std::uint64_t offset, char* buffer, std::size_t count) {
    std::size_t done = 0;
    while (handle_ != INVALID_HANDLE_VALUE && done < count) {
        // An OVERLAPPED offset on a handle opened without overlapped I/O reads synchronously at
        // that position, so ReadAt never depends on a file pointer.
        OVERLAPPED at{};
        const std::uint64_t where = offset + done;
        at.Offset = static_cast<DWORD>(where);
        at.OffsetHigh = static_cast<DWORD>(where >> 32);
        // ReadFile takes a DWORD count, so reads go in pieces of at most 1 GiB. A read of 0 bytes
        // means the end of the file, and the short total is returned.
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(handle_, buffer + done, want, &got, &at) || got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

void Reader::Close() {
    if (handle_ != INVALID_HANDLE_VALUE) {
        CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
}

NewFile::~NewFile() {
    Discard();
}

bool NewFile::Create(const Text& folder) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        Text candidate = TemporaryName(folder);
        // CREATE_NEW refuses an existing name, and sharing 0 keeps other opens out until Commit or
        // Discard closes the handle.
        HANDLE file = CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            handle_ = file;
            path_ = candidate;
            return true;
        }
        // Only a name clash is retried, with a fresh name, up to eight times in all; any other
        // error ends Create at once.
        if (GetLastError() != ERROR_FILE_EXISTS) {
            return false;
        }
    }
    return false;
}

bool NewFile::Write(const char* data, std::size_t count) {
    while (count > 0) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
        DWORD put = 0;
        if (!WriteFile(static_cast<HANDLE>(handle_), data, want, &put, nullptr) || put == 0) {
            return false;
        }
        data += put;
        count -= put;
    }
    return true;
}

bool NewFile::Commit(const Text& target) {
    // The document must be whole on disk before its name appears.
    const bool flushed = FlushFileBuffers(static_cast<HANDLE>(handle_)) != 0;
    const bool closed = CloseHandle(static_cast<HANDLE>(handle_)) != 0;
    handle_ = nullptr;
    // Whichever step fails, Discard deletes the temporary file; handle_ is already null, so the
    // handle is not closed twice.
    if (!flushed || !closed || !RenameNoReplace(path_, target)) {
        Discard();
        return false;
    }
    // Clearing path_ stops the destructor's Discard from deleting the document under its new name.
    path_.clear();
    return true;
}

void NewFile::Discard() {
    if (handle_ != nullptr) {
        CloseHandle(static_cast<HANDLE>(handle_));
        handle_ = nullptr;
    }
    if (!path_.empty()) {
        DeleteFileW(path_.c_str());
        path_.clear();
    }
}

Listing::~Listing() = default;

bool Listing::Open(const Text& folder) {
    folder_ = folder;
    entries_.clear();
    WIN32_FIND_DATAW data{};
    // folder + L"*" lists everything in the folder. FindExInfoBasic leaves out short names, and
    // the large fetch asks for bigger batches.
    HANDLE search = FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &data,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    do {
        const std::wstring_view name(data.cFileName);
        if (name == L"." || name == L"..") {
            continue;
        }
        Entry entry;
        entry.name = Text(name);
        // Symbolic links, junctions and other reparse points are links here.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            entry.kind = Kind::Link;
        } else if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            entry.kind = Kind::Folder;
        } else {
            entry.kind = Kind::File;
            entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
            entry.sized = true;
        }
        entries_.push_back(std::move(entry));
    } while (FindNextFileW(search, &data));
    // The search handle is closed before returning, so a Windows Listing holds nothing open and
    // its destructor has nothing to release.
    FindClose(search);
    return true;
}

// Sizes come only from the listing, so this just reports whether one was set: true for files,
// false for folders and links.
bool Listing::Stat(Entry& entry) const {
    return entry.sized;
}

bool Listing::OpenFile(const Entry& entry, Reader& reader) const {
    return reader.Open(fs::path(folder_ + entry.name));
}

bool RenameNoReplace(const Text& from, const Text& to) {
    // MoveFileW without MOVEFILE_REPLACE_EXISTING fails when to already exists, which gives the
    // no-replace rule.
    return MoveFileW(from.c_str(), to.c_str()) != 0;
}

#else

Reader::Reader() = default;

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
    Close();
    // Non-blocking, so that a pipe swapped in after the listing cannot hang the scan.
    fd_ = ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        return false;
    }
    struct stat info {};
    // The type is checked on the opened descriptor, so it holds for the object actually read;
    // folders, devices and pipes are closed and refused.
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        Close();
        return false;
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
    // Most files opened need their first bytes only: without this the kernel reads ahead
    // 128 KiB of each from a cold disk, for nothing.
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_RANDOM);
    readingAhead_ = false;
    return true;
}

std::size_t Reader::ReadAt(std::uint64_t offset, char* buffer, std::size_t count) {
    // The first read larger than kSmallRead turns normal read-ahead back on for the rest of this
    // open. OpenAt resets the flag for the next file.
    if (count > kSmallRead && !readingAhead_ && fd_ >= 0) {
        // A search through a window: now reading ahead pays.
        ::posix_fadvise(fd_, 0, 0, POSIX_FADV_NORMAL);
        readingAhead_ = true;
    }
    std::size_t done = 0;
    while (fd_ >= 0 && done < count) {
        const ssize_t got =
            ::pread(fd_, buffer + done, count - done, static_cast<off_t>(offset + done));
        // An interrupted read is retried. A result of 0 means the end of the file and any other
        // negative result an error; both end the loop with what was read so far.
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
        // O_EXCL refuses an existing name and O_NOFOLLOW a link in the last component; the umask
        // trims the 0666 mode.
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
        // write may put fewer bytes than asked; the loop goes on from where it stopped and retries
        // after EINTR.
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

namespace {

Listing::Kind KindOf(mode_t mode) {
    if (S_ISREG(mode)) {
        return Listing::Kind::File;
    }
    if (S_ISDIR(mode)) {
        return Listing::Kind::Folder;
    }
    return S_ISLNK(mode) ? Listing::Kind::Link : Listing::Kind::Other;
}

} // namespace

Listing::~Listing() {
    if (dir_ != nullptr) {
        ::closedir(static_cast<DIR*>(dir_));
    }
}

bool Listing::Open(const Text& folder) {
    folder_ = folder;
    entries_.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return false;
    }
    // The stream stays open for the Listing's lifetime, because Stat and OpenFile work relative to
    // its descriptor, so they keep to this folder even if its path changes later.
    dir_ = dir;
    errno = 0;
    for (const dirent* found = ::readdir(dir); found != nullptr; found = ::readdir(dir)) {
        if (std::strcmp(found->d_name, ".") == 0 || std::strcmp(found->d_name, "..") == 0) {
            continue;
        }
        Entry entry;
        entry.name = found->d_name;
        switch (found->d_type) {
        case DT_REG:
            entry.kind = Kind::File; // its size waits until it is needed
            break;
        case DT_DIR:
            entry.kind = Kind::Folder;
            break;
        case DT_LNK:
            entry.kind = Kind::Link;
            break;
        case DT_UNKNOWN:
            // File systems that give no kind in the listing: the walk needs it now.
            Stat(entry);
            break;
        default:
            entry.kind = Kind::Other;
            break;
        }
        entries_.push_back(std::move(entry));
    }
    return true;
}

bool Listing::Stat(Entry& entry) const {
    struct stat info {};
    // AT_SYMLINK_NOFOLLOW reports a link as a link rather than as its target. A failure marks the
    // entry Unknown and leaves it unsized.
    if (dir_ == nullptr || ::fstatat(::dirfd(static_cast<DIR*>(dir_)), entry.name.c_str(), &info,
                                     AT_SYMLINK_NOFOLLOW) != 0) {
        entry.kind = Kind::Unknown;
        return false;
    }
    entry.kind = KindOf(info.st_mode);
    entry.size = static_cast<std::uint64_t>(info.st_size);
    entry.sized = true;
    return true;
}

bool Listing::OpenFile(const Entry& entry, Reader& reader) const {
    // Opens the entry relative to the listed folder's descriptor; without a successful Open there
    // is none, and the result is false.
    return dir_ != nullptr && reader.OpenAt(::dirfd(static_cast<DIR*>(dir_)), entry.name.c_str());
}

bool RenameNoReplace(const Text& from, const Text& to) {
    // RENAME_NOREPLACE has the kernel refuse an existing target in one step. EINVAL, ENOSYS and
    // EOPNOTSUPP mean the flag or the call is unsupported, so the fallbacks below are tried; any
    // other error is final.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return false;
    }
    // File systems without the no-replace flag: a hard link fails on an existing name.
    if (::link(from.c_str(), to.c_str()) == 0) {
        // The document now has two names. If the old name cannot be removed, the new one is
        // removed again, so the target stays free and from still holds the file.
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
    // symlink_status does not follow a link, so a link that points nowhere still counts as taken.
    const fs::file_status status = fs::symlink_status(fs::path(path), ec);
    // An error other than "not found" (no access, say) also counts as taken: never guess.
    return status.type() != fs::file_type::not_found;
}

} // namespace kestrin::files
