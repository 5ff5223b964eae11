/*
 * Works out which program file on the mounted disk an autostart command would start. The
 * constructor reads this installation's folder settings from the SOFTWARE hive into variables_,
 * falling back to the usual places. Expand rewrites a command with those settings as Windows
 * would. Find strips the quotes and walks the result over the disk one component at a time,
 * without regard to case. Each folder listing is read once and kept in listings_, so Walk's many
 * lookups reach the disk only once per folder.
 */
#include "ProgramFinder.h"

#include "HiveFile.h"
#include "Text.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace rescue {

namespace {

// Walk's "no match" end. As the largest size_t, it also loses every comparison in Find's choice of
// the earliest-ending match.
constexpr std::size_t kNone = std::string::npos;
// NTFS keeps names of up to 255 UTF-16 units; UTF-8 takes at most three bytes for each.
constexpr std::size_t kLongestName = std::size_t{3} * 255;

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Every occurrence of `find` (without regard to ASCII case) replaced, left to right.
std::string ReplaceAllNoCase(std::string_view text, std::string_view find, std::string_view with) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.size() - i >= find.size() &&
            std::equal(find.begin(), find.end(), text.begin() + static_cast<std::ptrdiff_t>(i),
                       [](char a, char b) {
                           return std::toupper(static_cast<unsigned char>(a)) ==
                                  std::toupper(static_cast<unsigned char>(b));
                       })) {
            out += with;
            i += find.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

// A folder under the root as Windows names it: "C:\Users\alice".
std::string WindowsPathOf(const fs::path& root, const fs::path& folder, char drive) {
    std::string path{drive, ':'};
    // lexically_relative gives "." for the root itself, which is skipped. Root /mnt/win with
    // folder /mnt/win/Windows gives "C:\Windows", and the root alone gives "C:".
    for (const fs::path& part : folder.lexically_relative(root)) {
        if (part != ".") {
            path += '\\';
            path += part.string();
        }
    }
    return path;
}

} // namespace

ProgramFinder::ProgramFinder(const WindowsTree& tree, const Hive* software) : tree_(tree) {
    const auto read = [&](const char* key, const char* name) -> std::string {
        if (software == nullptr) {
            return {};
        }
        const std::optional<RawValue> value = software->Value(software->FindKey(key), name);
        if (!value || (value->type != kRegSz && value->type != kRegExpandSz)) {
            return {};
        }
        return Utf16ToUtf8(value->bytes);
    };
    const char* nt = "Microsoft\\Windows NT\\CurrentVersion";
    const char* cv = "Microsoft\\Windows\\CurrentVersion";
    const char* profiles = "Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

    std::string systemRoot = read(nt, "SystemRoot");
    // A value that does not start with a drive letter and a colon is ignored. The path is then
    // built from where the Windows folder sits under the root, on drive C.
    if (systemRoot.size() < 3 || systemRoot[1] != ':' ||
        !std::isalpha(static_cast<unsigned char>(systemRoot[0]))) {
        systemRoot = WindowsPathOf(tree.root, tree.windows, 'C');
    }
    systemDrive_ = static_cast<char>(std::toupper(static_cast<unsigned char>(systemRoot[0])));
    const std::string drive = std::string{systemDrive_, ':'};
    // An empty value takes the fallback unchanged, and a value read from the hive has
    // %SystemDrive% replaced: "%SystemDrive%\Program Files" with system drive D becomes
    // "D:\Program Files". Later fallbacks read earlier entries of variables_, so the order of the
    // calls matters.
    const auto set = [&](const char* name, std::string value, const std::string& fallback) {
        value = value.empty() ? fallback : ReplaceAllNoCase(value, "%SystemDrive%", drive);
        variables_[name] = value;
    };
    set("SYSTEMDRIVE", drive, drive);
    set("SYSTEMROOT", systemRoot, systemRoot);
    set("WINDIR", systemRoot, systemRoot);
    set("PROGRAMFILES", read(cv, "ProgramFilesDir"), drive + "\\Program Files");
    set("PROGRAMFILES(X86)", read(cv, "ProgramFilesDir (x86)"), drive + "\\Program Files (x86)");
    set("PROGRAMW6432", read(cv, "ProgramW6432Dir"), variables_["PROGRAMFILES"]);
    set("COMMONPROGRAMFILES", read(cv, "CommonFilesDir"),
        variables_["PROGRAMFILES"] + "\\Common Files");
    set("COMMONPROGRAMFILES(X86)", read(cv, "CommonFilesDir (x86)"),
        variables_["PROGRAMFILES(X86)"] + "\\Common Files");
    set("COMMONPROGRAMW6432", read(cv, "CommonW6432Dir"),
        variables_["PROGRAMW6432"] + "\\Common Files");
    // Vista and later keep shared data in ProgramData; XP in the All Users profile.
    const std::string allUsers = FindNoCase(tree.root, "ProgramData").empty()
                                     ? drive + "\\Documents and Settings\\All Users"
                                     : drive + "\\ProgramData";
    set("PROGRAMDATA", read(profiles, "ProgramData"), allUsers);
    set("ALLUSERSPROFILE", read(profiles, "ProgramData"), allUsers);
    set("PUBLIC", read(profiles, "Public"), drive + "\\Users\\Public");
}

