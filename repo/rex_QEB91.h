#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "DateTime.h"
#include "TObject.h"
#include "cprg_Vq_Rpc_Srv.h"
#include "dab_W260_MSR.h"
#include "pas_W260_Geschwister.h"

namespace vq {

class TSQX;
class TW260Filter;
class TXlsCall;

// The rules of the master catalogue (structure 1) as the report computations read them, with
// their sibling groups (TW260Geschwister: every rule of a group, by running number and MSR_ID).
// Shared by the catalogue and the project report.
class TQebRegeln {
public:
    using Rule = TVQRecord_TABLE_MSR_MasterRegeln;

    // Reads the rules of structure 1 (the list is emptied first); the query's error text, empty
    // on success.
    std::string Load(TSQX& oSQX);
    void Clear();

    int Count() const { return static_cast<int>(m_iCount); }
    const Rule* At(int i) const {
        const auto n = static_cast<std::size_t>(i);
        return &m_Blocks[n / kBlock][n % kBlock];
    }
    // The positions (for At) of the rules of level iEbene below the parent code iParent, in
    // walk order.
    std::span<const int> Gruppe(int iEbene, int iParent) const {
        return m_Geschwister.Gruppe(iEbene, iParent);
    }
    // The positions of all rules by level, parent code, running number and MSR_ID.
    std::span<const int> Alle() const { return m_Geschwister.Alle(); }

private:
    // A new rule at the end.
    Rule& Add();

    // The rules in blocks (a rule never moves once read, and a block is one allocation for
    // thousands of rules).
    static constexpr std::size_t kBlock = 4096;
    std::vector<std::unique_ptr<Rule[]>> m_Blocks;
    std::size_t m_iCount = 0;
    TW260Geschwister m_Geschwister;
};

// The depth-first walk over the catalogue that the catalogue and the project report share: a
// rule, then its children, then its next sibling; all rules of a sibling group, by running
// number and, where a number repeats, by MSR_ID. Levels above MaxEbene, or above 20, are not
// walked.
class TQebWalk {
public:
    // Called once per rule found, with the rule and its dotted code (3.12.4).
    using Visit = std::function<void(const TQebRegeln::Rule& rule, const std::string& sCode)>;

    TQebWalk(const TQebRegeln& regeln, int iMaxEbene, Visit visit);
    // Walks the group (level, parent code) with the subtrees of its rules; returns the rules
    // visited so far.
    int Walk(int iEbene, int iParent);

    // CodeArray[1] .. CodeArray[iEbene] joined by ".".
    std::string CodeUpTo(int iEbene) const;
    // During a visit: the number of part k (1 to 20) of the visited rule's code; 0 for a part
    // the code does not have.
    int CodePart(int k) const {
        return k >= 1 && k <= m_iLevel ? m_Codes[static_cast<std::size_t>(k)] : 0;
    }

private:
    const TQebRegeln& m_Regeln;
    int m_iMaxEbene;
    Visit m_Visit;
    std::array<std::string, 21> CodeArray;
    std::array<int, 21> m_Codes{};
    int m_iLevel = 0;  // level of the rule being visited
    int m_iCount = 0;
};

// The row-table columns that the catalogue walks fill from a rule, looked up once in the table
// (not again for every row).
class TQebRuleColumns {
public:
    explicit TQebRuleColumns(const TkbmMemTable& table);
    // Writes MSR_ID, MSR_Nr_Struktur, MSR_Ebene, MSR_MST_IX, MSR_Text and MSR_IX_Kostenart of
    // the rule, CALC_MaxEbene and CALC_Code into the table's current row.
    void Set(TkbmMemTable& table, const TQebRegeln::Rule& rule, int iMaxEbene,
             const std::string& sCode) const;

private:
    int m_iId, m_iStruktur, m_iEbene, m_iIx, m_iText, m_iKostenart, m_iMaxEbene, m_iCode;
};

namespace rex_QEB91 {

// Descriptor of the catalogue's row table (dataset "DS1" of the templates).
extern const char* const kDescriptor;

// The hierarchical catalogue: one row per rule in tree order, without the plant elements the
// visibility filter hides (it hides level-5 elements only, never a rule of another level). The
// caller sets PrintDate, SQX, MemTable and MaxEbene, then calls Execute once.
class TW260 : public TObject {
public:
    TW260();  // CreateEx
    ~TW260() override;
    TW260(const TW260&) = delete;
    TW260& operator=(const TW260&) = delete;

    // Loads the planning tables and the rules, defines the row table and fills it. The rule
    // query's error text (the row table then has no fields), empty on success.
    std::string Execute();

    TDateTime PrintDate = 0;
    TSQX* SQX = nullptr;
    TkbmMemTable* MemTable = nullptr;
    int MaxEbene = 5;
    int LfdZeile = 0;

    const TQebRegeln& SLDaten() const { return m_SLDaten; }

private:
    TQebRegeln m_SLDaten;
    std::unique_ptr<TW260Filter> m_oW260Filter;
};

}  // namespace rex_QEB91

// The body of the catalogue action's parameter event: fills MemTab1 with the catalogue and
// MemProjekt with the header row on the database of the selected action; for output type
// "XLSX" also writes the catalogue workbook. sError: the computation's error, empty on success.
// MemTab2 and MemTab3 are not used.
void Qeb91ParamInit(TRpcSrv* RpcSrv, TkbmMemTable* MemTab1, TkbmMemTable* MemTab2,
                    TkbmMemTable* MemTab3, TkbmMemTable* MemProjekt, std::string& sError);

// Writes the rows of the catalogue's row table into the workbook "QEB91" of the login's report
// folder, saves it in the login's temporary folder and opens it with the desktop. The error
// text (template or library missing, workbook not written), empty on success.
std::string Qeb91FillWorkbook(TkbmMemTable* MemTable, TSQX* SQX);

// The workbook variables of one catalogue row: "CODE", "EBENE", "EBENEDOPPEL", and for each
// level i from 1 to 5 "TEXT"+i (the text in its own level's column), and for each level the
// code has (0 too) "CODE"+i (part i of the code) and "EText"+i (the standard text of level i
// with that number); the levels below the code get no number and an empty "EText"+i.
void Qeb91PokeRow(TXlsCall& oXls, const TW260Filter& oFilter, int iEbene, const std::string& sCode,
                  const std::string& sText);

// Reads the settings DB/VERSION, DB/BETREIBER and DB/ABTEILUNG and writes the header row.
void QebErzeugeKopf(TRpcReport& oReport, TSQX& oSQX, TkbmMemTable* MemProjekt, TDateTime dStichtag);

// The frame the catalogue-walk reports share: finds the selected action's database component,
// points its login's report and temporary folders at the request's, runs the computation (with
// the report's date), for output type "XLSX" the workbook step, and writes the header row.
// The error text, empty on success.
std::string QebRunCatalogueReport(TRpcSrv* RpcSrv, TkbmMemTable* MemProjekt,
                                  const std::function<std::string(TSQX&, TDateTime)>& compute,
                                  const std::function<std::string(TSQX&)>& fillWorkbook);

// The computation step of that frame for a catalogue-walk class (rex_QEB91::TW260,
// rex_QEB81::TW260): all five levels into the row table.
template <class Calc>
std::string QebCompute(TSQX& oSQX, TDateTime dStichtag, TkbmMemTable* MemTable) {
    Calc calc;
    calc.PrintDate = dStichtag;
    calc.SQX = &oSQX;
    calc.MemTable = MemTable;
    calc.MaxEbene = 5;
    return calc.Execute();
}

}  // namespace vq
