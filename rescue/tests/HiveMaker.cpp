/*
 * Builds real hive files for the tests. `WriteEmptyHive` lays out a minimal regf file byte by
 * byte: a base block, then one 4 KiB bin holding the root key cell, its security cell and one free
 * cell. `HiveWriter` then opens such a file through hivex to add keys and values, which hivex
 * writes on commit. `FakeInstall` creates the folder tree, its six hives and program stubs.
 * `LockLikeAVirus` writes the locked state on top of that. Numbers are stored little-endian
 * throughout, and string values are stored as Windows stores them.
 */
#include "HiveMaker.h"

#include <hivex.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace rescue::testing {

namespace {

// Little-endian: 0x8004 becomes bytes 04 80. The caller keeps `at + 1` inside `bytes`, since
// `operator[]` does not check.
void Put16(std::string& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

// Little-endian: 0x1000 becomes 00 10 00 00.
void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// Each byte goes through `unsigned char`, so a byte of 0x80 or more does not sign-extend into the
// upper bits.
std::uint32_t Get32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
}

// The base block's checksum: the first 508 bytes XORed as 32-bit words.
void PutChecksum(std::string& file) {
    // XORs 127 words at offsets 0 to 504 and stores the result at 508. Any base-block change made
    // afterwards needs this run again, which is why `SetSequenceNumbers` calls it.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 508; i += 4) {
        sum ^= Get32(file, i);
    }
    Put32(file, 508, sum);
}

} // namespace

// For example, `User(kPolicySystem)` gives
// `Software\Microsoft\Windows\CurrentVersion\Policies\System`, the same key inside a user's hive.
std::string User(const char* path) {
    return std::string("Software\\") + path;
}

