#include "rex_QEB81.h"

#include <unordered_set>
#include <utility>
#include <vector>

#include "cmod_MemData.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "mem_table.h"
#include "pas_QEL_XLS_Call.h"
#include "pas_W260_Filter.h"
#include "pas_W260_Psr.h"
#include "pas_W260_PsrSummen.h"
#include "pas_XList.h"

namespace vq {

namespace {
const char* const kNoPointer = "Pointer nicht gesetzt.";
constexpr int kGroups = 5;      // groups of a sort code
constexpr int kGroupWidth = 4;  // digits per group
constexpr int kWorkbookLevels = 5;
}  // namespace

namespace rex_QEB81 {

// The code has no size: a project row that no rule stands for is listed with its code as stored,
// of any length (older data hold codes of many parts and long numbers).
const char* const kDescriptor =
    "MSR_ID,I;MSR_Nr_Struktur,I;MSR_Ebene,I;MSR_MST_IX,I;MSR_Lfd,I;MSR_Text,C80;"
    "MSR_MST_IX_Parent,I;MSR_IX_Kostenart,I;MSR_Standkorr,D;MSR_KrzKorr,C20;"
    "CALC_MaxEbene,I;CALC_Code,C;CALC_Wert,Y;CALC_PSR,B;";

std::string SortCodeToDotCode(const std::string& sSortCode) {
    const std::string padded = sSortCode + std::string(kGroups * kGroupWidth, '0');
    int groups[kGroups] = {};
    for (int g = 0; g < kGroups; ++g)
        groups[g] = TextToInt(padded.substr(static_cast<std::size_t>(g * kGroupWidth),
                                            static_cast<std::size_t>(kGroupWidth)),
                              0);
    if (groups[0] == 0) return {};
    int level = 1;
    for (int g = 1; g < kGroups; ++g)
        if (groups[g] > 0) level = g + 1;
    std::string code;
    for (int g = 0; g < level; ++g) {
        if (g > 0) code += ".";
        code += std::to_string(groups[g]);
    }
    return code;
}

TW260::TW260() : m_XLPsr(TXList::CreateEx()) {}
TW260::~TW260() = default;

std::string TW260::LadeProjekt() {
    m_oPsr = std::make_unique<TPsr>(SQX);
    // A project structure that cannot be read whole is not taken for one without entries.
    std::string error = m_oPsr->Execute();
    if (!error.empty()) return error;
    // Before the catalogue is walked: which hidden plant elements hold a row.
    m_oSummen.Aufbauen(*m_oPsr);
    // A row that holds no amount would leave every sum above it short without a word: the
    // report names it instead, to be mended on the project page.
    if (const std::string ohne = m_oSummen.OhneBetragText(); !ohne.empty())
        return ohne +
               " Die Kostenermittlung wird erst ausgegeben, wenn jede Zeile einen Betrag hat; "
               "bitte auf der Seite \"Projektstruktur\" mit \"Ändern\" einen Betrag eingeben.";
    return {};
}

void TW260::SummiereProjekt(const std::unordered_set<std::string>& oGelistet) {
    // The sums the project page shows: a row counts for its element and each element above it,
    // once each, when every part of its path is a rule listed here; the others are listed under
    // a heading of their own.
    m_oSummen.Aufbauen(
        *m_oPsr, [&oGelistet](const std::string& sCode) { return oGelistet.count(sCode) > 0; });
    // The codes in the order they first occur: a row's own code, then those above it.
    m_XLPsr->Clear();
    m_Summen.clear();
    const auto add = [this](const std::string& code) {
        if (m_XLPsr->IndexOf(code) >= 0) return;
        const TPsrSummen::Eintrag* e = m_oSummen.Get(code);
        const Money sum = e ? e->curSumme : Money();
        const int index = m_XLPsr->AddKeyAndDouble(code, sum.ToDouble());
        if (index >= static_cast<int>(m_Summen.size()))
            m_Summen.resize(static_cast<std::size_t>(index) + 1);
        if (index >= 0) m_Summen[static_cast<std::size_t>(index)] = sum;
    };
    for (int i = 0; i < m_oPsr->Count(); ++i) {
        const TPsrCode* entry = m_oPsr->GetPsrCodeByIndex(i);
        if (m_oSummen.OhneElement(entry->ID(), entry->Code())) continue;
        const TElementCode& element = entry->Element();
        add(element.Code());
        for (int k = 1; k < element.Ebene(); ++k) add(element.CodeBisEbene(k));
    }
}

void TW260::OhneElementAnhaengen() {
    const std::vector<TPsrOhneElement>& ohne = m_oSummen.OhneElement();
    if (ohne.empty()) return;
    // The heading is a row of level 1, so that the total over level 1 is the sum of all rows;
    // each row below it as level 2 with its code as stored and why no rule stands for it.
    const int fEbene = MemTable->findField("MSR_Ebene");
    const int fText = MemTable->findField("MSR_Text");
    const int fMax = MemTable->findField("CALC_MaxEbene");
    const int fCode = MemTable->findField("CALC_Code");
    const int fPsr = MemTable->findField("CALC_PSR");
    const int fWert = MemTable->findField("CALC_Wert");
    const auto row = [&](int ebene, const std::string& code, const std::string& text,
                         const Money& wert) {
        MemTable->append();
        MemTable->setField(fEbene, ebene);
        MemTable->setField(fText, text);
        MemTable->setField(fMax, MaxEbene);
        MemTable->setField(fCode, code);
        MemTable->setField(fPsr, true);
        MemTable->setField(fWert, Variant(wert));
        MemTable->post();
    };
    row(1, "", kPsrOhneElementTitel, m_oSummen.OhneElementSumme());
    for (const TPsrOhneElement& o : ohne)
        row(2, o.oZeile.Code(), o.sGrund, Money::FromDouble(o.oZeile.Betrag()));
}

Money TW260::Summe(int iIndex) const {
    return iIndex >= 0 && iIndex < static_cast<int>(m_Summen.size())
               ? m_Summen[static_cast<std::size_t>(iIndex)]
               : Money();
}

std::string TW260::Execute() {
    if (!SQX || !MemTable) return kNoPointer;
    m_oW260Filter = std::make_unique<TW260Filter>(SQX);
    // Without all filter rows hidden elements would be listed as visible.
    if (!m_oW260Filter->FillFLT()) return m_oW260Filter->LadeFehler();

    std::string error = m_SLDaten.Load(*SQX);
    if (!error.empty()) return error;

    KbmDefineFields(MemTable, kDescriptor);
    MemTable->open();

    error = LadeProjekt();
    if (!error.empty()) return error;

    // The rules listed, found first: the sums count only rows whose whole path is listed.
    std::vector<std::pair<const TQebRegeln::Rule*, std::string>> gelistet;
    std::unordered_set<std::string> codes;
    TQebWalk walk(m_SLDaten, MaxEbene, [&](const TQebRegeln::Rule& rule, const std::string& code) {
        // Hidden plant elements are left out as in the catalogue, except one that the project
        // holds: its amount is in every sum above it, so its row is printed too.
        const TPsrSummen::Eintrag* e = m_oSummen.Get(code);
        if (rule.MSR_Ebene() == TW260Filter::kEbene && !(e && e->iEigeneZeilen > 0) &&
            !m_oW260Filter->IsVisibleE5(code, 0))
            return;
        gelistet.emplace_back(&rule, code);
        codes.insert(code);
    });
    LfdZeile = walk.Walk(1, 0);
    SummiereProjekt(codes);

    const TQebRuleColumns columns(*MemTable);
    const int fPsr = MemTable->findField("CALC_PSR");
    const int fWert = MemTable->findField("CALC_Wert");
    for (const auto& [rule, code] : gelistet) {
        const int index = m_XLPsr->IndexOf(code);
        MemTable->append();
        columns.Set(*MemTable, *rule, MaxEbene, code);
        MemTable->setField(fPsr, index >= 0);
        MemTable->setField(fWert, index >= 0 ? Variant(Summe(index)) : Variant(Money()));
        MemTable->post();
    }
    OhneElementAnhaengen();
    MemTable->first();
    return {};
}

}  // namespace rex_QEB81

std::string Qeb81FillWorkbook(TkbmMemTable* MemTable, TSQX* SQX) {
    if (!MemTable || !SQX) return kNoPointer;
    TW260Filter filter(SQX);
    if (!filter.FillMST()) return filter.LadeFehler();

    std::unique_ptr<TXlsCall> xls = TXlsCall::CreateEx(SQX, "QEB81");
    if (!xls) return kNoPointer;
    if (xls->XlsDatei().empty() || !xls->ErrorText().empty()) {
        std::string error = xls->ErrorText();
        xls->Close();
        return error.empty() ? "Die Arbeitsmappe QEB81 wurde nicht angelegt." : error;
    }
    // The stand cell of the template shows the day the workbook was made.
    xls->SetStand(Now());
    const int fPsr = MemTable->findField("CALC_PSR");
    const int fEbene = MemTable->findField("MSR_Ebene");
    const int fWert = MemTable->findField("CALC_WERT");
    const int fCode = MemTable->findField("CALC_CODE");
    const int fText = MemTable->findField("MSR_TEXT");
    for (MemTable->first(); !MemTable->eof(); MemTable->next()) {
        if (!MemTable->field(fPsr).asBoolean()) continue;
        const int level = static_cast<int>(MemTable->field(fEbene).asInteger());
        const double wert = MemTable->field(fWert).asReal();
        Qeb91PokeRow(*xls, filter, level, MemTable->field(fCode).asText(),
                     MemTable->field(fText).asText());
        xls->PokeRByName("WERT", wert);
        for (int i = 1; i <= kWorkbookLevels; ++i)
            xls->PokeRByName("WERT" + std::to_string(i), i == level ? wert : 0.0);
    }
    MemTable->first();
    std::string error = xls->Close();
    const std::string file = xls->XlsDatei();  // the library may have chosen the name itself
    xls.reset();
    if (!error.empty()) return error;
    TRpcSrv::OeffneAusgabe(file);
    return {};
}

void Qeb81ParamInit(TRpcSrv* RpcSrv, TkbmMemTable* MemTab1, TkbmMemTable* /*MemTab2*/,
                    TkbmMemTable* /*MemTab3*/, TkbmMemTable* MemProjekt, std::string& sError) {
    sError = QebRunCatalogueReport(
        RpcSrv, MemProjekt,
        [&](TSQX& sqx, TDateTime stichtag) {
            return QebCompute<rex_QEB81::TW260>(sqx, stichtag, MemTab1);
        },
        [&](TSQX& sqx) { return Qeb81FillWorkbook(MemTab1, &sqx); });
}

}  // namespace vq
