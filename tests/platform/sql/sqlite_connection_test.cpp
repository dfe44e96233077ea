#include "sqlite_connection.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "cmod_date.h"
#include "temp_dir.h"

namespace sqldrv {
namespace {

using FT = vq::TFieldType;
using Kind = vq::Variant::Kind;

vq::TDateTime at(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    vq::TDateTime out = 0;
    EXPECT_TRUE(vq::TryEncodeDateTime({y, m, d, h, n, s, 0}, out));
    return out;
}

// A new database file in a temporary folder, opened.
class SqliteFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SqliteConnection::createDatabaseFile(file), "");
        ASSERT_EQ(db.open(), "");
    }
    void exec(const std::string& sql) { ASSERT_EQ(db.execute(sql), "") << sql; }
    ResultSet query(const std::string& sql) {
        ResultSet rs;
        EXPECT_EQ(db.query(sql, rs), "") << sql;
        return rs;
    }
    // The first column of every row, as text.
    std::vector<std::string> texts(const std::string& sql) {
        ResultSet rs = query(sql);
        std::vector<std::string> out;
        for (rs.first(); !rs.eof(); rs.next()) out.push_back(rs.value(0).asText());
        return out;
    }

    // Table S with rows (i, 'Ti') for i = 1..n.
    void createNumbered(int n) {
        exec("CREATE TABLE S (A INTEGER, B VARCHAR(20))");
        std::string script = "BEGIN;";
        for (int i = 1; i <= n; ++i)
            script +=
                "INSERT INTO S VALUES (" + std::to_string(i) + ",'T" + std::to_string(i) + "');";
        ASSERT_EQ(db.executeScript(script + "COMMIT;"), "");
    }

    testsupport::TempDir dir;
    std::string file = dir.path() + "w260.mdb";
    SqliteConnection db{file};
};

using Texts = std::vector<std::string>;

TEST(SqliteConnectionFile, MissingOrForeignFileIsAnErrorOnOpen) {
    testsupport::TempDir dir;
    std::string missing = dir.path() + "none.mdb";
    SqliteConnection db(missing);
    std::string error = db.open();
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    EXPECT_FALSE(db.connected());
    EXPECT_FALSE(std::filesystem::exists(missing));
    ResultSet rs;
    EXPECT_NE(db.query("SELECT 1", rs), "");
    EXPECT_NE(db.execute("DELETE FROM X"), "");

    std::string text = dir.write("text.mdb", "this is no database file, just some text.....\n");
    SqliteConnection foreign(text);
    EXPECT_NE(foreign.open(), "");
    EXPECT_FALSE(foreign.connected());

    std::string made = dir.path() + "new.mdb";
    EXPECT_EQ(SqliteConnection::createDatabaseFile(made), "");
    EXPECT_GT(std::filesystem::file_size(made), 0u);
    EXPECT_NE(SqliteConnection::createDatabaseFile(made), "");  // never over an existing file
    EXPECT_NE(SqliteConnection::createDatabaseFile(dir.path() + "no/such/folder.mdb"), "");
    SqliteConnection fresh(made);
    EXPECT_EQ(fresh.open(), "");
    EXPECT_TRUE(fresh.connected());
    fresh.close();
    EXPECT_FALSE(fresh.connected());
}

