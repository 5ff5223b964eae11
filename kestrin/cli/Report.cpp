#include "Report.h"

#include <cstdio>

namespace kestrin::report {

namespace {

void Escaped(std::string& out, unsigned unit) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", unit);
    out += buffer;
}

// ASCII as JSON wants it: quotes, backslashes and control characters escaped.
void Ascii(std::string& out, unsigned c) {
    switch (c) {
    case '"':
        out += "\\\"";
        break;
    case '\\':
        out += "\\\\";
        break;
    case '\n':
        out += "\\n";
        break;
    case '\r':
        out += "\\r";
        break;
    case '\t':
        out += "\\t";
        break;
    default:
        if (c < 0x20) {
            Escaped(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
}

#ifdef _WIN32

// Reached only for code points from 0x80 up, since Append sends ASCII to Ascii. The final
// continuation byte is shared by all three lengths. Example: U+00E9 gives 0xC3 then 0xA9.
void Utf8(std::string& out, unsigned long code) {
    if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (code & 0x3F));
}

void Append(std::string& out, const Text& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned unit = static_cast<unsigned>(text[i]);
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const unsigned next = i + 1 < text.size() ? static_cast<unsigned>(text[i + 1]) : 0;
        if (unit < 0x80) {
            Ascii(out, unit);
        } else if (high && next >= 0xDC00 && next <= 0xDFFF) {
            Utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            Escaped(out, unit); // a lone surrogate: legal in a name, kept as it is
        } else {
            Utf8(out, unit);
        }
    }
}

#else

// The length of the valid UTF-8 sequence at `at`, or 0 (overlong forms, surrogates and
// code points past U+10FFFF are not valid).
std::size_t Utf8Length(const unsigned char* at, std::size_t left) {
    const unsigned c = at[0];
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF; // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        // After E0 the second byte must start at A0, so no three-byte form encodes what fits in
        // two. After ED it must stop at 9F, which shuts out U+D800-U+DFFF. F0 and F4 bound the
        // four-byte range to U+10000-U+10FFFF in the same way.
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    }
    // at[1] is read only once left is known to cover the whole sequence. C0, C1, F5-FF and a stray
    // continuation byte all leave length at 0.
    if (length == 0 || left < length || at[1] < low || at[1] > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (at[i] < 0x80 || at[i] > 0xBF) {
            return 0;
        }
    }
    return length;
}

void Append(std::string& out, const Text& text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        if (bytes[i] < 0x80) {
            Ascii(out, bytes[i++]);
        } else if (const std::size_t length = Utf8Length(bytes + i, text.size() - i)) {
            out.append(text, i, length);
            i += length;
        } else {
            Escaped(out, 0xDC00 + bytes[i++]); // as Python's surrogateescape does
        }
    }
}

#endif

std::string Number(std::uint64_t value) {
    return std::to_string(value);
}

// Bare, and any value that is neither Doc nor Xls, comes out as bare.
const char* KindName(RepairReport::Kind kind) {
    switch (kind) {
    case RepairReport::Kind::Doc:
        return "doc";
    case RepairReport::Kind::Xls:
        return "xls";
    case RepairReport::Kind::Bare:
        break;
    }
    return "bare";
}

std::string JsonAscii(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        Ascii(out, static_cast<unsigned char>(c));
    }
    return out + "\"";
}

} // namespace

std::string JsonString(const Text& text) {
    std::string out = "\"";
    Append(out, text);
    return out + "\"";
}

std::string RepairLine(const RepairReport& repair) {
    return "{\"type\":\"repair\",\"infected\":" + JsonString(repair.infected) +
           ",\"document\":" + JsonString(repair.document) + ",\"kind\":\"" + KindName(repair.kind) +
           "\",\"bytes\":" + Number(repair.bytes) + ",\"check\":" + JsonAscii(repair.check) + "}";
}

std::string SummaryLine(const mdlCari::ScanTotals& totals, double seconds, bool dryRun) {
    char time[32];
    // Prints seconds with three decimals: 1.23456 prints as 1.235.
    std::snprintf(time, sizeof time, "%.3f", seconds);
    return "{\"type\":\"summary\",\"entries\":" + Number(totals.entries) +
           ",\"opened\":" + Number(totals.opened) + ",\"repairs\":" + Number(totals.repairs) +
           ",\"failures\":" + Number(totals.failures) +
           ",\"skipped_existing\":" + Number(totals.nameTaken) +
           ",\"failed_check\":" + Number(totals.failedCheck) + ",\"seconds\":" + time +
           ",\"dry_run\":" + (dryRun ? "true" : "false") + "}";
}

std::string SummaryText(const mdlCari::ScanTotals& totals, bool dryRun) {
    // Example: 3 repairs and 1 failed check outside a dry run give "3 file(s) repaired, 1 failed
    // the structure check."
    std::string text =
        Number(totals.repairs) + (dryRun ? " file(s) would be repaired" : " file(s) repaired");
    if (totals.failedCheck != 0) {
        text += ", " + Number(totals.failedCheck) +
                (dryRun ? " would fail the structure check" : " failed the structure check");
    }
    return text + ".";
}

} // namespace kestrin::report
