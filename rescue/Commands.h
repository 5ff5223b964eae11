// The three commands of marrowby-rescue, on a Windows installation mounted under Linux.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace rescue {

// Exit statuses.
constexpr int kExitDone = 0;       // it ran
constexpr int kExitNotChanged = 1; // something it was asked to change could not be changed
constexpr int kExitRefused = 2;    // bad usage, or refused as unsafe: nothing was changed

struct Request {
    std::string command; // "autoruns", "autorun-delete" or "fix-registry"
    std::filesystem::path root;
    std::string location; // autorun-delete
    std::string name;     // autorun-delete; "" is the key's default value
    std::optional<std::string> user;
    bool dryRun = false;
    bool force = false;
};

// Runs one command: rows and changes to `out`, warnings and refusals to `err`.
int Run(const Request& request, std::FILE* out, std::FILE* err);

} // namespace rescue
