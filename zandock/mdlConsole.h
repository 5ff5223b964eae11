// Line handling of the console window: where the caret's line lies, what command it
// holds, and the window's own words with their texts.
#pragma once

#include <windows.h>

#include <string>

namespace mdlConsole {

// 0-based index of the first character of the caret's line.
LRESULT GetLineStart(HWND textBox);

// Length of the line that holds the selection start, without its line end.
LRESULT GetLineLength(HWND textBox);

// The command of a line: what follows its first ">", or the whole line without one.
std::string CommandFromLine(const std::string& line);

// True for an empty command or one of spaces only.
bool IsBlank(const std::string& command);

enum class Word { None, Cls, Exit, About, Helpme };

// The window's own word that a command names: compared in lower case, not trimmed.
Word OwnWord(const std::string& command);

// Texts the window shows.
extern const char* const kBanner[5];
std::string AboutText();
std::string HelpText();
extern const char* const kNotRecognized;
extern const char* const kWriteFailed;

} // namespace mdlConsole
