#include "sqlite_connection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>

#include "DateTime.h"
#include "Utf8.h"
#include "jet_sql.h"
#include "wait_notice.h"

namespace sqldrv {
namespace {

// Long enough for the other program (client or report server) to finish its write.
constexpr int kBusyTimeoutMs = 5000;
// How often a waiting statement tries again and lets the program repaint.
constexpr int kBusyStepMs = 20;
// Rows a query reads when it opens; a longer result streams the rest.
constexpr int kReadAtOpen = 256;

struct Statement {
    sqlite3_stmt* p = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(p); }
};

// A journal beside the file holds a change that a program ended half-way: the first reader must
// write its pages back into the file and then delete the journal. A reader that may not write
// the journal cannot begin ("unable to open database file"), one that may not write the folder
// fails on the delete ("disk I/O error"); said as they are, they would be taken for a missing
// folder or a failing disk. Empty when no such journal stands in the way.
// The kind of the failure errorOf (or the connection's own checks) found last on this thread;
// the public calls hand it on as lastFailure() (SqliteConnection::told).
thread_local Connection::Failure tKind = Connection::Failure::None;

std::string unfinishedChangeReason(const std::string& file) {
    const std::string journal = file + "-journal";
    struct stat st {};
    if (::stat(journal.c_str(), &st) != 0 || st.st_size == 0) return {};
    const std::size_t slash = file.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : file.substr(0, slash));
    // Asked with the ids the engine's calls run with.
    const auto writable = [](const std::string& path) {
        return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
    };
    const char* what = nullptr;
    if (!writable(folder)) {
        what = "its folder";
        tKind = Connection::Failure::JournalFolderUnwritable;
    } else if (!writable(journal)) {
        what = "its journal";
        tKind = Connection::Failure::JournalUnwritable;
    } else {
        return {};
    }
    const int why = errno;
    return std::string(" (an unfinished change must be undone before the file can be read, but ") +
           what + " cannot be written: " + std::strerror(why) + ")";
}

// The kind of a failure by the engine's result code; a trigger's RAISE and any code not named
// here is the database's own refusal.
Connection::Failure kindOf(int code) {
    using F = Connection::Failure;
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return F::FileLocked;
        case SQLITE_FULL:
            return F::DiskFull;
        case SQLITE_READONLY:
            return code == SQLITE_READONLY_DBMOVED ? F::FileMoved : F::ReadOnlyFile;
        case SQLITE_CORRUPT:
            return F::Corrupt;
        case SQLITE_NOTADB:
            return F::NotADatabase;
        case SQLITE_CANTOPEN:
            return F::CannotOpen;
        default:
            return F::Refused;
    }
}

std::string errorOf(sqlite3* db) {
    std::string text = sqlite3_errmsg(db);
    const int code = sqlite3_extended_errcode(db);
    tKind = kindOf(code);
    // The engine gives a file deleted or moved while it is open the text of a read-only file.
    if (code == SQLITE_READONLY_DBMOVED) text += " (the database file was moved or deleted)";
    // A file that stopped taking writes while it is open (made immutable, its file system
    // mounted read-only) refuses the writes of the open connection, which the engine calls a
    // disk I/O error (its errno is gone by then): asked anew, the system tells it from a failing
    // disk.
    const char* file = sqlite3_db_filename(db, "main");
    if ((code & 0xff) == SQLITE_IOERR && file && *file && ::access(file, W_OK) != 0) {
        const int why = errno;
        tKind = Connection::Failure::FileUnwritable;
        text += " (the database file cannot be written: " + std::string(std::strerror(why)) + ")";
    } else if ((code == SQLITE_CANTOPEN || code == SQLITE_IOERR_DELETE) && file && *file) {
        text += unfinishedChangeReason(file);
    }
    return text;
}

