/*
 * Wraps list view messages for a report view: columns go in through the header's count, rows are
 * appended at the current row count, and cell texts are read and written per sub-item. ItemApi
 * picks the ANSI or UTF-16 item struct and message codes from the character type, so one template
 * body of SetItemText, AddItemRow and ItemText serves both the narrow and the wide public forms.
 * Selection and check state are set and read through item state bits.
 */
#include "ListView.h"

#include <commctrl.h>

namespace win::lv {

void SetExtendedStyle(HWND lv, DWORD style) {
    // The style passed as the mask too means only these bits are turned on; bits outside it keep
    // their current setting.
    SendMessageA(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, style, style);
}

int AddColumn(HWND lv, const std::string& text, int widthPixels) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<char*>(text.c_str());
    column.cx = widthPixels;
    // Inserting at the current count appends, and the same number becomes the column's sub-item,
    // so the third column added is sub-item 2.
    const int index = ColumnCount(lv);
    column.iSubItem = index;
    return static_cast<int>(
        SendMessageA(lv, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&column)));
}

int ColumnCount(HWND lv) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(lv, LVM_GETHEADER, 0, 0));
    // The header holds one item per column; without a header the count is taken as 0.
    return header != nullptr ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

int ColumnWidth(HWND lv, int column) {
    return static_cast<int>(SendMessageA(lv, LVM_GETCOLUMNWIDTH, column, 0));
}

namespace {

// The ANSI and UTF-16 forms of the item messages.
template <typename Char> struct ItemApi;
template <> struct ItemApi<char> {
    using Item = LVITEMA;
    static constexpr UINT kInsert = LVM_INSERTITEMA;
    static constexpr UINT kGetText = LVM_GETITEMTEXTA;
    static constexpr UINT kSetText = LVM_SETITEMTEXTA;
};
template <> struct ItemApi<wchar_t> {
    using Item = LVITEMW;
    static constexpr UINT kInsert = LVM_INSERTITEMW;
    static constexpr UINT kGetText = LVM_GETITEMTEXTW;
    static constexpr UINT kSetText = LVM_SETITEMTEXTW;
};

template <typename Char>
void SetItemText(HWND lv, int row, int column, const std::basic_string<Char>& text) {
    typename ItemApi<Char>::Item item{};
    item.iSubItem = column;
    item.pszText = const_cast<Char*>(text.c_str());
    SendMessageW(lv, ItemApi<Char>::kSetText, row, reinterpret_cast<LPARAM>(&item));
}

template <typename Char>
int AddItemRow(HWND lv, const std::vector<std::basic_string<Char>>& texts, int image) {
    if (texts.empty()) {
        return -1;
    }
    typename ItemApi<Char>::Item item{};
    // The image is sent only for an index of 0 or more, so the default of -1 adds a row without
    // one.
    item.mask = LVIF_TEXT | (image >= 0 ? LVIF_IMAGE : 0);
    // Inserting at the row count puts the row at the end.
    item.iItem = RowCount(lv);
    item.pszText = const_cast<Char*>(texts[0].c_str());
    item.iImage = image;
    const int row = static_cast<int>(
        SendMessageW(lv, ItemApi<Char>::kInsert, 0, reinterpret_cast<LPARAM>(&item)));
    // Sub-items are set on the index the insert returned, not on iItem, since the control may
    // place the row elsewhere.
    if (row < 0) {
        return -1;
    }
    for (size_t column = 1; column < texts.size(); ++column) {
        SetItemText(lv, row, static_cast<int>(column), texts[column]);
    }
    return row;
}

template <typename Char> std::basic_string<Char> ItemText(HWND lv, int row, int column) {
    // LVM_GETITEMTEXT reports only what it copied, so grow until the text fits.
    for (size_t capacity = 256;; capacity *= 4) {
        std::basic_string<Char> buffer(capacity, Char{});
        typename ItemApi<Char>::Item item{};
        item.iSubItem = column;
        item.pszText = buffer.data();
        item.cchTextMax = static_cast<int>(capacity);
        const auto length = static_cast<size_t>(
            SendMessageW(lv, ItemApi<Char>::kGetText, row, reinterpret_cast<LPARAM>(&item)));
        // A copied length of capacity - 1 may mean truncation, so it retries four times larger. A
        // 300-character text: 256 copies 255 (255 + 1 is not below 256), then 1024 copies 300 and
        // returns. At 1,048,576 it returns whatever was copied.
        if (length + 1 < capacity || capacity >= (1u << 20)) {
            buffer.resize(length);
            return buffer;
        }
    }
}

} // namespace

int AddRow(HWND lv, const std::vector<std::string>& texts, int image) {
    return AddItemRow(lv, texts, image);
}

int AddWideRow(HWND lv, const std::vector<std::wstring>& texts, int image) {
    return AddItemRow(lv, texts, image);
}

int RowCount(HWND lv) {
    return static_cast<int>(SendMessageA(lv, LVM_GETITEMCOUNT, 0, 0));
}

void Clear(HWND lv) {
    SendMessageA(lv, LVM_DELETEALLITEMS, 0, 0);
}

std::string Text(HWND lv, int row, int column) {
    return ItemText<char>(lv, row, column);
}

std::wstring WideText(HWND lv, int row, int column) {
    return ItemText<wchar_t>(lv, row, column);
}

void SetText(HWND lv, int row, int column, const std::string& text) {
    SetItemText(lv, row, column, text);
}

void SetText(HWND lv, int row, int column, const std::wstring& text) {
    SetItemText(lv, row, column, text);
}

int SelectedRow(HWND lv) {
    return static_cast<int>(SendMessageA(lv, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
}

void Select(HWND lv, int row) {
    LVITEMA clear{};
    clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // An index of -1 applies the cleared state to every row, so at most one row stays selected.
    SendMessageA(lv, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
    if (row < 0) {
        return;
    }
    LVITEMA item{};
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(lv, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    // FALSE here asks for the whole row to be scrolled into view, not just part of it.
    SendMessageA(lv, LVM_ENSUREVISIBLE, row, FALSE);
}

bool RowBecameSelected(const NMHDR& header) {
    if (header.code != LVN_ITEMCHANGED) {
        return false;
    }
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    // Only an unselected-to-selected change counts; changes to other fields, deselections and
    // repeats on a selected row give false.
    return (change.uChanged & LVIF_STATE) != 0 && (change.uNewState & LVIS_SELECTED) != 0 &&
           (change.uOldState & LVIS_SELECTED) == 0;
}

bool Checked(HWND lv, int row) {
    const auto state =
        static_cast<UINT>(SendMessageA(lv, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK));
    // The state image index sits from bit 12 up; index 2 is checked and index 1 unchecked, the
    // same pair SetChecked writes.
    return (state >> 12) == 2;
}

void SetChecked(HWND lv, int row, bool checked) {
    LVITEMA item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    SendMessageA(lv, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

} // namespace win::lv
