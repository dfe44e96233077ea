/*
 * Keeps an amount as a 128-bit count of cents while it can, and falls back to a plain double, the
 * inexact state, where the value is too large or not finite or an operation would overflow.
 * Doubles and text come in by rounding their decimal digits half away from zero, so no binary
 * rounding error reaches the cents. Output builds digit strings from the magnitude and sets the
 * sign apart. Arithmetic and comparison stay exact while both operands are exact and switch to
 * double otherwise.
 */
#include "Money.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "GermanFormat.h"

namespace vq {

namespace {

// Amounts up to 10^36 have their cents within 10^38, well inside 128 bits.
constexpr double kExactLimit = 1e36;

// The smallest 128-bit value, which has no positive counterpart.
constexpr Money::Cents kMinCents =
    static_cast<Money::Cents>(static_cast<unsigned __int128>(1) << 127);

using Magnitude = unsigned __int128;

Magnitude Abs(Money::Cents v) {
    // Subtracting in unsigned 128 bits also handles kMinCents, whose signed negation would
    // overflow; it yields 2^127.
    return v < 0 ? Magnitude{0} - static_cast<Magnitude>(v) : static_cast<Magnitude>(v);
}

Magnitude Pow10(int n) {
    Magnitude p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

std::string MagnitudeDigits(Magnitude value) {
    std::string out;
    do {
        out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    } while (value != 0);
    return out;
}

// Rounds digits (the decimal digits of a non-negative number) at position keep (the count of
// digits to keep, may be 0 or negative) half away from zero: the kept digits as an integer.
Money::Cents RoundDigits(const std::string& digits, int keep) {
    // Digits "15" with keep 5 are padded to 15000. The digit at position keep alone decides: 5 or
    // more rounds up.
    if (keep < 0) return 0;
    Money::Cents v = 0;
    for (int i = 0; i < keep; ++i)
        v = v * 10 +
            (i < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(i)] - '0' : 0);
    if (keep < static_cast<int>(digits.size()) && digits[static_cast<size_t>(keep)] >= '5') ++v;
    return v;
}

}  // namespace

std::string DecimalDigits(Money::Cents value) {
    return MagnitudeDigits(Abs(value));
}

Money Money::FromCents(Cents cents) {
    Money m;
    m.setCents(cents);
    return m;
}

Money Money::FromInteger(std::int64_t units) {
    return FromCents(static_cast<Cents>(units) * 100);
}

Money Money::Inexact(double value) {
    Money m;
    m.exact_ = false;
    m.inexact_ = value;
    return m;
}

Money Money::FromDouble(double value) {
    // Below 1e36 in size the cents have at most 38 digits, so RoundDigits cannot overflow.
    if (!std::isfinite(value) || std::fabs(value) >= kExactLimit) return Inexact(value);
    if (value == 0) return {};
    // The shortest digits that read back as the value, in the form d.ddde±x.
    char buf[64];
    // Without a precision, std::to_chars writes the shortest digits that read back as the same
    // double, so rounding works on what the value prints as. For example, 1234.565 gives digits
    // "1234565" and exponent 3, so keep is 6 and the '5' rounds up to 123457 cents, even where the
    // stored binary value lies just below.
    const auto res =
        std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value), std::chars_format::scientific);
    *res.ptr = 0;
    std::string digits;
    const char* p = buf;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    const int exponent = p < res.ptr ? std::atoi(p + 1) : 0;
    // The cents have exponent + 3 digits before their point.
    const Cents cents = RoundDigits(digits, exponent + 3);
    return FromCents(value < 0 ? -cents : cents);
}

bool Money::Parse(const std::string& text, Money& out) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    // Either '.' or ',' is the decimal point and there are no thousands separators, so "1.234,5"
    // fails at its second separator.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::string whole, places;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') whole += text[i++];
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') places += text[i++];
    }
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i != text.size() || (whole.empty() && places.empty())) return false;
    // Leading zeros are stripped so that they count neither against the 36-digit limit nor in
    // keep.
    const std::size_t lead = whole.find_first_not_of('0');
    whole = lead == std::string::npos ? std::string() : whole.substr(lead);
    if (whole.size() > 36) {
        // Beyond whole cents: as the double the text reads as.
        out = Inexact((negative ? -1 : 1) * std::strtod((whole + "." + places).c_str(), nullptr));
        return true;
    }
    // "1,005" gives digits "1005" and keep 3, so 101 cents; ",5" gives 50 cents.
    const Cents cents = RoundDigits(whole + places, static_cast<int>(whole.size()) + 2);
    out = FromCents(negative ? -cents : cents);
    return true;
}

