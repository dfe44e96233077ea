#include <gtest/gtest.h>

#include "sqlite_connection.h"
#include "temp_dir.h"
#include "wait_notice.h"

namespace sqldrv {
namespace {

// A database file with one table T (K, A, B) and a connection to it.
class SqliteTransaction : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SqliteConnection::createDatabaseFile(file), "");
        ASSERT_EQ(db.open(), "");
        ASSERT_EQ(db.execute("CREATE TABLE T (K INTEGER NOT NULL, A TEXT(10), B TEXT(10), "
                             "PRIMARY KEY (K))"),
                  "");
    }
    std::vector<std::string> tables(SqliteConnection& c) {
        std::vector<std::string> out;
        EXPECT_EQ(c.tableNames(out), "");
        return out;
    }
    std::vector<std::string> columnsOfT() {
        std::vector<Column> cols;
        EXPECT_EQ(db.columns("T", cols), "");
        std::vector<std::string> out;
        for (const auto& c : cols) out.push_back(c.name);
        return out;
    }
    int rowsOfT() {
        ResultSet rs;
        EXPECT_EQ(db.query("SELECT count(*) FROM T", rs), "");
        return static_cast<int>(rs.value(0).asInteger());
    }

    testsupport::TempDir tmp;
    std::string file = tmp.path() + "t.db";
    SqliteConnection db{file};
};

TEST_F(SqliteTransaction, RollbackUndoesRowsAndSchemaChanges) {
    ASSERT_EQ(db.beginTransaction(), "");
    EXPECT_EQ(db.execute("CREATE TABLE N (N_ID INTEGER NOT NULL, PRIMARY KEY (N_ID))"), "");
    EXPECT_EQ(db.execute("ALTER TABLE T DROP COLUMN B"), "");
    EXPECT_EQ(db.execute("ALTER TABLE T ADD C INTEGER"), "");
    EXPECT_EQ(db.execute("INSERT INTO T (K, A) VALUES (1, 'x')"), "");
    EXPECT_EQ(db.rollback(), "");

    EXPECT_EQ(tables(db), std::vector<std::string>{"T"});
    EXPECT_EQ(columnsOfT(), (std::vector<std::string>{"K", "A", "B"}));
    EXPECT_EQ(rowsOfT(), 0);
}

TEST_F(SqliteTransaction, CommittedWorkReachesOtherConnections) {
    ASSERT_EQ(db.beginTransaction(), "");
    EXPECT_EQ(db.execute("CREATE TABLE N (N_ID INTEGER NOT NULL, PRIMARY KEY (N_ID))"), "");
    EXPECT_EQ(db.execute("INSERT INTO T (K, A) VALUES (1, 'x')"), "");
    EXPECT_EQ(db.commit(), "");

    SqliteConnection other(file);
    ASSERT_EQ(other.open(), "");
    EXPECT_EQ(tables(other), (std::vector<std::string>{"N", "T"}));
    EXPECT_EQ(rowsOfT(), 1);
}

TEST_F(SqliteTransaction, EdgesOfTheTransactionCalls) {
    // Nothing to undo is no error; a commit without a transaction is.
    EXPECT_EQ(db.rollback(), "");
    EXPECT_NE(db.commit(), "");
    // A failing statement inside leaves the transaction open for the caller's rollback.
    ASSERT_EQ(db.beginTransaction(), "");
    EXPECT_EQ(db.execute("INSERT INTO T (K, A) VALUES (1, 'x')"), "");
    EXPECT_NE(db.execute("INSERT INTO T (K, A) VALUES (1, 'y')"), "");
    EXPECT_NE(db.beginTransaction(), "");  // no nesting
    EXPECT_EQ(db.rollback(), "");
    EXPECT_EQ(rowsOfT(), 0);

    SqliteConnection closed(file);
    EXPECT_NE(closed.beginTransaction(), "");
    EXPECT_NE(closed.commit(), "");
    EXPECT_NE(closed.rollback(), "");
}

// A statement that waits for the lock another program holds tells the program: once when the
// wait begins, every little while as it goes on, once when the statement goes on. Meanwhile the
// waiting connection takes no other statement.
TEST_F(SqliteTransaction, AWaitForALockIsToldFromItsBeginToItsEnd) {
    SqliteConnection other(file);
    ASSERT_EQ(other.open(), "");
    ASSERT_EQ(other.beginTransaction(), "");
    std::vector<WaitNotice::Phase> heard;
    std::string inside;
    WaitNotice::setHandler([&](WaitNotice::Phase phase) {
        heard.push_back(phase);
        if (phase == WaitNotice::Phase::Begin)
            inside = db.execute("INSERT INTO T (K, A) VALUES (9, 'inside')");
        // The other program ends its transaction after a few steps of the wait.
        if (heard.size() == 4) {
            EXPECT_EQ(other.commit(), "");
        }
    });
    EXPECT_EQ(db.execute("INSERT INTO T (K, A) VALUES (1, 'x')"), "");
    WaitNotice::setHandler(nullptr);

    ASSERT_GE(heard.size(), 5u);
    EXPECT_EQ(heard.front(), WaitNotice::Phase::Begin);
    EXPECT_EQ(heard.back(), WaitNotice::Phase::End);
    for (std::size_t i = 1; i + 1 < heard.size(); ++i)
        EXPECT_EQ(heard[i], WaitNotice::Phase::Step) << i;
    EXPECT_EQ(inside, "database is locked (this connection is waiting for it)");
    EXPECT_EQ(rowsOfT(), 1);

    // No wait, nothing to tell.
    heard.clear();
    WaitNotice::setHandler([&](WaitNotice::Phase phase) { heard.push_back(phase); });
    EXPECT_EQ(db.execute("INSERT INTO T (K, A) VALUES (2, 'y')"), "");
    WaitNotice::setHandler(nullptr);
    EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace sqldrv
