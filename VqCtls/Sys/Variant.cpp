/*
 * Converts a Variant's stored value to each requested kind. kind() takes the index of the
 * std::variant alternative as the Kind, so the alternatives in value_ must stay in the order of
 * the enum. Booleans become -1 for true and 0 for false in every numeric form. Texts are parsed,
 * and give 0 or an empty Money when parsing fails.
 */
#include "Variant.h"

#include <cmath>

#include "GermanFormat.h"

namespace vq {

Variant Variant::null() {
    Variant v;
    v.value_ = NullTag{};
    return v;
}

Variant Variant::fromDateTime(TDateTime d) {
    Variant v;
    v.value_ = DateTag{d};
    return v;
}

Variant::Kind Variant::kind() const {
    return static_cast<Kind>(value_.index());
}

std::int64_t Variant::asInteger() const {
    switch (kind()) {
        case Kind::Integer:
            return std::get<std::int64_t>(value_);
        case Kind::Real:
            // Rounds to the nearest integer, halves away from zero: 2.5 gives 3, -2.5 gives -3.
            return std::llround(std::get<double>(value_));
        case Kind::Boolean:
            return std::get<bool>(value_) ? -1 : 0;
        case Kind::DateTime:
            return static_cast<std::int64_t>(std::get<DateTag>(value_).value);
        case Kind::Money: {
            // Halves away from zero, as a real rounds.
            const Money& m = std::get<Money>(value_);
            std::string whole, fraction;
            // Digits with 0 decimals gives the whole part as unsigned digits, and IsNegative
            // supplies the sign. When it fails or yields more than 18 digits, which may not fit an
            // int64, the double form is rounded instead.
            if (!m.Digits(0, whole, fraction) || whole.size() > 18)
                return std::llround(m.ToDouble());
            const std::int64_t v = whole.empty() ? 0 : std::stoll(whole);
            return m.IsNegative() ? -v : v;
        }
        case Kind::Text: {
            int v = 0;
            // ParseInt32 reads into an int, so only texts it accepts as a 32-bit integer count;
            // any other text gives 0.
            return ParseInt32(std::get<std::string>(value_), v) ? v : 0;
        }
        default:
            return 0;
    }
}

double Variant::asReal() const {
    switch (kind()) {
        case Kind::Integer:
            return static_cast<double>(std::get<std::int64_t>(value_));
        case Kind::Real:
            return std::get<double>(value_);
        case Kind::Boolean:
            return std::get<bool>(value_) ? -1 : 0;
        case Kind::DateTime:
            return std::get<DateTag>(value_).value;
        case Kind::Money:
            return std::get<Money>(value_).ToDouble();
        case Kind::Text: {
            std::string t = std::get<std::string>(value_);
            // Either ',' or '.' works as the decimal separator: "1,5" and "1.5" both give 1.5.
            for (auto& c : t)
                if (c == ',') c = '.';
            double v = 0;
            return ParseRealDot(t, v) ? v : 0;
        }
        default:
            return 0;
    }
}

bool Variant::asBoolean() const {
    if (kind() == Kind::Boolean) return std::get<bool>(value_);
    if (kind() == Kind::Text) {
        const auto& t = std::get<std::string>(value_);
        // Besides these three spellings, a text is true only when asInteger reads a nonzero number
        // from it, so "-1" is true and "yes" is false.
        return t == "True" || t == "true" || t == "TRUE" || asInteger() != 0;
    }
    return asReal() != 0;
}

TDateTime Variant::asDateTime() const {
    if (kind() == Kind::Text) {
        TDateTime d = 0;
        return TryParseGermanDateTime(std::get<std::string>(value_), d) ? d : 0;
    }
    // Every other kind gives its real value as the date-time number; Empty and Null give 0.
    return asReal();
}

Money Variant::asMoney() const {
    switch (kind()) {
        case Kind::Money:
            return std::get<Money>(value_);
        case Kind::Integer:
            return Money::FromInteger(std::get<std::int64_t>(value_));
        case Kind::Boolean:
            return Money::FromInteger(std::get<bool>(value_) ? -1 : 0);
        case Kind::Text: {
            Money m;
            if (Money::Parse(std::get<std::string>(value_), m)) return m;
            return Money::FromDouble(asReal());
        }
        case Kind::Empty:
        case Kind::Null:
            return {};
        default:
            return Money::FromDouble(asReal());
    }
}

std::string Variant::asText() const {
    switch (kind()) {
        case Kind::Integer:
            return std::to_string(std::get<std::int64_t>(value_));
        case Kind::Real:
            return FormatFloatGeneral(std::get<double>(value_), ',');
        case Kind::Boolean:
            return std::get<bool>(value_) ? "True" : "False";
        case Kind::Text:
            return std::get<std::string>(value_);
        case Kind::Money: {
            const Money& m = std::get<Money>(value_);
            std::string text = m.Text(',');
            // Money that is not exact is returned with all the digits its text shows.
            if (!m.Exact()) return text;
            // The cents as a real's general format would show them.
            if (text.back() == '0') text.pop_back();
            if (text.back() == '0') text.pop_back();
            if (text.back() == ',') text.pop_back();
            return text;
        }
        case Kind::DateTime: {
            TDateTime d = std::get<DateTag>(value_).value;
            // Counts as midnight when the fractional part of the day lies within half a
            // millisecond of zero; only then is the time left out.
            bool midnight = std::fabs(d - std::trunc(d)) < 0.5 / 86400000.0;
            return FormatDateTime(midnight ? "dd.mm.yyyy" : "dd.mm.yyyy hh:nn:ss", d);
        }
        default:
            return {};
    }
}

}  // namespace vq
