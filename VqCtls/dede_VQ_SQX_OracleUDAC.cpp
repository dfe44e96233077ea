/*
 * Connects the program to an Oracle database through an ODBC driver and turns the generic
 * dictionary operations into Oracle SQL. The connection string comes from the login data; with the
 * direct option, a "host:port:SID" server text becomes a full TCP connect descriptor. After each
 * link, the session's date format is set. Outside a transaction, Execute appends a commit to every
 * statement. QueryOpen reconnects once when the server runs out of cursors. The catalogue readers
 * fill the table, field and index lists from the ALL_ views of the login user's schema, and the
 * remaining methods build literals and SQL fragments.
 */
#include "dede_VQ_SQX_OracleUDAC.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "Utf8.h"
#include "cmod_date.h"
#include "cmod_string.h"

namespace vq {

namespace {

// The ODBC driver name used when W260_ORACLE_ODBC_DRIVER is unset or empty; see driverName.
const char* const kDefaultDriver = "Oracle";
// The platform's refusal of a connection object of another kind.
const char* const kInvalidCast = "Invalid class typecast";
// CheckSession formats this through LogFormat with the unit and function name; Execute and
// ExecuteScript report it unformatted.
const char* const kNoSession = "Session-Pointer nicht gesetzt.";
// CheckConnectionData returns this when the server, user or password fails
// sqldrv::odbcValuePassesSafely; ConnectionLink then skips opening and reports it.
const char* const kUnsafeData =
    "Die Verbindungsdaten enthalten das Zeichen \"}\", das nicht sicher an den ODBC-Treiber "
    "übergeben werden kann.";
// SessionSetUp runs this after every connection link. vD writes "yyyy-mm-dd hh.nn.ss", which
// matches this pattern, so its literals are read as dates.
const char* const kDateFormat = "ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD hh24.mi.ss'";
// The time a direct connection waits for the listener.
constexpr int kDirectTimeoutSeconds = 30;
// ConnectDescriptor puts this in place of a port given as zero, so "srv:0:ABC" and "srv:000:ABC"
// both connect to 1521.
const char* const kDefaultListenerPort = "1521";
// A memo is declared in parts of at most this many characters, and each part's literal within
// what PL/SQL takes for a string literal (32767 bytes, with its two quotes).
constexpr int kMemoPartCharacters = 32000;
constexpr std::size_t kMemoPartBytes = 32765;

// A set but empty variable counts as unset, so the default driver name applies.
std::string driverName() {
    const char* name = std::getenv("W260_ORACLE_ODBC_DRIVER");
    return name && *name ? std::string(name) : std::string(kDefaultDriver);
}

// The client library takes the character set of its texts from NLS_LANG; the programs speak
// UTF-8. A setting made by the installation is kept.
void useUtf8Client() {
    // Both CreateConnection and ConnectionLink call this before a connection opens, so the
    // variable is present before the client library reads it.
    if (!std::getenv("NLS_LANG")) setenv("NLS_LANG", "AMERICAN_AMERICA.AL32UTF8", 0);
}

// Empty text gives false, so ConnectDescriptor rejects a missing host, port or SID. Each character
// must be alphanumeric or one of the extra characters.
bool onlyOf(const std::string& s, const char* extra) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr(extra, c)) return false;
    return true;
}

// Reads the named column of the current row through VarToTextDef, with empty text as the default.
std::string columnText(const sqldrv::ResultSet& rs, const char* name) {
    return VarToTextDef(rs.value(rs.findColumn(name)), "");
}

// The memo in parts for the declarations of the memo block.
std::vector<std::string> memoParts(const std::string& memo) {
    // Starts with one empty part, so an empty memo still gives one part and the block declares
    // memo as ''.
    std::vector<std::string> parts(1);
    int characters = 0;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < memo.size();) {
        const std::size_t start = i;
        const char32_t c = utf8::next(memo, i);
        const std::size_t cost = c == U'\'' ? 2 : i - start;  // a quote is doubled in the literal
        // A new part begins before the character that would exceed either limit, so a multi-byte
        // UTF-8 character is never split. Example: a part holding 32764 bytes followed by a quote,
        // which costs 2, starts a new part with that quote.
        if (characters == kMemoPartCharacters || bytes + cost > kMemoPartBytes) {
            parts.emplace_back();
            characters = 0;
            bytes = 0;
        }
        // The bytes are appended as they are; vS doubles the quotes when the declaration is
        // written.
        parts.back().append(memo, start, i - start);
        ++characters;
        bytes += cost;
    }
    return parts;
}

}  // namespace

