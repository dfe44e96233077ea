/*
 * Turns the master catalogue's rules into one row table of rules by level. Execute loads the rules
 * through TQebRegeln, maps each (level, standard-text number) to the text of the first rule with
 * them, defines the fields, and then has Qeb94AddLevelRows append one row per rule, taking the
 * parent's text from that map. Qeb94ParamInit runs the computation on the selected action's
 * database and then writes the header row. SQX and MemTable must be set before Execute.
 */
#include "rex_QEB94.h"

#include "cmod_MemData.h"
#include "cprg_VQ_SQX.h"
#include "mem_table.h"

namespace vq {

namespace {
const char* const kNoPointer = "Pointer nicht gesetzt.";
}  // namespace

namespace rex_QEB94 {

const char* const kDescriptor =
    "MSR_ID,I;MSR_Nr_Struktur,I;MSR_Ebene,I;MSR_MST_IX,I;MSR_Lfd,I;MSR_Text,C80;"
    "MSR_Text2,C80;MSR_EText1,C80;MSR_EText2,C80;MSR_MST_IX_Parent,I;MSR_IX_Kostenart,I;"
    "MSR_IX_Kostenart2,I;MSR_Standkorr,D;MSR_KrzKorr,C20;CALC_MaxEbene,I;CALC_Code,C50;";

std::string Qeb94LevelName(int iEbene) {
    switch (iEbene) {
        case 1:
            return "Anlagen-Typ";
        case 2:
            return "Anlagen-Bereich";
        case 3:
            return "Anlagen-Teil";
        case 4:
            return "Anlagen-Teilgruppe";
        case 5:
            return "Anlagen-Anlagen-Element";
        default:
            return {};
    }
}

TW260::TW260() = default;
TW260::~TW260() = default;

std::string TW260::Execute() {
    // Without either pointer nothing is loaded and the row table is left as it is.
    if (!SQX || !MemTable) return kNoPointer;
    std::string error = m_SLDaten.Load(*SQX);
    if (!error.empty()) return error;

    // The map holds pointers into m_SLDaten, whose rules do not move once read; m_SLDaten is
    // reloaded only by this call, so the map is rebuilt from the new rules.
    m_ParentText.clear();
    for (const int pos : m_SLDaten.Alle()) {
        const TQebRegeln::Rule& rule = *m_SLDaten.At(pos);
        m_ParentText.emplace(std::make_pair(rule.MSR_Ebene(), rule.MSR_MST_IX()),
                             &rule.MSR_Text());  // the first rule of a level and number stays
    }

    KbmDefineFields(MemTable, kDescriptor);
    MemTable->open();
    // With iVon 1, rules of level 1 get no row; levels 2 to MaxEbene do.
    Qeb94AddLevelRows(1, MaxEbene);
    // Leaves the cursor on the first row for whoever reads the table next.
    MemTable->first();
    return {};
}

void TW260::Qeb94AddLevelRows(int iVon, int iBis) {
    // The columns are looked up once, not for every row.
    auto column = [this](const char* name) { return MemTable->findField(name); };
    const int fId = column("MSR_ID"), fStruktur = column("MSR_Nr_Struktur"),
              fEbene = column("MSR_Ebene"), fIx = column("MSR_MST_IX"),
              fParent = column("MSR_MST_IX_Parent"), fText = column("MSR_Text"),
              fText2 = column("MSR_Text2"), fEText1 = column("MSR_EText1"),
              fEText2 = column("MSR_EText2"), fKostenart = column("MSR_IX_Kostenart"),
              fKostenart2 = column("MSR_IX_Kostenart2"), fMaxEbene = column("CALC_MaxEbene");
    // Level by level, and within a level by parent code and by the order of the sibling group
    // (running number, then MSR_ID): every rule, as the catalogue's tree takes them.
    for (const int pos : m_SLDaten.Alle()) {
        const TQebRegeln::Rule& rule = *m_SLDaten.At(pos);
        const int level = rule.MSR_Ebene();
        // With iVon 1 and iBis 5, a level-1 rule and a level-6 rule are both skipped.
        if (level <= iVon || level > iBis) continue;
        ++LfdZeile;
        MemTable->append();
        MemTable->setField(fId, rule.MSR_ID());
        MemTable->setField(fStruktur, rule.MSR_Nr_Struktur());
        // The level column holds the parent's level: a level-3 rule writes 2, EText1
        // "Anlagen-Bereich" and EText2 "Anlagen-Teil".
        MemTable->setField(fEbene, level - 1);
        MemTable->setField(fIx, rule.MSR_MST_IX());
        MemTable->setField(fParent, rule.MSR_MST_IX_Parent());
        MemTable->setField(fText, rule.MSR_Text());
        // The parent is found by the rule's MSR_MST_IX_Parent on the level above; if no rule
        // matches, the text is empty.
        MemTable->setField(fText2, Qeb94ParentText(level - 1, rule.MSR_MST_IX_Parent()));
        MemTable->setField(fEText1, Qeb94LevelName(level - 1));
        MemTable->setField(fEText2, Qeb94LevelName(level));
        MemTable->setField(fKostenart, rule.MSR_IX_Kostenart());
        MemTable->setField(fKostenart2, rule.MSR_IX_Kostenart2());
        MemTable->setField(fMaxEbene, MaxEbene);
        MemTable->post();
    }
}

std::string TW260::Qeb94ParentText(int iEbene, int iMstIx) const {
    auto it = m_ParentText.find({iEbene, iMstIx});
    return it == m_ParentText.end() ? std::string() : *it->second;
}

}  // namespace rex_QEB94

void Qeb94ParamInit(TRpcSrv* RpcSrv, TkbmMemTable* MemTab1, TkbmMemTable* /*MemTab2*/,
                    TkbmMemTable* /*MemTab3*/, TkbmMemTable* MemProjekt, std::string& sError) {
    sError.clear();
    TRpcReport* report = RpcSrv ? RpcSrv->ActiveRpcReport() : nullptr;
    TSQX* sqx = report ? report->SQX() : nullptr;
    if (!sqx) {
        sError = kNoPointer;
        return;
    }
    // One timestamp serves as both the computation's print date and the header row's date.
    const TDateTime stichtag = Now();
    {
        rex_QEB94::TW260 calc;
        calc.PrintDate = stichtag;
        calc.SQX = sqx;
        calc.MemTable = MemTab1;
        calc.MaxEbene = 5;
        sError = calc.Execute();
    }
    // The header row is written even when Execute returned an error.
    QebErzeugeKopf(*report, *sqx, MemProjekt, stichtag);
}

}  // namespace vq
