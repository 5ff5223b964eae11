// The program file that an autostart command starts, found on the mounted disk.
#pragma once

#include "WindowsTree.h"

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace rescue {

class Hive;

class ProgramFinder {
public:
    // `software` (may be null) tells where this installation keeps Windows and its program
    // folders; without it, or where it says nothing, the usual places are taken.
    ProgramFinder(const WindowsTree& tree, const Hive* software);

    // The command as Windows would see it before starting it: "\??\" and "\\?\" dropped,
    // "\SystemRoot\" and the environment variables replaced (the per-user ones only when
    // `profile` is given), as a Windows path text.
    std::string Expand(std::string_view command, const Profile* profile) const;

    // The shortest leading part of the expanded command, without its double quotes, that
    // names a file on the mounted disk, as a path under the tree's root; empty when none
    // does. Paths on the system drive map onto the root; a bare name is looked for in
    // System32, System and the Windows folder; other drives are not on this disk.
    std::string Find(std::string_view command, const Profile* profile) const;

private:
    struct Listing {
        std::unordered_set<std::string> exact;
        std::unordered_map<std::string, std::string> byUpperName;
    };
    // The entry of `folder` named `name` without regard to case, or empty.
    fs::path Lookup(const fs::path& folder, const std::string& name) const;
    // The shortest match below `base` of the text from `start` on: its end and its file.
    std::pair<std::size_t, fs::path> Walk(const fs::path& base, const std::string& text,
                                          std::size_t start) const;

    const WindowsTree& tree_;
    char systemDrive_ = 'C';
    std::map<std::string, std::string> variables_; // by upper-case name
    mutable std::unordered_map<std::string, Listing> listings_;
};

} // namespace rescue
