#include "mdlCari.h"

#include "FileAccess.h"
#include "mdSpliter.h"

#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace mdlCari {

namespace {

constexpr kestrin::Char kSeparator = fs::path::preferred_separator;

void EnsureSeparator(Text& path) {
    if (path.empty() || path.back() != kSeparator) {
        path += kSeparator;
    }
}

// Links and junctions are neither tested nor entered: a loop would never end.
bool Skipped(const fs::directory_entry& entry) {
    return kestrin::files::IsLink(entry);
}

// Entries that the test would give 0 without reading: anything but a regular file, and
// files too small to hold a search window. Knowing it from the listing saves an open.
bool CannotQualify(const fs::directory_entry& entry) {
    std::error_code ec;
    if (!entry.is_regular_file(ec)) {
        return !ec;
    }
    const auto size = entry.file_size(ec);
    return !ec && size < mdSpliter::kWindowMargin + mdSpliter::kShortestWindow;
}

} // namespace

void ScanFolderFiles(Text path, ScanListener& listener) {
    EnsureSeparator(path);
    std::error_code ec;
    fs::directory_iterator it(fs::path(path), ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        if (listener.ScanStopped()) {
            return;
        }
        if (Skipped(*it)) {
            continue;
        }
        const Text name = it->path().filename().native();
        listener.ShowFile(name);
        listener.DoEvents();
        if (!CannotQualify(*it)) {
            mdSpliter::CheckInfectedFile(path + name, listener);
        }
        listener.DoEvents();
    }
    listener.DoEvents();
}

void ScanFolderTree(Text path, ScanListener& listener) {
    EnsureSeparator(path);
    std::vector<Text> folders;
    {
        std::error_code ec;
        fs::directory_iterator it(fs::path(path), ec);
        for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
            if (listener.ScanStopped()) {
                return;
            }
            if (Skipped(*it)) {
                continue;
            }
            // An entry whose kind cannot be read counts as a folder; listing it yields
            // nothing.
            std::error_code kindError;
            const bool folder = it->is_directory(kindError) || kindError;
            if (!folder) {
                continue;
            }
            const Text name = it->path().filename().native();
            folders.push_back(name);
            listener.DoEvents();
            listener.ShowFolder(path + name + kSeparator);
            listener.DoEvents();
            ScanFolderFiles(path + name + kSeparator, listener);
        }
    }
    for (const Text& name : folders) {
        if (listener.ScanStopped()) {
            return;
        }
        ScanFolderTree(path + name + kSeparator, listener);
    }
}

void ScanRoot(const Text& path, ScanListener& listener) {
    ScanFolderFiles(path, listener);
    ScanFolderTree(path, listener);
}

} // namespace mdlCari
