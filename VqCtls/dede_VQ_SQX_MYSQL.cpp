/*
 * MySQL/MariaDB back end built on the dictionary catalogue. It builds the connection settings from
 * the login data, reads columns and keys from information_schema into the "~...~" catalogue lines,
 * and supplies the dialect's literals and SQL fragments. When a statement fails with the Charset
 * failure kind, it asks the server which characters of the statement the column's character set
 * cannot hold. Most cursor, field and statement calls first check the connection or run the guard,
 * then hand over to TSQY_Common.
 */
#include "dede_VQ_SQX_MYSQL.h"

#include <algorithm>

#include "Utf8.h"
#include "cmod_date.h"
#include "cmod_string.h"

namespace vq {

namespace {

// The platform's refusal of a connection object of another kind.
const char* const kInvalidCast = "Invalid class typecast";

// The named column of rs's current row as text, with an empty text as the default.
std::string columnText(const sqldrv::ResultSet& rs, const char* name) {
    return VarToTextDef(rs.value(rs.findColumn(name)), "");
}

}  // namespace

// Maps a DATA_TYPE, ignoring case and surrounding blanks, to its catalogue letter: "varchar "
// gives "S" and "tinyint" gives "B". Any type not listed, such as BIGINT or DECIMAL, gives an
// empty letter.
std::string MySqlColumnLetter(const std::string& sType, const std::string&) {
    const std::string t = UpperCase(Trim(sType));
    if (t == "DATETIME" || t == "TIMESTAMP") return "D";
    if (t == "INT" || t == "MEDIUMINT" || t == "SMALLINT") return "I";
    if (t == "DOUBLE") return "R";
    if (t == "VARCHAR" || t == "CHAR") return "S";
    if (t == "TINYINT") return "B";
    if (t == "LONGTEXT" || t == "MEDIUMTEXT" || t == "BLOB") return "M";
    return {};
}

// A size only for character types: ("varchar", "50") gives "50", and ("int", "") gives "".
std::string MySqlColumnSize(const std::string& sType, const std::string& sLength) {
    const std::string t = UpperCase(Trim(sType));
    return t == "VARCHAR" || t == "CHAR" ? sLength : std::string();
}

// The class name becomes the "<class>." prefix of this provider's error lines.
TSQY_MYSQL::TSQY_MYSQL(TAppLog* oApp) : TSQY_Dictionary(oApp, "TSQY_MYSQL") {
    SetDbType("MYSQL");
}

// Runs DatabaseFini of this class level before the members go.
TSQY_MYSQL::~TSQY_MYSQL() {
    DatabaseFini();
}

// The login data name the server; a port of 0 leaves the client library's default, and a server
// name that begins with "/" is the server's socket on this machine.
sqldrv::MariaDbSettings TSQY_MYSQL::Settings() {
    sqldrv::MariaDbSettings s;
    const std::string server = Trim(DbServer());
    if (!server.empty() && server[0] == '/')
        s.unixSocket = server;
    else
        s.host = server;
    // A negative port also falls back to 0, the client library's default.
    s.port = DbPort() > 0 ? static_cast<unsigned>(DbPort()) : 0;
    s.database = DbDatabase();
    s.user = User();
    s.password = Password();
    return s;
}

// The connection is returned unopened; TSQY_Common connects it and sets up the session.
std::unique_ptr<sqldrv::Connection> TSQY_MYSQL::CreateConnection() {
    return std::make_unique<sqldrv::MariaDbConnection>(Settings());
}

std::string TSQY_MYSQL::StatementError(const std::string& sMessage, const std::string& sSQL) {
    // Only a value the server refused by its number for it; the catalogue reads that name the
    // characters leave the call's failure as it was. The same number refuses a value the column
    // cannot take for other reasons (a text in a number column): where no character of the
    // statement is one the column's character set cannot hold, it is the database's refusal.
    std::string zeichen;
    // Only a failure already classified as Charset is looked into. When no offending character is
    // found, the kind becomes Refused, and it is stored back with MerkeFehler so that Fehlschlag()
    // reports the corrected kind.
    if (TDbFehlschlag fehlschlag = Fehlschlag(); fehlschlag.eArt == TDbFailure::Charset) {
        zeichen = NichtHaltbareZeichen(sMessage, sSQL);
        if (zeichen.empty()) fehlschlag.eArt = TDbFailure::Refused;
        MerkeFehler(fehlschlag);
    }
    // For example: the server message, then " (characters ...)" when found, then "\r\nbei SQL:"
    // and the statement.
    return sMessage + zeichen + "\r\nbei SQL:" + sSQL;
}

// The server names the column ("... for column `db`.`table`.`column` at row 1", older servers
// 'column' alone); the column's character set comes from the catalogue, and each character of
// the statement outside ASCII is tried in it by the server itself.
std::string TSQY_MYSQL::TableCharsets(const std::vector<std::string>& sTables,
                                      std::vector<std::pair<std::string, std::string>>& out) {
    out.clear();
    // Without a connection this returns the connection-check text and does not query.
    if (!CheckConnection(Fn("TableCharsets")).empty()) return ErrorText();
    std::string names;
    // Names are lower-cased and quoted with vS, then joined by commas: {"Kunde","Auftrag"} gives
    // "'kunde','auftrag'".
    for (const std::string& t : sTables) names += (names.empty() ? "" : ",") + vS(LowerCase(t));
    // An empty table list gives an empty out and no error.
    if (names.empty()) return {};
    sqldrv::ResultSet rs;
    // Only columns with a character set other than utf8mb4 are read, so a table held entirely in
    // utf8mb4 yields no pair; DISTINCT gives each (table, charset) pair once.
    const std::string error = ReadCatalogue(
        "SELECT DISTINCT TABLE_NAME, CHARACTER_SET_NAME FROM information_schema.COLUMNS WHERE "
        "TABLE_SCHEMA=DATABASE() AND CHARACTER_SET_NAME IS NOT NULL AND "
        "CHARACTER_SET_NAME<>'utf8mb4' AND LOWER(TABLE_NAME) IN (" +
            names + ") ORDER BY TABLE_NAME",
        rs);
    if (!error.empty()) return ReportError(error, Fn("TableCharsets"));
    for (rs.first(); !rs.eof(); rs.next())
        out.emplace_back(VarToTextDef(rs.value(0), ""), VarToTextDef(rs.value(1), ""));
    return {};
}

std::string TSQY_MYSQL::NichtHaltbareZeichen(const std::string& sMessage, const std::string& sSQL) {
    // Every way out without a finding returns an empty text, which leaves the caller's message
    // unchanged.
    if (!Connection()) return {};
    const std::size_t at = sMessage.find("for column ");
    if (at == std::string::npos) return {};
    std::vector<std::string> names;
    // Reads up to three quoted names after "for column " (11 characters), each in backquotes or
    // single quotes and separated by dots. "`shop`.`kunde`.`name`" gives {shop, kunde, name}: the
    // last is the column and the one before it the table.
    for (std::size_t i = at + 11; i < sMessage.size() && names.size() < 3;) {
        const char q = sMessage[i];
        if (q != '`' && q != '\'') break;
        const std::size_t end = sMessage.find(q, i + 1);
        if (end == std::string::npos) break;
        names.push_back(sMessage.substr(i + 1, end - i - 1));
        i = end + 1;
        if (i < sMessage.size() && sMessage[i] == '.') ++i;
    }
    if (names.empty()) return {};
    const std::string column = names.back();
    std::string sql =
        "SELECT CHARACTER_SET_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE()"
        " AND LOWER(COLUMN_NAME)=" +
        vS(LowerCase(column));
    // With the column name alone, the column is matched in any table of the current database.
    if (names.size() >= 2)
        sql += " AND LOWER(TABLE_NAME)=" + vS(LowerCase(names[names.size() - 2]));
    sqldrv::ResultSet rs;
    if (!ReadCatalogue(sql, rs).empty() || rs.recordCount() == 0) return {};
    rs.first();
    const std::string charset = VarToTextDef(rs.value(0), "");
    // The character set is spliced unquoted into USING clauses below, so only lower-case letters,
    // digits and underscores are accepted; anything else gives no remark.
    if (charset.empty() ||
        charset.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
        return {};

    // Each character once, in the order of the statement; a few dozen are enough to name.
    std::vector<std::string> zeichen;
    // utf8::next moves i past one UTF-8 character. ASCII characters are skipped, repeats are
    // dropped, and at most 40 characters are collected.
    for (std::size_t i = 0; i < sSQL.size() && zeichen.size() < 40;) {
        const std::size_t from = i;
        const char32_t cp = utf8::next(sSQL, i);
        if (cp < 0x80) continue;
        const std::string c = sSQL.substr(from, i - from);
        if (std::find(zeichen.begin(), zeichen.end(), c) == zeichen.end()) zeichen.push_back(c);
    }
    if (zeichen.empty()) return {};
    // For each character there is one column zK: its hex literal in utf8mb4 is converted into the
    // column's character set and back, then compared byte for byte with itself. True means the
    // round trip kept the character.
    std::string probe = "SELECT ";
    for (std::size_t k = 0; k < zeichen.size(); ++k) {
        std::string hex;
        for (unsigned char b : zeichen[k]) {
            static const char* const kHex = "0123456789ABCDEF";
            hex += kHex[b >> 4];
            hex += kHex[b & 15];
        }
        const std::string lit = "_utf8mb4 X'" + hex + "'";
        probe += std::string(k ? "," : "") + "CONVERT(CONVERT(" + lit + " USING " + charset +
                 ") USING utf8mb4)=" + lit + " COLLATE utf8mb4_bin AS z" + std::to_string(k);
    }
    sqldrv::ResultSet geht;
    if (!ReadCatalogue(probe, geht).empty() || geht.recordCount() == 0) return {};
    geht.first();
    std::string fehlen;
    // Characters whose column came back false are listed, separated by blanks.
    for (std::size_t k = 0; k < zeichen.size(); ++k)
        if (!geht.value(static_cast<int>(k)).asBoolean())
            fehlen += (fehlen.empty() ? "" : " ") + zeichen[k];
    // When every character survives, the result is empty, so StatementError turns the failure into
    // Refused.
    if (fehlen.empty()) return {};
    return " (characters the column's character set " + charset + " cannot hold: " + fehlen + ")";
}

// Clears ErrorText first, so an earlier error is not returned. The text is formatted with the unit
// and sFunction and set as ErrorText, but not passed to ReportError.
std::string TSQY_MYSQL::CheckConnection(const std::string& sFunction) {
    SetErrorText("");
    if (!Connection())
        SetErrorText(LogFormat("Connection-Pointer nicht gesetzt.", UnitName(), sFunction));
    return ErrorText();
}

int TSQY_MYSQL::RecordCount() {
    // Zero when there is no query object or its cursor is not open.
    return Cursor() && QueryIsOpen() ? Cursor()->recordCount() : 0;
}

std::string TSQY_MYSQL::SQL() {
    return Cursor() ? QuerySQL() : std::string();
}

std::string TSQY_MYSQL::ConnectionLink(sqldrv::Connection* oConnection) {
    SetErrorText("");
    // Only a MariaDbConnection is accepted; any other kind is reported with the platform's
    // typecast refusal. The linked connection gets this provider's settings and is closed and
    // reopened, so it runs with this provider's login data; the open's error is reported, and is
    // empty on success.
    auto* link = dynamic_cast<sqldrv::MariaDbConnection*>(oConnection);
    if (!link) return ReportError(kInvalidCast, Fn("ConnectionLink"));
    UseConnection(link);
    link->setSettings(Settings());
    link->close();
    return ReportError(link->open(), Fn("ConnectionLink"));
}

std::string TSQY_MYSQL::QueryLink(sqldrv::ResultSet* oQuery) {
    // QueryActivate later runs its statement into this query and makes it the cursor.
    SetLinkedQuery(oQuery);
    return {};
}

std::string TSQY_MYSQL::QueryUnLink() {
    // Deactivating is what stops a linked query from being the cursor.
    return QueryDeActivate();
}

std::string TSQY_MYSQL::Execute(const std::string& p_sSQL) {
    // Checked here because TSQY_Common::Execute is reached only with a connection.
    std::string error = CheckConnection(Fn("Execute"));
    if (!error.empty()) return error;
    return TSQY_Common::Execute(p_sSQL);
}

std::string TSQY_MYSQL::ExecuteScript(const std::string& p_sSQL) {
    std::string error = CheckConnection(Fn("Execute"));
    if (!error.empty()) return error;
    // A script counts as a write: after a drop it runs again only when it cannot have run.
    error = MitVerbindung(Zugriff::Schreiben, [&] { return Connection()->executeScript(p_sSQL); });
    // The script's failure is reported under "Execute", in the same form as a single statement's.
    if (!error.empty()) return ReportError(StatementError(error, p_sSQL), Fn("Execute"));
    return {};
}

std::string TSQY_MYSQL::Truncate(const std::string& Tablename) {
    // Tablename is inserted as given, without quoting; Execute's error text is reported under
    // Truncate.
    return ReportError(Execute("TRUNCATE TABLE " + Tablename), Fn("Truncate"));
}

std::string TSQY_MYSQL::QueryOpen(const std::string& p_sSQL) {
    // Without a query object, the statement is still named in the reported error.
    if (!Cursor()) {
        SetErrorText("");
        return ReportError(StatementError("Pointer nicht gesetzt.", p_sSQL), Fn("QueryOpen"));
    }
    return TSQY_Common::QueryOpen(p_sSQL);
}

std::string TSQY_MYSQL::EnableControls() {
    // Only the guard: controls need nothing else on this back end.
    std::string g = Guard("EnableControls");
    if (!g.empty()) return g;
    SetErrorText("");
    return {};
}

std::string TSQY_MYSQL::DisableControls() {
    std::string g = Guard("DisableControls");
    if (!g.empty()) return g;
    SetErrorText("");
    return {};
}

// These start with a clean ErrorText, so that their result is the error of the call alone.
#define VQ_MYSQL_CURSOR(op)         \
    std::string TSQY_MYSQL::op() {  \
        std::string g = Guard(#op); \
        if (!g.empty()) return g;   \
        SetErrorText("");           \
        TSQY_Common::op();          \
        return ErrorText();         \
    }
// Expands to First, Last, Prev, Edit and Delete. The base method's returned text is ignored; its
// error reaches the caller through ErrorText.
VQ_MYSQL_CURSOR(First)
VQ_MYSQL_CURSOR(Last)
VQ_MYSQL_CURSOR(Prev)
VQ_MYSQL_CURSOR(Edit)
VQ_MYSQL_CURSOR(Delete)
#undef VQ_MYSQL_CURSOR

std::string TSQY_MYSQL::ApplyUpdates() {
    // Cached changes are written with this dialect's literals; errors are named under
    // ApplyUpdates.
    return ApplyCachedUpdates("ApplyUpdates");
}

// --- catalogue --------------------------------------------------------------------------------

void TSQY_MYSQL::TableInit() {
    // The list is created and emptied even without a connection, so TableCount then sees zero
    // tables.
    if (!m_SLTables) m_SLTables = std::make_unique<std::vector<std::string>>();
    m_SLTables->clear();
    if (!CheckConnection(Fn("TableInit")).empty()) return;
    TSQY_Common::TableInit();
}

void TSQY_MYSQL::FieldInit(const std::string& sName) {
    // Set before FieldFini, because CatalogueIndexesChanged reads the indexes of m_sTable again.
    m_sTable = sName;
    FieldFini();
    m_SLFields = std::make_unique<std::vector<std::string>>();
    m_SLFieldx = std::make_unique<std::vector<std::string>>();
    // Table and database are matched without regard to case. Ordering by ORDINAL_POSITION keeps
    // index i of m_SLFields and m_SLFieldx on the same column.
    const std::string sql =
        "SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH"
        " FROM information_schema.COLUMNS"
        " WHERE (UCASE(TABLE_NAME) = " +
        vS(UpperCase(Trim(sName))) +
        ")"
        " AND (UCASE(TABLE_SCHEMA)=" +
        vS(UpperCase(Trim(DbDatabase()))) +
        ")"
        " ORDER BY TABLE_NAME,ORDINAL_POSITION";
    sqldrv::ResultSet rs;
    std::string error = ReadCatalogue(sql, rs);
    // A failed read leaves both lists allocated but empty.
    if (!error.empty()) {
        ReportError(StatementError(error, sql), Fn("FieldInit"));
        return;
    }
    for (rs.first(); !rs.eof(); rs.next()) {
        const std::string name = columnText(rs, "COLUMN_NAME");
        const std::string type = columnText(rs, "DATA_TYPE");
        const std::string length = columnText(rs, "CHARACTER_MAXIMUM_LENGTH");
        m_SLFields->push_back(name);
        // A VARCHAR(40) column "name" gives "~name~S~40~", and an INT column "id" gives "~id~I~~".
        m_SLFieldx->push_back("~" + name + "~" + MySqlColumnLetter(type, length) + "~" +
                              MySqlColumnSize(type, length) + "~");
    }
}

// One line per key column: the primary key under its constraint name, every other key column
// under its own name (information_schema names no other index here).
void TSQY_MYSQL::IndexInit(const std::string& sName) {
    m_sTable = sName;
    IndexFini();
    m_SLIndex = std::make_unique<std::vector<std::string>>();
    const std::string t = vS(UpperCase(Trim(sName)));
    const std::string s = vS(UpperCase(Trim(DbDatabase())));
    std::string sql =
        "SELECT a.table_name,a.constraint_name,b.column_name,a.constraint_type"
        " FROM information_schema.TABLE_CONSTRAINTS a, information_schema.KEY_COLUMN_USAGE b"
        " WHERE UCASE(a.table_name)=" +
        t + " AND UCASE(a.TABLE_SCHEMA)=" + s +
        " AND a.table_name=b.TABLE_NAME AND a.TABLE_SCHEMA=b.TABLE_SCHEMA"
        " AND a.CONSTRAINT_NAME=b.CONSTRAINT_NAME AND a.CONSTRAINT_TYPE='PRIMARY KEY'";
    sqldrv::ResultSet rs;
    std::string error = ReadCatalogue(sql, rs);
    if (!error.empty()) {
        ReportError(StatementError(error, sql), Fn("IndexInit"));
        return;
    }
    // The first read serves only to find the primary key's constraint name; it is empty when the
    // table has none.
    rs.first();
    const std::string pk = rs.eof() ? std::string() : columnText(rs, "CONSTRAINT_NAME");

    sql =
        "SELECT COLUMN_NAME, COLUMN_KEY FROM information_schema.COLUMNS"
        " WHERE UCASE(table_name)=" +
        t + " AND UCASE(TABLE_SCHEMA)=" + s + " AND COLUMN_KEY != ''";
    // The second read reuses rs for the columns that carry any key.
    error = ReadCatalogue(sql, rs);
    if (!error.empty()) {
        ReportError(StatementError(error, sql), Fn("IndexInit"));
        return;
    }
    for (rs.first(); !rs.eof(); rs.next()) {
        const std::string column = columnText(rs, "COLUMN_NAME");
        const std::string key = columnText(rs, "COLUMN_KEY");
        // PRI gives P and UNI gives U; any other key, such as MUL, gives I. A composite key gives
        // one line per column, and the table is named as the caller spelled it.
        const std::string kind = key == "PRI" ? "P" : key == "UNI" ? "U" : "I";
        const std::string name = kind == "P" ? pk : column;
        // For example, "~P~kunde~PRIMARY~id~" for key column id, and "~I~kunde~plz~plz~" for an
        // indexed column plz.
        m_SLIndex->push_back("~" + kind + "~" + sName + "~" + name + "~" + column + "~");
    }
}

void TSQY_MYSQL::IndexFini() {
    // Both levels are closed: TSQY_Common's catalogue table and the dictionary's lines.
    TSQY_Common::IndexFini();
    TSQY_Dictionary::IndexFini();
}

// --- fields -----------------------------------------------------------------------------------

std::string TSQY_MYSQL::gS(const std::string& Variable, const std::string& sWert) {
    // A failed read is reported with " bei Feld:" and the column name.
    return ReadText(Variable, sWert, true, "gS");
}

int TSQY_MYSQL::gI(const std::string& Variable, int iWert) {
    std::string text = gS(Variable, "");
    // Null and read errors both fall back to iWert; TextToInt also gets iWert as its default.
    if (ErrorText().empty() && !text.empty()) return TextToInt(text, iWert);
    return iWert;
}

double TSQY_MYSQL::gR(const std::string& Variable, double rWert) {
    std::string text = gS(Variable, "");
    if (ErrorText().empty() && !text.empty()) return TextToFloat(text, rWert);
    return rWert;
}

// A column the server types as Boolean (TINYINT(1), BIT(1)) reads as text "True"/"False",
// which is no number; it is taken as the Boolean it is.
bool TSQY_MYSQL::gB(const std::string& Variable, bool bWert) {
    std::string text = gS(Variable, "");
    if (!ErrorText().empty() || text.empty()) return bWert;
    Variant v;
    if (ReadValue(Variable, v).empty() && v.kind() == Variant::Kind::Boolean) return v.asBoolean();
    // Numeric text decides: "0" gives false, "1" gives true, and text that is no number gives
    // false.
    return TextToInt(text, 0) != 0;
}

std::string TSQY_MYSQL::sR(const std::string& Variable, double rWert) {
    // A no-value double is written as Null.
    return WriteValue(Variable, IsNoValue(rWert) ? Variant::null() : Variant(rWert), "sR");
}

std::string TSQY_MYSQL::sZ(const std::string& Variable, const std::string& zWert) {
    // A failure is reported without the column name.
    return WriteValue(Variable, Variant(zWert), "sZ", false);
}

// --- literals and fragments -------------------------------------------------------------------

std::string TSQY_MYSQL::vS(const std::string& sWert) {
    return "'" + ReplaceAll(ReplaceAll(sWert, "\\", "\\\\"), "'", "''") + "'";
}

std::string TSQY_MYSQL::vB(bool bWert) {
    return bWert ? "1" : "0";
}

// A small value that is no date cannot be a 14-digit stamp; it is written as NULL, since an
// empty literal would break the statement around it.
std::string TSQY_MYSQL::vD(TDateTime dWert) {
    // 0 gives "00000000000000"; values up to kNoDateBound give NULL; anything above gives the
    // 14-digit stamp.
    if (dWert < 0.001) return "00000000000000";
    if (dWert <= kNoDateBound) return "NULL";
    return DateToStamp(dWert);
}

std::string TSQY_MYSQL::tS_Length(int iLen) {
    return "VARCHAR(" + std::to_string(iLen) + ")";
}

std::string TSQY_MYSQL::fUpperWithParam(const std::string& VarName) {
    return "UPPER(" + Trim(VarName) + ")";
}

// BINARY compares the bytes: no collation folds letter case or pads trailing blanks. The column
// is converted to the connection's utf8mb4 first, the form the literal arrives in, so that a
// column of another character set (latin1 on older servers) compares its characters, not its
// bytes.
std::string TSQY_MYSQL::fTextGleich(const std::string& VarName, const std::string& sWert) {
    const std::string col = Trim(VarName);
    const std::string eq = "(BINARY CONVERT(" + col + " USING utf8mb4)=" + vS(sWert) + ")";
    // An empty sWert also matches NULL: ("name", "") gives "(name IS NULL OR (BINARY CONVERT(name
    // USING utf8mb4)=''))".
    return sWert.empty() ? "(" + col + " IS NULL OR " + eq + ")" : eq;
}

std::string TSQY_MYSQL::fZeilen(const std::string& sAlias, const std::vector<std::string>& sSpalten,
                                const std::vector<std::vector<std::string>>& zeilen) {
    const auto* c = dynamic_cast<const sqldrv::MariaDbConnection*>(Connection());
    // The VALUES form is used only on MariaDB with a version number of 100303 or above, and only
    // for at least two rows; otherwise the dictionary's form is built.
    const bool werte = c && c->dialect().mariaDb && c->dialect().version >= 100303;
    if (!werte || zeilen.size() < 2) return TSQY_Dictionary::fZeilen(sAlias, sSpalten, zeilen);
    std::string out = "(SELECT ";
    // The first row names the columns and the rest follow as VALUES: rows {1,'a'} and {2,'b'} with
    // columns id and t give "(SELECT 1 AS id,'a' AS t UNION ALL VALUES (2,'b')) AS x". Values
    // beyond sSpalten stay unnamed.
    for (std::size_t i = 0; i < zeilen[0].size(); ++i)
        out += (i ? "," : "") + zeilen[0][i] + (i < sSpalten.size() ? " AS " + sSpalten[i] : "");
    for (std::size_t z = 1; z < zeilen.size(); ++z) {
        out += z == 1 ? " UNION ALL VALUES (" : ",(";
        for (std::size_t i = 0; i < zeilen[z].size(); ++i) out += (i ? "," : "") + zeilen[z][i];
        out += ")";
    }
    return out + ") AS " + sAlias;
}

std::string TSQY_MYSQL::fConCat(const std::string& s1, const std::string& s2, const std::string& s3,
                                const std::string& s4, const std::string& s5,
                                const std::string& s6) {
    // s1 and s2 always take part, while s3 to s6 take part only when non-empty:
    // ("a","b","","c","","") gives "CONCAT(a,b,c)".
    std::string out = "CONCAT(" + s1 + "," + s2;
    for (const std::string* s : {&s3, &s4, &s5, &s6})
        if (!s->empty()) out += "," + *s;
    return out + ")";
}

}  // namespace vq
