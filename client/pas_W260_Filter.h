#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "TObject.h"
#include "dab_W260_FLT.h"
#include "dab_W260_MSR.h"
#include "dab_W260_MST.h"
#include "dab_W260_MSV.h"
#include "dab_W260_PSR.h"
#include "pas_XList.h"

namespace vq {

class TSQX;
struct TAenderungsErgebnis;

// The five planning tables in memory, each keyed by its _ID column in _ID order, and the
// visibility filter of level-5 elements: a row of FLT_Filter names one element only with the
// levels the client writes (FLT_Ebene 4, FLT_ErgebnisEbene 5, FLT_FilterEbene 3): the level-5
// code FLT_ErgebnisCode below the level-4 code FLT_Code for the level-3 code FLT_FilterCode.
// Rows of other levels (other programs, older data) are loaded with the rest but hide nothing
// and stand in no switch's way.
//
// Whether an element is hidden has one reading, which the pages, the trees, the reports, the
// switch and the changes' checks all keep: of the rows that name the element, the one of the
// lowest FLT_ID decides, and it hides the element when its value is neither 0 nor without
// value (rows from before the value column have none, and have always left their element
// visible). Older data may hold several rows of one element with differing values; a later row
// never overrules the first. In memory GetFilterId reads so, a change reads its rows with
// TElementZeilen, and a statement checks that the element's rows are still those it read.
//
// The filter key of (code4, code5, code3) is the three key parts one after the other: a code
// of -999 to 9999 zero-padded to four characters, any other int "*" and its text zero-padded
// to eleven, so that every element has a key of its own; a row of other levels has a key of its
// own that carries its levels. Keys live in memory only.
//
// Loading reads each table once; lookups by id, by filter key and by level and code are hashed.
// Database errors are shown in the warning box "Es ist ein Fehler aufgetreten:"; a table whose
// load fails stays empty. Switching a filter changes memory only after its statement succeeded,
// and logs the change in the action log. Nothing throws.
class TW260Filter : public TObject {
public:
    // The level of the plant elements, the only level the filter hides.
    static constexpr int kEbene = 5;

    // CreateEx: keeps oSQX (not owned); all tables start empty.
    explicit TW260Filter(TSQX* oSQX);
    ~TW260Filter() override;
    TW260Filter(const TW260Filter&) = delete;
    TW260Filter& operator=(const TW260Filter&) = delete;

    // Loads FLT, MSR, MST, MSV and PSR in this order. Each load that fails is shown in the
    // warning box "Es ist ein Fehler aufgetreten:" (a failure that reads the same as one shown
    // before in this load, once) and leaves its table empty (a row that cannot be read fails the
    // whole table); the others still load. False when one failed; LadeFehler
    // then holds the last failure's text, so that a caller that must not go on with an empty
    // table (a report) can answer it.
    bool Execute();
    bool FillFLT();
    bool FillMSR();
    bool FillMST();
    bool FillMSV();
    bool FillPSR();
    // Reads again what the pages ask of the loaded tables, the filter rows and the standard
    // texts, so that a page load shows what other planners switched or wrote meanwhile. Each
    // failure is shown as in Execute and leaves its table empty; false when one failed.
    bool SeitenLaden();
    const std::string& LadeFehler() const { return m_sLadeFehler; }

    // The master rule with that MSR_ID; nullptr when it is not loaded.
    TVQRecord_TABLE_MSR_MasterRegeln* GetMsrById(int iId) const;
    // Whether the plant element with the dotted code sSEN (its level-5 code replaced by i5 when
    // i5 is not 0) is not hidden. Only plant elements are hidden: callers ask about level 5.
    bool IsVisibleE5(const std::string& sSEN, int i5) const;
    // Whether the level-5 code i5 below the level-4 code i4 is not hidden for level-3 code i3.
    bool IsVisibleE5_E3(int i3, int i4, int i5) const;
    // MST_Text of the first standard text (in MST_ID order) of that level and code; "" for none.
    std::string MasterTextProEbene(int iEbene, int iCode) const;
    // Switches the filter for (i4, i5, i3) on (iWert not 0) or off, in the database and then in
    // memory, and logs it (one operation of pas_W260_Aenderung). Switching on a filter whose key
    // is loaded (active or not), or off one that is not loaded, does nothing. A failure is
    // shown and changes nothing; where another user switched it meanwhile, the filter rows are
    // read again. False when the switch did not happen.
    bool SetFilterWert(int i4, int i5, int i3, int iWert);
    // Whether the last switch met another user's change (its box promised a reload).
    bool SchalterKonflikt() const { return m_bSchalterKonflikt; }
    void KonvertFromMsrText() {}
    // FLT_ID of the first loaded filter row that names the element (i4, i5, i3) when it is
    // active, else 0; i2 and i1 are not used.
    int GetFilterId(int i5, int i4, int i3, int i2, int i1) const;

