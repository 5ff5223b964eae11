// A Windows installation seen from Linux: where its hives and user profiles are. The
// mounted disk may compare names with regard to case (ntfs-3g does), Windows never does,
// so every name is looked up without regard to case.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rescue {

namespace fs = std::filesystem;

struct Profile {
    std::string user; // the profile folder's name
    fs::path folder;
    fs::path ntuser;   // NTUSER.DAT
    fs::path usrClass; // UsrClass.dat, empty when the profile has none
};

struct WindowsTree {
    fs::path root;
    fs::path windows;  // the Windows folder (Windows, or WINNT on old systems)
    fs::path software; // Windows/System32/config/SOFTWARE
    fs::path system;   // .../SYSTEM, empty when missing
    std::vector<Profile> profiles;
};

// The entry of `folder` named `name` whatever its case (an exact match first); empty
// when there is none.
fs::path FindNoCase(const fs::path& folder, std::string_view name);

// The same along a relative path whose parts are separated by '/'.
fs::path FindPathNoCase(const fs::path& base, std::string_view relative);

// The installation whose system drive is mounted at `root`, or nothing with `error`
// saying why `root` is not one.
std::optional<WindowsTree> FindWindowsTree(const fs::path& root, std::string& error);

// The profile of `user` (its folder's name, without regard to case), or nullptr.
const Profile* FindProfile(const WindowsTree& tree, std::string_view user);

// The users' names, for messages: "alice, bob, Default".
std::string UserNames(const WindowsTree& tree);

} // namespace rescue
