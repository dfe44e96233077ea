/*
 * Translates the program's code values to and from their text codes. Enum-indexed tables give
 * report, output and transfer names. String tables give database types, data types, formats and
 * control codes, looked up by 1-based position with 0 or an empty string for no match. Also maps
 * field types to data types, column names to roles, and states to colours.
 */
#include "cmod_TypCodes.h"

#include <array>

#include "cmod_string.h"

namespace vq {

namespace {

// Linear search that gives the 1-based position of code in table, or 0 when absent: "MSSQL" in
// kDbTypes gives 3.
template <std::size_t N>
int indexOf(const std::array<const char*, N>& table, const std::string& code) {
    for (std::size_t i = 0; i < N; ++i)
        if (code == table[i]) return static_cast<int>(i) + 1;
    return 0;
}

// Inverse of indexOf: position 1 is table[0]; anything outside 1..N gives an empty string rather
// than indexing out of range.
template <std::size_t N>
std::string nameAt(const std::array<const char*, N>& table, int index) {
    if (index < 1 || index > static_cast<int>(N)) return {};
    return table[static_cast<std::size_t>(index - 1)];
}

const std::array<const char*, 7> kDbTypes = {"MYSQL",  "ADOMDB",  "MSSQL", "ORACLE",
                                              "SQLITE", "POSTGRE", "DB2"};
const std::array<const char*, 6> kDataTypes = {"INT", "STR", "FLT", "DAT", "CHK", "MEM"};
// Parallel to kDataTypes, so DataTypeLetter(3) is "R", the letter for "FLT".
const std::array<const char*, 6> kDataLetters = {"I", "S", "R", "D", "B", "M"};
const std::array<const char*, 17> kFormats = {"STR",  "INT",  "FLT",  "FLT0", "FLT1", "FLT2",
                                              "FLT3", "PRZ",  "PRZ0", "PRZ1", "PRZ2", "PRZ3",
                                              "CUR",  "CUR0", "CHK",  "DAT",  "MEM"};
// One data-type number per entry of kFormats, in the same order: "FLT2" at position 6 gives 3.
const std::array<int, 17> kFormatTypes = {2, 1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 5, 4, 2};
const std::array<const char*, 24> kControls = {
    "LAB", "EDT", "EDI", "EDD", "EDC", "CHK", "CMB", "RBN", "LST", "ADT", "ADI", "ADD",
    "ADC", "AHK", "AMB", "ABN", "AST", "MEM", "AEM", "EDM", "EDJ", "CMX", "CMZ", "CHB"};

}  // namespace

// The enum value indexes the table directly, so the order of the texts must follow the order of
// TReportModus.
std::string ReportModusText(TReportModus m) {
    static const char* const texts[] = {"OUTPUT", "VIEWER", "DESIGNER", "PRINT",
                                        "EXPORT", "SHOW",   "VIEWER",   "IMPORT"};
    return texts[m];
}

std::string ReportTypText(TReportTyp t) {
    static const char* const texts[] = {"FRF", "RPI", "FR3", "FR3"};
    return texts[t];
}

std::string AusgabeTypText(TAusgabeTyp t) {
    static const char* const texts[] = {"PDF", "XLS", "RTF", "HTM", "XML", "PDF", "XLS", "XLSX"};
    return texts[t];
}

std::string TransferTypText(TTransferTyp t) {
    static const char* const texts[] = {"INIFILE", "SOAPCLIENT", "SOAPSERVER", "SOAPSERVERDIREKT",
                                        "INIFILE"};
    return texts[t];
}

// Trims and upper-cases first, so " mssql " gives 3; 0 means an unknown name.
int DbTypeCode(const std::string& sName) { return indexOf(kDbTypes, UpperCase(Trim(sName))); }

int DataTypeIndex(const std::string& sName) { return indexOf(kDataTypes, UpperCase(Trim(sName))); }
std::string DataTypeName(int iIndex) { return nameAt(kDataTypes, iIndex); }
std::string DataTypeLetter(int iIndex) { return nameAt(kDataLetters, iIndex); }

int FieldTypeToDataType(TFieldType t) {
    switch (t) {
        case TFieldType::ftString:
        case TFieldType::ftWideString: return kDtStr;
        case TFieldType::ftInteger:
        case TFieldType::ftWord: return kDtInt;
        case TFieldType::ftSmallint:
        case TFieldType::ftBoolean: return kDtChk;
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency: return kDtFlt;
        case TFieldType::ftDate:
        case TFieldType::ftTime:
        case TFieldType::ftDateTime: return kDtDat;
        case TFieldType::ftMemo:
        case TFieldType::ftWideMemo:
        case TFieldType::ftOraClob: return kDtMem;
        // Field types not named here give 0, which no data-type table position uses.
        default: return 0;
    }
}

// Only upper-cased, not trimmed: a code with surrounding blanks finds no entry and gives 0.
int FormatCodeIndex(const std::string& sCode) { return indexOf(kFormats, UpperCase(sCode)); }
std::string FormatCode(int iIndex) { return nameAt(kFormats, iIndex); }
int FormatDataType(int iIndex) {
    if (iIndex < 1 || iIndex > static_cast<int>(kFormatTypes.size())) return 0;
    return kFormatTypes[static_cast<std::size_t>(iIndex - 1)];
}

int ControlCodeIndex(const std::string& sCode) { return indexOf(kControls, UpperCase(sCode)); }
std::string ControlCode(int iIndex) { return nameAt(kControls, iIndex); }

// Role by the parts between underscores, n being their count: "ART_ID" is a key and "ART_ID_PERM"
// a permanent key. A last part "LFD" marks a running number for any n. Names without an underscore
// have no role.
int ColumnRole(const std::string& sColumn) {
    const int n = CountOf(sColumn, "_");
    auto token = [&](int k) { return UpperCase(GetToken(sColumn, k, '_')); };
    if (n == 0) return kRoleNone;
    if (n == 1 && token(2) == "ID") return kRoleKey;
    if (n == 2 && token(2) == "ID" && token(3) == "PERM") return kRolePermKey;
    if (token(n + 1) == "LFD") return kRoleRunningNumber;
    if (n == 1 && token(2) == "STANDKORR") return kRoleChangeTime;
    if (n == 1 && token(2) == "KRZKORR") return kRoleChangeUser;
    return kRoleNone;
}

// States 2 to 5 have their own colours; every other value, 0 included, gets the default.
unsigned StateColor(int iState) {
    switch (iState) {
        case 2: return 0xF5F5F5;
        case 3: return 0xC0FFFF;
        case 4: return 0x80E0E0;
        case 5: return 0xF4DEA4;
        default: return 0xC8D0D4;
    }
}

}  // namespace vq
