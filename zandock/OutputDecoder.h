// A child's output, bytes in its console's output code page, turned into UTF-8 as it
// arrives. A read may end inside a character of a multi-byte page; that part waits for
// the rest in the next read.
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <string_view>

class OutputDecoder {
public:
    explicit OutputDecoder(UINT codePage = CP_OEMCP) { CodePage(codePage); }

    UINT CodePage() const { return codePage_; }
    void CodePage(UINT codePage);

    // The whole characters so far, with what an earlier read left over in front.
    std::string Decode(std::string_view bytes);

    // What is left over at the end of the output, decoded as it stands.
    std::string Flush();

private:
    // How many bytes at the start of `bytes` make whole characters (the rest is the start
    // of a character cut off by the end of the read).
    size_t WholeCharactersLength(std::string_view bytes) const;

    UINT codePage_ = 0;
    UINT maxCharSize_ = 1;
    std::array<bool, 256> leadByte_{};
    std::string tail_;
};

// A typed line in the bytes of a console input code page.
std::string EncodeForConsole(UINT codePage, std::string_view utf8);
