#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dede_VQ_SQX_Common.h"

namespace vq {

// The provider for a database file (type "ADOMDB"): one connection to the file, one query that is
// the only cursor, and the catalogue table of the common base. It speaks the file-database
// dialect (Jet date literals, "&" concatenation, UCASE); the engine adapter below runs it on
// SQLite.
// Every cursor and field operation first checks that the query exists ("Pointer nicht gesetzt.").
class TSQY_ADOMDB : public TSQY_Common {
public:
    explicit TSQY_ADOMDB(TAppLog* oApp = nullptr);
    ~TSQY_ADOMDB() override;

    std::string Truncate(const std::string& Tablename) override;
    // A posted or deleted row is written to its table at once, as the file database's query
    // did; ApplyUpdates writes whatever is still pending.
    std::string Post() override;
    std::string Delete() override;
    std::string ApplyUpdates() override;

    std::string tS_Length(int iLen) override;
    std::string tS() override { return "TEXT"; }
    std::string tI() override { return "INTEGER"; }
    std::string tR() override { return "DOUBLE"; }
    std::string tD() override { return "DATETIME"; }
    std::string tB() override { return "BIT"; }
    std::string tM() override { return "LONGTEXT"; }

    std::string vS(const std::string& sWert) override;
    std::string vI(long long iWert) override;
    std::string vB(bool bWert) override;
    std::string vR(double rWert) override;
    std::string vD(TDateTime dWert) override;
    std::string vZ(const std::string& zWert) override { return zWert; }

    std::string fUpperWithParam(const std::string& VarName) override;
    std::string fUpper() override { return "UCASE"; }
    std::string fCreateTableEnd() override { return ")"; }
    std::string fBooleanQuery(const std::string& VarName) override;
    // The engine behind the file takes at most 500 SELECTs in one UNION.
    std::size_t fZeilenHoechstens() override { return 500; }
    std::string fConCat(const std::string& s1, const std::string& s2, const std::string& s3 = "",
                        const std::string& s4 = "", const std::string& s5 = "",
                        const std::string& s6 = "") override;

protected:
    std::string UnitName() const override { return "dede_VQ_SQX_ADOMDB"; }
    std::unique_ptr<sqldrv::Connection> CreateConnection() override;
};

}  // namespace vq
