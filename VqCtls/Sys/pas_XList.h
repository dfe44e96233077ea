#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "DateTime.h"
#include "IntIndex.h"
#include "TObject.h"

namespace vq {

class TSQX;

// One record of the keyed list: two texts, four reals, two dates and two integers. m_iId and
// m_sKey are not filled by the list, which keeps the key itself. The Object slot is kept by the
// list beside the record, and the record is made only when one of its slots is first written,
// so that an entry that carries an object alone (a map from ids to rows) costs no record.
class TXObject : public TObject {
public:
    TXObject() = default;  // CreateEx

    int m_iId = 0;
    std::string m_sKey;
    std::string m_sValue1;
    std::string m_sValue2;
    double m_rValue1 = 0;
    double m_rValue2 = 0;
    double m_rValue3 = 0;
    double m_rValue4 = 0;
    TDateTime m_dValue1 = 0;
    TDateTime m_dValue2 = 0;
    int m_iValue1 = 0;
    int m_iValue2 = 0;
};

// The general keyed list: records in insertion order, reachable by position, by a text key or by
// an integer id (whose decimal text is the key). Keys are compared without regard to case through
// a hash index, need not be unique, and a lookup finds the entry with the lowest position. Keys
// that are the decimal text of an integer ("12", "-3", not "012" or "+3") are indexed by their
// number, so that ids need no text form to be found.
//
// The entry's object is held as a share: the object is freed when the last entry (or other
// holder) that refers to it goes, so an object that sits in several entries is neither freed
// twice nor freed under an entry that still points to it.
// Appending and lookups take constant time on average; deleting costs time in proportion to the
// length of the list, as the positions behind the deleted entry move up.
//
// The list owns its records. Lookups and slot accessors never fail: a missing entry reads as an
// empty text, 0 or nullptr, and writes to it are ignored. The database fills leave the list
// empty when their query fails; the list file is read and written as described at
// CreateFromCsv and ExportAsCsv. Nothing here throws.
class TXList : public TObject {
public:
    TXList() = default;  // Create
    ~TXList() override;
    TXList(const TXList&) = delete;
    TXList& operator=(const TXList&) = delete;

    // An empty list; bDummy has no effect.
    static std::unique_ptr<TXList> CreateEx(bool bDummy = false);
    // The entries of the value list p_sName of LIX_Listen in LIX_Lfd order: key = LIX_LIS_ID,
    // String1 = LIX_LIS_Kurzbeschreibung, String2 = LIX_LIS_Wert.
    static std::unique_ptr<TXList> CreateFromLix(TSQX* p_oSQX, const std::string& p_sName);
    // The list file: the header "KEY;S1;S2;I1;I2;R1;R2;R3;R4;D1;D2;", then one line per record
    // with key, String1, String2, Integer1, Integer2, Double1 to Double4, Date1 and Date2, each
    // followed by ";". A missing file or another header gives an empty list. The file may carry
    // a byte-order mark; without one it is read as UTF-8 when it is valid UTF-8, else as
    // Windows-1252.
    static std::unique_ptr<TXList> CreateFromCsv(const std::string& p_sFilename);
    // One entry per row of the query p_SQL: key = column p_sIDVar, String1 = column p_sTextVar.
    static std::unique_ptr<TXList> CreateFromSqx(TSQX* p_oSQX, const std::string& p_SQL,
                                                 const std::string& p_sIDVar,
                                                 const std::string& p_sTextVar);

    int Count() const { return static_cast<int>(m_SL.size()); }
    int GetCount() const { return Count(); }

    // Each adds a record with one slot set, appends it and returns its position.
    int AddIdAndString(int p_iID, const std::string& p_sValue);
    int AddKeyAndString(const std::string& p_sKey, const std::string& p_sValue);
    int AddIdAndInteger(int p_iID, int p_iValue);
    int AddKeyAndInteger(const std::string& p_sKey, int p_iValue);
    int AddIdAndDouble(int p_iID, double p_rValue);
    int AddKeyAndDouble(const std::string& p_sKey, double p_rValue);
    int AddIdAndDate(int p_iID, TDateTime p_dValue);
    int AddKeyAndDate(const std::string& p_sKey, TDateTime p_dValue);
    // The new record takes a share of p_oValue (see TXObject).
    int AddIdAndObject(int p_iID, std::shared_ptr<TObject> p_oValue);
    int AddKeyAndObject(const std::string& p_sKey, std::shared_ptr<TObject> p_oValue);

