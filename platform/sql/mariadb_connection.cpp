#include "mariadb_connection.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <sstream>

#include "DateTime.h"
#include "GermanFormat.h"
#include "Utf8.h"
#include "wait_notice.h"

namespace sqldrv {
namespace {

using FT = vq::TFieldType;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A statement that has not answered after this long makes the program show that it waits;
// most answer well before, without a flicker of the cursor.
constexpr milliseconds kNoticeAfter{300};
// How often the program hears that the wait goes on (it repaints its windows now and then).
constexpr milliseconds kStep{25};
// The character set number the server gives binary (not text) columns.
constexpr unsigned kBinaryCharset = 63;
// The server's answer to a client it dropped for idleness, where it sends one (MySQL 8).
constexpr unsigned kClientInteractionTimeout = 4031;

// The kind of a failure by the number the server or the client library gave it. A trigger's
// SIGNAL (ER_SIGNAL_EXCEPTION and its kin) and any number not named here is the database's own
// refusal, whatever its text says.
Connection::Failure failureOf(unsigned code, bool bConnect) {
    using F = Connection::Failure;
    switch (code) {
        case ER_LOCK_DEADLOCK:
            return F::Deadlock;
        case ER_LOCK_WAIT_TIMEOUT:
            return F::LockTimeout;
        case ER_RECORD_FILE_FULL:
            return F::TableFull;
        case ER_DISK_FULL:
            return F::DiskFull;
        case ER_OPTION_PREVENTS_STATEMENT:  // --read-only
        case ER_OPEN_AS_READONLY:
        case ER_READ_ONLY_TRANSACTION:
            return F::ReadOnly;
        case ER_TRUNCATED_WRONG_VALUE_FOR_FIELD:
            return F::Charset;
        case ER_ACCESS_DENIED_ERROR:
        case ER_ACCESS_DENIED_NO_PASSWORD_ERROR:
        case ER_HOST_NOT_PRIVILEGED:
            return F::LoginRefused;
        case ER_DBACCESS_DENIED_ERROR:
            // At the connect the database named in the login is not the account's.
            return bConnect ? F::LoginRefused : F::Denied;
        case ER_TABLEACCESS_DENIED_ERROR:
        case ER_COLUMNACCESS_DENIED_ERROR:
        case ER_SPECIFIC_ACCESS_DENIED_ERROR:
        case ER_PROCACCESS_DENIED_ERROR:
        case ER_KILL_DENIED_ERROR:
            return F::Denied;
        case CR_CONNECTION_ERROR:
        case CR_CONN_HOST_ERROR:
        case CR_UNKNOWN_HOST:
            return F::Unreachable;
        case CR_SERVER_LOST:
        case CR_SERVER_LOST_EXTENDED:
            // A server that took the connect and never greeted has lost nothing: it does not
            // answer.
            return bConnect ? F::NoAnswer : F::Lost;
        case CR_SERVER_GONE_ERROR:
        case kClientInteractionTimeout:
        case ER_CONNECTION_KILLED:
        case ER_SERVER_SHUTDOWN:
            return F::Lost;
        default:
            return F::Refused;
    }
}

std::string errorOf(MYSQL* db) {
    const char* e = mysql_error(db);
    return e && *e ? std::string(e) : std::string("Unknown MariaDB client error.");
}

// The client library's own time-outs count whole seconds.
unsigned wholeSeconds(milliseconds ms) {
    return static_cast<unsigned>(std::max<long long>(1, (ms.count() + 999) / 1000));
}

std::string durationText(milliseconds ms) {
    return ms.count() % 1000 == 0 ? std::to_string(ms.count() / 1000) + " s"
                                  : std::to_string(ms.count()) + " ms";
}

// One call into the client library, from its start to its end, as the program hears of it:
// one wait, however many times the call waits for the server.
struct Call {
    Clock::time_point start = Clock::now();
    milliseconds noticeAfter = kNoticeAfter;
    WaitNotice::Wait notice;
};

// What poll() is to wait for, from the events the client library waits for.
short pollEvents(int status) {
    short events = 0;
    if (status & MYSQL_WAIT_READ) events |= POLLIN;
    if (status & MYSQL_WAIT_WRITE) events |= POLLOUT;
    if (status & MYSQL_WAIT_EXCEPT) events |= POLLPRI;
    return events;
}

// The events that came, for the client library. A closed or failed socket is handed over as
// what the library waits for, so that it meets the failure itself.
int readyEvents(int status, short revents) {
    if (revents & (POLLERR | POLLHUP | POLLNVAL))
        return status & (MYSQL_WAIT_READ | MYSQL_WAIT_WRITE | MYSQL_WAIT_EXCEPT);
    int events = 0;
    if (revents & POLLIN) events |= MYSQL_WAIT_READ;
    if (revents & POLLOUT) events |= MYSQL_WAIT_WRITE;
    if (revents & POLLPRI) events |= MYSQL_WAIT_EXCEPT;
    return events;
}

// Drives a call of the client library's non-blocking interface to its end: status is what the
// call waits for, cont continues it with the events that came. While it waits the program hears
// of it (once the call has lasted call.noticeAfter, then every kStep). A wait with no event
// within timeout (counted from the start of the call when bWhole, else from the start of each
// wait, as a socket's read time-out counts) continues the call with MYSQL_WAIT_TIMEOUT, which
// ends it as failed; true then.
bool drive(MYSQL* db, Call& call, int status, const std::function<int(int)>& cont,
           milliseconds timeout, bool bWhole) {
    bool timedOut = false;
    while (status != 0) {
        const Clock::time_point waitFrom = Clock::now();
        Clock::time_point deadline = (bWhole ? call.start : waitFrom) + timeout;
        if (status & MYSQL_WAIT_TIMEOUT)
            deadline = std::min(deadline, waitFrom + milliseconds(mysql_get_timeout_value_ms(db)));
        int events = 0;
        for (;;) {
            const Clock::time_point now = Clock::now();
            if (!call.notice.begun() && now - call.start >= call.noticeAfter) call.notice.begin();
            if (now >= deadline) {
                events = MYSQL_WAIT_TIMEOUT;
                timedOut = true;
                break;
            }
            Clock::duration slice = deadline - now;
            slice = std::min(slice, call.notice.begun()
                                        ? Clock::duration(kStep)
                                        : Clock::duration(call.start + call.noticeAfter - now));
            pollfd pfd{mysql_get_socket(db), pollEvents(status), 0};
            const auto ms = std::chrono::ceil<milliseconds>(slice).count();
            const int ready = ::poll(&pfd, 1, static_cast<int>(std::max<long long>(ms, 0)));
            if (ready > 0) {
                events = readyEvents(status, pfd.revents);
                if (events != 0) break;
            } else if (ready < 0 && errno != EINTR) {
                // The library meets what is wrong with its socket when it tries it.
                events = status & (MYSQL_WAIT_READ | MYSQL_WAIT_WRITE | MYSQL_WAIT_EXCEPT);
                break;
            }
            call.notice.step();
        }
        status = cont(events);
    }
    return timedOut;
}

bool isInteger(enum_field_types t) {
    return t == MYSQL_TYPE_TINY || t == MYSQL_TYPE_SHORT || t == MYSQL_TYPE_LONG ||
           t == MYSQL_TYPE_INT24 || t == MYSQL_TYPE_LONGLONG || t == MYSQL_TYPE_YEAR;
}

bool isDateTime(enum_field_types t) {
    return t == MYSQL_TYPE_DATETIME || t == MYSQL_TYPE_TIMESTAMP || t == MYSQL_TYPE_DATE ||
           t == MYSQL_TYPE_NEWDATE || t == MYSQL_TYPE_TIME || t == MYSQL_TYPE_DATETIME2 ||
           t == MYSQL_TYPE_TIMESTAMP2 || t == MYSQL_TYPE_TIME2;
}

bool isBlob(enum_field_types t) {
    return t == MYSQL_TYPE_TINY_BLOB || t == MYSQL_TYPE_MEDIUM_BLOB || t == MYSQL_TYPE_LONG_BLOB ||
           t == MYSQL_TYPE_BLOB;
}

// The column as the result describes it. Lengths of text columns come in bytes of the
// connection's character set.
Column describe(const MYSQL_FIELD& f, unsigned mbmaxlen) {
    Column c{f.name ? f.name : "", FT::ftUnknown, 0};
    const bool binary = f.charsetnr == kBinaryCharset;
    const enum_field_types t = f.type;
    if ((t == MYSQL_TYPE_TINY || t == MYSQL_TYPE_BIT) && f.length == 1)
        c.type = FT::ftBoolean;
    else if (isInteger(t) || t == MYSQL_TYPE_BIT)
        c.type = FT::ftInteger;
    else if (t == MYSQL_TYPE_FLOAT || t == MYSQL_TYPE_DOUBLE || t == MYSQL_TYPE_DECIMAL ||
             t == MYSQL_TYPE_NEWDECIMAL)
        c.type = FT::ftFloat;
    else if (isDateTime(t))
        c.type = FT::ftDateTime;
    else if (t == MYSQL_TYPE_VARCHAR || t == MYSQL_TYPE_VAR_STRING || t == MYSQL_TYPE_STRING) {
        c.type = binary ? FT::ftBlob : FT::ftString;
        if (!binary) c.size = static_cast<int>(f.length / (mbmaxlen ? mbmaxlen : 1));
    } else if (isBlob(t))
        c.type = binary ? FT::ftBlob : FT::ftMemo;
    else if (t == MYSQL_TYPE_JSON)
        c.type = FT::ftMemo;
    else if (t == MYSQL_TYPE_GEOMETRY)
        c.type = FT::ftBlob;
    return c;
}

// A column declared in the catalogue: data type ("varchar"), full column type ("varchar(20)")
// and the declared length of text columns.
Column declared(const std::string& name, const std::string& dataType, const std::string& columnType,
                long long charLength) {
    Column c{name, FT::ftUnknown, 0};
    const std::string d = vq::utf8::toLower(dataType);
    const std::string full = vq::utf8::toLower(columnType);
    auto in = [&d](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (d == n) return true;
        return false;
    };
    if ((d == "tinyint" && full.rfind("tinyint(1)", 0) == 0) ||
        (d == "bit" && full.rfind("bit(1)", 0) == 0))
        c.type = FT::ftBoolean;
    else if (in({"tinyint", "smallint", "mediumint", "int", "integer", "bigint", "year", "bit"}))
        c.type = FT::ftInteger;
    else if (in({"float", "double", "decimal", "numeric", "real"}))
        c.type = FT::ftFloat;
    else if (in({"datetime", "timestamp", "date", "time"}))
        c.type = FT::ftDateTime;
    else if (in({"char", "varchar", "enum", "set"})) {
        c.type = FT::ftString;
        c.size = static_cast<int>(charLength);
    } else if (in({"tinytext", "text", "mediumtext", "longtext", "json"}))
        c.type = FT::ftMemo;
    else if (in({"binary", "varbinary", "tinyblob", "blob", "mediumblob", "longblob"}))
        c.type = FT::ftBlob;
    return c;
}

bool digits(std::string_view s, std::size_t& i, int count, int& out) {
    out = 0;
    for (int k = 0; k < count; ++k, ++i) {
        if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// Milliseconds of an optional fraction ".ffffff" at i.
int fraction(std::string_view s, std::size_t& i) {
    int ms = 0;
    if (i < s.size() && s[i] == '.') {
        ++i;
        int scale = 100;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            ms += (s[i++] - '0') * scale;
            scale /= 10;
        }
    }
    return ms;
}

// "yyyy-mm-dd[ hh:nn:ss[.ffffff]]" as local date-time; a zero date (0000-00-00) gives Null.
vq::Variant dateValue(std::string_view s) {
    vq::DateParts p;
    std::size_t i = 0;
    if (!digits(s, i, 4, p.year) || i >= s.size() || s[i++] != '-' || !digits(s, i, 2, p.month) ||
        i >= s.size() || s[i++] != '-' || !digits(s, i, 2, p.day))
        return vq::Variant(std::string(s));
    if (p.year == 0 || p.month == 0 || p.day == 0) return vq::Variant::null();
    if (i < s.size()) {
        if (s[i++] != ' ' || !digits(s, i, 2, p.hour) || i >= s.size() || s[i++] != ':' ||
            !digits(s, i, 2, p.minute) || i >= s.size() || s[i++] != ':' ||
            !digits(s, i, 2, p.second))
            return vq::Variant(std::string(s));
        p.msec = fraction(s, i);
    }
    vq::TDateTime d = 0;
    if (i != s.size() || !vq::TryEncodeDateTime(p, d)) return vq::Variant(std::string(s));
    return vq::Variant::fromDateTime(d);
}

// "[-]h:nn:ss[.ffffff]" (hours may pass 24) as a fraction of days.
vq::Variant timeValue(std::string_view s) {
    std::size_t i = 0;
    bool negative = i < s.size() && s[i] == '-';
    if (negative) ++i;
    long long hours = 0;
    std::size_t start = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        hours = hours * 10 + (s[i++] - '0');
    int minutes = 0, seconds = 0;
    if (i == start || i >= s.size() || s[i++] != ':' || !digits(s, i, 2, minutes) ||
        i >= s.size() || s[i++] != ':' || !digits(s, i, 2, seconds))
        return vq::Variant(std::string(s));
    int ms = fraction(s, i);
    if (i != s.size()) return vq::Variant(std::string(s));
    double days = ((hours * 3600.0 + minutes * 60 + seconds) * 1000 + ms) / 86400000.0;
    return vq::Variant::fromDateTime(negative ? -days : days);
}

// BIT values arrive as big-endian bytes.
std::uint64_t bitValue(std::string_view s) {
    std::uint64_t v = 0;
    for (unsigned char c : s) v = (v << 8) | c;
    return v;
}

vq::Variant value(const char* data, unsigned long length, const Column& c, enum_field_types t) {
    if (!data) return vq::Variant::null();
    const std::string_view s(data, length);
    switch (c.type) {
        case FT::ftBoolean:
            if (t == MYSQL_TYPE_BIT) return vq::Variant(bitValue(s) != 0);
            return vq::Variant(s != "0" && !s.empty());
        case FT::ftInteger: {
            if (t == MYSQL_TYPE_BIT) return vq::Variant(static_cast<std::int64_t>(bitValue(s)));
            std::int64_t n = 0;
            auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
            if (ec == std::errc() && end == s.data() + s.size()) return vq::Variant(n);
            double r = 0;  // an unsigned value beyond the signed range
            if (vq::ParseRealDot(std::string(s), r)) return vq::Variant(r);
            return vq::Variant(std::string(s));
        }
        case FT::ftFloat: {
            double r = 0;
            if (vq::ParseRealDot(std::string(s), r)) return vq::Variant(r);
            return vq::Variant(std::string(s));
        }
        case FT::ftDateTime:
            return t == MYSQL_TYPE_TIME || t == MYSQL_TYPE_TIME2 ? timeValue(s) : dateValue(s);
        default:
            return vq::Variant(std::string(s));
    }
}

// A text as a quoted literal, escaped by the connection's own rules.
std::string quoted(MYSQL* db, const std::string& text) {
    std::string out(text.size() * 2 + 1, '\0');
    unsigned long n = mysql_real_escape_string(db, out.data(), text.data(), text.size());
    out.resize(n);
    return "'" + out + "'";
}

// Without the closing ";" and blanks, which a single statement may carry.
std::string withoutClosingSemicolon(const std::string& sql) {
    std::size_t end = sql.size();
    while (end > 0 &&
           (sql[end - 1] == ';' || std::isspace(static_cast<unsigned char>(sql[end - 1]))))
        --end;
    return sql.substr(0, end);
}

}  // namespace

MariaDbConnection::MariaDbConnection(MariaDbSettings settings) : settings_(std::move(settings)) {}

MariaDbConnection::~MariaDbConnection() {
    close();
}

namespace {

// What the server may spend of the program's answer time on a statement that went out into a
// network that then went silent, its lock wait and the idle time after it together, in the whole
// seconds its variables take: the answer time less a second, left for the statement's own work
// and the time it takes to reach the server; never below the shortest lock wait and idle time-out.
long long serverSeconds(milliseconds readWriteTimeout) {
    return std::max<long long>(2, readWriteTimeout.count() / 1000 - 1);
}

// How long a session waits for a lock: two thirds of that, so that a lock held elsewhere ends the
// statement with the server's answer well before the program gives up on it.
long long lockWaitSeconds(milliseconds readWriteTimeout) {
    return std::max<long long>(1, serverSeconds(readWriteTimeout) * 2 / 3);
}

// How long a session may sit idle in the middle of a change before the server ends it: the rest,
// so that a session whose network went silent after a statement that waited for a lock is gone
// before the program gives up on that statement.
long long idleSeconds(milliseconds readWriteTimeout) {
    return std::max<long long>(1,
                               serverSeconds(readWriteTimeout) - lockWaitSeconds(readWriteTimeout));
}

// The session variables the connection sets for its waits.
std::string waitSettings(const ServerDialect& dialect, milliseconds readWriteTimeout) {
    const std::string wait = std::to_string(lockWaitSeconds(readWriteTimeout));
    std::string set = "SESSION innodb_lock_wait_timeout=" + wait + ",SESSION lock_wait_timeout=" + wait;
    if (dialect.idleTransactionTimeout())
        set += ",SESSION idle_transaction_timeout=" + std::to_string(idleSeconds(readWriteTimeout));
    return set;
}

}  // namespace

ServerDialect ServerDialect::of(const std::string& serverInfo, unsigned long version) {
    ServerDialect d;
    d.mariaDb = serverInfo.find("MariaDB") != std::string::npos;
    d.version = version;
    return d;
}

std::string ServerDialect::startQuery() const {
    const bool performanceSchema = !mariaDb && version >= 50706;
    return std::string("SELECT UNIX_TIMESTAMP() - VARIABLE_VALUE, @@SESSION.wait_timeout FROM ") +
           (performanceSchema ? "performance_schema.global_status"
                              : "information_schema.GLOBAL_STATUS") +
           " WHERE VARIABLE_NAME='UPTIME'";
}

void MariaDbConnection::setSettings(const MariaDbSettings& settings) {
    const bool andereWartezeit = settings.readWriteTimeout != settings_.readWriteTimeout;
    settings_ = settings;
    if (!db_ || !andereWartezeit) return;
    run("SET " + waitSettings(dialect_, settings_.readWriteTimeout), nullptr);
}

std::string MariaDbConnection::notOpen() {
    failure_ = Failure::Lost;
    return "The connection to the MariaDB server is not open.";
}

namespace {

// The first row of a query run on a handle outside the connection's own calls (while it
// connects); empty without a row or on failure.
std::vector<std::string> firstRow(MYSQL* db, const std::string& sql) {
    std::vector<std::string> out;
    if (mysql_real_query(db, sql.data(), sql.size()) != 0) return out;
    if (MYSQL_RES* res = mysql_store_result(db)) {
        if (MYSQL_ROW row = mysql_fetch_row(res)) {
            const unsigned n = mysql_num_fields(res);
            for (unsigned i = 0; i < n; ++i) out.push_back(row[i] ? row[i] : "");
        }
        mysql_free_result(res);
    }
    return out;
}

// The client library is set up once for the process, before its first connection, and each
// thread that connects is made known to it until the thread ends: planners on threads of their
// own connect and work at the same time.
void clientLibraryForThisThread() {
    static const bool library = mysql_library_init(0, nullptr, nullptr) == 0;
    struct Thread {
        Thread() { mysql_thread_init(); }
        ~Thread() { mysql_thread_end(); }
    };
    // Without the library mysql_init() fails, and the connection says so.
    if (!library) return;
    thread_local Thread thread;
}

}  // namespace

std::string MariaDbConnection::open() {
    lastLoss_ = Loss::None;
    failure_ = Failure::None;
    if (db_) return {};
    clientLibraryForThisThread();
    MYSQL* db = mysql_init(nullptr);
    if (!db) {
        failure_ = Failure::Refused;
        return "The MariaDB client library could not be initialised.";
    }
    mysql_options(db, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    unsigned timeout = wholeSeconds(settings_.connectTimeout);
    mysql_options(db, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    // The calls wait for the server in drive(); the session's set-up below runs as a plain
    // call, which waits no longer than the others.
    mysql_options(db, MYSQL_OPT_NONBLOCK, nullptr);
    unsigned answer = wholeSeconds(settings_.readWriteTimeout);
    mysql_options(db, MYSQL_OPT_READ_TIMEOUT, &answer);
    mysql_options(db, MYSQL_OPT_WRITE_TIMEOUT, &answer);
    // No statement may make the client send one of its own files to the server.
    unsigned localInfile = 0;
    mysql_options(db, MYSQL_OPT_LOCAL_INFILE, &localInfile);
    const bool socket = !settings_.unixSocket.empty();
    // "localhost" alone means the default socket; with a port the address is meant.
    if (!socket && settings_.port != 0) {
        unsigned protocol = MYSQL_PROTOCOL_TCP;
        mysql_options(db, MYSQL_OPT_PROTOCOL, &protocol);
    }
    const char* host = socket                   ? "localhost"
                       : settings_.host.empty() ? nullptr
                                                : settings_.host.c_str();
    MYSQL* connected = nullptr;
    Call call;
    // A connect is a wait the program shows at once: it may take up to connectTimeout.
    call.noticeAfter = milliseconds(0);
    const int status = mysql_real_connect_start(
        &connected, db, host, settings_.user.c_str(), settings_.password.c_str(),
        settings_.database.empty() ? nullptr : settings_.database.c_str(), settings_.port,
        socket ? settings_.unixSocket.c_str() : nullptr,
        // An UPDATE counts the rows its condition found, as other engines do. Several
        // statements in one call: execute() and query() refuse them themselves.
        CLIENT_FOUND_ROWS | CLIENT_MULTI_STATEMENTS);
    const bool timedOut = drive(
        db, call, status,
        [&](int events) { return mysql_real_connect_cont(&connected, db, events); },
        settings_.connectTimeout, true);
    if (!connected) {
        std::string error = errorOf(db);
        failure_ = timedOut ? Failure::NoAnswer : failureOf(mysql_errno(db), true);
        // The library's words for it depend on where the connect stopped (even "lost connection").
        if (timedOut)
            error = "Can't connect to server on '" +
                    (socket ? settings_.unixSocket
                            : (settings_.host.empty() ? std::string("localhost") : settings_.host) +
                                  (settings_.port ? ":" + std::to_string(settings_.port) : "")) +
                    "' (no answer within " + durationText(settings_.connectTimeout) + ")";
        mysql_close(db);
        return error;
    }
    dialect_ = settings_.dialect
                   ? *settings_.dialect
                   : ServerDialect::of(mysql_get_server_info(db), mysql_get_server_version(db));
    // The literals of the dialect above double backslashes; a server set to take them literally
    // would store both. Strict mode on every table: a text the column's character set cannot
    // hold, or a value the column cannot take, is refused instead of stored altered (an older
    // server's lax default turns "排水" into "??" in a latin1 column without a word). A server
    // that forbids new zero dates (NO_ZERO_DATE, NO_ZERO_IN_DATE: MySQL's defaults) still holds
    // the ones it has; a change that writes a row back as it was stored (its undo) writes them
    // too, so the session takes them.
    static const std::string kMode =
        "SET SESSION sql_mode=TRIM(BOTH ',' FROM REPLACE(REPLACE(REPLACE(CONCAT(',',"
        "@@SESSION.sql_mode,',STRICT_ALL_TABLES,'),',NO_BACKSLASH_ESCAPES,',','),"
        "',NO_ZERO_DATE,',','),',NO_ZERO_IN_DATE,',','))";
    const std::string session = kMode + "," + waitSettings(dialect_, settings_.readWriteTimeout);
    if (mysql_real_query(db, session.data(), session.size()) != 0) {
        std::string error = errorOf(db);
        failure_ = failureOf(mysql_errno(db), true);
        mysql_close(db);
        return error;
    }
    threadId_ = mysql_thread_id(db);
    // Session numbers start anew with the server: a lost session is told by its number and the
    // time its server started. Where the status table cannot be read (a MySQL server without
    // its performance schema), the server's uptime is taken by the statement every version
    // knows, against the program's own clock.
    serverStart_ = 0;
    std::vector<std::string> start = firstRow(db, dialect_.startQuery());
    if (start.size() == 2) {
        serverStart_ = std::strtoll(start[0].c_str(), nullptr, 10);
        waitTimeout_ = std::strtoll(start[1].c_str(), nullptr, 10);
    } else {
        const std::vector<std::string> uptime = firstRow(db, "SHOW GLOBAL STATUS LIKE 'Uptime'");
        if (uptime.size() == 2)
            serverStart_ = static_cast<long long>(std::time(nullptr)) -
                           std::strtoll(uptime[1].c_str(), nullptr, 10);
        const std::vector<std::string> wait = firstRow(db, "SELECT @@SESSION.wait_timeout");
        if (wait.size() == 1) waitTimeout_ = std::strtoll(wait[0].c_str(), nullptr, 10);
    }
    if (waitTimeout_ <= 0) waitTimeout_ = 28800;
    if (lostThread_ != 0) {
        // A server that started since has ended the session with everything else. The same
        // run of the server hands out ever larger numbers; its start is known to the second.
        const bool derselbe = serverStart_ != 0 && std::llabs(serverStart_ - lostStart_) <= 1 &&
                              threadId_ > lostThread_;
        std::string error = derselbe ? endLostSession(db) : std::string();
        lostThread_ = 0;
        if (!error.empty()) {
            failure_ = Failure::NoAnswer;
            mysql_close(db);
            threadId_ = 0;
            return error;
        }
    }
    db_ = db;
    return {};
}

std::string MariaDbConnection::endLostSession(MYSQL* db) {
    const std::string id = std::to_string(lostThread_);
    const std::string kill = "KILL CONNECTION " + id;
    // A session the server no longer knows has ended already.
    if (mysql_real_query(db, kill.data(), kill.size()) != 0 && mysql_errno(db) != ER_NO_SUCH_THREAD)
        return errorOf(db);
    // The server ends a killed session at its next step (a lock wait at once, a write between
    // two rows); until it is gone from the process list, its statement may still change rows.
    const std::string gone = "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=" + id;
    WaitNotice::Wait notice;
    notice.begin();
    const Clock::time_point deadline = Clock::now() + settings_.readWriteTimeout;
    for (;;) {
        if (mysql_real_query(db, gone.data(), gone.size()) != 0) return errorOf(db);
        MYSQL_RES* res = mysql_store_result(db);
        if (!res) return errorOf(db);
        MYSQL_ROW row = mysql_fetch_row(res);
        const bool ended = row && row[0] && std::string(row[0]) == "0";
        mysql_free_result(res);
        if (ended) return {};
        if (Clock::now() >= deadline)
            return "The server did not end the earlier session " + id + " within " +
                   durationText(settings_.readWriteTimeout) +
                   " (a statement of it may still be carried out)";
        notice.step();
        ::poll(nullptr, 0, 20);
    }
}

void MariaDbConnection::close() {
    transactional_.clear();
    threadId_ = 0;
    locked_ = lockedWithoutTransactions_ = false;
    if (!db_) return;
    mysql_close(db_);
    db_ = nullptr;
}

// "Gone away" comes before anything was sent (the client library found the connection closed,
// or could not write the statement); "lost" after the statement went out without an answer, and
// a KILL or a shutdown may stop a statement half-way. Either way the server holds nothing of
// this connection any more: an open transaction is rolled back.
std::string MariaDbConnection::failure(bool bAnswered) {
    const unsigned code = mysql_errno(db_);
    std::string error = errorOf(db_);
    if (timedOut_)
        error +=
            " (no answer from the server within " + durationText(settings_.readWriteTimeout) + ")";
    failure_ = timedOut_ ? Failure::NoAnswer : failureOf(code, false);
    Loss loss = Loss::None;
    switch (code) {
        case CR_SERVER_GONE_ERROR:
        case kClientInteractionTimeout:
            loss = bAnswered ? Loss::MayHaveRun : Loss::NotRun;
            break;
        case CR_SERVER_LOST:
        case CR_SERVER_LOST_EXTENDED:
        case ER_CONNECTION_KILLED:
        case ER_SERVER_SHUTDOWN:
            loss = Loss::MayHaveRun;
            break;
        default:
            // Whatever the library calls a call that had no answer, the statement may have
            // reached the server.
            if (timedOut_) loss = Loss::MayHaveRun;
            break;
    }
    if (loss != Loss::None) {
        if (loss == Loss::MayHaveRun) {
            lostThread_ = threadId_;
            lostStart_ = serverStart_;
        }
        close();
        lastLoss_ = loss;
    }
    return error;
}

std::string MariaDbConnection::ping() {
    lastLoss_ = Loss::None;
    failure_ = Failure::None;
    timedOut_ = false;
    if (!db_) return notOpen();
    roundTrip("(ping)");
    int failed = 0;
    Call call;
    timedOut_ = drive(
        db_, call, mysql_ping_start(&failed, db_),
        [&](int events) { return mysql_ping_cont(&failed, db_, events); },
        settings_.readWriteTimeout, false);
    if (failed == 0) return {};
    std::string error = failure(false);
    // A ping is no statement: whatever it met, the statement that follows has not run.
    if (lastLoss_ != Loss::None) lastLoss_ = Loss::NotRun;
    return error;
}

std::string MariaDbConnection::run(const std::string& sql, ResultSet* out) {
    rowsAffected_ = -1;
    lastLoss_ = Loss::None;
    failure_ = Failure::None;
    failedAt_ = 0;
    timedOut_ = false;
    if (!db_) return notOpen();
    roundTrip(sql);
    // One wait for the program, from sending the statement to its last result.
    Call call;
    auto await = [&](int status, const std::function<int(int)>& cont) {
        timedOut_ = drive(db_, call, status, cont, settings_.readWriteTimeout, false);
    };
    int failed = 0;
    await(mysql_real_query_start(&failed, db_, sql.data(), sql.size()),
          [&](int events) { return mysql_real_query_cont(&failed, db_, events); });
    if (failed != 0) return failure(false);
    MYSQL_RES* res = nullptr;
    await(mysql_store_result_start(&res, db_),
          [&](int events) { return mysql_store_result_cont(&res, db_, events); });
    if (!res && mysql_field_count(db_) != 0) return failure(true);
    if (!res) rowsAffected_ = static_cast<long long>(mysql_affected_rows(db_));
    std::string error;
    if (out) {
        std::vector<Column> columns;
        std::vector<enum_field_types> types;
        std::vector<std::vector<vq::Variant>> rows;
        if (res) {
            MY_CHARSET_INFO cs{};
            mysql_get_character_set_info(db_, &cs);
            const unsigned n = mysql_num_fields(res);
            MYSQL_FIELD* fields = mysql_fetch_fields(res);
            for (unsigned i = 0; i < n; ++i) {
                columns.push_back(describe(fields[i], cs.mbmaxlen));
                types.push_back(fields[i].type);
            }
            // Under a StoredFormScope each date column also comes as the server's own text.
            std::vector<unsigned> stored;
            if (StoredFormScope::active())
                for (unsigned i = 0; i < n; ++i)
                    if (columns[i].type == vq::TFieldType::ftDateTime) stored.push_back(i);
            for (const unsigned i : stored)
                columns.push_back(
                    {columns[i].name + StoredFormScope::kStoredSuffix, vq::TFieldType::ftString, 0});
            rows.reserve(mysql_num_rows(res));
            while (MYSQL_ROW row = mysql_fetch_row(res)) {
                unsigned long* lengths = mysql_fetch_lengths(res);
                auto& r = rows.emplace_back();
                r.reserve(columns.size());
                for (unsigned i = 0; i < n; ++i)
                    r.push_back(value(row[i], lengths[i], columns[i], types[i]));
                for (const unsigned i : stored)
                    r.push_back(row[i] ? vq::Variant(std::string(row[i], lengths[i]))
                                       : vq::Variant::null());
            }
        }
        *out = ResultSet(std::move(columns), std::move(rows));
    }
    if (res) mysql_free_result(res);
    // Further statements of the text, or a procedure call, leave further results behind; they
    // are read and dropped.
    while (mysql_more_results(db_)) {
        ++failedAt_;
        await(mysql_next_result_start(&failed, db_),
              [&](int events) { return mysql_next_result_cont(&failed, db_, events); });
        if (failed > 0) return failure(true);
        MYSQL_RES* more = nullptr;
        await(mysql_store_result_start(&more, db_),
              [&](int events) { return mysql_store_result_cont(&more, db_, events); });
        if (!more && mysql_field_count(db_) != 0) return failure(true);
        if (more) mysql_free_result(more);
    }
    return error;
}

namespace {

// A statement whose body holds statements of its own, each ended by ";": a trigger, procedure,
// function or event, or an anonymous block. The server reads it whole as one.
bool isCompound(const std::string& statement) {
    std::istringstream words(vq::utf8::toUpper(statement));
    std::string word;
    words >> word;
    if (word == "BEGIN") return true;
    if (word != "CREATE") return false;
    while (words >> word) {
        if (word == "TRIGGER" || word == "PROCEDURE" || word == "FUNCTION" || word == "EVENT")
            return true;
        // OR REPLACE, DEFINER=..., DEFINER = ..., AGGREGATE and the like may come first.
        if (word != "OR" && word != "REPLACE" && word != "AGGREGATE" && word != "=" &&
            word.rfind("DEFINER", 0) != 0 && word.find('@') == std::string::npos)
            return false;
    }
    return false;
}

}  // namespace

std::string MariaDbConnection::oneStatement(const std::string& sql) const {
    const std::vector<std::string> statements = splitStatements(sql);
    if (statements.size() <= 1 || isCompound(statements.front())) return {};
    return "Only one statement at a time is run here; the text holds several: " + sql;
}

std::string MariaDbConnection::runAll(const std::vector<std::string>& statements) {
    std::string text;
    for (const std::string& s : statements) text += (text.empty() ? "" : ";") + s;
    return run(text, nullptr);
}

std::string MariaDbConnection::execute(const std::string& sql) {
    try {
        if (std::string error = oneStatement(sql); !error.empty()) return refused(error);
        return run(withoutClosingSemicolon(sql), nullptr);
    } catch (const std::exception& e) {
        return refused(e.what());
    }
}

std::string MariaDbConnection::refused(std::string error) {
    lastLoss_ = Loss::None;
    failure_ = Failure::Refused;
    return error;
}

std::string MariaDbConnection::executeScript(const std::string& sql) {
    try {
        lastLoss_ = Loss::None;
        failure_ = Failure::None;
        if (!db_) return notOpen();
        bool first = true;
        for (const auto& statement : splitStatements(sql)) {
            std::string error = run(statement, nullptr);
            // The statements before the one that met the dropped connection have run.
            if (!first && lastLoss_ == Loss::NotRun) lastLoss_ = Loss::MayHaveRun;
            if (!error.empty()) return error;
            first = false;
        }
        return {};
    } catch (const std::exception& e) {
        return refused(e.what());
    }
}

std::string MariaDbConnection::query(const std::string& sql, ResultSet& out) {
    try {
        out = ResultSet();
        if (std::string error = oneStatement(sql); !error.empty()) return refused(error);
        return run(withoutClosingSemicolon(sql), &out);
    } catch (const std::exception& e) {
        return refused(e.what());
    }
}

std::vector<std::string> MariaDbConnection::splitStatements(const std::string& script) {
    std::vector<std::string> out;
    std::string current;
    bool content = false;  // something other than blanks and comments
    auto finish = [&] {
        if (content) out.push_back(vq::utf8::trim(current));
        current.clear();
        content = false;
    };
    const std::size_t n = script.size();
    for (std::size_t i = 0; i < n;) {
        const char c = script[i];
        if (c == '\'' || c == '"' || c == '`') {
            // A literal or quoted name: doubled quotes, and in literals backslash escapes.
            std::size_t j = i + 1;
            while (j < n) {
                if (c != '`' && script[j] == '\\' && j + 1 < n) {
                    j += 2;
                } else if (script[j] == c) {
                    if (j + 1 < n && script[j + 1] == c)
                        j += 2;
                    else
                        break;
                } else {
                    ++j;
                }
            }
            j = j < n ? j + 1 : n;
            current.append(script, i, j - i);
            content = true;
            i = j;
        } else if (c == '#' ||
                   (c == '-' && i + 2 <= n && script.compare(i, 2, "--") == 0 &&
                    (i + 2 == n || std::isspace(static_cast<unsigned char>(script[i + 2]))))) {
            std::size_t j = script.find('\n', i);
            j = j == std::string::npos ? n : j;
            current.append(script, i, j - i);
            i = j;
        } else if (c == '/' && i + 1 < n && script[i + 1] == '*') {
            std::size_t j = script.find("*/", i + 2);
            j = j == std::string::npos ? n : j + 2;
            current.append(script, i, j - i);
            i = j;
        } else if (c == ';') {
            finish();
            ++i;
        } else {
            if (!std::isspace(static_cast<unsigned char>(c))) content = true;
            current += c;
            ++i;
        }
    }
    finish();
    return out;
}

std::string MariaDbConnection::tableNames(std::vector<std::string>& out) {
    out.clear();
    ResultSet rs;
    std::string error = query(
        "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE()"
        " AND TABLE_TYPE='BASE TABLE' ORDER BY TABLE_NAME",
        rs);
    for (rs.first(); !rs.eof(); rs.next()) out.push_back(rs.value(0).asText());
    return error;
}

std::string MariaDbConnection::columns(const std::string& table, std::vector<Column>& out) {
    out.clear();
    if (!db_) return notOpen();
    ResultSet rs;
    std::string error = query(
        "SELECT COLUMN_NAME, DATA_TYPE, COLUMN_TYPE, CHARACTER_MAXIMUM_LENGTH"
        " FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE() AND TABLE_NAME=" +
            quoted(db_, table) + " ORDER BY ORDINAL_POSITION",
        rs);
    if (!error.empty()) return error;
    if (rs.recordCount() == 0) return "Table '" + table + "' doesn't exist";
    for (rs.first(); !rs.eof(); rs.next())
        out.push_back(declared(rs.value(0).asText(), rs.value(1).asText(), rs.value(2).asText(),
                               rs.value(3).asInteger()));
    return {};
}

std::string MariaDbConnection::indexes(const std::string& table, std::vector<IndexDef>& out) {
    out.clear();
    if (!db_) return notOpen();
    ResultSet exists, rs;
    std::string error = query(
        "SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() AND TABLE_NAME=" +
            quoted(db_, table),
        exists);
    if (error.empty() && exists.recordCount() == 0) error = "Table '" + table + "' doesn't exist";
    if (error.empty())
        error = query(
            "SELECT INDEX_NAME, NON_UNIQUE, COLUMN_NAME FROM information_schema.STATISTICS"
            " WHERE TABLE_SCHEMA=DATABASE() AND TABLE_NAME=" +
                quoted(db_, table) + " ORDER BY INDEX_NAME<>'PRIMARY', INDEX_NAME, SEQ_IN_INDEX",
            rs);
    if (!error.empty()) return error;
    for (rs.first(); !rs.eof(); rs.next()) {
        const std::string name = rs.value(0).asText();
        if (out.empty() || out.back().name != name) {
            IndexDef def;
            def.name = name;
            def.primary = name == "PRIMARY";
            def.unique = rs.value(1).asInteger() == 0;
            out.push_back(def);
        }
        IndexDef& def = out.back();
        def.columns += (def.columns.empty() ? "" : ";") + rs.value(2).asText();
    }
    return {};
}

std::string MariaDbConnection::transactional(const std::string& table, bool& yes) {
    yes = false;
    const std::string key = vq::utf8::toLower(table);
    if (transactional_.empty()) {
        if (!db_) return notOpen();
        ResultSet rs;
        std::string error = query(
            "SELECT LOWER(t.TABLE_NAME), e.TRANSACTIONS FROM information_schema.TABLES t JOIN "
            "information_schema.ENGINES e ON e.ENGINE=t.ENGINE WHERE t.TABLE_SCHEMA=DATABASE()",
            rs);
        if (!error.empty()) return error;
        for (rs.first(); !rs.eof(); rs.next())
            transactional_[rs.value(0).asText()] = vq::utf8::toLower(rs.value(1).asText()) == "yes";
    }
    const auto it = transactional_.find(key);
    if (it == transactional_.end()) {
        // A table made since the catalogue was read is asked for again next time.
        transactional_.clear();
        return "Table '" + table + "' doesn't exist";
    }
    yes = it->second;
    return {};
}

std::string MariaDbConnection::statementLimit(std::size_t& bytes) {
    bytes = 0;
    if (!db_) return notOpen();
    if (packetThread_ != threadId_) {
        ResultSet rs;
        if (std::string error = query("SELECT @@max_allowed_packet", rs); !error.empty())
            return error;
        packet_ =
            rs.eof() ? 0
                     : static_cast<std::size_t>(std::max<std::int64_t>(0, rs.value(0).asInteger()));
        packetThread_ = threadId_;
    }
    bytes = packet_;
    return {};
}

std::string MariaDbConnection::changeSession(bool autocommit, bool idle, bool begin) const {
    std::string set;
    if (autocommit) set = begin ? "autocommit=0" : "autocommit=1";
    if (idle)
        set += std::string(set.empty() ? "" : ",") + "SESSION wait_timeout=" +
               std::to_string(begin ? idleSeconds(settings_.readWriteTimeout) : waitTimeout_);
    return "SET " + set;
}

void MariaDbConnection::setBack(const std::string& sql) {
    const Loss loss = lastLoss_;
    const bool timedOut = timedOut_;
    const Failure failure = failure_;
    run(sql, nullptr);
    failure_ = failure;
    lastLoss_ = loss;
    timedOut_ = timedOut;
}

// Row changes of InnoDB tables are undone by a rollback; those of MyISAM tables stand at once,
// as without a transaction. A schema change would commit by itself, so beginTransaction offers
// none. Where the server has no idle-transaction time-out, the session's idle time-out is
// lowered for the transaction, in the same round trip.
std::string MariaDbConnection::beginWrite() {
    if (dialect_.idleTransactionTimeout()) return run("START TRANSACTION", nullptr);
    std::string error = runAll({changeSession(false, true, true), "START TRANSACTION"});
    if (!error.empty() && db_ && failedAt_ > 0) setBack(changeSession(false, true, false));
    return error;
}

namespace {

// The answer of a call whose closing statement (setting the session back) does not decide it.
bool onlyTheRestFailed(std::size_t failedAt, Connection::Loss loss) {
    return failedAt > 0 && loss == Connection::Loss::None;
}

}  // namespace

std::string MariaDbConnection::endTransaction(const char* statement) {
    if (lockedWithoutTransactions_) return {};
    if (dialect_.idleTransactionTimeout() || locked_) return run(statement, nullptr);
    std::string error = runAll({statement, changeSession(false, true, false)});
    return onlyTheRestFailed(failedAt_, lastLoss_) ? std::string() : error;
}

std::string MariaDbConnection::commit() {
    return endTransaction("COMMIT");
}

std::string MariaDbConnection::rollback() {
    return endTransaction("ROLLBACK");
}

std::string MariaDbConnection::beginLocked(const std::vector<TableLock>& tables) {
    std::string list;
    bool anyTransactional = false;
    for (const TableLock& t : tables) {
        list += (list.empty() ? "" : ", ") + t.table + (t.write ? " WRITE" : " READ");
        const auto it = transactional_.find(vq::utf8::toLower(t.table));
        anyTransactional = anyTransactional || it == transactional_.end() || it->second;
    }
    // The server's idle-transaction time-out does not end a session that holds tables without
    // being in a transaction: one whose tables all lack transactions, and one whose transaction
    // has been committed while the log row or UNLOCK TABLES is on its way. The session's own idle
    // time-out is lowered for every lock, and set back only with UNLOCK TABLES.
    std::string error =
        runAll({changeSession(anyTransactional, true, true), "LOCK TABLES " + list});
    if (error.empty()) {
        locked_ = true;
        lockedWithoutTransactions_ = !anyTransactional;
        return {};
    }
    // A session that could not lock goes on as before; one that lost its connection is gone.
    if (db_ && failedAt_ > 0) setBack(changeSession(anyTransactional, true, false));
    return error;
}

std::string MariaDbConnection::unlock() {
    const bool transactional = !lockedWithoutTransactions_;
    locked_ = lockedWithoutTransactions_ = false;
    std::string error = runAll({"UNLOCK TABLES", changeSession(transactional, true, false)});
    return onlyTheRestFailed(failedAt_, lastLoss_) ? std::string() : error;
}

}  // namespace sqldrv