// What stands where the database file should be is named by what it is, before the engine reads
// any of it: a folder, a file that is no database file, a database file cut off (its header
// counts more pages than it holds, or it ends inside the header).
TEST(SqliteConnectionFile, FoldersForeignAndCutOffFilesAreRefusedByWhatTheyAre) {
    testsupport::TempDir dir;
    const std::string whole = dir.path() + "whole.mdb";
    {
        ASSERT_EQ(SqliteConnection::createDatabaseFile(whole), "");
        SqliteConnection db(whole);
        ASSERT_EQ(db.open(), "");
        ASSERT_EQ(db.execute("CREATE TABLE T (A INTEGER, B VARCHAR(200))"), "");
        std::string script = "BEGIN;";
        for (int i = 0; i < 200; ++i)
            script +=
                "INSERT INTO T VALUES (" + std::to_string(i) + ",'" + std::string(150, 'x') + "');";
        ASSERT_EQ(db.executeScript(script + "COMMIT;"), "");
    }
    const std::string bytes = testsupport::readFile(whole);
    ASSERT_GT(bytes.size(), 8192u);
    std::filesystem::create_directory(dir.path() + "ordner.mdb");
    struct Case {
        std::string file;
        std::string error;  // without ": " and the file
    } cases[] = {
        {dir.path() + "ordner.mdb", "The path is a folder, not a database file"},
        {dir.write("text.mdb", "this is no database file, just some text.....\n"),
         "file is not a database"},
        {dir.write("halb.mdb", bytes.substr(0, bytes.size() / 2)),
         "database disk image is malformed (the file is shorter than its header says: cut off)"},
        {dir.write("kopf.mdb", bytes.substr(0, 60)),
         "database disk image is malformed (the file is shorter than its header)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SqliteConnection db(c.file);
        EXPECT_EQ(db.open(), c.error + ": " + c.file);
        EXPECT_FALSE(db.connected());
    }
    // An empty file is a new database to the engine; the whole one opens.
    SqliteConnection empty(dir.write("leer.mdb", ""));
    EXPECT_EQ(empty.open(), "");
    SqliteConnection good(whole);
    EXPECT_EQ(good.open(), "");
}

// A program that died in the middle of a change leaves its journal beside the file: the first
// reader writes the old pages back and deletes the journal. Where it may not write the folder or
// the journal, the engine's own words ("disk I/O error", "unable to open database file") would
// name a failing disk or a missing folder; the error says what stands in the way. Where it may,
// the change is undone. The superuser may write anything: the reader then works as another user.
TEST(SqliteConnectionFile, AnUnfinishedChangeTheReaderMayNotUndoIsNamedSo) {
    const std::string grund =
        " (an unfinished change must be undone before the file can be read, but ";
    struct Case {
        bool ordnerSchreibbar, journalSchreibbar;
        std::string error;  // before ": " and the file
    } cases[] = {
        {false, true,
         "disk I/O error" + grund + "its folder cannot be written: Permission denied)"},
        {true, false,
         "unable to open database file" + grund +
             "its journal cannot be written: Permission "
             "denied)"},
        {false, false,
         "unable to open database file" + grund +
             "its folder cannot be written: Permission "
             "denied)"},
        {true, true, ""},
    };
    using std::filesystem::perms;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        testsupport::TempDir dir;
        const std::string file = dir.path() + "w260.mdb";
        ASSERT_EQ(SqliteConnection::createDatabaseFile(file), "");
        {
            SqliteConnection db(file);
            ASSERT_EQ(db.open(), "");
            ASSERT_EQ(db.execute("CREATE TABLE T (A INTEGER)"), "");
            ASSERT_EQ(db.execute("INSERT INTO T VALUES (1)"), "");
        }
        // The journal takes the file's mode.
        std::filesystem::permissions(
            file, perms::all & ~(perms::owner_exec | perms::group_exec | perms::others_exec));
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            // Pages beyond the tiny cache go to the file before the change ends, and the program
            // ends without ending the change.
            SqliteConnection db(file);
            const bool left =
                db.open().empty() && db.execute("PRAGMA cache_size=1").empty() &&
                db.beginTransaction().empty() && db.execute("CREATE TABLE halb (x TEXT)").empty() &&
                db.execute(
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                      "i < 3000) INSERT INTO halb SELECT hex(zeroblob(250)) FROM n")
                    .empty();
            ::_exit(left ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_TRUE(std::filesystem::exists(file + "-journal"));
        if (!c.journalSchreibbar)
            std::filesystem::permissions(
                file + "-journal", perms::owner_read | perms::group_read | perms::others_read);
        std::filesystem::permissions(
            dir.path(),
            c.ordnerSchreibbar
                ? perms::all
                : perms::all & ~(perms::owner_write | perms::group_write | perms::others_write));
        std::string error;
        std::vector<std::string> tables;
        {
            const bool anderer = ::geteuid() == 0 && ::seteuid(65534) == 0;
            SqliteConnection db(file);
            error = db.open();
            if (error.empty()) {
                EXPECT_EQ(db.tableNames(tables), "");
            }
            if (anderer) {
                ASSERT_EQ(::seteuid(0), 0);
            }
        }
        std::filesystem::permissions(dir.path(), perms::owner_all);
        EXPECT_EQ(error, c.error.empty() ? "" : c.error + ": " + file);
        if (c.error.empty()) {
            EXPECT_EQ(tables, std::vector<std::string>{"T"});
            EXPECT_FALSE(std::filesystem::exists(file + "-journal"));
        }
    }
}

TEST_F(SqliteFile, StatementErrorsAreSqliteMessages) {
    EXPECT_EQ(db.execute("UPDATE X SET A=1"), "no such table: X");
    EXPECT_NE(db.execute("SELEC 1").find("syntax error"), std::string::npos);
    ResultSet rs;
    EXPECT_EQ(db.query("SELECT nix FROM sqlite_master", rs), "no such column: nix");
    EXPECT_EQ(rs.recordCount(), 0);

    // one statement per execute (a closing ";" is fine); a script runs them all
    exec("CREATE TABLE T (A INTEGER);");
    EXPECT_NE(db.execute("INSERT INTO T VALUES (1); DROP TABLE T"), "");
    EXPECT_EQ(texts("SELECT count(*) FROM T"), Texts{"0"});
    EXPECT_EQ(db.executeScript("INSERT INTO T VALUES (1);\nINSERT INTO T VALUES (2);"), "");
    EXPECT_EQ(db.executeScript("INSERT INTO T VALUES (3); INSERT INTO Nope VALUES (4); "
                               "INSERT INTO T VALUES (5)"),
              "no such table: Nope");
    EXPECT_EQ(texts("SELECT A FROM T ORDER BY A"), (Texts{"1", "2", "3"}));
    EXPECT_NE(db.execute("  "), "");
}

TEST_F(SqliteFile, JetDateLiteralsRoundTripAndSortAsDates) {
    exec("CREATE TABLE D (ID INTEGER NOT NULL,DT DATETIME,S TEXT(40),PRIMARY KEY (ID))");
    vq::TDateTime dates[] = {at(2015, 3, 7, 14, 5, 9), at(1999, 12, 31, 23, 59, 59),
                             at(2015, 11, 2, 8, 0, 0), at(2015, 3, 7)};
    int id = 0;
    for (vq::TDateTime d : dates)
        exec("INSERT INTO D (ID,DT,S) VALUES (" + std::to_string(++id) + "," +
             vq::DateToJetLiteral(d) + ",'#3-7-2015 14.05.09#')");
    exec("INSERT INTO D (ID,DT) VALUES (9,NULL)");

    ResultSet rs = query("SELECT * FROM D WHERE DT IS NOT NULL ORDER BY DT");
    ASSERT_EQ(rs.recordCount(), 4);
    EXPECT_EQ(rs.columns()[1].type, FT::ftDateTime);
    std::vector<vq::TDateTime> sorted;
    for (rs.first(); !rs.eof(); rs.next()) {
        ASSERT_EQ(rs.value(1).kind(), Kind::DateTime);
        sorted.push_back(rs.value(1).asDateTime());
        EXPECT_EQ(rs.value(2), vq::Variant("#3-7-2015 14.05.09#"));  // untouched in a string
    }
    EXPECT_EQ(sorted, (std::vector<vq::TDateTime>{dates[1], dates[3], dates[0], dates[2]}));

    EXPECT_EQ(texts("SELECT ID FROM D WHERE DT>#3-7-2015# AND DT<#11-2-2015 08.00.00#"),
              Texts{"1"});
    EXPECT_EQ(texts("SELECT ID FROM D WHERE DT=#3-7-2015 14.05.09#"), Texts{"1"});

    rs = query("SELECT max(DT) as maxy, min(DT) AS miny FROM D");
    EXPECT_EQ(rs.columns()[0].type, FT::ftDateTime);
    EXPECT_EQ(rs.value(rs.findColumn("MAXY")), vq::Variant::fromDateTime(dates[2]));
    EXPECT_EQ(rs.value(1), vq::Variant::fromDateTime(dates[1]));

    rs = query("SELECT DT FROM D WHERE ID=9");
    EXPECT_TRUE(rs.value(0).isNull());
}

TEST_F(SqliteFile, TextComparesAndSortsWithoutCaseAlsoForUmlauts) {
    exec("CREATE TABLE P (ID INTEGER NOT NULL,Name TEXT(30),Memo LONGTEXT,PRIMARY KEY (ID))");
    const char* names[] = {"Müller", "anton", "Bernd", "carl", "ÖZTÜRK", "100% sicher"};
    int id = 0;
    for (const char* n : names)
        exec("INSERT INTO P (ID,Name,Memo) VALUES (" + std::to_string(++id) + ",'" + n + "','" + n +
             "')");

    EXPECT_EQ(texts("SELECT Name FROM P WHERE Name='MÜLLER'"), Texts{"Müller"});
    EXPECT_EQ(texts("SELECT Name FROM P WHERE 'öztürk'=Name"), Texts{"ÖZTÜRK"});
    EXPECT_EQ(texts("SELECT Name FROM P WHERE Memo='müller'"), Texts{"Müller"});
    EXPECT_EQ(texts("SELECT Name FROM P WHERE ID<5 ORDER BY Name"),
              (Texts{"anton", "Bernd", "carl", "Müller"}));
    EXPECT_EQ(texts("SELECT Name FROM P WHERE ID<5 ORDER BY Name DESC"),
              (Texts{"Müller", "carl", "Bernd", "anton"}));

    EXPECT_EQ(texts("SELECT Name FROM P WHERE Name LIKE 'mü%'"), Texts{"Müller"});
    EXPECT_EQ(texts("SELECT Name FROM P WHERE Name LIKE '_zt_rk'"), Texts{"ÖZTÜRK"});
    EXPECT_EQ(texts("SELECT Name FROM P WHERE Name LIKE '%ER%' ORDER BY ID"),
              (Texts{"Müller", "Bernd", "100% sicher"}));
    EXPECT_EQ(texts("SELECT Name FROM P WHERE Name LIKE '100!%%' ESCAPE '!'"),
              Texts{"100% sicher"});
    EXPECT_EQ(texts("SELECT Name FROM P WHERE Name LIKE '10!%%' ESCAPE '!'"), Texts{});
    EXPECT_EQ(texts("SELECT count(*) FROM P WHERE Name NOT LIKE '%e%'"), Texts{"3"});

    EXPECT_EQ(texts("SELECT UCASE(Name) & '|' & LCASE(Name) & '|' & UPPER('ä') FROM P WHERE ID=1"),
              Texts{"MÜLLER|müller|Ä"});
    EXPECT_EQ(texts("SELECT ID FROM P WHERE UCASE(Name)=UCASE('müller')"), Texts{"1"});
    EXPECT_EQ(texts("SELECT (Name & '-' & ID) FROM P WHERE ID=2"), Texts{"anton-2"});
    EXPECT_EQ(texts("SELECT count(*) FROM P WHERE ISNULL(Memo)"), Texts{"0"});
    // An update through a join with a table of rows: only the rows the join finds, each its own.
    exec(
        "UPDATE P INNER JOIN (SELECT 1 AS K, 'eins' AS V UNION ALL SELECT 2, 'zwei') AS N ON "
        "P.ID=N.K SET Name=N.V WHERE Name<>'anton'");
    EXPECT_EQ(texts("SELECT Name FROM P WHERE ID<=3 ORDER BY ID"),
              (Texts{"eins", "anton", "Bernd"}));
}

TEST_F(SqliteFile, ResultColumnsAreTypedByDeclaredTypeOrByValue) {
    exec(
        "CREATE TABLE V (V_ID INTEGER NOT NULL,V_Name TEXT(20),V_Memo LONGTEXT,V_Wert DOUBLE,"
        "V_Ok BIT,V_Stand DATETIME,V_Plain TEXT,PRIMARY KEY (V_ID))");
    exec(
        "INSERT INTO V (V_ID,V_Name,V_Memo,V_Wert,V_Ok,V_Stand,V_Plain) VALUES "
        "(1,'a','lang',2.5,TRUE,#1-2-2020 03.04.05#,'p')");
    exec("INSERT INTO V (V_ID,V_Wert,V_Ok) VALUES (2,3,FALSE)");
    exec("INSERT INTO V (V_ID) VALUES (3)");

    const std::vector<Column> expected = {
        {"V_ID", FT::ftInteger, 0}, {"V_Name", FT::ftString, 20}, {"V_Memo", FT::ftMemo, 0},
        {"V_Wert", FT::ftFloat, 0}, {"V_Ok", FT::ftBoolean, 0},   {"V_Stand", FT::ftDateTime, 0},
        {"V_Plain", FT::ftMemo, 0}};
    auto same = [](const std::vector<Column>& a, const std::vector<Column>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].size != b[i].size)
                return false;
        return true;
    };
    ResultSet rs = query("SELECT * FROM V ORDER BY V_ID");
    EXPECT_TRUE(same(rs.columns(), expected));
    std::vector<Column> catalogue;
    EXPECT_EQ(db.columns("v", catalogue), "");
    EXPECT_TRUE(same(catalogue, expected));

    using vq::Variant;
    std::vector<Variant> row1 = {Variant(std::int64_t{1}),
                                 Variant("a"),
                                 Variant("lang"),
                                 Variant(2.5),
                                 Variant(true),
                                 Variant::fromDateTime(at(2020, 1, 2, 3, 4, 5)),
                                 Variant("p")};
    for (int c = 0; c < 7; ++c) EXPECT_EQ(rs.value(c), row1[c]) << c;
    rs.next();
    EXPECT_EQ(rs.value(3), Variant(3.0));  // an integer stored in a DOUBLE column
    EXPECT_EQ(rs.value(4), Variant(false));
    rs.next();
    for (int c = 1; c < 7; ++c) EXPECT_TRUE(rs.value(c).isNull()) << c;

    rs = query(
        "SELECT count(*) AS anzy, max(V_Wert) AS mw, max(V_ID) AS maxy, UCASE(V_Name) AS u,"
        " max(V_Stand) AS ms, min(V_Name) AS leer FROM V WHERE V_ID<>3");
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.columns()[0].type, FT::ftInteger);
    EXPECT_EQ(rs.value(0), Variant(std::int64_t{2}));
    EXPECT_EQ(rs.columns()[1].type, FT::ftFloat);
    EXPECT_EQ(rs.columns()[2].type, FT::ftInteger);
    EXPECT_EQ(rs.columns()[3].type, FT::ftString);
    EXPECT_EQ(rs.columns()[4].type, FT::ftDateTime);
    EXPECT_EQ(rs.value(4), Variant::fromDateTime(at(2020, 1, 2, 3, 4, 5)));

    rs = query("SELECT max(V_ID) AS maxy FROM V WHERE V_ID>100");
    EXPECT_TRUE(rs.value(0).isNull());
}

