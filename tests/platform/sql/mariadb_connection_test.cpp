#include "mariadb_connection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "DateTime.h"
#include "mariadb_server.h"
#include "tcp_relay.h"
#include "test_values.h"
#include "wait_notice.h"

namespace sqldrv {
namespace {

using FT = vq::TFieldType;
using Kind = vq::Variant::Kind;
using Texts = std::vector<std::string>;

vq::TDateTime at(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    vq::TDateTime out = 0;
    EXPECT_TRUE(vq::TryEncodeDateTime({y, m, d, h, n, s, 0}, out));
    return out;
}

// A fresh database on the test server with an open connection to it.
class MariaDbConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        server = testsupport::MariaDbServer::fromEnvironment(why);
        if (!server) GTEST_SKIP() << why;
        scratch = std::make_unique<testsupport::ScratchDatabase>(*server);
        ASSERT_EQ(scratch->error(), "");
        db.setSettings(scratch->settings());
        ASSERT_EQ(db.open(), "");
    }
    void exec(const std::string& sql) { ASSERT_EQ(db.execute(sql), "") << sql; }
    ResultSet query(const std::string& sql) {
        ResultSet rs;
        EXPECT_EQ(db.query(sql, rs), "") << sql;
        return rs;
    }
    Texts texts(const std::string& sql) {
        ResultSet rs = query(sql);
        Texts out;
        for (rs.first(); !rs.eof(); rs.next()) out.push_back(rs.value(0).asText());
        return out;
    }

    std::optional<testsupport::MariaDbServer> server;
    std::unique_ptr<testsupport::ScratchDatabase> scratch;
    MariaDbConnection db;
};

TEST_F(MariaDbConnectionTest, ColumnsAreTypedByTheirDeclaredType) {
    exec(
        "CREATE TABLE T (i INT, ti TINYINT, b TINYINT(1), bt BIT(1), bi BIGINT, d DOUBLE, "
        "f FLOAT, dc DECIMAL(10,2), v VARCHAR(20), c CHAR(3), tx TEXT, lt LONGTEXT, "
        "dt DATETIME, da DATE, tm TIME, bl BLOB)");
    exec(
        "INSERT INTO T VALUES (-7, 5, 1, b'1', 9000000000, 2.5, 0.5, 12.34, 'abc', 'xy', "
        "'text', 'long', '2015-03-07 14:05:09', '1999-12-31', '26:30:00', x'00FF')");
    exec("INSERT INTO T (i, dt) VALUES (NULL, 0)");  // NULLs and a zero date

    ResultSet rs = query("SELECT * FROM T ORDER BY i DESC");
    struct Expect {
        const char* name;
        FT type;
        int size;
        vq::Variant value;
    } cases[] = {
        {"i", FT::ftInteger, 0, vq::Variant(-7)},
        {"ti", FT::ftInteger, 0, vq::Variant(5)},
        {"b", FT::ftBoolean, 0, vq::Variant(true)},
        {"bt", FT::ftBoolean, 0, vq::Variant(true)},
        {"bi", FT::ftInteger, 0, vq::Variant(std::int64_t{9000000000})},
        {"d", FT::ftFloat, 0, vq::Variant(2.5)},
        {"f", FT::ftFloat, 0, vq::Variant(0.5)},
        {"dc", FT::ftFloat, 0, vq::Variant(12.34)},
        {"v", FT::ftString, 20, vq::Variant("abc")},
        {"c", FT::ftString, 3, vq::Variant("xy")},
        {"tx", FT::ftMemo, 0, vq::Variant("text")},
        {"lt", FT::ftMemo, 0, vq::Variant("long")},
        {"dt", FT::ftDateTime, 0, vq::Variant::fromDateTime(at(2015, 3, 7, 14, 5, 9))},
        {"da", FT::ftDateTime, 0, vq::Variant::fromDateTime(at(1999, 12, 31))},
        {"tm", FT::ftDateTime, 0, vq::Variant::fromDateTime(26.5 / 24)},
        {"bl", FT::ftBlob, 0, vq::Variant(std::string("\x00\xFF", 2))},
    };
    ASSERT_EQ(rs.columns().size(), std::size(cases));
    ASSERT_EQ(rs.recordCount(), 2);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(rs.columns()[i].name, c.name);
        EXPECT_EQ(rs.columns()[i].type, c.type) << c.name;
        EXPECT_EQ(rs.columns()[i].size, c.size) << c.name;
        EXPECT_EQ(rs.value(static_cast<int>(i)), c.value) << c.name;
    }
    rs.next();
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(rs.value(static_cast<int>(i)).kind(), Kind::Null) << cases[i].name;

    // Expression columns are typed by what the server reports for them.
    rs = query("SELECT max(dt) AS m, count(*) AS n, CONCAT(v, '-') AS j, NULL AS z FROM T");
    EXPECT_EQ(rs.columns()[0].type, FT::ftDateTime);
    EXPECT_EQ(rs.value(0), vq::Variant::fromDateTime(at(2015, 3, 7, 14, 5, 9)));
    EXPECT_EQ(rs.columns()[1].type, FT::ftInteger);
    EXPECT_EQ(rs.value(1), vq::Variant(2));
    EXPECT_EQ(rs.columns()[2].type, FT::ftString);
    EXPECT_EQ(rs.value(2), vq::Variant("abc-"));
    EXPECT_EQ(rs.value(3).kind(), Kind::Null);
}

