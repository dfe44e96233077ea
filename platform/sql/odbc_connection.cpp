/*
 * Implements the program's Connection over ODBC: open() makes an environment and a connection
 * handle from the settings' connection string, and each call then takes a fresh Statement handle
 * that is freed when the call returns. Results are read whole: describe() types each column by the
 * SQL type the driver reports and picks how readValue() fetches it, so that readResult() can build
 * a ResultSet of typed values. Scripts are cut into statements by splitStatements(), which knows
 * literals, quoted names, comments and, for PL/SQL, blocks ended by a "/" line. The catalogue
 * calls go through SQLTables, SQLColumns, SQLPrimaryKeys and SQLStatistics, and transactions
 * switch autocommit off and back on. Every public call runs inside told(), which turns the
 * thread-local tKind that diagnostics() sets into lastFailure(); open() must come before any other
 * call.
 */
#include "odbc_connection.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdint>
#include <functional>
#include <limits>

#include "DateTime.h"
#include "GermanFormat.h"
#include "Utf8.h"

namespace sqldrv {
namespace {

using FT = vq::TFieldType;

// Text columns longer than this (or of no stated length, such as VARCHAR(MAX)) are memos.
constexpr SQLULEN kLongestString = 65535;
// Long values are read in pieces of this size.
constexpr std::size_t kPiece = 64 * 1024;
// SQL Server's own time and time-zone types, reported by its drivers.
constexpr SQLSMALLINT kSsTime2 = -154;
constexpr SQLSMALLINT kSsTimestampOffset = -155;

// How a column's values are fetched.
enum class Fetch { Integer, Real, Decimal, Bit, Timestamp, Time, Text, Binary };

// Pairs the column as the program types it with the way readValue() fetches its values;
// readResult() keeps one per result column, in order.
struct ResultColumn {
    Column column;
    Fetch fetch = Fetch::Text;
};

// The column as the driver describes it (name, SQL type, column size, decimal digits).
ResultColumn describe(const std::string& name, SQLSMALLINT type, SQLULEN size, SQLSMALLINT scale) {
    // Starts as an unknown type fetched as text, so any driver type not named below (intervals,
    // for instance) arrives as the driver's text form of the value.
    ResultColumn c{{name, FT::ftUnknown, 0}, Fetch::Text};
    switch (type) {
        case SQL_BIT:
            c.column.type = FT::ftBoolean;
            c.fetch = Fetch::Bit;
            break;
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
            c.column.type = FT::ftInteger;
            c.fetch = Fetch::Integer;
            break;
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
            c.column.type = FT::ftFloat;
            c.fetch = Fetch::Real;
            break;
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            // For example, DECIMAL(10,2) (scale 2) is typed float and NUMERIC(18,0) is typed
            // integer. Both are fetched as text and turned into numbers by decimalValue(), not by
            // the driver's own conversion.
            c.column.type = scale > 0 ? FT::ftFloat : FT::ftInteger;
            c.fetch = Fetch::Decimal;
            break;
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
            // VARCHAR(100) becomes a string of 100 characters; VARCHAR(70000), or a column the
            // driver reports with size 0, becomes a memo.
            if (size > 0 && size <= kLongestString) {
                c.column.type = FT::ftString;
                c.column.size = static_cast<int>(size);
            } else {
                c.column.type = FT::ftMemo;
            }
            break;
        case SQL_LONGVARCHAR:
        case SQL_WLONGVARCHAR:
            c.column.type = FT::ftMemo;
            break;
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIMESTAMP:
        // Dates and timestamps, including the ODBC 2 codes, are all read through a timestamp
        // struct, so a DATE value reads as midnight of its day.
        case SQL_DATETIME:
        case SQL_TIMESTAMP:
        case kSsTimestampOffset:
            c.column.type = FT::ftDateTime;
            c.fetch = Fetch::Timestamp;
            break;
        case SQL_TYPE_TIME:
        case SQL_TIME:
        // A time comes back as a fraction of a day with no date part.
        case kSsTime2:
            c.column.type = FT::ftDateTime;
            c.fetch = Fetch::Time;
            break;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            c.column.type = FT::ftBlob;
            c.fetch = Fetch::Binary;
            break;
        // Typed as a GUID but fetched by the default Text path, so the value is the driver's text
        // form of it.
        case SQL_GUID:
            c.column.type = FT::ftGuid;
            break;
        default:
            break;
    }
    return c;
}

// The kind of the failure diagnostics() read last on this thread, by its first record's
// SQLSTATE; the public calls hand it on as lastFailure() (OdbcConnection::told).
thread_local Connection::Failure tKind = Connection::Failure::None;

// The exact states must be tested before the "08" prefix; otherwise 08001 and 08004 would count as
// Lost. For example, "08S01" gives Lost, "HYT00" gives NoAnswer, and "42S02" falls through to
// Refused.
Connection::Failure kindOf(const std::string& state) {
    using F = Connection::Failure;
    if (state == "40001") return F::Deadlock;
    if (state == "HYT00" || state == "HYT01") return F::NoAnswer;
    if (state == "28000" || state == "08004") return F::LoginRefused;
    if (state == "08001") return F::Unreachable;
    if (state.rfind("08", 0) == 0) return F::Lost;
    return F::Refused;
}

// The texts of the diagnostic records of a handle, joined by a blank.
std::string diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::string out;
    // Set before any record is read, so a handle that yields no record at all still counts as a
    // failure ("Unknown ODBC error.") and not as None.
    tKind = Connection::Failure::Refused;
    for (SQLSMALLINT record = 1;; ++record) {
        // Five characters of SQLSTATE and its closing NUL.
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        std::string message(1024, '\0');
        SQLSMALLINT length = 0;
        SQLRETURN r = SQLGetDiagRec(handleType, handle, record, state, &native,
                                    reinterpret_cast<SQLCHAR*>(message.data()),
                                    static_cast<SQLSMALLINT>(message.size()), &length);
        if (!SQL_SUCCEEDED(r)) break;
        // Only the first record decides the kind; later records only add their text.
        if (record == 1) tKind = kindOf(reinterpret_cast<const char*>(state));
        // length is the message's full length. When it does not fit with its NUL, the record is
        // read again into a buffer of length + 1: a 1500-character message first arrives cut to
        // 1023 characters, then whole in a buffer of 1501.
        if (length >= static_cast<SQLSMALLINT>(message.size())) {
            message.assign(static_cast<std::size_t>(length) + 1, '\0');
            r = SQLGetDiagRec(handleType, handle, record, state, &native,
                              reinterpret_cast<SQLCHAR*>(message.data()),
                              static_cast<SQLSMALLINT>(message.size()), &length);
            if (!SQL_SUCCEEDED(r)) break;
        }
        // The min keeps the resize inside the buffer if a driver reports more than it wrote.
        message.resize(std::min<std::size_t>(static_cast<std::size_t>(length), message.size()));
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
            message.pop_back();
        // Drivers repeat a message for each attempt they make; it is given once.
        if (message.empty() || out.find(message) != std::string::npos) continue;
        if (!out.empty()) out += ' ';
        out += message;
    }
    return out.empty() ? std::string("Unknown ODBC error.") : out;
}

// A statement handle that is freed with the object.
class Statement {
public:
    // When no statement handle can be made, the error comes from the connection handle, and h_
    // stays null; callers check handle() and return allocError().
    explicit Statement(SQLHDBC dbc) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h_))) {
            error_ = diagnostics(SQL_HANDLE_DBC, dbc);
            h_ = SQL_NULL_HSTMT;
            return;
        }
        // The dialects above use no ODBC escape clauses; nothing in a statement is rewritten.
        SQLSetStmtAttr(h_, SQL_ATTR_NOSCAN, reinterpret_cast<SQLPOINTER>(SQL_NOSCAN_ON), 0);
    }
    // Freeing the handle also closes its cursor, so every return path of run() and of the
    // catalogue calls gives the handle back.
    ~Statement() {
        if (h_ != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, h_);
    }
    // Copying is refused because two copies would free the same handle.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    SQLHSTMT handle() const { return h_; }
    const std::string& allocError() const { return error_; }
    // Reads the handle's diagnostics at the moment of the call, and sets tKind as it does, so it
    // has to be called before the handle is used again.
    std::string error() const { return diagnostics(SQL_HANDLE_STMT, h_); }

