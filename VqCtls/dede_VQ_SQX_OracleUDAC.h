#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dede_VQ_SQX_Common.h"
#include "odbc_connection.h"

namespace vq {

// The provider for an Oracle database (type "ORACLE"), reached through an Oracle ODBC driver
// whose name is a setting (W260_ORACLE_ODBC_DRIVER, default "Oracle"). The server of the login
// data is a net service name or an easy-connect text; in direct mode it is "host:port:SID",
// which becomes a connect descriptor. Right after connecting the session gets the date format
// of the dialect's literals ('yyyy-mm-dd hh.nn.ss').
//
// Its own character: statements run as scripts followed by a commit; every QueryOpen makes a
// fresh query object and QueryClose drops it (the guard then fails), and a query that fails
// with too many open cursors (ORA-01000) is tried once more on a new session; long IN lists are
// split (fWhereIn); memos are written by a PL/SQL block in parts a string literal can hold. The
// catalogue comes from the data dictionary of the login user. Every guarded operation starts
// with an empty ErrorText. Statement errors read message, " bei SQL:" and the statement.
class TSQY_OracleUDAC : public TSQY_Dictionary {
public:
    explicit TSQY_OracleUDAC(TAppLog* oApp = nullptr);
    ~TSQY_OracleUDAC() override;

    // Always empty: the session is described by OdbcConnectionString.
    std::string ConnectionString() override { return {}; }
    // The ODBC connection string: the driver, DBQ (the server, in direct mode as connect
    // descriptor), user and password, each value in braces.
    std::string OdbcConnectionString();
    // The connect descriptor of a direct-mode server "host:port:SID" (port 0 is the listener's
    // usual 1521); empty when the text is not of that form or holds characters a descriptor
    // cannot carry.
    static std::string ConnectDescriptor(const std::string& sServer);

    bool Connected() override;
    int RecordCount() override;
    bool Modified() override;
    std::string SQL() override;

    // Takes an ODBC connection (any other is refused), gives it this provider's connection data
    // and connects it anew.
    std::string ConnectionLink(sqldrv::Connection* oConnection) override;
    // The statement, then a commit, as one script; a PL/SQL block (DECLARE …) runs alone and
    // is followed by a script of its own that commits.
    std::string Execute(const std::string& p_sSQL) override;
    // The ";"-separated statements (and PL/SQL blocks ended by a line holding "/") in turn.
    std::string ExecuteScript(const std::string& p_sSQL) override;
    std::string Truncate(const std::string& Tablename) override;
    std::string QueryOpen(const std::string& p_sSQL) override;
    std::string QueryClose() override;
    // Clears ErrorText only: this provider runs no statement on a linked query.
    std::string QueryActivate(const std::string& p_sSQL) override;
    // Writes the cached changes of the query to its table.
    std::string ApplyUpdates() override;

    void TableInit() override;
    void FieldInit(const std::string& sName) override;
    void IndexInit(const std::string& sName) override;

    std::string tS_Length(int iLen) override;
    std::string tS() override { return "VARCHAR2"; }
    std::string tI() override { return "INTEGER"; }
    std::string tR() override { return "REAL"; }
    std::string tD() override { return "DATE"; }
    std::string tB() override { return "CHAR(1)"; }
    std::string tM() override { return "Clob"; }

    std::string gS(const std::string& Variable, const std::string& sWert) override;
    int gI(const std::string& Variable, int iWert) override;
    bool gB(const std::string& Variable, bool bWert) override;
    double gR(const std::string& Variable, double rWert) override;
    std::string gZ(const std::string& Variable, const std::string& zWert) override;
    // A text holding backslash and "n" is written with CR LF in their place.
    std::string sS(const std::string& Variable, const std::string& sWert) override;
    std::string sB(const std::string& Variable, bool bWert) override;

    std::string vS(const std::string& sWert) override;
    std::string vB(bool bWert) override;
    std::string vD(TDateTime dWert) override;

    // Values of an IN list beyond iMax go into further "OR sVar IN (…)" groups of iMax each.
    std::string fWhereIn(const std::string& sFilter, int iMax, const std::string& sVar) override;
    std::string fUpperWithParam(const std::string& VarName) override;
    std::string fTextGleich(const std::string& VarName, const std::string& sWert) override;
    std::string fUpper() override { return "UPPER"; }
    std::string fIsNullWithParam(const std::string& VarName) override;
    // A thousand rows a statement: "(SELECT .. c1, .. c2 FROM dual UNION ALL SELECT .. FROM
    // dual ...) sAlias" (no AS before a table's alias), a row without NULL first, since the first
    // SELECT types the columns; the update is a MERGE (Oracle has no UPDATE with a join).
    std::size_t fZeilenHoechstens() override { return 1000; }
    std::string fZeilen(const std::string& sAlias, const std::vector<std::string>& sSpalten,
                        const std::vector<std::vector<std::string>>& zeilen) override;
    std::string fUpdateMit(const std::string& sTable, const std::string& sMit,
                           const std::string& sOn, const std::string& sSet,
                           const std::string& sWhere) override;
    std::string fBooleanQuery(const std::string& VarName) override;
    std::string fConCat(const std::string& s1, const std::string& s2, const std::string& s3 = "",
                        const std::string& s4 = "", const std::string& s5 = "",
                        const std::string& s6 = "") override;
    // A PL/SQL block that writes the whole memo, declared in parts of at most 32000 characters
    // (memo, memo2, memo3, …; fewer when a part's literal would pass what PL/SQL takes).
    std::string fMemoUpdateStatement(const std::string& sVarName, const std::string& sMemo,
                                     const std::string& sTableName, const std::string& sIdVarName,
                                     long long iId) override;

protected:
    std::string UnitName() const override { return "dede_VQ_SQX_OracleUDAC"; }
    std::unique_ptr<sqldrv::Connection> CreateConnection() override;
    std::string CheckConnectionData() override;
    std::string SessionSetUp() override;
    // Clears ErrorText, then the common guard.
    std::string Guard(const std::string& sOperation) override;
    std::string DropIndexStatement(const std::string& sIndex, const std::string& sTable) override;

private:
    sqldrv::OdbcSettings Settings();
    // Clears ErrorText; "Session-Pointer nicht gesetzt." when there is no session.
    std::string CheckSession(const std::string& sFunction);
    // Runs the statement as Execute does (inside a transaction without its own commit); the
    // engine's error, not reported.
    std::string RunWithCommit(const std::string& p_sSQL);
    // A fresh query object opened on p_sSQL; a failure is reported and drops it again.
    std::string OpenFreshQuery(const std::string& p_sSQL);

};

// The type letter of a column of all_tab_columns (DATA_TYPE, DATA_LENGTH, DATA_SCALE):
// D, I, R, S, B, M or empty.
std::string OraColumnLetter(const std::string& sType, const std::string& sLength,
                            const std::string& sScale);
// The length of text columns (VARCHAR2, VARCHAR, NVARCHAR2, CHAR but CHAR(1)), else empty.
std::string OraColumnSize(const std::string& sType, const std::string& sLength);

}  // namespace vq