TEST_F(MariaDbConnectionTest, UmlautsAndFourByteCharactersKeepTheirLength) {
    exec("CREATE TABLE T (v VARCHAR(5), m LONGTEXT)");
    const std::string five = "ÄÖÜäß";
    const std::string memo = "Größe 'Planer' \\ € 😀\r\nZeile 2";
    exec("INSERT INTO T VALUES ('" + five + "', 'Größe ''Planer'' \\\\ € 😀\r\nZeile 2')");
    ResultSet rs = query("SELECT v, m, CHAR_LENGTH(v) FROM T");
    EXPECT_EQ(rs.columns()[0].size, 5);
    EXPECT_EQ(rs.value(0).asText(), five);
    EXPECT_EQ(rs.value(1).asText(), memo);
    EXPECT_EQ(rs.value(2), vq::Variant(5));
    // Six characters do not fit: the strict server refuses instead of cutting.
    EXPECT_NE(db.execute("INSERT INTO T (v) VALUES ('" + five + "x')"), "");
}

TEST_F(MariaDbConnectionTest, ScriptRunsEveryStatementAndStopsAtTheFirstError) {
    exec("CREATE TABLE T (n INT, s VARCHAR(40))");
    EXPECT_EQ(db.executeScript("INSERT INTO T VALUES (1, 'a;b');\n"
                               "-- a comment; with a semicolon\n"
                               "INSERT INTO T VALUES (2, 'it''s \\'; quoted');\n"
                               "/* block; comment */ INSERT INTO T VALUES (3, \"x;y\");\n"),
              "");
    EXPECT_EQ(texts("SELECT s FROM T ORDER BY n"), (Texts{"a;b", "it's '; quoted", "x;y"}));

    std::string error = db.executeScript(
        "DELETE FROM T WHERE n=1; INSERT INTO Fehlt VALUES (1);"
        " DELETE FROM T");
    EXPECT_NE(error.find(".fehlt' doesn't exist"), std::string::npos) << error;
    EXPECT_EQ(texts("SELECT n FROM T ORDER BY n"), (Texts{"2", "3"}));

    // A single statement may end with ";"; a second one is refused before anything is sent,
    // by a query as by a statement. A trigger's body holds statements of its own.
    EXPECT_EQ(db.execute("DELETE FROM T WHERE n=2;  "), "");
    EXPECT_NE(db.execute("DELETE FROM T WHERE n=3; DROP TABLE T"), "");
    ResultSet rs;
    EXPECT_NE(db.query("SELECT n FROM T; DROP TABLE T", rs), "");
    EXPECT_EQ(texts("SELECT n FROM T"), (Texts{"3"}));
    EXPECT_EQ(db.execute("CREATE TRIGGER t_neu BEFORE INSERT ON T FOR EACH ROW "
                         "BEGIN IF NEW.n = 9 THEN SET NEW.n = 10; END IF; END"),
              "");
    exec("INSERT INTO T (n) VALUES (9)");
    EXPECT_EQ(texts("SELECT n FROM T ORDER BY n"), (Texts{"3", "10"}));
}

