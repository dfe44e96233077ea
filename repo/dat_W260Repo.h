#pragma once

#include <string>

#include "TComponent.h"
#include "cprg_Vq_Rpc_Srv.h"

namespace report {
class PdfExport;
class RtfExport;
class XlsExport;
class XmlExport;
class HtmlExport;
}  // namespace report

namespace vq {

class TSQX;
class TUserLogin;

// The start parameters of the report server: the exchange file to serve, or a request given as
// text, and whether the program ends after the work.
class TDatW260RepoParam : public TComponent {
public:
    explicit TDatW260RepoParam(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

    std::string m_sIniDatei;
    std::string m_sIniContent;
    bool m_bStopNachWork = false;
};

// Takes the exchange file from the command line: the first argument, further ones ignored.
class TDatW260ReportStart : public TComponent {
public:
    TDatW260ReportStart(TComponent* AOwner, TDatW260RepoParam* oParam, int argc,
                        const char* const* argv);
};

// The report server's data module: the login and database components, three row tables and
// the header table with their report datasets, the report engine with its export filters, the
// request processor and the three report actions QEB81, QEB91 and QEB94. Creating it serves the
// request of the start parameters (DataModuleCreate); the outcome is in the exchange file.
class TDatW260Repo : public TComponent {
public:
    // sProgramPath: the program file whose login file "<program>.uli" is read (empty: the
    // running program). The data module is set up, then the request served.
    TDatW260Repo(TComponent* AOwner, TDatW260RepoParam* oParam,
                 const std::string& sProgramPath = "");
    ~TDatW260Repo() override;

    // True when the start parameters asked to end the application after the work.
    bool TerminateRequested() const { return m_bTerminate; }

    TUserLogin* UserLogin1 = nullptr;
    TSQX* SQX1 = nullptr;
    TfrxDBDataset* frxDBDataset1 = nullptr;
    TkbmMemTable* kbmMemTable1 = nullptr;
    TfrxDBDataset* frxDBDataset2 = nullptr;
    TkbmMemTable* kbmMemTable2 = nullptr;
    TfrxDBDataset* frxDBDataset3 = nullptr;
    TkbmMemTable* kbmMemTable3 = nullptr;
    report::PdfExport* frxPDFExport1 = nullptr;
    report::RtfExport* frxRTFExport1 = nullptr;
    report::XlsExport* frxXLSExport1 = nullptr;
    report::XmlExport* frxXMLExport1 = nullptr;
    report::HtmlExport* frxHTMLExport1 = nullptr;
    TkbmMemTable* kbmProjekt = nullptr;
    TfrxDBDataset* frxDbProjekt = nullptr;
    TfrxReport* frxReport1 = nullptr;
    TRpcSrv* RpcSrv1 = nullptr;
    TRpcReport* rep_QEB81 = nullptr;
    report::PdfExport* llPDFExport1 = nullptr;
    TRpcReport* rep_QEB91 = nullptr;
    TRpcReport* rep_QEB94 = nullptr;

    void DataModuleCreate();
    void rep_QEB81RepoParamInit(TRpcSrv* RpcSrv);
    void rep_QEB91RepoParamInit(TRpcSrv* RpcSrv);
    void rep_QEB94RepoParamInit(TRpcSrv* RpcSrv);

private:
    void LinkAction(TRpcReport* oAction);
    // Connects the database component with the request's data; the error text, empty on success.
    std::string ConnectDatabase();

    TDatW260RepoParam* m_oParam = nullptr;
    bool m_bTerminate = false;
};

}  // namespace vq
