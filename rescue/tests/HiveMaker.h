// Real hive files and a fake Windows installation for the tests and the benchmark, made
// through hivex, independently of the program's own hive code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rescue::testing {

namespace fs = std::filesystem;

// Registry types as Windows numbers them.
constexpr std::uint32_t kSz = 1;
constexpr std::uint32_t kExpandSz = 2;
constexpr std::uint32_t kBinary = 3;
constexpr std::uint32_t kDword = 4;
constexpr std::uint32_t kMultiSz = 7;
constexpr std::uint32_t kQword = 11;

struct Value {
    std::uint32_t type;
    std::string bytes;
    bool operator==(const Value&) const = default;
};

// UTF-16LE with a terminating NUL, as Windows stores a string.
std::string Utf16(std::u16string_view text);
Value Sz(std::u16string_view text);
Value ExpandSz(std::u16string_view text);
Value Dword(std::uint32_t number);

// Keys the virus-locked state uses: in SOFTWARE, and in a user's hive below User(...).
constexpr char kPolicySystem[] = "Microsoft\\Windows\\CurrentVersion\\Policies\\System";
constexpr char kPolicyExplorer[] = "Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
constexpr char kWinlogon[] = "Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
constexpr char kAdvanced[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
std::string User(const char* path);

// The parts of a key path, split at backslashes; empty parts are dropped.
std::vector<std::string> KeyParts(std::string_view path);

// Writes a hive holding only its root key, from the documented file format: the base block
// with its checksum, one bin, the root key and its security cell. hivex builds the rest.
void WriteEmptyHive(const fs::path& file);

// Sets base-block fields, the checksum kept right: the two sequence numbers (unequal for a
// hive that was not closed cleanly).
void SetSequenceNumbers(const fs::path& file, std::uint32_t primary, std::uint32_t secondary);

// Changes a hive through hivex; the changes are written by Commit (or when it goes; a
// failure then ends the process, since a fixture that cannot write its hive is broken). A
// file that does not exist starts as an empty hive.
class HiveWriter {
public:
    explicit HiveWriter(const fs::path& file);
    ~HiveWriter();
    HiveWriter(const HiveWriter&) = delete;
    HiveWriter& operator=(const HiveWriter&) = delete;

    // Creates the key (and those above it) when missing. Paths use backslashes.
    HiveWriter& Key(std::string_view path);
    HiveWriter& Set(std::string_view path, std::string_view name, const Value& value);
    void Commit();

private:
    std::size_t Node(std::string_view path);
    fs::path file_;
    void* hive_;
};

std::string ReadFile(const fs::path& file);
void WriteFile(const fs::path& file, std::string_view bytes);

// A temporary folder, removed with everything in it when it goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// A Windows installation in a folder: SOFTWARE, SYSTEM (two control sets, the second the
// current one), the profiles alice and bob and the Default profile with their NTUSER.DAT,
// alice with a UsrClass.dat, a Public folder without one, and a few program files. Folder
// names on disk are not all cased as Windows writes them, as on a disk that ntfs-3g mounts.
struct FakeInstall {
    explicit FakeInstall(const fs::path& where);

    fs::path root;
    fs::path software;
    fs::path system;
    fs::path alice;
    fs::path bob;
    fs::path defaultUser;
    fs::path aliceClasses;
};

// What a virus leaves (the state Tollbeck's own repair test starts from), in the hives of
// an installation: alice's and bob's policies, the machine's, the logon shell, the open
// command of programs, the safe-mode shell of the current control set; with a value of the
// wrong type and values beside them that a repair must keep.
void LockLikeAVirus(const FakeInstall& tree);

} // namespace rescue::testing
