// Tollbeck's part of the start-up module mdlMain: the tweak list that is filled and read
// before the main window shows.
#pragma once

#include <windows.h>

namespace mdlMain {

// Empties the list view and adds the 22 tweak texts in catalogue order.
void FillTweakList(HWND listView);

// Ticks every item whose tweak the registry shows in force, unticks the others. The
// list must hold the 22 items of FillTweakList.
void ReadTweakStates(HWND listView);

} // namespace mdlMain
