/*
 * The base forms that every database provider inherits: error lines are formatted and logged
 * through the attached application log, or formatted as a plain log line when none is attached,
 * and column type names, SQL literals and SQL fragments are built as plain text. A provider
 * replaces the pieces its dialect needs. fCreateTableStatement builds its columns through the
 * virtual type-name methods, so a provider's own type names end up in the statement.
 */
#include "dede_VQ_SQX.h"

#include "AppLogLine.h"
#include "cmod_TypCodes.h"
#include "cmod_date.h"
#include "cmod_string.h"

namespace vq {

TSQY::TSQY(TAppLog* oApp) : m_oApp(oApp) {}

int TSQY::DbTypeCode() const { return vq::DbTypeCode(m_sDbType); }

std::string TSQY::ReportError(const std::string& sText, const std::string& sFunction) {
    // Empty text means success, so it passes through without being logged; any other text is
    // formatted, stored and logged, and the formatted line is returned.
    if (sText.empty()) return sText;
    std::string line = LogFormat(sText, UnitName(), sFunction);
    LogError(line);
    return line;
}

std::string TSQY::LogFormat(const std::string& sText, const std::string& sUnit,
                            const std::string& sFunction) {
    if (m_oApp) return m_oApp->LogFormat(sText, sUnit, sFunction);
    return FormatAppLogLine(sText, sUnit, sFunction);
}

void TSQY::LogError(const std::string& sText) {
    // ErrorText is set even when no application log is attached.
    m_sErrorText = sText;
    if (m_oApp) m_oApp->LogError(sText, true);
}

void TSQY::LogDebugInfo(const std::string& sText) {
    if (m_oApp) m_oApp->LogDebugInfo(sText, true);
}

void TSQY::LogInfo(const std::string& sText) {
    if (m_oApp) m_oApp->LogInfo(sText, true);
}

std::string TSQY::tS_Length(int iLen) { return "VARTEXT(" + std::to_string(iLen) + ")"; }

// The base form quotes without escaping; every provider replaces it with its escaping form.
std::string TSQY::vS(const std::string& sWert) { return "'" + sWert + "'"; }

std::string TSQY::vX(const std::string& sWert, int MaxLen) {
    // The text is cut to MaxLen before quoting and goes through the virtual vS, so the provider's
    // escaping applies: "abcdef" with MaxLen 3 becomes vS("abc").
    return vS(StrLength(sWert) > MaxLen ? StrLeft(sWert, MaxLen) : sWert);
}

std::string TSQY::vI(long long iWert) { return std::to_string(iWert); }
std::string TSQY::vB(bool bWert) { return bWert ? "TRUE" : "FALSE"; }
std::string TSQY::vR(double rWert) { return FloatToText(false, rWert); }

std::string TSQY::vD(TDateTime dWert) {
    // A date below 0.001, the empty date, gives fourteen zeros instead of a stamp.
    if (dWert < 0.001) return "00000000000000";
    return DateToStamp(dWert);
}

// The base form ignores iMax and sVar and returns the filter unchanged.
std::string TSQY::fWhereIn(const std::string& sFilter, int, const std::string&) { return sFilter; }
std::string TSQY::fUpperWithParam(const std::string& VarName) {
    return "UPPER(" + Trim(VarName) + ")";
}
std::string TSQY::fIsNullWithParam(const std::string& VarName) {
    return "ISNULL(" + Trim(VarName) + ")";
}
std::string TSQY::fBooleanQuery(const std::string& VarName) { return Trim(VarName); }

std::string TSQY::fConCat(const std::string& s1, const std::string& s2, const std::string& s3,
                          const std::string& s4, const std::string& s5, const std::string& s6) {
    // The pieces are joined inside parentheses with no operator between them.
    return "(" + s1 + s2 + s3 + s4 + s5 + s6 + ")";
}

std::string TSQY::fMemoUpdateStatement(const std::string& sVarName, const std::string& sMemo,
                                       const std::string& sTableName,
                                       const std::string& sIdVarName, long long iId) {
    // The memo goes through vS, so the provider's escaping applies.
    return "UPDATE " + sTableName + " SET " + sVarName + "=" + vS(sMemo) + " WHERE " +
           sIdVarName + "=" + vI(iId) + ";";
}

// The file database's dialect: StrComp with mode 0 compares binary and gives Null for Null.
std::string TSQY::fTextGleich(const std::string& VarName, const std::string& sWert) {
    const std::string col = Trim(VarName);
    const std::string eq = "(StrComp(" + col + "," + vS(sWert) + ",0)=0)";
    // For an empty sWert a NULL column also matches: "" gives "(col IS NULL OR
    // (StrComp(col,'',0)=0))".
    return sWert.empty() ? "(" + col + " IS NULL OR " + eq + ")" : eq;
}
std::string TSQY::fZeilen(const std::string& sAlias, const std::vector<std::string>& sSpalten,
                          const std::vector<std::vector<std::string>>& zeilen) {
    std::string out = "(";
    for (std::size_t z = 0; z < zeilen.size(); ++z) {
        // Only the first SELECT names the columns, and UNION ALL takes the names from it; with no
        // rows at all the result is "() AS sAlias".
        out += z == 0 ? "SELECT " : " UNION ALL SELECT ";
        for (std::size_t i = 0; i < zeilen[z].size(); ++i) {
            out += (i ? "," : "") + zeilen[z][i];
            if (z == 0 && i < sSpalten.size()) out += " AS " + sSpalten[i];
        }
    }
    return out + ") AS " + sAlias;
}
std::string TSQY::fUpdateMit(const std::string& sTable, const std::string& sMit,
                             const std::string& sOn, const std::string& sSet,
                             const std::string& sWhere) {
    return "UPDATE " + sTable + " INNER JOIN " + sMit + " ON " + sOn + " SET " + sSet +
           (sWhere.empty() ? "" : " WHERE " + sWhere);
}
std::string TSQY::fCreateTableStatement(const std::string& sParams) {
    struct Item {
        std::string flags, name;
    };
    std::vector<Item> items;
    // Each ";"-separated item is "flags=name"; an item without "=" gets an empty name, and its
    // flags are trimmed and upper-cased.
    for (const auto& raw : SplitToList(";", sParams, 0)) {
        std::size_t eq = raw.find('=');
        std::string flags = eq == std::string::npos ? raw : raw.substr(0, eq);
        std::string name = eq == std::string::npos ? std::string() : raw.substr(eq + 1);
        items.push_back({UpperCase(Trim(flags)), Trim(name)});
    }
    std::string sql = "CREATE TABLE ";
    for (const auto& it : items) {
        // Only the first item whose flags start with T names the table.
        if (StrLeft(it.flags, 1) == "T") {
            sql += it.name + " ";
            break;
        }
    }
    bool firstColumn = true;
    for (const auto& it : items) {
        std::string lead = StrLeft(it.flags, 1);
        // Items for the table name (T) and the primary key (P) add no column.
        if (lead == "T" || lead == "P") continue;
        sql += firstColumn ? "(" : ",";
        firstColumn = false;
        // The type letters are looked for in the order I, D, M, R, B, S. The S length is the
        // number after the S: "NS40=name" gives "name VARTEXT(40) NOT NULL".
        for (char letter : std::string("IDMRBS")) {
            std::size_t at = it.flags.find(letter);
            if (at == std::string::npos) continue;
            switch (letter) {
                case 'I': sql += it.name + " " + tI(); break;
                case 'D': sql += it.name + " " + tD(); break;
                case 'M': sql += it.name + " " + tM(); break;
                case 'R': sql += it.name + " " + tR(); break;
                case 'B': sql += it.name + " " + tB(); break;
                case 'S': sql += it.name + " " + tS_Length(TextToInt(it.flags.substr(at + 1), 0)); break;
            }
        }
        if (it.flags.find('N') != std::string::npos) sql += " NOT NULL";
    }
    for (const auto& it : items)
        if (StrLeft(it.flags, 1) == "P") sql += ",PRIMARY KEY (" + it.name + ")";
    // The provider's fCreateTableEnd closes the column list.
    return sql + fCreateTableEnd();
}

}  // namespace vq
