#pragma once

#include <memory>
#include <string>

#include "dede_VQ_SQX_Common.h"
#include "odbc_connection.h"

namespace vq {

// The provider for a SQL Server database (type "MSSQL"): the pattern of the file-database
// provider (one connection, one query as the only cursor, the catalogue table the connection
// reports) on a server reached through ODBC, by default with the FreeTDS driver. Server,
// database, user and password of the login data make the connection string; right after
// connecting the session is told to read date literals day first (SET DATEFORMAT dmy), as the
// dialect writes them, and to hand over memos whole (SET TEXTSIZE).
//
// Dialect: texts with doubled quotes, Booleans 1/0, dates 'dd.mm.yyyy hh:nn:ss' and the unquoted
// 14 zeros for no date, "+" between joined texts, VARCHAR/INT/FLOAT/DATETIME/BIT/TEXT; a memo
// update first undoes escaping the memo may carry. Statement errors read message, " bei SQL:"
// and the statement.
class TSQY_ADOMDF : public TSQY_Common {
public:
    explicit TSQY_ADOMDF(TAppLog* oApp = nullptr);
    ~TSQY_ADOMDF() override;

    // The OLE DB form of the connection data; it plays no part in connecting.
    std::string ConnectionString() override;
    // The ODBC connection string: the driver named by W260_MSSQL_ODBC_DRIVER (default
    // "FreeTDS"), server (a "host,port" server gives the port; else DbPort when set), database,
    // user, password and UTF-8 as the client's character set, each value in braces.
    std::string OdbcConnectionString();

    // An ODBC connection that is not yet connected gets this provider's connection string.
    std::string ConnectionLink(sqldrv::Connection* oConnection) override;
    // The query handed in is the one QueryActivate opens.
    std::string QueryLink(sqldrv::ResultSet* oQuery) override;
    std::string QueryUnLink() override;
    std::string Truncate(const std::string& Tablename) override;

    std::string gS(const std::string& Variable, const std::string& sWert) override;

    std::string tS_Length(int iLen) override;
    std::string tS() override { return "VARCHAR"; }
    std::string tI() override { return "INT"; }
    std::string tR() override { return "FLOAT"; }
    std::string tD() override { return "DATETIME"; }
    std::string tB() override { return "BIT"; }
    std::string tM() override { return "TEXT"; }

    std::string vS(const std::string& sWert) override;
    std::string vB(bool bWert) override;
    std::string vD(TDateTime dWert) override;

    std::string fUpperWithParam(const std::string& VarName) override;
    std::string fTextGleich(const std::string& VarName, const std::string& sWert) override;
    std::string fUpper() override { return "UCASE"; }
    std::string fIsNullWithParam(const std::string& VarName) override;
    // "(VALUES (..),(..)) AS sAlias (c1, c2)"; "UPDATE t SET .. FROM t INNER JOIN ..". A
    // thousand rows a statement, which the server compiles at once.
    std::string fZeilen(const std::string& sAlias, const std::vector<std::string>& sSpalten,
                        const std::vector<std::vector<std::string>>& zeilen) override;
    std::size_t fZeilenHoechstens() override { return 1000; }
    std::string fUpdateMit(const std::string& sTable, const std::string& sMit,
                           const std::string& sOn, const std::string& sSet,
                           const std::string& sWhere) override;
    std::string fBooleanQuery(const std::string& VarName) override;
    std::string fConCat(const std::string& s1, const std::string& s2, const std::string& s3 = "",
                        const std::string& s4 = "", const std::string& s5 = "",
                        const std::string& s6 = "") override;
    std::string fMemoUpdateStatement(const std::string& sVarName, const std::string& sMemo,
                                     const std::string& sTableName, const std::string& sIdVarName,
                                     long long iId) override;

protected:
    std::string UnitName() const override { return "dede_VQ_SQX_ADOMDF"; }
    std::unique_ptr<sqldrv::Connection> CreateConnection() override;
    std::string CheckConnectionData() override;
    std::string SessionSetUp() override;

private:
    sqldrv::OdbcSettings Settings();
};

}  // namespace vq
