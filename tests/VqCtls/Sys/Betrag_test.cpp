#include "Betrag.h"

#include <gtest/gtest.h>

#include <string>

#include "Variant.h"

namespace vq {
namespace {

// A stored amount is read as a planner types one into the amount field, and a text the field
// does not take as the program always read numbers; a text that neither takes is no amount,
// never 0.
TEST(Betrag, AStoredAmountReadsAsPlannersWriteIt) {
    struct Fall {
        Variant gespeichert;
        bool betrag;
        double wert;
    } faelle[] = {
        // As the field takes them: thousands points, a decimal comma, the field's " €".
        {"8.500,00", true, 8500},
        {"1.042.000,00", true, 1042000},
        {"12,50", true, 12.5},
        {"42000,25", true, 42000.25},
        {"-1.234,5", true, -1234.5},
        {" 8.500,00 € ", true, 8500},
        {"8.500,00\xC2\xA0€", true, 8500},
        {",5", true, 0.5},
        // "1.234" is typed as a thousand and some; so it reads stored.
        {"1.234", true, 1234},
        {"12.345.678.901.234,56", true, 12345678901234.56},
        // What the field does not take, as a number with a point or a comma.
        {"42000.25", true, 42000.25},
        {"12.50", true, 12.5},
        {"1,5E3", true, 1500},
        // No value.
        {Variant::null(), true, 0},
        {"", true, 0},
        {"  ", true, 0},
        // Numbers as they are.
        {42000.25, true, 42000.25},
        {Variant(std::int64_t{7}), true, 7},
        // No amount by any reading.
        {"abc", false, 0},
        {"1.234.5", false, 0},
        {"1,234.56", false, 0},
        {"8.500,00 EUR", false, 0},
        {"-", false, 0},
        {"1E400", false, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.gespeichert.asText());
        const TBetrag b = TBetrag::Aus(f.gespeichert);
        EXPECT_EQ(b.IstBetrag(), f.betrag);
        EXPECT_EQ(b.Wert(), f.wert);
        EXPECT_EQ(b.Gespeichert(), f.betrag ? "" : f.gespeichert.asText());
    }
}

// The typed forms the amount field takes, with the digits and decimals it limits.
TEST(Betrag, ATypedAmountGivesItsDigitsAndDecimals) {
    struct Fall {
        const char* text;
        bool ok;
        double wert;
        int digits, decimals;
    } faelle[] = {
        {"1.234,56", true, 1234.56, 6, 2},
        {"999.999.999.999.999,00", true, 999999999999999, 15, 2},
        {"0,10", true, 0.1, 1, 2},
        {"007", true, 7, 1, 0},
        {"5,", true, 5, 1, 0},
        {"+3", true, 3, 1, 0},
        {"1,234", true, 1.234, 4, 3},
        {"1.5", false, 0, 0, 0},
        {"1.2345", false, 0, 0, 0},
        {"1234.567", false, 0, 0, 0},
        {".5", false, 0, 0, 0},
        {",", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"1 234", false, 0, 0, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.text);
        double wert = 0;
        int digits = 0, decimals = 0;
        ASSERT_EQ(ParseGermanAmount(f.text, wert, &digits, &decimals), f.ok);
        if (!f.ok) continue;
        EXPECT_EQ(wert, f.wert);
        EXPECT_EQ(digits, f.digits);
        EXPECT_EQ(decimals, f.decimals);
    }
}

// What a change read is what the planner saw: an amount within half a cent, and no amount only
// where the same stored text was seen; never no amount for 0.
TEST(Betrag, WhatWasSeenIsWithinHalfACentOrTheSameText) {
    const TBetrag abc = TBetrag::KeinBetrag("abc");
    struct Fall {
        TBetrag gelesen, gesehen;
        bool gleich;
    } faelle[] = {
        {TBetrag::Aus("8.500,00"), 8500, true},
        {TBetrag::Aus("8.500,004"), 8500, true},
        {TBetrag::Aus("8.500,01"), 8500, false},
        {TBetrag::Aus("1.042.000,00"), 1042000, true},
        {TBetrag::Aus("12,50"), 12.5, true},
        {TBetrag::Aus(Variant::null()), 0, true},
        {abc, abc, true},
        {abc, TBetrag::KeinBetrag("abd"), false},
        {abc, 0, false},
        {TBetrag(0), abc, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.gelesen.IstBetrag() ? std::to_string(f.gelesen.Wert())
                                           : f.gelesen.Gespeichert());
        EXPECT_EQ(f.gelesen.WieGesehen(f.gesehen), f.gleich);
    }
}

}  // namespace
}  // namespace vq
