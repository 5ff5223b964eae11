// The few file operations the engine needs, done the safe way on each system: reads that
// never block on a pipe or device, writes that never replace an existing name.
#pragma once

#include "ScanListener.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace kestrin::files {

// A regular file opened for reading. Anything else (folder, device, pipe, socket) fails
// to open without being read.
class Reader {
public:
    Reader() = default;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader();

    bool Open(const std::filesystem::path& path);
#ifndef _WIN32
    bool OpenAt(int folder, const char* name);
#endif
    std::uint64_t Size() const {
        return size_;
    }
    // Reads up to `count` bytes at `offset`; fewer at the end of the file, 0 on error.
    std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t count);
    // Windows refuses to rename a file that is open; close it first.
    void Close();

private:
#ifdef _WIN32
    std::ifstream stream_;
#else
    int fd_ = -1;
#endif
    std::uint64_t size_ = 0;
};

// One open directory search. Entries come in the order the file system gives them, with
// "." and ".." left out, and with their kind (and a file's size) known cheaply: on Linux
// from the listing and one stat relative to the open folder, as find does.
class Listing {
public:
    enum class Kind { File, Folder, Link, Other, Unknown };
    struct Entry {
        Text name;
        Kind kind = Kind::Unknown;
        std::uint64_t size = 0; // for files
    };

    Listing() = default;
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;
    ~Listing();

    bool Open(const Text& folder); // folder ends in a separator
    bool Next(Entry& entry);       // false at the end, or when the listing fails
    // Opens a file entry of this listing for reading.
    bool OpenFile(const Entry& entry, Reader& reader);

private:
    Text folder_;
#ifdef _WIN32
    std::filesystem::directory_iterator it_;
    bool first_ = true;
#else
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
    std::ofstream stream_;
#else
    int fd_ = -1;
#endif
};

// True when anything at all has this name, a dangling link included.
bool NameTaken(const Text& path);

// Renames `from` to `to` only when `to` does not exist; never replaces.
bool RenameNoReplace(const Text& from, const Text& to);

} // namespace kestrin::files