TEST_F(SqliteFile, CatalogueListsTablesColumnsAndIndexes) {
    exec(
        "CREATE TABLE FLT_Filter (FLT_ID INTEGER NOT NULL,FLT_KrzKorr TEXT(20),"
        "PRIMARY KEY (FLT_ID))");
    exec("CREATE TABLE a_text_key (K TEXT(10) NOT NULL,N INTEGER,PRIMARY KEY (K,N))");
    exec("CREATE TABLE nokey (A INTEGER, B TEXT(5))");
    exec("CREATE INDEX IX1 ON nokey (A ASC)");

    std::vector<std::string> tables;
    EXPECT_EQ(db.tableNames(tables), "");
    EXPECT_EQ(tables, (Texts{"a_text_key", "FLT_Filter", "nokey"}));

    std::vector<Column> cols;
    EXPECT_EQ(db.columns("missing", cols), "no such table: missing");
    std::vector<IndexDef> idx;
    EXPECT_EQ(db.indexes("missing", idx), "no such table: missing");

    auto describe = [&](const std::string& table) {
        std::vector<IndexDef> list;
        EXPECT_EQ(db.indexes(table, list), "") << table;
        Texts out;
        for (const auto& i : list)
            out.push_back(i.name + "~" + i.columns + (i.primary ? "~P" : "") +
                          (i.unique ? "~U" : ""));
        return out;
    };
    EXPECT_EQ(describe("flt_filter"), Texts{"PrimaryKey~FLT_ID~P~U"});
    EXPECT_EQ(describe("a_text_key"), Texts{"PrimaryKey~K;N~P~U"});
    EXPECT_EQ(describe("nokey"), Texts{"IX1~A"});

    // the steps the provider takes to make IX1 unique, and to give the table a primary key
    exec("DROP INDEX IX1 ON nokey");
    exec("CREATE UNIQUE INDEX IX1 ON nokey (A ASC)");
    exec("CREATE INDEX IX2 ON nokey (B ASC, A ASC)");
    exec("ALTER TABLE nokey ADD Primary Key (B)");
    EXPECT_EQ(describe("nokey"), (Texts{"PrimaryKey~B~P~U", "IX1~A~U", "IX2~B;A"}));
    exec("INSERT INTO nokey (A,B) VALUES (1,'x')");
    EXPECT_NE(db.execute("INSERT INTO nokey (A,B) VALUES (2,'X')"), "");  // key ignores case
    exec("DROP INDEX PrimaryKey ON nokey");
    EXPECT_EQ(describe("nokey"), (Texts{"IX1~A~U", "IX2~B;A"}));

    // the upgrade steps of the schema: a column added, columns dropped
    exec("ALTER TABLE FLT_Filter ADD FLT_Wert INTEGER");
    exec("ALTER TABLE FLT_Filter ADD FLT_Text TEXT(8)");
    exec("ALTER TABLE FLT_Filter DROP COLUMN FLT_KrzKorr");
    EXPECT_EQ(db.columns("FLT_Filter", cols), "");
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_EQ(cols[1].name, "FLT_Wert");
    EXPECT_EQ(cols[1].type, FT::ftInteger);
    EXPECT_EQ(cols[2].type, FT::ftString);
    EXPECT_EQ(cols[2].size, 8);
    exec("INSERT INTO FLT_Filter (FLT_ID,FLT_Text) VALUES (1,'Äbc')");
    EXPECT_EQ(texts("SELECT FLT_ID FROM FLT_Filter WHERE FLT_Text='äBC'"), Texts{"1"});
}

