#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FieldType.h"
#include "Variant.h"

// The engine layer under the database providers: connect, run statements, read result sets
// whole into memory, and read the catalogue (tables, columns, indexes). One adapter per engine;
// the providers above hold the SQL dialect, the adapters only run what they are given (the
// SQLite adapter also translates the file-database dialect it stands in for).
//
// Errors are the engine's message texts; an empty text means success. Nothing throws.
namespace sqldrv {

struct Column {
    std::string name;
    vq::TFieldType type = vq::TFieldType::ftUnknown;
    int size = 0;  // declared length of text columns, else 0
};

struct IndexDef {
    std::string name;
    std::string columns;  // column names separated by ";"
    bool primary = false;
    bool unique = false;
};

// A query result held in memory, with a cursor. Values are typed and nullable (Null for
// database NULL); column lookup ignores letter case. Field writes change the in-memory rows.
class ResultSet {
public:
    ResultSet() = default;
    ResultSet(std::vector<Column> columns, std::vector<std::vector<vq::Variant>> rows);

    const std::vector<Column>& columns() const { return columns_; }
    // Column index by name without regard to case; -1 when there is none.
    int findColumn(const std::string& name) const;

    int recordCount() const { return static_cast<int>(rows_.size()); }
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    int recNo() const { return pos_; }  // 0-based current row, -1 when empty

    void first();
    void last();
    void next();
    void prior();
    // Appends an empty row and makes it current.
    void append();
    // Removes the current row.
    void deleteRow();

    // The value in column col of the current row; Empty when there is no current row.
    vq::Variant value(int col) const;
    // Writes the value into the current row; false when there is none.
    bool setValue(int col, const vq::Variant& v);

    // Moves to the first row whose columns equal the values (texts compared exactly);
    // false, cursor unchanged, when there is none.
    bool locate(const std::vector<int>& cols, const std::vector<vq::Variant>& values);

private:
    std::vector<Column> columns_;
    std::vector<std::vector<vq::Variant>> rows_;
    int pos_ = -1;
    bool eof_ = true;
    bool bof_ = true;
};

class Connection {
public:
    virtual ~Connection() = default;
    virtual std::string open() = 0;
    virtual void close() = 0;
    virtual bool connected() const = 0;
    // Runs a statement (or, for scripts, several) that returns no rows.
    virtual std::string execute(const std::string& sql) = 0;
    virtual std::string executeScript(const std::string& sql) { return execute(sql); }
    // Runs a query and reads all of its rows.
    virtual std::string query(const std::string& sql, ResultSet& out) = 0;
    // User tables (system tables left out).
    virtual std::string tableNames(std::vector<std::string>& out) = 0;
    // Columns of a table; an error when the table does not exist.
    virtual std::string columns(const std::string& table, std::vector<Column>& out) = 0;
    virtual std::string indexes(const std::string& table, std::vector<IndexDef>& out) = 0;

    // A transaction around several statements, schema changes (CREATE, ALTER, DROP) included.
    // An engine without one, or whose transactions cannot undo schema changes, answers with an
    // error text, and the caller goes on without.
    virtual std::string beginTransaction() { return kNoTransactions; }
    virtual std::string commit() { return kNoTransactions; }
    // Undoes what ran since beginTransaction; nothing to undo is no error.
    virtual std::string rollback() { return kNoTransactions; }

    static constexpr const char* kNoTransactions = "This engine has no transactions.";
};

}  // namespace sqldrv
