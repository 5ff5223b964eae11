// One registry hive file of a Windows disk, read and changed through hivex.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct hive_h;

namespace rescue {

namespace fs = std::filesystem;

// Registry value types as Windows numbers them.
enum RegType : std::uint32_t {
    kRegNone = 0,
    kRegSz = 1,
    kRegExpandSz = 2,
    kRegBinary = 3,
    kRegDword = 4,
    kRegMultiSz = 7,
    kRegQword = 11,
};

// A value as the hive stores it: its type and its bytes.
struct RawValue {
    std::uint32_t type = kRegNone;
    std::string bytes;
    bool operator==(const RawValue&) const = default;
};

RawValue DwordValue(std::uint32_t number);
RawValue StringValue(std::string_view text); // REG_SZ, UTF-16LE with its NUL

// For people: "(absent)", "REG_DWORD 1", "REG_SZ "text"", "REG_BINARY 01 02".
std::string Describe(const std::optional<RawValue>& value);

// The text of a string value; other types as Describe shows them.
std::string ValueText(const RawValue& value);

// What the base block says about a file, before hivex is trusted with it.
enum class HeaderState { Clean, Dirty, NotAHive, Damaged };
struct HeaderCheck {
    HeaderState state;
    std::string detail; // why, for the message
};
HeaderCheck CheckHeader(const fs::path& file);

class Hive {
public:
    using Key = std::size_t; // 0: no such key

    struct NamedValue {
        std::string name;
        RawValue value;
        bool rewritable; // hivex can write it back as it is (see Rewritable)
    };

    // Opens a hive file; nullptr with `error` set when hivex cannot read it.
    static std::unique_ptr<Hive> Open(const fs::path& file, bool writable, std::string& error);
    ~Hive();
    Hive(const Hive&) = delete;
    Hive& operator=(const Hive&) = delete;

    const fs::path& File() const { return file_; }
    bool Changed() const { return changed_; }

    // A key by its path below the hive's root, parts separated by backslashes (empty parts,
    // as a trailing backslash makes, are skipped); names compare without regard to case.
    Key FindKey(std::string_view path) const;
    // The same, creating the keys that are missing.
    Key CreateKey(std::string_view path, std::string& error);

    // The values of a key in the hive's order; empty for a key that cannot be read.
    std::vector<NamedValue> Values(Key key) const;
    std::optional<RawValue> Value(Key key, std::string_view name) const;

    // Sets or removes one value. hivex writes a key's values all at once, so each change
    // rewrites the others too; a key holding a value that cannot be written back as it is
    // is left alone and the change fails with `error` saying why.
    bool SetValue(Key key, std::string_view name, const RawValue& value, std::string& error);
    bool DeleteValue(Key key, std::string_view name, std::string& error);

    // Writes the changes to a new file beside the hive and moves it over the hive, so an
    // interruption leaves the old file or the new one, never half of one.
    bool Commit(std::string& error);

private:
    Hive(hive_h* handle, fs::path file) : handle_(handle), file_(std::move(file)) {}
    Key Child(Key parent, std::string_view name) const;
    bool Rewrite(Key key, std::vector<NamedValue> values, std::string& error);

    hive_h* handle_;
    fs::path file_;
    bool changed_ = false;
};

} // namespace rescue