// For example, `\A\\B\` gives {`A`, `B`}. An empty path gives no parts, which `Node` and `Find`
// read as the root.
std::vector<std::string> KeyParts(std::string_view path) {
    std::vector<std::string> parts;
    std::string part;
    for (const char c : path) {
        if (c == '\\') {
            if (!part.empty()) {
                parts.push_back(part);
            }
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) {
        parts.push_back(part);
    }
    return parts;
}

// Each UTF-16 unit becomes its low byte then its high byte; surrogate pairs pass through as two
// units. For example, `u"ab"` becomes 61 00 62 00 00 00, six bytes.
std::string Utf16(std::u16string_view text) {
    std::string bytes;
    for (const char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes + std::string(2, '\0');
}

Value Sz(std::u16string_view text) {
    return {kSz, Utf16(text)};
}

Value ExpandSz(std::u16string_view text) {
    return {kExpandSz, Utf16(text)};
}

// For example, `Dword(2)` gives bytes 02 00 00 00 with type 4.
Value Dword(std::uint32_t number) {
    std::string bytes(4, '\0');
    Put32(bytes, 0, number);
    return {kDword, bytes};
}

// The file is 8192 bytes: the base block at 0x0000 and the bin at 0x1000. Cell offsets stored in
// records count from the bin's start, so the root's 0x20 is file offset 0x1020.
void WriteEmptyHive(const fs::path& file) {
    constexpr std::size_t kBlock = 0x1000;
    std::string hive(2 * kBlock, '\0');

    // Base block.
    std::memcpy(hive.data(), "regf", 4);
    Put32(hive, 0x04, 1);      // primary sequence number
    Put32(hive, 0x08, 1);      // secondary: equal, so the hive was closed cleanly
    Put32(hive, 0x14, 1);      // major version
    Put32(hive, 0x18, 5);      // minor version
    Put32(hive, 0x1C, 0);      // a primary file, not a log
    Put32(hive, 0x20, 1);      // format: direct memory load
    Put32(hive, 0x24, 0x20);   // the root key's cell, from the first bin's start
    Put32(hive, 0x28, kBlock); // size of the bins
    Put32(hive, 0x2C, 1);      // clustering factor
    PutChecksum(hive);

    // One bin. Offsets inside it count from the first bin's start.
    const std::size_t bin = kBlock;
    std::memcpy(&hive[bin], "hbin", 4);
    Put32(hive, bin + 0x04, 0);
    Put32(hive, bin + 0x08, kBlock);

    // The root key: a cell (negative size = in use) holding an nk record.
    const std::string name = "ROOT";
    const std::size_t keyCell = bin + 0x20;
    // 4 bytes of cell size plus the 0x4C-byte nk header plus 4 name bytes make 84, rounded up to a
    // multiple of 8: 88.
    const std::size_t keySize = (4 + 0x4C + name.size() + 7) & ~std::size_t{7};
    // 0x1020 + 88 = 0x1078, that is 0x78 from the bin's start.
    const std::size_t securityCell = keyCell + keySize;
    // Stored as -88, the negative size that marks the cell as in use.
    Put32(hive, keyCell, static_cast<std::uint32_t>(-static_cast<std::int32_t>(keySize)));
    const std::size_t nk = keyCell + 4;
    std::memcpy(&hive[nk], "nk", 2);
    Put16(hive, nk + 0x02, 0x2C);       // hive entry, cannot be deleted, name in ASCII
    Put32(hive, nk + 0x10, 0xFFFFFFFF); // parent
    Put32(hive, nk + 0x1C, 0xFFFFFFFF); // subkey list
    Put32(hive, nk + 0x20, 0xFFFFFFFF); // volatile list
    Put32(hive, nk + 0x28, 0xFFFFFFFF); // value list
    Put32(hive, nk + 0x2C, static_cast<std::uint32_t>(securityCell - bin)); // security
    Put32(hive, nk + 0x30, 0xFFFFFFFF);                                     // class name
    Put16(hive, nk + 0x48, static_cast<std::uint16_t>(name.size()));
    std::memcpy(&hive[nk + 0x4C], name.data(), name.size());

    // Its security cell: an sk record, the only one, so its list links point at itself.
    // The descriptor is self-relative with an empty (NULL) DACL: everyone may do everything.
    std::string descriptor(20, '\0');
    descriptor[0] = 1;            // revision
    Put16(descriptor, 2, 0x8004); // self-relative, DACL present
    // 4 + 0x14 + 20 = 44, rounded up to 48.
    const std::size_t securitySize = (4 + 0x14 + descriptor.size() + 7) & ~std::size_t{7};
    Put32(hive, securityCell, static_cast<std::uint32_t>(-static_cast<std::int32_t>(securitySize)));
    const std::size_t sk = securityCell + 4;
    std::memcpy(&hive[sk], "sk", 2);
    Put32(hive, sk + 0x04, static_cast<std::uint32_t>(securityCell - bin));
    Put32(hive, sk + 0x08, static_cast<std::uint32_t>(securityCell - bin));
    Put32(hive, sk + 0x0C, 1); // used by one key
    Put32(hive, sk + 0x10, static_cast<std::uint32_t>(descriptor.size()));
    std::memcpy(&hive[sk + 0x14], descriptor.data(), descriptor.size());

    // The rest of the bin is one free cell (positive size).
    const std::size_t freeCell = securityCell + securitySize;
    // The free cell starts at 0x1078 + 48 = 0x10A8 and runs to the bin's end at 0x2000, a positive
    // size of 0xF58.
    Put32(hive, freeCell, static_cast<std::uint32_t>(bin + kBlock - freeCell));

    // `WriteFile` creates the parent folders and replaces any existing file.
    WriteFile(file, hive);
}

// Both numbers are patched before the checksum is recomputed once; a stale checksum would leave a
// base block that does not match its own checksum.
void SetSequenceNumbers(const fs::path& file, std::uint32_t primary, std::uint32_t secondary) {
    std::string hive = ReadFile(file);
    Put32(hive, 0x04, primary);
    Put32(hive, 0x08, secondary);
    PutChecksum(hive);
    WriteFile(file, hive);
}

// A missing file is first written as an empty hive; a file hivex will not open for writing throws.
HiveWriter::HiveWriter(const fs::path& file) : file_(file) {
    if (!fs::exists(file)) {
        WriteEmptyHive(file);
    }
    hive_ = hivex_open(file.c_str(), HIVEX_OPEN_WRITE);
    if (hive_ == nullptr) {
        throw std::runtime_error("hivex cannot open " + file.string());
    }
}

// A destructor cannot throw, so a failed commit aborts instead. The null file name commits back to
// the file that was opened.
HiveWriter::~HiveWriter() {
    if (hivex_commit(static_cast<hive_h*>(hive_), nullptr, 0) != 0) {
        std::fprintf(stderr, "hivex cannot write %s\n", file_.c_str());
        std::abort();
    }
    hivex_close(static_cast<hive_h*>(hive_));
}

// Descends part by part, creating each missing key. The handle is returned as `std::size_t`, the
// type the header declares, and an empty path returns the root.
std::size_t HiveWriter::Node(std::string_view path) {
    auto* hive = static_cast<hive_h*>(hive_);
    hive_node_h node = hivex_root(hive);
    for (const std::string& part : KeyParts(path)) {
        hive_node_h child = hivex_node_get_child(hive, node, part.c_str());
        if (child == 0) {
            child = hivex_node_add_child(hive, node, part.c_str());
        }
        if (child == 0) {
            throw std::runtime_error("hivex cannot add " + part);
        }
        node = child;
    }
    return node;
}

// For keys that must exist without values, such as an empty Run key.
HiveWriter& HiveWriter::Key(std::string_view path) {
    Node(path);
    return *this;
}

// The name and bytes are copied into local strings because `hive_set_value` holds non-const
// pointers. The value replaces any value of that name in the key, and an empty name is the default
// value.
HiveWriter& HiveWriter::Set(std::string_view path, std::string_view name, const Value& value) {
    std::string key(name);
    std::string bytes = value.bytes;
    const hive_set_value set{key.data(), static_cast<hive_type>(value.type), bytes.size(),
                             bytes.data()};
    if (hivex_node_set_value(static_cast<hive_h*>(hive_), Node(path), &set, 0) != 0) {
        throw std::runtime_error("hivex cannot set " + key);
    }
    return *this;
}

// Unlike the destructor, this reports failure by throwing.
void HiveWriter::Commit() {
    if (hivex_commit(static_cast<hive_h*>(hive_), nullptr, 0) != 0) {
        throw std::runtime_error("hivex cannot write " + file_.string());
    }
}

// A file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Parent folders are created first; an existing file is truncated.
void WriteFile(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// `mkdtemp` replaces the XXXXXX in place and creates the folder. `path_` is set only when that
// succeeds; otherwise the constructor throws.
TempFolder::TempFolder() {
    // Blanks and letters beyond ASCII, as the folders of a real disk have them.
    std::string pattern =
        (fs::temp_directory_path() / "marrowby rescue \u00fc\u03a9 test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = pattern;
}

// Errors are collected in `ec` and ignored, so the destructor never throws. Links are skipped
// because changing permissions through them would reach their targets. `path_` itself is not
// visited by the iterator and gets its bits afterwards.
TempFolder::~TempFolder() {
    std::error_code ec;
    // A test may leave folders read-only; give them back their write bits first.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_symlink()) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
    }
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

// Every hive is first written empty, then filled. Each `HiveWriter` sits in its own scope or full
// expression, so it commits and closes before the next one opens a file.
FakeInstall::FakeInstall(const fs::path& where)
    : root(where), software(where / "Windows/system32/config/SOFTWARE"),
      system(where / "Windows/system32/config/SYSTEM"), alice(where / "Users/alice/NTUSER.DAT"),
      bob(where / "Users/bob/NTUSER.DAT"), defaultUser(where / "Users/Default/NTUSER.DAT"),
      aliceClasses(where / "Users/alice/AppData/Local/Microsoft/Windows/UsrClass.dat") {
    fs::create_directories(software.parent_path());
    for (const fs::path& hive : {software, system, alice, bob, defaultUser, aliceClasses}) {
        fs::create_directories(hive.parent_path());
        WriteEmptyHive(hive);
    }
    {
        // The closing brace ends `soft`, which commits SOFTWARE.
        HiveWriter soft(software);
        soft.Set("Microsoft\\Windows NT\\CurrentVersion", "SystemRoot", Sz(u"C:\\Windows"))
            .Set("Microsoft\\Windows NT\\CurrentVersion\\Winlogon", "Userinit",
                 Sz(u"C:\\Windows\\system32\\userinit.exe,"))
            .Set("Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", Sz(u"C:\\Program Files"))
            .Key("Microsoft\\Windows\\CurrentVersion\\Run")
            .Key("Classes\\exefile\\shell\\open\\command");
    }
    {
        HiveWriter sys(system);
        // `Current` = 2 makes ControlSet002 the current set. ControlSet001's `AlternateShell`
        // `old.exe` stays as written; `LockLikeAVirus` changes only ControlSet002.
        sys.Set("Select", "Current", Dword(2))
            .Set("Select", "Default", Dword(2))
            .Set("Select", "LastKnownGood", Dword(1))
            .Set("ControlSet001\\Control\\SafeBoot", "AlternateShell", Sz(u"old.exe"))
            .Key("ControlSet002\\Control\\SafeBoot");
    }
    for (const fs::path& user : {alice, bob, defaultUser}) {
        // The temporary writer commits at the end of this statement, before the next profile is
        // opened.
        HiveWriter(user).Key("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    }
    fs::create_directories(where / "Users/Public/Documents");
    // The link target is relative, so it resolves inside `Users`, and `Snapshot` records it as `->
    // Default`.
    fs::create_directory_symlink("Default", where / "Users/Default User");
    fs::create_directories(where / "Users/alice/AppData/Roaming");
    // Two-byte stubs, so that command lines can be matched to files on the disk; the disk spells
    // `ctfmon.exe` in lower case.
    WriteFile(where / "Windows/system32/ctfmon.exe", "MZ");
    WriteFile(where / "Windows/system32/rundll32.exe", "MZ");
    WriteFile(where / "Windows/notepad.exe", "MZ");
    WriteFile(where / "Program Files/Vendor/app.exe", "MZ");
    WriteFile(where / "Users/alice/AppData/Roaming/evil.exe", "MZ");
}

// Only alice and bob are locked; the Default profile keeps its empty state.
void LockLikeAVirus(const FakeInstall& tree) {
    for (const fs::path& hive : {tree.alice, tree.bob}) {
        HiveWriter(hive)
            .Set(User(kPolicySystem), "DisableRegistryTools", Dword(1))
            .Set(User(kPolicySystem), "DisableTaskMgr", Dword(1))
            .Set(User(kPolicySystem), "NoDispCpl", Dword(1))
            .Set(User(kPolicyExplorer), "NoDrive", Dword(0x3FFFFFF))
            .Set(User(kPolicyExplorer), "DisableRegistryTools", Dword(1))
            .Set(User(kPolicyExplorer), "NoRun", Dword(1))
            .Set(User(kPolicyExplorer), "NoFolderOptions", Dword(1))
            .Set("Software\\Policies\\Microsoft\\Windows\\System", "DisableCMD", Dword(2))
            .Set("Control Panel\\Desktop", "SCRNSAVE.EXE", Sz(u"C:\\windows\\virus.scr"))
            .Set("Control Panel\\Desktop", "Wallpaper", Sz(u"C:\\wall.bmp"))
            .Set(kAdvanced, "Hidden", Dword(2));
    }
    // `DisableTaskMgr` is written here as REG_SZ `"1"`, the value of the wrong type. The non-ASCII
    // binary value beside the logon shell is one a repair must keep.
    HiveWriter(tree.software)
        .Set(kPolicySystem, "DisableRegistryTools", Dword(1))
        .Set(kPolicySystem, "DisableTaskMgr", Sz(u"1"))
        .Set(kPolicyExplorer, "NoDrive", Dword(0x3FFFFFF))
        .Set(kPolicyExplorer, "DisableRegistryTools", Dword(1))
        .Set(kPolicyExplorer, "shutdownwithoutlogon", Dword(1))
        .Set(kWinlogon, "Shell", Sz(u"explorer.exe C:\\windows\\virus.exe"))
        .Set(kWinlogon, "\u00dcberwacher", {kBinary, std::string("\x01\x02\x03\x04\x05", 5)})
        .Set("Classes\\exefile\\shell\\open\\command", "", Sz(u"virus.exe \"%1\" %*"))
        .Set("Classes\\exefile", "", Sz(u"Virus"));
    // Only the current control set's safe-mode shell is changed.
    HiveWriter(tree.system)
        .Set("ControlSet002\\Control\\SafeBoot", "AlternateShell", Sz(u"virus.exe"));
}

} // namespace rescue::testing