    // Six accessors per slot: Set<S>ByIndex, Set<S>ForId, Set<S>ForKey, Get<S>ByIndex,
    // Get<S>ById, Get<S>ByKey.
#define VQ_XLIST_SLOT(S, T, PARAM, FIELD)                     \
    void Set##S##ByIndex(int p_iIndex, PARAM v) {             \
        if (TXObject* r = recordFor(p_iIndex)) r->FIELD = v;  \
    }                                                         \
    void Set##S##ForId(int p_iId, PARAM v) {                  \
        Set##S##ByIndex(GetIndexById(p_iId), v);              \
    }                                                         \
    void Set##S##ForKey(const std::string& p_sKey, PARAM v) { \
        Set##S##ByIndex(IndexOf(p_sKey), v);                  \
    }                                                         \
    T Get##S##ByIndex(int p_iIndex) const {                   \
        const TXObject* r = recordAt(p_iIndex);               \
        return r ? r->FIELD : T();                            \
    }                                                         \
    T Get##S##ById(int p_iId) const {                         \
        return Get##S##ByIndex(GetIndexById(p_iId));          \
    }                                                         \
    T Get##S##ByKey(const std::string& p_sKey) const {        \
        return Get##S##ByIndex(IndexOf(p_sKey));              \
    }

    VQ_XLIST_SLOT(String1, std::string, const std::string&, m_sValue1)
    VQ_XLIST_SLOT(String2, std::string, const std::string&, m_sValue2)
    VQ_XLIST_SLOT(Integer1, int, int, m_iValue1)
    VQ_XLIST_SLOT(Integer2, int, int, m_iValue2)
    VQ_XLIST_SLOT(Double1, double, double, m_rValue1)
    VQ_XLIST_SLOT(Double2, double, double, m_rValue2)
    VQ_XLIST_SLOT(Double3, double, double, m_rValue3)
    VQ_XLIST_SLOT(Double4, double, double, m_rValue4)
    VQ_XLIST_SLOT(Date1, TDateTime, TDateTime, m_dValue1)
    VQ_XLIST_SLOT(Date2, TDateTime, TDateTime, m_dValue2)
#undef VQ_XLIST_SLOT

    // The Object slot. Setting it releases the record's share of the object it held before,
    // which is freed only when no other holder refers to it; the plain pointer read here stays
    // valid as long as some record holds the object.
    void SetObjectByIndex(int p_iIndex, std::shared_ptr<TObject> p_oValue);
    void SetObjectForId(int p_iId, std::shared_ptr<TObject> p_oValue);
    void SetObjectForKey(const std::string& p_sKey, std::shared_ptr<TObject> p_oValue);
    TObject* GetObjectByIndex(int p_iIndex) const;
    TObject* GetObjectById(int p_iId) const;
    TObject* GetObjectByKey(const std::string& p_sKey) const;

    // Position of the first entry with the key (ignoring case); -1 when there is none.
    int IndexOf(const std::string& p_sKey) const;
    int GetIndexByKey(const std::string& p_sKey) const {
        return IndexOf(p_sKey);
    }
    int GetIndexById(int p_iId) const;
    bool KeyExists(const std::string& p_sKey) const {
        return IndexOf(p_sKey) >= 0;
    }
    bool IdExists(int p_iId) const {
        return GetIndexById(p_iId) >= 0;
    }
    // The key at the position and that key read as an integer; an empty key (and so 0) for a
    // position outside the list.
    std::string GetKeyByIndex(int p_iIndex) const;
    int GetIdByIndex(int p_iIndex) const;

    // Frees the record at the position and removes it; a position outside the list is ignored.
    void Delete(int p_iIndex);
    void Clear();
    // The keys in list order joined by "," (for an SQL IN list); empty for an empty list.
    std::string GetSqlInClause() const;
    // Writes the list file (see CreateFromCsv) in Windows-1252 with CR LF line ends, on the
    // makers' own machines only; elsewhere nothing happens. Reals are written in the German
    // number format, dates as 14-digit stamps (empty when not set). Keys and texts must not
    // hold ";" or line breaks. The error text, empty on success.
    std::string ExportAsCsv(const std::string& sFilename) const;

private:
    struct Entry {
        std::string key;
        std::shared_ptr<TObject> object;
        std::unique_ptr<TXObject> record;  // made when a slot is first written
    };

    // Where the entries with one text key are: the lowest position and how many there are.
    struct KeySlot {
        int first = 0;
        int count = 0;
    };

    // The record at the position, nullptr when there is none (or none made yet).
    const TXObject* recordAt(int p_iIndex) const;
    // The record at the position, made when missing; nullptr outside the list.
    TXObject* recordFor(int p_iIndex);
    int add(std::string p_sKey, std::shared_ptr<TObject> object, std::unique_ptr<TXObject> record);
    // Appends an entry under the decimal key of p_iID.
    int addId(int p_iID, std::shared_ptr<TObject> object, std::unique_ptr<TXObject> record);
    const KeySlot* textSlotOf(const std::string& p_sKey) const;
    void fillFromCsv(const std::string& p_sFilename);

    std::deque<Entry> m_SL;
    // The hash indexes, kept up to date by every change: decimal keys by their number, all other
    // keys upper-cased.
    IntIndex<int> m_IdIndex;
    std::unordered_map<std::string, KeySlot> m_Index;
};

}  // namespace vq
