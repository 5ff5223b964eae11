/*
 * Holds the line logic behind the console box, working on raw box text where lines end in CR LF.
 * The caret's line is found from the caret index, and the command is cut from that line after the
 * prompt. That command is lower-cased and matched against a small table of the window's own words;
 * anything else is left to a child process. The module also builds the help and about texts and
 * picks which interpreter "Open Windows Console" starts.
 */
#include "mdlConsole.h"

#include "mdlForm.h"
#include "win/Process.h"

#include <shlwapi.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace mdlConsole {

namespace {

struct WordEntry {
    const char* key;
    Word word;
};

constexpr WordEntry kWords[] = {
    {"cls", Word::Cls},
    {"exit", Word::Exit},
    {"about", Word::About},
    {"helpme", Word::Helpme},
};

struct HelpEntry {
    const char* word;
    const char* description;
};

constexpr HelpEntry kHelp[] = {
    {"CLS", "Clears the screen."},
    {"EXIT", "Quits the Zandock."},
    {"HELPME", "Displays help information on that command."},
    {"ABOUT", "Displays program information."},
};

} // namespace

const char* const kBanner[5] = {
    "Zandock\r\n",
    "Type any command, like cmd.\r\n",
    "Type helpme for help.\r\n",
    "Press Ctrl+c to abort current proccess.\r\n",
    "\r\n",
};

const char* const kNotRecognized = "not recognized as an internal or external command, Error #";
const char* const kWriteFailed = "Failed to write bytes to pipe!";

size_t GetLineStart(const std::wstring& text, size_t caret) {
    caret = std::min(caret, text.size());
    // A caret between the CR and the LF belongs to the line the CR ends.
    if (caret < 2) {
        return 0;
    }
    // Searching back from caret - 2 skips a line end that ends right at or across the caret. In
    // "ab\r\ncd", caret 4 finds the CR LF at 2 and gives 4, while caret 3 finds none and gives 0.
    const size_t lineEnd = text.rfind(L"\r\n", caret - 2);
    return lineEnd == std::wstring::npos ? 0 : lineEnd + 2;
}

size_t GetLineLength(const std::wstring& text, size_t caret) {
    const size_t start = GetLineStart(text, caret);
    const size_t lineEnd = text.find(L"\r\n", start);
    // The line runs to the next CR LF, or to the end of the text for the last line.
    return (lineEnd == std::wstring::npos ? text.size() : lineEnd) - start;
}

std::string CommandFromLine(const std::string& line) {
    const size_t prompt = line.find('>');
    // Only the first ">" splits the line, and nothing is trimmed. "C:\>dir" gives "dir", while
    // "C:\> helpme" gives " helpme", which then matches no word.
    return prompt == std::string::npos ? line : line.substr(prompt + 1);
}

bool IsBlank(const std::string& command) {
    return command.find_first_not_of(' ') == std::string::npos;
}

Word OwnWord(const std::string& command) {
    std::string key = command;
    // Each char goes through unsigned char so that bytes above 127 never reach tolower as negative
    // values.
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const WordEntry& entry : kWords) {
        if (key == entry.key) {
            return entry.word;
        }
    }
    return Word::None;
}

std::string WindowsConsolePath() {
    std::string commandCom = win::InSystemFolder(std::string_view("command.com"));
    if (mdlForm::IsExistingFile(commandCom)) {
        return commandCom;
    }
    std::array<char, MAX_PATH> comSpec{};
    const DWORD length =
        GetEnvironmentVariableA("ComSpec", comSpec.data(), static_cast<DWORD>(comSpec.size()));
    // A result of 0 means the variable is unset, and a result not below the buffer size means it
    // did not fit. Either case, or a relative path, falls through to cmd.exe.
    if (length > 0 && length < comSpec.size() && !PathIsRelativeA(comSpec.data()) &&
        mdlForm::IsExistingFile(comSpec.data())) {
        return comSpec.data();
    }
    return win::InSystemFolder(std::string_view("cmd.exe"));
}

std::string AboutText() {
    return "Marrowby - Console 1.0\r\n"
           "Zandock for Marrowby\r\n"
           "\r\n"
           "Credits goes to: \r\n"
           "- Makers of the great Win32 Programmer's Reference\r\n" +
           std::string(65, '-') + "\r\n\r\n";
}

std::string HelpText() {
    std::string text = "Provides help information for Zandock.\r\n\r\n";
    for (const HelpEntry& entry : kHelp) {
        // Each row is a tab, the word in capitals, a tab, then its description.
        text += std::string("\t") + entry.word + "\t" + entry.description + "\r\n";
    }
    text += "\r\nHow to use: type any command like cmd or cmd.exe and then press enter.\r\n\r\n";
    return text;
}

} // namespace mdlConsole
