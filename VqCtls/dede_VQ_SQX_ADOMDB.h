#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dede_VQ_SQX.h"

namespace vq {

// The provider for a database file (type "ADOMDB"): one connection to the file, one query that is
// the only cursor, and the catalogue table. It speaks the file-database dialect (Jet date
// literals, "&" concatenation, UCASE); the engine adapter below runs it on SQLite.
// Every cursor and field operation first checks that the query exists ("Pointer nicht gesetzt.").
class TSQY_ADOMDB : public TSQY {
public:
    explicit TSQY_ADOMDB(TAppLog* oApp = nullptr);
    ~TSQY_ADOMDB() override;

    std::string Version() override { return "1"; }
    sqldrv::Connection* Connection() override { return connection(); }
    sqldrv::ResultSet* Query() override;
    std::string ConnectionString() override;
    bool Connected() override;
    int RecordCount() override;
    bool Eof() override;
    bool BOF() override;
    bool Empty() override;
    bool Modified() override { return false; }
    std::string SQL() override;
    sqldrv::ResultSet* DataSet() override { return Query(); }

    std::string DatabaseInit() override;
    std::string DatabaseFini() override;
    std::string Execute(const std::string& p_sSQL) override;
    std::string ExecuteScript(const std::string& p_sSQL) override;
    std::string Truncate(const std::string& Tablename) override;
    std::string QueryOpen(const std::string& p_sSQL) override;
    std::string QueryClose() override;
    std::string QueryActivate(const std::string& p_sSQL) override;
    std::string QueryDeActivate() override;
    std::string EnableControls() override;
    std::string DisableControls() override;
    std::string ConnectionLink(sqldrv::Connection* oConnection) override;
    std::string ConnectionUnLink() override;
    std::string QueryLink(sqldrv::ResultSet*) override { return {}; }
    std::string QueryUnLink() override { return {}; }
    std::string First() override;
    std::string Last() override;
    std::string Next() override;
    std::string Prev() override;
    std::string Append() override;
    std::string Edit() override;
    std::string Post() override;
    std::string Delete() override;
    std::string ApplyUpdates() override;
    bool LocateI(const std::string& sFeld, int iWert) override;
    bool LocateS(const std::string& sFeld, const std::string& sWert) override;
    bool LocateX(const std::string& sFeld, const std::string& sWert) override;

    void TableInit() override;
    void TableFini() override;
    int TableCount() override;
    std::string TableName(int Index) override;
    void FieldInit(const std::string& sName) override;
    void FieldFini() override;
    int FieldCount() override;
    std::string FieldName(int Index) override;
    std::string FieldDef(int Index) override;
    const sqldrv::Column* Field(const std::string& sName) override;
    void IndexInit(const std::string& sName) override;
    void IndexFini() override;
    int IndexCount() override;
    std::string IndexText(int Index) override;
    std::string IndexInfo(int Index) override;
    std::string IndexCreate(const std::string& sIndexDef) override;

    std::string tS_Length(int iLen) override;
    std::string tS() override { return "TEXT"; }
    std::string tI() override { return "INTEGER"; }
    std::string tR() override { return "DOUBLE"; }
    std::string tD() override { return "DATETIME"; }
    std::string tB() override { return "BIT"; }
    std::string tM() override { return "LONGTEXT"; }

    std::string gS(const std::string& Variable, const std::string& sWert) override;
    int gI(const std::string& Variable, int iWert) override;
    bool gB(const std::string& Variable, bool bWert) override;
    double gR(const std::string& Variable, double rWert) override;
    TDateTime gD(const std::string& Variable, TDateTime dWert) override;
    std::string gZ(const std::string& Variable, const std::string& zWert) override;
    std::string sS(const std::string& Variable, const std::string& sWert) override;
    std::string sI(const std::string& Variable, int iWert) override;
    std::string sB(const std::string& Variable, bool bWert) override;
    std::string sR(const std::string& Variable, double rWert) override;
    std::string sD(const std::string& Variable, TDateTime dWert) override;
    std::string sZ(const std::string& Variable, const std::string& zWert) override;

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
    std::string fConCat(const std::string& s1, const std::string& s2, const std::string& s3 = "",
                        const std::string& s4 = "", const std::string& s5 = "",
                        const std::string& s6 = "") override;

    // Boolean access of a column of the current row.
    bool bGetFieldValue(const std::string& Field);
    std::string bSetFieldValue(const std::string& Field, bool bValue);

protected:
    std::string UnitName() const override { return "dede_VQ_SQX_ADOMDB"; }

private:
    sqldrv::Connection* connection() const;
    // The guard every cursor and field operation runs first.
    std::string CheckQuery(const std::string& sFunction);
    std::string guard(const std::string& sFunction);
    // The current row's column, or an error text.
    std::string readColumn(const std::string& Variable, Variant& out);
    std::string writeColumn(const std::string& Variable, const Variant& v, const std::string& op);
    std::string cursorStep(const std::string& op, void (sqldrv::ResultSet::*step)());
    void loadIndexes();

    struct CatalogueTable {
        std::string name;
        std::vector<sqldrv::Column> columns;
        std::vector<sqldrv::IndexDef> indexes;
    };

    std::unique_ptr<std::vector<std::string>> m_SLTables;
    std::unique_ptr<std::vector<std::string>> m_SLFields;
    std::unique_ptr<sqldrv::Connection> m_ownConnection;
    sqldrv::Connection* m_ADOC1 = nullptr;
    bool m_bConnectionCreated = false;
    std::unique_ptr<sqldrv::ResultSet> m_ADOQ1;
    bool m_bQueryOpen = false;
    std::string m_sQuerySQL;
    std::unique_ptr<CatalogueTable> m_ADOT1;
};

}  // namespace vq
