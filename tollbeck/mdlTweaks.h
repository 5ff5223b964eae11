// The catalogue of 22 registry tweaks: which are in force, and writing them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mdlTweaks {

enum class Root { HKLM, HKCU, HKU };
HKEY RootKey(Root root);

enum class KeyId { K1, K2, K2u, K3, K4, K5, K6, K7, K8, K9, K10, K11 };

// The key path as the state test reads it.
std::string KeyPath(KeyId key);
// The key path as Apply writes it: with one trailing backslash, all but K1.
std::string ApplyPath(KeyId key);

enum class WriteKind { None, String, Dword, Delete };

struct Write {
    WriteKind kind = WriteKind::None;
    Root root = Root::HKCU;
    KeyId key = KeyId::K1;
    const char* text = "";    // String writes
    std::uint32_t number = 0; // Dword writes
};

// How a value read decides that a tweak is in force.
enum class Rule {
    ReadsAsOne,    // string whose leading number is 1
    NotReadsAsOne, // string whose leading number is anything but 1 (also missing)
    Equals,        // DWORD equal to `number`; unreadable counts as 0
    NotEquals,     // DWORD other than `number`; unreadable counts as 0
    FirstIsY,      // string whose first character is a capital Y
    ExistsEmpty,   // string that can be read and is empty
};

struct StateTest {
    Rule rule;
    Root root;
    KeyId key;
    std::uint32_t number = 0;
};

struct Tweak {
    const char* text;
    const char* valueName;
    Write whenTicked[2];
    Write whenUnticked[2];
    StateTest test;
};

constexpr int kTweakCount = 22;

// The catalogue in list order (tweak n is element n - 1).
std::span<const Tweak> Catalogue();

// The number at the start of a text, read as a decimal number; 0 when it begins
// with anything else.
double LeadingNumber(const std::string& text);

// Whether the registry shows the tweak in force now.
bool InForce(const Tweak& tweak);

// Makes the writes of one tweak: its ticked or its unticked column, in order.
void Apply(const Tweak& tweak, bool ticked);

// States of all 22 tweaks, in list order.
std::vector<bool> ReadStates();

// Writes every tweak: ticked[i] chooses the column of tweak i + 1. Missing entries
// count as unticked.
void ApplyAll(const std::vector<bool>& ticked);

} // namespace mdlTweaks
