/*
 * Finds the parts of a Windows installation under a Linux mount point, looking up every name
 * without regard to case. FindWindowsTree locates the Windows folder and its SOFTWARE and SYSTEM
 * hives, then gathers user profiles from both the Vista and the XP profile folders through
 * AddProfiles. FindProfile and UserNames only read the resulting tree, and the pointers
 * FindProfile returns point into its profiles vector.
 */
#include "WindowsTree.h"

#include "Text.h"

#include <algorithm>
#include <system_error>

namespace rescue {

namespace {

bool IsFile(const fs::path& path) {
    std::error_code ec;
    // Follows links, and any error counts as not a file.
    return fs::is_regular_file(path, ec);
}

// Profile folders hold NTUSER.DAT. Links are skipped: on Vista and later "Default User" and
// "All Users" are junctions to other folders, and one profile must not count twice.
void AddProfiles(const fs::path& folder, std::vector<Profile>& profiles) {
    std::error_code ec;
    // A folder that cannot be listed, or an error partway through, ends the scan with what was
    // found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code statError;
        if (it->is_symlink(statError) || !it->is_directory(statError)) {
            continue;
        }
        const fs::path ntuser = FindNoCase(it->path(), "NTUSER.DAT");
        if (ntuser.empty() || fs::is_symlink(ntuser, statError) || !IsFile(ntuser)) {
            continue;
        }
        Profile profile{it->path().filename().string(), it->path(), ntuser, {}};
        // The Vista location is tried before the XP one, and the first that is a file is kept.
        for (const char* place :
             {"AppData/Local/Microsoft/Windows/UsrClass.dat",
              "Local Settings/Application Data/Microsoft/Windows/UsrClass.dat"}) {
            const fs::path usrClass = FindPathNoCase(it->path(), place);
            if (!usrClass.empty() && IsFile(usrClass)) {
                profile.usrClass = usrClass;
                break;
            }
        }
        profiles.push_back(std::move(profile));
    }
}

} // namespace

fs::path FindNoCase(const fs::path& folder, std::string_view name) {
    std::error_code ec;
    fs::path exact = folder / fs::path(std::string(name));
    // symlink_status finds a link by its own name even when it points nowhere, and it saves a
    // directory scan in the common exact case.
    if (fs::exists(fs::symlink_status(exact, ec))) {
        return exact;
    }
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Otherwise the first entry in directory order whose name folds equal wins.
        if (SameName(it->path().filename().string(), name)) {
            return it->path();
        }
    }
    return {};
}

fs::path FindPathNoCase(const fs::path& base, std::string_view relative) {
    fs::path path = base;
    for (const std::string_view part : PathParts(relative, '/')) {
        path = FindNoCase(path, part);
        if (path.empty()) {
            return {};
        }
    }
    return path;
}

std::optional<WindowsTree> FindWindowsTree(const fs::path& root, std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        error = root.string() + ": no such folder";
        return std::nullopt;
    }
    WindowsTree tree;
    tree.root = root;
    // WINNT is tried only when the Windows folder is missing or has no SOFTWARE entry.
    for (const char* name : {"Windows", "WINNT"}) {
        tree.windows = FindNoCase(root, name);
        if (!tree.windows.empty()) {
            tree.software = FindPathNoCase(tree.windows, "System32/config/SOFTWARE");
        }
        if (!tree.software.empty()) {
            break;
        }
    }
    if (tree.software.empty() || !IsFile(tree.software)) {
        error = root.string() +
                " is not the root of a Windows installation: it has no "
                "Windows/System32/config/SOFTWARE. Give the folder where the Windows disk is "
                "mounted, the one that holds Windows/ and Users/.";
        return std::nullopt;
    }
    // SYSTEM is looked for beside SOFTWARE and is optional: without it the tree still loads, with
    // the field empty.
    tree.system = FindNoCase(tree.software.parent_path(), "SYSTEM");
    if (!tree.system.empty() && !IsFile(tree.system)) {
        tree.system.clear();
    }
    for (const char* folder : {"Users", "Documents and Settings"}) {
        const fs::path profiles = FindNoCase(root, folder);
        // A profile folder that is itself a link is skipped, so when one of the two folders links
        // to the other, each profile is listed once.
        if (!profiles.empty() && !fs::is_symlink(profiles, ec)) {
            AddProfiles(profiles, tree.profiles);
        }
    }
    // Profiles are sorted by folder name, byte by byte, so listings come out in a fixed order.
    std::sort(tree.profiles.begin(), tree.profiles.end(),
              [](const Profile& a, const Profile& b) { return a.user < b.user; });
    return tree;
}

const Profile* FindProfile(const WindowsTree& tree, std::string_view user) {
    for (const Profile& profile : tree.profiles) {
        // An exact match is preferred, so of two profiles that differ only in case, the one typed
        // exactly is taken.
        if (profile.user == user) {
            return &profile;
        }
    }
    for (const Profile& profile : tree.profiles) {
        if (SameName(profile.user, user)) {
            return &profile;
        }
    }
    return nullptr;
}

std::string UserNames(const WindowsTree& tree) {
    std::string names;
    for (const Profile& profile : tree.profiles) {
        names += (names.empty() ? "" : ", ") + profile.user;
    }
    return names.empty() ? "none" : names;
}

} // namespace rescue
