/*
 * Implements the day-count date-time: whole days since 1899-12-30 plus the time of day as a
 * fraction. Dates become day counts through the proleptic Gregorian converters daysFromCivil and
 * civilFromDays, shifted by kDelphiEpochFromUnix. DecodeDateTime splits a value into DateParts,
 * which FormatDateTime turns into text by pattern letters and TryEncodeDateTime rebuilds.
 * TryParseGermanDateTime reads day-month-year text with readNumber and parseTime, and Now reads
 * the current year from the local clock when the year is missing or has two digits. Negative
 * values carry the time forward from the negative whole day, so encoding subtracts the time there.
 */
#include "DateTime.h"

#include <cmath>
#include <cstdio>

#include "Utf8.h"
#include "clock.h"

namespace vq {

namespace {

constexpr long long kMsPerDay = 86400000LL;

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // January and February count as the end of the year before, so that a leap day falls at the
    // end of the year being counted.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Inverse of daysFromCivil: 0 gives 1970-01-01.
void civilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

constexpr long long kDelphiEpochFromUnix = 25569;  // days from 1899-12-30 to 1970-01-01

const char* const kDayShort[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
const char* const kDayLong[] = {"Sonntag", "Montag", "Dienstag", "Mittwoch",
                                "Donnerstag", "Freitag", "Samstag"};
const char* const kMonthShort[] = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",
                                   "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
const char* const kMonthLong[] = {"Januar", "Februar", "März",     "April",   "Mai",      "Juni",
                                  "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

std::string two(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

// Stops after maxDigits digits and leaves the rest for the caller: "123" with 2 reads 12 and stops
// at "3". False when there is no digit.
bool readNumber(const std::string& s, std::size_t& i, int& value, int maxDigits) {
    std::size_t start = i;
    long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < static_cast<std::size_t>(maxDigits)) {
        v = v * 10 + (s[i] - '0');
        ++i;
    }
    if (i == start) return false;
    value = static_cast<int>(v);
    return true;
}

// Accepts "h:n", "h:n:s" and "h:n:s" followed by "." or "," and up to three digits; the minutes
// are required.
bool parseTime(const std::string& s, std::size_t& i, TDateTime& out) {
    int h = 0, n = 0, sec = 0, ms = 0;
    if (!readNumber(s, i, h, 2)) return false;
    if (i >= s.size() || s[i] != ':') return false;
    ++i;
    if (!readNumber(s, i, n, 2)) return false;
    if (i < s.size() && s[i] == ':') {
        ++i;
        if (!readNumber(s, i, sec, 2)) return false;
        if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
            ++i;
            if (!readNumber(s, i, ms, 3)) return false;
        }
    }
    return TryEncodeTime(h, n, sec, ms, out);
}

}  // namespace

// 1900 is no leap year, 2000 is.
bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
    static const int dim[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    int maxDay = dim[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
    if (day > maxDay) return false;
    // 1970-01-01 gives 0 + 25569 = 25569.
    out = static_cast<double>(daysFromCivil(year, static_cast<unsigned>(month),
                                             static_cast<unsigned>(day)) +
                              kDelphiEpochFromUnix);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& out) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        msec < 0 || msec > 999)
        return false;
    // 12:00 gives 43200000 / 86400000 = 0.5.
    out = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / kMsPerDay;
    return true;
}

DateParts DecodeDateTime(TDateTime d) {
    DateParts p;
    // NaN or infinity returns the default parts, 1899-12-30 00:00.
    if (!std::isfinite(d)) return p;
    double whole = std::trunc(d);
    long long days = static_cast<long long>(whole);
    // The magnitude of the fraction is used because negative values count forward: -1.25 has whole
    // part -1 and fraction 0.25, which is 06:00 on 1899-12-29.
    long long ms = std::llround(std::fabs(d - whole) * kMsPerDay);
    if (ms >= kMsPerDay) {  // rounding reached midnight of the next day
        ms -= kMsPerDay;
        days += d >= 0 ? 1 : -1;
    }
    civilFromDays(days - kDelphiEpochFromUnix, p.year, p.month, p.day);
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.msec = static_cast<int>(ms % 1000);
    return p;
}

bool TryEncodeDateTime(const DateParts& p, TDateTime& out) {
    TDateTime date = 0, time = 0;
    if (!TryEncodeDate(p.year, p.month, p.day, date)) return false;
    if (!TryEncodeTime(p.hour, p.minute, p.second, p.msec, time)) return false;
    // Keeps the negative convention: 1899-12-29 06:00 is -1 - 0.25 = -1.25.
    out = date < 0 ? date - time : date + time;
    return true;
}

TDateTime Now() {
    os::LocalTime t = os::localNow();
    TDateTime out = 0;
    // The result is not checked; parts the encoder refuses leave 0, which is 1899-12-30 00:00.
    TryEncodeDateTime(DateParts{t.year, t.month, t.day, t.hour, t.minute, t.second, t.msec}, out);
    return out;
}

std::string FormatDateTime(const std::string& format, TDateTime d) {
    const DateParts p = DecodeDateTime(d);
    std::string out;
    const std::size_t n = format.size();
    bool lastWasHour = false;
    // Counts the run of one letter in either case, since "| 0x20" makes upper and lower case
    // equal.
    auto count = [&](std::size_t i, char c) {
        std::size_t k = i;
        while (k < n && (format[k] | 0x20) == c) ++k;
        return k - i;
    };
    for (std::size_t i = 0; i < n;) {
        char c = format[i];
        char lc = static_cast<char>(c | 0x20);
        // An unclosed quote takes the rest of the pattern as literal text.
        if (c == '\'' || c == '"') {
            std::size_t end = format.find(c, i + 1);
            if (end == std::string::npos) end = n;
            out.append(format, i + 1, end - i - 1);
            i = end < n ? end + 1 : n;
            continue;
        }
        if (lc == 'y') {
            std::size_t k = count(i, 'y');
            // "y" and "yy" give two digits (year % 100); three or more "y" give the full year.
            out += k <= 2 ? two(p.year % 100) : std::to_string(p.year);
            i += k;
            lastWasHour = false;
        } else if (lc == 'm') {
            std::size_t k = count(i, 'm');
            // Only letter branches reset lastWasHour, so in "hh:mm" the ":" between them keeps
            // "mm" as minutes; "mmm" and longer always mean month names.
            if (lastWasHour && k <= 2) {
                out += k == 2 ? two(p.minute) : std::to_string(p.minute);
            } else if (k >= 4) {
                out += kMonthLong[p.month - 1];
            } else if (k == 3) {
                out += kMonthShort[p.month - 1];
            } else {
                out += k == 2 ? two(p.month) : std::to_string(p.month);
            }
            i += k;
            lastWasHour = false;
        } else if (lc == 'd') {
            std::size_t k = count(i, 'd');
            TDateTime dateOnly = std::trunc(d);
            // Day 0 (1899-12-30) gives ((0-1) % 7 + 7) % 7 = 6, Saturday; adding 7 before the
            // second modulo keeps negative days inside 0..6.
            int dow = static_cast<int>(((static_cast<long long>(dateOnly) - 1) % 7 + 7) % 7);
            if (k >= 4)
                out += kDayLong[dow];
            else if (k == 3)
                out += kDayShort[dow];
            else
                out += k == 2 ? two(p.day) : std::to_string(p.day);
            i += k;
            lastWasHour = false;
        } else if (lc == 'h') {
            std::size_t k = count(i, 'h');
            out += k >= 2 ? two(p.hour) : std::to_string(p.hour);
            i += k;
            lastWasHour = true;
        } else if (lc == 'n') {
            std::size_t k = count(i, 'n');
            out += k >= 2 ? two(p.minute) : std::to_string(p.minute);
            i += k;
            lastWasHour = false;
        } else if (lc == 's') {
            std::size_t k = count(i, 's');
            out += k >= 2 ? two(p.second) : std::to_string(p.second);
            i += k;
            lastWasHour = false;
        } else if (lc == 'z') {
            std::size_t k = count(i, 'z');
            // "zzz" pads to three digits; "z" and "zz" print the milliseconds unpadded.
            if (k >= 3) {
                char b[8];
                std::snprintf(b, sizeof b, "%03d", p.msec);
                out += b;
            } else {
                out += std::to_string(p.msec);
            }
            i += k;
        } else if (c == '/') {
            out += '.';
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

bool TryParseGermanDateTime(const std::string& textIn, TDateTime& out) {
    const std::string s = utf8::trim(textIn);
    if (s.empty()) return false;
    std::size_t i = 0;
    // A time alone.
    if (s.find('.') == std::string::npos && s.find(':') != std::string::npos) {
        TDateTime t = 0;
        if (!parseTime(s, i, t) || i != s.size()) return false;
        out = t;
        return true;
    }
    int day = 0, month = 0, year = 0;
    // The day has one or two digits and must be followed by a dot.
    if (!readNumber(s, i, day, 2) || i >= s.size() || s[i] != '.') return false;
    ++i;
    if (!readNumber(s, i, month, 2)) return false;
    bool haveYear = false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        std::size_t start = i;
        if (readNumber(s, i, year, 4)) {
            haveYear = true;
            // Two-digit years fall into the 100-year window that ends 50 years from now.
            if (i - start <= 2) {
                // The pivot's century is added and a year below the pivot moves up a century, so
                // years land in pivot..pivot+99: with pivot 1975, "74" becomes 2074 and "75"
                // becomes 1975.
                int thisYear = DecodeDateTime(Now()).year;
                int pivot = thisYear - 50;
                year += (pivot / 100) * 100;
                if (year < pivot) year += 100;
            }
        }
    }
    // "24.12" and "24.12." both take the current year, because a dot without digits leaves
    // haveYear false.
    if (!haveYear) year = DecodeDateTime(Now()).year;
    TDateTime date = 0;
    if (!TryEncodeDate(year, month, day, date)) return false;
    TDateTime time = 0;
    if (i < s.size()) {
        // The time must follow the date after at least one space; any other character after the
        // date fails.
        if (s[i] != ' ') return false;
        while (i < s.size() && s[i] == ' ') ++i;
        if (!parseTime(s, i, time)) return false;
    }
    if (i != s.size()) return false;
    // Uses the same sign rule as TryEncodeDateTime, so a time before 1899-12-30 is counted forward
    // from its day.
    out = date < 0 ? date - time : date + time;
    return true;
}

}  // namespace vq
