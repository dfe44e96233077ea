#pragma once

#include <string>

#include "cmod_TypCodes.h"
#include "cmod_string.h"
#include "cprg_Vq_Rpc_Srv.h"

// The engine run of a report action: binds the memory tables to the report datasets, loads the
// template and, by the request's viewer mode and output type, prepares the report, shows the
// designer or the preview, or exports into the output file named in Rc_FileName.
namespace vq {

// Base of the run objects: the action to run.
class TRpcParam {
public:
    TRpcParam() = default;
    virtual ~TRpcParam() = default;

    TRpcReport* RpcReport() const { return m_oRpcReport; }
    void SetRpcReport(TRpcReport* v) { m_oRpcReport = v; }
    TDataSetTyp TypDataSet() const { return m_oTypDataSet; }
    void SetTypDataSet(TDataSetTyp v) { m_oTypDataSet = v; }
    const std::string& SQL() const { return m_sSQL; }

    // Empty when the run can start, else why not.
    virtual std::string CheckSetup();
    virtual std::string Execute(const std::string& p_sSQL);
    virtual std::string ExecuteReport(const std::string& p_sSQL);

protected:
    void SetSQL(const std::string& s) { m_sSQL = s; }

private:
    TRpcReport* m_oRpcReport = nullptr;
    TDataSetTyp m_oTypDataSet = dtSQL;
    std::string m_sSQL;
};

// A run on the report engine with its datasets, the report component and the export filter.
class TRpcParamCall : public TRpcParam {
public:
    const std::string& DLLPath() const { return m_sDLLPath; }
    void SetDLLPath(const std::string& v) { m_sDLLPath = v; }
    TfrxDBDataset* frxDBDataSet1() const { return m_ofrxDBDataSet1; }
    void SetfrxDBDataSet1(TfrxDBDataset* v) { m_ofrxDBDataSet1 = v; }
    TfrxDBDataset* frxDBDataSet2() const { return m_ofrxDBDataSet2; }
    void SetfrxDBDataSet2(TfrxDBDataset* v) { m_ofrxDBDataSet2 = v; }
    TfrxDBDataset* frxDBDataSet3() const { return m_ofrxDBDataSet3; }
    void SetfrxDBDataSet3(TfrxDBDataset* v) { m_ofrxDBDataSet3 = v; }
    TfrxDBDataset* frxDBDataSetP() const { return m_ofrxDBDataSetP; }
    void SetfrxDBDataSetP(TfrxDBDataset* v) { m_ofrxDBDataSetP = v; }
    TfrxReport* frxReport() const { return m_ofrxReport; }
    void SetfrxReport(TfrxReport* v) { m_ofrxReport = v; }
    TfrxCustomExportFilter* frxExport() const { return m_ofrxExport; }
    void SetfrxExport(TfrxCustomExportFilter* v) { m_ofrxExport = v; }
    const TStringList& Parameter() const { return m_lParameter; }

    std::string CheckSetup() override;
    std::string Execute(const std::string& p_sSQL) override;
    // The engine run by viewer mode and output type.
    std::string ExecuteReport(const std::string& p_sSQL) override;
    // Keeps "|" + name + "|" + value + "|".
    void AddParameter(const std::string& psName, const std::string& psWert);

    // The output file of an export: folder, base name, extension by type, numbered and swept
    // (or fixed for methods beginning with "ZUNMES"); stored as Rc_FileName.
    std::string GetOutputFileName();

private:
    std::string m_sDLLPath;
    TfrxDBDataset* m_ofrxDBDataSet1 = nullptr;
    TfrxDBDataset* m_ofrxDBDataSet2 = nullptr;
    TfrxDBDataset* m_ofrxDBDataSet3 = nullptr;
    TfrxDBDataset* m_ofrxDBDataSetP = nullptr;
    TfrxReport* m_ofrxReport = nullptr;
    TfrxCustomExportFilter* m_ofrxExport = nullptr;
    bool m_bDLLLoaded = false;
    TStringList m_lParameter;
};

// The run over memory tables: each table that is set becomes the data set of the dataset of
// the same position before the engine runs.
class TRpcParamCallKbm : public TRpcParamCall {
public:
    TRpcParamCallKbm();

    TkbmMemTable* MemTab1() const { return m_oMemTab1; }
    void SetMemTab1(TkbmMemTable* v) { m_oMemTab1 = v; }
    TkbmMemTable* MemTab2() const { return m_oMemTab2; }
    void SetMemTab2(TkbmMemTable* v) { m_oMemTab2 = v; }
    TkbmMemTable* MemTab3() const { return m_oMemTab3; }
    void SetMemTab3(TkbmMemTable* v) { m_oMemTab3 = v; }
    TkbmMemTable* MemTabP() const { return m_oMemTabP; }
    void SetMemTabP(TkbmMemTable* v) { m_oMemTabP = v; }

    std::string CheckSetup() override;
    std::string Execute(const std::string& p_sSQL) override;
    std::string ExecuteReport(const std::string& p_sSQL) override;

private:
    TkbmMemTable* m_oMemTab1 = nullptr;
    TkbmMemTable* m_oMemTab2 = nullptr;
    TkbmMemTable* m_oMemTab3 = nullptr;
    TkbmMemTable* m_oMemTabP = nullptr;
};

// The engine run the request processor makes after the events; the error text, empty on
// success. slParameter lines are "<sep>name<sep>value".
std::string ExecuteReportKbm(TRpcReport* oReport, TkbmMemTable* MemTab1, TkbmMemTable* MemTab2,
                             TkbmMemTable* MemTab3, TkbmMemTable* MemTabP, TfrxDBDataset* DataSet1,
                             TfrxDBDataset* DataSet2, TfrxDBDataset* DataSet3,
                             TfrxDBDataset* DataSetP, TfrxReport* frxReport,
                             TfrxCustomExportFilter* frxExport, const TStringList& slParameter);

}  // namespace vq
