/*
 * Converts between the UTF-16LE bytes that hives store and UTF-8, and upper-cases names the way
 * Windows compares them. Every conversion goes through code points: NextCodePoint reads one from
 * UTF-8, AppendUtf8 writes one, and UpperName pairs the two around Upper. Malformed input becomes
 * U+FFFD and never stops a conversion.
 */
#include "Text.h"

#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <locale.h>

namespace rescue {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
    // Writes the shortest form for the code point. U+00E9 gives 0xC3 0xA9: its upper bits after
    // the 110 marker, then its low six bits after the 10 marker.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The next code point of UTF-8 text; a malformed sequence gives U+FFFD and moves one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t c = 0;
    // The caller keeps i below text.size(). Only the lead byte's pattern, the bytes left and the
    // 10xxxxxx form of each following byte are checked.
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
    } else {
        ++i;
        return kReplacement;
    }
    // When too few bytes are left, only the lead byte is consumed, so the bytes after it are read
    // again on their own.
    if (i + length > text.size()) {
        ++i;
        return kReplacement;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    i += length;
    return c;
}

// Windows compares names by upper-casing them; the C.UTF-8 locale knows the letters beyond
// ASCII. Without it, only ASCII letters fold.
char32_t Upper(char32_t c) {
    // The locale is made once, on the first call, and shared by every later one.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (c < 0x80 || utf8 == nullptr) {
        return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
    }
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), utf8));
}

} // namespace

std::string Utf16ToUtf8(std::string_view bytes) {
    std::string out;
    const std::size_t units = bytes.size() / 2;
    const auto unit = [&](std::size_t k) {
        return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                     (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
    };
    for (std::size_t k = 0; k < units; ++k) {
        const char16_t u = unit(k);
        // A NUL unit ends the text, as a REG_SZ stores its terminator, and any bytes after it are
        // ignored.
        if (u == 0) {
            return out;
        }
        // A high surrogate followed by a low one makes one code point: 0xD83D and 0xDE00 give
        // 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        if (u >= 0xD800 && u < 0xDC00 && k + 1 < units && unit(k + 1) >= 0xDC00 &&
            unit(k + 1) < 0xE000) {
            AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                                (unit(k + 1) - 0xDC00));
            ++k;
        } else if (u >= 0xD800 && u < 0xE000) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    if (bytes.size() % 2 != 0) {
        AppendUtf8(out, kReplacement);
    }
    return out;
}

std::string Utf8ToUtf16(std::string_view text) {
    std::string out;
    const auto put = [&](char32_t u) {
        // Low byte first, as UTF-16LE requires.
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>((u >> 8) & 0xFF);
    };
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = NextCodePoint(text, i);
        // This reverses the pairing in Utf16ToUtf8: U+1F600 splits into 0xD83D and 0xDE00.
        if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    put(0);
    return out;
}

std::string UpperName(std::string_view name) {
    std::string out;
    // This is only a size hint, because upper-casing may change a letter's UTF-8 length.
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        AppendUtf8(out, Upper(NextCodePoint(name, i)));
    }
    return out;
}

bool SameName(std::string_view a, std::string_view b) {
    // Equal bytes need no folding.
    return a == b || UpperName(a) == UpperName(b);
}

std::vector<std::string_view> PathParts(std::string_view path, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Each part ends at the next separator or at the end of the text, and empty parts are skipped:
    // "a//b/" gives "a" and "b".
    while (start <= path.size()) {
        std::size_t end = path.find(separator, start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        if (end > start) {
            parts.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes of 0x80 and above pass through, so UTF-8 letters stay readable.
        if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace rescue