std::string ProgramFinder::Expand(std::string_view command, const Profile* profile) const {
    // This is a copy, so one profile's per-user variables never stay in the shared table for the
    // next call.
    std::map<std::string, std::string> variables = variables_;
    if (profile != nullptr) {
        const std::string home = WindowsPathOf(tree_.root, profile->folder, systemDrive_);
        // An AppData folder in the profile marks the Vista layout. Without one, the XP names under
        // Local Settings and Application Data are used.
        const bool vista = !FindNoCase(profile->folder, "AppData").empty();
        const std::string local =
            home + (vista ? "\\AppData\\Local" : "\\Local Settings\\Application Data");
        variables["USERPROFILE"] = home;
        variables["USERNAME"] = profile->user;
        variables["HOMEDRIVE"] = std::string{systemDrive_, ':'};
        variables["HOMEPATH"] = home.substr(2);
        variables["APPDATA"] = home + (vista ? "\\AppData\\Roaming" : "\\Application Data");
        variables["LOCALAPPDATA"] = local;
        variables["TEMP"] = vista ? local + "\\Temp" : home + "\\Local Settings\\Temp";
        variables["TMP"] = variables["TEMP"];
    }

    // The prefixes are handled before the % pass, so "\SystemRoot\System32\x.sys" becomes
    // SYSTEMROOT followed by "\System32\x.sys".
    std::string text = ReplaceAllNoCase(command, "\\??\\", "");
    text = ReplaceAllNoCase(text, "\\\\?\\", "");
    text = ReplaceAllNoCase(text, "\\SystemRoot\\", variables["SYSTEMROOT"] + "\\");
    // %NAME% of a known variable is replaced; anything else stays as it is, as Windows
    // leaves an unknown variable.
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = text.find('%', i);
        const std::size_t close = open == kNone ? kNone : text.find('%', open + 1);
        if (close == kNone) {
            out += text.substr(i);
            break;
        }
        out += text.substr(i, open - i);
        const auto found = variables.find(UpperName(text.substr(open + 1, close - open - 1)));
        if (found != variables.end()) {
            out += found->second;
            i = close + 1;
        } else {
            // The closing % of an unknown name is kept as a possible opener. "a%b%WINDIR%" keeps
            // "a%b" and still expands %WINDIR%.
            out += text.substr(open, close - open);
            i = close;
        }
    }
    return out;
}

