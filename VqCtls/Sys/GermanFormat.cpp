/*
 * Converts reals to text and text to reals and 32-bit integers in the fixed German format; the
 * separators come from the caller or are fixed in the code. FormatFloatGeneral takes its rounded
 * digits from snprintf and lays them out by hand. ParseRealGerman rewrites its input into the dot
 * form and passes it to ParseRealDot, which checks the whole shape before std::from_chars converts
 * it. The functions share no state apart from the settings object GermanFormat hands out.
 */
#include "GermanFormat.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace vq {

const FormatSettings& GermanFormat() {
    // Built on the first call only; every caller gets the same object with the default German
    // separators.
    static const FormatSettings settings;
    return settings;
}

std::string FormatFloatGeneral(double value, char decimalSeparator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (value == 0) return "0";
    // 15 significant digits, then the decimal exponent of the first one.
    char buf[64];
    // %.14e rounds to 15 significant digits, e.g. 1234.5 gives "1.23450000000000e+03", with a '-'
    // in front for negatives; index p+1 holds the point and is skipped. The exponent belongs to
    // the rounded digits, so a value that rounds up to the next power of ten already carries the
    // higher exponent.
    std::snprintf(buf, sizeof buf, "%.14e", value);
    std::string s(buf);
    bool negative = s[0] == '-';
    std::size_t p = negative ? 1 : 0;
    std::string digits;
    digits += s[p];
    std::size_t e = s.find('e');
    for (std::size_t i = p + 2; i < e; ++i) digits += s[i];
    int exponent = std::atoi(s.c_str() + e + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = negative ? "-" : "";
    // Fixed point: 1234.5 has digits "12345" and exponent 3, so intLen is 4 and the result is
    // "1234,5"; 100 has digits "1", padded to "100"; 0.0015 has exponent -3 and becomes "0,0015".
    if (exponent < 15 && std::fabs(value) >= 0.00001) {
        if (exponent < 0) {
            out += '0';
            out += decimalSeparator;
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            std::size_t intLen = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= intLen) {
                out += digits;
                out.append(intLen - digits.size(), '0');
            } else {
                out += digits.substr(0, intLen);
                out += decimalSeparator;
                out += digits.substr(intLen);
            }
        }
    } else {
        // Scientific: 1e20 gives "1E20" and -1.5e-10 gives "-1,5E-10"; the exponent has no plus
        // sign and no leading zeros.
        out += digits[0];
        if (digits.size() > 1) {
            out += decimalSeparator;
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exponent);
    }
    return out;
}

bool ParseRealDot(const std::string& text, double& out) {
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    // Every byte up to and including the blank counts as blank at either end, control characters
    // among them.
    if (b == e) return false;
    // Check the shape first; from_chars alone would accept "inf" and stop early.
    std::size_t i = b;
    if (text[i] == '+' || text[i] == '-') ++i;
    std::size_t intDigits = 0, fracDigits = 0;
    while (i < e && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++intDigits;
    if (i < e && text[i] == '.') {
        ++i;
        while (i < e && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++fracDigits;
    }
    // Digits on one side of the point are enough, so ".5" and "5." pass; a lone "." or "e5" does
    // not.
    if (intDigits + fracDigits == 0) return false;
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < e && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < e && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    if (i != e) return false;
    // std::from_chars takes no leading '+', so it is skipped, while a '-' is passed on. Results
    // from_chars refuses (such as "1e400") and non-finite results return false and leave out as it
    // was.
    std::size_t start = text[b] == '+' ? b + 1 : b;
    double v = 0;
    auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + e, v);
    if (ec != std::errc() || ptr != text.data() + e || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool ParseInt32(const std::string& text, int& out) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size()) return false;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size()) return false;
    long long v = 0;
    std::size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        v = v * 10 + (text[i] - '0');
        // The cap stops a long run of digits from overflowing the long long and still lets
        // 2147483648 through, so "-2147483648" yields the int minimum; a positive 2147483648 is
        // refused by the range check after the sign.
        if (v > 2147483648LL) return false;
        ++i;
    }
    if (i == start || i != text.size()) return false;
    if (negative) v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) return false;
    out = static_cast<int>(v);
    return true;
}

bool ParseRealGerman(const std::string& text, double& out) {
    // Only spaces and tabs are trimmed here; ParseRealDot trims again with its wider set.
    std::size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos) return false;
    std::size_t e = text.find_last_not_of(" \t");
    const std::string t = text.substr(b, e - b + 1);
    std::string dot;  // the same number with "." as decimal point and no separators
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) dot += t[i++];
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // Integer part: plain digits, or groups of three behind "." after one to three digits.
    std::size_t groupLen = 0;
    bool grouped = false;
    // For "1.234,5", one digit comes before the '.' and "234" forms a group of three, so dot
    // becomes "1234". "1234.567" fails at the '.' because four digits precede it, and a leading or
    // doubled '.' fails with groupLen 0.
    while (i < t.size() && (isDigit(t[i]) || t[i] == '.')) {
        if (t[i] == '.') {
            if (groupLen == 0 || groupLen > 3 || (grouped && groupLen != 3)) return false;
            grouped = true;
            groupLen = 0;
        } else {
            dot += t[i];
            ++groupLen;
        }
        ++i;
    }
    // The last group needs three digits as well, so "3.5" fails here.
    if (grouped && groupLen != 3) return false;
    if (i < t.size() && t[i] == ',') {
        dot += '.';
        ++i;
        while (i < t.size() && isDigit(t[i])) dot += t[i++];
    }
    // The exponent and anything else are left to the plain parser, which refuses any further
    // "." or ",".
    const std::string rest = t.substr(i);
    // "1,5E-10" arrives here with dot "1.5" and rest "E-10"; a second ',' or a '.' after the
    // fraction is refused.
    if (rest.find_first_of(".,") != std::string::npos) return false;
    return ParseRealDot(dot + rest, out);
}

}  // namespace vq
