// "Fix Registry": the 48 registry settings that viruses commonly change, put back.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

namespace mdlRepair {

enum class Op { Dword, String, Delete };

struct Step {
    HKEY root;
    const char* path; // passed exactly as it stands, trailing backslash or not
    const char* name; // "" is the key's default value
    Op op;
    std::uint32_t number = 0;
    const char* text = "";
};

// The open command of the executable file types: the file's name in double quotes,
// then all further arguments.
inline constexpr char kOpenCommand[] = "\"%1\" %*";

// The steps in the order they run; a later step may undo an earlier one.
std::span<const Step> Steps();

// Runs every step in order; a step that fails is skipped.
void FixRegistry();

} // namespace mdlRepair
