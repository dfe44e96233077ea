#include "Money.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "Variant.h"

namespace vq {
namespace {

// A double stands for the decimal it was written as: its shortest digits, rounded to the cent
// with halves away from zero, whatever its size below 10^36.
TEST(Money, FromDoubleTakesTheCentTheDoubleStandsFor) {
    struct Case {
        double value;
        const char* text;
        bool exact;
    } cases[] = {
        {0, "0.00", true},
        {1107400, "1107400.00", true},
        {9999999999999.99, "9999999999999.99", true},  // 16 digits: a double holds them
        {999999999999999, "999999999999999.00", true},
        {-4.5, "-4.50", true},
        {2.675, "2.68", true},  // stored a little below 2.675
        {-2.675, "-2.68", true},
        {0.004, "0.00", true},
        {0.005, "0.01", true},
        {1e20, "100000000000000000000.00", true},
        {0.1 + 0.2, "0.30", true},
        {1e37, "1E37", false},
        {std::numeric_limits<double>::infinity(), "INF", false},
        {std::numeric_limits<double>::quiet_NaN(), "NAN", false},
    };
    for (const Case& c : cases) {
        const Money m = Money::FromDouble(c.value);
        EXPECT_EQ(m.Text(), c.text) << c.value;
        EXPECT_EQ(m.Exact(), c.exact) << c.value;
    }
}

// The sums the client lets planners make: many of the largest amounts it accepts, beyond what
// a double holds to the cent, stay exact; an inexact amount makes the sum inexact.
TEST(Money, SumsStayExactBeyondWhatADoubleHolds) {
    Money sum;
    const Money largest = Money::FromDouble(9999999999999.99);
    for (int i = 0; i < 1000; ++i) sum += largest;
    sum += Money::FromDouble(0.01);
    EXPECT_EQ(sum.Text(), "9999999999999990.01");
    EXPECT_TRUE(sum.Exact());
    // A double sum loses the cents long before.
    double dsum = 0;
    for (int i = 0; i < 1000; ++i) dsum += 9999999999999.99;
    EXPECT_NE(Money::FromDouble(dsum + 0.01).Text(), sum.Text());

    EXPECT_EQ((sum - sum).Text(), "0.00");
    EXPECT_EQ((-largest).Text(), "-9999999999999.99");
    EXPECT_EQ(largest.Times(3).Text(), "29999999999999.97");
    EXPECT_TRUE(Money::FromDouble(1) < largest);
    EXPECT_TRUE(largest == Money::FromCents(999999999999999));

    Money inf = sum;
    inf += Money::FromDouble(std::numeric_limits<double>::infinity());
    EXPECT_FALSE(inf.Exact());
    EXPECT_EQ(inf.Text(','), "INF");
    // Beyond 128 bits of cents the sum goes on as a double.
    Money huge = Money::FromCents(Money::Cents{1} << 126);
    huge += huge;
    EXPECT_FALSE(huge.Exact());
    EXPECT_GT(huge.ToDouble(), 1e36);
}

TEST(Money, DigitsRoundAtTheAskedPlaces) {
    struct Case {
        Money::Cents cents;
        int decimals;
        const char* whole;
        const char* fraction;
    } cases[] = {
        {1000000000849999, 2, "10000000008499", "99"},
        {1000000000849999, 0, "10000000008500", ""},
        {-150, 0, "2", ""},  // halves away from zero
        {-149, 1, "1", "5"},
        {5, 4, "", "0500"},
        {0, 2, "", "00"},
    };
    for (const Case& c : cases) {
        std::string whole, fraction;
        ASSERT_TRUE(Money::FromCents(c.cents).Digits(c.decimals, whole, fraction));
        EXPECT_EQ(whole, c.whole);
        EXPECT_EQ(fraction, c.fraction);
    }
}

TEST(Money, ParseReadsDecimalTexts) {
    struct Case {
        const char* text;
        const char* money;  // nullptr: no amount
    } cases[] = {
        {"10000000008499.99", "10000000008499.99"},
        {" -12,5 ", "-12.50"},
        {"+0.005", "0.01"},
        {"7", "7.00"},
        {",25", "0.25"},
        {"1.234,56", nullptr},
        {"12a", nullptr},
        {"", nullptr},
        {"-", nullptr},
    };
    for (const Case& c : cases) {
        Money m;
        EXPECT_EQ(Money::Parse(c.text, m), c.money != nullptr) << c.text;
        if (c.money) {
            EXPECT_EQ(m.Text(), c.money) << c.text;
        }
    }
}

// As a value, an amount keeps its digits: text and integer from the cents, the real nearest.
TEST(Money, AsAValue) {
    const Variant v(Money::FromCents(1000000000849999));
    EXPECT_EQ(v.kind(), Variant::Kind::Money);
    EXPECT_EQ(v.asText(), "10000000008499,99");
    EXPECT_EQ(v.asInteger(), 10000000008500);
    EXPECT_DOUBLE_EQ(v.asReal(), 10000000008499.99);
    EXPECT_EQ(Variant(Money::FromCents(123450)).asText(), "1234,5");
    EXPECT_EQ(Variant(Money::FromCents(-250)).asInteger(), -3);
    EXPECT_EQ(Variant(Money()).asText(), "0");
    EXPECT_EQ(Variant(std::int64_t{12}).asMoney().Text(), "12.00");
    EXPECT_EQ(Variant(2.675).asMoney().Text(), "2.68");
    EXPECT_EQ(Variant(std::string("10000000008499,99")).asMoney().Text(), "10000000008499.99");
    EXPECT_EQ(Variant::null().asMoney().Text(), "0.00");
}

}  // namespace
}  // namespace vq
