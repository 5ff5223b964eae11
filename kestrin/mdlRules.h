// The window's text rules that need no window: what Scan does to the path, what a drop
// puts into the path box, the document a double click shows in Explorer, the caption.
#pragma once

#include "win/Ui.h"

#include <optional>
#include <string>
#include <vector>

namespace mdlRules {

// The path Scan starts from: longer than three characters, cut back to its last "\".
std::wstring ScanPathText(const std::wstring& text);

// What a drop of `files` puts into the path box; none when it cannot be read (the box then
// keeps its text and the user is told). Only the first file counts.
std::optional<std::wstring> DroppedPathText(const std::vector<std::wstring>& files);

// The repaired document a result row names (folder and new name), for Explorer to select;
// empty when there is no row.
std::wstring ExplorerSelection(const std::wstring& row);

// ".:: Kestrin Ver 1.5.19 ::." for version 1.5.0.19.
std::wstring CaptionFor(const win::Version& version);

} // namespace mdlRules