std::string notOpenText(const std::string& file) {
    return "The database file '" + file + "' is not open.";
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// What the engine says of a file that is no database, and of a damaged one.
const char* const kNotADatabase = "file is not a database";
const char* const kMalformed = "database disk image is malformed";

// What the first bytes of a file of the given size say about it, read before the engine opens
// it: empty when it looks like a whole database file (or is empty, which the engine takes for a
// new database, or cannot be read here, which the engine reports itself); kNotADatabase when it
// does not begin as a database file does; kMalformed, with the reason, when it does but is
// shorter than its header says (cut off in a copy, say): the engine would find that out only at
// the first page beyond the end, in the middle of some later read. bMagic tells whether the file
// begins as a database file.
std::string headerProblem(const std::string& path, long long size, bool& bMagic) {
    static const char kMagic[] = "SQLite format 3";  // with its closing NUL: 16 bytes
    bMagic = false;
    if (size == 0) return {};
    std::ifstream in(path, std::ios::binary);
    unsigned char h[100] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    const auto got = in.gcount();
    if (!in && got == 0) return {};
    if (got < 16 || std::memcmp(h, kMagic, 16) != 0) return kNotADatabase;
    bMagic = true;
    if (got < static_cast<std::streamsize>(sizeof h))
        return std::string(kMalformed) + " (the file is shorter than its header)";
    // A journal or write-ahead log beside it may still hold pages of the file: the engine
    // settles that when it opens the file.
    if (fileExists(path + "-journal") || fileExists(path + "-wal")) return {};
    const auto be32 = [&](int at) {
        return (std::uint32_t{h[at]} << 24) | (std::uint32_t{h[at + 1]} << 16) |
               (std::uint32_t{h[at + 2]} << 8) | std::uint32_t{h[at + 3]};
    };
    const std::uint32_t pageField = (std::uint32_t{h[16]} << 8) | h[17];
    const long long pageSize = pageField == 1 ? 65536 : pageField;
    const std::uint32_t pages = be32(28);
    // The page count of the header holds only when it was written with the last change.
    if (pages == 0 || be32(24) != be32(92) || pageSize < 512) return {};
    if (size < pageSize * static_cast<long long>(pages))
        return std::string(kMalformed) + " (the file is shorter than its header says: cut off)";
    return {};
}

// --- functions and collation registered on every connection ---------------------------------

std::string_view textArg(sqlite3_value* v) {
    const unsigned char* t = sqlite3_value_text(v);
    int n = sqlite3_value_bytes(v);
    return t ? std::string_view(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n))
             : std::string_view();
}

int compareText(void*, int n1, const void* p1, int n2, const void* p2) {
    return vq::utf8::compareNoCase(
        std::string_view(static_cast<const char*>(p1), static_cast<std::size_t>(n1)),
        std::string_view(static_cast<const char*>(p2), static_cast<std::size_t>(n2)));
}

template <std::string (*Map)(std::string_view)>
void mapCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    try {
        std::string r = Map(textArg(argv[0]));
        sqlite3_result_text(ctx, r.data(), static_cast<int>(r.size()), SQLITE_TRANSIENT);
    } catch (...) {
        sqlite3_result_error_nomem(ctx);
    }
}

std::u32string folded(std::string_view s) {
    std::string up = vq::utf8::toUpper(s);
    std::u32string out;
    for (std::size_t i = 0; i < up.size();) out.push_back(vq::utf8::next(up, i));
    return out;
}

// LIKE with "%" and "_", letters compared as upper case, an optional escape character.
bool likeMatch(const std::u32string& pattern, const std::u32string& text, char32_t escape) {
    enum Kind { Literal, One, Many };
    std::vector<std::pair<Kind, char32_t>> p;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char32_t c = pattern[i];
        if (escape && c == escape && i + 1 < pattern.size())
            p.emplace_back(Literal, pattern[++i]);
        else if (c == U'%')
            p.emplace_back(Many, c);
        else if (c == U'_')
            p.emplace_back(One, c);
        else
            p.emplace_back(Literal, c);
    }
    std::size_t pi = 0, si = 0, star = std::u32string::npos, mark = 0;
    while (si < text.size()) {
        if (pi < p.size() &&
            (p[pi].first == One || (p[pi].first == Literal && p[pi].second == text[si]))) {
            ++pi;
            ++si;
        } else if (pi < p.size() && p[pi].first == Many) {
            star = pi++;
            mark = si;
        } else if (star != std::u32string::npos) {
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi].first == Many) ++pi;
    return pi == p.size();
}

// SQLite calls like(pattern, text[, escape]) for "text LIKE pattern [ESCAPE escape]".
void like(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    try {
        char32_t escape = 0;
        if (argc == 3) {
            std::u32string e = folded(textArg(argv[2]));
            if (e.size() != 1)
                return sqlite3_result_error(ctx, "ESCAPE expression must be a single character",
                                            -1);
            escape = e[0];
        }
        std::u32string pattern = folded(textArg(argv[0]));
        std::u32string text = folded(textArg(argv[1]));
        sqlite3_result_int(ctx, likeMatch(pattern, text, escape) ? 1 : 0);
    } catch (...) {
        sqlite3_result_error_nomem(ctx);
    }
}

// StrComp(a, b[, mode]) of the file database: -1, 0 or 1; mode 0 compares the bytes (letter
// case and trailing blanks count); without a mode, or with another one, it compares as the text
// columns do. Null when a or b is Null.
void strComp(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < 2; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const bool binary = argc == 3 && sqlite3_value_int(argv[2]) == 0;
    const std::string_view a = textArg(argv[0]), b = textArg(argv[1]);
    const int c = binary ? a.compare(b) : vq::utf8::compareNoCase(a, b);
    sqlite3_result_int(ctx, c < 0 ? -1 : (c > 0 ? 1 : 0));
}