private:
    SQLHSTMT h_ = SQL_NULL_HSTMT;
    std::string error_;
};

// A long value read in pieces (text without its closing NUL, or bytes); false on an error.
bool readLong(SQLHSTMT h, SQLUSMALLINT col, SQLSMALLINT cType, std::string& out, bool& isNull) {
    out.clear();
    isNull = false;
    std::string buffer(kPiece, '\0');
    // For SQL_C_CHAR the driver writes a NUL into the last byte of each full piece, so a piece
    // holds kPiece - 1 characters; binary pieces use the whole buffer. A 100000-character text
    // arrives as 65535 characters, then 34465.
    const std::size_t room = cType == SQL_C_CHAR ? kPiece - 1 : kPiece;
    for (;;) {
        SQLLEN indicator = 0;
        SQLRETURN r = SQLGetData(h, col, cType, buffer.data(), static_cast<SQLLEN>(buffer.size()),
                                 &indicator);
        // No data left to read: out holds whatever was gathered.
        if (r == SQL_NO_DATA) return true;
        if (!SQL_SUCCEEDED(r)) return false;
        if (indicator == SQL_NULL_DATA) {
            isNull = true;
            return true;
        }
        // There is more to read only when the value was cut (SQL_SUCCESS_WITH_INFO) and its length
        // is unknown or exceeds this piece. Otherwise indicator is the length of this last piece.
        const bool more = r == SQL_SUCCESS_WITH_INFO &&
                          (indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > room);
        // A piece that came with info but fits (the info being about something else) is the last
        // one.
        out.append(buffer.data(), more ? room : static_cast<std::size_t>(indicator));
        if (!more) return true;
    }
}

// A decimal text ("12", "-3.50", "1E5"; a decimal comma is read as point) as number.
vq::Variant decimalValue(std::string text) {
    // "12" becomes the integer 12, and "-3.50" becomes the double -3.5. "99999999999999999999"
    // overflows from_chars and falls through to be parsed as a double, and a text neither parse
    // accepts is kept as a string.
    text = vq::utf8::trim(text);
    if (text.find_first_of(".,eE") == std::string::npos) {
        std::int64_t n = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (ec == std::errc() && end == text.data() + text.size()) return vq::Variant(n);
    }
    for (char& c : text)
        if (c == ',') c = '.';
    double r = 0;
    if (vq::ParseRealDot(text, r)) return vq::Variant(r);
    return vq::Variant(text);
}

