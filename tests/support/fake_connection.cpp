/*
 * Implements a recording engine and its connections. Every FakeConnection holds the same shared
 * FakeEngine, which appends each call to one list and answers statements from rules the test
 * queued. Statements pass through statement(), which refuses them on a closed connection and
 * otherwise asks take() for the first fitting rule. Catalogue calls read the registered tables,
 * and failOpen arms a counted-down connect failure.
 */
#include "fake_connection.h"

#include <strings.h>

namespace testsupport {

std::vector<std::string> FakeEngine::texts(const std::string& kind) const {
    std::vector<std::string> out;
    for (const auto& c : calls_)
        if (c.kind == kind) out.push_back(c.text);
    return out;
}

std::string FakeEngine::log() const {
    std::string out;
    for (const auto& c : calls_) out += c.kind + ": " + c.text + "\n";
    return out;
}

void FakeEngine::answer(const std::string& part, sqldrv::ResultSet rows, int times) {
    Rule r;
    r.part = part;
    r.rows = std::move(rows);
    r.times = times;
    rules_.push_back(std::move(r));
}

void FakeEngine::fail(const std::string& part, const std::string& error, int times) {
    Rule r;
    r.part = part;
    r.fails = true;
    r.error = error;
    r.times = times;
    rules_.push_back(std::move(r));
}

void FakeEngine::failOpen(const std::string& error, int times) {
    openError_ = error;
    openTimes_ = times;
}

void FakeEngine::table(const std::string& name, std::vector<sqldrv::Column> columns,
                       std::vector<sqldrv::IndexDef> indexes) {
    tables_.push_back({name, std::move(columns), std::move(indexes)});
}

sqldrv::ResultSet FakeEngine::rows(const std::vector<std::string>& names,
                                   std::vector<std::vector<vq::Variant>> values) {
    std::vector<sqldrv::Column> columns;
    for (const auto& n : names) columns.push_back({n, vq::TFieldType::ftUnknown, 0});
    return sqldrv::ResultSet(std::move(columns), std::move(values));
}

// The call is recorded before any rule is looked at, so unanswered statements still appear in
// calls().
const FakeEngine::Rule* FakeEngine::take(const std::string& kind, const std::string& text) {
    calls_.push_back({kind, text});
    for (auto it = rules_.begin(); it != rules_.end(); ++it) {
        // Matching is a plain substring test: with rules queued for "plan" and then "SELECT", the
        // statement "SELECT * FROM plan" is answered by the "plan" rule, because it was queued
        // first.
        if (text.find(it->part) == std::string::npos) continue;
        // A rule whose count reached 0 stays in the list but is passed over. A negative count is
        // never decremented, so that rule answers every time, while times 2 answers twice and then
        // drops to 0.
        if (it->times == 0) continue;
        if (it->times > 0) --it->times;
        return &*it;
    }
    return nullptr;
}

const FakeEngine::Table* FakeEngine::findTable(const std::string& name) const {
    // Table names compare without regard to letter case, so asking for PLAN finds a table
    // registered as plan.
    for (const auto& t : tables_)
        if (strcasecmp(t.name.c_str(), name.c_str()) == 0) return &t;
    return nullptr;
}

std::string FakeConnection::open() {
    engine_->calls_.push_back({"open", ""});
    // A connect fails only while an error is set and the count is not zero; a negative count fails
    // every connect.
    if (engine_->openTimes_ != 0 && !engine_->openError_.empty()) {
        if (engine_->openTimes_ > 0) --engine_->openTimes_;
        return engine_->openError_;
    }
    open_ = true;
    return {};
}

void FakeConnection::close() {
    // Closing a closed connection records nothing, so the log shows only real closes.
    if (!open_) return;
    engine_->calls_.push_back({"close", ""});
    open_ = false;
}

std::string FakeConnection::statement(const std::string& kind, const std::string& sql,
                                      sqldrv::ResultSet* out) {
    if (!open_) {
        // A statement on a closed connection is recorded, but it consults no rule and uses up no
        // count.
        engine_->calls_.push_back({kind, sql});
        return "The fake connection is not open.";
    }
    const FakeEngine::Rule* rule = engine_->take(kind, sql);
    // A failing rule or an unmatched query leaves the caller an empty result set; a matching rule
    // keeps its rows for later answers.
    if (out) *out = rule && !rule->fails ? rule->rows : sqldrv::ResultSet();
    return rule && rule->fails ? rule->error : std::string();
}

std::string FakeConnection::execute(const std::string& sql) {
    return statement("execute", sql, nullptr);
}

std::string FakeConnection::executeScript(const std::string& sql) {
    return statement("script", sql, nullptr);
}

std::string FakeConnection::query(const std::string& sql, sqldrv::ResultSet& out) {
    return statement("query", sql, &out);
}

std::string FakeConnection::tableNames(std::vector<std::string>& out) {
    engine_->calls_.push_back({"tables", ""});
    out.clear();
    for (const auto& t : engine_->tables_) out.push_back(t.name);
    return {};
}

std::string FakeConnection::columns(const std::string& table, std::vector<sqldrv::Column>& out) {
    engine_->calls_.push_back({"columns", table});
    out.clear();
    const FakeEngine::Table* t = engine_->findTable(table);
    if (!t) return "Table '" + table + "' not found.";
    out = t->columns;
    return {};
}

std::string FakeConnection::indexes(const std::string& table, std::vector<sqldrv::IndexDef>& out) {
    engine_->calls_.push_back({"indexes", table});
    out.clear();
    const FakeEngine::Table* t = engine_->findTable(table);
    if (!t) return "Table '" + table + "' not found.";
    out = t->indexes;
    return {};
}

std::function<std::unique_ptr<sqldrv::Connection>()> FakeConnection::factory(
    std::shared_ptr<FakeEngine> engine) {
    // Each connection made by the factory captures the same engine pointer, which keeps the engine
    // alive while any connection exists.
    return [engine] { return std::make_unique<FakeConnection>(engine); };
}

}  // namespace testsupport
