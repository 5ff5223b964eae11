// The 48 registry settings that viruses commonly change, and what "Fix Registry" puts back.
// Data only: Tollbeck runs the rows through the Win32 registry, marrowby-rescue through
// the hive files of a Windows disk mounted under Linux.
#pragma once

#include "RegistryRoot.h"

#include <cstdint>
#include <span>

namespace catalog {

enum class RepairOp { Dword, String, Delete };

struct RepairStep {
    Root root;
    const char* path; // as it stands, trailing backslash or not
    const char* name; // "" is the key's default value
    RepairOp op;
    std::uint32_t number = 0; // Dword
    const char* text = "";    // String
};

// The open command of the executable file types: the file's name in double quotes,
// then all further arguments.
inline constexpr char kOpenCommand[] = "\"%1\" %*";

// The steps in the order they run; a later step may undo an earlier one.
std::span<const RepairStep> RepairSteps();

} // namespace catalog