// Chr(n) of the file database: the character of code n. Chr(0) stands for the NUL character in
// a literal, which cannot hold it.
void chr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const sqlite3_int64 n = sqlite3_value_int64(argv[0]);
    if (n < 0 || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF))
        return sqlite3_result_error(ctx, "Chr: no character of that code", -1);
    std::string c;
    vq::utf8::append(c, static_cast<char32_t>(n));
    sqlite3_result_text(ctx, c.data(), static_cast<int>(c.size()), SQLITE_TRANSIENT);
}

std::string registerFunctions(sqlite3* db) {
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    bool ok = sqlite3_create_collation_v2(db, kJetTextCollation, SQLITE_UTF8, nullptr, compareText,
                                          nullptr) == SQLITE_OK;
    for (const char* name : {"UPPER", "UCASE"})
        ok = ok &&
             sqlite3_create_function_v2(db, name, 1, flags, nullptr, mapCase<vq::utf8::toUpper>,
                                        nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const char* name : {"LOWER", "LCASE"})
        ok = ok &&
             sqlite3_create_function_v2(db, name, 1, flags, nullptr, mapCase<vq::utf8::toLower>,
                                        nullptr, nullptr, nullptr) == SQLITE_OK;
    for (int args : {2, 3})
        ok = ok && sqlite3_create_function_v2(db, "LIKE", args, flags, nullptr, like, nullptr,
                                              nullptr, nullptr) == SQLITE_OK;
    for (int args : {2, 3})
        ok = ok && sqlite3_create_function_v2(db, "STRCOMP", args, flags, nullptr, strComp, nullptr,
                                              nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(db, "CHR", 1, flags, nullptr, chr, nullptr, nullptr,
                                          nullptr) == SQLITE_OK;
    return ok ? std::string() : errorOf(db);
}

// --- result typing ---------------------------------------------------------------------------

Column declaredColumn(const std::string& name, const char* decl) {
    Column c{name, vq::TFieldType::ftUnknown, 0};
    if (!decl) return c;
    std::string_view d(decl);
    std::size_t i = 0;
    while (i < d.size() && std::isspace(static_cast<unsigned char>(d[i]))) ++i;
    std::size_t b = i;
    while (i < d.size() && std::isalnum(static_cast<unsigned char>(d[i]))) ++i;
    std::string base = vq::utf8::toUpper(d.substr(b, i - b));
    int size = 0;
    std::size_t open = d.find('(', i);
    if (open != std::string_view::npos)
        for (std::size_t k = open + 1;
             k < d.size() && std::isdigit(static_cast<unsigned char>(d[k])); ++k)
            size = std::min(size * 10 + (d[k] - '0'), 1 << 24);
    auto in = [&base](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (base == n) return true;
        return false;
    };
    using FT = vq::TFieldType;
    if (in({"DATETIME", "DATE", "TIME", "TIMESTAMP", "SMALLDATETIME"}))
        c.type = FT::ftDateTime;
    else if (in({"BIT", "BOOLEAN", "BOOL", "YESNO", "LOGICAL", "LOGICAL1"}))
        c.type = FT::ftBoolean;
    else if (in({"INTEGER", "INT", "LONG", "COUNTER", "AUTOINCREMENT", "SMALLINT", "SHORT", "BYTE",
                 "TINYINT", "MEDIUMINT", "BIGINT", "INTEGER1", "INTEGER2", "INTEGER4"}))
        c.type = FT::ftInteger;
    else if (in({"DOUBLE", "REAL", "FLOAT", "SINGLE", "CURRENCY", "MONEY", "NUMERIC", "DECIMAL",
                 "NUMBER", "FLOAT4", "FLOAT8", "IEEEDOUBLE", "IEEESINGLE"}))
        c.type = FT::ftFloat;
    else if (in({"BLOB", "LONGBINARY", "BINARY", "VARBINARY", "IMAGE", "OLEOBJECT", "GENERAL"}))
        c.type = FT::ftBlob;
    else if (isTextTypeName(base)) {
        bool memo = in({"LONGTEXT", "MEMO", "NOTE", "LONGCHAR", "NTEXT", "CLOB", "MEDIUMTEXT"});
        c.type = memo || size <= 0 ? FT::ftMemo : FT::ftString;
        c.size = c.type == FT::ftString ? size : 0;
    }
    return c;
}

bool readDigits(std::string_view s, std::size_t& i, int count, int& out) {
    out = 0;
    for (int k = 0; k < count; ++k, ++i) {
        if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// ISO text "yyyy-mm-dd[ hh:nn[:ss[.fff]]]" (also with "T") as local date-time. strict accepts
// only the form the adapter writes, "yyyy-mm-dd hh:nn:ss".
bool parseIso(std::string_view s, bool strict, vq::TDateTime& out) {
    vq::DateParts p;
    std::size_t i = 0;
    if (!readDigits(s, i, 4, p.year) || i >= s.size() || s[i++] != '-' ||
        !readDigits(s, i, 2, p.month) || i >= s.size() || s[i++] != '-' ||
        !readDigits(s, i, 2, p.day))
        return false;
    if (i < s.size()) {
        if (s[i] != ' ' && (strict || s[i] != 'T')) return false;
        ++i;
        if (!readDigits(s, i, 2, p.hour) || i >= s.size() || s[i++] != ':' ||
            !readDigits(s, i, 2, p.minute))
            return false;
        if (i < s.size() || strict) {
            if (i >= s.size() || s[i++] != ':' || !readDigits(s, i, 2, p.second)) return false;
        }
        if (!strict && i < s.size() && s[i] == '.') {
            ++i;
            int scale = 100;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
                p.msec += (s[i++] - '0') * scale;
                scale /= 10;
            }
        }
    } else if (strict) {
        return false;
    }
    return i == s.size() && vq::TryEncodeDateTime(p, out);
}

vq::Variant rawValue(sqlite3_stmt* st, int col) {
    switch (sqlite3_column_type(st, col)) {
        case SQLITE_INTEGER:
            return vq::Variant(static_cast<std::int64_t>(sqlite3_column_int64(st, col)));
        case SQLITE_FLOAT:
            return vq::Variant(sqlite3_column_double(st, col));
        case SQLITE_NULL:
            return vq::Variant::null();
        case SQLITE_TEXT: {
            const unsigned char* t = sqlite3_column_text(st, col);
            int n = sqlite3_column_bytes(st, col);
            return vq::Variant(t ? std::string(reinterpret_cast<const char*>(t), n)
                                 : std::string());
        }
        default: {
            const void* p = sqlite3_column_blob(st, col);
            int n = sqlite3_column_bytes(st, col);
            return vq::Variant(p ? std::string(static_cast<const char*>(p), n) : std::string());
        }
    }
}

vq::Variant typedValue(vq::Variant v, vq::TFieldType type) {
    using K = vq::Variant::Kind;
    using FT = vq::TFieldType;
    K k = v.kind();
    if (k == K::Null) return v;
    switch (type) {
        case FT::ftDateTime: {
            if (k == K::Integer || k == K::Real) return vq::Variant::fromDateTime(v.asReal());
            vq::TDateTime d = 0;
            if (parseIso(v.asText(), false, d)) return vq::Variant::fromDateTime(d);
            return v;
        }
        case FT::ftBoolean:
            return vq::Variant(v.asBoolean());
        case FT::ftInteger:
            if (k == K::Real && v.asReal() == static_cast<double>(v.asInteger()))
                return vq::Variant(v.asInteger());
            return v;
        case FT::ftFloat:
            if (k == K::Integer) return vq::Variant(v.asReal());
            return v;
        default:
            return v;
    }
}

// What is known of a result column while its rows are read: a declared type, or, for
// expressions, the kind of its values.
struct ColumnState {
    Column column;
    bool declared = false;
    int firstClass = 0;
    bool allDateText = true;
    int longestText = 0;
};

std::string readRows(sqlite3* db, sqlite3_stmt* st, ResultSet& out) {
    const int n = sqlite3_column_count(st);
    std::vector<ColumnState> cols(n);
    for (int i = 0; i < n; ++i) {
        const char* name = sqlite3_column_name(st, i);
        cols[i].column = declaredColumn(name ? name : "", sqlite3_column_decltype(st, i));
        cols[i].declared = cols[i].column.type != vq::TFieldType::ftUnknown;
    }
    // Under a StoredFormScope each declared date column also comes as SQLite holds it.
    std::vector<int> stored;
    if (StoredFormScope::active())
        for (int i = 0; i < n; ++i)
            if (cols[i].declared && cols[i].column.type == vq::TFieldType::ftDateTime)
                stored.push_back(i);
    std::vector<std::vector<vq::Variant>> rows;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto& row = rows.emplace_back();
        row.reserve(n + stored.size());
        for (int i = 0; i < n; ++i) {
            ColumnState& c = cols[i];
            if (c.declared) {
                row.push_back(typedValue(rawValue(st, i), c.column.type));
                continue;
            }
            int cls = sqlite3_column_type(st, i);
            row.push_back(rawValue(st, i));
            if (cls == SQLITE_NULL) continue;
            if (!c.firstClass) c.firstClass = cls;
            if (cls == SQLITE_TEXT) {
                std::string t = row.back().asText();
                vq::TDateTime d = 0;
                c.allDateText = c.allDateText && parseIso(t, true, d);
                c.longestText = std::max(c.longestText, static_cast<int>(vq::utf8::length(t)));
            } else {
                c.allDateText = false;
            }
        }
        for (const int i : stored) row.push_back(rawValue(st, i));
    }
    if (rc != SQLITE_DONE) return errorOf(db);

    std::vector<Column> columns;
    for (int i = 0; i < n; ++i) {
        ColumnState& c = cols[i];
        if (!c.declared) {
            using FT = vq::TFieldType;
            switch (c.firstClass) {
                case SQLITE_INTEGER:
                    c.column.type = FT::ftInteger;
                    break;
                case SQLITE_FLOAT:
                    c.column.type = FT::ftFloat;
                    break;
                case SQLITE_BLOB:
                    c.column.type = FT::ftBlob;
                    break;
                case SQLITE_TEXT:
                    // A maximum or minimum over a date column comes back as bare text.
                    if (c.allDateText) {
                        c.column.type = FT::ftDateTime;
                        for (auto& row : rows) row[i] = typedValue(row[i], FT::ftDateTime);
                    } else {
                        c.column.type = FT::ftString;
                        c.column.size = c.longestText;
                    }
                    break;
                default:
                    break;
            }
        }
        columns.push_back(c.column);
    }
    for (const int i : stored)
        columns.push_back(
            {cols[i].column.name + StoredFormScope::kStoredSuffix, vq::TFieldType::ftString, 0});
    out = ResultSet(std::move(columns), std::move(rows));
    return {};
}

}  // namespace

