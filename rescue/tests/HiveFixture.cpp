/*
 * Reads hive contents back through hivex directly and runs programs as child processes through the
 * shell, capturing exit status, stdout and stderr. `Find` walks a backslash path from the root
 * with the same `KeyParts` splitting that `HiveWriter` uses. Each reader opens the file read-only,
 * looks and closes it again, so no handle stays open while the program under test runs. `Snapshot`
 * takes the bytes of a whole tree, so a before/after comparison shows whether anything at all was
 * written, backups included.
 */
#include "HiveFixture.h"

#include <hivex.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rescue::testing {

namespace {

// Once one part is missing, `node` stays 0 for the remaining parts, so 0 means "no such key". An
// empty path gives the root.
hive_node_h Find(hive_h* hive, std::string_view path) {
    hive_node_h node = hivex_root(hive);
    for (const std::string& part : KeyParts(path)) {
        node = node == 0 ? 0 : hivex_node_get_child(hive, node, part.c_str());
    }
    return node;
}

// Wraps the argument in single quotes for `sh`; each single quote inside becomes `'\''` (close,
// escaped quote, reopen). For example, `it's` becomes `'it'\''s'`.
std::string Quote(const std::string& arg) {
    std::string quoted = "'";
    for (const char c : arg) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

} // namespace

// A file hivex cannot open records a non-fatal test failure and reports the key as absent.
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

// A missing key and a key without values both give an empty list. A file that cannot be opened
// gives one too, after recording a failure.
std::vector<std::pair<std::string, Value>> ReadValues(const fs::path& file, std::string_view path) {
    std::vector<std::pair<std::string, Value>> values;
    hive_h* hive = hivex_open(file.c_str(), 0);
    if (hive == nullptr) {
        ADD_FAILURE() << "hivex cannot open " << file;
        return values;
    }
    const hive_node_h node = Find(hive, path);
    hive_value_h* handles = node == 0 ? nullptr : hivex_node_values(hive, node);
    // hivex ends the handle array with a 0 entry.
    for (std::size_t i = 0; handles != nullptr && handles[i] != 0; ++i) {
        char* name = hivex_value_key(hive, handles[i]);
        hive_type type = hive_t_REG_NONE;
        std::size_t length = 0;
        char* data = hivex_value_value(hive, handles[i], &type, &length);
        // The data is copied with its length, so embedded NULs and the UTF-16 terminator are kept.
        // A name hivex cannot give back becomes `"?"`.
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

// The name is matched with `strcasecmp`, so case is ignored as that function ignores it; the first
// match in hive order wins, and `std::nullopt` means none matched.
std::optional<Value> ReadValue(const fs::path& file, std::string_view path, std::string_view name) {
    for (auto& [valueName, value] : ReadValues(file, path)) {
        if (strcasecmp(valueName.c_str(), std::string(name).c_str()) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

// Only regular files and links get entries, keyed by path relative to `root`. The iterator does
// not follow directory links, so `Users/Default User` is recorded once as `-> Default`.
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

// The program's path is put before the arguments.
RunResult Rescue(const std::vector<std::string>& args) {
    std::vector<std::string> command{RESCUE_PATH};
    command.insert(command.end(), args.begin(), args.end());
    return RunProgram(command);
}

// Builds one `sh` command line from the quoted arguments and redirects both streams into files in
// a fresh scratch folder. The files are read back before that folder is removed on return.
RunResult RunProgram(const std::vector<std::string>& argv) {
    const TempFolder scratch;
    std::string command;
    for (const std::string& arg : argv) {
        command.append(command.empty() ? "" : " ").append(Quote(arg));
    }
    const fs::path out = scratch.Path() / "out";
    const fs::path err = scratch.Path() / "err";
    command.append(" >").append(Quote(out.string())).append(" 2>").append(Quote(err.string()));
    RunResult result;
    const int status = std::system(command.c_str());
    // A normal exit gives its code, for example 2 for a refusal. A death by signal, or `system`
    // returning -1, gives -1. A command the shell cannot find exits with 127.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(out);
    result.err = ReadFile(err);
    return result;
}

} // namespace rescue::testing