double Money::ToDouble() const {
    if (!exact_) return inexact_;
    // Up to 2^53 the cents are a double exactly, and one division rounds once; beyond, the
    // decimal text is read, so that the result is still the nearest double.
    constexpr Magnitude kPlain = Magnitude{1} << 53;
    if (Abs(cents()) <= kPlain) return static_cast<double>(cents()) / 100.0;
    return std::strtod(Text('.').c_str(), nullptr);
}

bool Money::IsZero() const {
    return exact_ ? cents() == 0 : inexact_ == 0;
}

bool Money::IsNegative() const {
    return exact_ ? cents() < 0 : inexact_ < 0;
}

bool Money::Digits(int decimals, std::string& whole, std::string& fraction) const {
    // False for an inexact amount; whole and fraction are then left untouched.
    if (!exact_) return false;
    if (decimals < 0) decimals = 0;
    Magnitude scaled = Abs(cents());
    int places = 2;
    // Fewer than two places round the magnitude half away from zero: 12345 cents at 0 decimals
    // leave rest 45 of unit 100 and give 123, and 150 cents give 2. More than two places only
    // append zeros.
    if (decimals < 2) {
        const Magnitude unit = Pow10(2 - decimals);
        const Magnitude rest = scaled % unit;
        scaled /= unit;
        if (rest * 2 >= unit) ++scaled;
        places = decimals;
    }
    std::string digits = MagnitudeDigits(scaled);
    while (static_cast<int>(digits.size()) <= places) digits.insert(digits.begin(), '0');
    whole = digits.substr(0, digits.size() - static_cast<size_t>(places));
    fraction = digits.substr(digits.size() - static_cast<size_t>(places));
    fraction.append(static_cast<size_t>(decimals - places), '0');
    const std::size_t lead = whole.find_first_not_of('0');
    whole = lead == std::string::npos ? std::string() : whole.substr(lead);
    return true;
}

std::string Money::Text(char decimalSeparator) const {
    if (!exact_) return FormatFloatGeneral(inexact_, decimalSeparator);
    std::string whole, fraction;
    Digits(2, whole, fraction);
    // An empty whole part prints as "0", so -5 cents with ',' give "-0,05".
    return (cents() < 0 ? "-" : "") + (whole.empty() ? std::string("0") : whole) +
           decimalSeparator + fraction;
}

Money& Money::operator+=(const Money& other) {
    Cents sum = 0;
    // An overflowing sum, or either side being inexact, turns both into doubles and leaves the
    // result inexact.
    if (exact_ && other.exact_ && !__builtin_add_overflow(cents(), other.cents(), &sum))
        setCents(sum);
    else
        *this = Inexact(ToDouble() + other.ToDouble());
    return *this;
}

Money& Money::operator-=(const Money& other) {
    return *this += -other;
}

Money Money::operator-() const {
    // kMinCents has no exact negation, so it goes to double, and -= on it does too.
    if (!exact_ || cents() == kMinCents) return Inexact(-ToDouble());
    return FromCents(-cents());
}

Money Money::Times(std::int64_t factor) const {
    Cents product = 0;
    if (exact_ && !__builtin_mul_overflow(cents(), static_cast<Cents>(factor), &product))
        return FromCents(product);
    return Inexact(ToDouble() * static_cast<double>(factor));
}

bool operator==(const Money& a, const Money& b) {
    if (a.exact_ && b.exact_) return a.cents() == b.cents();
    return a.ToDouble() == b.ToDouble();
}

bool operator<(const Money& a, const Money& b) {
    if (a.exact_ && b.exact_) return a.cents() < b.cents();
    return a.ToDouble() < b.ToDouble();
}

}  // namespace vq