// One value of the current row; false (with the driver's error) when it cannot be read.
bool readValue(SQLHSTMT h, SQLUSMALLINT col, Fetch fetch, vq::Variant& out) {
    // The fixed-size cases read the value in one SQLGetData call and set out at once. The checks
    // after the switch then report a failure, or replace out with Null when the indicator says so.
    SQLLEN indicator = 0;
    SQLRETURN r = SQL_SUCCESS;
    switch (fetch) {
        case Fetch::Integer: {
            SQLBIGINT n = 0;
            r = SQLGetData(h, col, SQL_C_SBIGINT, &n, sizeof n, &indicator);
            out = vq::Variant(static_cast<std::int64_t>(n));
            break;
        }
        case Fetch::Real: {
            SQLDOUBLE d = 0;
            r = SQLGetData(h, col, SQL_C_DOUBLE, &d, sizeof d, &indicator);
            out = vq::Variant(static_cast<double>(d));
            break;
        }
        case Fetch::Bit: {
            unsigned char b = 0;
            r = SQLGetData(h, col, SQL_C_BIT, &b, sizeof b, &indicator);
            out = vq::Variant(b != 0);
            break;
        }
        case Fetch::Timestamp: {
            SQL_TIMESTAMP_STRUCT t{};
            r = SQLGetData(h, col, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &indicator);
            // Checked here already, because the struct of a failed or Null read must not reach
            // TryEncodeDateTime; break leaves the verdict to the checks below.
            if (!SQL_SUCCEEDED(r) || indicator == SQL_NULL_DATA) break;
            vq::DateParts p{t.year,
                            t.month,
                            t.day,
                            t.hour,
                            t.minute,
                            t.second,
                            static_cast<int>(t.fraction / 1000000)};
            vq::TDateTime d = 0;
            // A zero date (0000-00-00) is no date.
            out = t.year == 0 || !vq::TryEncodeDateTime(p, d) ? vq::Variant::null()
                                                              : vq::Variant::fromDateTime(d);
            break;
        }
        case Fetch::Time: {
            SQL_TIME_STRUCT t{};
            r = SQLGetData(h, col, SQL_C_TYPE_TIME, &t, sizeof t, &indicator);
            // For example, 06:00:00 becomes 0.25. SQL_TIME_STRUCT carries no fraction, so
            // fractional seconds are not kept.
            out = vq::Variant::fromDateTime((t.hour * 3600.0 + t.minute * 60 + t.second) / 86400.0);
            break;
        }
        case Fetch::Decimal:
        case Fetch::Text:
        case Fetch::Binary: {
            std::string text;
            bool isNull = false;
            // Decimals and text are read as characters, and binary values as raw bytes held in a
            // string.
            if (!readLong(h, col, fetch == Fetch::Binary ? SQL_C_BINARY : SQL_C_CHAR, text, isNull))
                return false;
            if (isNull)
                out = vq::Variant::null();
            else
                out = fetch == Fetch::Decimal ? decimalValue(text) : vq::Variant(std::move(text));
            // Returns here and skips the checks below, since readLong() has already reported Null
            // through isNull.
            return true;
        }
    }
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA) return false;
    if (indicator == SQL_NULL_DATA) out = vq::Variant::null();
    return true;
}

// The rows of the statement's current result, read whole; the driver's error or empty.
std::string readResult(const Statement& st, ResultSet& out) {
    SQLHSTMT h = st.handle();
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(h, &count))) return st.error();
    std::vector<ResultColumn> described;
    for (SQLUSMALLINT i = 1; i <= count; ++i) {
        // Names are read into 512 bytes; nameLength is the full length, so the resize below cuts a
        // longer name to 511 characters.
        std::string name(512, '\0');
        SQLSMALLINT nameLength = 0, type = 0, scale = 0, nullable = 0;
        SQLULEN size = 0;
        if (!SQL_SUCCEEDED(SQLDescribeCol(h, i, reinterpret_cast<SQLCHAR*>(name.data()),
                                          static_cast<SQLSMALLINT>(name.size()), &nameLength, &type,
                                          &size, &scale, &nullable)))
            return st.error();
        name.resize(std::min<std::size_t>(static_cast<std::size_t>(nameLength), name.size() - 1));
        described.push_back(describe(name, type, size, scale));
    }
    std::vector<std::vector<vq::Variant>> rows;
    for (;;) {
        // Every row is fetched into memory before the call returns; no limit on the number of rows
        // is applied.
        SQLRETURN r = SQLFetch(h);
        if (r == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(r)) return st.error();
        auto& row = rows.emplace_back();
        row.reserve(described.size());
        for (SQLUSMALLINT i = 1; i <= count; ++i) {
            vq::Variant v;
            // One value that cannot be read ends the whole read with the driver's error.
            if (!readValue(h, i, described[i - 1].fetch, v)) return st.error();
            row.push_back(std::move(v));
        }
    }
    std::vector<Column> columns;
    for (auto& c : described) columns.push_back(std::move(c.column));
    // out is replaced only after every row has been read, so a failure leaves out as the caller
    // had it.
    out = ResultSet(std::move(columns), std::move(rows));
    return {};
}

// Reads the remaining results of a statement (row counts of a batch, further result sets), so
// that an error in a later part of the batch is not lost.
std::string drain(const Statement& st) {
    for (;;) {
        // Each SQLMoreResults moves to the next result of the batch; rows of a further result set
        // are skipped unread.
        SQLRETURN r = SQLMoreResults(st.handle());
        if (r == SQL_NO_DATA) return {};
        if (!SQL_SUCCEEDED(r)) return st.error();
    }
}

// The ODBC calls take non-const SQLCHAR pointers even for their input strings.
SQLCHAR* text(const std::string& s) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.data()));
}

// Letters, digits, "_", "$" and "#" make up a word, as in names such as sys$x or #temp.
bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}

