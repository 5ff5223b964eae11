/*
 * Checks a compound document's structure read-only through a ByteSource and returns kChecked, or a
 * sentence naming the first problem found. Checker::Run first validates the header fields.
 * CollectFat then gathers the FAT's sector numbers from the header and the DIFAT chain into fat_.
 * FollowDirectory proves that the directory chain stays inside the file and ends without looping.
 * FindEntries then walks that same chain again, looking for the root entry and the kind's main
 * stream. Both directory walks get their links from Next, which reads FAT sectors on demand and
 * keeps one cached. The order matters: FindEntries relies on FollowDirectory's checks and makes
 * none of its own.
 */
#include "CompoundCheck.h"

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace kestrin::compound {

namespace {

constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kHeaderFatSlots = 109; // FAT sector numbers held by the header itself
constexpr std::size_t kEntrySize = 128;      // one directory entry
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kLastRegular = 0xFFFFFFFA; // higher values are markers, not sectors
constexpr unsigned char kMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Values of an entry's type byte, at offset 66: the root storage and a stream.
constexpr unsigned char kRootStorage = 5;
constexpr unsigned char kStream = 2;

std::uint32_t Le32(const unsigned char* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

std::uint16_t Le16(const unsigned char* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

std::string Num(std::uint64_t value) {
    return std::to_string(value);
}

// Entry names are UTF-16 and compared without regard to ASCII case, as the format does.
bool NameIs(const unsigned char* entry, std::string_view wanted) {
    // The length field counts bytes including the terminator, so "Book" can match only when it
    // holds (4 + 1) * 2 = 10. Units are then compared one by one, folding only a-z.
    const std::uint16_t bytes = Le16(entry + 64); // with the terminating zero
    if (bytes != (wanted.size() + 1) * 2) {
        return false;
    }
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const std::uint16_t c = Le16(entry + 2 * i);
        const auto fold = [](std::uint32_t x) { return (x >= 'a' && x <= 'z') ? x - 32 : x; };
        if (fold(c) != fold(static_cast<unsigned char>(wanted[i]))) {
            return false;
        }
    }
    return true;
}

class Checker {
public:
    Checker(ByteSource& bytes, DocumentKind kind) : bytes_(bytes), kind_(kind) {}

    std::string Run() {
        if (bytes_.Size() < kHeaderSize || !Read(0, header_.data(), kHeaderSize)) {
            return "shorter than a compound-file header";
        }
        const unsigned char* h = header_.data();
        if (std::memcmp(h, kMagic, sizeof kMagic) != 0) {
            return "no compound-file signature";
        }
        if (Le16(h + 28) != 0xFFFE) {
            return "byte order is not little-endian";
        }
        const std::uint16_t shift = Le16(h + 30);
        // Only shifts 9 and 12 pass, so sectorSize_ is 512 or 4096, and every sector offset below
        // is a multiple of it.
        if (shift != 9 && shift != 12) {
            return "sector size 2^" + Num(shift) + " is neither 512 nor 4096";
        }
        sectorSize_ = std::size_t{1} << shift;
        if (bytes_.Size() < sectorSize_) {
            return "shorter than its header sector";
        }
        // Counts whole sectors after the header sector, rounding down. A 5120-byte file with
        // 512-byte sectors holds (5120 - 512) / 512 = 9, numbered 0 to 8; a trailing partial
        // sector is not counted.
        sectors_ = (bytes_.Size() - sectorSize_) / sectorSize_;
        fatSectors_ = Le32(h + 44);
        const struct {
            const char* what;
            std::uint32_t count;
        } counts[] = {
            {"FAT", fatSectors_},
            {"directory", Le32(h + 40)},
            {"mini-FAT", Le32(h + 64)},
            {"DIFAT", Le32(h + 72)},
        };
        for (const auto& c : counts) {
            if (c.count > sectors_) {
                return "header counts " + Num(c.count) + " " + c.what +
                       " sectors, the file holds " + Num(sectors_);
            }
        }
        if (fatSectors_ == 0) {
            return "header counts no FAT sector";
        }
        if (std::string problem = CollectFat(); !problem.empty()) {
            return problem;
        }
        if (std::string problem = FollowDirectory(); !problem.empty()) {
            return problem;
        }
        return FindEntries();
    }

private:
    bool Read(std::uint64_t offset, unsigned char* into, std::size_t count) {
        return bytes_.ReadAt(offset, reinterpret_cast<char*>(into), count) == count;
    }

    // Sector n starts one sector further than its number because the header fills the first slot:
    // with 512-byte sectors, sector 0 is at 512 and sector 3 at 2048.
    std::uint64_t OffsetOf(std::uint32_t sector) const {
        return (static_cast<std::uint64_t>(sector) + 1) * sectorSize_;
    }

    bool Inside(std::uint32_t sector) const { return sector <= kLastRegular && sector < sectors_; }

    // The places of all FAT sectors: the header's own list, then the DIFAT chain.
    std::string CollectFat() {
        fat_.reserve(fatSectors_);
        // The header holds up to 109 FAT sector numbers from offset 76; only as many as
        // fatSectors_ are taken.
        for (std::size_t i = 0; i < kHeaderFatSlots && fat_.size() < fatSectors_; ++i) {
            fat_.push_back(Le32(header_.data() + 76 + 4 * i));
        }
        // With 512-byte sectors, a DIFAT sector gives 127 FAT sector numbers and its 128th slot
        // names the next DIFAT sector. With 4096-byte sectors, it gives 1023 and the 1024th slot
        // links on.
        const std::size_t perSector = sectorSize_ / 4 - 1; // the last slot links on
        std::vector<unsigned char> block(sectorSize_);
        std::uint32_t next = Le32(header_.data() + 68);
        for (std::uint64_t seen = 0; fat_.size() < fatSectors_; ++seen) {
            // seen caps the walk at the file's sector count, so a DIFAT chain that loops still
            // ends here.
            if (!Inside(next) || seen >= sectors_) {
                return "FAT sector " + Num(fat_.size()) + " is missing: the DIFAT chain ends";
            }
            if (!Read(OffsetOf(next), block.data(), sectorSize_)) {
                return "DIFAT sector " + Num(next) + " cannot be read";
            }
            for (std::size_t i = 0; i < perSector && fat_.size() < fatSectors_; ++i) {
                fat_.push_back(Le32(block.data() + 4 * i));
            }
            next = Le32(block.data() + 4 * perSector);
        }
        for (std::size_t i = 0; i < fat_.size(); ++i) {
            if (!Inside(fat_[i])) {
                return "FAT sector " + Num(i) + " lies outside the file (sector " + Num(fat_[i]) +
                       ", the file holds " + Num(sectors_) + ")";
            }
        }
        return {};
    }

    // The FAT's link from `sector` on; false when the FAT does not reach it or cannot be read.
    bool Next(std::uint32_t sector, std::uint32_t& next) {
        const std::size_t perSector = sectorSize_ / 4;
        // Each FAT sector holds sectorSize_ / 4 links. With 512-byte sectors, sector 300's link is
        // slot 300 % 128 = 44 of FAT sector 300 / 128 = 2.
        const std::size_t index = sector / perSector;
        if (index >= fat_.size()) {
            return false;
        }
        if (index != cachedFat_) {
            cached_.resize(sectorSize_);
            if (!Read(OffsetOf(fat_[index]), cached_.data(), sectorSize_)) {
                return false;
            }
            cachedFat_ = index;
        }
        next = Le32(cached_.data() + 4 * (sector % perSector));
        return true;
    }

    // Walks the directory's chain to its end; a loop is caught by comparing with a saved
    // sector at doubling distances, so no list of sectors is kept.
    std::string FollowDirectory() {
        std::uint32_t sector = Le32(header_.data() + 48);
        if (sector == kEndOfChain) {
            return "no directory";
        }
        std::uint32_t saved = sector;
        std::uint64_t power = 1, steps = 0;
        while (sector != kEndOfChain) {
            if (!Inside(sector)) {
                return "directory chain leaves the file at sector " + Num(sector);
            }
            std::uint32_t next = 0;
            if (!Next(sector, next)) {
                return "directory chain: no FAT entry for sector " + Num(sector);
            }
            // Each link is compared with saved, which jumps to the latest sector whenever the step
            // count reaches the next power of two (1, 2, 4, ...), so a loop of any length is met.
            // Example: the chain 0 -> 1 -> 0 saves 1 after the first link and meets it again on
            // the third. A sector that links to itself is caught at once.
            if (next == saved) {
                return "directory chain loops";
            }
            if (++steps == power) {
                saved = next;
                power *= 2;
                steps = 0;
            }
            sector = next;
        }
        return {};
    }

    // The root entry first in the directory, and the stream the document kind needs.
    std::string FindEntries() {
        std::vector<unsigned char> block(sectorSize_);
        bool first = true;
        // Follows the chain FollowDirectory has already walked to its end inside the file, which
        // is why this loop checks neither range nor loops.
        for (std::uint32_t sector = Le32(header_.data() + 48); sector != kEndOfChain;) {
            if (!Read(OffsetOf(sector), block.data(), sectorSize_)) {
                return "directory sector " + Num(sector) + " cannot be read";
            }
            // Each 512-byte sector holds four 128-byte entries, and each 4096-byte sector holds
            // thirty-two. Only the very first entry of the directory must be the root.
            for (std::size_t at = 0; at + kEntrySize <= sectorSize_; at += kEntrySize) {
                const unsigned char* entry = block.data() + at;
                if (first && entry[66] != kRootStorage) {
                    return "no root entry";
                }
                first = false;
                // The first stream entry with a wanted name settles the check; the entries after
                // it are not read.
                if (entry[66] == kStream && Wanted(entry)) {
                    return kChecked;
                }
            }
            // Next writes the link into sector itself, but only on success, so on failure the
            // message still names the sector whose link was missing.
            if (!Next(sector, sector)) {
                return "directory chain: no FAT entry for sector " + Num(sector);
            }
        }
        return kind_ == DocumentKind::Word ? "no WordDocument stream"
                                           : "no Workbook or Book stream";
    }

    bool Wanted(const unsigned char* entry) const {
        if (kind_ == DocumentKind::Word) {
            return NameIs(entry, "WordDocument");
        }
        return NameIs(entry, "Workbook") || NameIs(entry, "Book");
    }

    ByteSource& bytes_;
    DocumentKind kind_;
    std::array<unsigned char, kHeaderSize> header_{};
    std::size_t sectorSize_ = 0;
    std::uint64_t sectors_ = 0; // whole sectors after the header sector
    std::uint32_t fatSectors_ = 0;
    std::vector<std::uint32_t> fat_;
    std::vector<unsigned char> cached_;
    // The largest size_t, which no FAT index equals, so the first call to Next always reads.
    std::size_t cachedFat_ = static_cast<std::size_t>(-1);
};

} // namespace

std::string CheckStructure(ByteSource& bytes, DocumentKind kind) {
    return Checker(bytes, kind).Run();
}

} // namespace kestrin::compound
