#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "DateTime.h"
#include "Money.h"
#include "TObject.h"
#include "cprg_Vq_Rpc_Srv.h"
#include "pas_W260_PsrSummen.h"
#include "rex_QEB91.h"

namespace vq {

class TPsr;
class TSQX;
class TW260Filter;
class TXList;

namespace rex_QEB81 {

// Descriptor of the project report's row table: that of the catalogue followed by the amount
// "CALC_Wert" (money: exact cents, so that a sum beyond 15 digits is printed to the cent) and
// the flag "CALC_PSR".
extern const char* const kDescriptor;

// The dotted code of a 20-digit sort code of the project structure (five groups of four
// digits): empty when the first group is 0; else the groups up to the last one above 0, inner
// zero groups written as "0" (0001 0000 0003 0000 0000 gives 1.0.3).
std::string SortCodeToDotCode(const std::string& sSortCode);

// The catalogue in tree order (visibility filter as in the catalogue report, except that a
// hidden plant element with an entry of the project structure is listed: every sum counts it)
// with the amount of the project structure that belongs to each rule's code: the amount of the
// entry of that code plus those of all entries below it. CALC_PSR tells whether the code occurs
// in the project structure, as an entry or as the parent of one. Entries that no listed rule
// stands for (no code, or a part of the path without a rule) count in no rule's sum: they
// follow the catalogue under a heading row of level 1 (text kPsrOhneElementTitel, no code, their
// sum), each as a row of level 2 with its code as stored, why no rule stands for it and its
// amount; so the rows of level 1 add up to the sum of all entries, as "Gesamtsumme" on the
// project page. The caller sets PrintDate, SQX, MemTable and MaxEbene, then calls Execute once.
class TW260 : public TObject {
public:
    TW260();  // CreateEx
    ~TW260() override;
    TW260(const TW260&) = delete;
    TW260& operator=(const TW260&) = delete;

    // The error text of the rule query (the row table then has no fields) or of a project
    // structure that cannot be read or that holds a row without amount (TPsrSummen::
    // OhneBetragText; the row table then has its fields and no rows); empty on success.
    std::string Execute();

    TDateTime PrintDate = 0;
    TSQX* SQX = nullptr;
    TkbmMemTable* MemTable = nullptr;
    int MaxEbene = 5;
    int LfdZeile = 0;

    const TQebRegeln& SLDaten() const { return m_SLDaten; }
    // Dotted code -> summed amount (first real value, the nearest double), filled by Execute.
    const TXList& XLPsr() const { return *m_XLPsr; }
    // The exact sum of the code at that position of XLPsr (0 outside).
    Money Summe(int iIndex) const;

private:
    // Loads the project structure; the error text when it cannot be read or a row of it holds
    // no amount.
    std::string LadeProjekt();
    // Sums the amounts per dotted code into m_XLPsr, counting the entries whose whole path is
    // among the listed codes.
    void SummiereProjekt(const std::unordered_set<std::string>& oGelistet);
    // The heading and the rows of the entries that no listed rule stands for, if there are any.
    void OhneElementAnhaengen();

    TQebRegeln m_SLDaten;
    std::unique_ptr<TPsr> m_oPsr;
    std::unique_ptr<TXList> m_XLPsr;
    std::vector<Money> m_Summen;  // by the position of the code in m_XLPsr
    TPsrSummen m_oSummen;
    std::unique_ptr<TW260Filter> m_oW260Filter;
};

}  // namespace rex_QEB81

// The body of the project report action's parameter event: fills MemTab1 and the header row
// MemProjekt on the database of the selected action; for output type "XLSX" also writes the
// project workbook. sError: the computation's error, empty on success. MemTab2 and MemTab3 are
// not used.
void Qeb81ParamInit(TRpcSrv* RpcSrv, TkbmMemTable* MemTab1, TkbmMemTable* MemTab2,
                    TkbmMemTable* MemTab3, TkbmMemTable* MemProjekt, std::string& sError);

// Writes the rows of the project report's row table that belong to the project structure into
// the workbook "QEB81", saves it and opens it with the desktop. The error text, empty on
// success.
std::string Qeb81FillWorkbook(TkbmMemTable* MemTable, TSQX* SQX);

}  // namespace vq