TEST(MariaDbScript, SplitsOutsideLiteralsQuotedNamesAndComments) {
    struct Case {
        std::string script;
        Texts statements;
    } cases[] = {
        {"", {}},
        {" ;; ", {}},
        {"SELECT 1", {"SELECT 1"}},
        {"SELECT 1;\nSELECT 2;", {"SELECT 1", "SELECT 2"}},
        {"SELECT 'a;b'; SELECT 'it''s;'", {"SELECT 'a;b'", "SELECT 'it''s;'"}},
        {"SELECT 'x\\';y'; SELECT 2", {"SELECT 'x\\';y'", "SELECT 2"}},
        {"SELECT `a;b` FROM t", {"SELECT `a;b` FROM t"}},
        {"SELECT 1 -- c;d\n; SELECT 2 # e;f", {"SELECT 1 -- c;d", "SELECT 2 # e;f"}},
        {"SELECT 3--1; SELECT 4", {"SELECT 3--1", "SELECT 4"}},
        {"/* only; a comment */;SELECT 5", {"SELECT 5"}},
        {"SELECT 'open;", {"SELECT 'open;"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MariaDbConnection::splitStatements(c.script), c.statements) << c.script;
}

TEST_F(MariaDbConnectionTest, CatalogueOfTablesColumnsAndIndexes) {
    exec(
        "CREATE TABLE SYL_Logging (SYL_ID INTEGER NOT NULL, SYL_Nr INTEGER NOT NULL, "
        "SYL_Aktion VARCHAR(20), SYL_Ja TinyInt, SYL_Flag TINYINT(1), SYL_Memo LONGTEXT, "
        "SYL_Standkorr DATETIME, SYL_Betrag DOUBLE, PRIMARY KEY (SYL_ID, SYL_Nr)) "
        "ENGINE=MyISAM");
    exec("CREATE UNIQUE INDEX IX_Aktion ON SYL_Logging (SYL_Aktion)");
    exec("CREATE INDEX IX_Zeit ON SYL_Logging (SYL_Standkorr, SYL_Betrag)");
    exec("CREATE TABLE a_first (x INT)");
    exec("CREATE VIEW v_view AS SELECT x FROM a_first");

    std::vector<std::string> tables;
    ASSERT_EQ(db.tableNames(tables), "");
    EXPECT_EQ(tables, (Texts{"a_first", "syl_logging"}));  // lower_case_table_names=1

    std::vector<Column> cols;
    ASSERT_EQ(db.columns("syl_LOGGING", cols), "");
    struct Expect {
        const char* name;
        FT type;
        int size;
    } expected[] = {
        {"SYL_ID", FT::ftInteger, 0},         {"SYL_Nr", FT::ftInteger, 0},
        {"SYL_Aktion", FT::ftString, 20},     {"SYL_Ja", FT::ftInteger, 0},
        {"SYL_Flag", FT::ftBoolean, 0},       {"SYL_Memo", FT::ftMemo, 0},
        {"SYL_Standkorr", FT::ftDateTime, 0}, {"SYL_Betrag", FT::ftFloat, 0},
    };
    ASSERT_EQ(cols.size(), std::size(expected));
    for (std::size_t i = 0; i < cols.size(); ++i) {
        EXPECT_EQ(cols[i].name, expected[i].name);
        EXPECT_EQ(cols[i].type, expected[i].type) << cols[i].name;
        EXPECT_EQ(cols[i].size, expected[i].size) << cols[i].name;
    }

    std::vector<IndexDef> ix;
    ASSERT_EQ(db.indexes("SYL_Logging", ix), "");
    ASSERT_EQ(ix.size(), 3u);
    EXPECT_EQ(ix[0].name, "PRIMARY");
    EXPECT_EQ(ix[0].columns, "SYL_ID;SYL_Nr");
    EXPECT_TRUE(ix[0].primary && ix[0].unique);
    EXPECT_EQ(ix[1].name, "IX_Aktion");
    EXPECT_TRUE(ix[1].unique && !ix[1].primary);
    EXPECT_EQ(ix[2].name, "IX_Zeit");
    EXPECT_EQ(ix[2].columns, "SYL_Standkorr;SYL_Betrag");
    EXPECT_FALSE(ix[2].unique);

    // A missing table is an error; a quote in the name stays inside its literal.
    for (const std::string name : {"fehlt", "x' OR '1'='1"}) {
        EXPECT_NE(db.columns(name, cols), "") << name;
        EXPECT_TRUE(cols.empty());
        EXPECT_NE(db.indexes(name, ix), "") << name;
        EXPECT_TRUE(ix.empty());
    }
}

TEST_F(MariaDbConnectionTest, ErrorsAreTheServersMessages) {
    ResultSet rs;
    std::string error = db.query("SELECT * FROM Fehlt", rs);
    EXPECT_NE(error.find("Table '" + scratch->name() + ".fehlt' doesn't exist"), std::string::npos)
        << error;
    EXPECT_EQ(rs.recordCount(), 0);
    error = db.execute("SELEC 1");
    EXPECT_NE(error.find("You have an error in your SQL syntax"), std::string::npos) << error;
    EXPECT_EQ(db.execute(""), "Query was empty");

    MariaDbSettings wrong = scratch->settings();
    wrong.password += "x";
    MariaDbConnection denied(wrong);
    error = denied.open();
    EXPECT_NE(error.find("Access denied for user '" + wrong.user + "'"), std::string::npos)
        << error;
    EXPECT_FALSE(denied.connected());
    EXPECT_EQ(denied.execute("SELECT 1"), "The connection to the MariaDB server is not open.");
    std::vector<std::string> tables{"x"};
    EXPECT_NE(denied.tableNames(tables), "");
    EXPECT_TRUE(tables.empty());

    db.close();
    EXPECT_FALSE(db.connected());
    EXPECT_NE(db.query("SELECT 1", rs), "");
}

TEST_F(MariaDbConnectionTest, ReachesTheServerThroughItsSocketToo) {
    if (server->socket.empty()) GTEST_SKIP() << "the test server names no socket";
    MariaDbSettings s = scratch->settings();
    s.host.clear();
    s.port = 0;
    s.unixSocket = server->socket;
    MariaDbConnection local(s);
    ASSERT_EQ(local.open(), "");
    ResultSet rs;
    ASSERT_EQ(local.query("SELECT DATABASE(), @@character_set_connection", rs), "");
    EXPECT_EQ(rs.value(0).asText(), scratch->name());
    EXPECT_EQ(rs.value(1).asText(), "utf8mb4");
}

using Phase = WaitNotice::Phase;
using namespace std::chrono_literals;

// What this thread hears of the program's waits (other threads' waits left out), and how far.
class HeardWaits {
public:
    HeardWaits() {
        WaitNotice::setHandler([this, self = std::this_thread::get_id()](Phase phase) {
            if (std::this_thread::get_id() != self) return;
            phases.push_back(phase);
            if (phase == Phase::Step) ++steps;
        });
    }
    ~HeardWaits() { WaitNotice::setHandler(nullptr); }
    // Begin, the Steps, End: one whole wait.
    bool oneWait() const {
        if (phases.size() < 2 || phases.front() != Phase::Begin || phases.back() != Phase::End)
            return false;
        for (std::size_t i = 1; i + 1 < phases.size(); ++i)
            if (phases[i] != Phase::Step) return false;
        return true;
    }
    std::vector<Phase> phases;
    std::atomic<int> steps{0};
};

// A statement held up by another connection's lock (a backup's LOCK TABLES ... WRITE) is a
// wait the program hears of, from its begin to its end, while it goes on; one that answers at
// once is none.
TEST_F(MariaDbConnectionTest, AStatementHeldUpByAnotherConnectionsLockIsAWaitTheProgramHears) {
    exec("CREATE TABLE T (K INTEGER) ENGINE=InnoDB");
    exec("INSERT INTO T VALUES (1)");
    MariaDbConnection backup(scratch->settings());
    ASSERT_EQ(backup.open(), "");
    ASSERT_EQ(backup.execute("LOCK TABLES T WRITE"), "");
    HeardWaits heard;
    std::string unlocked = "not run";
    std::thread other([&] {
        testsupport::waitFor([&] { return heard.steps >= 3; });
        unlocked = backup.execute("UNLOCK TABLES");
    });
    EXPECT_EQ(texts("SELECT count(*) FROM T"), Texts{"1"});
    other.join();
    EXPECT_EQ(unlocked, "");
    EXPECT_TRUE(heard.oneWait());
    EXPECT_GE(heard.steps, 3);

    heard.phases.clear();
    EXPECT_EQ(texts("SELECT count(*) FROM T"), Texts{"1"});
    EXPECT_TRUE(heard.phases.empty());
}

// The test server behind a relay of the test's own, which can go silent; connections through
// it wait half a second for an answer and for a connect.
class MariaDbSilentNetworkTest : public MariaDbConnectionTest {
protected:
    void SetUp() override {
        MariaDbConnectionTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        relay = std::make_unique<testsupport::TcpRelay>(server->host, server->port);
        ASSERT_EQ(relay->error(), "");
        relayed = scratch->settings();
        relayed.host = "127.0.0.1";
        relayed.port = relay->port();
        relayed.connectTimeout = 500ms;
        relayed.readWriteTimeout = 500ms;
    }
    std::unique_ptr<testsupport::TcpRelay> relay;
    MariaDbSettings relayed;
};

// On a network that went silent (nothing answers, nothing is closed) a call gives up after its
// time-out as at a dropped connection: a statement that went out may have run, a ping's
// statement cannot have; the connection is closed. A connect gives up after its own, and the
// program hears of it from the start. Once the network is back, the next open() connects.
TEST_F(MariaDbSilentNetworkTest, ACallOnASilentNetworkEndsAtItsTimeoutAsALostConnection) {
    exec("CREATE TABLE T (K INTEGER)");
    const struct {
        const char* name;
        std::function<std::string(MariaDbConnection&)> call;
        Connection::Loss loss;
    } cases[] = {
        {"query",
         [](MariaDbConnection& c) {
             ResultSet rs;
             return c.query("SELECT count(*) FROM T", rs);
         },
         Connection::Loss::MayHaveRun},
        {"execute", [](MariaDbConnection& c) { return c.execute("INSERT INTO T VALUES (1)"); },
         Connection::Loss::MayHaveRun},
        {"ping", [](MariaDbConnection& c) { return c.ping(); }, Connection::Loss::NotRun},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        relay->resume();
        MariaDbConnection client(relayed);
        ASSERT_EQ(client.open(), "");
        relay->silence();
        HeardWaits heard;
        const std::string error = c.call(client);
        EXPECT_NE(error.find("Lost connection"), std::string::npos) << error;
        EXPECT_NE(error.find("(no answer from the server within 500 ms)"), std::string::npos)
            << error;
        EXPECT_EQ(client.lastLoss(), c.loss);
        EXPECT_FALSE(client.connected());
        EXPECT_TRUE(heard.oneWait());
    }

    const int before = relay->connections();
    MariaDbConnection later(relayed);
    {
        HeardWaits heard;
        EXPECT_EQ(later.open(), "Can't connect to server on '127.0.0.1:" +
                                    std::to_string(relay->port()) + "' (no answer within 500 ms)");
        EXPECT_TRUE(heard.oneWait());
    }
    EXPECT_FALSE(later.connected());
    EXPECT_EQ(relay->connections(), before + 1);

    relay->resume();
    ASSERT_EQ(later.open(), "");
    ResultSet rs;
    EXPECT_EQ(later.query("SELECT 1", rs), "");
    EXPECT_EQ(later.ping(), "");
}

// A connection the server drops (a KILL from another program, its idle time-out) is closed at the
// call that meets the drop, which says whether its statement can have run; open() connects anew,
// and a transaction that was open is gone with what it wrote.
TEST_F(MariaDbConnectionTest, ADroppedConnectionIsClosedAtTheCallThatMeetsIt) {
    exec("CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY) ENGINE=InnoDB");
    const auto drops = std::vector<std::pair<const char*, std::function<std::string()>>>{
        {"KILL", [&] { return server->kill(texts("SELECT CONNECTION_ID()").at(0)); }},
        {"wait_timeout",
         [&] {
             const std::string id = texts("SELECT CONNECTION_ID()").at(0);
             const std::string error = db.execute("SET SESSION wait_timeout=1");
             return error.empty() ? server->waitGone(id) : error;
         }},
    };
    for (const auto& [name, drop] : drops) {
        SCOPED_TRACE(name);
        ASSERT_EQ(drop(), "");
        ResultSet rs;
        EXPECT_NE(db.query("SELECT 1", rs), "");
        EXPECT_NE(db.lastLoss(), Connection::Loss::None);
        EXPECT_FALSE(db.connected());

        // Any other failure is no drop.
        ASSERT_EQ(db.open(), "");
        EXPECT_NE(db.execute("SELEC 1"), "");
        EXPECT_EQ(db.lastLoss(), Connection::Loss::None);
        EXPECT_TRUE(db.connected());

        // A ping finds the drop before a statement is sent.
        ASSERT_EQ(drop(), "");
        EXPECT_NE(db.ping(), "");
        EXPECT_EQ(db.lastLoss(), Connection::Loss::NotRun);
        EXPECT_FALSE(db.connected());

        ASSERT_EQ(db.open(), "");
        ASSERT_EQ(db.beginWrite(), "");
        ASSERT_EQ(db.execute("INSERT INTO T VALUES (1)"), "");
        ASSERT_EQ(drop(), "");
        EXPECT_NE(db.commit(), "");
        EXPECT_NE(db.lastLoss(), Connection::Loss::None);
        ASSERT_EQ(db.open(), "");
        EXPECT_EQ(texts("SELECT count(*) FROM T"), Texts{"0"});
        EXPECT_EQ(db.ping(), "");
        EXPECT_EQ(db.lastLoss(), Connection::Loss::None);
    }
}

// What the connection reads off the server's greeting: MariaDB from 10.3 on ends a session idle in
// a transaction by itself; MySQL 5.7.6 and later keep the server's status (its start) in the
// performance schema and refuse the older table.
TEST(MariaDbDialect, StatementsFollowTheServersKindAndVersion) {
    const struct {
        const char* info;
        unsigned long version;
        bool idleTransaction;
        const char* statusTable;
    } cases[] = {
        {"10.11.19-MariaDB-0+deb12u1", 101119, true, "information_schema.GLOBAL_STATUS"},
        {"10.3.39-MariaDB", 100339, true, "information_schema.GLOBAL_STATUS"},
        {"10.2.44-MariaDB-log", 100244, false, "information_schema.GLOBAL_STATUS"},
        {"5.5.5-10.1.48-MariaDB", 100148, false, "information_schema.GLOBAL_STATUS"},
        {"5.6.51-log", 50651, false, "information_schema.GLOBAL_STATUS"},
        {"5.7.44", 50744, false, "performance_schema.global_status"},
        {"8.0.36", 80036, false, "performance_schema.global_status"},
        {"8.4.3", 80403, false, "performance_schema.global_status"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        const ServerDialect d = ServerDialect::of(c.info, c.version);
        EXPECT_EQ(d.idleTransactionTimeout(), c.idleTransaction);
        EXPECT_NE(d.startQuery().find(c.statusTable), std::string::npos) << d.startQuery();
    }
}

// A change's statement waits for a lock another session holds (rows, or tables with transactions
// or without; on a server without an idle-transaction time-out, MySQL's, as well). On a network
// that stands the server refuses it after its lock wait, before the program gives up, and the
// connection stands. On a network that goes silent once the statement went out, the refusal
// never comes back and the session sits idle with what it holds: the server has ended it by the
// time the program gives up on the statement, without a connect to end it.
TEST_F(MariaDbSilentNetworkTest,
       AStatementThatWaitedForALockEndsWithItsSessionBeforeTheProgramGivesUp) {
    exec("CREATE TABLE I (K INTEGER NOT NULL PRIMARY KEY) ENGINE=InnoDB");
    exec("CREATE TABLE M (K INTEGER NOT NULL PRIMARY KEY) ENGINE=MyISAM");
    exec("INSERT INTO I VALUES (1)");
    exec("INSERT INTO M VALUES (1)");
    const std::optional<ServerDialect> mysql = ServerDialect::of("8.0.36", 80036);
    const auto zeile = [](MariaDbConnection& c) {
        std::string e = c.beginWrite();
        return e.empty() ? c.execute("UPDATE I SET K=2") : e;
    };
    const auto tabellen = [](std::vector<Connection::TableLock> t) {
        return [t](MariaDbConnection& c) {
            bool ja = false;
            std::string e = c.transactional("M", ja);
            return e.empty() ? c.beginLocked(t) : e;
        };
    };
    const struct {
        const char* name;
        std::optional<ServerDialect> dialect;
        Texts halten;        // what another session holds meanwhile
        const char* lassen;  // and how it lets go
        std::function<std::string(MariaDbConnection&)> aenderung;
        const char* wartet;  // the change's statement that waits
    } faelle[] = {
        {"a row", {}, {"START TRANSACTION", "UPDATE I SET K=3"}, "ROLLBACK", zeile, "UPDATE I"},
        {"a row, MySQL",
         mysql,
         {"START TRANSACTION", "UPDATE I SET K=3"},
         "ROLLBACK",
         zeile,
         "UPDATE I"},
        {"tables of both kinds",
         {},
         {"LOCK TABLES M READ"},
         "UNLOCK TABLES",
         tabellen({{"I", true}, {"M", true}}),
         "LOCK TABLES"},
        {"tables without transactions",
         {},
         {"LOCK TABLES M READ"},
         "UNLOCK TABLES",
         tabellen({{"M", true}}),
         "LOCK TABLES"},
        {"tables of both kinds, MySQL",
         mysql,
         {"LOCK TABLES M READ"},
         "UNLOCK TABLES",
         tabellen({{"I", true}, {"M", true}}),
         "LOCK TABLES"},
    };
    for (const auto& f : faelle) {
        for (const bool still : {false, true}) {
            SCOPED_TRACE(std::string(f.name) + (still ? ", network silent" : ", network stands"));
            relay->resume();
            // The shortest answer time that leaves the server a second's lock wait, a second
            // idle and a second to spare.
            MariaDbSettings s = relayed;
            s.readWriteTimeout = std::chrono::seconds(3);
            s.dialect = f.dialect;
            MariaDbConnection planer(s), halter(scratch->settings());
            ASSERT_EQ(planer.open(), "");
            ASSERT_EQ(halter.open(), "");
            const std::string sitzung = std::to_string(planer.threadId());
            for (const std::string& sql : f.halten) ASSERT_EQ(halter.execute(sql), "") << sql;
            if (still) relay->silenceAfter(f.wartet);
            const std::string error = f.aenderung(planer);
            if (!still) {
                EXPECT_NE(error.find("Lock wait timeout"), std::string::npos) << error;
                EXPECT_EQ(planer.lastFailure(), Connection::Failure::LockTimeout);
                EXPECT_TRUE(planer.connected());
            } else {
                EXPECT_NE(error.find("(no answer from the server within 3 s)"), std::string::npos)
                    << error;
                EXPECT_EQ(planer.lastLoss(), Connection::Loss::MayHaveRun);
                // The program gives up on the statement: the server has let the session go.
                EXPECT_EQ(texts("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=" +
                                sitzung),
                          Texts{"0"});
            }
            EXPECT_EQ(halter.execute(f.lassen), "");
        }
    }
}

// The test server's sessions as seen from outside them.
class MariaDbIdleChangeTest : public MariaDbConnectionTest {
protected:
    void SetUp() override {
        MariaDbConnectionTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        exec("CREATE TABLE I (K INTEGER NOT NULL PRIMARY KEY) ENGINE=InnoDB");
        exec("CREATE TABLE M (K INTEGER NOT NULL PRIMARY KEY) ENGINE=MyISAM");
        exec("INSERT INTO I VALUES (1)");
        exec("INSERT INTO M VALUES (1)");
    }
    // A session of its own that waits a second for an answer, in the server's ways or in those
    // of the dialect given.
    std::unique_ptr<MariaDbConnection> Sitzung(std::optional<ServerDialect> dialect = {}) {
        MariaDbSettings s = scratch->settings();
        s.readWriteTimeout = std::chrono::seconds(1);
        s.dialect = dialect;
        auto c = std::make_unique<MariaDbConnection>(s);
        EXPECT_EQ(c->open(), "");
        return c;
    }
    bool Weg(unsigned long id) {
        return testsupport::waitFor([&] {
            return texts("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=" +
                         std::to_string(id)) == Texts{"0"};
        });
    }
};

// A program that vanishes in the middle of a change (its network silent, its machine off) holds
// nobody out for longer than it would itself wait for an answer: the server ends the session,
// its transaction and its table locks, whether the tables have transactions, some of them, or
// none, before its commit and after it, and on a server without an idle-transaction time-out
// (MySQL's) as well. A session that is not in a change keeps the server's idle time-out.
TEST_F(MariaDbIdleChangeTest, ASessionIdleInTheMiddleOfAChangeIsEndedByTheServer) {
    const std::optional<ServerDialect> mysql = ServerDialect::of("8.0.36", 80036);
    const struct {
        const char* name;
        std::optional<ServerDialect> dialect;
        std::function<std::string(MariaDbConnection&)> beginnen;
        const char* gesperrt;  // what another session could not do meanwhile
    } faelle[] = {
        {"transaction",
         {},
         [](MariaDbConnection& c) {
             std::string e = c.beginWrite();
             return e.empty() ? c.execute("UPDATE I SET K=2") : e;
         },
         "UPDATE I SET K=3"},
        {"transaction, MySQL", mysql,
         [](MariaDbConnection& c) {
             std::string e = c.beginWrite();
             return e.empty() ? c.execute("UPDATE I SET K=2") : e;
         },
         "UPDATE I SET K=3"},
        {"locks with a transaction",
         {},
         [](MariaDbConnection& c) {
             bool ja = false;
             c.transactional("I", ja);
             return c.beginLocked({{"I", true}, {"M", true}});
         },
         "UPDATE M SET K=3"},
        // Committed, the session holds its locks in no transaction until UNLOCK TABLES (while
        // the log row of a table without transactions is on its way, say).
        {"locks with a transaction, committed",
         {},
         [](MariaDbConnection& c) {
             bool ja = false;
             c.transactional("I", ja);
             std::string e = c.beginLocked({{"I", true}, {"M", true}});
             if (e.empty()) e = c.execute("UPDATE I SET K=2");
             return e.empty() ? c.commit() : e;
         },
         "UPDATE M SET K=3"},
        {"locks without a transaction",
         {},
         [](MariaDbConnection& c) {
             bool ja = false;
             c.transactional("M", ja);
             return c.beginLocked({{"M", true}});
         },
         "UPDATE M SET K=3"},
        {"locks without a transaction, MySQL", mysql,
         [](MariaDbConnection& c) {
             bool ja = false;
             c.transactional("M", ja);
             return c.beginLocked({{"M", true}});
         },
         "UPDATE M SET K=3"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        std::unique_ptr<MariaDbConnection> planer = Sitzung(f.dialect);
        ASSERT_EQ(f.beginnen(*planer), "");
        // The program is gone: the session waits for its next statement in vain.
        ASSERT_TRUE(Weg(planer->threadId()));
        exec(f.gesperrt);
        exec("UPDATE I SET K=1");
        exec("UPDATE M SET K=1");
    }
    // Between changes the server's own idle time-out holds; with tables locked, of either kind,
    // the lowered one, up to UNLOCK TABLES.
    const Texts ohne = texts("SELECT @@SESSION.wait_timeout");
    for (const std::vector<Connection::TableLock>& tabellen :
         {std::vector<Connection::TableLock>{{"M", true}},
          std::vector<Connection::TableLock>{{"I", true}, {"M", true}}}) {
        SCOPED_TRACE(tabellen.size());
        std::unique_ptr<MariaDbConnection> planer = Sitzung();
        const auto warten = [&] {
            ResultSet rs;
            EXPECT_EQ(planer->query("SELECT @@SESSION.wait_timeout", rs), "");
            rs.first();
            return Texts{rs.value(0).asText()};
        };
        bool ja = false;
        ASSERT_EQ(planer->transactional("M", ja), "");
        EXPECT_EQ(warten(), ohne);
        ASSERT_EQ(planer->beginLocked(tabellen), "");
        EXPECT_EQ(warten(), Texts{"1"});
        ASSERT_EQ(planer->commit(), "");
        EXPECT_EQ(warten(), Texts{"1"});
        ASSERT_EQ(planer->unlock(), "");
        EXPECT_EQ(warten(), ohne);
    }
}

// A lost session is told by its number and its server's start, also where the server keeps
// its start as MySQL does (here the performance schema has nothing, as on a server without it,
// and the uptime every server names is taken): connecting anew ends it with its transaction.
TEST_F(MariaDbSilentNetworkTest, ALostSessionIsEndedOnAServerSpokenToAsMySql) {
    exec("CREATE TABLE I (K INTEGER NOT NULL PRIMARY KEY) ENGINE=InnoDB");
    exec("INSERT INTO I VALUES (1)");
    for (const std::optional<ServerDialect>& dialect :
         {std::optional<ServerDialect>(), std::optional(ServerDialect::of("8.0.36", 80036))}) {
        SCOPED_TRACE(dialect ? "MySQL" : "MariaDB");
        relay->resume();
        MariaDbSettings s = relayed;
        s.dialect = dialect;
        MariaDbConnection planer(s);
        ASSERT_EQ(planer.open(), "");
        const unsigned long alt = planer.threadId();
        ASSERT_EQ(planer.beginWrite(), "");
        ASSERT_EQ(planer.execute("UPDATE I SET K=5"), "");
        // The statement reaches the server, which works on it; its answer never comes back.
        relay->silenceAfter("SELECT SLEEP");
        ResultSet rs;
        EXPECT_NE(planer.query("SELECT SLEEP(30)", rs), "");
        EXPECT_EQ(planer.lastLoss(), Connection::Loss::MayHaveRun);
        EXPECT_EQ(texts("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=" +
                        std::to_string(alt)),
                  Texts{"1"});
        relay->resume();
        ASSERT_EQ(planer.open(), "");
        EXPECT_NE(planer.threadId(), alt);
        EXPECT_EQ(texts("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=" +
                        std::to_string(alt)),
                  Texts{"0"});
        EXPECT_EQ(texts("SELECT K FROM I"), Texts{"1"});
    }
}

}  // namespace
}  // namespace sqldrv