TEST_F(SqliteFile, TwoConnectionsShareTheFile) {
    exec("CREATE TABLE S (A INTEGER)");
    SqliteConnection other(file);
    ASSERT_EQ(other.open(), "");
    exec("INSERT INTO S VALUES (7)");
    ResultSet rs;
    EXPECT_EQ(other.query("SELECT A FROM S", rs), "");
    EXPECT_EQ(rs.value(0), vq::Variant(std::int64_t{7}));
    EXPECT_EQ(other.execute("INSERT INTO S VALUES (8)"), "");
    EXPECT_EQ(texts("SELECT count(*) FROM S"), Texts{"2"});
}

// A long result opened where streaming is allowed streams: it keeps the rows as they were when
// it was opened, whatever this connection writes meanwhile, and lets go of the file once read to
// its end or closed, so that another program can write. Elsewhere a result is read whole, and one
// kept open for browsing never holds the file.
TEST_F(SqliteFile, LongResultsStreamWithTheRowsOfTheirOpening) {
    ASSERT_NO_FATAL_FAILURE(createNumbered(1000));
    SqliteConnection other(file);
    ASSERT_EQ(other.open(), "");

    ResultSet browse = query("SELECT A, B FROM S ORDER BY A");
    browse.next();
    EXPECT_EQ(other.execute("UPDATE S SET B=B"), "");
    EXPECT_EQ(browse.recordCount(), 1000);

    StreamingScope streaming;

    ResultSet rs = query("SELECT A, B FROM S ORDER BY A");
    for (int i = 0; i < 299; ++i) rs.next();
    EXPECT_EQ(rs.value(0), vq::Variant(std::int64_t{300}));
    exec("UPDATE S SET B='neu'");
    rs.next();
    EXPECT_EQ(rs.value(1).asText(), "T301");
    EXPECT_EQ(rs.recordCount(), 1000);
    EXPECT_TRUE(rs.locate({0}, {vq::Variant(999)}));
    EXPECT_EQ(rs.value(1).asText(), "T999");
    rs.first();
    EXPECT_EQ(rs.value(1).asText(), "T1");
    rs.last();
    EXPECT_EQ(rs.value(0), vq::Variant(std::int64_t{1000}));

    // Read to the end, still held: the other connection writes at once.
    ResultSet all = query("SELECT A FROM S");
    int n = 0;
    for (all.first(); !all.eof(); all.next()) ++n;
    EXPECT_EQ(n, 1000);
    EXPECT_EQ(other.execute("UPDATE S SET B='andere'"), "");

    // Closed after a few rows: nothing holds the file any more, and its rows stay readable.
    ResultSet part = query("SELECT A, B FROM S ORDER BY A DESC");
    part.next();
    db.close();
    EXPECT_EQ(other.execute("DELETE FROM S WHERE A > 500"), "");
    EXPECT_EQ(part.recordCount(), 1000);
    part.last();
    EXPECT_EQ(part.value(1).asText(), "andere");
}

