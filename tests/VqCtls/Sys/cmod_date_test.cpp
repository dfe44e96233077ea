/*
 * Tests the date helpers built on a day count from 30 December 1899 with the time as a fraction.
 * They cover encoding, 14- and 12-digit stamps, Jet literals, German texts, parsing and calendar
 * arithmetic. The fixture pins the clock to one moment so that Now, TodayDate and time-only stamps
 * give known results.
 */
#include "cmod_date.h"

#include <gtest/gtest.h>

#include "clock.h"

namespace vq {
namespace {

// Encodes a date with milliseconds fixed at 0; invalid parts fail the calling test.
TDateTime dt(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    TDateTime out = 0;
    EXPECT_TRUE(TryEncodeDateTime(DateParts{y, m, d, h, n, s, 0}, out));
    return out;
}

// Runs every test at 13 December 2026, 10:20:30 local time.
class DateTest : public ::testing::Test {
protected:
    void SetUp() override {
        os::setClock([] { return os::LocalTime{2026, 12, 13, 10, 20, 30, 0}; });
    }
    // Clears the fixed clock so that other tests are not pinned to it.
    void TearDown() override { os::setClock({}); }
};

TEST_F(DateTest, EncodeMatchesTheDayCountFrom1899) {
    EXPECT_EQ(dt(1899, 12, 30), 0);
    // 7 March 2015 lies 42070 days after 30 December 1899.
    EXPECT_EQ(dt(2015, 3, 7), 42070);
    EXPECT_EQ(dt(1899, 12, 29, 6), -1.25);  // before day 0 the time still counts forward
    // The whole part -1 picks 29 December, and the fraction's absolute value, 0.25, gives 6
    // o'clock.
    DateParts p = DecodeDateTime(-1.25);
    EXPECT_EQ(p.day, 29);
    EXPECT_EQ(p.hour, 6);
    EXPECT_EQ(Now(), dt(2026, 12, 13, 10, 20, 30));
}

TEST_F(DateTest, StampsAndCenturyWindows) {
    // IsStampValid reads two-digit years up to 60 as 20xx; NormalizeStamp below "80".
    struct Case {
        std::string stamp;
        // With noParse set, the text is not read as a date: "xx" passes, while zeros and blanks
        // fail.
        bool noParse;
        bool valid;
    } validity[] = {
        {"150307120000", false, true},    {"20150307120000", false, true},
        {"00000000000000", true, false},  {"   ", true, false},
        {"20150230120000", false, false}, {"2015030712", false, false},
        {"xx", true, true},               {"20151307120000", false, false},
        {"701231235959", false, true},    {"2015ab07120000", false, false},
    };
    // "701231235959" is valid because 70 is above 60, so it is read as 1970.
    for (const auto& c : validity)
        EXPECT_EQ(IsStampValid(c.stamp, c.noParse), c.valid) << c.stamp;

    struct Norm {
        std::string in, out;
    } norms[] = {
        {"790101000000", "20790101000000"}, {"800101000000", "19800101000000"},
        {"2015", "20150000000000"},         {" 20150307120000999 ", "20150307120000"},
        {"", ""},
    };
    // Short stamps are padded with zeros to 14 digits; longer ones are trimmed and then cut to 14.
    for (const auto& n : norms) EXPECT_EQ(NormalizeStamp(n.in), n.out) << n.in;

    EXPECT_EQ(StampToDate("20150307140509"), dt(2015, 3, 7, 14, 5, 9));
    EXPECT_EQ(StampToDate("150307000000"), dt(2015, 3, 7));
    // An impossible date with zero time gives 0, but with a time the time survives on day 0.
    EXPECT_EQ(StampToDate("20150230000000"), 0);
    EXPECT_EQ(StampToDate("20150230143000"), dt(1899, 12, 30, 14, 30));  // bad date, time kept
    EXPECT_EQ(StampToDate("18991230143000"), dt(2026, 12, 13, 14, 30));   // time-only: today
    // Month 25 and day 99 give 0.
    EXPECT_EQ(StampToDate("20152599000000"), 0);
    EXPECT_EQ(StampToDate(""), 0);

    EXPECT_EQ(DateToStamp(dt(2015, 3, 7, 14, 5, 9)), "20150307140509");
    // The border lies between 9.000001 and 9.00001: the first counts as unset and gives no stamp,
    // the second counts as a date.
    EXPECT_EQ(DateToStamp(9.000001), "");
    EXPECT_FALSE(IsDateSet(9.000001));
    EXPECT_TRUE(IsDateSet(9.00001));
}

TEST_F(DateTest, TimeTextToStampReadsAsToday) {
    // The time is put on day 0, 18991230, which StampToDate later reads as today.
    EXPECT_EQ(TimeTextToStamp("14:30"), "18991230143000");
    // Blanks inside the parts are dropped and each part is padded to two digits.
    EXPECT_EQ(TimeTextToStamp(" 9: 5:7"), "18991230090507");
    EXPECT_EQ(TimeTextToStamp(":  :"), "");
    EXPECT_EQ(TimeTextToStamp(""), "");
    // A three-digit hour becomes a single "*", so the stamp is only 13 characters long.
    EXPECT_EQ(TimeTextToStamp("123:00"), "18991230*0000");
    EXPECT_EQ(StampToDate(TimeTextToStamp("14:30")), dt(2026, 12, 13, 14, 30));
}

TEST_F(DateTest, JetLiteralAndGermanTexts) {
    // The literal writes month-day-year without leading zeros and separates the time with dots.
    EXPECT_EQ(DateToJetLiteral(dt(2015, 3, 7, 14, 5, 9)), "#3-7-2015 14.05.09#");
    EXPECT_EQ(DateToJetLiteral(0.0005), "");
    EXPECT_EQ(StampToJetLiteral("20151224000000"), "#12-24-2015 00.00.00#");
    EXPECT_EQ(StampToJetLiteral("20151324000000"), "");
    EXPECT_EQ(DateToText(true, dt(2015, 3, 7, 14, 5, 9)), "07.03.2015");
    EXPECT_EQ(DateToText(false, dt(2015, 3, 7, 14, 5, 9)), "07.03.2015 14:05:09");
    // 5.0 counts as unset, so no text is written.
    EXPECT_EQ(DateToText(false, 5.0), "");
    // The time is left out only when it is exactly midnight; one second is enough to show it.
    EXPECT_EQ(DateTimeToText(dt(2015, 3, 7)), "07.03.2015");
    EXPECT_EQ(DateTimeToText(dt(2015, 3, 7, 0, 0, 1)), "07.03.2015 00:00:01");

    struct Parse {
        std::string text;
        TDateTime expected;
    } parses[] = {
        {"07.03.2015", dt(2015, 3, 7)},
        {"7.3.2015 14:05:09", dt(2015, 3, 7, 14, 5, 9)},
        {"7.3.2015 14:05", dt(2015, 3, 7, 14, 5)},
        {"07.03.15", dt(2015, 3, 7)},
        {"31.02.2015", 0},
        {"2015-03-07", 0},
        {"07.03.2015 25:00", 0},
        {"", 0},
    };
    // Day and month may drop zeros, and the year may have two digits. The time may omit seconds.
    // ISO order, impossible dates and hours past 23 give 0.
    for (const auto& p : parses) EXPECT_EQ(TextToDateTime(p.text), p.expected) << p.text;
    EXPECT_EQ(TextToDateTimeMasked(".  ."), 0);
    // TextToDate reads the whole text but drops the time.
    EXPECT_EQ(TextToDate("07.03.2015 14:05:09"), dt(2015, 3, 7));
    EXPECT_EQ(TodayDate(), dt(2026, 12, 13));
}

TEST_F(DateTest, DateArithmetic) {
    struct Case {
        std::string unit;
        int count;
        TDateTime from, expected;
    } cases[] = {
        {"m", -14, dt(2015, 3, 15), dt(2014, 1, 15)},
        {"M", 1, dt(2015, 1, 31), dt(2015, 2, 28)},
        {"m", 13, dt(2015, 1, 31, 8), dt(2016, 2, 29, 8)},
        {"y", 1, dt(2016, 2, 29), dt(2017, 2, 28)},
        {"j", 4, dt(2016, 2, 29), dt(2020, 2, 29)},  // both leap years: the day stays
        {"", 2, dt(2015, 3, 7), dt(2015, 3, 9)},
        {"Tage", -7, dt(2015, 3, 7), dt(2015, 2, 28)},
        {"w", 1, dt(2015, 3, 7), dt(2015, 3, 14)},
        {"h", 6, dt(2015, 3, 7), dt(2015, 3, 7, 6)},
        {"s", -1, dt(2015, 3, 7), dt(2015, 3, 6, 23, 59, 59)},
        {"x", 5, dt(2015, 3, 7), dt(2015, 3, 7)},
    };
    for (const auto& c : cases) {
        TDateTime got = DateAdd(c.unit, c.count, c.from);
        // Stamps are compared instead of doubles, so fractions below a second cannot fail the
        // case. A month step past a short month clamps to its last day, e.g. 31 January plus 1
        // gives 28 February. Unknown units such as "x" leave the date unchanged.
        EXPECT_EQ(DateToStamp(got), DateToStamp(c.expected)) << c.unit << " " << c.count;
    }
    EXPECT_EQ(AddMonths(1, dt(2015, 1, 31)), dt(2015, 2, 28));
    EXPECT_EQ(AddMonths(-1, dt(2015, 1, 15)), dt(2014, 12, 15));
    // The century rule holds: 2000 is a leap year, 1900 is not.
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    // Blank or non-numeric text gives 0, while leading zeros are read normally.
    EXPECT_EQ(StrToIntSafe(" "), 0);
    EXPECT_EQ(StrToIntSafe("x1"), 0);
    EXPECT_EQ(StrToIntSafe("0042"), 42);
}

}  // namespace
}  // namespace vq
