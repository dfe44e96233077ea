#include "rex_QEB91.h"

#include "cmod_MemData.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "mem_table.h"
#include "pas_QEL_XLS_Call.h"
#include "pas_VqTreeMSR.h"
#include "pas_W260_Filter.h"
#include "sql_driver.h"

namespace vq {

namespace {
constexpr int kMaxCodeLevel = 20;   // CodeArray holds levels 1 to 20
constexpr int kWorkbookLevels = 5;  // the levels the workbook variables have columns for
const char* const kNoPointer = "Pointer nicht gesetzt.";
}  // namespace

// --- TQebRegeln -------------------------------------------------------------------------------

void TQebRegeln::Clear() {
    m_Geschwister.Clear();
    m_Blocks.clear();
    m_iCount = 0;
}

TQebRegeln::Rule& TQebRegeln::Add() {
    if (m_iCount % kBlock == 0) m_Blocks.push_back(std::make_unique<Rule[]>(kBlock));
    return m_Blocks.back()[m_iCount++ % kBlock];
}

std::string TQebRegeln::Load(TSQX& oSQX) {
    Clear();
    // The rules are read once, front to back: their rows may stream and need not stay.
    sqldrv::StreamingScope streaming(sqldrv::StreamingScope::Rows::ReadOnce);
    std::string error = oSQX.QueryOpen(
        "SELECT * FROM MSR_MasterRegeln WHERE MSR_Nr_Struktur=1 "
        "ORDER BY MSR_Ebene,MSR_MST_IX_Parent,MSR_Lfd");
    if (!error.empty()) return error;
    // One reader for all rows: the columns are looked up once.
    TVQRowReader reader(oSQX, Rule::Class());
    while (error.empty() && !oSQX.Eof()) {
        Add().FillFromRow(reader);
        error = oSQX.Next();
    }
    oSQX.QueryClose();
    // A catalogue that could not be read whole is no catalogue to report.
    if (!error.empty()) {
        Clear();
        return error;
    }
    for (std::size_t i = 0; i < m_iCount; ++i) m_Geschwister.Hinzufuegen(*At(static_cast<int>(i)));
    m_Geschwister.Ordnen();
    return {};
}

// --- TQebWalk ---------------------------------------------------------------------------------

TQebWalk::TQebWalk(const TQebRegeln& regeln, int iMaxEbene, Visit visit)
    : m_Regeln(regeln), m_iMaxEbene(iMaxEbene), m_Visit(std::move(visit)) {}

std::string TQebWalk::CodeUpTo(int iEbene) const {
    std::string code;
    for (int k = 1; k <= iEbene && k <= kMaxCodeLevel; ++k) {
        if (k > 1) code += ".";
        code += CodeArray[static_cast<std::size_t>(k)];
    }
    return code;
}

// The sibling group is taken as a loop, so that long groups do not deepen the recursion.
int TQebWalk::Walk(int iEbene, int iParent) {
    if (iEbene > m_iMaxEbene || iEbene < 1 || iEbene > kMaxCodeLevel) return m_iCount;
    for (const int pos : m_Regeln.Gruppe(iEbene, iParent)) {
        const TQebRegeln::Rule* rule = m_Regeln.At(pos);
        ++m_iCount;
        CodeArray[static_cast<std::size_t>(iEbene)] = std::to_string(rule->MSR_MST_IX());
        m_Codes[static_cast<std::size_t>(iEbene)] = rule->MSR_MST_IX();
        m_iLevel = iEbene;
        const std::string code = CodeUpTo(iEbene);
        if (m_Visit) m_Visit(*rule, code);
        Walk(iEbene + 1, rule->MSR_MST_IX());
    }
    return m_iCount;
}

// --- TQebRuleColumns --------------------------------------------------------------------------

TQebRuleColumns::TQebRuleColumns(const TkbmMemTable& table)
    : m_iId(table.findField("MSR_ID")),
      m_iStruktur(table.findField("MSR_Nr_Struktur")),
      m_iEbene(table.findField("MSR_Ebene")),
      m_iIx(table.findField("MSR_MST_IX")),
      m_iText(table.findField("MSR_Text")),
      m_iKostenart(table.findField("MSR_IX_Kostenart")),
      m_iMaxEbene(table.findField("CALC_MaxEbene")),
      m_iCode(table.findField("CALC_Code")) {}

void TQebRuleColumns::Set(TkbmMemTable& table, const TQebRegeln::Rule& rule, int iMaxEbene,
                          const std::string& sCode) const {
    table.setField(m_iId, rule.MSR_ID());
    table.setField(m_iStruktur, rule.MSR_Nr_Struktur());
    table.setField(m_iEbene, rule.MSR_Ebene());
    table.setField(m_iIx, rule.MSR_MST_IX());
    table.setField(m_iText, rule.MSR_Text());
    table.setField(m_iKostenart, rule.MSR_IX_Kostenart());
    table.setField(m_iMaxEbene, iMaxEbene);
    table.setField(m_iCode, sCode);
}

// --- the catalogue ----------------------------------------------------------------------------

namespace rex_QEB91 {

// The code has no size: five numbers of ten digits make 54 characters, and a cut code would
// name another rule.
const char* const kDescriptor =
    "MSR_ID,I;MSR_Nr_Struktur,I;MSR_Ebene,I;MSR_MST_IX,I;MSR_Lfd,I;MSR_Text,C80;"
    "MSR_MST_IX_Parent,I;MSR_IX_Kostenart,I;MSR_Standkorr,D;MSR_KrzKorr,C20;"
    "CALC_MaxEbene,I;CALC_Code,C;";

TW260::TW260() = default;
TW260::~TW260() = default;

std::string TW260::Execute() {
    if (!SQX || !MemTable) return kNoPointer;
    // The catalogue asks the filter about visibility only, which needs the filter rows alone.
    m_oW260Filter = std::make_unique<TW260Filter>(SQX);
    // Without all filter rows hidden elements would be listed.
    if (!m_oW260Filter->FillFLT()) return m_oW260Filter->LadeFehler();

    std::string error = m_SLDaten.Load(*SQX);
    if (!error.empty()) return error;

    KbmDefineFields(MemTable, kDescriptor);
    MemTable->open();
    const TQebRuleColumns columns(*MemTable);

    TQebWalk* current = nullptr;
    TQebWalk walk(m_SLDaten, MaxEbene, [&](const TQebRegeln::Rule& rule, const std::string& code) {
        // The filter hides plant elements only, by their own code below the codes of their
        // level-4 and level-3 ancestors; no other rule is ever left out.
        if (rule.MSR_Ebene() == TW260Filter::kEbene &&
            !m_oW260Filter->IsVisibleE5_E3(current->CodePart(3), current->CodePart(4),
                                           rule.MSR_MST_IX()))
            return;
        MemTable->append();
        columns.Set(*MemTable, rule, MaxEbene, code);
        MemTable->post();
    });
    current = &walk;
    LfdZeile = walk.Walk(1, 0);
    MemTable->first();
    return {};
}

}  // namespace rex_QEB91

// --- shared parts of the parameter events -----------------------------------------------------

void QebErzeugeKopf(TRpcReport& oReport, TSQX& oSQX, TkbmMemTable* MemProjekt,
                    TDateTime dStichtag) {
    const std::string version = oSQX.SyiGetS("DB", "VERSION", "", 0);
    const std::string betreiber = oSQX.SyiGetS("DB", "BETREIBER", "", 0);
    const std::string abteilung = oSQX.SyiGetS("DB", "ABTEILUNG", "", 0);
    oReport.ErzeugeProjektKbm(MemProjekt, dStichtag, betreiber, abteilung, version, 0, 0, "", "",
                              "");
}

void Qeb91PokeRow(TXlsCall& oXls, const TW260Filter& oFilter, int iEbene, const std::string& sCode,
                  const std::string& sText) {
    oXls.CreateNeueZeile(iEbene + 3);
    oXls.PokeSByName("CODE", sCode);
    oXls.PokeIByName("EBENE", iEbene);
    oXls.PokeIByName("EBENEDOPPEL", iEbene);
    // Only the levels the code has: a rule of code 0 is a level of its own, and a level below
    // the code is no number 0 (that would name the standard text of code 0 there).
    const std::vector<std::string> teile = TW260::codeParts(sCode);
    for (int i = 1; i <= kWorkbookLevels; ++i) {
        const std::string nr = std::to_string(i);
        oXls.PokeSByName("TEXT" + nr, i == iEbene ? sText : std::string());
        const bool belegt = i <= static_cast<int>(teile.size());
        const int code = belegt ? TextToInt(teile[static_cast<std::size_t>(i - 1)], 0) : 0;
        if (belegt) oXls.PokeIByName("CODE" + nr, code);
        oXls.PokeSByName("EText" + nr, belegt ? oFilter.MasterTextProEbene(i, code) : "");
    }
}

std::string Qeb91FillWorkbook(TkbmMemTable* MemTable, TSQX* SQX) {
    if (!MemTable || !SQX) return kNoPointer;
    TW260Filter filter(SQX);
    if (!filter.FillMST()) return filter.LadeFehler();

    std::unique_ptr<TXlsCall> xls = TXlsCall::CreateEx(SQX, "QEB91");
    if (!xls) return kNoPointer;
    if (xls->XlsDatei().empty() || !xls->ErrorText().empty()) {
        std::string error = xls->ErrorText();
        xls->Close();
        return error.empty() ? "Die Arbeitsmappe QEB91 wurde nicht angelegt." : error;
    }
    // The stand cell of the template shows the day the workbook was made.
    xls->SetStand(Now());
    const int fEbene = MemTable->findField("MSR_Ebene");
    const int fCode = MemTable->findField("CALC_CODE");
    const int fText = MemTable->findField("MSR_TEXT");
    for (MemTable->first(); !MemTable->eof(); MemTable->next()) {
        Qeb91PokeRow(*xls, filter, static_cast<int>(MemTable->field(fEbene).asInteger()),
                     MemTable->field(fCode).asText(), MemTable->field(fText).asText());
    }
    MemTable->first();
    std::string error = xls->Close();
    const std::string file = xls->XlsDatei();  // the library may have chosen the name itself
    xls.reset();
    if (!error.empty()) return error;
    TRpcSrv::OeffneAusgabe(file);
    return {};
}

std::string QebRunCatalogueReport(TRpcSrv* RpcSrv, TkbmMemTable* MemProjekt,
                                  const std::function<std::string(TSQX&, TDateTime)>& compute,
                                  const std::function<std::string(TSQX&)>& fillWorkbook) {
    TRpcReport* report = RpcSrv ? RpcSrv->ActiveRpcReport() : nullptr;
    TSQX* sqx = report ? report->SQX() : nullptr;
    if (!sqx) return kNoPointer;
    // The workbook template is looked up in the request's report folder and the workbook is
    // written into the client's temporary folder.
    if (TUserLogin* login = sqx->UserLogin()) {
        login->SetDirRepo("$" + RpcSrv->Rm_ReportDir());
        login->SetDirTemp("$" + RpcSrv->Rm_OutputClientDir());
    }
    const TDateTime stichtag = Now();
    std::string error = compute(*sqx, stichtag);
    if (error.empty() && RpcSrv->Rm_OutputFileType() == "XLSX") error = fillWorkbook(*sqx);
    QebErzeugeKopf(*report, *sqx, MemProjekt, stichtag);
    return error;
}

void Qeb91ParamInit(TRpcSrv* RpcSrv, TkbmMemTable* MemTab1, TkbmMemTable* /*MemTab2*/,
                    TkbmMemTable* /*MemTab3*/, TkbmMemTable* MemProjekt, std::string& sError) {
    sError = QebRunCatalogueReport(
        RpcSrv, MemProjekt,
        [&](TSQX& sqx, TDateTime stichtag) {
            return QebCompute<rex_QEB91::TW260>(sqx, stichtag, MemTab1);
        },
        [&](TSQX& sqx) { return Qeb91FillWorkbook(MemTab1, &sqx); });
}

}  // namespace vq
