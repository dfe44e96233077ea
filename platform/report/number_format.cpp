#include "number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "GermanFormat.h"
#include "Variant.h"

namespace report {

namespace {

std::vector<std::string> splitSections(const std::string& picture) {
    std::vector<std::string> out(1);
    char quote = 0;
    for (char c : picture) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

// The digits of |value| rounded half away from zero at `decimals` places after the point: the
// whole part (without leading zeros) and the places. The rounding starts from the value's 15
// significant digits, which hide the noise of computed reals (0.1 * 3); when the picture asks
// for digits beyond the 15th, from the shortest digits that read back as the value, so that
// 10000000008499.99 is not shown as 10000000008500.00.
void roundedDigits(double value, int decimals, std::string& whole, std::string& fraction) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    int exp10 = std::atoi(std::strchr(buf, 'e') + 1);
    if (exp10 + 1 + decimals > 15) {
        const auto res = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value),
                                       std::chars_format::scientific);
        *res.ptr = 0;
        exp10 = std::atoi(std::strchr(buf, 'e') + 1);
    }
    std::string mant;
    for (const char* p = buf; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') mant += *p;
    // Digits as an integer scaled by 10^decimals: position of the decimal point in mant.
    int pointPos = exp10 + 1;  // digits before the point
    int keep = pointPos + decimals;
    std::string digits;
    if (keep < 0) {
        digits = "0";
    } else {
        digits = mant.substr(0, std::min<size_t>(mant.size(), static_cast<size_t>(keep)));
        while (static_cast<int>(digits.size()) < keep) digits += '0';
        bool up = keep < static_cast<int>(mant.size()) && mant[static_cast<size_t>(keep)] >= '5';
        if (up) {
            int i = static_cast<int>(digits.size()) - 1;
            while (i >= 0 && digits[static_cast<size_t>(i)] == '9')
                digits[static_cast<size_t>(i--)] = '0';
            if (i >= 0)
                ++digits[static_cast<size_t>(i)];
            else
                digits.insert(digits.begin(), '1');
        }
        if (digits.empty()) digits = "0";
    }
    while (static_cast<int>(digits.size()) <= decimals) digits.insert(digits.begin(), '0');
    whole = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
    fraction = digits.substr(digits.size() - static_cast<size_t>(decimals));
    size_t nz = whole.find_first_not_of('0');
    whole = nz == std::string::npos ? "" : whole.substr(nz);
}

// The digits of the number to show, rounded at a number of places after the point.
using DigitsOf = std::function<void(int decimals, std::string& whole, std::string& fraction)>;

std::string formatSection(const std::string& sec, const DigitsOf& digitsOf, bool negative,
                          bool withSign) {
    // Read the picture: literals before and after the digit placeholders, digit counts.
    std::string prefix, suffix;
    int minWhole = 0, minFrac = 0, maxFrac = 0;
    bool thousands = false, point = false, seenDigit = false;
    char quote = 0;
    for (char c : sec) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                (seenDigit ? suffix : prefix) += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '0' || c == '#') {
            seenDigit = true;
            if (point) {
                ++maxFrac;
                if (c == '0') minFrac = maxFrac;
            } else if (c == '0' || minWhole > 0) {
                ++minWhole;
            }
        } else if (c == '.' && !point) {
            point = true;
            seenDigit = true;
        } else if (c == ',' && seenDigit && !point) {
            thousands = true;
        } else {
            (seenDigit ? suffix : prefix) += c;
        }
    }
    if (!seenDigit) return sec.empty() ? std::string() : prefix;

    std::string whole, frac;
    digitsOf(maxFrac, whole, frac);
    while (static_cast<int>(frac.size()) > minFrac && !frac.empty() && frac.back() == '0')
        frac.pop_back();
    while (static_cast<int>(whole.size()) < minWhole) whole.insert(whole.begin(), '0');
    const auto& fmt = vq::GermanFormat();
    if (thousands && whole.size() > 3) {
        std::string grouped;
        size_t lead = whole.size() % 3;
        for (size_t i = 0; i < whole.size(); ++i) {
            if (i > 0 && i >= lead && (i - lead) % 3 == 0) grouped += fmt.thousandSeparator;
            grouped += whole[i];
        }
        whole = grouped;
    }
    std::string number = whole;
    if (!frac.empty()) number += fmt.decimalSeparator + frac;
    bool isZero = whole.find_first_not_of("0.") == std::string::npos &&
                  frac.find_first_not_of('0') == std::string::npos;
    std::string sign = withSign && negative && !isZero ? "-" : "";
    return prefix + sign + number + suffix;
}

}  // namespace

namespace {

std::string formatSections(const std::string& picture, const DigitsOf& digitsOf, bool negative,
                           bool zero) {
    auto sections = splitSections(picture);
    if (negative && sections.size() >= 2 && !sections[1].empty())
        return formatSection(sections[1], digitsOf, negative, false);
    if (zero && sections.size() >= 3 && !sections[2].empty())
        return formatSection(sections[2], digitsOf, negative, false);
    return formatSection(sections[0], digitsOf, negative, true);
}

}  // namespace

std::string FormatNumber(const std::string& picture, double value) {
    // Infinity and NaN have no digits to place: they read as the general format writes them.
    if (picture.empty() || !std::isfinite(value))
        return vq::FormatFloatGeneral(value, vq::GermanFormat().decimalSeparator);
    return formatSections(
        picture,
        [value](int decimals, std::string& whole, std::string& fraction) {
            roundedDigits(value, decimals, whole, fraction);
        },
        value < 0, value == 0);
}

std::string FormatNumber(const std::string& picture, const vq::Money& value) {
    if (!value.Exact()) return FormatNumber(picture, value.ToDouble());
    if (picture.empty()) return vq::Variant(value).asText();
    return formatSections(
        picture,
        [&value](int decimals, std::string& whole, std::string& fraction) {
            value.Digits(decimals, whole, fraction);
        },
        value.IsNegative(), value.IsZero());
}

}  // namespace report
