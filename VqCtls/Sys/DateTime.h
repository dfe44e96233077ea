#pragma once

#include <string>

namespace vq {

// Days since 30 December 1899, local time; the fraction is the time of day. Values before that
// day are negative, with the time of day counted forward from the (negative) whole day.
using TDateTime = double;

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
    bool operator==(const DateParts&) const = default;
};

bool IsLeapYear(int year);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& out);
// The date-time d taken apart; the time of day is rounded to whole milliseconds.
DateParts DecodeDateTime(TDateTime d);
// Puts date and time parts together; false when either is not valid.
bool TryEncodeDateTime(const DateParts& p, TDateTime& out);

// The current local date-time, from the process clock (replaceable in tests).
TDateTime Now();

// Formats d with a date-time pattern: yyyy yy mm m dd d hh h nn n ss s zzz z, "/" as the date
// separator ".", ":" as the time separator, text in single or double quotes taken literally;
// any other character stands as it is. Day and month names (ddd, dddd, mmm, mmmm) are German.
std::string FormatDateTime(const std::string& format, TDateTime d);

// Parses German date-time text: "d.m.yyyy" (also a two-digit year or no year), optionally
// followed by "h:n[:s]" ; or a time alone. Day-month-year order. False when it does not parse.
bool TryParseGermanDateTime(const std::string& text, TDateTime& out);

}  // namespace vq
