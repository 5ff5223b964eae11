#include "mdlConsole.h"

#include <algorithm>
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

LRESULT GetLineStart(HWND textBox) {
    return SendMessageA(textBox, EM_LINEINDEX, -1, 0);
}

LRESULT GetLineLength(HWND textBox) {
    DWORD selectionStart = 0;
    SendMessageA(textBox, EM_GETSEL, reinterpret_cast<WPARAM>(&selectionStart), 0);
    return SendMessageA(textBox, EM_LINELENGTH, selectionStart, 0);
}

std::string CommandFromLine(const std::string& line) {
    const size_t prompt = line.find('>');
    return prompt == std::string::npos ? line : line.substr(prompt + 1);
}

bool IsBlank(const std::string& command) {
    return command.find_first_not_of(' ') == std::string::npos;
}

Word OwnWord(const std::string& command) {
    std::string key = command;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const WordEntry& entry : kWords) {
        if (key == entry.key) {
            return entry.word;
        }
    }
    return Word::None;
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
        text += std::string("\t") + entry.word + "\t" + entry.description + "\r\n";
    }
    text += "\r\nHow to use: type any command like cmd or cmd.exe and then press enter.\r\n\r\n";
    return text;
}

} // namespace mdlConsole
