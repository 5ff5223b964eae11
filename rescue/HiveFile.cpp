/*
 * Reads and changes one Windows registry hive file through hivex and renders its values as text
 * for messages. CheckHeader looks at the file's first block before hivex opens it, and Hive::Open
 * then wraps the hivex handle for the keys and values below the root. Every change to a value
 * reads all of the key's values, edits that list and writes the whole list back through Rewrite,
 * which refuses before writing anything if one value cannot be written back unchanged. Changes
 * stay in hivex's memory until Commit writes a new file and renames it over the hive.
 */
#include "HiveFile.h"

#include "Text.h"

#include <hivex.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace rescue {

namespace {

// The base block is read as one block of this size; the header also requires the size of the
// hive's bins to be a multiple of kBinAlignment.
constexpr std::size_t kBaseBlock = 4096;
constexpr std::size_t kBinAlignment = 4096;
// Data longer than this goes into a list of segments on Windows; hivex writes a value as
// one cell, so such a value is never rewritten.
constexpr std::size_t kLargestCell = 16344;

// Decodes four bytes as little-endian whatever the host order is, so bytes 04 03 02 01 give
// 0x01020304.
std::uint32_t Le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Types 5 and 6 are named here with bare numbers because RegType has no names for them; any other
// unknown type gives nullptr, and Describe then prints "type N".
const char* TypeName(std::uint32_t type) {
    switch (type) {
    case kRegNone:
        return "REG_NONE";
    case kRegSz:
        return "REG_SZ";
    case kRegExpandSz:
        return "REG_EXPAND_SZ";
    case kRegBinary:
        return "REG_BINARY";
    case kRegDword:
        return "REG_DWORD";
    case 5:
        return "REG_DWORD_BIG_ENDIAN";
    case 6:
        return "REG_LINK";
    case kRegMultiSz:
        return "REG_MULTI_SZ";
    case kRegQword:
        return "REG_QWORD";
    default:
        return nullptr;
    }
}

// Shows at most `most` bytes as space-separated hex; with most = 16, bytes 01 02 give "01 02", and
// 20 bytes give the first 16 followed by " ...".
std::string Hex(std::string_view bytes, std::size_t most) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size() && i < most; ++i) {
        char two[4];
        std::snprintf(two, sizeof two, "%s%02x", i == 0 ? "" : " ",
                      static_cast<unsigned char>(bytes[i]));
        out += two;
    }
    if (bytes.size() > most) {
        out += " ...";
    }
    return out;
}

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// Whether hivex can write a value back byte for byte: its name went through UTF-8 whole
// and its data fits one cell.
bool Rewritable(hive_h* h, hive_value_h value, const char* name, std::size_t dataLength) {
    // A null name, or a key length that differs from the length of the converted name, makes the
    // value read-only here, as does data longer than kLargestCell.
    return name != nullptr && hivex_value_key_len(h, value) == std::strlen(name) &&
           dataLength <= kLargestCell;
}

// The value a name means: the one spelled so, else the one that differs only in case.
template <typename Values> auto FindNamed(Values& values, std::string_view name) {
    // An exact spelling wins over a match that differs only in case, so two values differing only
    // in case stay apart when one is named exactly.
    const auto exact = std::find_if(values.begin(), values.end(),
                                    [&](const auto& named) { return named.name == name; });
    if (exact != values.end()) {
        return exact;
    }
    return std::find_if(values.begin(), values.end(),
                        [&](const auto& named) { return SameName(named.name, name); });
}

} // namespace

// Stores the number little-endian: 0x01020304 becomes the bytes 04 03 02 01.
RawValue DwordValue(std::uint32_t number) {
    RawValue value{kRegDword, std::string(4, '\0')};
    for (int i = 0; i < 4; ++i) {
        value.bytes[static_cast<std::size_t>(i)] = static_cast<char>((number >> (8 * i)) & 0xFF);
    }
    return value;
}

