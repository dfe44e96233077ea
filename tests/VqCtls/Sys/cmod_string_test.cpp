/*
 * Tests the text helpers, which count UTF-8 characters rather than bytes and return defaults
 * instead of raising. They cover tokens and splitting, sub-texts and positions, zero padding,
 * general float format, number and bool parsing, and the empty and null Variant states.
 */
#include "cmod_string.h"

#include <gtest/gtest.h>

namespace vq {
namespace {

TEST(Tokens, GetTokenTrimsTokensEndedBySeparatorOnly) {
    struct Case {
        std::string text;
        int nr;
        char sep;
        std::string expected;
    } cases[] = {
        {"x; b ;y", 1, ';', "x"},
        {"x; b ;y", 2, ';', "b"},
        {"x; b ;y", 3, ';', "y"},
        {"x; b ;y", 4, ';', ""},
        {"a; b", 2, ';', " b"},  // the last token keeps its leading blank
        {"a; b", 3, ';', ""},
        {"  ", 1, ';', ""},
        {"a;b", 0, ';', ""},
        {"a", 1, ';', "a"},
        {"Müller;Straße", 2, ';', "Straße"},
    };
    // Tokens count from 1, and 0 or a number past the last token gives empty text. A token
    // followed by a separator is trimmed; the last one is not.
    for (const auto& c : cases)
        EXPECT_EQ(GetToken(c.text, c.nr, c.sep), c.expected) << c.text << " #" << c.nr;
    EXPECT_EQ(GetListToken("1;2;3", 3), "3");
    // A separator at the very start is skipped, so ",a,b" has "b" as token 2.
    EXPECT_EQ(GetTokenLeadSep(",a,b", 2), "b");
    EXPECT_EQ(GetTokenLeadSep(",", 1), "");
}

TEST(Tokens, SplitToList) {
    // A count of 5 pads the list with empty entries up to that size.
    EXPECT_EQ(SplitToList(";", "a;;b", 5), (TStringList{"a", "", "b", "", ""}));
    // A trailing separator adds no empty entry, but a leading one does.
    EXPECT_EQ(SplitToList(";", "a;", 0), (TStringList{"a"}));
    EXPECT_EQ(SplitToList(";", ";a", 0), (TStringList{"", "a"}));
    EXPECT_EQ(SplitToList(";", " a ; b", 0), (TStringList{" a ", " b"}));
    // With a blank as separator, runs of blanks collapse into one, though a leading blank still
    // gives an empty first entry.
    EXPECT_EQ(SplitToList(" ", " a   b c", 0), (TStringList{"", "a", "b", "c"}));
    EXPECT_TRUE(SplitToList(";", "", 0).empty());
}

TEST(SubTexts, CountCharactersNotBytes) {
    const std::string s = "Größe";
    EXPECT_EQ(StrLength(s), 5);
    EXPECT_EQ(StrMid(s, 3, 2), "öß");
    // Positions past the end, or 0, give empty text.
    EXPECT_EQ(StrMid(s, 6, 1), "");
    EXPECT_EQ(StrMid(s, 0, 1), "");
    EXPECT_EQ(StrMid("", 1, 1), "");
    EXPECT_EQ(StrFrom(s, 4), "ße");
    EXPECT_EQ(StrLeft(s, 3), "Grö");
    EXPECT_EQ(StrLeft(s, 0), "");
    EXPECT_EQ(StrLeft(s, 99), s);
    EXPECT_EQ(StrRight(s, 2), "ße");
    EXPECT_EQ(StrRight(s, -1), "");
    // One character at position 3 is replaced by two.
    EXPECT_EQ(StrStuff(s, 3, 1, "oe"), "Groeße");
    // Positions count characters from 1; 0 means not found.
    EXPECT_EQ(LastPos("äa.b.c", "."), 5);
    EXPECT_EQ(LastPos("abc", "x"), 0);
    // Matches do not overlap, so "aaaa" holds "aa" twice.
    EXPECT_EQ(CountOf("aaaa", "aa"), 2);
    // ß stays as it is, while the umlauts are raised.
    EXPECT_EQ(UpperCase("straße äöü"), "STRAßE ÄÖÜ");
    EXPECT_TRUE(SameText("Übung", "üBUNG"));
}

TEST(Padding, IntToZeroText) {
    struct Case {
        long long value;
        int width;
        bool full;
        std::string expected;
    } cases[] = {
        {7, 3, false, "007"},   {1234, 3, false, "*"}, {1234, 3, true, "1234"},
        {5, 0, false, "*"},     {-5, 3, false, "-05"}, {-5, 2, false, "-5"},
        {-50, 2, false, "*"},   {0, 4, false, "0000"}, {1, 30, false, std::string(20, '0') + "1"},
    };
    // A value too wide for the width gives the fill text "*", unless full is set. The minus sign
    // counts toward the width. Width 30 yields only 21 characters.
    for (const auto& c : cases)
        EXPECT_EQ(IntToZeroText(c.value, c.width, c.full, "*"), c.expected)
            << c.value << " width " << c.width;
}

TEST(Numbers, FloatToTextGeneralFormat) {
    struct Case {
        double value;
        bool local;
        std::string expected;
    } cases[] = {
        {1E38, false, "1E38"},
        {1.23456E40, true, "1,23456E40"},
        {3.5, true, "3,5"},
        {3.5, false, "3.5"},
        {-0.25, true, "-0,25"},
        {100, true, "100"},
        {0.1 + 0.2, false, "0.3"},
        {1.0 / 3.0, false, "0.333333333333333"},
        {123456789012345.0, false, "123456789012345"},
        {1E15, false, "1E15"},
        {0.00001, false, "0.00001"},
        {0.000001, false, "1E-6"},
        {0, true, "0"},
    };
    // At most 15 significant digits are shown, so 0.1 + 0.2 prints as 0.3. The exponent form
    // starts at 1E15 and below 0.00001. Local output uses a comma.
    for (const auto& c : cases) EXPECT_EQ(FloatToText(c.local, c.value), c.expected);
}

TEST(Numbers, ConversionsNeverRaise) {
    // Leading blanks are allowed but trailing ones are not. Overflow and decimals give the
    // default.
    EXPECT_EQ(TextToInt(" 12", 7), 12);
    EXPECT_EQ(TextToInt("12 ", 7), 7);
    EXPECT_EQ(TextToInt("", 7), 7);
    EXPECT_EQ(TextToInt("-3", 7), -3);
    EXPECT_EQ(TextToInt("99999999999", 7), 7);
    EXPECT_EQ(TextToInt("1.5", 7), 7);

    EXPECT_DOUBLE_EQ(TextToFloat("3,5", 0), 3.5);
    EXPECT_DOUBLE_EQ(TextToFloat("-1.25e2", 0), -125);
    EXPECT_DOUBLE_EQ(TextToFloat("abc", 9), 9);
    EXPECT_DOUBLE_EQ(TextToFloat("1.000,5", 9), 9);  // thousands separators are no number
    EXPECT_DOUBLE_EQ(TextToFloat("inf", 9), 9);

    double r = 0;
    EXPECT_FALSE(TryTextToFloat("zwölf", r));
    // A failed parse sets r to 1.23456E40, which IsNoValue recognises.
    EXPECT_EQ(r, 1.23456E40);
    EXPECT_TRUE(IsNoValue(r));
    EXPECT_FALSE(TryTextToFloat("   ", r));
    EXPECT_TRUE(TryTextToFloat(" 2,5 ", r));
    EXPECT_DOUBLE_EQ(r, 2.5);
    // The no-value border lies between 1E37 and 1E38.
    EXPECT_TRUE(IsNoValue(1E38));
    EXPECT_FALSE(IsNoValue(1E37));
}

TEST(Numbers, TextToBool) {
    struct Case {
        std::string text;
        bool expected;
    } cases[] = {{"0", false}, {"1", true},      {"-1", true},  {" 1", false}, {"ja ", true},
                 {"Wahr", true}, {"yes", true}, {"TRUE", true}, {"nein", false}, {"", false}};
    // "1" and "-1" read as true, but " 1" does not. Words such as "ja " may carry a trailing blank
    // and ignore case.
    for (const auto& c : cases) EXPECT_EQ(TextToBool(c.text), c.expected) << "'" << c.text << "'";
}

TEST(Variants, EmptyAndNullStayApart) {
    Variant empty;
    Variant null = Variant::null();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(null.isNull());
    // A default Variant is empty, which is not the same as null; neither counts as a value.
    EXPECT_FALSE(empty == null);
    EXPECT_FALSE(VarHasValue(empty));
    EXPECT_FALSE(VarHasValue(null));
    EXPECT_EQ(VarToTextDef(null, "-"), "-");
    EXPECT_EQ(VarToTextDef(Variant(42), "-"), "42");
    // Reals use a comma, and a date with no time part shows only the date.
    EXPECT_EQ(VarToTextDef(Variant(2.5), "-"), "2,5");
    EXPECT_EQ(VarToTextDef(Variant(true), "-"), "True");
    EXPECT_EQ(VarToTextDef(Variant(std::string()), "-"), "");  // an empty text is a value
    EXPECT_EQ(VarToTextDef(Variant::fromDateTime(42070.5), "-"), "07.03.2015 12:00:00");
    EXPECT_EQ(VarToTextDef(Variant::fromDateTime(42070), "-"), "07.03.2015");
}

}  // namespace
}  // namespace vq
