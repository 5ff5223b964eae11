#include "OutputDecoder.h"

#include "win/Process.h"

namespace {

// Bytes of a UTF-8 character that starts with `lead` (1 for anything that cannot start
// one: it is shown as it stands).
size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    return 1;
}

size_t WholeUtf8Length(std::string_view bytes) {
    // Only the last character can be cut; it starts within the last four bytes.
    const size_t n = bytes.size();
    for (size_t back = 1; back <= 4 && back <= n; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[n - back]);
        if ((byte & 0xC0) == 0x80) {
            continue;
        }
        return Utf8Length(byte) > back ? n - back : n;
    }
    return n;
}

} // namespace

void OutputDecoder::CodePage(UINT codePage) {
    codePage_ = codePage;
    maxCharSize_ = 1;
    leadByte_.fill(false);
    CPINFO info{};
    if (codePage == CP_UTF8 || !GetCPInfo(codePage, &info)) {
        return;
    }
    maxCharSize_ = info.MaxCharSize;
    // The lead-byte ranges come in pairs, ended by a pair of zeros.
    for (size_t range = 0; range + 1 < MAX_LEADBYTES && info.LeadByte[range] != 0; range += 2) {
        for (unsigned byte = info.LeadByte[range]; byte <= info.LeadByte[range + 1]; ++byte) {
            leadByte_[byte] = true;
        }
    }
}

size_t OutputDecoder::WholeCharactersLength(std::string_view bytes) const {
    if (codePage_ == CP_UTF8) {
        return WholeUtf8Length(bytes);
    }
    if (maxCharSize_ <= 1) {
        return bytes.size();
    }
    // The double-byte pages (932, 936, 949, 950). A lead byte can also be a trail byte,
    // so the characters are walked from the start (which is always the start of one).
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t length = leadByte_[static_cast<unsigned char>(bytes[at])] ? 2 : 1;
        if (at + length > bytes.size()) {
            return at;
        }
        at += length;
    }
    return at;
}

std::string OutputDecoder::Decode(std::string_view bytes) {
    tail_.append(bytes);
    const size_t whole = WholeCharactersLength(tail_);
    std::string text =
        win::Narrow(win::Widen(std::string_view(tail_).substr(0, whole), codePage_), CP_UTF8);
    tail_.erase(0, whole);
    return text;
}

std::string OutputDecoder::Flush() {
    std::string text = win::Narrow(win::Widen(tail_, codePage_), CP_UTF8);
    tail_.clear();
    return text;
}

std::string EncodeForConsole(UINT codePage, std::string_view utf8) {
    return win::Narrow(win::Widen(utf8, CP_UTF8), codePage);
}
