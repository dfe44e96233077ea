#include "rex_QEB81.h"

#include <algorithm>
#include <unordered_map>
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
#include "pas_XList.h"

namespace vq {

namespace {
const char* const kNoPointer = "Pointer nicht gesetzt.";
constexpr int kGroups = 5;      // groups of a sort code
constexpr int kGroupWidth = 4;  // digits per group
constexpr int kWorkbookLevels = 5;
}  // namespace

namespace rex_QEB81 {

const char* const kDescriptor =
    "MSR_ID,I;MSR_Nr_Struktur,I;MSR_Ebene,I;MSR_MST_IX,I;MSR_Lfd,I;MSR_Text,C80;"
    "MSR_MST_IX_Parent,I;MSR_IX_Kostenart,I;MSR_Standkorr,D;MSR_KrzKorr,C20;"
    "CALC_MaxEbene,I;CALC_Code,C50;CALC_Wert,Y;CALC_PSR,B;";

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

std::string TW260::SummiereProjekt() {
    m_oPsr = std::make_unique<TPsr>(SQX);
    // A project structure that cannot be read whole is not taken for one without entries.
    std::string error = m_oPsr->Execute();
    if (!error.empty()) return error;

    // Sums per dotted code, in the order the codes first occur. An entry counts once for each
    // distinct code among its own and its ancestors': with an inner zero group ("3.0.21") the
    // ancestors of levels 1 and 2 are the same code "3", and project codes that differ only in
    // writing ("3" and "3.0") are one code.
    std::vector<std::string> order;
    std::unordered_map<std::string, Money> sums;
    std::vector<std::string> codes;
    for (int i = 0; i < m_oPsr->Count(); ++i) {
        const TPsrCode* entry = m_oPsr->GetPsrCodeByIndex(i);
        const std::string& sortCode = entry->SortCode();
        codes.clear();
        auto collect = [&codes](const std::string& sort) {
            std::string code = SortCodeToDotCode(sort);
            if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end())
                codes.push_back(std::move(code));
        };
        collect(sortCode);
        for (int k = 1; k < entry->Ebene() && k < kGroups; ++k)
            collect(sortCode.substr(0, static_cast<std::size_t>(k * kGroupWidth)));
        for (const std::string& code : codes) {
            auto [it, inserted] = sums.emplace(code, Money());
            if (inserted) order.push_back(code);
            it->second += Money::FromDouble(entry->Betrag());
        }
    }
    m_XLPsr->Clear();
    m_Summen.clear();
    for (const std::string& code : order) {
        const Money& sum = sums[code];
        const int index = m_XLPsr->AddKeyAndDouble(code, sum.ToDouble());
        if (index >= static_cast<int>(m_Summen.size()))
            m_Summen.resize(static_cast<std::size_t>(index) + 1);
        if (index >= 0) m_Summen[static_cast<std::size_t>(index)] = sum;
    }
    return {};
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

    error = SummiereProjekt();
    if (!error.empty()) return error;

    const TQebRuleColumns columns(*MemTable);
    const int fPsr = MemTable->findField("CALC_PSR");
    const int fWert = MemTable->findField("CALC_Wert");
    TQebWalk walk(m_SLDaten, MaxEbene, [&](const TQebRegeln::Rule& rule, const std::string& code) {
        const int index = m_XLPsr->IndexOf(code);
        // Hidden plant elements are left out as in the catalogue, except one that the project
        // holds: its amount is in every sum above it, so its row is printed too.
        if (rule.MSR_Ebene() == TW260Filter::kEbene && index < 0 &&
            !m_oW260Filter->IsVisibleE5(code, 0))
            return;
        MemTable->append();
        columns.Set(*MemTable, rule, MaxEbene, code);
        MemTable->setField(fPsr, index >= 0);
        MemTable->setField(fWert, index >= 0 ? Variant(Summe(index)) : Variant(Money()));
        MemTable->post();
    });
    LfdZeile = walk.Walk(1, 0);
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
