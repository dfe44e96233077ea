#pragma once

#include <cstdint>
#include <string>

namespace vq {

// An amount of money in whole cents. The cents are counted in 128 bits, so that a sum stays
// exact to the cent however many amounts go into it; a double holds whole cents only up to
// 2^53 cents (90.071.992.547.409,92), which a few of the largest amounts the client accepts
// already pass.
//
// An amount that has no whole count of cents in that range (infinity, NaN, beyond 10^36) is
// carried as a double, and so is every sum it enters: such a sum is as inexact as a sum of
// doubles and says so (Exact() is false).
class Money {
public:
    using Cents = __int128;

    Money() = default;
    static Money FromCents(Cents cents);
    static Money FromInteger(std::int64_t units);
    // The amount a double stands for: the shortest decimal digits that read back as the same
    // double (9999999999999.99, not 9999999999999.990234375), rounded to the cent with halves
    // away from zero.
    static Money FromDouble(double value);
    // A decimal text: optional blanks and sign, digits, optionally "." or "," and more digits;
    // no thousands separators. Places beyond the cent round half away from zero. False for
    // anything else.
    static bool Parse(const std::string& text, Money& out);

    bool Exact() const { return exact_; }
    // The cents of an exact amount (0 for an inexact one).
    Cents CentsValue() const { return exact_ ? cents() : 0; }
    // The nearest double.
    double ToDouble() const;
    bool IsZero() const;
    bool IsNegative() const;

    // The digits of the absolute amount rounded to `decimals` places after the point (halves
    // away from zero): the whole part without leading zeros ("" for 0) and the places. False
    // for an inexact amount, whose digits are the double's.
    bool Digits(int decimals, std::string& whole, std::string& fraction) const;
    // Plain text: "-", the whole digits, the separator and the two cent digits ("-1234.50");
    // an inexact amount in the general format of a real.
    std::string Text(char decimalSeparator = '.') const;

    Money& operator+=(const Money& other);
    Money& operator-=(const Money& other);
    Money operator-() const;
    friend Money operator+(Money a, const Money& b) { return a += b; }
    friend Money operator-(Money a, const Money& b) { return a -= b; }
    // The amount times a whole number.
    Money Times(std::int64_t factor) const;

    // Exact amounts by their cents, inexact ones by their doubles.
    friend bool operator==(const Money& a, const Money& b);
    friend bool operator!=(const Money& a, const Money& b) { return !(a == b); }
    friend bool operator<(const Money& a, const Money& b);
    friend bool operator>(const Money& a, const Money& b) { return b < a; }
    friend bool operator<=(const Money& a, const Money& b) { return b >= a; }
    friend bool operator>=(const Money& a, const Money& b) { return a > b || a == b; }

private:
    static Money Inexact(double value);
    Cents cents() const {
        return static_cast<Cents>((static_cast<unsigned __int128>(high_) << 64) | low_);
    }
    void setCents(Cents c) {
        low_ = static_cast<std::uint64_t>(c);
        high_ = static_cast<std::uint64_t>(static_cast<unsigned __int128>(c) >> 64);
    }

    // The cents in two halves: a 128-bit member would ask for 16-byte alignment, which the
    // blocks that keep values (of the database engines, of the memory tables) do not give.
    std::uint64_t low_ = 0;
    std::uint64_t high_ = 0;
    double inexact_ = 0;  // the value of an inexact amount
    bool exact_ = true;
};

// The decimal digits of a 128-bit integer's absolute value ("0" for 0).
std::string DecimalDigits(Money::Cents value);

}  // namespace vq