// The end of a literal, quoted name or comment that starts at i; i itself when none starts there.
std::size_t skipQuoted(const std::string& s, std::size_t i) {
    // Quotes close with the same character, and a doubled closer continues the literal ('It''s' is
    // one literal). A bracketed name closes at its first "]". An unclosed literal or comment runs
    // to the end of the text.
    const std::size_t n = s.size();
    const char c = s[i];
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
        const char close = c == '[' ? ']' : c;
        std::size_t j = i + 1;
        while (j < n) {
            if (s[j] == close) {
                if (j + 1 < n && s[j + 1] == close && c != '[') {
                    j += 2;
                    continue;
                }
                break;
            }
            ++j;
        }
        return j < n ? j + 1 : n;
    }
    if (c == '-' && i + 1 < n && s[i + 1] == '-') {
        std::size_t j = s.find('\n', i);
        // Returns the position of the newline itself, so the caller still sees it (blockEnd()
        // counts lines by it).
        return j == std::string::npos ? n : j;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '*') {
        std::size_t j = s.find("*/", i + 2);
        return j == std::string::npos ? n : j + 2;
    }
    return i;
}

// The upper-cased words at the start of a statement (up to count of them).
std::vector<std::string> leadingWords(const std::string& s, std::size_t i, int count) {
    // Blanks and comments are skipped, and the scan stops at the first character that cannot start
    // a word, such as "(" or a quote. "CREATE OR REPLACE PROCEDURE p(...)" gives CREATE, OR,
    // REPLACE, PROCEDURE, P.
    std::vector<std::string> words;
    const std::size_t n = s.size();
    while (i < n && static_cast<int>(words.size()) < count) {
        if (std::isspace(static_cast<unsigned char>(s[i]))) {
            ++i;
            continue;
        }
        std::size_t skipped = skipQuoted(s, i);
        // Only comments are skipped here; a literal or quoted name ends the scan at the test
        // below.
        if (skipped != i && (s[i] == '-' || s[i] == '/')) {
            i = skipped;
            continue;
        }
        if (!isWordChar(s[i])) break;
        std::size_t j = i;
        while (j < n && isWordChar(s[j])) ++j;
        words.push_back(vq::utf8::toUpper(s.substr(i, j - i)));
        i = j;
    }
    return words;
}

// A PL/SQL block begins at i: DECLARE, BEGIN, or CREATE [OR REPLACE] [NON]EDITIONABLE of a
// stored program.
bool blockStarts(const std::string& s, std::size_t i) {
    // Five words cover the longest opening, CREATE OR REPLACE NONEDITIONABLE PROCEDURE. "CREATE
    // TABLE t" gives false, and "CREATE OR REPLACE PACKAGE BODY x" gives true.
    auto w = leadingWords(s, i, 5);
    if (w.empty()) return false;
    if (w[0] == "DECLARE" || w[0] == "BEGIN") return true;
    if (w[0] != "CREATE") return false;
    std::size_t k = 1;
    if (k + 1 < w.size() && w[k] == "OR" && w[k + 1] == "REPLACE") k += 2;
    if (k < w.size() && (w[k] == "EDITIONABLE" || w[k] == "NONEDITIONABLE")) ++k;
    if (k >= w.size()) return false;
    return w[k] == "PROCEDURE" || w[k] == "FUNCTION" || w[k] == "PACKAGE" || w[k] == "TRIGGER" ||
           w[k] == "TYPE";
}

// Where a block that starts at i ends: the start of a line holding only "/" (with the position
// after that line in next), or the end of the text.
std::size_t blockEnd(const std::string& s, std::size_t i, std::size_t& next) {
    const std::size_t n = s.size();
    std::size_t lineStart = i;
    while (i < n) {
        std::size_t skipped = skipQuoted(s, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        if (s[i] == '\n') {
            lineStart = i + 1;
            ++i;
            continue;
        }
        if (s[i] == '/') {
            std::string before =
                vq::utf8::trim(std::string_view(s).substr(lineStart, i - lineStart));
            std::size_t eol = s.find('\n', i);
            if (eol == std::string::npos) eol = n;
            std::string after = vq::utf8::trim(std::string_view(s).substr(i + 1, eol - i - 1));
            if (before.empty() && after.empty() && lineStart > 0) {
                // next is the newline after the "/" line (or the end of the text), so
                // splitStatements() goes on after it and the "/" itself belongs to no statement.
                next = eol;
                return lineStart;
            }
        }
        ++i;
    }
    // Without a "/" line the block runs to the end, and whatever follows in the text becomes part
    // of it.
    next = n;
    return n;
}

// The statement as one call sends it: trimmed, without a closing ";" unless it is a block.
std::string single(const std::string& sql, OdbcScript kind) {
    std::string s = vq::utf8::trim(sql);
    // A PL/SQL block keeps its closing ";" after END, which belongs to the block's syntax.
    if (kind == OdbcScript::PlSql && blockStarts(s, 0)) return s;
    // Trailing semicolons and blanks go, so "DELETE FROM t;; " is sent as "DELETE FROM t".
    while (!s.empty() && (s.back() == ';' || std::isspace(static_cast<unsigned char>(s.back()))))
        s.pop_back();
    return s;
}

// The catalogue's search patterns read "_" and "%" as wildcards; a table name is escaped.
std::string patternOf(SQLHDBC dbc, const std::string& name) {
    char escape[8] = {};
    SQLSMALLINT length = 0;
    // When the driver names no escape of exactly one character, the name goes unescaped;
    // columnsOf() then drops the rows of other tables that the wildcards match.
    if (!SQL_SUCCEEDED(
            SQLGetInfo(dbc, SQL_SEARCH_PATTERN_ESCAPE, escape, sizeof escape, &length)) ||
        length != 1)
        return name;
    std::string out;
    for (char c : name) {
        // With "\" as the escape, "my_table" becomes "my\_table"; the escape character itself is
        // doubled too.
        if (c == '_' || c == '%' || c == escape[0]) out += escape[0];
        out += c;
    }
    return out;
}

// The connection's current catalog (the database of a server), empty when the driver has none.
std::string currentCatalog(SQLHDBC dbc) {
    std::string name(512, '\0');
    SQLINTEGER length = 0;
    if (!SQL_SUCCEEDED(SQLGetConnectAttr(dbc, SQL_ATTR_CURRENT_CATALOG, name.data(),
                                         static_cast<SQLINTEGER>(name.size()), &length)) ||
        length <= 0)
        return {};
    // The clamp leaves room for the NUL and covers a driver that reports a longer length than the
    // buffer holds.
    name.resize(std::min<std::size_t>(static_cast<std::size_t>(length), name.size() - 1));
    return name;
}

// A name argument of a catalogue function; an empty one is left out (null).
struct NameArg {
    explicit NameArg(std::string n) : name(std::move(n)) {}
    // An empty name is passed as a null pointer with length 0, which leaves that part of the
    // catalogue call open.
    SQLCHAR* data() const { return name.empty() ? nullptr : text(name); }
    SQLSMALLINT size() const { return static_cast<SQLSMALLINT>(name.size()); }
    std::string name;
};

// Null and empty values both come back as an empty string.
std::string textAt(const ResultSet& rs, int col) {
    vq::Variant v = rs.value(col);
    return v.isNull() || v.isEmpty() ? std::string() : v.asText();
}

}  // namespace