RawValue StringValue(std::string_view text) {
    return {kRegSz, Utf8ToUtf16(text)};
}

std::string Describe(const std::optional<RawValue>& value) {
    if (!value) {
        return "(absent)";
    }
    const char* name = TypeName(value->type);
    std::string out = name != nullptr ? name : "type " + std::to_string(value->type);
    const std::string& bytes = value->bytes;
    // Only string data of even length is read as UTF-16; odd lengths fall through to the hex dump.
    if ((value->type == kRegSz || value->type == kRegExpandSz) && bytes.size() % 2 == 0) {
        const std::string text = Utf16ToUtf8(bytes);
        out += " \"" + Printable(text) + "\"";
        // If converting the text back does not give the stored bytes, the stored length is added
        // so that the difference is shown.
        if (Utf8ToUtf16(text) != bytes) {
            out += " (" + std::to_string(bytes.size()) + " bytes stored)";
        }
        return out;
    }
    if (value->type == kRegDword && bytes.size() == 4) {
        return out + " " +
               std::to_string(Le32(reinterpret_cast<const unsigned char*>(bytes.data())));
    }
    if (bytes.empty()) {
        return out + " (empty)";
    }
    return out + " " + Hex(bytes, 16);
}

std::string ValueText(const RawValue& value) {
    if ((value.type == kRegSz || value.type == kRegExpandSz) && value.bytes.size() % 2 == 0) {
        return Utf16ToUtf8(value.bytes);
    }
    // String data of odd length, and every other type, falls back to Describe.
    return Describe(value);
}

HeaderCheck CheckHeader(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {HeaderState::NotAHive, "cannot be read (" + ErrnoText(errno) + ")"};
    }
    unsigned char block[kBaseBlock] = {};
    in.read(reinterpret_cast<char*>(block), sizeof block);
    const auto got = static_cast<std::size_t>(in.gcount());
    // A file shorter than 512 bytes, or one without the "regf" mark, is rejected before any other
    // test.
    if (got < 512 || std::memcmp(block, "regf", 4) != 0) {
        return {HeaderState::NotAHive, "is not a registry hive"};
    }
    // The checksum is the XOR of the first 127 little-endian words (bytes 0 to 507), compared with
    // the word stored at byte 508.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 508; i += 4) {
        sum ^= Le32(block + i);
    }
    // Windows never stores 0 or all ones as a checksum.
    const std::uint32_t stored = Le32(block + 508);
    // Both forms are accepted: an XOR of 0 may be stored as 1, and an XOR of all ones may be
    // stored as 0xFFFFFFFE.
    const std::uint32_t adjusted = sum == 0 ? 1 : sum == 0xFFFFFFFF ? 0xFFFFFFFE : sum;
    if (stored != sum && stored != adjusted) {
        return {HeaderState::Damaged, "is damaged: its header's checksum is wrong"};
    }
    if (Le32(block + 0x14) != 1) {
        return {HeaderState::NotAHive, "is a hive of an unknown format version"};
    }
    if (Le32(block + 0x1C) != 0) {
        return {HeaderState::NotAHive, "is a transaction log, not a hive"};
    }
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    const std::uint32_t bins = Le32(block + 0x28);
    // The file must hold a full base block plus the bins the header declares: bins = 8192 needs a
    // file of at least 12288 bytes.
    if (ec || got < kBaseBlock || bins == 0 || bins % kBinAlignment != 0 ||
        size < kBaseBlock + static_cast<std::uintmax_t>(bins)) {
        return {HeaderState::Damaged, "is damaged: it is shorter than its header says (truncated)"};
    }
    // When the two header words at offsets 4 and 8 differ, the hive is reported as Dirty rather
    // than Damaged.
    if (Le32(block + 4) != Le32(block + 8)) {
        return {HeaderState::Dirty, "was not closed cleanly"};
    }
    return {HeaderState::Clean, ""};
}