// The results of this connection that still read from the engine. Before anything that could
// change what they would read (a statement that writes, a transaction's end, closing), each reads
// the rest of its rows into memory and lets go of its statement, so that a result always holds
// the rows as they were when it was opened, as a result read whole would.
struct SqliteConnection::Streams {
    std::vector<class SqliteRows*> open;
    void drainAll();
    // The wait for a lock another program holds (told through WaitNotice): waiting from the
    // first call of the busy handler until the outermost call into the engine returns.
    struct Busy {
        int depth = 0;  // calls into the engine under way (they nest)
        bool waiting = false;
        std::chrono::steady_clock::time_point since;
    } busy;
};

namespace {

// SQLite's busy handler: tries again every few milliseconds for up to kBusyTimeoutMs, and tells
// the program that it waits.
int onBusy(void* arg, int count) {
    auto& busy = *static_cast<SqliteConnection::Streams::Busy*>(arg);
    const auto now = std::chrono::steady_clock::now();
    // Each statement waits its own time; the program hears of one wait until the call into the
    // engine returns, however many of its statements wait.
    if (count == 0) busy.since = now;
    if (!busy.waiting) {
        busy.waiting = true;
        WaitNotice::tell(WaitNotice::Phase::Begin);
    } else {
        WaitNotice::tell(WaitNotice::Phase::Step);
    }
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - busy.since).count();
    if (waited >= kBusyTimeoutMs) return 0;
    sqlite3_sleep(static_cast<int>(std::min<long long>(kBusyStepMs, kBusyTimeoutMs - waited)));
    return 1;
}