// The value is put in braces and each "}" is doubled, so ";" or "=" inside it do not end the
// attribute: key PWD with value a}b;c gives PWD={a}}b;c};.
std::string odbcAttribute(const std::string& key, const std::string& value) {
    std::string out = key + "={";
    for (char c : value) {
        out += c;
        if (c == '}') out += '}';
    }
    return out + "};";
}

// True when the value holds no "}", so it goes into braces unchanged.
bool odbcValuePassesSafely(const std::string& value) {
    return value.find('}') == std::string::npos;
}

OdbcConnection::OdbcConnection(OdbcSettings settings) : settings_(std::move(settings)) {}

OdbcConnection::~OdbcConnection() {
    close();
}

// tKind is cleared, the call runs, and its result becomes failure_. Empty means None; an error
// that read no diagnostics (notOpen, a length check, an exception's text) counts as Refused;
// otherwise the kind is that of the last diagnostics read. Clearing tKind afterwards keeps the
// next call on this thread from inheriting it.
std::string OdbcConnection::told(const std::function<std::string()>& fCall) {
    tKind = Failure::None;
    std::string error = fCall();
    failure_ = error.empty() ? Failure::None : tKind == Failure::None ? Failure::Refused : tKind;
    tKind = Failure::None;
    return error;
}

std::string OdbcConnection::notOpen() const {
    return "The ODBC connection is not open.";
}

std::string OdbcConnection::open() {
    return told([&]() -> std::string {
        // Already open: nothing is done, and the call succeeds.
        if (dbc_) return {};
        if (settings_.connectionString.empty()) return "No ODBC connection string.";
        // The length is passed as an SQLSMALLINT, which holds at most SHRT_MAX (32767).
        if (settings_.connectionString.size() > static_cast<std::size_t>(SHRT_MAX))
            return "The ODBC connection string is too long.";
        SQLHENV env = SQL_NULL_HENV;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
            return "The ODBC driver manager could not be initialised.";
        // ODBC 3 behaviour has to be asked for before any connection handle is made; the SQLSTATEs
        // that kindOf() reads and the SQL_TYPE_* codes that describe() reads follow it.
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLHDBC dbc = SQL_NULL_HDBC;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
            std::string error = diagnostics(SQL_HANDLE_ENV, env);
            SQLFreeHandle(SQL_HANDLE_ENV, env);
            return error;
        }
        // Zero or less leaves the driver's own login time-out.
        if (settings_.loginTimeoutSeconds > 0)
            SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                              reinterpret_cast<SQLPOINTER>(
                                  static_cast<std::intptr_t>(settings_.loginTimeoutSeconds)),
                              0);
        // The completed string the driver hands back holds the password; it is not kept.
        std::string completed(1024, '\0');
        SQLSMALLINT completedLength = 0;
        // SQL_DRIVER_NOPROMPT: no dialog is shown, and a string that lacks something the driver
        // needs fails. A completed string longer than the buffer only comes back cut, which still
        // counts as success.
        SQLRETURN r = SQLDriverConnect(dbc, nullptr, text(settings_.connectionString),
                                       static_cast<SQLSMALLINT>(settings_.connectionString.size()),
                                       reinterpret_cast<SQLCHAR*>(completed.data()),
                                       static_cast<SQLSMALLINT>(completed.size()), &completedLength,
                                       SQL_DRIVER_NOPROMPT);
        // On a failure both handles are freed, connection before environment, and dbc_ stays null.
        if (!SQL_SUCCEEDED(r)) {
            std::string error = diagnostics(SQL_HANDLE_DBC, dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
            SQLFreeHandle(SQL_HANDLE_ENV, env);
            return error;
        }
        // Autocommit is set explicitly, so each statement commits by itself until beginWrite();
        // the result of the call is not checked.
        SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                          0);
        // The handles are stored only after a successful connect, so a non-null dbc_ always comes
        // with its environment.
        env_ = env;
        dbc_ = dbc;
        return {};
    });
}