std::unique_ptr<Hive> Hive::Open(const fs::path& file, bool writable, std::string& error) {
    hive_h* handle = hivex_open(file.c_str(), writable ? HIVEX_OPEN_WRITE : 0);
    if (handle == nullptr) {
        error = "is damaged: " + ErrnoText(errno);
        return nullptr;
    }
    // A handle without a root key is closed here, so a failed Open leaves nothing open.
    if (hivex_root(handle) == 0) {
        hivex_close(handle);
        error = "is damaged: it has no root key";
        return nullptr;
    }
    return std::unique_ptr<Hive>(new Hive(handle, file));
}

Hive::~Hive() {
    hivex_close(handle_);
}

Hive::Key Hive::Child(Key parent, std::string_view name) const {
    const std::string wanted(name);
    errno = 0;
    Key found = hivex_node_get_child(handle_, parent, wanted.c_str());
    if (found != 0) {
        return found;
    }
    // hivex ignores the case of ASCII letters only; Windows ignores it for all.
    const bool ascii = std::all_of(name.begin(), name.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // hivex has already compared the name without regard to the case of ASCII letters, so for an
    // all-ASCII name a miss is final; only other names scan every child with SameName.
    if (ascii) {
        return 0;
    }
    hive_node_h* children = hivex_node_children(handle_, parent);
    if (children == nullptr) {
        return 0;
    }
    // The scan stops at the first match, and every child name is freed, matched or not.
    for (std::size_t i = 0; children[i] != 0 && found == 0; ++i) {
        char* childName = hivex_node_name(handle_, children[i]);
        if (childName != nullptr && SameName(childName, name)) {
            found = children[i];
        }
        std::free(childName);
    }
    std::free(children);
    return found;
}

Hive::Key Hive::FindKey(std::string_view path) const {
    Key key = hivex_root(handle_);
    // An empty path, or one made only of backslashes, yields no parts and returns the root.
    for (const std::string_view part : PathParts(path, '\\')) {
        key = Child(key, part);
        if (key == 0) {
            return 0;
        }
    }
    return key;
}

Hive::Key Hive::CreateKey(std::string_view path, std::string& error) {
    Key key = hivex_root(handle_);
    for (const std::string_view part : PathParts(path, '\\')) {
        Key child = Child(key, part);
        // changed_ is set only when a key is actually added; if a later part fails, keys made for
        // earlier parts stay in memory.
        if (child == 0) {
            const std::string name(part);
            child = hivex_node_add_child(handle_, key, name.c_str());
            if (child == 0) {
                error = "cannot create key " + name + ": " + ErrnoText(errno);
                return 0;
            }
            changed_ = true;
        }
        key = child;
    }
    return key;
}

std::vector<Hive::NamedValue> Hive::Values(Key key) const {
    std::vector<NamedValue> values;
    hive_value_h* handles = hivex_node_values(handle_, key);
    if (handles == nullptr) {
        return values;
    }
    for (std::size_t i = 0; handles[i] != 0; ++i) {
        NamedValue named;
        char* name = hivex_value_key(handle_, handles[i]);
        hive_type type = hive_t_REG_NONE;
        std::size_t length = 0;
        char* data = hivex_value_value(handle_, handles[i], &type, &length);
        named.name = name != nullptr ? name : "";
        named.value.type = static_cast<std::uint32_t>(type);
        if (data != nullptr) {
            named.value.bytes.assign(data, length);
        }
        // A value whose data hivex could not read is kept in the list but marked not rewritable,
        // so any later change to this key is refused.
        named.rewritable = data != nullptr && Rewritable(handle_, handles[i], name, length);
        std::free(name);
        std::free(data);
        values.push_back(std::move(named));
    }
    std::free(handles);
    return values;
}

std::optional<RawValue> Hive::Value(Key key, std::string_view name) const {
    if (key == 0) {
        return std::nullopt;
    }
    std::vector<NamedValue> values = Values(key);
    const auto found = FindNamed(values, name);
    if (found == values.end()) {
        return std::nullopt;
    }
    return std::move(found->value);
}

// Every value is checked before anything is written, so a refusal leaves the key exactly as it
// was.
bool Hive::Rewrite(Key key, std::vector<NamedValue> values, std::string& error) {
    for (const NamedValue& named : values) {
        if (!named.rewritable) {
            error = "the key holds a value (\"" + Printable(named.name) +
                    "\") that cannot be written back unchanged; the key was left alone";
            return false;
        }
    }
    std::vector<hive_set_value> set;
    set.reserve(values.size());
    // The entries point into the strings held by `values`, which must stay alive and unchanged
    // until hivex_node_set_values returns.
    for (NamedValue& named : values) {
        set.push_back({named.name.data(), static_cast<hive_type>(named.value.type),
                       named.value.bytes.size(), named.value.bytes.data()});
    }
    if (hivex_node_set_values(handle_, key, set.size(), set.data(), 0) != 0) {
        error = ErrnoText(errno);
        return false;
    }
    changed_ = true;
    return true;
}

bool Hive::SetValue(Key key, std::string_view name, const RawValue& value, std::string& error) {
    std::vector<NamedValue> values = Values(key);
    const auto found = FindNamed(values, name);
    if (found != values.end()) {
        // The stored name keeps its spelling, as RegSetValueEx keeps it.
        found->value = value;
        // The new value's rewritability depends only on its size; its name is already the stored
        // one.
        found->rewritable = value.bytes.size() <= kLargestCell;
    } else {
        // A value that does not exist yet is appended after the existing values, under the
        // spelling the caller gave.
        values.push_back({std::string(name), value, value.bytes.size() <= kLargestCell});
    }
    return Rewrite(key, std::move(values), error);
}

bool Hive::DeleteValue(Key key, std::string_view name, std::string& error) {
    std::vector<NamedValue> values = Values(key);
    // If two names differ only in case, only the one FindNamed picks is removed.
    const auto found = FindNamed(values, name);
    if (found == values.end()) {
        error = "no such value";
        return false;
    }
    values.erase(found);
    return Rewrite(key, std::move(values), error);
}

bool Hive::Commit(std::string& error) {
    std::string temp = file_.string() + ".marrowby-new-XXXXXX";
    // mkstemp both creates the file and fills in the X's, so the temporary name cannot collide
    // with an existing file.
    const int made = mkstemp(temp.data());
    if (made < 0) {
        error = "cannot create a file beside it: " + ErrnoText(errno);
        return false;
    }
    close(made);
    const auto fail = [&](const std::string& why) {
        error = why;
        unlink(temp.c_str());
        return false;
    };
    if (hivex_commit(handle_, temp.c_str(), 0) != 0) {
        return fail("cannot write it: " + ErrnoText(errno));
    }
    // The new file gets the original's mode and owner; if stat fails, it keeps the mode mkstemp
    // gave it.
    struct stat original {};
    const int written = open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (written < 0) {
        return fail("cannot reopen what was written: " + ErrnoText(errno));
    }
    if (stat(file_.c_str(), &original) == 0) {
        fchmod(written, original.st_mode & 07777);
        // Best effort: a file system without owners (a FAT disk) refuses, and that is fine.
        (void)!fchown(written, original.st_uid, original.st_gid);
    }
    // The data is flushed before the rename, so the hive's name never points at a file whose
    // contents are still unwritten.
    const bool synced = fsync(written) == 0;
    close(written);
    if (!synced) {
        return fail("cannot flush it to the disk: " + ErrnoText(errno));
    }
    if (rename(temp.c_str(), file_.c_str()) != 0) {
        return fail("cannot move the new file over it: " + ErrnoText(errno));
    }
    // Syncing the folder makes the rename itself durable; a failure here is ignored because the
    // new file is already in place.
    const int folder = open(file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    // changed_ is cleared only after a successful rename; every failure path removes the temporary
    // file and leaves changed_ set.
    changed_ = false;
    return true;
}

} // namespace rescue
