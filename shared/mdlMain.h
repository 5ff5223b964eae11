// What the start-up of the programs shares beyond shared/win (the common controls are
// registered by win::RegisterCommonControls).
#pragma once

namespace mdlMain {

// Shared menu command that opens the About window: the same id in every program, so
// scripts and tests can open it from outside.
constexpr int kAboutCommandId = 9001;

} // namespace mdlMain
