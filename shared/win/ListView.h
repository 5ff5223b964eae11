// Report-view list view helpers (rows and columns 0-based). Texts are ANSI, or UTF-16 in the
// wide forms, for texts that the code page cannot hold.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace win::lv {

void SetExtendedStyle(HWND lv, DWORD style); // adds to what is set
int AddColumn(HWND lv, const std::string& text, int widthPixels);
int ColumnCount(HWND lv);
int ColumnWidth(HWND lv, int column);

// Appends a row; texts[0] is the item, the rest its sub-items. Returns its index or -1.
int AddRow(HWND lv, const std::vector<std::string>& texts, int image = -1);
int AddWideRow(HWND lv, const std::vector<std::wstring>& texts, int image = -1);
int RowCount(HWND lv);
void Clear(HWND lv);

std::string Text(HWND lv, int row, int column);
std::wstring WideText(HWND lv, int row, int column);
void SetText(HWND lv, int row, int column, const std::string& text);
void SetText(HWND lv, int row, int column, const std::wstring& text);

// -1 when no row is selected.
int SelectedRow(HWND lv);
void Select(HWND lv, int row); // selects and focuses one row; -1 clears the selection

// True for the LVN_ITEMCHANGED that selects a row that was not selected, by mouse or keyboard
// (a list's ItemClick).
bool RowBecameSelected(const NMHDR& header);

bool Checked(HWND lv, int row);
void SetChecked(HWND lv, int row, bool checked);

} // namespace win::lv
