/*
 * Converts between 14-digit stamps, German date texts, Jet literals and TDateTime values, and
 * shifts dates by units. Stamps are brought to 14 digits before they are decoded, and a time-only
 * stamp carries a placeholder date that StampToDate replaces with today. Failures give 0, an empty
 * text or the unchanged input rather than raising. The date arithmetic keeps the time of day
 * through the combine and rebuild helpers.
 */
#include "cmod_date.h"

#include <cmath>

#include "cmod_string.h"

namespace vq {

namespace {

// Date and time parts back together, keeping the sign convention of TDateTime.
TDateTime combine(TDateTime date, TDateTime time) { return date < 0 ? date - time : date + time; }

// The fraction is taken as an absolute value, so a negative date also yields a positive time that
// combine then subtracts.
TDateTime timeOfDay(TDateTime d) { return std::fabs(d - std::trunc(d)); }

// Keeps the time of day of d; an impossible date returns d unchanged.
TDateTime rebuild(int year, int month, int day, TDateTime d) {
    TDateTime date = 0;
    if (!TryEncodeDate(year, month, day, date)) return d;
    return combine(date, timeOfDay(d));
}

}  // namespace

int StrToIntSafe(const std::string& sText) {
    if (Trim(sText).empty()) return 0;
    return TextToInt(sText, 0);
}

bool IsDateSet(TDateTime d) { return d > kNoDateBound; }

bool IsStampValid(const std::string& sStamp, bool bNoParse) {
    std::string t = Trim(sStamp);
    if (t.empty() || t == "00000000000000") return false;
    if (bNoParse) return true;
    std::string s = sStamp;
    // A 12-digit stamp gets its century from its two-digit year: 60 or less becomes 20xx, anything
    // above becomes 19xx.
    if (StrLength(s) == 12) s = (TextToInt(StrLeft(s, 2), 0) <= 60 ? "20" : "19") + s;
    if (StrLength(s) != 14) return false;
    std::string text = StrMid(s, 7, 2) + "." + StrMid(s, 5, 2) + "." + StrMid(s, 1, 4) + " " +
                       StrMid(s, 9, 2) + ":" + StrMid(s, 11, 2) + ":" + StrMid(s, 13, 2);
    // Every field must be all digits: the German parser would otherwise accept shorter fields.
    for (char c : s)
        if (c < '0' || c > '9') return false;
    TDateTime d = 0;
    return TryParseGermanDateTime(text, d);
}

// Compares the first two characters as text against "80". A 12-character stamp gets a century, a
// shorter one is padded with zeros (eight characters gain "000000"), and a longer one is cut to
// 14.
std::string NormalizeStamp(const std::string& sStamp) {
    std::string s = Trim(sStamp);
    if (s.empty()) return s;
    int len = StrLength(s);
    if (len == 12) return (StrLeft(s, 2) < "80" ? "20" : "19") + s;
    if (len < 14) return s + std::string(static_cast<std::size_t>(14 - len), '0');
    return StrLeft(s, 14);
}

TDateTime StampToDate(const std::string& sStamp) {
    std::string n = NormalizeStamp(sStamp);
    if (n.empty()) return 0;
    bool haveTime = false;
    TDateTime time = 0;
    // Six zero time digits mean no time, so a stamp at exact midnight decodes as a date alone.
    if (StrMid(n, 9, 6) != "000000") {
        haveTime = TryEncodeTime(TextToInt(StrMid(n, 9, 2), 0), TextToInt(StrMid(n, 11, 2), 0),
                                 TextToInt(StrMid(n, 13, 2), 0), 0, time);
    }
    int year = TextToInt(StrMid(n, 1, 4), 0);
    // Time-only stamps, such as the "18991230" ones from TimeTextToStamp, become that time on
    // today's date.
    if (year < 1910 && haveTime) return combine(TodayDate(), time);
    TDateTime date = 0;
    if (!TryEncodeDate(year, TextToInt(StrMid(n, 5, 2), 0), TextToInt(StrMid(n, 7, 2), 0), date))
        date = 0;
    return combine(date, haveTime ? time : 0);
}

std::string StampToJetLiteral(const std::string& sStamp) {
    return IsStampValid(sStamp, false) ? DateToJetLiteral(StampToDate(sStamp)) : std::string();
}

std::string DateToStamp(TDateTime d) { return FormatDateIfSet("yyyymmddhhnnss", d); }

std::string DateToText(bool bDateOnly, TDateTime d) {
    return FormatDateIfSet(bDateOnly ? "dd.mm.yyyy" : "dd.mm.yyyy hh:nn:ss", d);
}

std::string FormatDateIfSet(const std::string& sFormat, TDateTime d) {
    return IsDateSet(d) ? FormatDateTime(sFormat, d) : std::string();
}

// Values below 0.001, which include the zero date, give an empty literal.
std::string DateToJetLiteral(TDateTime d) {
    if (d < 0.001) return {};
    return FormatDateTime("#m-d-yyyy hh.nn.ss#", d);
}

// Unlike DateToText, this does not check IsDateSet, so 0 is formatted; the time is left out only
// when every part, milliseconds included, is zero.
std::string DateTimeToText(TDateTime d) {
    if (!std::isfinite(d)) return {};
    DateParts p = DecodeDateTime(d);
    bool midnight = p.hour == 0 && p.minute == 0 && p.second == 0 && p.msec == 0;
    return FormatDateTime(midnight ? "dd.mm.yyyy" : "dd.mm.yyyy hh:nn:ss", d);
}

TDateTime TextToDateTime(const std::string& sText) {
    TDateTime d = 0;
    return TryParseGermanDateTime(sText, d) ? d : 0;
}

// Blank text and the bare separators ".  ." count as no date.
TDateTime TextToDateTimeMasked(const std::string& sText) {
    std::string t = Trim(sText);
    if (t.empty() || t == ".  .") return 0;
    return TextToDateTime(sText);
}

TDateTime TextToDate(const std::string& sText) { return std::trunc(TextToDateTimeMasked(sText)); }

// Spaces become zeros and each colon part is padded to two digits: "8: 5:3" gives
// "18991230080503".
std::string TimeTextToStamp(const std::string& sText) {
    std::string t = Trim(sText);
    if (t.empty() || t == ":  :" || t == ":") return {};
    for (auto& c : t)
        if (c == ' ') c = '0';
    std::string out = "18991230";
    for (int k = 1; k <= 3; ++k)
        out += IntToZeroText(TextToInt(Trim(GetToken(t, k, ':')), 0), 2, false, "*");
    return out;
}

TDateTime TodayDate() { return std::trunc(Now()); }

int DaysInMonth(int iYear, int iMonth) {
    static const int dim[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1..12 gives 0 days.
    if (iMonth < 1 || iMonth > 12) return 0;
    return dim[iMonth - 1] + (iMonth == 2 && IsLeapYear(iYear) ? 1 : 0);
}

TDateTime AddYears(int iYears, TDateTime d) {
    DateParts p = DecodeDateTime(d);
    int target = p.year + iYears;
    // The 29th of February turns into the 28th when the source or the target year is not a leap
    // year.
    if (p.month == 2 && p.day == 29 && (!IsLeapYear(p.year) || !IsLeapYear(target))) p.day = 28;
    return rebuild(target, p.month, p.day, d);
}

TDateTime AddMonths(int iMonths, TDateTime d) {
    DateParts p = DecodeDateTime(d);
    int year = p.year, month = p.month;
    // Steps one month at a time in either direction, wrapping the year.
    for (int k = 0; k < iMonths; ++k)
        if (++month > 12) month = 1, ++year;
    for (int k = 0; k > iMonths; --k)
        if (--month < 1) month = 12, --year;
    // Clamps the day to the target month, so the 31st plus one month lands on the last day of
    // February.
    int day = std::min(p.day, DaysInMonth(year, month));
    return rebuild(year, month, day, d);
}

TDateTime DateAdd(const std::string& sUnit, int iCount, TDateTime d) {
    // The unit's first letter is lowercased; an empty unit means days, and an unknown one leaves d
    // unchanged.
    char unit = sUnit.empty() ? 'd' : static_cast<char>(sUnit[0] | 0x20);
    switch (unit) {
        case 'd':
        case 't': return d + iCount;
        case 'h': return d + iCount / 24.0;
        case 'n': return d + iCount / 1440.0;
        case 's': return d + iCount / 86400.0;
        case 'w': return d + 7.0 * iCount;
        case 'j':
        case 'y': return AddYears(iCount, d);
        case 'm': {
            TDateTime r = d;
            // C++ division truncates: 14 months add one year and then two months, and -14 months
            // subtract one year and then two months.
            if (iCount / 12 != 0) r = AddYears(iCount / 12, r);
            if (iCount % 12 != 0) r = AddMonths(iCount % 12, r);
            return r;
        }
        default: return d;
    }
}

}  // namespace vq
