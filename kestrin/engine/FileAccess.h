// The few file operations the engine needs, done the safe way on each system: reads that
// never block on a pipe or device, writes that never replace an existing name.
#pragma once

#include "ScanListener.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace kestrin::files {

// A regular file opened for reading. Anything else (folder, device, pipe, socket) fails
// to open without being read.
class Reader {
public:
    Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader();

    bool Open(const std::filesystem::path& path);
    std::uint64_t Size() const { return size_; }
    // Reads up to `count` bytes at `offset`; fewer at the end of the file, 0 on error.
    std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t count);
    // Windows refuses to rename a file that is open; close it first.
    void Close();

private:
    friend class Listing;
#ifdef _WIN32
    void* handle_;
#else
    bool OpenAt(int folder, const char* name);
    static constexpr std::size_t kSmallRead = 4096;
    int fd_ = -1;
    bool readingAhead_ = false;
#endif
    std::uint64_t size_ = 0;
};

// One folder's entries, read whole when it is opened (as find does), in the order the file
// system gives them, "." and ".." left out, each with its kind, and with its size where the
// listing carries it (Windows' find data; on Linux the listing gives the kind only). The
// folder stays open, so that its files are examined relative to it, from any thread.
class Listing {
public:
    enum class Kind { File, Folder, Link, Other, Unknown };
    struct Entry {
        Text name;
        Kind kind = Kind::Unknown;
        bool sized = false; // `size` is known
        std::uint64_t size = 0;
    };

    Listing() = default;
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;
    ~Listing();

    bool Open(const Text& folder); // folder ends in a separator; false when it cannot be listed
    const std::vector<Entry>& Entries() const { return entries_; }
    // Completes the kind and size of an entry that lacks its size; false when it cannot.
    bool Stat(Entry& entry) const;
    // Opens a file entry of this listing for reading.
    bool OpenFile(const Entry& entry, Reader& reader) const;

private:
    Text folder_;
    std::vector<Entry> entries_;
#ifndef _WIN32
    void* dir_ = nullptr; // DIR*
#endif
};

// A new file that did not exist before; removed again unless Commit() moved it into place.
class NewFile {
public:
    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile();

    // Creates a fresh temporary file in `folder`.
    bool Create(const Text& folder);
    bool Write(const char* data, std::size_t count);
    // Flushes, closes and gives the file the name `target`, which must not exist yet.
    bool Commit(const Text& target);

private:
    void Discard();

    Text path_;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// True when anything at all has this name, a dangling link included.
bool NameTaken(const Text& path);

// Renames `from` to `to` only when `to` does not exist; never replaces.
bool RenameNoReplace(const Text& from, const Text& to);

} // namespace kestrin::files
