/*
 * Tests the INI line writers and the serialize and deserialize pairs for text, booleans, integers,
 * reals and dates. The readers turn bad input into false or 0 instead of failing.
 */
#include "cmod_serialize.h"

#include <gtest/gtest.h>

namespace vq {
namespace {

TEST(Serialize, LineWriters) {
    TStringList sl;
    // The key is trimmed but the value keeps its blanks.
    AddIniLineStr(sl, " Name ", " x ", true);
    // With the last flag set, blank texts, false, 0 and 0.0005 get no line, yet 5.0 still gets one
    // with an empty value.
    AddIniLineStr(sl, "Leer", "   ", true);
    AddIniLineStr(sl, "Blanks", "   ", false);
    AddIniLineDate(sl, "Datum", 5.0, true);  // 5 January 1900 is written without a stamp
    AddIniLineDate(sl, "Kein", 0.0005, true);
    AddIniLineBool(sl, "Flag", false, false);
    AddIniLineBool(sl, "Aus", false, true);
    AddIniLineInt(sl, "Zahl", -12, true);
    AddIniLineInt(sl, "Null", 0, true);
    TDateTime d = 0;
    ASSERT_TRUE(TryEncodeDateTime(DateParts{2015, 3, 7, 14, 5, 9, 600}, d));
    // The 600 ms are dropped, not rounded up, so the stamp ends in 09.
    AddIniLineDate(sl, "Stand", d, false);
    EXPECT_EQ(sl, (TStringList{"Name= x ", "Blanks=   ", "Datum=", "Flag=0", "Zahl=-12",
                               "Stand=20150307140509"}));
}

TEST(Serialize, ReadersRoundTripAndNeverFail) {
    // Any nonzero integer reads as true; words, even "true", read as false.
    EXPECT_TRUE(DeserializeBool("2"));
    EXPECT_TRUE(DeserializeBool("-1"));
    EXPECT_FALSE(DeserializeBool("ja"));
    EXPECT_FALSE(DeserializeBool("true"));
    EXPECT_FALSE(DeserializeBool(""));
    EXPECT_EQ(DeserializeDate(""), 0);
    EXPECT_EQ(DeserializeInt("x"), 0);
    EXPECT_EQ(DeserializeInt(SerializeInt(-2147483647)), -2147483647);
    // Both comma and dot are accepted as the decimal separator.
    EXPECT_DOUBLE_EQ(DeserializeReal("1,5"), 1.5);
    EXPECT_DOUBLE_EQ(DeserializeReal("1.5"), 1.5);
    EXPECT_EQ(DeserializeStr(SerializeStr(" a=b ")), " a=b ");

    TDateTime d = 0;
    ASSERT_TRUE(TryEncodeDateTime(DateParts{2015, 3, 7, 14, 5, 9, 600}, d));
    TDateTime back = DeserializeDate(SerializeDate(d));
    EXPECT_EQ(SerializeDate(back), "20150307140509");  // below whole seconds is lost
    EXPECT_NEAR(back, d, 1.0 / 86400);
    // 8.5 does not survive the round trip and comes back as 0.
    EXPECT_EQ(DeserializeDate(SerializeDate(8.5)), 0);
}

}  // namespace
}  // namespace vq
