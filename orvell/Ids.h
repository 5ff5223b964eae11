// Control, menu and timer ids of Orvell's main window (tests drive the window by them).
#pragma once

#include "mdlMain.h"

#include <windows.h>

namespace ids {

// Controls.
constexpr int fraEmpty = 100;
constexpr int picService = 101;
constexpr int lblEmpty0 = 102; // "Service Name:", then 1 and 2 follow
constexpr int txtServiceName = 110;
constexpr int txtDisplayName = 111;
constexpr int txtServiceStatus = 112;
constexpr int lvwService = 120;

// The button array cmdExecute: index n has id cmdExecute0 + n.
constexpr int cmdExecute0 = 130;
constexpr int cmdStart = cmdExecute0;
constexpr int cmdStop = cmdExecute0 + 1;
constexpr int cmdDelete = cmdExecute0 + 2;

// Menu item arrays: index n of an array has id base + n (a separator holds its index).
constexpr int onFile0 = 200;
constexpr int onOpenServices = onFile0;
constexpr int onExit = onFile0 + 2;
constexpr int onAction0 = 300;
constexpr int onStart = onAction0;
constexpr int onStop = onAction0 + 1;
constexpr int onDelete = onAction0 + 2;
constexpr int onRefresh = onAction0 + 4;
constexpr int onHelp = mdlMain::kAboutCommandId;

constexpr UINT_PTR tmpService = 1;

} // namespace ids
