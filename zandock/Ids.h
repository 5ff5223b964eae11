// Control and menu ids of Zandock's window (tests drive the window by these).
#pragma once

#include "mdlMain.h"

namespace ids {

constexpr int tConsole = 100;
// File menu items: subFile(0) and subFile(2); the separator is subFile(1).
constexpr int subFileOpen = 1000;
constexpr int subFileExit = 1002;
constexpr int about = mdlMain::kAboutCommandId;

} // namespace ids
