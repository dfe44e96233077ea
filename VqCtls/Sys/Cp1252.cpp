/*
 * Converts text between UTF-8 and Windows-1252 through kHigh, which gives the code points for
 * bytes 0x80-0x9F; every other byte is its own code point. fromUtf8 and canHold walk the UTF-8
 * with utf8::next and map each code point back through byteOf, while toUtf8 goes the other way.
 * decodeFileText chooses how to read file bytes: byte-order mark first, then a UTF-8 validity
 * check, and Windows-1252 last.
 */
#include "Cp1252.h"

#include "Utf8.h"

namespace vq::cp1252 {

namespace {

// Code points of bytes 0x80-0x9F; the five unassigned bytes keep their C1 control value.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Below 0x80 and 0xA0-0xFF the byte equals the code point; anything else is looked up in kHigh and
// its index i gives byte 0x80+i, or -1 when absent.
int byteOf(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return 0x80 + i;
    return -1;
}

bool isValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length; a continuation byte or a byte from
        // 0xF8 up gives 0 and fails.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        if (n == 2 && c < 0xC2) return false;  // overlong form
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

std::string fromUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    // A trailing odd byte is never read.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        auto b0 = static_cast<unsigned char>(bytes[i]);
        auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        char32_t u = bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
        // A high surrogate joins a following low one: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600; without a low partner it is appended alone.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            auto c0 = static_cast<unsigned char>(bytes[i + 2]);
            auto c1 = static_cast<unsigned char>(bytes[i + 3]);
            char32_t lo = bigEndian ? (c0 << 8 | c1) : (c1 << 8 | c0);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                i += 2;
            }
        }
        utf8::append(out, u);
    }
    return out;
}

}  // namespace

std::string fromUtf8(std::string_view utf8Text) {
    std::string out;
    out.reserve(utf8Text.size());
    for (std::size_t i = 0; i < utf8Text.size();) {
        std::size_t start = i;
        char32_t cp = utf8::next(utf8Text, i);
        // A byte that is not valid UTF-8 is taken as an 8-bit character already.
        if (i - start == 1 && static_cast<unsigned char>(utf8Text[start]) >= 0x80) {
            out += utf8Text[start];
            continue;
        }
        int b = byteOf(cp);
        // A code point byteOf cannot place becomes '?', which is why canHold exists.
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

bool canHold(std::string_view utf8Text) {
    for (std::size_t i = 0; i < utf8Text.size();) {
        std::size_t start = i;
        char32_t cp = utf8::next(utf8Text, i);
        // Mirrors fromUtf8 step by step: a raw high byte counts as held, and the first unplaceable
        // code point returns false.
        if (i - start == 1 && static_cast<unsigned char>(utf8Text[start]) >= 0x80) continue;
        if (byteOf(cp) < 0) return false;
    }
    return true;
}

std::string toUtf8(std::string_view bytes) {
    std::string out;
    // An extra eighth is reserved because each byte from 0x80 up grows to two or three UTF-8
    // bytes.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        // 0x80-0x9F go through kHigh; 0xA0-0xFF are encoded as the code point of the same value.
        if (b < 0x80)
            out += ch;
        else if (b < 0xA0)
            utf8::append(out, kHigh[b - 0x80]);
        else
            utf8::append(out, b);
    }
    return out;
}

std::string decodeFileText(std::string_view bytes) {
    // The marks are checked before validity, and the two UTF-16 checks differ only in the byte
    // order passed to fromUtf16.
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") return fromUtf16(bytes.substr(2), false);
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") return fromUtf16(bytes.substr(2), true);
    // Pure ASCII passes here unchanged; only bytes that are not valid UTF-8 are read as
    // Windows-1252.
    if (isValidUtf8(bytes)) return std::string(bytes);
    return toUtf8(bytes);
}

}  // namespace vq::cp1252
