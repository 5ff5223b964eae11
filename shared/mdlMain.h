// Start-up shared by the programs: common controls, then the main window's message loop.
#pragma once

namespace mdlMain {

// InitCommonControlsEx with ICC_USEREX_CLASSES, plus the classes our windows create.
// Returns false when the registration failed (callers may ignore it).
bool RegisterCommonControls();

// Shared menu command that opens the About window: the same id in every program, so
// scripts and tests can open it from outside.
constexpr int kAboutCommandId = 9001;

} // namespace mdlMain
