#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dede_VQ_SQX_Common.h"
#include "mariadb_connection.h"

namespace vq {

// The provider for a MySQL or MariaDB server (type "MYSQL"): server, database, user and
// password of the login data, and the port when one is set; a server name that begins with "/"
// is the server's unix socket. Literals escape backslashes as well as quotes, Booleans are 1/0,
// dates unquoted 14-digit stamps; statement errors read message, CR LF, "bei SQL:" and the
// statement. The catalogue comes from information_schema. Changes written into the query's
// rows (Append, the s-operations, Delete) stay cached until ApplyUpdates writes them.
class TSQY_MYSQL : public TSQY_Dictionary {
public:
    explicit TSQY_MYSQL(TAppLog* oApp = nullptr);
    ~TSQY_MYSQL() override;

    int RecordCount() override;
    std::string SQL() override;

    // Takes a connection of this back end's kind, gives it the connection data and connects it
    // anew; any other connection is refused.
    std::string ConnectionLink(sqldrv::Connection* oConnection) override;
    std::string QueryLink(sqldrv::ResultSet* oQuery) override;
    std::string QueryUnLink() override;
    std::string Execute(const std::string& p_sSQL) override;
    // Every ";"-separated statement of the text in turn, stopping at the first that fails.
    std::string ExecuteScript(const std::string& p_sSQL) override;
    std::string Truncate(const std::string& Tablename) override;
    std::string QueryOpen(const std::string& p_sSQL) override;
    std::string EnableControls() override;
    std::string DisableControls() override;
    std::string First() override;
    std::string Last() override;
    std::string Prev() override;
    std::string Edit() override;
    std::string Delete() override;
    // Writes the cached changes of the query to its table.
    std::string ApplyUpdates() override;

    void TableInit() override;
    void FieldInit(const std::string& sName) override;
    void IndexInit(const std::string& sName) override;
    void IndexFini() override;

    std::string tS_Length(int iLen) override;
    std::string tS() override { return "VARCHAR"; }
    std::string tI() override { return "INTEGER"; }
    std::string tR() override { return "DOUBLE"; }
    std::string tD() override { return "DATETIME"; }
    std::string tB() override { return "TinyInt"; }
    std::string tM() override { return "LONGTEXT"; }

    std::string gS(const std::string& Variable, const std::string& sWert) override;
    int gI(const std::string& Variable, int iWert) override;
    bool gB(const std::string& Variable, bool bWert) override;
    double gR(const std::string& Variable, double rWert) override;
    std::string sR(const std::string& Variable, double rWert) override;
    std::string sZ(const std::string& Variable, const std::string& zWert) override;

    std::string vS(const std::string& sWert) override;
    std::string vB(bool bWert) override;
    std::string vD(TDateTime dWert) override;
    std::string vZ(const std::string& zWert) override { return zWert; }

    std::string fUpperWithParam(const std::string& VarName) override;
    std::string fTextGleich(const std::string& VarName, const std::string& sWert) override;
    std::string fUpper() override { return "UPPER"; }
    // MariaDB from 10.3 on reads the rows after the first as one table value constructor
    // ("... UNION ALL VALUES (..),(..)"), which it parses far faster than as many SELECTs;
    // MySQL and older servers get the SELECTs.
    std::string fZeilen(const std::string& sAlias, const std::vector<std::string>& sSpalten,
                        const std::vector<std::vector<std::string>>& zeilen) override;
    // New tables take the server's default engine, as the base schema's tables do: InnoDB on
    // a server set up as MariaDB and MySQL are today, so that a change of them, its log row
    // included, is written whole or not at all.
    std::string fCreateTableEnd() override { return ")"; }
    std::string fLockingRead() override { return " FOR UPDATE"; }
    // A named lock of the server, waited for up to 20 seconds.
    std::string fSperreHolen(const std::string& sName) override {
        return "SELECT GET_LOCK(" + vS(sName) + ",20) AS sperre";
    }
    std::string fSperreFrei(const std::string& sName) override {
        return "SELECT RELEASE_LOCK(" + vS(sName) + ") AS sperre";
    }
    std::string TableCharsets(const std::vector<std::string>& sTables,
                              std::vector<std::pair<std::string, std::string>>& out) override;
    std::string fConCat(const std::string& s1, const std::string& s2, const std::string& s3 = "",
                        const std::string& s4 = "", const std::string& s5 = "",
                        const std::string& s6 = "") override;

protected:
    std::string UnitName() const override { return "dede_VQ_SQX_MYSQL"; }
    std::unique_ptr<sqldrv::Connection> CreateConnection() override;
    std::string StatementError(const std::string& sMessage, const std::string& sSQL) override;

private:
    // Where and as whom to connect, from the login data.
    sqldrv::MariaDbSettings Settings();
    // "Connection-Pointer nicht gesetzt." when there is no connection; kept as ErrorText.
    std::string CheckConnection(const std::string& sFunction);
    // For a text refused by its column's character set (strict mode; TDbFailure::Charset): a
    // closing remark that names the characters of the statement the column cannot hold; empty
    // where they cannot be named.
    std::string NichtHaltbareZeichen(const std::string& sMessage, const std::string& sSQL);
};

// The type letter of a column of information_schema.COLUMNS (DATA_TYPE, CHARACTER_MAXIMUM_LENGTH):
// D, I, R, S, B, M or empty.
std::string MySqlColumnLetter(const std::string& sType, const std::string& sLength);
// The length of VARCHAR and CHAR columns, empty for every other type.
std::string MySqlColumnSize(const std::string& sType, const std::string& sLength);

}  // namespace vq
