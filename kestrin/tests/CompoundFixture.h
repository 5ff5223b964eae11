// Small compound documents (the container of .doc and .xls files), made byte by byte for
// the tests and the fuzz target: a header, one FAT sector, a directory and a few streams,
// each stream at least 4096 bytes so that all of them live in ordinary sectors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrin::testing {

struct CompoundStream {
    std::string name;  // ASCII
    std::string bytes; // 4096 bytes or more
};

struct CompoundLayout {
    unsigned sectorShift = 9; // 9: 512-byte sectors (version 3), 12: 4096 (version 4)
    std::vector<CompoundStream> streams;
    bool fatAtEnd = false;     // the FAT sector after the streams instead of first
    unsigned extraEntries = 0; // unused directory entries, to make the directory longer
};

// Where things landed, for tests that damage them.
struct CompoundFile {
    std::string bytes;
    std::uint32_t fatSector = 0;
    std::vector<std::uint32_t> directorySectors;
    std::size_t sectorSize = 512;

    std::size_t OffsetOf(std::uint32_t sector) const { return (sector + 1) * sectorSize; }
    void Put32(std::size_t offset, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    }
    // Points the FAT's link of `sector` at `next`.
    void Link(std::uint32_t sector, std::uint32_t next) {
        Put32(OffsetOf(fatSector) + std::size_t{4} * sector, next);
    }
};

inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
inline constexpr std::uint32_t kFatMark = 0xFFFFFFFD;

inline CompoundFile MakeCompound(const CompoundLayout& layout) {
    CompoundFile file;
    file.sectorSize = std::size_t{1} << layout.sectorShift;
    const std::size_t ss = file.sectorSize;
    const std::size_t perSector = ss / 128;
    const std::size_t entries = 1 + layout.streams.size() + layout.extraEntries;
    const std::size_t dirCount = (entries + perSector - 1) / perSector;

    std::uint32_t next = 0;
    if (!layout.fatAtEnd) {
        file.fatSector = next++;
    }
    for (std::size_t i = 0; i < dirCount; ++i) {
        file.directorySectors.push_back(next++);
    }
    std::vector<std::uint32_t> firstOf;
    std::vector<std::size_t> countOf;
    for (const CompoundStream& stream : layout.streams) {
        firstOf.push_back(next);
        countOf.push_back((stream.bytes.size() + ss - 1) / ss);
        next += static_cast<std::uint32_t>(countOf.back());
    }
    if (layout.fatAtEnd) {
        file.fatSector = next++;
    }
    const std::uint32_t total = next;

    file.bytes.assign((total + 1) * ss, '\0');
    const auto put16 = [&](std::size_t at, unsigned v) {
        file.bytes[at] = static_cast<char>(v & 0xFF);
        file.bytes[at + 1] = static_cast<char>(v >> 8);
    };
    const std::string magic = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    file.bytes.replace(0, magic.size(), magic);
    put16(24, 0x3E);
    put16(26, layout.sectorShift == 12 ? 4 : 3);
    put16(28, 0xFFFE);
    put16(30, layout.sectorShift);
    put16(32, 6);
    file.Put32(40, layout.sectorShift == 12 ? static_cast<std::uint32_t>(dirCount) : 0);
    file.Put32(44, 1);
    file.Put32(48, file.directorySectors.front());
    file.Put32(56, 4096);
    file.Put32(60, kEndOfChain);
    file.Put32(64, 0);
    file.Put32(68, kEndOfChain);
    file.Put32(72, 0);
    for (int i = 0; i < 109; ++i) {
        file.Put32(76 + 4 * i, i == 0 ? file.fatSector : kFreeSector);
    }

    for (std::uint32_t s = 0; s < ss / 4; ++s) {
        file.Link(s, kFreeSector);
    }
    file.Link(file.fatSector, kFatMark);
    for (std::size_t i = 0; i < dirCount; ++i) {
        file.Link(file.directorySectors[i],
                  i + 1 < dirCount ? file.directorySectors[i + 1] : kEndOfChain);
    }
    for (std::size_t k = 0; k < layout.streams.size(); ++k) {
        for (std::size_t i = 0; i < countOf[k]; ++i) {
            const std::uint32_t s = firstOf[k] + static_cast<std::uint32_t>(i);
            file.Link(s, i + 1 < countOf[k] ? s + 1 : kEndOfChain);
        }
        file.bytes.replace(file.OffsetOf(firstOf[k]), layout.streams[k].bytes.size(),
                           layout.streams[k].bytes);
    }

    // Directory: the root, then one entry per stream, then the unused ones.
    const auto entryAt = [&](std::size_t index) {
        return file.OffsetOf(file.directorySectors[index / perSector]) + 128 * (index % perSector);
    };
    const auto writeEntry = [&](std::size_t index, const std::string& name, int type,
                                std::uint32_t start, std::uint64_t size) {
        const std::size_t at = entryAt(index);
        for (std::size_t i = 0; i < name.size(); ++i) {
            put16(at + 2 * i, static_cast<unsigned char>(name[i]));
        }
        put16(at + 64, static_cast<unsigned>((name.size() + 1) * 2));
        file.bytes[at + 66] = static_cast<char>(type);
        file.bytes[at + 67] = 1; // black
        file.Put32(at + 68, kFreeSector);
        file.Put32(at + 72, index + 1 < 1 + layout.streams.size()
                                ? static_cast<std::uint32_t>(index + 1)
                                : kFreeSector);
        file.Put32(at + 76, type == 5 && !layout.streams.empty() ? 1 : kFreeSector);
        file.Put32(at + 116, start);
        file.Put32(at + 120, static_cast<std::uint32_t>(size));
    };
    writeEntry(0, "Root Entry", 5, kEndOfChain, 0);
    for (std::size_t k = 0; k < layout.streams.size(); ++k) {
        writeEntry(k + 1, layout.streams[k].name, 2, firstOf[k], layout.streams[k].bytes.size());
    }
    for (std::size_t i = 1 + layout.streams.size(); i < entries; ++i) {
        const std::size_t at = entryAt(i);
        file.Put32(at + 68, kFreeSector);
        file.Put32(at + 72, kFreeSector);
        file.Put32(at + 76, kFreeSector);
    }
    return file;
}

// A stream of `size` bytes of text with `marker` in it (the engine looks for the markers
// inside the document).
inline std::string StreamText(std::size_t size, const std::string& marker = "") {
    std::string bytes(size, ' ');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>('a' + (i * 11 + i / 23) % 26);
    }
    bytes.replace(100, marker.size(), marker);
    return bytes;
}

inline CompoundFile WordDocument() {
    CompoundLayout layout;
    layout.streams = {{"WordDocument", StreamText(4096, "Microsoft Word")},
                      {"1Table", StreamText(4096)}};
    return MakeCompound(layout);
}

inline CompoundFile ExcelWorkbook(const std::string& streamName = "Workbook") {
    CompoundLayout layout;
    layout.streams = {{streamName, StreamText(5000, "Microsoft Excel")}};
    return MakeCompound(layout);
}

} // namespace kestrin::testing
