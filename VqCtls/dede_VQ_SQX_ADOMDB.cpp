/*
 * Supplies the file-database dialect and its write-through editing on top of the shared provider
 * in TSQY_Common. Statements are built in that dialect but run on a SQLite connection opened on
 * DbDatabaseFile(). After Post or Delete succeeds in the base class, the cached row changes are
 * written to the query's table at once by ApplyCachedUpdates.
 */
#include "dede_VQ_SQX_ADOMDB.h"

#include "cmod_date.h"
#include "cmod_string.h"
#include "sqlite_connection.h"

namespace vq {

TSQY_ADOMDB::TSQY_ADOMDB(TAppLog* oApp) : TSQY_Common(oApp, "TSQY_ADOMDB") {
    // The provider name is stored for ConnectionString; connecting itself goes through
    // CreateConnection.
    SetProvider("Microsoft.Jet.OLEDB.4.0");
    SetDbType("ADOMDB");
}

TSQY_ADOMDB::~TSQY_ADOMDB() {
    DatabaseFini();
}

std::unique_ptr<sqldrv::Connection> TSQY_ADOMDB::CreateConnection() {
    // The connection is created by DatabaseInit unless a factory was set, and it is opened there.
    return std::make_unique<sqldrv::SqliteConnection>(DbDatabaseFile());
}

std::string TSQY_ADOMDB::Post() {
    std::string error = TSQY_Common::Post();
    // The write runs only when the base step succeeded; a guard failure is returned unchanged and
    // nothing is written.
    return error.empty() ? ApplyCachedUpdates("Post") : error;
}

std::string TSQY_ADOMDB::Delete() {
    std::string error = TSQY_Common::Delete();
    return error.empty() ? ApplyCachedUpdates("Delete") : error;
}

std::string TSQY_ADOMDB::ApplyUpdates() { return ApplyCachedUpdates("ApplyUpdates"); }

std::string TSQY_ADOMDB::Truncate(const std::string& Tablename) {
    // Goes through Execute, so it is run as a write through MitVerbindung and a failure carries
    // the statement.
    return Execute("DELETE FROM " + Tablename);
}

// --- literals and fragments -------------------------------------------------------------------

// A NUL in a text (older data hold some) ends a statement's text where it stands: the literal
// names it by Chr(0), so that it finds and writes the text as it is stored.
std::string TSQY_ADOMDB::vS(const std::string& sWert) {
    // Quotes are doubled first, so "it's" becomes 'it''s'.
    const std::string literal = "'" + ReplaceAll(sWert, "'", "''") + "'";
    if (sWert.find('\0') == std::string::npos) return literal;
    // A value a, NUL, b gives ('a' & Chr(0) & 'b'); the parentheses keep the joined pieces one
    // operand inside larger expressions.
    return "(" + ReplaceAll(literal, std::string(1, '\0'), "' & Chr(0) & '") + ")";
}
std::string TSQY_ADOMDB::vI(long long iWert) {
    return std::to_string(iWert);
}
std::string TSQY_ADOMDB::vB(bool bWert) {
    return bWert ? "TRUE" : "FALSE";
}
std::string TSQY_ADOMDB::vR(double rWert) {
    return FloatToText(false, rWert);
}
std::string TSQY_ADOMDB::vD(TDateTime dWert) {
    // Dates at or below kNoDateBound count as no date and are written as NULL, not as a literal.
    if (dWert <= kNoDateBound) return "NULL";
    return StampToJetLiteral(DateToStamp(dWert));
}

std::string TSQY_ADOMDB::tS_Length(int iLen) {
    return "TEXT(" + std::to_string(iLen) + ")";
}

std::string TSQY_ADOMDB::fUpperWithParam(const std::string& VarName) {
    return "UCASE(" + Trim(VarName) + ")";
}
std::string TSQY_ADOMDB::fBooleanQuery(const std::string& VarName) {
    return Trim(VarName);
}

std::string TSQY_ADOMDB::fConCat(const std::string& s1, const std::string& s2,
                                 const std::string& s3, const std::string& s4,
                                 const std::string& s5, const std::string& s6) {
    // s1 and s2 are always joined, and empty s3 to s6 are left out: ("a","b","","c") gives (a & b
    // & c).
    std::string out = "(" + s1 + " & " + s2;
    for (const std::string* s : {&s3, &s4, &s5, &s6})
        if (!s->empty()) out += " & " + *s;
    return out + ")";
}

}  // namespace vq
