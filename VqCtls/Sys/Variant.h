#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "DateTime.h"
#include "Money.h"

namespace vq {

// A value that may also be Empty (never assigned) or Null (the database's "no value"),
// kept apart as on the original platform. Money is an amount in exact cents (see Money.h).
class Variant {
public:
    enum class Kind { Empty, Null, Integer, Real, Boolean, Text, DateTime, Money };

    Variant() = default;
    static Variant null();
    Variant(int v) : value_(static_cast<std::int64_t>(v)) {}
    Variant(std::int64_t v) : value_(v) {}
    Variant(double v) : value_(v) {}
    Variant(bool v) : value_(v) {}
    Variant(const char* v) : value_(std::string(v)) {}
    Variant(std::string v) : value_(std::move(v)) {}
    Variant(const vq::Money& v) : value_(v) {}
    static Variant fromDateTime(TDateTime d);

    Kind kind() const;
    bool isEmpty() const { return kind() == Kind::Empty; }
    bool isNull() const { return kind() == Kind::Null; }

    std::int64_t asInteger() const;  // 0 for Empty/Null or a text that is no number
    double asReal() const;
    bool asBoolean() const;
    TDateTime asDateTime() const;
    // Integers exactly, reals and date-times to the nearest cent (Money::FromDouble), texts
    // that are a decimal number exactly, other texts as asReal reads them.
    vq::Money asMoney() const;
    // Text form: integers in decimal, reals in general format with ",", money with all its
    // digits and "," (the cents left out when 0, a last 0 of them too: "1234,5"), Booleans
    // "True"/"False", date-times "dd.mm.yyyy hh:nn:ss" (the time left out at midnight); Empty
    // and Null give "".
    std::string asText() const;

    bool operator==(const Variant& other) const = default;

private:
    struct NullTag {
        bool operator==(const NullTag&) const = default;
    };
    struct DateTag {
        TDateTime value;
        bool operator==(const DateTag&) const = default;
    };
    std::variant<std::monostate, NullTag, std::int64_t, double, bool, std::string, DateTag,
                 vq::Money>
        value_;
};

}  // namespace vq
