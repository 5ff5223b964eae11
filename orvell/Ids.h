// Control, menu and timer ids of Orvell's main window (tests drive the window by them).
#pragma once

#include "mdlMain.h"

#include <windows.h>

namespace orvell::id {

// Controls.
constexpr int fraEmpty = 100;
constexpr int picService = 101;
constexpr int lblEmpty0 = 102; // "Service Name:", then 1 and 2 follow
constexpr int txtServiceName = 110;
constexpr int txtDisplayName = 111;
constexpr int txtServiceStatus = 112;
constexpr int lvwService = 120;
constexpr int cmdExecute0 = 130; // "Start"; 131 "Stop", 132 "Delete"

// Menu items: index n of an item array has id base + n.
constexpr int onFile0 = 200;   // "&Open Services (services.msc)"; 202 "E&xit"
constexpr int onAction0 = 300; // "&Start", "St&op", "&Delete", separator, "&Refresh"
constexpr int onHelp = mdlMain::kAboutCommandId;

constexpr UINT_PTR tmpService = 1;

} // namespace orvell::id