// NUMBER with scale 0 gives I, and so does an empty scale, because TextToInt falls back to 0. A
// positive scale, as in NUMBER(10,2), gives R; a negative one gives empty. CHAR(1) gives B, the
// form gB reads as a Boolean. Any type not listed gives empty.
std::string OraColumnLetter(const std::string& sType, const std::string& sLength,
                            const std::string& sScale) {
    if (sType == "DATE") return "D";
    if (sType == "NUMBER") {
        const int scale = TextToInt(sScale, 0);
        return scale == 0 ? "I" : scale > 0 ? "R" : "";
    }
    if (sType == "FLOAT") return "R";
    if (sType == "VARCHAR2" || sType == "NVARCHAR2" || sType == "VARCHAR") return "S";
    if (sType == "CHAR") return sLength == "1" ? "B" : "S";
    if (sType == "CLOB") return "M";
    return {};
}

// Only text columns carry a size; CHAR(1), being a Boolean, gets none.
std::string OraColumnSize(const std::string& sType, const std::string& sLength) {
    if (sType == "VARCHAR2" || sType == "VARCHAR" || sType == "NVARCHAR2") return sLength;
    if (sType == "CHAR" && sLength != "1") return sLength;
    return {};
}

TSQY_OracleUDAC::TSQY_OracleUDAC(TAppLog* oApp) : TSQY_Dictionary(oApp, "TSQY_OracleUDAC") {
    SetDbType("ORACLE");
}

TSQY_OracleUDAC::~TSQY_OracleUDAC() {
    // Closes the connection through DatabaseFini before the object goes away.
    DatabaseFini();
}

// --- connection -------------------------------------------------------------------------------

std::string TSQY_OracleUDAC::ConnectDescriptor(const std::string& sServer) {
    // Reads the server text from the right as host, port and SID, so the host may itself contain
    // colons. Example: "srv.local:1522:ORCL" gives HOST=srv.local, PORT=1522, SID=ORCL. Any
    // malformed part gives empty text, and the caller then keeps the server text as given.
    const std::string server = Trim(sServer);
    const std::size_t last = server.rfind(':');
    // A colon at position 0 leaves no room for host and port, and it would also make last - 1 wrap
    // around.
    if (last == std::string::npos || last == 0) return {};
    const std::size_t middle = server.rfind(':', last - 1);
    if (middle == std::string::npos) return {};
    const std::string host = Trim(server.substr(0, middle));
    std::string port = Trim(server.substr(middle + 1, last - middle - 1));
    const std::string sid = Trim(server.substr(last + 1));
    // The length limit of 5 is checked before stoi, so the conversion cannot overflow. onlyOf with
    // no extra characters also rejects an empty port.
    if (!onlyOf(host, ".-_:") || !onlyOf(sid, "_$#.-") || !onlyOf(port, "") || port.size() > 5)
        return {};
    // onlyOf allows letters, so this loop narrows the port to digits.
    for (char c : port)
        if (!std::isdigit(static_cast<unsigned char>(c))) return {};
    const int number = std::stoi(port);
    if (number > 65535) return {};
    if (number == 0) port = kDefaultListenerPort;
    return "(DESCRIPTION=(CONNECT_TIMEOUT=" + std::to_string(kDirectTimeoutSeconds) +
           ")(ADDRESS=(PROTOCOL=TCP)(HOST=" + host + ")(PORT=" + port +
           "))(CONNECT_DATA=(SID=" + sid + ")))";
}

std::string TSQY_OracleUDAC::OdbcConnectionString() {
    std::string server = Trim(DbServer());
    // Only direct mode rewrites the server. If the text does not parse, DBQ receives it unchanged.
    if (DbDirekt()) {
        const std::string descriptor = ConnectDescriptor(server);
        if (!descriptor.empty()) server = descriptor;
    }
    return sqldrv::odbcAttribute("Driver", driverName()) + sqldrv::odbcAttribute("DBQ", server) +
           sqldrv::odbcAttribute("UID", User()) + sqldrv::odbcAttribute("PWD", Password());
}

