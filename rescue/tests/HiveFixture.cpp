#include "HiveFixture.h"

#include <hivex.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace rescue::testing {

namespace {

void Put16(std::string& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

std::uint32_t Get32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
}

// The base block's checksum: the first 508 bytes XORed as 32-bit words.
void PutChecksum(std::string& file) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 508; i += 4) {
        sum ^= Get32(file, i);
    }
    Put32(file, 508, sum);
}

std::vector<std::string> Parts(std::string_view path) {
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

hive_node_h Find(hive_h* hive, std::string_view path) {
    hive_node_h node = hivex_root(hive);
    for (const std::string& part : Parts(path)) {
        node = node == 0 ? 0 : hivex_node_get_child(hive, node, part.c_str());
    }
    return node;
}

std::string Quote(const std::string& arg) {
    std::string quoted = "'";
    for (const char c : arg) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

} // namespace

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

Value Dword(std::uint32_t number) {
    std::string bytes(4, '\0');
    Put32(bytes, 0, number);
    return {kDword, bytes};
}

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
    const std::size_t keySize = (4 + 0x4C + name.size() + 7) & ~std::size_t{7};
    const std::size_t securityCell = keyCell + keySize;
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
    Put32(hive, freeCell, static_cast<std::uint32_t>(bin + kBlock - freeCell));

    WriteFile(file, hive);
}

void SetSequenceNumbers(const fs::path& file, std::uint32_t primary, std::uint32_t secondary) {
    std::string hive = ReadFile(file);
    Put32(hive, 0x04, primary);
    Put32(hive, 0x08, secondary);
    PutChecksum(hive);
    WriteFile(file, hive);
}

HiveWriter::HiveWriter(const fs::path& file) : file_(file) {
    if (!fs::exists(file)) {
        WriteEmptyHive(file);
    }
    hive_ = hivex_open(file.c_str(), HIVEX_OPEN_WRITE);
    if (hive_ == nullptr) {
        throw std::runtime_error("hivex cannot open " + file.string());
    }
}

HiveWriter::~HiveWriter() {
    if (hivex_commit(static_cast<hive_h*>(hive_), nullptr, 0) != 0) {
        ADD_FAILURE() << "hivex cannot write " << file_;
    }
    hivex_close(static_cast<hive_h*>(hive_));
}

std::size_t HiveWriter::Node(std::string_view path) {
    auto* hive = static_cast<hive_h*>(hive_);
    hive_node_h node = hivex_root(hive);
    for (const std::string& part : Parts(path)) {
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

HiveWriter& HiveWriter::Key(std::string_view path) {
    Node(path);
    return *this;
}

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

void HiveWriter::Commit() {
    if (hivex_commit(static_cast<hive_h*>(hive_), nullptr, 0) != 0) {
        throw std::runtime_error("hivex cannot write " + file_.string());
    }
}

bool KeyExists(const fs::path& file, std::string_view path) {
    hive_h* hive = hivex_open(file.c_str(), 0);
    if (hive == nullptr) {
        ADD_FAILURE() << "hivex cannot open " << file;
        return false;
    }
    const bool found = Find(hive, path) != 0;
    hivex_close(hive);
    return found;
}

std::vector<std::pair<std::string, Value>> ReadValues(const fs::path& file, std::string_view path) {
    std::vector<std::pair<std::string, Value>> values;
    hive_h* hive = hivex_open(file.c_str(), 0);
    if (hive == nullptr) {
        ADD_FAILURE() << "hivex cannot open " << file;
        return values;
    }
    const hive_node_h node = Find(hive, path);
    hive_value_h* handles = node == 0 ? nullptr : hivex_node_values(hive, node);
    for (std::size_t i = 0; handles != nullptr && handles[i] != 0; ++i) {
        char* name = hivex_value_key(hive, handles[i]);
        hive_type type = hive_t_REG_NONE;
        std::size_t length = 0;
        char* data = hivex_value_value(hive, handles[i], &type, &length);
        values.emplace_back(name != nullptr ? name : "?",
                            Value{static_cast<std::uint32_t>(type),
                                  data != nullptr ? std::string(data, length) : std::string()});
        std::free(name);
        std::free(data);
    }
    std::free(handles);
    hivex_close(hive);
    return values;
}

std::optional<Value> ReadValue(const fs::path& file, std::string_view path, std::string_view name) {
    for (auto& [valueName, value] : ReadValues(file, path)) {
        if (strcasecmp(valueName.c_str(), std::string(name).c_str()) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string name = fs::relative(it->path(), root).string();
        if (it->is_symlink()) {
            files[name] = "-> " + fs::read_symlink(it->path()).string();
        } else if (it->is_regular_file()) {
            files[name] = ReadFile(it->path());
        }
    }
    return files;
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

RunResult Rescue(const std::vector<std::string>& args) {
    const TempFolder scratch;
    std::string command = Quote(RESCUE_PATH);
    for (const std::string& arg : args) {
        command.append(" ").append(Quote(arg));
    }
    const fs::path out = scratch.Path() / "out";
    const fs::path err = scratch.Path() / "err";
    command.append(" >").append(Quote(out.string())).append(" 2>").append(Quote(err.string()));
    RunResult result;
    const int status = std::system(command.c_str());
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(out);
    result.err = ReadFile(err);
    return result;
}

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "marrowby-rescue-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = pattern;
}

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
        sys.Set("Select", "Current", Dword(2))
            .Set("Select", "Default", Dword(2))
            .Set("Select", "LastKnownGood", Dword(1))
            .Set("ControlSet001\\Control\\SafeBoot", "AlternateShell", Sz(u"old.exe"))
            .Key("ControlSet002\\Control\\SafeBoot");
    }
    for (const fs::path& user : {alice, bob, defaultUser}) {
        HiveWriter(user).Key("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    }
    fs::create_directories(where / "Users/Public/Documents");
    fs::create_directory_symlink("Default", where / "Users/Default User");
    fs::create_directories(where / "Users/alice/AppData/Roaming");
    WriteFile(where / "Windows/system32/ctfmon.exe", "MZ");
    WriteFile(where / "Windows/system32/rundll32.exe", "MZ");
    WriteFile(where / "Windows/notepad.exe", "MZ");
    WriteFile(where / "Program Files/Vendor/app.exe", "MZ");
    WriteFile(where / "Users/alice/AppData/Roaming/evil.exe", "MZ");
}

} // namespace rescue::testing
