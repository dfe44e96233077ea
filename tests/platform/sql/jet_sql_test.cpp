#include "jet_sql.h"

#include <gtest/gtest.h>

namespace sqldrv {
namespace {

TEST(JetSql, TranslatesWhatSqliteCannotRead) {
    struct Case {
        const char* jet;
        const char* sqlite;
    } cases[] = {
        // date literals, month first, with or without time
        {"UPDATE T SET D=#3-7-2015 14.05.09# WHERE ID=1",
         "UPDATE T SET D='2015-03-07 14:05:09' WHERE ID=1"},
        {"SELECT * FROM T WHERE D>=#12-31-1999#", "SELECT * FROM T WHERE D>='1999-12-31 00:00:00'"},
        {"X=#1/2/2020 8:05:00#", "X='2020-01-02 08:05:00'"},
        {"X=#2020-01-02#", "X='2020-01-02 00:00:00'"},
        // not a date: left for SQLite to refuse
        {"X=#2-30-2015#", "X=#2-30-2015#"},
        {"X=#13-1-2015 10.00.00#", "X=#13-1-2015 10.00.00#"},
        // nothing inside literals, quoted names or comments changes
        {"SELECT '#3-7-2015 14.05.09#' & 'a & b' FROM T",
         "SELECT '#3-7-2015 14.05.09#' || 'a & b' FROM T"},
        {"SELECT 'O''Neil & #1-1-2000#', [A&B], \"x&y\" -- c & d",
         "SELECT 'O''Neil & #1-1-2000#', [A&B], \"x&y\" -- c & d"},
        {"SELECT (A & B & D) FROM T", "SELECT (A || B || D) FROM T"},
        {"SELECT ISNULL(A) FROM T", "SELECT ((A) IS NULL) FROM T"},
        // an update through a join: the other table in a FROM, the join's condition in the WHERE
        // (words of subqueries and literals stay where they are)
        {"UPDATE T INNER JOIN (SELECT 1 AS K, 'on set' AS V UNION ALL SELECT 2, 'x') AS N ON "
         "T.ID=N.K SET W=N.V WHERE ISNULL(W) AND T.ID IN (SELECT ID FROM U WHERE A=1);",
         "UPDATE T SET W=N.V FROM (SELECT 1 AS K, 'on set' AS V UNION ALL SELECT 2, 'x') AS N "
         "WHERE (T.ID=N.K) AND (((W) IS NULL) AND T.ID IN (SELECT ID FROM U WHERE A=1));"},
        {"UPDATE T INNER JOIN U ON T.ID=U.ID SET W=U.W",
         "UPDATE T SET W=U.W FROM U WHERE (T.ID=U.ID)"},
        // not of that form: left for SQLite to refuse
        {"UPDATE T INNER JOIN U SET W=1", "UPDATE T INNER JOIN U SET W=1"},
        {"WHERE UCASE(MA_SYU_Login)=UCASE('mm')", "WHERE UCASE(MA_SYU_Login)=UCASE('mm')"},
        // catalogue statements
        {"DROP INDEX IX1 ON T", "DROP INDEX IX1"},
        {"DROP INDEX [IX1] ON [T];", "DROP INDEX [IX1];"},
        {"DROP INDEX PrimaryKey ON T", "DROP INDEX \"PrimaryKey_T\""},
        {"ALTER TABLE T ADD Primary Key (A)", "CREATE UNIQUE INDEX \"PrimaryKey_T\" ON T (A)"},
        {"ALTER TABLE FLT_Filter ADD FLT_Wert INTEGER",
         "ALTER TABLE FLT_Filter ADD FLT_Wert INTEGER"},
        {"ALTER TABLE T ADD COLUMN N TEXT(20) NOT NULL",
         "ALTER TABLE T ADD COLUMN N TEXT(20) COLLATE JETTEXT NOT NULL"},
        {"ALTER TABLE MSR_MasterRegeln DROP COLUMN MSR_Ausnahme_E1",
         "ALTER TABLE MSR_MasterRegeln DROP COLUMN MSR_Ausnahme_E1"},
        {"CREATE TABLE MSV_Verweise (MSV_ID INTEGER NOT NULL,MSV_ID_Perm TEXT(50),"
         "MSV_Deaktiviert BIT,MSV_Memo LONGTEXT,MSV_Standkorr DATETIME,PRIMARY KEY (MSV_ID))",
         "CREATE TABLE MSV_Verweise (MSV_ID INTEGER NOT NULL,MSV_ID_Perm TEXT(50) COLLATE JETTEXT,"
         "MSV_Deaktiviert BIT,MSV_Memo LONGTEXT COLLATE JETTEXT,MSV_Standkorr DATETIME,"
         "PRIMARY KEY (MSV_ID))"},
        {"CREATE TABLE t ([Name] varchar (10), m Memo, c CHAR(2) COLLATE BINARY, "
         "CONSTRAINT pk PRIMARY KEY (c))",
         "CREATE TABLE t ([Name] varchar (10) COLLATE JETTEXT, m Memo COLLATE JETTEXT, "
         "c CHAR(2) COLLATE BINARY, CONSTRAINT pk PRIMARY KEY (c))"},
        // a script: each statement on its own
        {"CREATE TABLE a (x TEXT); DROP INDEX i ON a; INSERT INTO a VALUES ('p' & 'q')",
         "CREATE TABLE a (x TEXT COLLATE JETTEXT); DROP INDEX i; INSERT INTO a VALUES ('p' || "
         "'q')"},
    };
    for (const auto& c : cases) EXPECT_EQ(translateJetSql(c.jet), c.sqlite) << c.jet;
}

}  // namespace
}  // namespace sqldrv