sqldrv::OdbcSettings TSQY_OracleUDAC::Settings() {
    sqldrv::OdbcSettings s;
    s.connectionString = OdbcConnectionString();
    s.loginTimeoutSeconds = DbDirekt() ? kDirectTimeoutSeconds : 0;
    s.script = sqldrv::OdbcScript::PlSql;
    // The connection's own catalogue (used by ApplyUpdates) reads the login user's tables, as
    // the dictionary queries do.
    s.catalogueSchema = UpperCase(Trim(User()));
    return s;
}

std::string TSQY_OracleUDAC::CheckConnectionData() {
    // All three values are checked before anything is connected; the first failure ends the check.
    for (const std::string* value : {&DbServer(), &User(), &Password()})
        if (!sqldrv::odbcValuePassesSafely(*value)) return kUnsafeData;
    return {};
}

std::unique_ptr<sqldrv::Connection> TSQY_OracleUDAC::CreateConnection() {
    useUtf8Client();
    return std::make_unique<sqldrv::OdbcConnection>(Settings());
}

// The date literals of vD and the date texts the session gives back use this format.
std::string TSQY_OracleUDAC::SessionSetUp() {
    // The statement passes through RunWithCommit, so outside a transaction it is committed at
    // once. A failure is returned with the statement text attached.
    std::string error = RunWithCommit(kDateFormat);
    return error.empty() ? error : StatementError(error, kDateFormat);
}

std::string TSQY_OracleUDAC::CheckSession(const std::string& sFunction) {
    // Clears the error first, so the returned text is empty exactly when a connection exists.
    SetErrorText("");
    if (!Connection()) SetErrorText(LogFormat(kNoSession, UnitName(), sFunction));
    return ErrorText();
}

bool TSQY_OracleUDAC::Connected() {
    std::string error = CheckSession(Fn("GetConnected"));
    if (!error.empty()) {
        ReportError(error, "");
        return false;
    }
    // A missing connection is reported and counts as not connected.
    return Connection()->connected();
}

std::string TSQY_OracleUDAC::ConnectionLink(sqldrv::Connection* oConnection) {
    SetErrorText("");
    // Only an ODBC connection is accepted; any other kind is refused with the platform's typecast
    // message.
    auto* link = dynamic_cast<sqldrv::OdbcConnection*>(oConnection);
    if (!link) return ReportError(kInvalidCast, Fn("ConnectionLink"));
    std::string error = CheckConnectionData();
    if (error.empty()) {
        useUtf8Client();
        // The order matters: the object is adopted, given the new settings, closed and opened
        // again, so the new connection string takes effect. Session setup runs only if opening
        // succeeded.
        UseConnection(link);
        link->setSettings(Settings());
        link->close();
        error = link->open();
    }
    if (error.empty()) error = SessionSetUp();
    return ReportError(error, Fn("ConnectionLink"));
}

std::string TSQY_OracleUDAC::Guard(const std::string& sOperation) {
    // Each guarded call starts with an empty error text before the common check runs.
    SetErrorText("");
    return TSQY_Common::Guard(sOperation);
}

// --- statements and query ---------------------------------------------------------------------

std::string TSQY_OracleUDAC::RunWithCommit(const std::string& p_sSQL) {
    std::string s = Trim(p_sSQL);
    // Inside a transaction the statement waits for the transaction's commit.
    if (InTransaction()) return Connection()->executeScript(s);
    // Outside a transaction, "Commit;" is appended after the statement, and a ";" is added first
    // if missing. Example: "UPDATE t SET a=1" becomes "UPDATE t SET a=1;Commit;". A DECLARE block
    // is left as written and committed by a separate COMMIT; afterwards, and text that already
    // begins with COMMIT is left alone. Both checks ignore case.
    const bool block = UpperCase(StrLeft(s, 7)) == "DECLARE";
    if (!block && UpperCase(StrLeft(s, 6)) != "COMMIT") {
        if (s.empty() || s.back() != ';') s += ";";
        s += "Commit;";
    }
    std::string error = Connection()->executeScript(s);
    // The separate commit runs only when the block succeeded.
    if (error.empty() && block) error = Connection()->executeScript("COMMIT;");
    return error;
}

std::string TSQY_OracleUDAC::Execute(const std::string& p_sSQL) {
    SetErrorText("");
    if (!Connection()) return ReportError(kNoSession, Fn("Execute"));
    std::string error = RunWithCommit(p_sSQL);
    if (!error.empty()) ReportError(StatementError(error, p_sSQL), Fn("Execute"));
    return ErrorText();
}