// Around every call into the engine that can wait for a lock: the outermost one ends a wait
// that began inside it.
class EngineCall {
public:
    explicit EngineCall(SqliteConnection::Streams::Busy& busy) : busy_(busy) { ++busy_.depth; }
    ~EngineCall() {
        if (--busy_.depth == 0 && busy_.waiting) {
            busy_.waiting = false;
            WaitNotice::tell(WaitNotice::Phase::End);
        }
    }
    EngineCall(const EngineCall&) = delete;
    EngineCall& operator=(const EngineCall&) = delete;

private:
    SqliteConnection::Streams::Busy& busy_;
};

// A connection whose statement waits for a lock takes no other statement meanwhile (the busy
// handler's program may have run one).
const char* const kWaiting = "database is locked (this connection is waiting for it)";

std::string waiting() {
    tKind = Connection::Failure::FileLocked;
    return kWaiting;
}

}  // namespace

// A streaming result's rows: the first row is read when the query opens (so that errors of the
// statement come with the query), the others as the cursor asks for them.
class SqliteRows : public RowSource {
public:
    SqliteRows(sqlite3* db, sqlite3_stmt* st, std::vector<vq::TFieldType> types,
               std::shared_ptr<SqliteConnection::Streams> streams)
        : db_(db), st_(st), types_(std::move(types)), streams_(std::move(streams)) {
        streams_->open.push_back(this);
    }
    ~SqliteRows() override { release(); }

