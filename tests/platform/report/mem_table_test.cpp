#include "mem_table.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using report::MemTable;
using vq::TFieldType;
using vq::Variant;

// Values written into a field come back in the field's type; text is cut to the field size in
// characters (not bytes), Null stays Null.
TEST(MemTable, ConvertsValuesToTheFieldType) {
    MemTable t;
    t.addField("Name", TFieldType::ftString, 5);
    t.addField("Anzahl", TFieldType::ftInteger);
    t.addField("Wert", TFieldType::ftFloat);
    t.addField("Flag", TFieldType::ftBoolean);
    t.addField("Datum", TFieldType::ftDateTime);
    t.addField("Notiz", TFieldType::ftMemo);
    t.open();
    t.append();
    struct Case {
        const char* field;
        Variant in;
        Variant out;
    } cases[] = {
        {"Name", Variant("Größenmaß"), Variant("Größe")},
        {"Name", Variant(42), Variant("42")},
        {"Anzahl", Variant("17"), Variant(17)},
        {"Anzahl", Variant(2.6), Variant(3)},
        {"Wert", Variant("1,5"), Variant(1.5)},
        {"Flag", Variant(1), Variant(true)},
        {"Datum", Variant("24.12.2024"), Variant::fromDateTime(45650.0)},
        {"Notiz", Variant(std::string(300, 'x')), Variant(std::string(300, 'x'))},
        {"Notiz", Variant(std::string(70000, 'y')), Variant(std::string(70000, 'y'))},
        {"Notiz", Variant(""), Variant("")},
        {"Anzahl", Variant(std::int64_t{5000000000}), Variant(std::int64_t{5000000000})},
        {"Anzahl", Variant(-7), Variant(-7)},
        {"Wert", Variant::null(), Variant::null()},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(t.setField(c.field, c.in)) << c.field;
        EXPECT_EQ(t.field(c.field), c.out) << c.field << " <- " << c.in.asText();
    }
    EXPECT_FALSE(t.setField("Fehlt", Variant(1)));
    EXPECT_TRUE(t.field("Fehlt").isEmpty());
}

TEST(MemTable, FindsFieldsWithoutRegardToCase) {
    MemTable t;
    t.addField("MSR_Text", TFieldType::ftString, 80);
    t.addField("CALC_Wert", TFieldType::ftFloat);
    EXPECT_EQ(t.findField("msr_text"), 0);
    EXPECT_EQ(t.findField("CALC_WERT"), 1);
    EXPECT_EQ(t.findField("Calc"), -1);
    // A field added again under another spelling replaces the first one.
    t.addField("msr_TEXT", TFieldType::ftInteger);
    EXPECT_EQ(t.fieldCount(), 2);
    EXPECT_EQ(t.fieldDef(t.findField("MSR_Text")).type, TFieldType::ftInteger);
    // Unknown types add nothing.
    t.addField("X", TFieldType::ftUnknown);
    EXPECT_EQ(t.findField("X"), -1);
}

// Append, post, cancel and the cursor behave as the data-access components do: a move posts a
// pending row; cancel drops a new row or restores an edited one.
TEST(MemTable, AppendPostCancelAndCursor) {
    MemTable t;
    t.addField("N", TFieldType::ftInteger);
    t.open();
    EXPECT_TRUE(t.eof());
    for (int i = 1; i <= 3; ++i) {
        t.append();
        t.setField(0, i);
    }
    t.first();  // posts the third row
    EXPECT_EQ(t.recordCount(), 3);
    t.append();
    t.setField(0, 99);
    t.cancel();
    EXPECT_EQ(t.recordCount(), 3);

    t.moveTo(1);
    t.setField(0, 20);  // edits without an explicit edit()
    t.cancel();
    EXPECT_EQ(t.field(0), Variant(2));

    int sum = 0, seen = 0;
    for (t.first(); !t.eof(); t.next()) {
        sum += static_cast<int>(t.field("n").asInteger());
        ++seen;
    }
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(sum, 6);
    EXPECT_EQ(t.recNo(), 2);

    // Closing drops the rows; the fields stay. New field definitions empty the table too.
    t.close();
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_EQ(t.fieldCount(), 1);
    EXPECT_FALSE(t.setField(0, 1));
    t.append();
    t.post();
    t.addField("M", TFieldType::ftString, 10);
    EXPECT_EQ(t.recordCount(), 0);
    t.clearFields();
    EXPECT_EQ(t.fieldCount(), 0);
}