void OdbcConnection::close() {
    // The disconnect has to come before the connection handle is freed. close() can be called
    // again and does nothing then, which the destructor relies on.
    if (dbc_) {
        SQLDisconnect(static_cast<SQLHDBC>(dbc_));
        SQLFreeHandle(SQL_HANDLE_DBC, static_cast<SQLHDBC>(dbc_));
        dbc_ = nullptr;
    }
    if (env_) {
        SQLFreeHandle(SQL_HANDLE_ENV, static_cast<SQLHENV>(env_));
        env_ = nullptr;
    }
}

std::string OdbcConnection::run(const std::string& sql, ResultSet* out) {
    // Reset first, so every failure below leaves the count at -1.
    rowsAffected_ = -1;
    if (!dbc_) return notOpen();
    Statement st(static_cast<SQLHDBC>(dbc_));
    if (st.handle() == SQL_NULL_HSTMT) return st.allocError();
    // The length is passed as an SQLINTEGER.
    if (sql.size() > static_cast<std::size_t>(std::numeric_limits<SQLINTEGER>::max()))
        return "The statement is too long.";
    SQLRETURN r = SQLExecDirect(st.handle(), text(sql), static_cast<SQLINTEGER>(sql.size()));
    // A searched UPDATE or DELETE that finds no row answers SQL_NO_DATA.
    if (r == SQL_NO_DATA) {
        rowsAffected_ = 0;
        return {};
    }
    if (!SQL_SUCCEEDED(r)) return st.error();
    // The row count comes from the first result of the statement; a query leaves it at -1.
    if (!out) {
        SQLLEN count = -1;
        if (SQL_SUCCEEDED(SQLRowCount(st.handle(), &count))) rowsAffected_ = count;
    }
    if (out) {
        // The rows are those of the first result that has columns (row counts come before).
        for (;;) {
            SQLSMALLINT count = 0;
            if (!SQL_SUCCEEDED(SQLNumResultCols(st.handle(), &count))) return st.error();
            if (count > 0) {
                std::string error = readResult(st, *out);
                if (!error.empty()) return error;
                break;
            }
            r = SQLMoreResults(st.handle());
            // A batch in which no result has columns succeeds with out left as the empty ResultSet
            // that query() set.
            if (r == SQL_NO_DATA) return {};
            if (!SQL_SUCCEEDED(r)) return st.error();
        }
    }
    // After the rows are read, the remaining results are still drained, so in "SELECT ...; INSERT
    // ..." a failing INSERT is reported although out already holds the rows.
    return drain(st);
}

std::string OdbcConnection::execute(const std::string& sql) {
    return told([&]() -> std::string {
        try {
            // Exceptions (a failed allocation, for one) become the error text, so nothing throws
            // past the call.
            return run(single(sql, settings_.script), nullptr);
        } catch (const std::exception& e) {
            return e.what();
        }
    });
}

std::string OdbcConnection::executeScript(const std::string& sql) {
    return told([&]() -> std::string {
        try {
            // Checked before splitting, so even an empty script reports a closed connection.
            if (!dbc_) return notOpen();
            for (const auto& statement : splitStatements(sql, settings_.script)) {
                // Each statement is a separate round trip with its own handle; those before a
                // failure stay done (committed, unless a write is open).
                std::string error = run(statement, nullptr);
                if (!error.empty()) return error;
            }
            return {};
        } catch (const std::exception& e) {
            return e.what();
        }
    });
}

std::string OdbcConnection::query(const std::string& sql, ResultSet& out) {
    return told([&]() -> std::string {
        try {
            // Cleared first, so a failed query leaves an empty result rather than the previous
            // one.
            out = ResultSet();
            return run(single(sql, settings_.script), &out);
        } catch (const std::exception& e) {
            return e.what();
        }
    });
}

std::vector<std::string> OdbcConnection::splitStatements(const std::string& script,
                                                         OdbcScript kind) {
    std::vector<std::string> out;
    std::string current;
    // A statement is kept only if it holds more than blanks and comments, so "; ;" yields nothing.
    bool content = false;  // something other than blanks and comments
    auto finish = [&] {
        if (content) out.push_back(vq::utf8::trim(current));
        current.clear();
        content = false;
    };
    const std::size_t n = script.size();
    for (std::size_t i = 0; i < n;) {
        const char c = script[i];
        // A block is looked for only where a statement begins, so a BEGIN inside a statement is
        // not taken as one. Example: "-- note\nSELECT 1; ;SELECT 'a;b'" yields "SELECT 1" and
        // "SELECT 'a;b'".
        if (!content && kind == OdbcScript::PlSql && isWordChar(c) && blockStarts(script, i)) {
            std::size_t next = n;
            std::size_t end = blockEnd(script, i, next);
            current.append(script, i, end - i);
            content = true;
            finish();
            i = next;
            continue;
        }
        std::size_t skipped = skipQuoted(script, i);
        if (skipped != i) {
            const bool comment = c == '-' || c == '/';
            // A comment before a statement is left out: some drivers look for a second
            // statement by a ";" anywhere in the text.
            if (content || !comment) current.append(script, i, skipped - i);
            // A literal or quoted name counts as content; a comment does not.
            if (!comment) content = true;
            i = skipped;
        } else if (c == ';') {
            finish();
            ++i;
        } else {
            if (!std::isspace(static_cast<unsigned char>(c))) content = true;
            current += c;
            ++i;
        }
    }
    // A last statement without a closing ";" is kept too.
    finish();
    return out;
}