    // Reads the first rows; the statement's error text, empty on success. A small result is
    // read whole here and holds no lock afterwards; only a long one goes on streaming.
    std::string start() {
        const auto streams = streams_;  // release() lets go of them
        EngineCall call(streams->busy);
        for (int i = 0; i < kReadAtOpen; ++i) {
            const int rc = sqlite3_step(st_);
            if (rc != SQLITE_ROW) {
                std::string error = rc == SQLITE_DONE ? std::string() : errorOf(db_);
                release();
                return error;
            }
            readRow(pending_);
        }
        return {};
    }

    bool fetch(vq::Variant* row) override {
        if (next_ < pending_.size()) {
            for (std::size_t i = 0; i < types_.size(); ++i) row[i] = std::move(pending_[next_++]);
            if (next_ >= pending_.size()) {
                pending_.clear();
                next_ = 0;
            }
            return true;
        }
        if (!st_) return false;
        const auto streams = streams_;
        if (streams->busy.waiting) {
            error_ = kWaiting;
            release();
            return false;
        }
        EngineCall call(streams->busy);
        const int rc = sqlite3_step(st_);
        if (rc != SQLITE_ROW) {
            // An error after the first rows ends the rows, as the end does, and says why.
            if (rc != SQLITE_DONE) error_ = errorOf(db_);
            release();
            return false;
        }
        for (std::size_t i = 0; i < types_.size(); ++i)
            row[i] = typedValue(rawValue(st_, static_cast<int>(i)), types_[i]);
        return true;
    }

    // Reads the rest into memory and lets go of the statement.
    void drain() {
        if (!st_) return;
        const auto streams = streams_;
        EngineCall call(streams->busy);
        while (st_) {
            const int rc = sqlite3_step(st_);
            if (rc != SQLITE_ROW) {
                if (rc != SQLITE_DONE) error_ = errorOf(db_);
                release();
                break;
            }
            readRow(pending_);
        }
    }

    std::string error() const override { return error_; }

private:
    // Appends the current row's values.
    void readRow(std::vector<vq::Variant>& cells) {
        for (std::size_t i = 0; i < types_.size(); ++i)
            cells.push_back(typedValue(rawValue(st_, static_cast<int>(i)), types_[i]));
    }

    void release() {
        if (st_) {
            sqlite3_finalize(st_);
            st_ = nullptr;
        }
        if (streams_) {
            auto& open = streams_->open;
            open.erase(std::remove(open.begin(), open.end(), this), open.end());
            streams_.reset();
        }
    }

    sqlite3* db_;
    sqlite3_stmt* st_;
    std::vector<vq::TFieldType> types_;
    std::shared_ptr<SqliteConnection::Streams> streams_;
    // Rows read ahead (at the start, or when drained), one value per column each.
    std::vector<vq::Variant> pending_;
    std::size_t next_ = 0;
    // Why the rows ended before their end (a damaged page, say); given once the rows read
    // before it are used up.
    std::string error_;
};

void SqliteConnection::Streams::drainAll() {
    // Draining lets a result leave the list; a copy is walked.
    const std::vector<SqliteRows*> all = open;
    for (SqliteRows* rows : all) rows->drain();
}

namespace {

std::string stepAll(sqlite3* db, sqlite3_stmt* st) {
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE ? std::string() : errorOf(db);
}

}  // namespace

// A query's rows: streaming when the caller allows it (StreamingScope) and every column has a
// declared type; a result with computed columns is read whole, since their types follow from
// all of their values.
std::string SqliteConnection::openRows(sqlite3_stmt*& st, ResultSet& out) {
    const int n = sqlite3_column_count(st);
    if (n == 0 || !StreamingScope::active() || StoredFormScope::active())
        return readRows(db_, st, out);
    std::vector<Column> columns;
    std::vector<vq::TFieldType> types;
    for (int i = 0; i < n; ++i) {
        const char* name = sqlite3_column_name(st, i);
        columns.push_back(declaredColumn(name ? name : "", sqlite3_column_decltype(st, i)));
        if (columns.back().type == vq::TFieldType::ftUnknown) return readRows(db_, st, out);
        types.push_back(columns.back().type);
    }
    auto rows = std::make_unique<SqliteRows>(db_, st, std::move(types), streams_);
    st = nullptr;  // the rows own the statement now
    std::string error = rows->start();
    if (!error.empty()) return error;
    out = ResultSet::Streaming(std::move(columns), std::move(rows), StreamingScope::readOnce());
    return {};
}