std::string TSQY_OracleUDAC::ExecuteScript(const std::string& p_sSQL) {
    SetErrorText("");
    if (!Connection()) return ReportError(kNoSession, Fn("ExecuteScript"));
    // Unlike Execute, the text is passed on whole with no commit added.
    std::string error = Connection()->executeScript(p_sSQL);
    if (!error.empty()) ReportError(StatementError(error, p_sSQL), Fn("ExecuteScript"));
    return ErrorText();
}

std::string TSQY_OracleUDAC::Truncate(const std::string& Tablename) {
    // Runs through ExecuteScript, so RunWithCommit adds no commit.
    return ExecuteScript("TRUNCATE TABLE " + Tablename + ";");
}

std::string TSQY_OracleUDAC::OpenFreshQuery(const std::string& p_sSQL) {
    // Each open starts a new query. On failure, the query is freed so that no half-opened cursor
    // remains, and the error carries the statement.
    NewQuery();
    std::string error = RunQuery(p_sSQL);
    if (error.empty()) return {};
    error = ReportError(StatementError(error, p_sSQL), Fn("QueryOpen"));
    FreeQuery();
    return error;
}

// Too many open cursors is the one error that a new session mends: the statement is tried once
// more on it.
std::string TSQY_OracleUDAC::QueryOpen(const std::string& p_sSQL) {
    SetErrorText("");
    std::string error = OpenFreshQuery(p_sSQL);
    // Only an error containing ORA-01000 triggers the reconnect: the query is closed, the session
    // is dropped and re-initialised, the error is cleared, and the statement is opened once more.
    // A second failure is returned as it stands.
    if (!Trim(error).empty() && error.find("ORA-01000") != std::string::npos) {
        QueryClose();
        DatabaseFini();
        DatabaseInit();
        SetErrorText("");
        error = OpenFreshQuery(p_sSQL);
    }
    return Trim(error);
}

std::string TSQY_OracleUDAC::QueryClose() {
    FreeQuery();
    return {};
}

std::string TSQY_OracleUDAC::QueryActivate(const std::string&) {
    SetErrorText("");
    return {};
}

int TSQY_OracleUDAC::RecordCount() {
    // Returns 0 when there is no cursor or the query is not open.
    return Cursor() && QueryIsOpen() ? Cursor()->recordCount() : 0;
}

std::string TSQY_OracleUDAC::SQL() {
    return Cursor() ? QuerySQL() : std::string();
}

// Rows are changed in place and kept as cached changes; there is no unposted edit.
bool TSQY_OracleUDAC::Modified() {
    return !Guard("Modified").empty();
}

std::string TSQY_OracleUDAC::ApplyUpdates() {
    // A missing connection is returned without applying anything.
    std::string error = CheckSession(Fn("ApplyUpdates"));
    if (!error.empty()) return error;
    return ApplyCachedUpdates("ApplyUpdates");
}

// --- catalogue --------------------------------------------------------------------------------

void TSQY_OracleUDAC::TableInit() {
    // The list is created on first use and cleared on each call, so a failed read leaves it empty.
    if (!m_SLTables) m_SLTables = std::make_unique<std::vector<std::string>>();
    m_SLTables->clear();
    if (!CheckSession(Fn("TableInit")).empty()) return;
    // Tables of the recycle bin (BIN$…) are no tables of the user's.
    const std::string sql =
        "SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER=" + vS(UpperCase(Trim(User()))) +
        " AND TABLE_NAME NOT LIKE 'BIN$%' ORDER BY TABLE_NAME";
    sqldrv::ResultSet rs;
    std::string error = ReadCatalogue(sql, rs);
    if (!error.empty()) {
        ReportError(StatementError(error, sql), Fn("TableInit"));
        return;
    }
    for (rs.first(); !rs.eof(); rs.next()) m_SLTables->push_back(columnText(rs, "TABLE_NAME"));
}

