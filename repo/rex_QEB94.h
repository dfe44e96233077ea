#pragma once

#include <map>
#include <string>
#include <utility>

#include "DateTime.h"
#include "TObject.h"
#include "cprg_Vq_Rpc_Srv.h"
#include "rex_QEB91.h"

namespace vq {

class TSQX;

namespace rex_QEB94 {

// Descriptor of the row table of the rules by level (dataset "DS1" of the template).
extern const char* const kDescriptor;

// The name of a catalogue level (1 "Anlagen-Typ" … 5 "Anlagen-Anlagen-Element"); empty for
// any other level.
std::string Qeb94LevelName(int iEbene);

// The rules of levels 2 to 5, level by level and within a level by parent code and then in the
// order of the sibling group (running number, MSR_ID; every rule, whatever gaps or doubles the
// numbers have), each row pairing a rule with its parent: the parent's level and its name,
// the parent's text, the rule's text and both cost types. No visibility filter; rules of level
// 1 get no row of their own. The caller sets PrintDate, SQX, MemTable and MaxEbene, then calls
// Execute once.
class TW260 : public TObject {
public:
    TW260();  // CreateEx
    ~TW260() override;
    TW260(const TW260&) = delete;
    TW260& operator=(const TW260&) = delete;

    // The rule query's error text (the row table then has no fields), empty on success.
    std::string Execute();

    TDateTime PrintDate = 0;
    TSQX* SQX = nullptr;
    TkbmMemTable* MemTable = nullptr;
    int MaxEbene = 5;
    int LfdZeile = 0;

    const TQebRegeln& SLDaten() const { return m_SLDaten; }

private:
    // Rows for the levels iVon + 1 to iBis.
    void Qeb94AddLevelRows(int iVon, int iBis);
    // The text of the first rule (in that order) of level iEbene with that standard-text number;
    // empty if none.
    std::string Qeb94ParentText(int iEbene, int iMstIx) const;

    TQebRegeln m_SLDaten;
    // (level, standard-text number) -> text of the first rule with them, for the parent texts.
    std::map<std::pair<int, int>, const std::string*> m_ParentText;
};

}  // namespace rex_QEB94

// The body of the rules-by-level action's parameter event: fills MemTab1 and the header row
// MemProjekt on the database of the selected action. sError: the computation's error, empty on
// success. MemTab2 and MemTab3 are not used.
void Qeb94ParamInit(TRpcSrv* RpcSrv, TkbmMemTable* MemTab1, TkbmMemTable* MemTab2,
                    TkbmMemTable* MemTab3, TkbmMemTable* MemProjekt, std::string& sError);

}  // namespace vq
