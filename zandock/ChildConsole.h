// A child's console: its code pages and the processes on it, asked by attaching to it
// for a moment (Zandock has no console of its own); and which processes the user may be
// working in.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

struct ConsoleState {
    UINT inputCodePage = 0;
    UINT outputCodePage = 0;
    std::vector<DWORD> processes; // attached to it, this program left out
};

// The state of the console that `processId` is attached to; none when it has no console,
// or when this process has one of its own (a process can be on only one console).
std::optional<ConsoleState> InspectConsole(DWORD processId);

// True when this program is on a console of its own, so that it cannot attach to others.
bool OnAConsoleOfItsOwn();

// True when the process has a window the user may be working in: a program built for
// windows (whether it shows one yet or not) or one that owns a visible top-level window.
bool IsWindowedProcess(DWORD processId);