std::vector<std::string> OdbcConnection::driverNames() {
    std::vector<std::string> out;
    SQLHENV env = SQL_NULL_HENV;
    // Uses an environment of its own, so the list is available without an open connection.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return out;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLCHAR name[256] = {};
        SQLCHAR attributes[1024] = {};
        SQLSMALLINT nameLength = 0, attributesLength = 0;
        SQLRETURN r = SQLDrivers(env, direction, name, sizeof name, &nameLength, attributes,
                                 sizeof attributes, &attributesLength);
        // Any return other than success ends the list, the normal end included; names are read
        // into 256 bytes.
        if (!SQL_SUCCEEDED(r)) break;
        out.emplace_back(reinterpret_cast<const char*>(name));
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return out;
}

std::string OdbcConnection::tableNames(std::vector<std::string>& out) {
    return told([&]() -> std::string {
        out.clear();
        try {
            if (!dbc_) return notOpen();
            Statement st(static_cast<SQLHDBC>(dbc_));
            if (st.handle() == SQL_NULL_HSTMT) return st.allocError();
            // Only type TABLE is asked for, so views and system tables are left out.
            static const std::string kPercent = "%", kTable = "TABLE";
            const NameArg catalog(currentCatalog(static_cast<SQLHDBC>(dbc_)));
            const NameArg schema(settings_.catalogueSchema);
            if (!SQL_SUCCEEDED(SQLTables(st.handle(), catalog.data(), catalog.size(), schema.data(),
                                         schema.size(), text(kPercent), SQL_NTS, text(kTable),
                                         SQL_NTS)))
                return st.error();
            ResultSet rs;
            std::string error = readResult(st, rs);
            // TABLE_CAT, TABLE_SCHEM, TABLE_NAME, TABLE_TYPE, REMARKS
            for (rs.first(); error.empty() && !rs.eof(); rs.next())
                if (catalog.name.empty() || textAt(rs, 0).empty() || textAt(rs, 0) == catalog.name)
                    out.push_back(textAt(rs, 2));
            return error;
        } catch (const std::exception& e) {
            return e.what();
        }
    });
}

std::string OdbcConnection::columns(const std::string& table, std::vector<Column>& out) {
    return told([&]() -> std::string {
        // The stored name is not needed by this call and is dropped.
        TableRef stored;
        return columnsOf(table, out, stored);
    });
}

