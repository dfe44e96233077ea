#pragma once

#include <string>

#include "FieldType.h"

// The small vocabularies shared by the database layer, the field controls and the report
// request: report enumerations, database types, column data types, display formats,
// control-type codes, column roles and field-state colours. Constant lookups only.
namespace vq {

enum TReportModus { rmOutput, rmViewer, rmDesigner, rmPrint, rmExport, rmShow, rmNil, rmImport };
enum TReportTyp { rtFRF, rtRPI, rtFR3, rtNil };
enum TAusgabeTyp { atPDF, atXLS, atRTF, atHTM, atXML, atNil, atXLSS, atXLSX };
enum TTransferTyp { ttIniFile, ttSoapClient, ttSoapServer, ttSoapServerDirekt, ttNil };
enum TDataSetTyp { dtMEM, dtSQL };

// The document texts of the report enumerations (Nil members are written as the default).
std::string ReportModusText(TReportModus m);
std::string ReportTypText(TReportTyp t);
std::string AusgabeTypText(TAusgabeTyp t);
std::string TransferTypText(TTransferTyp t);

// Database type codes.
inline constexpr int kDbMySql = 1;
inline constexpr int kDbAdoMdb = 2;
inline constexpr int kDbMsSql = 3;
inline constexpr int kDbOracle = 4;
inline constexpr int kDbSqlite = 5;
inline constexpr int kDbPostgre = 6;
inline constexpr int kDbDb2 = 7;
int DbTypeCode(const std::string& sName);

// Column data types 1..6: INT, STR, FLT, DAT, CHK, MEM.
inline constexpr int kDtInt = 1;
inline constexpr int kDtStr = 2;
inline constexpr int kDtFlt = 3;
inline constexpr int kDtDat = 4;
inline constexpr int kDtChk = 5;
inline constexpr int kDtMem = 6;
int DataTypeIndex(const std::string& sName);
std::string DataTypeName(int iIndex);
std::string DataTypeLetter(int iIndex);
int FieldTypeToDataType(TFieldType t);

// Display formats 1..17 and the data type each stands for.
int FormatCodeIndex(const std::string& sCode);
std::string FormatCode(int iIndex);
int FormatDataType(int iIndex);

// Control-type codes 1..24 (the three letters after "VQM_" in a field control's name).
int ControlCodeIndex(const std::string& sCode);
std::string ControlCode(int iIndex);

// Column roles by name.
inline constexpr int kRoleNone = 0;
inline constexpr int kRoleKey = 1;
inline constexpr int kRolePermKey = 2;
inline constexpr int kRoleChangeTime = 3;
inline constexpr int kRoleChangeUser = 4;
inline constexpr int kRoleRunningNumber = 5;
int ColumnRole(const std::string& sColumn);

// Default colour of a field-control state, in blue-green-red order (0xBBGGRR).
unsigned StateColor(int iState);

}  // namespace vq