void TSQY_OracleUDAC::FieldInit(const std::string& sName) {
    m_sTable = sName;
    // The old lists are released first; a failed catalogue read leaves both new lists empty.
    FieldFini();
    m_SLFields = std::make_unique<std::vector<std::string>>();
    m_SLFieldx = std::make_unique<std::vector<std::string>>();
    const std::string sql =
        "SELECT TABLE_NAME, COLUMN_ID, COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_SCALE"
        " FROM all_tab_columns"
        " WHERE (OWNER = " +
        vS(UpperCase(Trim(User()))) + ") AND (TABLE_NAME = " + vS(sName) + ") ORDER BY COLUMN_ID";
    sqldrv::ResultSet rs;
    std::string error = ReadCatalogue(sql, rs);
    if (!error.empty()) {
        ReportError(StatementError(error, sql), Fn("FieldInit"));
        return;
    }
    for (rs.first(); !rs.eof(); rs.next()) {
        const std::string name = columnText(rs, "COLUMN_NAME");
        const std::string type = columnText(rs, "DATA_TYPE");
        const std::string length = columnText(rs, "DATA_LENGTH");
        const std::string scale = columnText(rs, "DATA_SCALE");
        m_SLFields->push_back(name);
        // Each entry takes the form "~NAME~letter~size~". Example: VARCHAR2(40) gives
        // "~NAME~S~40~", and CHAR(1) gives "~FLAG~B~~".
        m_SLFieldx->push_back("~" + name + "~" + OraColumnLetter(type, length, scale) + "~" +
                              OraColumnSize(type, length) + "~");
    }
}

// The primary key (one line, with its first column), then one line per column of every other
// index, kind U for the first column of a unique one.
void TSQY_OracleUDAC::IndexInit(const std::string& sName) {
    m_sTable = sName;
    IndexFini();
    m_SLIndex = std::make_unique<std::vector<std::string>>();
    const std::string owner = vS(UpperCase(Trim(User())));
    const std::string table = vS(sName);
    struct Entry {
        std::string key, column, kind;
    };
    std::vector<Entry> entries;
    sqldrv::ResultSet rs;
    // Every read shares rs and reports its own error. After a failed read, IndexInit returns and
    // leaves m_SLIndex empty.
    auto read = [&](const std::string& sql) {
        std::string error = ReadCatalogue(sql, rs);
        if (!error.empty()) ReportError(StatementError(error, sql), Fn("IndexInit"));
        return error.empty();
    };

    if (!read("SELECT a.CONSTRAINT_NAME,b.COLUMN_NAME"
              " FROM ALL_Constraints a, ALL_CONS_COLUMNS b"
              " WHERE a.OWNER=" +
              owner + " AND a.TABLE_NAME=" + table +
              " AND a.CONSTRAINT_TYPE='P'"
              " AND a.TABLE_NAME=b.TABLE_NAME AND a.OWNER=b.OWNER"
              " AND a.CONSTRAINT_NAME=b.CONSTRAINT_NAME AND NOT (a.TABLE_NAME LIKE '%$%')"))
        return;
    std::string pk;
    rs.first();
    // A table without a primary key gets no key line, so that IndexCreate can add one.
    if (!rs.eof()) {
        pk = columnText(rs, "CONSTRAINT_NAME");
        entries.push_back({pk, columnText(rs, "COLUMN_NAME"), "P"});
    }

    if (!read("SELECT INDEX_NAME,COLUMN_NAME FROM SYS.ALL_IND_COLUMNS WHERE TABLE_NAME=" + table +
              " AND TABLE_OWNER=" + owner))
        return;
    for (rs.first(); !rs.eof(); rs.next()) {
        const std::string name = columnText(rs, "INDEX_NAME");
        // The index that has the primary key's constraint name is skipped, so the key appears only
        // as its P line.
        if (name != pk) entries.push_back({name, columnText(rs, "COLUMN_NAME"), "I"});
    }

    if (!read("SELECT INDEX_NAME,UNIQUENESS FROM SYS.ALL_INDEXES WHERE TABLE_NAME=" + table +
              " AND TABLE_OWNER=" + owner))
        return;
    for (rs.first(); !rs.eof(); rs.next()) {
        const std::string name = columnText(rs, "INDEX_NAME");
        // For a unique index other than the key, only the first entry found under that name
        // becomes U; its further columns stay I.
        if (name == pk || columnText(rs, "UNIQUENESS") != "UNIQUE") continue;
        for (auto& e : entries)
            if (SameText(e.key, name)) {
                e.kind = "U";
                break;
            }
    }

    for (const auto& e : entries)
        m_SLIndex->push_back("~" + e.kind + "~" + sName + "~" + e.key + "~" + e.column + "~");
}

// Index names belong to the schema; the table is not named.
std::string TSQY_OracleUDAC::DropIndexStatement(const std::string& sIndex, const std::string&) {
    return "DROP INDEX " + sIndex;
}