// Values are kept by column in the field's type: a column written for the first time late keeps
// Null in the rows before; a number too wide for 32 bits widens its column without changing the
// others; cancel restores an edited text and drops a new row with its values.
TEST(MemTable, ColumnsKeepEveryRowsValue) {
    MemTable t;
    t.addField("N", TFieldType::ftInteger);
    t.addField("T", TFieldType::ftString, 20);
    t.addField("D", TFieldType::ftDateTime);
    t.open();
    for (int i = 0; i < 200; ++i) {
        t.append();
        t.setField(0, i);
        if (i % 2) t.setField(1, "Text " + std::to_string(i));
        if (i == 150) t.setField(2, Variant::fromDateTime(45650.5));
        t.post();
    }
    t.moveTo(100);
    t.setField(0, std::int64_t{1} << 40);
    t.post();
    t.moveTo(101);
    t.setField(1, "geändert");
    t.cancel();
    t.append();
    t.setField(1, "verworfen");
    t.setField(2, Variant::fromDateTime(1.0));
    t.cancel();
    ASSERT_EQ(t.recordCount(), 200);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(t.valueAt(i, 0), i == 100 ? Variant(std::int64_t{1} << 40) : Variant(i)) << i;
        EXPECT_EQ(t.valueAt(i, 1), i % 2 ? Variant("Text " + std::to_string(i)) : Variant::null())
            << i;
        EXPECT_EQ(t.valueAt(i, 2), i == 150 ? Variant::fromDateTime(45650.5) : Variant::null())
            << i;
    }
    EXPECT_TRUE(t.valueAt(200, 0).isEmpty());
    // Emptied, the table takes new rows from the start.
    t.clear();
    t.append();
    t.setField(1, "neu");
    EXPECT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.field(1), Variant("neu"));
    EXPECT_TRUE(t.field(0).isNull());
}

// An amount field keeps every row's cents: up to 64 bits of cents in one column, beyond that
// (a sum of many large amounts, or an amount beyond whole cents) the column widens and keeps
// the rows before as they were. Reals and texts written into it are taken to the cent.
TEST(MemTable, MoneyColumnKeepsTheCentsOfEveryRow) {
    using vq::Money;
    MemTable t;
    t.addField("Betrag", TFieldType::ftCurrency);
    t.open();
    const Money large = Money::FromCents(Money::Cents{1} << 70);
    const Variant in[] = {Variant(Money::FromCents(1000000000849999)),
                          Variant(2.675),
                          Variant("-12,5"),
                          Variant::null(),
                          Variant(large),
                          Variant(std::numeric_limits<double>::infinity())};
    for (const Variant& v : in) {
        t.append();
        t.setField(0, v);
        t.post();
    }
    const char* const out[] = {"10000000008499.99",         "2.68", "-12.50", nullptr,
                               "11805916207174113034.24", "INF"};
    for (int r = 0; r < t.recordCount(); ++r) {
        SCOPED_TRACE(r);
        const Variant v = t.valueAt(r, 0);
        if (!out[r]) {
            EXPECT_TRUE(v.isNull());
            continue;
        }
        EXPECT_EQ(v.kind(), Variant::Kind::Money);
        EXPECT_EQ(v.asMoney().Text(), out[r]);
    }
}

TEST(MemTable, HoldsAHundredThousandRows) {
    MemTable t;
    t.addField("N", TFieldType::ftInteger);
    t.addField("T", TFieldType::ftString, 80);
    t.open();
    for (int i = 0; i < 100000; ++i) {
        t.append();
        t.setField(0, i);
        t.setField(1, "Zeile " + std::to_string(i));
        t.post();
    }
    ASSERT_EQ(t.recordCount(), 100000);
    EXPECT_EQ(t.valueAt(99999, 1), Variant("Zeile 99999"));
    long long sum = 0;
    for (t.first(); !t.eof(); t.next()) sum += t.field(0).asInteger();
    EXPECT_EQ(sum, 99999LL * 100000 / 2);
}

}  // namespace