namespace {

// True when only blanks, comments and ";" follow.
bool restIsBlank(const char* p, const char* end) {
    while (p < end) {
        if (std::isspace(static_cast<unsigned char>(*p)) || *p == ';') {
            ++p;
        } else if (end - p >= 2 && p[0] == '-' && p[1] == '-') {
            while (p < end && *p != '\n') ++p;
        } else if (end - p >= 2 && p[0] == '/' && p[1] == '*') {
            const char* e = std::search(p + 2, end, "*/", "*/" + 2);
            p = e == end ? end : e + 2;
        } else {
            return false;
        }
    }
    return true;
}

// Runs a catalogue query with the table name bound as its one parameter.
std::string catalogue(sqlite3* db, const char* sql, const std::string& arg, ResultSet& out) {
    Statement st;
    if (sqlite3_prepare_v2(db, sql, -1, &st.p, nullptr) != SQLITE_OK) return errorOf(db);
    if (sqlite3_bind_parameter_count(st.p) > 0)
        sqlite3_bind_text(st.p, 1, arg.data(), static_cast<int>(arg.size()), SQLITE_TRANSIENT);
    return readRows(db, st.p, out);
}

}  // namespace

SqliteConnection::SqliteConnection(const std::string& file)
    : file_(file), streams_(std::make_shared<Streams>()) {}

SqliteConnection::~SqliteConnection() {
    close();
}

std::string SqliteConnection::createDatabaseFile(const std::string& path) {
    if (fileExists(path)) return "The file '" + path + "' exists already.";
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::string error;
    if (rc != SQLITE_OK) error = db ? errorOf(db) : sqlite3_errstr(rc);
    // Writes the file header, so that the file is a database file from the start.
    else if (sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr) != SQLITE_OK)
        error = errorOf(db);
    sqlite3_close(db);
    if (!error.empty()) return error + ": " + path;
    return {};
}

std::string SqliteConnection::open() {
    return told([&]() -> std::string {
        if (db_) return {};
        struct stat st {};
        if (::stat(file_.c_str(), &st) != 0) {
            tKind = Failure::FileMissing;
            return "Could not find file '" + file_ + "'.";
        }
        if (S_ISDIR(st.st_mode)) {
            tKind = Failure::IsFolder;
            return "The path is a folder, not a database file: " + file_;
        }
        bool magic = false;
        const std::string damage = headerProblem(file_, st.st_size, magic);
        if (!damage.empty()) {
            tKind = damage == kNotADatabase ? Failure::NotADatabase : Failure::Corrupt;
            return damage + ": " + file_;
        }
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        std::string error;
        if (rc != SQLITE_OK) {
            if (db) {
                error = errorOf(db);
            } else {
                error = sqlite3_errstr(rc);
                tKind = kindOf(rc);
            }
        } else {
            EngineCall call(streams_->busy);
            sqlite3_busy_handler(db, onBusy, &streams_->busy);
            error = registerFunctions(db);
            // A file that is no database is found here rather than at the first statement; one
            // that begins as a database file but cannot be read as one is damaged.
            if (error.empty() && sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr,
                                              nullptr, nullptr) != SQLITE_OK) {
                const int code = sqlite3_errcode(db);
                error = errorOf(db);
                if (magic && (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)) {
                    error = kMalformed;
                    tKind = Failure::Corrupt;
                }
            }
        }
        if (!error.empty()) {
            sqlite3_close(db);
            return error + ": " + file_;
        }
        db_ = db;
        return {};
    });
}