fs::path ProgramFinder::Lookup(const fs::path& folder, const std::string& name) const {
    // The listing is read on the first lookup in a folder only. If reading fails, whatever was
    // read by then is kept, possibly nothing, and the folder is not read again.
    auto [it, fresh] = listings_.try_emplace(folder.string());
    Listing& listing = it->second;
    if (fresh) {
        std::error_code ec;
        for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end;
             entry.increment(ec)) {
            const std::string entryName = entry->path().filename().string();
            listing.exact.insert(entryName);
            // try_emplace keeps the first entry met for each upper-case name. Of two names that
            // differ only by case, the one listed first wins unless the exact one is asked for.
            listing.byUpperName.try_emplace(UpperName(entryName), entryName);
        }
    }
    if (listing.exact.count(name) != 0) {
        return folder / name;
    }
    const auto found = listing.byUpperName.find(UpperName(name));
    return found == listing.byUpperName.end() ? fs::path() : folder / found->second;
}

std::pair<std::size_t, fs::path> ProgramFinder::Walk(const fs::path& base, const std::string& text,
                                                     std::size_t start) const {
    std::vector<fs::path> folders{base};
    std::size_t partStart = start;
    std::error_code ec;
    for (std::size_t k = start; k < text.size(); ++k) {
        // The part runs from partStart through k, stopping short of k when k is a separator. Each
        // character therefore tests a longer file name, so an unquoted "Program Files\app.exe -x"
        // is tried as "P", "Pr" and so on, and the first prefix that is a file ends the walk.
        const std::size_t length = k - partStart + (IsSeparator(text[k]) ? 0 : 1);
        if (length > kLongestName) {
            // No folder or file has such a name: nothing along this path can be found.
            return {kNone, {}};
        }
        const std::string part = text.substr(partStart, length);
        if (IsSeparator(text[k])) {
            partStart = k + 1;
            if (part.empty() || part == ".") {
                continue;
            }
            if (part == "..") {
                // Never above where the walk began: the drive's root for a full path.
                if (folders.size() > 1) {
                    folders.pop_back();
                }
                continue;
            }
            const fs::path next = Lookup(folders.back(), part);
            // A part ended by a separator must name a folder, otherwise the walk fails.
            if (next.empty() || !fs::is_directory(next, ec)) {
                return {kNone, {}};
            }
            folders.push_back(next);
            continue;
        }
        if (part == "." || part == "..") {
            continue;
        }
        const fs::path file = Lookup(folders.back(), part);
        if (!file.empty() && fs::is_regular_file(file, ec)) {
            return {k + 1, file};
        }
    }
    return {kNone, {}};
}

std::string ProgramFinder::Find(std::string_view command, const Profile* profile) const {
    std::string text = Expand(command, profile);
    // Quotes are removed, not parsed: Walk's shortest-match rule is what separates the program
    // from its arguments.
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
    const std::size_t first = text.find_first_not_of(' ');
    if (first == kNone) {
        return {};
    }
    text.erase(0, first);

    // A path on another drive finds nothing. A path on the system drive is walked from the root,
    // starting after its drive letter and colon.
    if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
        if (std::toupper(static_cast<unsigned char>(text[0])) != systemDrive_) {
            return {};
        }
        return Walk(tree_.root, text, 2).second.string();
    }
    if (IsSeparator(text[0])) {
        return Walk(tree_.root, text, 0).second.string();
    }
    // A bare name: where Windows looks for a program started without a folder.
    std::pair<std::size_t, fs::path> best{kNone, {}};
    // Each folder is walked and the match that ends earliest wins. On a tie the earlier folder
    // keeps it, because the comparison is strict. The empty name stands for the Windows folder
    // itself.
    for (const char* folder : {"System32", "System", ""}) {
        const fs::path base = *folder != '\0' ? FindNoCase(tree_.windows, folder) : tree_.windows;
        if (base.empty()) {
            continue;
        }
        const auto found = Walk(base, text, 0);
        if (found.first < best.first) {
            best = found;
        }
    }
    return best.second.string();
}

} // namespace rescue
