// Control and menu ids of the launcher's window (tests drive the window by them).
#pragma once

#include "mdlMain.h"

#include <windows.h>

namespace launcher::id {

// Controls.
constexpr int lvwPrograms = 100;
constexpr int lblDetail = 101;
// The dialog manager turns Enter into IDOK: Open is the window's default action.
constexpr int cmdOpen = IDOK;

// Menu items.
constexpr int onFileOpen = 200;
constexpr int onFileExit = 201;
constexpr int onHelp = mdlMain::kAboutCommandId;

} // namespace launcher::id
