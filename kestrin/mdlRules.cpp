/*
 * Turns what the window holds into paths, with mdSpliter's folder-part and fixed-name helpers: the
 * Scan path, a dropped file or folder, and a result row's repaired document for Explorer. It also
 * builds the caption from a version's numbers.
 */
#include "mdlRules.h"

#include "mdSpliter.h"

namespace mdlRules {

std::wstring ScanPathText(const std::wstring& text) {
    // Text of three characters or fewer, such as "C:\", is kept whole; anything longer loses what
    // follows its last separator.
    return text.size() > 3 ? mdSpliter::GetFolderPart(text) : text;
}

std::optional<std::wstring> DroppedPathText(const std::vector<std::wstring>& files) {
    if (files.empty() || files.front().empty()) {
        return std::nullopt;
    }
    const std::wstring& path = files.front();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return std::nullopt;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        // A trailing "\" makes a later cut back to the last separator keep the whole folder. A
        // root of three characters already ends in one.
        return path.size() > 3 ? path + L"\\" : path;
    }
    // A file gives its own folder, separator included.
    return mdSpliter::GetFolderPart(path);
}

std::wstring ExplorerSelection(const std::wstring& row) {
    const auto fixed = mdSpliter::GetFixedName(row);
    if (!fixed) {
        return {}; // no row: Explorer is started with "/select," alone
    }
    // Folder of the row's path plus the new name after " => ".
    return mdSpliter::GetFolderPart(row) + *fixed;
}

std::wstring CaptionFor(const win::Version& version) {
    return L".:: Kestrin Ver " + std::to_wstring(version.major) + L"." +
           std::to_wstring(version.minor) + L"." + std::to_wstring(version.revision) + L" ::.";
}

} // namespace mdlRules
