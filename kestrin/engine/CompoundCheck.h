// A read-only look at the structure of a compound document (the container of .doc and .xls
// files): enough to tell a document that Word or Excel can open from one that was cut
// short or damaged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrin::compound {

// The bytes of one document; the check asks only for bytes inside [0, Size()).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Up to `count` bytes at `offset`; fewer only when reading fails.
    virtual std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t count) = 0;
};

enum class DocumentKind { Word, Excel };

inline constexpr const char* kChecked = "checked";

// kChecked when the header, the FAT sectors it names, the directory's chain, the root entry
// and the main stream of the kind (WordDocument; Workbook or Book) all hold; otherwise the
// first thing that does not.
std::string CheckStructure(ByteSource& bytes, DocumentKind kind);

} // namespace kestrin::compound