    static std::string FilterKey(int code4, int code5, int code3);
    // The key of a loaded row: FilterKey of its codes for a row that names an element, else that
    // followed by ";" and its three levels, which no element's key equals.
    static std::string FilterKey(const TVQRecord_TABLE_FLT_Filter& oRow);
    // Whether the row has the levels of a row that names an element (4, 5 and 3).
    static bool NenntElement(const TVQRecord_TABLE_FLT_Filter& oRow);

    // Whether the value of an element's first row hides the element.
    static bool WertBlendetAus(bool bOhneWert, long long iWert) { return !bOhneWert && iWert != 0; }
    // The condition that finds the rows naming the element (i4, i5, i3).
    static std::string ElementZeilen(TSQX& oSQX, int i4, int i5, int i3);
    // An element's rows as a change reads them from the database: Abfrage reads FLT_ID and
    // FLT_Wert in FLT_ID order, Zeile takes each current row of it.
    class TElementZeilen {
    public:
        static std::string Abfrage(TSQX& oSQX, int i4, int i5, int i3);
        void Zeile(TSQX& oSQX);
        bool Ausgeblendet() const { return m_bAusgeblendet; }
        long long Anzahl() const { return m_iAnzahl; }
        // The rows whose value hides nothing, in FLT_ID order, and whether one of them has no
        // value at all.
        const std::vector<int>& Inaktive() const { return m_Inaktive; }
        bool InaktiveOhneWert() const { return m_bOhneWert; }
        // The condition that finds the rows whose value hides nothing, each by its key and its
        // value as stored (a value stored as text or as a fraction, read as the page reads it,
        // is found as it stands); "(1=0)" without them.
        std::string InaktiveWieGelesen() const;
        // The condition (for a statement that does not name FLT_Filter itself) that the
        // element's rows are still those read, each with the value read as it is stored: what
        // the element showed as then, it shows as still.
        std::string Unveraendert(TSQX& oSQX, int i4, int i5, int i3) const;

    private:
        std::vector<std::string> m_Gelesen;  // per row: its key and value as stored
        std::vector<std::string> m_InaktiveGelesen;
        bool m_bAusgeblendet = false;
        long long m_iAnzahl = 0;
        std::vector<int> m_Inaktive;
        bool m_bOhneWert = false;
    };

    TSQX* SQX() const { return m_oSQX; }
    // The loaded tables: key = the row's _ID, object = its record. m_SL_FLT holds the filter
    // key of the FLT record at the same position.
    const TXList& XMSR() const { return *m_XMSR; }
    const TXList& XMST() const { return *m_XMST; }
    const TXList& XMSV() const { return *m_XMSV; }
    const TXList& XFLT() const { return *m_XFLT; }
    const TXList& SL_FLT() const { return *m_SL_FLT; }
    const TXList& XPSR() const { return *m_XPSR; }

private:
    // Reloads one keyed list from "SELECT * FROM <table> ORDER BY <prefix>_ID"; onRow sees each
    // record after it was added. A failure is shown and leaves the list empty (false).
    template <class R, class OnRow>
    bool fill(TXList& list, const std::string& sTable, const std::string& sIdVar, OnRow onRow);
    TVQRecord_TABLE_FLT_Filter* filterAt(int iIndex) const;
    // The filter row written by a switch (with the change time it was written with), in memory;
    // one switched off, out of memory.
    void addFilter(int iId, TDateTime dStandkorr, int i4, int i5, int i3);
    void removeFilter(int iIndex, int i4, int i5, int i3);
    // Shows a failed switch; the filter rows are read again after another user's change.
    bool Gemeldet(const TAenderungsErgebnis& oErgebnis);

    TSQX* m_oSQX = nullptr;
    std::string m_sLadeFehler;
    bool m_bSchalterKonflikt = false;
    std::unique_ptr<TXList> m_XMSR;
    std::unique_ptr<TXList> m_XMST;
    std::unique_ptr<TXList> m_XMSV;
    std::unique_ptr<TXList> m_XFLT;
    // Filter keys, one per entry of m_XFLT at the same position (hashed lookups).
    std::unique_ptr<TXList> m_SL_FLT;
    std::unique_ptr<TXList> m_XPSR;
    // Every filter key given to m_SL_FLT since the last FillFLT, as its three codes: a key whose
    // codes are not here is certainly not in m_SL_FLT, which spares most lookups the key text.
    struct ElementCodes {
        int code4, code5, code3;
        bool operator==(const ElementCodes&) const = default;
    };
    struct ElementCodesHash {
        std::size_t operator()(const ElementCodes& c) const noexcept;
    };
    std::unordered_set<ElementCodes, ElementCodesHash> m_FilterParts;
    void rememberFilterKey(int code4, int code5, int code3);
    // (MST_Ebene, MST_Code) -> the first standard text with them, rebuilt by FillMST.
    std::map<std::pair<int, int>, const TVQRecord_TABLE_MST_MasterTexte*> m_MstByCode;
};

}  // namespace vq
