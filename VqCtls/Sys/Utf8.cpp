/*
 * Decodes and encodes UTF-8 one code point at a time, and builds length, slicing, case mapping,
 * case-blind comparison and trimming on that walk. seqLen decides how many bytes form a character,
 * so every routine steps over a malformed byte as a character of its own. next turns such a byte
 * into the code point of the same value, and mapChars copies it through unchanged. Only the
 * letters upperOf and lowerOf know change case; everything else passes through.
 */
#include "Utf8.h"

namespace vq::utf8 {

namespace {

// Length of the UTF-8 sequence starting at s[i], or 1 for a byte that does not start a valid one.
std::size_t seqLen(std::string_view s, std::size_t i) {
    // The lead byte gives the length: 0xxxxxxx one byte, 110xxxxx two, 1110xxxx three, 11110xxx
    // four; a stray continuation byte or any other lead counts as one.
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of s, or one whose following bytes are not all 10xxxxxx, falls
    // back to length 1, so the walk resumes at the next byte.
    if (n == 1 || i + n > s.size()) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

char32_t upperOf(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c < 0xE0) return c;
    // U+00E0 to U+00FE move 32 down, except the division sign U+00F7; ß (U+00DF) lies below this
    // range and stays. ÿ maps to U+0178, outside Latin-1.
    if (c <= 0xFE && c != 0xF7) return c - 32;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs: even/odd from U+0100 to U+0137 and U+014A to U+0177,
        // odd/even from U+0139 to U+0148 and U+0179 to U+017E.
        if ((c <= 0x137 || (c >= 0x14A && c <= 0x177)) && (c & 1)) return c - 1;
        if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && !(c & 1)) return c - 1;
    }
    return c;
}

char32_t lowerOf(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0xC0) return c;
    // Mirror of upperOf: U+00C0 to U+00DE move 32 up, except the multiplication sign U+00D7.
    if (c <= 0xDE && c != 0xD7) return c + 32;
    if (c == 0x178) return 0xFF;
    if (c >= 0x100 && c <= 0x17F) {
        // Mirror of upperOf's pairs: the capital is the even code in the first ranges and the odd
        // one in the second, e.g. U+0139 gives U+013A.
        if ((c <= 0x137 || (c >= 0x14A && c <= 0x177)) && !(c & 1)) return c + 1;
        if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && (c & 1)) return c + 1;
    }
    return c;
}

template <typename F>
std::string mapChars(std::string_view s, F f) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t start = i;
        char32_t c = next(s, i);
        // A one-byte step over a byte at or above 0x80 means a malformed byte; re-encoding the
        // code point next made of it would turn a lone 0xC3 into the two bytes of U+00C3.
        if (i - start == 1 && static_cast<unsigned char>(s[start]) >= 0x80) {
            out += s[start];  // keep invalid bytes as they are
        } else {
            append(out, f(c));
        }
    }
    return out;
}

// Works on bytes: every byte of a multi-byte UTF-8 character is at least 0x80, so only ASCII
// blanks and control characters are ever dropped.
bool isTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

char32_t next(std::string_view s, std::size_t& i) {
    std::size_t n = seqLen(s, i);
    auto c0 = static_cast<unsigned char>(s[i]);
    char32_t cp;
    switch (n) {
        case 2: cp = ((c0 & 0x1F) << 6) | (s[i + 1] & 0x3F); break;
        case 3: cp = ((c0 & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F); break;
        case 4:
            cp = ((c0 & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) |
                 (s[i + 3] & 0x3F);
            break;
        default: cp = c0; break;
    }
    i += n;
    return cp;
}

void append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::size_t length(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i += seqLen(s, i)) ++n;
    return n;
}

std::size_t byteOffset(std::string_view s, std::size_t ci) {
    std::size_t i = 0;
    while (ci > 0 && i < s.size()) {
        i += seqLen(s, i);
        --ci;
    }
    return i;
}

std::string substr(std::string_view s, std::size_t from, std::size_t count) {
    std::size_t b = byteOffset(s, from);
    // E.g. s = "äb" (3 bytes), from 1, count 1: b = 2, e steps one character to 3, giving "b";
    // from 2 gives b = 3 and the empty text.
    if (b >= s.size()) return {};
    std::size_t e = b;
    while (count > 0 && e < s.size()) {
        e += seqLen(s, e);
        --count;
    }
    return std::string(s.substr(b, e - b));
}

std::string toUpper(std::string_view s) { return mapChars(s, upperOf); }
std::string toLower(std::string_view s) { return mapChars(s, lowerOf); }

int compareNoCase(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t ca = upperOf(next(a, i));
        char32_t cb = upperOf(next(b, j));
        // Upper-cased code points decide in order; malformed bytes compare by their byte value.
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // When one text is a prefix of the other, the longer sorts after: "ab" against "ABC" gives -1.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

bool equalsNoCase(std::string_view a, std::string_view b) { return compareNoCase(a, b) == 0; }

std::string trimLeft(std::string_view s) {
    std::size_t b = 0;
    while (b < s.size() && isTrimmed(s[b])) ++b;
    return std::string(s.substr(b));
}

std::string trimRight(std::string_view s) {
    std::size_t e = s.size();
    while (e > 0 && isTrimmed(s[e - 1])) --e;
    return std::string(s.substr(0, e));
}

std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && isTrimmed(s[b])) ++b;
    while (e > b && isTrimmed(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

}  // namespace vq::utf8