// --- fields -----------------------------------------------------------------------------------

std::string TSQY_OracleUDAC::gS(const std::string& Variable, const std::string& sWert) {
    return ReadText(Variable, sWert, true, "gS");
}

int TSQY_OracleUDAC::gI(const std::string& Variable, int iWert) {
    std::string text = gS(Variable, "");
    // A read error, a missing value or empty text gives the default; otherwise TextToInt converts
    // with iWert as its fallback.
    if (ErrorText().empty() && !text.empty()) return TextToInt(text, iWert);
    return iWert;
}

double TSQY_OracleUDAC::gR(const std::string& Variable, double rWert) {
    std::string text = gS(Variable, "");
    // Same rule as gI, converted with TextToFloat.
    if (ErrorText().empty() && !text.empty()) return TextToFloat(text, rWert);
    return rWert;
}

// Booleans are CHAR(1) columns holding 1 or 0.
bool TSQY_OracleUDAC::gB(const std::string& Variable, bool bWert) {
    if (!Guard("gB").empty()) return bWert;
    Variant v;
    if (!ReadValue(Variable, v).empty()) return bWert;
    if (v.kind() == Variant::Kind::Boolean) return v.asBoolean();
    const std::string text = VarToTextDef(v, "");
    // Empty text gives the default; "0" gives false, any other number true, and text that is not a
    // number reads as 0 and so false.
    return text.empty() ? bWert : TextToInt(text, 0) != 0;
}

std::string TSQY_OracleUDAC::gZ(const std::string& Variable, const std::string& zWert) {
    // Reads with -1 as the default, so a missing date or one not above 0 returns zWert; any other
    // value becomes a stamp through DateToStamp.
    const TDateTime d = gD(Variable, -1.0);
    return d <= 0 ? zWert : DateToStamp(d);
}

std::string TSQY_OracleUDAC::sS(const std::string& Variable, const std::string& sWert) {
    // Empty text is written as NULL. Otherwise, each two-character sequence backslash-n is
    // replaced by CR LF.
    if (sWert.empty()) return WriteValue(Variable, Variant::null(), "sS");
    return WriteValue(Variable, Variant(ReplaceAll(sWert, "\\n", "\r\n")), "sS");
}

std::string TSQY_OracleUDAC::sB(const std::string& Variable, bool bWert) {
    // Written as 1 or 0, to match the CHAR(1) Booleans that gB reads.
    return WriteValue(Variable, Variant(bWert ? 1 : 0), "sB");
}

// --- literals and fragments -------------------------------------------------------------------

std::string TSQY_OracleUDAC::vS(const std::string& sWert) {
    // Only quotes are doubled; a backslash stays as written.
    return "'" + ReplaceAll(sWert, "'", "''") + "'";
}

std::string TSQY_OracleUDAC::vB(bool bWert) {
    return bWert ? "1" : "0";
}

std::string TSQY_OracleUDAC::vD(TDateTime dWert) {
    // Values below 0.001 become NULL, and a value IsDateSet rejects becomes ''.
    if (dWert < 0.001) return "NULL";
    if (!IsDateSet(dWert)) return "''";
    return "'" + FormatDateIfSet("yyyy-mm-dd hh.nn.ss", dWert) + "'";
}

std::string TSQY_OracleUDAC::tS_Length(int iLen) {
    return "VARCHAR2(" + std::to_string(iLen) + ")";
}

std::string TSQY_OracleUDAC::fWhereIn(const std::string& sFilter, int iMax,
                                      const std::string& sVar) {
    // The filter is split on commas. When iMax is below 1 or the list has fewer than iMax items,
    // the filter is returned unchanged.
    const TStringList items = SplitToList(",", sFilter, 0);
    if (iMax < 1 || static_cast<int>(items.size()) < iMax) return sFilter;
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // After every iMax items, the current IN list closes and an OR opens a new one for the
        // same column. The caller supplies the outer "x IN (" and ")". Example: "1,2,3" with iMax
        // 2 and sVar X gives "1,2) OR X IN (3".
        if (i > 0) out += i % static_cast<std::size_t>(iMax) == 0 ? ") OR " + sVar + " IN (" : ",";
        out += items[i];
    }
    return out;
}

std::string TSQY_OracleUDAC::fUpperWithParam(const std::string& VarName) {
    // Upper-cases by the German linguistic sort rather than byte by byte.
    return "NLS_Upper(" + Trim(VarName) + ",'NLS_SORT=GERMAN')";
}

