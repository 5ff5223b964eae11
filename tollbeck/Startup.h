// Tollbeck's part of the start-up module mdlMain: the tweak list that is filled and read
// before the main window shows, and the program's entry.
#pragma once

#include <windows.h>

namespace mdlMain {

// Empties the list view and adds the 22 tweak texts in catalogue order.
void FillTweakList(HWND listView);

// Ticks every item whose tweak the registry shows in force, unticks the others. The
// list must hold the 22 items of FillTweakList.
void ReadTweakStates(HWND listView);

// Registers the common controls, loads the main window, prepares the tweak list, shows
// the window and runs until it closes. Returns the exit code.
int Run();

} // namespace mdlMain
