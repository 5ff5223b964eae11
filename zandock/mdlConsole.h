// Line handling of the console window: where the caret's line lies, what command it
// holds, and the window's own words with their texts.
#pragma once

#include <windows.h>

#include <string>

namespace mdlConsole {

// A line is the text between two line ends (CR LF), however wide the box is and however
// it wraps that text on the screen. `caret` is a 0-based character index into `text`.

// Index of the first character of the line that holds the caret.
size_t GetLineStart(const std::wstring& text, size_t caret);

// Length of the line that holds the caret, without its line end.
size_t GetLineLength(const std::wstring& text, size_t caret);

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

// What "Open Windows Console" opens, by full path: command.com of the System folder where
// the system has one; otherwise the interpreter that %ComSpec% names, or cmd.exe of the
// System folder.
std::string WindowsConsolePath();

} // namespace mdlConsole
