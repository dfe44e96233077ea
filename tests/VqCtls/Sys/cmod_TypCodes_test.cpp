/*
 * Pins the fixed code tables by calling each lookup directly and comparing with literal values.
 * The tables cover enumeration values to texts, names to database, data-type, format and control
 * codes, field types to data types, column names to roles, and states to colours. A change in the
 * order or spelling of any table entry shows up here.
 */
#include "cmod_TypCodes.h"

#include <gtest/gtest.h>

namespace vq {
namespace {

TEST(CodeTables, ReportEnumerationTexts) {
    // The Nil member of each enumeration still yields a real text, not an empty one.
    EXPECT_EQ(ReportModusText(rmNil), "VIEWER");
    EXPECT_EQ(ReportModusText(rmImport), "IMPORT");
    EXPECT_EQ(ReportTypText(rtNil), "FR3");
    EXPECT_EQ(AusgabeTypText(atNil), "PDF");
    // atXLSS and atXLSX give different texts, "XLS" and "XLSX".
    EXPECT_EQ(AusgabeTypText(atXLSS), "XLS");
    EXPECT_EQ(AusgabeTypText(atXLSX), "XLSX");
    EXPECT_EQ(TransferTypText(ttSoapServerDirekt), "SOAPSERVERDIREKT");
    EXPECT_EQ(TransferTypText(ttNil), "INIFILE");
}

TEST(CodeTables, Lookups) {
    // Blanks around the name and its case do not matter: " oracle " finds the same code as
    // "ORACLE" would.
    EXPECT_EQ(DbTypeCode(" oracle "), 4);
    EXPECT_EQ(DbTypeCode("MySQL"), 1);
    EXPECT_EQ(DbTypeCode("ADOMDB"), 2);
    EXPECT_EQ(DbTypeCode("ACCESS"), 0);
    EXPECT_EQ(DataTypeIndex(" mem"), 6);
    EXPECT_EQ(DataTypeLetter(3), "R");
    // DataTypeLetter counts from 1, so 0 and 7 both fall outside the table and give empty text.
    EXPECT_EQ(DataTypeLetter(0), "");
    EXPECT_EQ(DataTypeLetter(7), "");
    EXPECT_EQ(FormatCodeIndex("flt2"), 6);
    // Case is ignored here but a leading blank is not: " FLT2" matches nothing and gives 0.
    EXPECT_EQ(FormatCodeIndex(" FLT2"), 0);
    EXPECT_EQ(FormatDataType(FormatCodeIndex("MEM")), 2);
    EXPECT_EQ(FormatDataType(FormatCodeIndex("CHK")), 5);
    // Index 18 yields data type 0.
    EXPECT_EQ(FormatDataType(18), 0);
    EXPECT_EQ(ControlCodeIndex("chb"), 24);
    EXPECT_EQ(ControlCodeIndex("XYZ"), 0);
    EXPECT_EQ(ControlCode(2), "EDT");
}

TEST(CodeTables, FieldTypes) {
    struct Case {
        TFieldType type;
        int expected;
    } cases[] = {
        {TFieldType::ftSmallint, 5}, {TFieldType::ftBoolean, 5}, {TFieldType::ftWideString, 2},
        {TFieldType::ftWord, 1},     {TFieldType::ftCurrency, 3}, {TFieldType::ftTime, 4},
        {TFieldType::ftOraClob, 6},  {TFieldType::ftLargeint, 0}, {TFieldType::ftBCD, 0},
        {TFieldType::ftAutoInc, 0},
    };
    // ftLargeint, ftBCD and ftAutoInc all fall to 0, while ftSmallint and ftBoolean share 5.
    for (const auto& c : cases) EXPECT_EQ(FieldTypeToDataType(c.type), c.expected);
}

TEST(CodeTables, ColumnRoles) {
    struct Case {
        std::string column;
        int role;
    } cases[] = {
        {"MSR_ID", kRoleKey},           {"msr_id_perm", kRolePermKey},
        {"MSR_Lfd", kRoleRunningNumber}, {"MSR_MST_IX_Parent", kRoleNone},
        {"A_B_Lfd", kRoleRunningNumber}, {"A_B_ID", kRoleNone},
        {"MSR_Standkorr", kRoleChangeTime}, {"MSR_KrzKorr", kRoleChangeUser},
        {"ID", kRoleNone},              {"X_ID_KEY", kRoleNone},
    };
    // ID marks a key only directly after a single prefix (MSR_ID, not A_B_ID or a bare ID),
    // whereas Lfd counts after any prefix (A_B_Lfd). Matching ignores case.
    for (const auto& c : cases) EXPECT_EQ(ColumnRole(c.column), c.role) << c.column;
}

TEST(CodeTables, StateColors) {
    EXPECT_EQ(StateColor(1), 0xC8D0D4u);
    // State 0 gets the same colour as state 1.
    EXPECT_EQ(StateColor(0), 0xC8D0D4u);
    EXPECT_EQ(StateColor(2), 0xF5F5F5u);
    EXPECT_EQ(StateColor(3), 0xC0FFFFu);
    EXPECT_EQ(StateColor(4), 0x80E0E0u);
    EXPECT_EQ(StateColor(5), 0xF4DEA4u);
}

}  // namespace
}  // namespace vq
