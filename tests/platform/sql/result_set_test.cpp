/*
 * Tests ResultSet on its own, built from column definitions and rows, with no database behind it.
 * It covers cursor movement with bof, eof and recNo; column lookup by name without case;
 * appending, writing and deleting rows; and locate over one or several columns. threeRows gives
 * each test a fresh three-row set, so no state is shared between tests.
 */
#include "sql_driver.h"

#include <gtest/gtest.h>

namespace sqldrv {
namespace {

using vq::Variant;

ResultSet threeRows() {
    return ResultSet(
        {{"ID", vq::TFieldType::ftInteger, 0}, {"Name", vq::TFieldType::ftString, 20}},
        {{Variant(1), Variant("a")}, {Variant(2), Variant("b")}, {Variant(3), Variant::null()}});
}

// With no rows the cursor sits at both ends with recNo -1. Moves change nothing, value gives an
// empty Variant, setValue fails, and deleteRow leaves the count at 0.
TEST(ResultSet, EmptySetIsAtBothEnds) {
    ResultSet rs({{"ID", vq::TFieldType::ftInteger, 0}}, {});
    EXPECT_TRUE(rs.eof());
    EXPECT_TRUE(rs.bof());
    EXPECT_EQ(rs.recNo(), -1);
    rs.next();
    rs.prior();
    rs.last();
    EXPECT_TRUE(rs.eof() && rs.bof());
    EXPECT_TRUE(rs.value(0).isEmpty());
    EXPECT_FALSE(rs.setValue(0, Variant(1)));
    rs.deleteRow();
    EXPECT_EQ(rs.recordCount(), 0);
}

TEST(ResultSet, CursorWalksLikeADataSet) {
    ResultSet rs = threeRows();
    EXPECT_TRUE(rs.bof());
    EXPECT_FALSE(rs.eof());
    EXPECT_EQ(rs.value(0), Variant(1));

    std::vector<std::int64_t> seen;
    for (rs.first(); !rs.eof(); rs.next()) seen.push_back(rs.value(0).asInteger());
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(rs.recNo(), 2);  // moving past the end keeps the last row
    EXPECT_FALSE(rs.bof());

    seen.clear();
    for (rs.last(); !rs.bof(); rs.prior()) seen.push_back(rs.value(0).asInteger());
    EXPECT_EQ(seen, (std::vector<std::int64_t>{3, 2, 1}));
    EXPECT_EQ(rs.recNo(), 0);
    EXPECT_FALSE(rs.eof());
}

TEST(ResultSet, ColumnsByNameAndWrites) {
    ResultSet rs = threeRows();
    EXPECT_EQ(rs.findColumn("name"), 1);
    EXPECT_EQ(rs.findColumn("NAME"), 1);
    EXPECT_EQ(rs.findColumn("other"), -1);
    rs.last();
    EXPECT_TRUE(rs.value(1).isNull());
    // A column index out of range gives an empty Variant, unlike the stored null in column 1.
    EXPECT_TRUE(rs.value(5).isEmpty());

    // append adds a row of nulls and makes it current (recNo 3 of 4). setValue accepts only
    // existing columns.
    rs.append();
    EXPECT_EQ(rs.recordCount(), 4);
    EXPECT_EQ(rs.recNo(), 3);
    EXPECT_TRUE(rs.value(0).isNull());
    EXPECT_TRUE(rs.setValue(0, Variant(4)));
    EXPECT_FALSE(rs.setValue(2, Variant(4)));
    EXPECT_EQ(rs.value(0), Variant(4));

    rs.deleteRow();  // the last row goes: the new last row is current
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.value(0), Variant(3));
    EXPECT_FALSE(rs.eof());
}

TEST(ResultSet, LocateFindsExactValuesInSeveralColumns) {
    ResultSet rs = threeRows();
    rs.last();
    EXPECT_TRUE(rs.locate({0}, {Variant(2)}));
    EXPECT_EQ(rs.recNo(), 1);
    // The text "1" matches the integer 1, but texts are compared with case, so "A" later misses
    // "a".
    EXPECT_TRUE(rs.locate({0, 1}, {Variant("1"), Variant("a")}));  // a number given as text
    EXPECT_EQ(rs.recNo(), 0);
    EXPECT_TRUE(rs.locate({1}, {Variant::null()}));
    EXPECT_EQ(rs.recNo(), 2);

    // no match, wrong case, bad column, count mismatch: cursor stays
    EXPECT_FALSE(rs.locate({1}, {Variant("A")}));
    EXPECT_FALSE(rs.locate({0, 1}, {Variant(1), Variant("b")}));
    EXPECT_FALSE(rs.locate({0}, {Variant("x")}));
    EXPECT_FALSE(rs.locate({7}, {Variant(1)}));
    EXPECT_FALSE(rs.locate({0, 1}, {Variant(1)}));
    EXPECT_EQ(rs.recNo(), 2);
}

}  // namespace
}  // namespace sqldrv
