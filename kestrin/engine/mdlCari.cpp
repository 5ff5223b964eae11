#include "mdlCari.h"

#include "FileAccess.h"
#include "mdSpliter.h"

#include <vector>

namespace mdlCari {

namespace {

using kestrin::files::Listing;
using Kind = Listing::Kind;

constexpr kestrin::Char kSeparator = std::filesystem::path::preferred_separator;

void EnsureSeparator(Text& path) {
    if (path.empty() || path.back() != kSeparator) {
        path += kSeparator;
    }
}

// Tests one entry. What the test would turn down without reading (anything but a regular
// file, and files too small for a search window) is known from the listing and not opened.
void TestEntry(Listing& listing, const Listing::Entry& entry, const Text& path,
               ScanListener& listener) {
    const bool mayQualify = entry.kind == Kind::Unknown ||
                            (entry.kind == Kind::File &&
                             entry.size >= mdSpliter::kWindowMargin + mdSpliter::kShortestWindow);
    if (!mayQualify) {
        return;
    }
    kestrin::files::Reader file;
    if (listing.OpenFile(entry, file)) {
        mdSpliter::CheckInfectedFile(path, file, listener);
    }
}

} // namespace

void ScanFolderFiles(Text path, ScanListener& listener) {
    EnsureSeparator(path);
    Listing listing;
    Listing::Entry entry;
    for (bool more = listing.Open(path) && listing.Next(entry); more; more = listing.Next(entry)) {
        if (listener.ScanStopped()) {
            return;
        }
        // Links and junctions are neither tested nor entered: a loop would never end.
        if (entry.kind == Kind::Link) {
            continue;
        }
        listener.ShowFile(entry.name);
        listener.DoEvents();
        TestEntry(listing, entry, path + entry.name, listener);
        listener.DoEvents();
    }
    listener.DoEvents();
}

void ScanFolderTree(Text path, ScanListener& listener) {
    EnsureSeparator(path);
    std::vector<Text> folders;
    {
        Listing listing;
        Listing::Entry entry;
        for (bool more = listing.Open(path) && listing.Next(entry); more;
             more = listing.Next(entry)) {
            if (listener.ScanStopped()) {
                return;
            }
            // An entry whose kind cannot be read counts as a folder; listing it yields
            // nothing.
            if (entry.kind != Kind::Folder && entry.kind != Kind::Unknown) {
                continue;
            }
            folders.push_back(entry.name);
            listener.DoEvents();
            listener.ShowFolder(path + entry.name + kSeparator);
            listener.DoEvents();
            ScanFolderFiles(path + entry.name + kSeparator, listener);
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
