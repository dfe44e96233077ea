#pragma once

#include <string>
#include <string_view>

// The file-database (Jet) dialect as SQLite reads it. The Access-file provider writes its SQL for
// Jet; translateJetSql turns the few forms SQLite cannot read into SQLite's own, touching nothing
// inside string literals, quoted names or comments. A text with several statements separated by
// ";" is translated statement by statement. Nothing here throws; what it cannot translate is
// handed on unchanged, so that SQLite reports it.
namespace sqldrv {

// The collation that makes text columns compare and sort without regard to letter case (also
// for umlauts). The SQLite adapter registers it on every connection.
inline constexpr const char* kJetTextCollation = "JETTEXT";

// Jet SQL in, SQLite SQL out:
//  - #m-d-yyyy hh.nn.ss#, #m-d-yyyy# (also with "/" and ":") -> 'yyyy-mm-dd hh:nn:ss'
//  - a & b -> a || b
//  - ISNULL(x) -> ((x) IS NULL)
//  - UPDATE t INNER JOIN x ON c SET s WHERE w -> UPDATE t SET s FROM x WHERE (c) AND (w)
//  - DROP INDEX n ON t -> DROP INDEX n
//  - ALTER TABLE t ADD PRIMARY KEY (c) -> CREATE UNIQUE INDEX "PrimaryKey_t" ON t (c)
//  - text column types in CREATE TABLE and ALTER TABLE ... ADD get COLLATE JETTEXT
std::string translateJetSql(std::string_view sql);

// SQLite name of the index that stands in for a primary key added to table afterwards.
std::string primaryKeyIndexName(std::string_view table);

// True for declared column types that hold text (TEXT, VARCHAR, CHAR, LONGTEXT, MEMO, ...);
// typeName is the type's first word, in any letter case.
bool isTextTypeName(std::string_view typeName);

}  // namespace sqldrv