std::string OdbcConnection::columnsOf(const std::string& table, std::vector<Column>& out,
                                      TableRef& stored) {
    out.clear();
    stored = TableRef();
    try {
        if (!dbc_) return notOpen();
        Statement st(static_cast<SQLHDBC>(dbc_));
        if (st.handle() == SQL_NULL_HSTMT) return st.allocError();
        const std::string pattern = patternOf(static_cast<SQLHDBC>(dbc_), table);
        const NameArg catalog(currentCatalog(static_cast<SQLHDBC>(dbc_)));
        const NameArg schema(settings_.catalogueSchema);
        if (!SQL_SUCCEEDED(SQLColumns(st.handle(), catalog.data(), catalog.size(), schema.data(),
                                      schema.size(), text(pattern),
                                      static_cast<SQLSMALLINT>(pattern.size()), nullptr, 0)))
            return st.error();
        ResultSet rs;
        std::string error = readResult(st, rs);
        if (!error.empty()) return error;
        // TABLE_CAT, TABLE_SCHEM, TABLE_NAME, COLUMN_NAME, DATA_TYPE, TYPE_NAME, COLUMN_SIZE,
        // BUFFER_LENGTH, DECIMAL_DIGITS, ... The columns of the first table of that name only
        // (a server may hold it in more than one schema).
        bool first = true;
        for (rs.first(); !rs.eof(); rs.next()) {
            // The name is compared ignoring case, so a table that only matches the pattern's
            // wildcards is skipped.
            if (!vq::utf8::equalsNoCase(textAt(rs, 2), table)) continue;
            // The first matching row fixes catalog, schema and name; if orders exists in two
            // schemas, the one the driver lists first wins.
            if (first) stored = {textAt(rs, 0), textAt(rs, 1), textAt(rs, 2)};
            first = false;
            if (textAt(rs, 0) != stored.catalog || textAt(rs, 1) != stored.schema ||
                textAt(rs, 2) != stored.name)
                continue;
            // The positions follow the SQLColumns layout: DATA_TYPE is 4, COLUMN_SIZE 6 and
            // DECIMAL_DIGITS 8. A null or negative size becomes 0, which makes a text column a
            // memo.
            const auto type = static_cast<SQLSMALLINT>(rs.value(4).asInteger());
            const auto size =
                static_cast<SQLULEN>(std::max<std::int64_t>(rs.value(6).asInteger(), 0));
            const auto scale = static_cast<SQLSMALLINT>(rs.value(8).asInteger());
            out.push_back(describe(textAt(rs, 3), type, size, scale).column);
        }
        // No column found means no such table.
        if (out.empty()) return "Table '" + table + "' not found.";
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string OdbcConnection::indexes(const std::string& name, std::vector<IndexDef>& out) {
    return told([&]() -> std::string {
        out.clear();
        try {
            // The other catalogue functions take the table as the server stores it: its catalog,
            // schema and name in the server's letter case.
            std::vector<Column> tableColumns;
            TableRef stored;
            // Goes through columnsOf() to learn the stored name, so a missing table ends here with
            // "not found".
            std::string error = columnsOf(name, tableColumns, stored);
            if (!error.empty()) return error;
            auto dbc = static_cast<SQLHDBC>(dbc_);
            const NameArg catalog(stored.catalog), schema(stored.schema);
            const std::string& table = stored.name;

            // TABLE_CAT, TABLE_SCHEM, TABLE_NAME, COLUMN_NAME, KEY_SEQ, PK_NAME
            IndexDef primary;
            primary.primary = primary.unique = true;
            {
                Statement st(dbc);
                if (st.handle() == SQL_NULL_HSTMT) return st.allocError();
                ResultSet rs;
                if (!SQL_SUCCEEDED(SQLPrimaryKeys(st.handle(), catalog.data(), catalog.size(),
                                                  schema.data(), schema.size(), text(table),
                                                  static_cast<SQLSMALLINT>(table.size()))))
                    return st.error();
                error = readResult(st, rs);
                if (!error.empty()) return error;
                std::vector<std::pair<std::int64_t, std::string>> keyColumns;
                for (rs.first(); !rs.eof(); rs.next()) {
                    // KEY_SEQ and the column: sorting puts the columns in key order, so rows (2,
                    // b), (1, a) give "a;b".
                    keyColumns.emplace_back(rs.value(4).asInteger(), textAt(rs, 3));
                    if (primary.name.empty()) primary.name = textAt(rs, 5);
                }
                std::sort(keyColumns.begin(), keyColumns.end());
                for (const auto& [seq, column] : keyColumns)
                    primary.columns += (primary.columns.empty() ? "" : ";") + column;
            }
            const bool keyNamed = !primary.name.empty();
            // A key the driver leaves unnamed is called "PrimaryKey" for now; a unique index below
            // may give it its own name.
            if (!primary.columns.empty() && !keyNamed) primary.name = "PrimaryKey";

            // TABLE_CAT, TABLE_SCHEM, TABLE_NAME, NON_UNIQUE, INDEX_QUALIFIER, INDEX_NAME, TYPE,
            // ORDINAL_POSITION, COLUMN_NAME, ...
            struct Part {
                std::string name;
                bool unique;
                std::int64_t position;
                std::string column;
            };
            std::vector<Part> parts;
            {
                Statement st(dbc);
                if (st.handle() == SQL_NULL_HSTMT) return st.allocError();
                if (!SQL_SUCCEEDED(SQLStatistics(st.handle(), catalog.data(), catalog.size(),
                                                 schema.data(), schema.size(), text(table),
                                                 static_cast<SQLSMALLINT>(table.size()),
                                                 SQL_INDEX_ALL, SQL_QUICK)))
                    return st.error();
                ResultSet rs;
                error = readResult(st, rs);
                if (!error.empty()) return error;
                for (rs.first(); !rs.eof(); rs.next()) {
                    // A SQL_TABLE_STAT row describes the table rather than an index, and a row
                    // without INDEX_NAME belongs to no index.
                    if (rs.value(6).asInteger() == SQL_TABLE_STAT || textAt(rs, 5).empty())
                        continue;
                    // NON_UNIQUE 0 means unique; ORDINAL_POSITION orders the columns within an
                    // index.
                    parts.push_back({textAt(rs, 5), rs.value(3).asInteger() == 0,
                                     rs.value(7).asInteger(), textAt(rs, 8)});
                }
            }
            // Sorting by name, then by position, brings each index's columns together in order,
            // and yields the other indexes sorted by name.
            std::stable_sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
                return a.name != b.name ? a.name < b.name : a.position < b.position;
            });
            std::vector<IndexDef> others;
            for (const auto& p : parts) {
                // An index with the key's name is the key itself and is not listed twice.
                if (!primary.columns.empty() && p.name == primary.name) continue;
                if (others.empty() || others.back().name != p.name) {
                    IndexDef def;
                    def.name = p.name;
                    def.unique = p.unique;
                    others.push_back(def);
                }
                others.back().columns += (others.back().columns.empty() ? "" : ";") + p.column;
            }
            // A unique index over just the key's columns is the key's own index (some drivers
            // name the key apart from it, or not at all).
            if (!primary.columns.empty()) {
                for (auto it = others.begin(); it != others.end();) {
                    // Only the same columns in the same order count. An unnamed key takes the
                    // index's name: key "id" first called "PrimaryKey", and unique index PK_orders
                    // on "id", gives a key named PK_orders.
                    if (it->unique && it->columns == primary.columns) {
                        if (!keyNamed) primary.name = it->name;
                        it = others.erase(it);
                    } else {
                        ++it;
                    }
                }
                // The key goes first, then the other indexes in name order.
                out.push_back(primary);
            }
            out.insert(out.end(), others.begin(), others.end());
            return {};
        } catch (const std::exception& e) {
            return e.what();
        }
    });
}

// Row changes wait for the commit; the connection writes each statement on its own again
// afterwards. (Schema changes are not undone by every server, so beginTransaction offers none.)
std::string OdbcConnection::beginWrite() {
    return told([&]() -> std::string {
        if (!dbc_) return notOpen();
        const SQLHDBC dbc = static_cast<SQLHDBC>(dbc_);
        // With autocommit off, the next statement opens the transaction by itself.
        if (!SQL_SUCCEEDED(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT,
                                             reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
            return diagnostics(SQL_HANDLE_DBC, dbc);
        return {};
    });
}

std::string OdbcConnection::endWrite(bool commit) {
    return told([&]() -> std::string {
        if (!dbc_) return notOpen();
        const SQLHDBC dbc = static_cast<SQLHDBC>(dbc_);
        std::string error;
        // Autocommit is switched back on whether the commit or rollback succeeded or not, so the
        // connection returns to one commit per statement; only the error of ending the transaction
        // is returned.
        if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc, commit ? SQL_COMMIT : SQL_ROLLBACK)))
            error = diagnostics(SQL_HANDLE_DBC, dbc);
        SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                          0);
        return error;
    });
}

std::string OdbcConnection::commit() {
    return endWrite(true);
}

std::string OdbcConnection::rollback() {
    return endWrite(false);
}

}  // namespace sqldrv
