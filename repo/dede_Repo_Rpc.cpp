#include "dede_Repo_Rpc.h"

#include "cmod_XlsFileMuster.h"
#include "cmod_fil.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "export_filter.h"
#include "pas_QEL_XLS_Call.h"
#include "report.h"
#include "report_dataset.h"

namespace vq {

namespace {

// The output types the engine writes a file of; any other would be written as PDF bytes under
// a foreign extension, and an empty one would make the sweep take every file of the base name.
// Workbooks (XLSX) are written by the computations and take another road.
bool IsExportType(const std::string& sTyp) {
    for (const char* t : {"PDF", "XLS", "XML", "RTF", "HTM", "HTML"})
        if (sTyp == t) return true;
    return false;
}

std::string ExportTypeError(const std::string& sTyp) {
    const std::string sMoeglich = "möglich sind PDF, XLS, XML, RTF, HTM und XLSX.";
    if (sTyp.empty()) return "Für den Bericht ist kein Ausgabetyp angegeben; " + sMoeglich;
    return "Der Ausgabetyp \"" + sTyp + "\" wird nicht unterstützt; " + sMoeglich;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TRpcParam

std::string TRpcParam::CheckSetup() {
    return {};
}

std::string TRpcParam::Execute(const std::string& p_sSQL) {
    SetSQL(p_sSQL);
    if (!m_oRpcReport) return "TRpcParam: Systemfehler.";
    std::string sDatei = m_oRpcReport->ReportDatei();
    if (FindFileIgnoringCase(sDatei).empty())
        return "Reportdatei \"" + sDatei + "\" nicht gefunden.";
    return {};
}

std::string TRpcParam::ExecuteReport(const std::string& /*p_sSQL*/) {
    return {};
}

// ---------------------------------------------------------------------------------------------
// TRpcParamCall

std::string TRpcParamCall::CheckSetup() {
    std::string result = TRpcParam::CheckSetup();
    if (!result.empty()) return result;
    if (!m_ofrxDBDataSet1) return "Systemfehler:frDBDataSet nicht gesetzt.";
    if (!m_ofrxReport) return "Systemfehler:frReport nicht gesetzt.";
    if (!m_ofrxExport) return "Systemfehler:frPDFExport nicht gesetzt.";
    if (!RpcReport()) return "Systemfehler:RepoSrv nicht gesetzt.";
    return {};
}

std::string TRpcParamCall::Execute(const std::string& p_sSQL) {
    // Workbook runs have no report template; the request processor checked the template.
    SetSQL(p_sSQL);
    return {};
}

void TRpcParamCall::AddParameter(const std::string& psName, const std::string& psWert) {
    m_lParameter.push_back("|" + psName + "|" + psWert + "|");
}

std::string TRpcParamCall::GetOutputFileName() {
    TRpcSrv* srv = RpcReport()->RpcSrv();
    TUserLogin* login = RpcReport()->SQX()->UserLogin();
    std::string sDir =
        srv->Rm_TransferTyp() == "INIFILE" ? srv->Rm_OutputClientDir() : login->DirTemp();
    sDir = AddBackslash(sDir);
    std::string sBase = srv->Rm_OutputFilePattern();
    if (sBase.empty()) sBase = srv->Rm_ReportName();
    std::string sExt = LowerCase(Trim(srv->Rm_OutputFileType()));
    if (sExt == "htm") sExt = "html";
    int iLifetime = srv->Rm_OutputFileLifetime();
    if (iLifetime <= 0) iLifetime = 60;  // below 0 counts as 0, the default

    std::string sFile;
    if (StrLeft(UpperCase(Trim(srv->Rm_Methode())), 6) == "ZUNMES") {
        sFile = sDir + sBase + "." + sExt;
        if (FileExists(sFile)) FileDelete(sFile);
    } else {
        sFile = NextFreeExchangeFile(sDir, sBase, sExt, iLifetime, "");
    }
    srv->SetRc_FileName(sFile);
    return sFile;
}

std::string TRpcParamCall::ExecuteReport(const std::string& /*p_sSQL*/) {
    std::string err = TRpcParamCall::CheckSetup();
    if (!err.empty()) return err;
    TRpcSrv* srv = RpcReport()->RpcSrv();
    if (!srv || !RpcReport()->SQX() || !RpcReport()->SQX()->UserLogin())
        return "Systemfehler:RepoSrv nicht gesetzt.";
    const std::string sTyp = UpperCase(Trim(srv->Rm_OutputFileType()));
    const std::string sMode = UpperCase(Trim(srv->Rm_ViewerModus()));
    report::Report& rep = *m_ofrxReport;

    if (sTyp != "XLSX" && sTyp != "XLSS") {
        std::string sDatei = FindFileIgnoringCase(RpcReport()->ReportDatei());
        if (!sDatei.empty() && !(err = rep.loadFromFile(sDatei)).empty()) return err;
    }

    // Each step prepares the report once, so that the preview shows every page once.
    auto prepare = [&rep]() {
        rep.clearPrepared();
        return rep.prepareReport();
    };
    auto exportFile = [&]() -> std::string {
        // Refused before any name is chosen, so that nothing is swept for it.
        if (!IsExportType(sTyp)) return ExportTypeError(sTyp);
        std::string sFile = GetOutputFileName();
        if (sFile.empty())
            return "Im Ausgabeverzeichnis \"" +
                   AddBackslash(srv->Rm_TransferTyp() == "INIFILE"
                                    ? srv->Rm_OutputClientDir()
                                    : RpcReport()->SQX()->UserLogin()->DirTemp()) +
                   "\" kann keine Ausgabedatei angelegt werden.";
        m_ofrxExport->setFileName(sFile);
        // The numbered name was reserved as an empty file: the export dialog offers it without
        // asking whether to overwrite it.
        m_ofrxExport->setFileNameReserved(FileExists(sFile));
        // A report not prepared for a preview is prepared by the export itself, page by page
        // into the file where the format allows it.
        std::string e = rep.exportTo(*m_ofrxExport);
        m_ofrxExport->setFileNameReserved(false);
        // The reservation is given back when nothing was written into it (a cancelled dialog,
        // another name chosen there, a failed export).
        if (m_ofrxExport->fileName() != sFile || !e.empty())
            if (FileExists(sFile) && FileLengthOf(sFile) == 0) FileDelete(sFile);
        if (!e.empty()) {
            srv->SetRc_FileName("");
            return e;
        }
        // The user may have chosen another name in the export dialog.
        srv->SetRc_FileName(m_ofrxExport->fileName());
        TRpcSrv::MerkeNichtGeoeffnet(m_ofrxExport->openError());
        return {};
    };

    if (sMode == "BATCH") return prepare();

    if (sTyp == "XLSX") {
        // The computation wrote the workbook during its event; the response names that file.
        const std::string& sMappe = TXlsCall::LastWrittenWorkbook();
        if (sMappe.empty() || !FileExists(sMappe)) {
            srv->SetRc_FileName("");
            return "Für Bericht \"" + UpperCase(Trim(srv->Rm_Methode())) +
                   "\" wurde keine Arbeitsmappe erstellt.";
        }
        srv->SetRc_FileName(sMappe);
        m_ofrxExport->setFileName(sMappe);
        return {};
    }

    if (sMode == "DESIGNER") {
        if (!(err = prepare()).empty()) return err;
        return rep.designReport();
    }

    if (sMode == "SHOW") {
        if (!(err = prepare()).empty()) return err;
        if (sTyp == "PDF") return rep.showPreview();
        if (sTyp == "XLS" || sTyp == "XML" || sTyp == "RTF" || sTyp == "HTM" || sTyp == "HTML")
            return exportFile();
        return {};
    }

    rep.clearPrepared();
    return exportFile();
}

// ---------------------------------------------------------------------------------------------
// TRpcParamCallKbm

TRpcParamCallKbm::TRpcParamCallKbm() {
    SetTypDataSet(dtMEM);
}

std::string TRpcParamCallKbm::CheckSetup() {
    std::string result = TRpcParamCall::CheckSetup();
    if (!result.empty()) return result;
    if (!m_oMemTab1) return "SystemCheck: MemTab nicht definiert.";
    return {};
}

std::string TRpcParamCallKbm::Execute(const std::string& p_sSQL) {
    SetSQL(p_sSQL);
    std::string result = CheckSetup();
    if (!result.empty()) return result;

    TRpcParamCall::Execute(p_sSQL);
    if (m_oMemTab1 && frxDBDataSet1()) frxDBDataSet1()->setDataSet(m_oMemTab1);
    if (m_oMemTab2 && frxDBDataSet2()) frxDBDataSet2()->setDataSet(m_oMemTab2);
    if (m_oMemTab3 && frxDBDataSet3()) frxDBDataSet3()->setDataSet(m_oMemTab3);
    if (m_oMemTabP && frxDBDataSetP()) frxDBDataSetP()->setDataSet(m_oMemTabP);

    result = ExecuteReport(p_sSQL);
    if (!result.empty()) return result;

    TRpcSrv* srv = RpcReport()->RpcSrv();
    if (UpperCase(Trim(srv->Rm_ViewerModus())) == "VIEWER" &&
        StrLeft(UpperCase(Trim(srv->Rm_TransferTyp())), 4) != "SOAP" &&
        UpperCase(Trim(srv->Rm_OutputFileType())) == "PDF")
        TRpcSrv::OeffneAusgabe(srv->Rc_FileName());
    return {};
}

std::string TRpcParamCallKbm::ExecuteReport(const std::string& p_sSQL) {
    return TRpcParamCall::ExecuteReport(p_sSQL);
}

// ---------------------------------------------------------------------------------------------

std::string ExecuteReportKbm(TRpcReport* oReport, TkbmMemTable* MemTab1, TkbmMemTable* MemTab2,
                             TkbmMemTable* MemTab3, TkbmMemTable* MemTabP, TfrxDBDataset* DataSet1,
                             TfrxDBDataset* DataSet2, TfrxDBDataset* DataSet3,
                             TfrxDBDataset* DataSetP, TfrxReport* frxReport,
                             TfrxCustomExportFilter* frxExport, const TStringList& slParameter) {
    TRpcParamCallKbm run;
    run.SetRpcReport(oReport);
    run.SetMemTab1(MemTab1);
    run.SetMemTab2(MemTab2);
    run.SetMemTab3(MemTab3);
    run.SetMemTabP(MemTabP);
    run.SetfrxDBDataSet1(DataSet1);
    run.SetfrxDBDataSet2(DataSet2);
    run.SetfrxDBDataSet3(DataSet3);
    run.SetfrxDBDataSetP(DataSetP);
    run.SetfrxReport(frxReport);
    run.SetfrxExport(frxExport);
    for (const auto& line : slParameter)
        run.AddParameter(GetTokenLeadSep(line, 1), GetTokenLeadSep(line, 2));
    return run.Execute("");
}

}  // namespace vq
