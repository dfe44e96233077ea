/*
 * Builds the report server's data module and serves one request while it is being built. The
 * constructor makes a login component without sign-on, a database component on it, three memory
 * tables with their report datasets, export filters, a header table, the report engine, the
 * request processor and three report actions, and links each action to these shared parts. After
 * LoadedAll, DataModuleCreate passes the exchange file or text named in the start parameters to
 * the processor. Each action's init event first connects to the database and then fills the tables
 * through its report's ParamInit, handing any error text back through Pr_InternerFehler.
 */
#include "dat_W260Repo.h"

#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "html_export.h"
#include "mem_table.h"
#include "pdf_export.h"
#include "report.h"
#include "report_dataset.h"
#include "rex_QEB81.h"
#include "rex_QEB91.h"
#include "rex_QEB94.h"
#include "rtf_export.h"
#include "xls_export.h"
#include "xml_export.h"

namespace vq {

// Both fields of oParam are cleared first, so a start without arguments leaves nothing to serve; a
// null oParam is left alone.
TDatW260ReportStart::TDatW260ReportStart(TComponent* AOwner, TDatW260RepoParam* oParam, int argc,
                                         const char* const* argv)
    : TComponent(AOwner) {
    // DataModuleCreate: the first argument names the exchange file; further ones are ignored.
    if (!oParam) return;
    oParam->m_sIniDatei.clear();
    oParam->m_sIniContent.clear();
    if (argc >= 2 && argv && argv[1]) oParam->m_sIniDatei = argv[1];
}

namespace {

// Creates a component under the given owner and gives it its component name; the owner's
// DestroyComponents in the destructor is what frees these parts.
template <typename T>
T* Make(TComponent* owner, const char* sName) {
    T* c = new T(owner);
    c->SetName(sName);
    return c;
}

TfrxDBDataset* MakeDataset(TComponent* owner, const char* sName, const char* sUserName,
                           TkbmMemTable* table) {
    auto* d = Make<TfrxDBDataset>(owner, sName);
    // The user name is the dataset name that the templates refer to, e.g. "DS1" for kbmMemTable1.
    d->setUserName(sUserName);
    d->setDataSet(table);
    return d;
}

}  // namespace

TDatW260Repo::TDatW260Repo(TComponent* AOwner, TDatW260RepoParam* oParam,
                           const std::string& sProgramPath)
    : TComponent(AOwner), m_oParam(oParam) {
    UserLogin1 = Make<TUserLogin>(this, "UserLogin1");
    if (!sProgramPath.empty()) UserLogin1->SetProgramPath(sProgramPath);
    // Requests bring their own connection data, so the login neither authenticates against the
    // database nor requires a sign-on.
    UserLogin1->SetDbAuth(false);
    UserLogin1->SetDbAuthKombi(false);
    UserLogin1->SetAnmeldungErforderlich(false);
    SQX1 = Make<TSQX>(this, "SQX1");
    SQX1->SetUserLogin(UserLogin1);

    kbmMemTable1 = new TkbmMemTable(this);
    kbmMemTable1->SetName("kbmMemTable1");
    frxDBDataset1 = MakeDataset(this, "frxDBDataset1", "DS1", kbmMemTable1);
    kbmMemTable2 = new TkbmMemTable(this);
    kbmMemTable2->SetName("kbmMemTable2");
    frxDBDataset2 = MakeDataset(this, "frxDBDataset2", "DS2", kbmMemTable2);
    kbmMemTable3 = new TkbmMemTable(this);
    kbmMemTable3->SetName("kbmMemTable3");
    frxDBDataset3 = MakeDataset(this, "frxDBDataset3", "DS3", kbmMemTable3);

    frxPDFExport1 = Make<report::PdfExport>(this, "frxPDFExport1");
    frxRTFExport1 = Make<report::RtfExport>(this, "frxRTFExport1");
    // RTF, XLS and XML outputs are opened after export; neither PDF filter is set to open.
    frxRTFExport1->setOpenAfterExport(true);
    frxXLSExport1 = Make<report::XlsExport>(this, "frxXLSExport1");
    frxXLSExport1->setOpenAfterExport(true);
    frxXMLExport1 = Make<report::XmlExport>(this, "frxXMLExport1");
    frxXMLExport1->setOpenAfterExport(true);
    // The HTML output is asked for from the client's report menu only ("HTML-Ausgabe =>
    // Browser"), and the client opens it in the browser once the answer has come: opened here
    // as well, every click would open it twice.
    frxHTMLExport1 = Make<report::HtmlExport>(this, "frxHTMLExport1");

    kbmProjekt = new TkbmMemTable(this);
    kbmProjekt->SetName("kbmProjekt");
    frxDbProjekt = MakeDataset(this, "frxDbProjekt", "DSProjekt", kbmProjekt);
    frxReport1 = Make<TfrxReport>(this, "frxReport1");

    RpcSrv1 = Make<TRpcSrv>(this, "RpcSrv1");
    RpcSrv1->SetUserLogin(UserLogin1);
    // The actions are made with new rather than Make, because SetActionName gives each its
    // component name "rep_" plus the action name.
    rep_QEB81 = new TRpcReport(this);
    rep_QEB81->SetActionName("QEB81");
    rep_QEB81->SetOnRepoParamInit([this](TRpcSrv* srv) { rep_QEB81RepoParamInit(srv); });
    // This is the PDF filter LinkAction hands to every action; frxPDFExport1 is linked to none of
    // them.
    llPDFExport1 = Make<report::PdfExport>(this, "llPDFExport1");
    rep_QEB91 = new TRpcReport(this);
    rep_QEB91->SetActionName("QEB91");
    rep_QEB91->SetOnRepoParamInit([this](TRpcSrv* srv) { rep_QEB91RepoParamInit(srv); });
    rep_QEB94 = new TRpcReport(this);
    rep_QEB94->SetActionName("QEB94");
    rep_QEB94->SetOnRepoParamInit([this](TRpcSrv* srv) { rep_QEB94RepoParamInit(srv); });
    // All three actions share one set of tables and datasets. The header table kbmProjekt is not
    // linked as the P table; each init event gets it as an argument instead.
    for (TRpcReport* a : {rep_QEB81, rep_QEB91, rep_QEB94}) LinkAction(a);

    // The resource is read: the login component reads the server's own login file now.
    LoadedAll();
    // Runs after LoadedAll, so the request is served with the server's own login file already
    // read.
    DataModuleCreate();
}

TDatW260Repo::~TDatW260Repo() {
    DestroyComponents();
}

void TDatW260Repo::LinkAction(TRpcReport* oAction) {
    oAction->SetRpcSrv(RpcSrv1);
    oAction->SetSQX(SQX1);
    oAction->SetFR_Report(frxReport1);
    oAction->SetFR_Export_PDF(llPDFExport1);
    oAction->SetFR_Export_XLS(frxXLSExport1);
    oAction->SetFR_Export_XML(frxXMLExport1);
    oAction->SetFR_Export_RTF(frxRTFExport1);
    oAction->SetFR_Export_HTM(frxHTMLExport1);
    oAction->SetFR_Memdata_1(kbmMemTable1);
    oAction->SetFR_Memdata_2(kbmMemTable2);
    oAction->SetFR_Memdata_3(kbmMemTable3);
    oAction->SetFR_Dataset_1(frxDBDataset1);
    oAction->SetFR_Dataset_2(frxDBDataset2);
    oAction->SetFR_Dataset_3(frxDBDataset3);
}

void TDatW260Repo::DataModuleCreate() {
    if (!m_oParam) return;
    // The outcome is in the exchange file; the returned texts are not needed here.
    if (!m_oParam->m_sIniDatei.empty()) (void)RpcSrv1->WorkOnIniDatei(m_oParam->m_sIniDatei);
    if (!m_oParam->m_sIniContent.empty()) (void)RpcSrv1->WorkOnIniInhalt(m_oParam->m_sIniContent);
    if (m_oParam->m_bStopNachWork) m_bTerminate = true;
}

std::string TDatW260Repo::ConnectDatabase() {
    // The connection the first query would make, made here, so that a database that cannot be
    // reached is answered with the reason instead of the first query's follow-up error.
    return SQX1->Init();
}

// On a failed connection its reason is stored and no table is filled. Otherwise sError, empty at
// this point, goes to the fill and is stored afterwards, so an empty text there means success.
void TDatW260Repo::rep_QEB81RepoParamInit(TRpcSrv* RpcSrv) {
    std::string sError = ConnectDatabase();
    if (!sError.empty()) {
        RpcSrv->SetPr_InternerFehler(sError);
        return;
    }
    Qeb81ParamInit(RpcSrv, kbmMemTable1, kbmMemTable2, kbmMemTable3, kbmProjekt, sError);
    RpcSrv->SetPr_InternerFehler(sError);
}

void TDatW260Repo::rep_QEB91RepoParamInit(TRpcSrv* RpcSrv) {
    std::string sError = ConnectDatabase();
    if (!sError.empty()) {
        RpcSrv->SetPr_InternerFehler(sError);
        return;
    }
    Qeb91ParamInit(RpcSrv, kbmMemTable1, kbmMemTable2, kbmMemTable3, kbmProjekt, sError);
    RpcSrv->SetPr_InternerFehler(sError);
}

// Same sequence as the QEB81 event, with the QEB94 fill.
void TDatW260Repo::rep_QEB94RepoParamInit(TRpcSrv* RpcSrv) {
    std::string sError = ConnectDatabase();
    if (!sError.empty()) {
        RpcSrv->SetPr_InternerFehler(sError);
        return;
    }
    Qeb94ParamInit(RpcSrv, kbmMemTable1, kbmMemTable2, kbmMemTable3, kbmProjekt, sError);
    RpcSrv->SetPr_InternerFehler(sError);
}

}  // namespace vq
