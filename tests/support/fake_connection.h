#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sql_driver.h"

namespace testsupport {

// A recording stand-in for a database engine, for the providers whose servers cannot run in the
// tests. It records what its connections were asked, in order, and answers with what the test
// prepared: rows or an error for statements whose text contains a given part, a failing
// connect, and a catalogue of tables. Every connection made from one engine shares its record,
// so a provider that reconnects goes on recording into the same list.
//
// Statements nobody prepared an answer for succeed (a query with no rows). Scripts are recorded
// whole, as the provider hands them over.
class FakeEngine {
public:
    struct Call {
        std::string kind;  // open, close, execute, script, query, tables, columns, indexes
        std::string text;  // the statement, or the table asked about
    };

    const std::vector<Call>& calls() const { return calls_; }
    // The texts of the calls of one kind, in order.
    std::vector<std::string> texts(const std::string& kind) const;
    // The kinds and texts of every call, one "kind: text" line each (for failure messages).
    std::string log() const;
    void clearCalls() { calls_.clear(); }

    // The next statements (execute, script or query) whose text contains part get these rows
    // (queries) or this error; times < 0 for all of them, else for that many. The first rule
    // that fits answers; rules used up drop out.
    void answer(const std::string& part, sqldrv::ResultSet rows, int times = -1);
    void fail(const std::string& part, const std::string& error, int times = -1);
    // The next connects fail with this error (times < 0: all).
    void failOpen(const std::string& error, int times = -1);
    // A table of the catalogue: its columns and indexes.
    void table(const std::string& name, std::vector<sqldrv::Column> columns,
               std::vector<sqldrv::IndexDef> indexes = {});

    // A result set of the named columns (types unknown) with these rows.
    static sqldrv::ResultSet rows(const std::vector<std::string>& names,
                                  std::vector<std::vector<vq::Variant>> values);

private:
    friend class FakeConnection;
    struct Rule {
        std::string part;
        bool fails = false;
        std::string error;
        sqldrv::ResultSet rows;
        int times = -1;
    };
    struct Table {
        std::string name;
        std::vector<sqldrv::Column> columns;
        std::vector<sqldrv::IndexDef> indexes;
    };

    // Records the call and gives the rule that answers it, or none.
    const Rule* take(const std::string& kind, const std::string& text);
    const Table* findTable(const std::string& name) const;

    std::vector<Call> calls_;
    std::vector<Rule> rules_;
    std::string openError_;
    int openTimes_ = 0;
    std::vector<Table> tables_;
};

// One connection to a FakeEngine.
class FakeConnection : public sqldrv::Connection {
public:
    explicit FakeConnection(std::shared_ptr<FakeEngine> engine) : engine_(std::move(engine)) {}

    std::string open() override;
    void close() override;
    bool connected() const override { return open_; }
    std::string execute(const std::string& sql) override;
    std::string executeScript(const std::string& sql) override;
    std::string query(const std::string& sql, sqldrv::ResultSet& out) override;
    std::string tableNames(std::vector<std::string>& out) override;
    std::string columns(const std::string& table, std::vector<sqldrv::Column>& out) override;
    std::string indexes(const std::string& table, std::vector<sqldrv::IndexDef>& out) override;

    // A factory of new connections to the engine, for a provider's SetConnectionFactory.
    static std::function<std::unique_ptr<sqldrv::Connection>()> factory(
        std::shared_ptr<FakeEngine> engine);

private:
    std::string statement(const std::string& kind, const std::string& sql, sqldrv::ResultSet* out);

    std::shared_ptr<FakeEngine> engine_;
    bool open_ = false;
};

// A provider connected to a recording engine, for the provider tests: set up in SetUp (after
// Prepare, which a test overrides to give the provider its login data), with the record of the
// connect cleared.
template <class Provider>
class FakeProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Prepare(p);
        p.SetConnectionFactory(FakeConnection::factory(engine));
        ASSERT_EQ(p.DatabaseInit(), "");
        engine->clearCalls();
    }
    virtual void Prepare(Provider&) {}
    // The texts of one kind of call since the last look.
    std::vector<std::string> take(const std::string& kind) {
        std::vector<std::string> out = engine->texts(kind);
        engine->clearCalls();
        return out;
    }

    std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
    Provider p;
};

}  // namespace testsupport