void SqliteConnection::close() {
    if (!db_) return;
    streams_->drainAll();
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

std::string SqliteConnection::told(const std::function<std::string()>& fCall) {
    tKind = Failure::None;
    std::string error = fCall();
    failure_ = error.empty() ? Failure::None : tKind == Failure::None ? Failure::Refused : tKind;
    tKind = Failure::None;
    return error;
}

std::string SqliteConnection::onOpenEngine(const std::function<std::string()>& fCall) {
    return told([&]() -> std::string {
        if (!db_) return notOpenText(file_);
        if (streams_->busy.waiting) return waiting();
        EngineCall call(streams_->busy);
        return fCall();
    });
}

std::string SqliteConnection::execute(const std::string& sql) {
    return run(sql, false, nullptr);
}

std::string SqliteConnection::executeScript(const std::string& sql) {
    return run(sql, true, nullptr);
}

std::string SqliteConnection::query(const std::string& sql, ResultSet& out) {
    return run(sql, false, &out);
}

std::string SqliteConnection::run(const std::string& sql, bool script, ResultSet* out) {
    if (out) *out = ResultSet();
    rowsAffected_ = -1;
    return onOpenEngine([&]() -> std::string {
        try {
            const std::string text = translateJetSql(sql);
            const char* p = text.c_str();
            const char* end = p + text.size();
            bool ran = false;
            while (p < end) {
                Statement st;
                const char* tail = nullptr;
                if (sqlite3_prepare_v2(db_, p, static_cast<int>(end - p), &st.p, &tail) !=
                    SQLITE_OK)
                    return errorOf(db_);
                if (!tail || tail <= p) break;
                p = tail;
                if (!st.p) continue;
                if (!script && !restIsBlank(p, end))
                    return "Characters found after end of SQL statement.";
                // Whatever is not a plain read (writes, transaction control) waits for the
                // streaming results to hold their rows.
                if (!sqlite3_stmt_readonly(st.p) || sqlite3_column_count(st.p) == 0)
                    streams_->drainAll();
                const bool write = !sqlite3_stmt_readonly(st.p);
                std::string error = out ? openRows(st.p, *out) : stepAll(db_, st.p);
                if (!error.empty()) return error;
                // Rows changed by triggers are not counted.
                rowsAffected_ = write ? sqlite3_changes64(db_) : 0;
                ran = true;
                if (!script) break;
            }
            if (!ran && !script) return "Command text was not set for the command object.";
            return {};
        } catch (const std::exception& e) {
            return e.what();
        }
    });
}

std::string SqliteConnection::beginTransaction() {
    return onOpenEngine([&]() -> std::string {
        streams_->drainAll();
        return sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK
                   ? std::string()
                   : errorOf(db_);
    });
}

std::string SqliteConnection::commit() {
    return onOpenEngine([&]() -> std::string {
        streams_->drainAll();
        return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK ? std::string()
                                                                                   : errorOf(db_);
    });
}

std::string SqliteConnection::rollback() {
    return onOpenEngine([&]() -> std::string {
        streams_->drainAll();
        // Some errors end the transaction by themselves; then there is nothing left to undo.
        if (sqlite3_get_autocommit(db_)) return {};
        return sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK ? std::string()
                                                                                     : errorOf(db_);
    });
}

std::string SqliteConnection::tableNames(std::vector<std::string>& out) {
    out.clear();
    return onOpenEngine([&]() -> std::string {
        ResultSet rs;
        std::string error =
            catalogue(db_,
                      "SELECT name FROM sqlite_master WHERE type='table'"
                      " AND substr(name,1,7)<>'sqlite_' ORDER BY name COLLATE JETTEXT",
                      {}, rs);
        for (rs.first(); !rs.eof(); rs.next()) out.push_back(rs.value(0).asText());
        return error;
    });
}

std::string SqliteConnection::columns(const std::string& table, std::vector<Column>& out) {
    out.clear();
    return onOpenEngine([&]() -> std::string {
        ResultSet rs;
        std::string error =
            catalogue(db_, "SELECT name, type FROM pragma_table_info(?1) ORDER BY cid", table, rs);
        if (!error.empty()) return error;
        if (rs.recordCount() == 0) return "no such table: " + table;
        for (rs.first(); !rs.eof(); rs.next()) {
            std::string type = rs.value(1).asText();
            out.push_back(
                declaredColumn(rs.value(0).asText(), type.empty() ? nullptr : type.c_str()));
        }
        return {};
    });
}

std::string SqliteConnection::indexes(const std::string& table, std::vector<IndexDef>& out) {
    out.clear();
    return onOpenEngine([&]() -> std::string {
        ResultSet info, list;
        std::string error =
            catalogue(db_, "SELECT name, pk FROM pragma_table_info(?1) ORDER BY pk", table, info);
        if (error.empty() && info.recordCount() == 0) error = "no such table: " + table;
        if (error.empty())
            error = catalogue(db_,
                              "SELECT name, \"unique\", origin FROM pragma_index_list(?1)"
                              " ORDER BY seq DESC",
                              table, list);
        if (!error.empty()) return error;

        std::vector<IndexDef> primary, others;
        for (list.first(); !list.eof(); list.next()) {
            IndexDef def;
            def.name = list.value(0).asText();
            def.unique = list.value(1).asInteger() != 0;
            def.primary = list.value(2).asText() == "pk" ||
                          vq::utf8::equalsNoCase(def.name, primaryKeyIndexName(table));
            ResultSet cols;
            error = catalogue(db_, "SELECT name FROM pragma_index_info(?1) ORDER BY seqno",
                              def.name, cols);
            if (!error.empty()) return error;
            for (cols.first(); !cols.eof(); cols.next())
                def.columns += (def.columns.empty() ? "" : ";") + cols.value(0).asText();
            if (def.primary) def.name = "PrimaryKey";
            (def.primary ? primary : others).push_back(def);
        }
        // A primary key over one INTEGER column is the row id itself and has no index of its own.
        if (primary.empty()) {
            IndexDef def{"PrimaryKey", "", true, true};
            for (info.first(); !info.eof(); info.next())
                if (info.value(1).asInteger() > 0)
                    def.columns += (def.columns.empty() ? "" : ";") + info.value(0).asText();
            if (!def.columns.empty()) primary.push_back(def);
        }
        out = std::move(primary);
        out.insert(out.end(), others.begin(), others.end());
        return {};
    });
}

}  // namespace sqldrv
