// What the tests read back through hivex, independently of the program's own hive code,
// and a way to run marrowby-rescue as a user does.
#pragma once

#include "HiveMaker.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rescue::testing {

// Reads through hivex. Names compare as hivex compares them.
bool KeyExists(const fs::path& file, std::string_view path);
std::optional<Value> ReadValue(const fs::path& file, std::string_view path, std::string_view name);
// Every value of a key, in the hive's order.
std::vector<std::pair<std::string, Value>> ReadValues(const fs::path& file, std::string_view path);
// Every file under `root` (relative name -> bytes), links as "-> target".
std::map<std::string, std::string> Snapshot(const fs::path& root);

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};
// Runs marrowby-rescue with these arguments.
RunResult Rescue(const std::vector<std::string>& args);
// Runs any program: argv[0] is looked for on the PATH.
RunResult RunProgram(const std::vector<std::string>& argv);

} // namespace rescue::testing
