#include "dede_VQ_SQX_Utils.h"

#include "cmod_TypCodes.h"
#include "cmod_date.h"
#include "cmod_string.h"

namespace vq {

bool ActiveTabColorUsed = false;
unsigned ActiveTabColor = 16769734;  // $FFE2C6

std::string DateToSQL(TDateTime DateValue, const std::string& sDbType) {
    switch (DbTypeCode(sDbType)) {
        case kDbMySql: {
            // A value that counts as no date is NULL: the empty literal '' is no date, and a
            // server in strict mode refuses the statement.
            const std::string stamp = FormatDateIfSet("yyyymmddhhnnss", DateValue);
            return stamp.empty() ? "NULL" : "'" + stamp + "'";
        }
        case kDbAdoMdb: {
            std::string jet = DateToJetLiteral(DateValue);
            return jet.empty() ? "NULL" : jet;
        }
        case kDbMsSql: {
            // SQL Server reads the empty literal as 1 January 1900: no date is NULL instead.
            const std::string text = FormatDateIfSet("dd.mm.yyyy hh:nn:ss", DateValue);
            return text.empty() ? "NULL" : "'" + text + "'";
        }
        case kDbOracle:
            if (DateValue < 0.001) return "NULL";
            return "'" + FormatDateIfSet("yyyy-mm-dd hh:nn:ss", DateValue) + "'";
        default: return {};
    }
}

std::string BooleanToString(bool BoolValue, const std::string& sDbType) {
    switch (DbTypeCode(sDbType)) {
        case kDbMySql:
        case kDbMsSql:
        case kDbOracle: return BoolValue ? "1" : "0";
        case kDbAdoMdb: return BoolValue ? "TRUE" : "FALSE";
        default: return {};
    }
}

std::string BooleanToSQL(bool BoolValue, const std::string& sDbType) {
    return BooleanToString(BoolValue, sDbType);
}

std::string StringToSQL(const std::string& StrValue, const std::string& sDbType) {
    std::string s = StrValue;
    switch (DbTypeCode(sDbType)) {
        case kDbMySql:
            s = ReplaceAll(s, "\\", "\\\\");
            s = Trim(s);
            s = ReplaceAll(s, "\r\n", "\\r\\n");
            s = Trim(s);
            s = ReplaceAll(s, "\"", "\\\"");
            s = ReplaceAll(s, "'", "\\'");
            break;
        case kDbOracle:
            s = ReplaceAll(s, "'", "''");
            s = Trim(s);
            s = ReplaceAll(s, "\r\n", "' || chr(13) || chr(10) || '");
            s = Trim(s);
            break;
        default:
            // Access, SQL Server and any other name: the standard form, the quote doubled.
            s = ReplaceAll(s, "'", "''");
            break;
    }
    return "'" + s + "'";
}

std::string DoubleToString(double DoubleValue, const std::string&) {
    return FloatToText(false, DoubleValue);
}

std::string DoubleToSQL(double DoubleValue, const std::string& sDbType) {
    return DoubleToString(DoubleValue, sDbType);
}

}  // namespace vq
