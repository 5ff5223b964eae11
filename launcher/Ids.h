// Control and menu ids of the launcher's window (tests drive the window by them).
#pragma once

#include "mdlMain.h"

#include <windows.h>

namespace ids {

// Controls.
constexpr int lvwPrograms = 100;
constexpr int lblDetail = 101;
// The dialog manager turns Enter into IDOK: Open is the window's default action.
constexpr int cmdOpen = IDOK;

// Menu items.
constexpr int onOpen = 200;
constexpr int onExit = 201;
constexpr int onHelp = mdlMain::kAboutCommandId;

} // namespace ids