// Oracle compares texts binary already and stores the empty text as NULL.
std::string TSQY_OracleUDAC::fTextGleich(const std::string& VarName, const std::string& sWert) {
    const std::string col = Trim(VarName);
    return sWert.empty() ? "(" + col + " IS NULL)" : "(" + col + "=" + vS(sWert) + ")";
}

std::string TSQY_OracleUDAC::fZeilen(const std::string& sAlias,
                                     const std::vector<std::string>& sSpalten,
                                     const std::vector<std::vector<std::string>>& zeilen) {
    std::vector<const std::vector<std::string>*> reihe;
    for (const auto& z : zeilen) reihe.push_back(&z);
    // The first row that has no "NULL" value is moved to the front; all other rows keep their
    // order. Only that first SELECT names the columns. Example: rows [NULL,1],[2,3],[4,NULL] come
    // out as [2,3],[NULL,1],[4,NULL].
    const auto ohneNull = std::find_if(reihe.begin(), reihe.end(), [](const auto* z) {
        return std::none_of(z->begin(), z->end(), [](const std::string& w) { return w == "NULL"; });
    });
    if (ohneNull != reihe.end()) std::rotate(reihe.begin(), ohneNull, ohneNull + 1);
    std::string out = "(";
    for (std::size_t z = 0; z < reihe.size(); ++z) {
        out += z == 0 ? "SELECT " : " UNION ALL SELECT ";
        for (std::size_t i = 0; i < reihe[z]->size(); ++i) {
            out += (i ? "," : "") + (*reihe[z])[i];
            if (z == 0 && i < sSpalten.size()) out += " " + sSpalten[i];
        }
        // Each row is a separate SELECT from dual, joined by UNION ALL; an empty row list gives
        // "() alias".
        out += " FROM dual";
    }
    return out + ") " + sAlias;
}

std::string TSQY_OracleUDAC::fUpdateMit(const std::string& sTable, const std::string& sMit,
                                        const std::string& sOn, const std::string& sSet,
                                        const std::string& sWhere) {
    // Written as a MERGE that updates the matched rows; the WHERE clause is added only when one is
    // given.
    return "MERGE INTO " + sTable + " USING " + sMit + " ON (" + sOn +
           ") WHEN MATCHED THEN UPDATE SET " + sSet + (sWhere.empty() ? "" : " WHERE " + sWhere);
}

std::string TSQY_OracleUDAC::fIsNullWithParam(const std::string& VarName) {
    // A NULL column counts the same as 0.
    return "(NVL(" + Trim(VarName) + ",0)=0)";
}

std::string TSQY_OracleUDAC::fBooleanQuery(const std::string& VarName) {
    return "(" + Trim(VarName) + "<>0)";
}

std::string TSQY_OracleUDAC::fConCat(const std::string& s1, const std::string& s2,
                                     const std::string& s3, const std::string& s4,
                                     const std::string& s5, const std::string& s6) {
    // s1 and s2 are always joined; any empty one of s3 to s6 is skipped.
    std::string out = "(" + s1 + " || " + s2;
    for (const std::string* s : {&s3, &s4, &s5, &s6})
        if (!s->empty()) out += " || " + *s;
    return out + ")";
}

std::string TSQY_OracleUDAC::fMemoUpdateStatement(const std::string& sVarName,
                                                  const std::string& sMemo,
                                                  const std::string& sTableName,
                                                  const std::string& sIdVarName, long long iId) {
    // Each part becomes its own CLOB variable (memo, memo2, memo3, and so on), and the variables
    // are joined with || in the UPDATE. Example: 70000 plain characters give parts of 32000, 32000
    // and 6000, so the SET reads memo || memo2 || memo3. Because the text starts with DECLARE,
    // RunWithCommit commits it with a separate COMMIT.
    const std::vector<std::string> parts = memoParts(sMemo);
    std::string declarations, joined;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const std::string name = k == 0 ? "memo" : "memo" + std::to_string(k + 1);
        declarations += " " + name + " CLOB:=" + vS(parts[k]) + ";";
        joined += k == 0 ? name : " || " + name;
    }
    return "DECLARE" + declarations + " BEGIN UPDATE " + sTableName + " SET " + sVarName + "=" +
           joined + " WHERE " + sIdVarName + "=" + vI(iId) + ";" + " END;";
}

}  // namespace vq
