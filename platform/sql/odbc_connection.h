#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sql_driver.h"

namespace sqldrv {

// How statements of a script are told apart. Plain: at ";" outside literals, quoted names and
// comments. PlSql: the same, but a PL/SQL block (a statement that begins with DECLARE or BEGIN,
// or CREATE [OR REPLACE] of a procedure, function, package, trigger or type) runs on to a line
// that holds only "/" or to the end of the text, and keeps its own ";".
enum class OdbcScript { Plain, PlSql };

// Where and how a connection is made through the ODBC driver manager.
struct OdbcSettings {
    // The connection string for SQLDriverConnect ("Driver={...};...").
    std::string connectionString;
    // Seconds to wait for the server at connect; 0 leaves the driver's own time-out.
    int loginTimeoutSeconds = 10;
    OdbcScript script = OdbcScript::Plain;
    // The schema whose tables the catalogue reads (an Oracle user); empty for every schema the
    // current database holds (the first one that has a table of the name asked for).
    std::string catalogueSchema;
};

// One attribute of an ODBC connection string, "key={value};": the value in braces with every "}"
// doubled, so that no ";" or "=" inside it can end it or add an attribute. The closing ";" is
// always there: some drivers (FreeTDS) read a closing brace at the very end as part of the value.
std::string odbcAttribute(const std::string& key, const std::string& value);
// False for a value with a "}": drivers differ in reading it (FreeTDS ends a braced value at the
// first "};", doubled or not), so no connection string can carry it safely to every driver.
bool odbcValuePassesSafely(const std::string& value);

// The engine behind database types "MSSQL" and "ORACLE": any server reached through unixODBC and
// a driver named in the connection string. Texts travel as UTF-8 through the drivers' narrow
// (SQL_C_CHAR) interface; the connection string must make the driver use UTF-8 on the client
// side where it has a setting for it. Statements arrive in the server's own dialect and are
// passed on unchanged, one per call (a closing ";" is dropped except after a PL/SQL block).
//
// Results are read whole and typed by the SQL type the driver reports: integer types as
// integer, REAL/FLOAT/DOUBLE as real, DECIMAL/NUMERIC as integer when they have no decimals
// (else real), CHAR/VARCHAR(n) as string of n characters, long and unbounded texts as memo,
// DATE/TIME/TIMESTAMP as local date-time, BIT as Boolean, binary types as blob; NULL as Null.
// The catalogue comes from SQLTables, SQLColumns, SQLPrimaryKeys and SQLStatistics.
//
// Errors are the texts of the driver manager's diagnostic records (SQLGetDiagRec), joined by
// a blank; empty on success. Nothing throws.
class OdbcConnection : public Connection {
public:
    explicit OdbcConnection(OdbcSettings settings = {});
    ~OdbcConnection() override;
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    const OdbcSettings& settings() const { return settings_; }
    // New settings take effect with the next open().
    void setSettings(const OdbcSettings& settings) { settings_ = settings; }

    std::string open() override;
    void close() override;
    bool connected() const override { return dbc_ != nullptr; }
    std::string execute(const std::string& sql) override;
    // The statements of the text in turn (see OdbcScript); stops at the first that fails.
    std::string executeScript(const std::string& sql) override;
    std::string query(const std::string& sql, ResultSet& out) override;
    // Tables of the current database or schema (SQLTables, type TABLE).
    std::string tableNames(std::vector<std::string>& out) override;
    // Columns of the table (SQLColumns); an error when it has none.
    std::string columns(const std::string& table, std::vector<Column>& out) override;
    // The primary key first, then the other indexes by name.
    std::string indexes(const std::string& table, std::vector<IndexDef>& out) override;

    // Splits a script into its statements, without the separating ";" (a PL/SQL block keeps its
    // own), surrounding blanks and comments before a statement; empty statements are left out.
    static std::vector<std::string> splitStatements(const std::string& script, OdbcScript kind);
    // Names of the drivers the driver manager knows (odbcinst.ini).
    static std::vector<std::string> driverNames();

    // Transactions around row changes (the connection's automatic commit switched off until
    // commit or rollback).
    std::string beginWrite() override;
    std::string commit() override;
    std::string rollback() override;
    long long rowsAffected() const override { return rowsAffected_; }
    // By the SQLSTATE of the driver's first diagnostic record.
    Failure lastFailure() const override { return failure_; }

private:
    // Runs a public call and keeps the kind of its failure.
    std::string told(const std::function<std::string()>& fCall);
    std::string run(const std::string& sql, ResultSet* out);
    std::string endWrite(bool commit);
    struct TableRef {
        std::string catalog, schema, name;
    };
    // The columns, and the table as the catalogue stores it.
    std::string columnsOf(const std::string& table, std::vector<Column>& out, TableRef& stored);
    std::string notOpen() const;

    OdbcSettings settings_;
    void* env_ = nullptr;
    void* dbc_ = nullptr;
    long long rowsAffected_ = -1;
    Failure failure_ = Failure::None;
};

}  // namespace sqldrv
