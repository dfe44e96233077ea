#include "pas_W260_ElementCode.h"

#include <gtest/gtest.h>

#include "pas_W260_Psr.h"

namespace vq {
namespace {

// Which stored codes name an element, and which: one row per way older data writes a code.
TEST(TElementCode, AStoredCodeNamesAnElementOnlyWhenEveryPartIsANumber) {
    struct Fall {
        const char* gespeichert;
        const char* element;  // the element's code as the trees write it; "" for none
    } faelle[] = {
        {"3.2.1", "3.2.1"},
        {"1.2.3.4.5", "1.2.3.4.5"},
        // Leading zeros write the same number, however many.
        {"01.2", "1.2"},
        {"1.1.1.2.0000000008", "1.1.1.2.8"},
        {"1.00000000000000000002", "1.2"},
        // Blanks around a part, as older data has them; none inside a number.
        {" 1 . 2 ", "1.2"},
        {"\t1.2\t", "1.2"},
        {"1 2.3", ""},
        // A minus for a negative code, as the trees write it; no plus, no other character.
        {"1.-2", "1.-2"},
        {"1.-02", "1.-2"},
        {"1.- 2", ""},
        {"1.-", ""},
        {"1.--2", ""},
        {"1.1.1.3.+11", ""},
        {"1.x", ""},
        {"1,2", ""},
        {"1.2.", ""},
        {".1", ""},
        {"1..2", ""},
        {"", ""},
        {"   ", ""},
        // At most five parts.
        {"1.2.3.4.5.6", ""},
        {"1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1", ""},
        // A number an int holds.
        {"1.2147483647", "1.2147483647"},
        {"1.2147483648", ""},
        {"1.-2147483648", "1.-2147483648"},
        {"1.-2147483649", ""},
        {"1.1.1.1.12345678901234567890", ""},
        // Code 0 is a number like any other, on every level: a part, not the end of the code.
        {"0", "0"},
        {"1.0", "1.0"},
        {"1.1.0", "1.1.0"},
        {"1.1.1.0", "1.1.1.0"},
        {"1.1.1.4.0", "1.1.1.4.0"},
        {"2.0.0.0.0", "2.0.0.0.0"},
        {"1.00.3", "1.0.3"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string("\"") + f.gespeichert + "\"");
        const TElementCode code(f.gespeichert);
        EXPECT_EQ(code.IstElement(), *f.element != '\0');
        EXPECT_EQ(code.Code(), f.element);
        // The project list reads each row so.
        EXPECT_EQ(TPsrCode(f.gespeichert, 0, 0, "", 1).Element().Code(), f.element);
    }
}

TEST(TElementCode, LevelsNumbersAndPathsOfAnElement) {
    const TElementCode code(" 03.0.1.04 ");
    EXPECT_EQ(code.Ebene(), 4);
    const int zahlen[] = {0, 3, 0, 1, 4, 0};
    const char* pfad[] = {"", "3", "3.0", "3.0.1", "3.0.1.4", ""};
    for (int n = 0; n <= 5; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(code.Zahl(n), zahlen[n]);
        EXPECT_EQ(code.CodeBisEbene(n), pfad[n]);
    }
    // Equal up to a level where both go that deep.
    EXPECT_TRUE(code.GleichBisEbene(TElementCode("3.0.1"), 3));
    EXPECT_TRUE(code.GleichBisEbene(TElementCode("3.0.2"), 2));
    EXPECT_FALSE(code.GleichBisEbene(TElementCode("3.0.2"), 3));
    EXPECT_FALSE(code.GleichBisEbene(TElementCode("3.0"), 3));
    EXPECT_FALSE(code.GleichBisEbene(TElementCode("3.1"), 2));
    EXPECT_FALSE(code.GleichBisEbene(TElementCode("3.+0"), 1));
    EXPECT_FALSE(code.GleichBisEbene(code, 0));

    const TElementCode keiner("1.x");
    EXPECT_EQ(keiner.Ebene(), 0);
    EXPECT_EQ(keiner.Zahl(1), 0);
    EXPECT_EQ(keiner.CodeBisEbene(1), "");
}

}  // namespace
}  // namespace vq
