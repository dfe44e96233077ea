/*
 * Supplies the SQL Server dialect and the ODBC connection set-up on top of the shared provider in
 * TSQY_Common. The login data are first checked for characters the driver cannot take, then turned
 * into an ODBC connection string, and then handed to the OdbcConnection, either when
 * CreateConnection builds it or when ConnectionLink adopts one that is not connected. SessionSetUp
 * runs after every open and reopen, so each session reads dates as vD writes them. The cursor is
 * the query handed in by QueryLink, opened by QueryActivate.
 */
#include "dede_VQ_SQX_ADOMDF.h"

#include <cctype>
#include <cstdlib>

#include "cmod_date.h"
#include "cmod_string.h"

namespace vq {

namespace {

// Used when the environment variable names no driver.
const char* const kDefaultDriver = "FreeTDS";
// The time ADO gives a server to answer a connect.
constexpr int kLoginTimeoutSeconds = 15;
// The text CheckConnectionData returns when a value of the login data fails odbcValuePassesSafely.
const char* const kUnsafeData =
    "Die Verbindungsdaten enthalten das Zeichen \"}\", das nicht sicher an den ODBC-Treiber "
    "übergeben werden kann.";

// What the session needs: date literals read day first as the dialect writes them, and memos
// (TEXT) handed over whole, not cut at the driver's default text size.
const char* const kSessionStatements[] = {"SET DATEFORMAT dmy", "SET TEXTSIZE 2147483647"};

// An unset or empty variable both give the default driver.
std::string driverName() {
    const char* name = std::getenv("W260_MSSQL_ODBC_DRIVER");
    return name && *name ? std::string(name) : std::string(kDefaultDriver);
}

// An empty text is not a port, so "host," leaves the server name as it is.
bool allDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

TSQY_ADOMDF::TSQY_ADOMDF(TAppLog* oApp) : TSQY_Common(oApp, "TSQY_ADOMDF") {
    SetProvider("SQLOLEDB.1");
    SetDbType("ADOMDF");
}

TSQY_ADOMDF::~TSQY_ADOMDF() {
    DatabaseFini();
}

// The OLE DB properties are joined in a fixed order from Provider(), User(), Password(),
// DbDatabase() and DbServer().
std::string TSQY_ADOMDF::ConnectionString() {
    return "Provider=" + Provider() + ";" + "Persist Security Info=True;" + "User ID=" + User() +
           ";" + "Password=" + Password() + ";" + "Initial Catalog=" + DbDatabase() + ";" +
           "Data Source=" + DbServer() + ";" + "Use Procedure for Prepare=1;" +
           "Auto Translate=True;" + "Packet Size=4096;" + "Use Encryption for Data=False;" +
           "Tag with column collation when possible=False";
}

std::string TSQY_ADOMDF::OdbcConnectionString() {
    std::string server = Trim(DbServer());
    // DbPort counts only when positive; a port written in the server name replaces it.
    std::string port = DbPort() > 0 ? std::to_string(DbPort()) : std::string();
    // The server may name its port as "host,port", as SQL Server's own clients write it.
    const std::size_t comma = server.rfind(',');
    // Only the last comma counts, and only when all that follows it is digits: "db01, 1433" gives
    // server "db01" and port "1433", while "a,b" stays the server name whole.
    if (comma != std::string::npos && allDigits(Trim(server.substr(comma + 1)))) {
        port = Trim(server.substr(comma + 1));
        server = Trim(server.substr(0, comma));
    }
    std::string out =
        sqldrv::odbcAttribute("Driver", driverName()) + sqldrv::odbcAttribute("Server", server);
    if (!port.empty()) out += sqldrv::odbcAttribute("Port", port);
    // A blank database is left out, and the driver's default database is used.
    if (!Trim(DbDatabase()).empty()) out += sqldrv::odbcAttribute("Database", Trim(DbDatabase()));
    return out + sqldrv::odbcAttribute("UID", User()) + sqldrv::odbcAttribute("PWD", Password()) +
           sqldrv::odbcAttribute("ClientCharset", "UTF-8");
}

// Both CreateConnection and ConnectionLink take their settings from here, so the two ways of
// connecting get the same string and timeout.
sqldrv::OdbcSettings TSQY_ADOMDF::Settings() {
    sqldrv::OdbcSettings s;
    s.connectionString = OdbcConnectionString();
    s.loginTimeoutSeconds = kLoginTimeoutSeconds;
    s.script = sqldrv::OdbcScript::Plain;
    return s;
}

std::string TSQY_ADOMDF::CheckConnectionData() {
    // Server, database, user and password are each checked, and the first value that fails ends
    // the check; the port is a number and is not checked.
    for (const std::string* value : {&DbServer(), &DbDatabase(), &User(), &Password()})
        if (!sqldrv::odbcValuePassesSafely(*value)) return kUnsafeData;
    return {};
}

std::unique_ptr<sqldrv::Connection> TSQY_ADOMDF::CreateConnection() {
    return std::make_unique<sqldrv::OdbcConnection>(Settings());
}

std::string TSQY_ADOMDF::SessionSetUp() {
    // The statements run in order, and the first failure stops the set-up with that statement in
    // its message; DatabaseInit and Wiederverbinden then close the connection.
    for (const char* sql : kSessionStatements) {
        std::string error = Connection()->execute(sql);
        if (!error.empty()) return StatementError(error, sql);
    }
    return {};
}

std::string TSQY_ADOMDF::ConnectionLink(sqldrv::Connection* oConnection) {
    // Other connection kinds, and ODBC connections that are already connected, are linked as they
    // are.
    auto* odbc = dynamic_cast<sqldrv::OdbcConnection*>(oConnection);
    if (odbc && !odbc->connected()) {
        SetErrorText("");
        std::string error = CheckConnectionData();
        // A login that fails the check is reported before the connection is linked, so the
        // provider keeps the connection it had.
        if (!error.empty()) return ReportError(error, Fn("ConnectionLink"));
        // The settings are replaced before the base link opens the connection, which then connects
        // with this provider's login data.
        odbc->setSettings(Settings());
    }
    return TSQY_Common::ConnectionLink(oConnection);
}

std::string TSQY_ADOMDF::QueryLink(sqldrv::ResultSet* oQuery) {
    // Only the pointer is kept; nothing is read until QueryActivate.
    SetLinkedQuery(oQuery);
    return {};
}

std::string TSQY_ADOMDF::QueryUnLink() {
    // Empties both the linked and the own query and discards cached changes.
    return QueryDeActivate();
}

std::string TSQY_ADOMDF::Truncate(const std::string& Tablename) {
    return Execute("TRUNCATE TABLE " + Tablename);
}

std::string TSQY_ADOMDF::gS(const std::string& Variable, const std::string& sWert) {
    // Unlike the base gS, a failed read names the field in its message.
    return ReadText(Variable, sWert, true, "gS");
}

// --- literals and fragments -------------------------------------------------------------------

std::string TSQY_ADOMDF::vS(const std::string& sWert) {
    return "'" + ReplaceAll(ReplaceAll(sWert, "'", "\x01"), "\x01", "''") + "'";
}

std::string TSQY_ADOMDF::vB(bool bWert) {
    return bWert ? "1" : "0";
}

std::string TSQY_ADOMDF::vD(TDateTime dWert) {
    // Unset dates are written as an unquoted number, not as NULL.
    if (!IsDateSet(dWert)) return "00000000000000";
    // Written day first, matching SET DATEFORMAT dmy of the session.
    return "'" + FormatDateIfSet("dd.mm.yyyy hh:nn:ss", dWert) + "'";
}

std::string TSQY_ADOMDF::tS_Length(int iLen) {
    return "VARCHAR(" + std::to_string(iLen) + ")";
}

std::string TSQY_ADOMDF::fUpperWithParam(const std::string& VarName) {
    return "UPPER(" + Trim(VarName) + ")";
}

// A binary collation keeps letter case apart; "=" still pads trailing blanks, and LEN leaves
// them out, so the lengths are compared with a character behind the text.
std::string TSQY_ADOMDF::fTextGleich(const std::string& VarName, const std::string& sWert) {
    const std::string col = Trim(VarName);
    // An empty text matches NULL as well as an empty value: LEN(''+'.') is 1, while a value of two
    // blanks gives 3 and does not match.
    if (sWert.empty()) return "(" + col + " IS NULL OR LEN(" + col + "+'.')=1)";
    const std::string v = vS(sWert);
    // For "ab " the lengths compared are LEN(col+'.') and LEN('ab '+'.'), that is 4; a stored "ab"
    // gives 3 and is left out, though "=" alone would pad it to equal.
    return "(" + col + " COLLATE Latin1_General_BIN2=" + v + " AND LEN(" + col + "+'.')=LEN(" + v +
           "+'.'))";
}

std::string TSQY_ADOMDF::fZeilen(const std::string& sAlias,
                                 const std::vector<std::string>& sSpalten,
                                 const std::vector<std::vector<std::string>>& zeilen) {
    // Rows [[1,'x'],[2,'y']] with alias v and columns a,b give (VALUES (1,'x'),(2,'y')) AS v
    // (a,b); the cells must already be literals.
    std::string out = "(VALUES ";
    for (std::size_t z = 0; z < zeilen.size(); ++z) {
        out += z ? ",(" : "(";
        for (std::size_t i = 0; i < zeilen[z].size(); ++i) out += (i ? "," : "") + zeilen[z][i];
        out += ")";
    }
    out += ") AS " + sAlias + " (";
    for (std::size_t i = 0; i < sSpalten.size(); ++i) out += (i ? "," : "") + sSpalten[i];
    return out + ")";
}

std::string TSQY_ADOMDF::fUpdateMit(const std::string& sTable, const std::string& sMit,
                                    const std::string& sOn, const std::string& sSet,
                                    const std::string& sWhere) {
    // The table is named twice, as UPDATE target and as the first table of the join, and the WHERE
    // clause is added only when one is given.
    return "UPDATE " + sTable + " SET " + sSet + " FROM " + sTable + " INNER JOIN " + sMit +
           " ON " + sOn + (sWhere.empty() ? "" : " WHERE " + sWhere);
}

std::string TSQY_ADOMDF::fIsNullWithParam(const std::string& VarName) {
    // True both for NULL and for 0.
    return "(ISNULL(" + Trim(VarName) + ",0)=0)";
}

std::string TSQY_ADOMDF::fBooleanQuery(const std::string& VarName) {
    // Turns a BIT column into a condition, since the server has no bare Boolean predicate.
    return "(" + Trim(VarName) + "<>0)";
}

std::string TSQY_ADOMDF::fConCat(const std::string& s1, const std::string& s2,
                                 const std::string& s3, const std::string& s4,
                                 const std::string& s5, const std::string& s6) {
    // s1 and s2 are always joined, and empty s3 to s6 are left out: ("a","b","","c") gives (a + b
    // + c).
    std::string out = "(" + s1 + " + " + s2;
    for (const std::string* s : {&s3, &s4, &s5, &s6})
        if (!s->empty()) out += " + " + *s;
    return out + ")";
}

// Callers may hand in a memo that is already escaped for a literal; that escaping is undone
// first, so that the literal below does not double it again.
std::string TSQY_ADOMDF::fMemoUpdateStatement(const std::string& sVarName, const std::string& sMemo,
                                              const std::string& sTableName,
                                              const std::string& sIdVarName, long long iId) {
    // The escapes are undone longest first: four backslashes become one before pairs are looked
    // at, and the same holds for quotes. A memo O''Neil thus becomes O'Neil before
    // TSQY::fMemoUpdateStatement escapes it once.
    std::string m = ReplaceAll(sMemo, "\\\\\\\\", "\\");
    m = ReplaceAll(m, "''''", "'");
    m = ReplaceAll(m, "\\\\", "\\");
    m = ReplaceAll(m, "''", "'");
    return TSQY::fMemoUpdateStatement(sVarName, m, sTableName, sIdVarName, iId);
}

}  // namespace vq
