// "Fix Registry": the 48 registry settings that viruses commonly change, put back. The steps
// are the shared catalogue's rows (shared/catalog), which marrowby-rescue runs on offline
// hives; here they run through the Win32 registry.
#pragma once

#include "RepairSteps.h"

#include <windows.h>

#include <cstdint>
#include <span>

namespace mdlRepair {

using Op = catalog::RepairOp;

// A catalogue row with its root as the predefined key.
struct Step {
    HKEY root;
    const char* path; // passed exactly as it stands, trailing backslash or not
    const char* name; // "" is the key's default value
    Op op;
    std::uint32_t number = 0;
    const char* text = "";
};

using catalog::kOpenCommand;

// The steps in the order they run; a later step may undo an earlier one.
std::span<const Step> Steps();

// Runs every step in order; a step that fails is skipped.
void FixRegistry();

} // namespace mdlRepair
