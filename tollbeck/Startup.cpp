/*
 * Fills the list view with the texts of mdlTweaks' catalogue, then ticks its rows from the states
 * mdlTweaks reads, pairing row and state by index.
 */
#include "Startup.h"

#include "mdlForm.h"
#include "mdlTweaks.h"
#include "win/ListView.h"

namespace mdlMain {

void FillTweakList(HWND listView) {
    win::lv::Clear(listView);
    for (const mdlTweaks::Tweak& tweak : mdlTweaks::Catalogue()) {
        win::lv::AddRow(listView, {tweak.text});
    }
    mdlForm::AutoSizeColumns(listView); // every text readable in full
}

void ReadTweakStates(HWND listView) {
    const std::vector<bool> states = mdlTweaks::ReadStates();
    const int rows = win::lv::RowCount(listView);
    // Stops at the shorter of rows and states, so rows beyond the states keep their tick.
    for (int row = 0; row < rows && row < static_cast<int>(states.size()); ++row) {
        win::lv::SetChecked(listView, row, states[static_cast<size_t>(row)]);
    }
}

} // namespace mdlMain