// A result read once holds only the rows from the start of its cursor's block on: every row still
// comes in order with its values, row numbers and the record count count every row, and the rows
// let go of are no longer found. An inner scope that keeps its rows decides for its own queries.
TEST_F(SqliteFile, ResultReadOnceLetsGoOfTheRowsBehindItsCursor) {
    ASSERT_NO_FATAL_FAILURE(createNumbered(1000));

    StreamingScope once(StreamingScope::Rows::ReadOnce);
    EXPECT_TRUE(StreamingScope::readOnce());
    ResultSet rs = query("SELECT A, B FROM S ORDER BY A");
    int n = 0;
    bool inOrder = true;
    for (; !rs.eof() && n < 700; rs.next()) {
        ++n;
        inOrder = inOrder && rs.value(0) == vq::Variant(std::int64_t{n}) &&
                  rs.value(1).asText() == "T" + std::to_string(n);
    }
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(rs.recNo(), 700);
    EXPECT_GT(rs.firstHeld(), 500);
    EXPECT_LE(rs.firstHeld(), 700);
    EXPECT_FALSE(rs.locate({0}, {vq::Variant(5)}));
    EXPECT_EQ(rs.recNo(), 700);
    rs.first();
    EXPECT_EQ(rs.recNo(), rs.firstHeld());
    EXPECT_EQ(rs.value(0), vq::Variant(std::int64_t{rs.firstHeld() + 1}));
    EXPECT_TRUE(rs.locate({0}, {vq::Variant(999)}));
    EXPECT_EQ(rs.value(1).asText(), "T999");

    // A copy has the same rows under the same numbers.
    ResultSet copy = rs;
    EXPECT_EQ(copy.recordCount(), 1000);
    EXPECT_EQ(copy.recNo(), 998);
    EXPECT_EQ(copy.value(1).asText(), "T999");
    copy.last();
    EXPECT_EQ(copy.value(0), vq::Variant(std::int64_t{1000}));

    // Deleting every row still held leaves an empty cursor, not a stale one.
    while (rs.recordCount() > rs.firstHeld()) {
        rs.first();
        rs.deleteRow();
    }
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(rs.recNo(), -1);
    EXPECT_EQ(rs.value(0), vq::Variant());

    {
        StreamingScope kept;
        EXPECT_FALSE(StreamingScope::readOnce());
        ResultSet all = query("SELECT A FROM S ORDER BY A");
        for (int i = 0; i < 700; ++i) all.next();
        all.first();
        EXPECT_EQ(all.value(0), vq::Variant(std::int64_t{1}));
    }
    EXPECT_TRUE(StreamingScope::readOnce());
}

}  // namespace
}  // namespace sqldrv
