/*
 * Tests German number pictures for reals and amounts, then compiles and evaluates expressions
 * against a one-row MemTable, reached through a case-insensitive resolver, and a context with
 * fixed values. It also checks German compile error texts, the nesting limit of 200 levels in
 * every nesting form, and texts with embedded bracketed expressions. Expressions are evaluated by
 * eval, which requires a clean compile and formats the result with an empty picture.
 */
#include "expression.h"

#include <gtest/gtest.h>

#include <limits>

#include "Utf8.h"
#include "mem_table.h"
#include "number_format.h"

namespace {

using report::Expression;
using report::FormatNumber;
using report::MemTable;
using report::TextExpression;
using vq::Variant;

// Pictures have up to three sections separated by ';' (positive, negative, zero) and quoted
// literals. 999.999 rounds to 1000 and carries into a new thousands group. -0.001 rounds to zero
// and prints without a sign. A lone '#' prints nothing for 0. An empty picture gives the general
// form, "1,5".
TEST(FormatNumber, GermanPictures) {
    struct Case {
        const char* picture;
        double value;
        const char* text;
    } cases[] = {
        {"#,##0.00", 15312.5, "15.312,50"},
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", -1234.567, "-1.234,57"},
        {"#,##0.00", 999.999, "1.000,00"},
        {"#,##0.00", 0, "0,00"},
        {"0.00", 2.675, "2,68"},  // the decimal value rounds up, not its binary neighbour
        {"0.00", -0.001, "0,00"},
        {"0.##", 3.10, "3,1"},
        {"0.##", 3, "3"},
        {"#", 0, ""},
        {"000", 7, "007"},
        {"#,##0.00 'EUR'", 12, "12,00 EUR"},
        {"#,##0.00;(#,##0.00);'-'", -5, "(5,00)"},
        {"#,##0.00;(#,##0.00);'-'", 0, "-"},
        {"", 1.5, "1,5"},
        // No digits to place: infinity and NaN as the general format writes them.
        {"#,##0.00", std::numeric_limits<double>::infinity(), "INF"},
        {"#,##0.00;(#,##0.00)", -std::numeric_limits<double>::infinity(), "-INF"},
        {"0.00 'EUR'", std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(c.picture, c.value), c.text) << c.picture << " " << c.value;
}

// Amounts of money print from their cents, whatever their size; a real prints all the digits
// that tell it apart where the picture shows more than 15 (10000000008499.99 is no
// 10000000008500), and keeps rounding on 15 digits below that (0.1 * 3 stays 0,3).
TEST(FormatNumber, AmountsPrintTheirCents) {
    using vq::Money;
    // -99999999999999900 cents times 1000 is -99999999999999900000 cents, beyond the 64-bit range
    // (about 9.2e18), and it still prints exactly. -150 cents under "#,##0" is -1.50 rounded away
    // from zero to -2.
    struct Case {
        const char* picture;
        Money value;
        const char* text;
    } cases[] = {
        {"#,##0.00 €", Money::FromCents(1000000000849999), "10.000.000.008.499,99 €"},
        {"#,##0.00 €", Money::FromCents(-99999999999999900).Times(1000),
         "-999.999.999.999.999.000,00 €"},
        {"#,##0.00", Money::FromCents(-1), "-0,01"},
        {"#,##0", Money::FromCents(-150), "-2"},
        {"#,##0.000", Money::FromCents(123456), "1.234,560"},
        {"0.##", Money::FromCents(310), "3,1"},
        {"#,##0.00;(#,##0.00);'-'", Money(), "-"},
        {"#,##0.00;(#,##0.00);'-'", Money::FromCents(-500), "(5,00)"},
        {"", Money::FromCents(1000000000849999), "10000000008499,99"},
        {"#,##0.00", Money::FromDouble(std::numeric_limits<double>::infinity()), "INF"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.picture, c.value), c.text) << c.text;

    // These are reals, not amounts. 10000000008499.99 needs 17 digits to stay distinct from
    // 10000000008500, so it prints exactly. 0.1 * 3 is 0.30000000000000004 and 1.15 * 3 is
    // 3.4499999999999997, and both are rounded on 15 digits to 0,3 and 3,45.
    EXPECT_EQ(FormatNumber("#,##0.00", 10000000008499.99), "10.000.000.008.499,99");
    EXPECT_EQ(FormatNumber("#,##0.00", 9999999999999.99 * 2), "19.999.999.999.999,98");
    EXPECT_EQ(FormatNumber("0.0", 0.1 * 3), "0,3");
    EXPECT_EQ(FormatNumber("0.00000000000000", 1.15 * 3), "3,45000000000000");
}

// A small context: page 3 of 7, line 4, no aggregates.
class Ctx : public report::EvalContext {
public:
    // Each aggregate gives 0, which is why the nested SUM case below evaluates to "0". Line# reads
    // lineOverall (40), not line (4).
    int page() const override { return 3; }
    int totalPages() const override { return 7; }
    int line() const override { return 4; }
    int lineOverall() const override { return 40; }
    vq::TDateTime now() const override { return 45650.5; }
    Variant aggregate(report::AggregateKind, const Expression*) const override {
        return Variant(0);
    }
};

class ExpressionTest : public ::testing::Test {
protected:
    // The single row leaves "Leer" unset, so it compares equal to ''. The resolver returns nullptr
    // for any name other than DS1, which the compiler reports as an unknown data source.
    void SetUp() override {
        table.addField("MSR_Text", vq::TFieldType::ftString, 80);
        table.addField("MSR_Ebene", vq::TFieldType::ftInteger);
        table.addField("CALC_Wert", vq::TFieldType::ftFloat);
        table.addField("CALC_PSR", vq::TFieldType::ftBoolean);
        table.addField("Leer", vq::TFieldType::ftString, 10);
        table.open();
        table.append();
        table.setField("MSR_Text", "Größe <&>");
        table.setField("MSR_Ebene", 3);
        table.setField("CALC_Wert", 1234.5);
        table.setField("CALC_PSR", true);
        table.post();
        // Dataset names are looked up without regard to case, as the report does.
        resolve = [this](const std::string& n) {
            return vq::utf8::equalsNoCase(n, "DS1") ? &table : nullptr;
        };
    }
    // The empty picture gives the general form: reals with a decimal comma ("617,25"), booleans as
    // True or False, and 1 / 0 as an empty text.
    std::string eval(const std::string& text) {
        Expression e;
        std::string err = e.compile(text, resolve);
        EXPECT_EQ(err, "") << text;
        return report::FormatValue(e.evaluate(ctx), "");
    }
    MemTable table;
    report::TableResolver resolve;
    Ctx ctx;
};

// Length counts characters: "Größe <&>" has 9, although its UTF-8 form has more bytes. '+' with a
// text joins the number as text. 7 div 2 + 7 mod 2 is 3 + 1, and Page + TotalPages is 3 + 7.
TEST_F(ExpressionTest, Evaluates) {
    struct Case {
        const char* expr;
        const char* result;
    } cases[] = {
        {R"(DS1."MSR_Text")", "Größe <&>"},
        {R"(ds1."msr_ebene" * 2 + 1)", "7"},
        {R"(<DS1."CALC_Wert"> / 2)", "617,25"},
        {R"(DS1.MSR_Ebene = 3 and not DS1."CALC_PSR")", "False"},
        {R"(DS1."MSR_Ebene" >= 3 or 1 / 0 = 1)", "True"},
        {R"(IIF(DS1."CALC_PSR", 'ja', 'nein'))", "ja"},
        {R"(FormatFloat('#,##0.00', DS1."CALC_Wert"))", "1.234,50"},
        {R"('Ebene ' + DS1."MSR_Ebene")", "Ebene 3"},
        {R"(Copy(DS1."MSR_Text", 1, 5) + '|' + Length(DS1."MSR_Text"))", "Größe|9"},
        {"7 div 2 + 7 mod 2", "4"},
        {"1 / 0", ""},
        {R"(DS1."Leer" = '')", "True"},
        {"Page + TotalPages", "10"},
        {"Line#", "40"},
        {"FormatDateTime('dd.mm.yyyy', Date)", "24.12.2024"},
        {"'It''s'", "It's"},
    };
    for (const auto& c : cases) EXPECT_EQ(eval(c.expr), c.result) << c.expr;
}

// Amounts added to or subtracted from amounts, whole numbers and reals (taken to the cent),
// negated and multiplied by whole numbers stay exact to the cent; compared with numbers they
// compare by their cents; multiplied by a real or divided they become reals.
TEST_F(ExpressionTest, AmountsStayExact) {
    // Adding a field empties the table, so it is opened again and given a fresh row with only
    // Betrag set. Worked numbers, with x = 9999999999999.99: x + 8500 = 10000000008499.99; 3x - x
    // + 0.5 = 20000000000000.48; x + 1000x = 10009999999999989.99, exact beyond the precision of a
    // double, with IIF keeping the amount. x * 0.5 becomes the real 4999999999999.995, printed as
    // 5000000000000.
    table.addField("Betrag", vq::TFieldType::ftCurrency);
    table.open();
    table.append();
    table.setField("Betrag", vq::Money::FromCents(999999999999999));  // 9.999.999.999.999,99
    table.post();
    struct Case {
        const char* expr;
        const char* result;
    } cases[] = {
        {R"(DS1."Betrag" + 8500)", "10000000008499,99"},
        {R"(DS1."Betrag" * 3 - DS1."Betrag" + 0.5)", "20000000000000,48"},
        {R"(DS1."Betrag" * 0.5)", "5000000000000"},
        {R"(IIF(1 = 1, DS1."Betrag", 0) + DS1."Betrag" * 1000)", "10009999999999989,99"},
        {R"(-DS1."Betrag")", "-9999999999999,99"},
        {R"(DS1."Betrag" = 9999999999999.99)", "True"},
        {R"(DS1."Betrag" > 9999999999999.98)", "True"},
        {R"(Round(DS1."Betrag"))", "10000000000000"},
        {R"(FormatFloat('#,##0.00', DS1."Betrag" + DS1."Betrag"))", "19.999.999.999.999,98"},
        {R"(Str(DS1."Betrag" - DS1."Betrag"))", "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(eval(c.expr), c.result) << c.expr;
}

// Each message is checked as a substring of the error. TextExpression compiles only the bracketed
// parts of a text, so "Summe" outside the brackets is plain text.
TEST_F(ExpressionTest, ReportsCompileErrorsInGerman) {
    struct Case {
        const char* text;
        const char* part;
    } cases[] = {
        {R"([DS9."X"])", "unbekannte Datenquelle \"DS9\""},
        {R"([DS1."Fehlt"])", "unbekanntes Feld \"Fehlt\" in der Datenquelle \"DS1\""},
        {"[Seite]", "unbekannter Name \"Seite\""},
        {"[Foo(1)]", "unbekannte Funktion \"Foo\""},
        {"[IIF(1, 2)]", "falsche Anzahl Argumente"},
        {"[(1 + 2]", "\")\" erwartet"},
        {"[1 +]", "unerwartetes Ende"},
        {"['offen]", "\"]\" fehlt"},
        {"Summe [1 2]", "unerwartetes Zeichen \"2\""},
    };
    for (const auto& c : cases) {
        TextExpression t;
        std::string err = t.compile(c.text, resolve);
        EXPECT_NE(err.find(c.part), std::string::npos) << c.text << " -> " << err;
    }
}

// Returns s repeated n times; n of zero or less gives an empty text.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Nesting a few thousand levels deep is refused with a text instead of running out of stack, in
// every form that nests; within the limit the same forms work.
TEST_F(ExpressionTest, DeepNestingIsRefused) {
    // At depth 5000 each form must be refused with the limit message, an error under 400
    // characters, and an invalid expression. The static checkNesting must find the depth too, also
    // inside a bracket of a text. At depth 100 the forms evaluate: 100 minus signs or 100 nots
    // cancel in pairs, and "1" followed by 100 times " + 1" is 101, so a chain of additions counts
    // as nesting as well.
    struct Case {
        std::string (*make)(int levels);
        const char* value;  // at a depth within the limit
    } cases[] = {
        {[](int n) { return repeat("(", n) + "1" + repeat(")", n); }, "1"},
        {[](int n) { return repeat("-", n) + "1"; }, "1"},
        {[](int n) { return repeat("- ", n) + "1"; }, "1"},
        {[](int n) { return repeat("not ", n) + "True"; }, "True"},
        {[](int n) { return repeat("Trim(", n) + "'a'" + repeat(")", n); }, "a"},
        {[](int n) { return repeat("SUM(", n) + R"(DS1."MSR_Ebene")" + repeat(")", n); }, "0"},
        {[](int n) { return "1" + repeat(" + 1", n); }, "101"},
    };
    for (const auto& c : cases) {
        const std::string deep = c.make(5000);
        Expression e;
        std::string err = e.compile(deep, resolve);
        EXPECT_NE(err.find("zu tief verschachtelt (mehr als 200 Ebenen)"), std::string::npos)
            << deep.substr(0, 40) << " -> " << err.substr(0, 300);
        EXPECT_LT(err.size(), 400u);
        EXPECT_FALSE(e.valid());
        EXPECT_NE(Expression::checkNesting(deep), "");
        EXPECT_NE(TextExpression::checkNesting("Wert [" + deep + "]"), "");

        const std::string fine = c.make(100);
        EXPECT_EQ(Expression::checkNesting(fine), "");
        EXPECT_EQ(eval(fine), c.value) << fine.substr(0, 40);
    }
    // Names are not looked up by the check alone.
    EXPECT_EQ(Expression::checkNesting(R"(DS9."Fehlt" + Foo)"), "");
}

// render applies the picture to every numeric part, so page 3 prints as "3,00", and "[[x]" gives
// the literal "[x]". single() holds only for a text that is one bracket and nothing else, and
// evaluateSingle then returns the unformatted value.
TEST_F(ExpressionTest, TextWithExpressions) {
    TextExpression t;
    ASSERT_EQ(t.compile(R"(Seite [Page] von [TotalPages]: [[x] [DS1."CALC_Wert"])", resolve), "");
    EXPECT_EQ(t.render(ctx, "#,##0.00"), "Seite 3,00 von 7,00: [x] 1.234,50");
    EXPECT_TRUE(t.usesTotalPages());
    EXPECT_FALSE(t.single());
    ASSERT_EQ(t.compile(R"([DS1."CALC_Wert"])", resolve), "");
    EXPECT_TRUE(t.single());
    EXPECT_EQ(t.evaluateSingle(ctx), Variant(1234.5));
}

}  // namespace
