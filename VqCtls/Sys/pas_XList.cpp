/*
 * Keeps a list of records in insertion order in a deque, with two hash indexes beside it. Keys
 * that are the canonical decimal text of an int go to m_IdIndex by number, and all other keys go
 * upper-cased to m_Index, which holds the first position and a count. Adding and lookup both route
 * keys through decimalKey, so key "12" and id 12 reach the same entry. Delete repairs both indexes
 * and moves later positions down before it erases. The factories fill the list from a TSQX query
 * or from a semicolon file whose header must match, and ExportAsCsv writes that same format back.
 */
#include "pas_XList.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <utility>

#include "Cp1252.h"
#include "Utf8.h"
#include "cmod_date.h"
#include "cmod_fil.h"
#include "cmod_glo.h"
#include "cmod_string.h"
#include "cprg_VQ_SQX.h"

namespace vq {

namespace {

// kCsvHeader (written on export) and kCsvColumns (checked on import) must name the same columns in
// the same order.
const char* const kCsvHeader = "KEY;S1;S2;I1;I2;R1;R2;R3;R4;D1;D2;";
const char* const kCsvColumns[] = {"KEY", "S1", "S2", "I1", "I2", "R1",
                                   "R2",  "R3", "R4", "D1", "D2"};
// Must equal the number of kCsvColumns: csvFields returns exactly this many fields, and
// fillFromCsv reads f[0] to f[10] by position.
constexpr int kCsvFields = 11;

// The form of a key the index compares: upper case. Keys are mostly decimal ids, so plain
// ASCII keys skip the general case mapping.
std::string foldKey(const std::string& sKey) {
    std::string out = sKey;
    for (char& c : out) {
        // On the first byte of 0x80 or above, the partly folded copy is dropped and the whole
        // original key is mapped by utf8::toUpper. "abc" becomes "ABC" without that call.
        if (static_cast<unsigned char>(c) >= 0x80) return utf8::toUpper(sKey);
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// True when the key is the decimal text of an int, as std::to_string writes it; its value.
bool decimalKey(const std::string& sKey, int& out) {
    const std::size_t n = sKey.size();
    // 11 characters is the length of "-2147483648", the longest int text, so any longer key cannot
    // be one.
    if (n == 0 || n > 11) return false;
    std::size_t i = sKey[0] == '-' ? 1 : 0;
    // Rejects a lone "-", leading zeros such as "012", and "-0". std::to_string never writes those
    // forms, so they stay text keys, while "0" itself is accepted.
    if (i == n || (sKey[i] == '0' && (n - i > 1 || i == 1))) return false;
    // long long holds any 11-digit accumulation, so the range check below sees the true value.
    // "2147483648" passes the loop, fails that check and stays a text key.
    long long v = 0;
    for (; i < n; ++i) {
        const char c = sKey[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (sKey[0] == '-') v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

// The lines of a text file (CR LF, LF or CR ends; no empty line for a final line end); nothing
// when the file cannot be read.
std::vector<std::string> readLines(const std::string& sFile) {
    std::vector<std::string> lines;
    std::ifstream in(sFile, std::ios::binary);
    if (!in) return lines;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The raw bytes are converted by cp1252::decodeFileText before splitting, so the line ends are
    // found in the decoded text.
    const std::string text = cp1252::decodeFileText(bytes);
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // CR LF counts as one line end. Empty lines between two ends are kept as empty
            // strings.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line += c;
        }
    }
    // A last line without a line end is kept, and a trailing line end adds no empty line.
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

std::vector<std::string> csvFields(const std::string& sLine) {
    std::vector<std::string> fields;
    fields.reserve(kCsvFields);
    // GetListToken counts tokens from 1. Each field is trimmed, so the header check ignores spaces
    // around column names.
    for (int i = 1; i <= kCsvFields; ++i) fields.push_back(Trim(GetListToken(sLine, i)));
    return fields;
}

}  // namespace

TXList::~TXList() {
    Clear();
}

std::unique_ptr<TXList> TXList::CreateEx(bool /*bDummy*/) {
    return std::make_unique<TXList>();
}

std::unique_ptr<TXList> TXList::CreateFromLix(TSQX* p_oSQX, const std::string& p_sName) {
    auto list = std::make_unique<TXList>();
    // A null TSQX gives an empty list instead of a failure.
    if (!p_oSQX) return list;
    const std::string sql =
        "SELECT LIX_LIS_Kurzbeschreibung,LIX_LIS_ID,LIX_LIS_Wert FROM LIX_Listen"
        " WHERE LIX_LIV_Kuerzel=" +
        p_oSQX->vS(p_sName) + " ORDER BY LIX_Lfd ASC";
    // QueryOpen returns a non-empty text on failure; the list is then returned empty and
    // QueryClose is not called.
    if (!p_oSQX->QueryOpen(sql).empty()) return list;
    while (!p_oSQX->Eof()) {
        // The value goes to the entry just added, so that a repeated id cannot overwrite the
        // value of the first entry with that id.
        const int index =
            list->AddIdAndString(p_oSQX->gI("LIX_LIS_ID"), p_oSQX->gS("LIX_LIS_Kurzbeschreibung"));
        list->SetString2ByIndex(index, p_oSQX->gS("LIX_LIS_Wert"));
        p_oSQX->Next();
    }
    p_oSQX->QueryClose();
    return list;
}

std::unique_ptr<TXList> TXList::CreateFromCsv(const std::string& p_sFilename) {
    auto list = std::make_unique<TXList>();
    list->fillFromCsv(p_sFilename);
    return list;
}

std::unique_ptr<TXList> TXList::CreateFromSqx(TSQX* p_oSQX, const std::string& p_SQL,
                                              const std::string& p_sIDVar,
                                              const std::string& p_sTextVar) {
    auto list = std::make_unique<TXList>();
    if (!p_oSQX || !p_oSQX->QueryOpen(p_SQL).empty()) return list;
    while (!p_oSQX->Eof()) {
        // Keys pass through add, so an id column read as decimal text lands in the id index.
        list->AddKeyAndString(p_oSQX->gS(p_sIDVar), p_oSQX->gS(p_sTextVar));
        p_oSQX->Next();
    }
    p_oSQX->QueryClose();
    return list;
}

void TXList::fillFromCsv(const std::string& p_sFilename) {
    if (!FileExists(p_sFilename)) return;
    const std::vector<std::string> lines = readLines(p_sFilename);
    if (lines.empty()) return;
    const std::vector<std::string> header = csvFields(lines[0]);
    // A header that differs in any of the 11 columns leaves the list empty. Values are not
    // compared case-insensitively here.
    for (int i = 0; i < kCsvFields; ++i)
        if (header[i] != kCsvColumns[i]) return;
    for (std::size_t n = 1; n < lines.size(); ++n) {
        const std::vector<std::string> f = csvFields(lines[n]);
        auto record = std::make_unique<TXObject>();
        record->m_sValue1 = f[1];
        record->m_sValue2 = f[2];
        record->m_iValue1 = TextToInt(f[3], 0);
        record->m_iValue2 = TextToInt(f[4], 0);
        record->m_rValue1 = TextToFloat(f[5], 0);
        record->m_rValue2 = TextToFloat(f[6], 0);
        record->m_rValue3 = TextToFloat(f[7], 0);
        record->m_rValue4 = TextToFloat(f[8], 0);
        record->m_dValue1 = StampToDate(f[9]);
        record->m_dValue2 = StampToDate(f[10]);
        // Each data line becomes an entry with a record and no object, keyed by its first field
        // through add.
        add(f[0], nullptr, std::move(record));
    }
}

// --- adding -------------------------------------------------------------------------------------

int TXList::add(std::string p_sKey, std::shared_ptr<TObject> object,
                std::unique_ptr<TXObject> record) {
    int id = 0;
    // decimalKey accepts only the canonical form, so the text addId stores through std::to_string
    // equals p_sKey.
    if (decimalKey(p_sKey, id)) return addId(id, std::move(object), std::move(record));
    const int index = Count();
    // An earlier entry with the same key stays the one that lookups find.
    const auto [slot, added] = m_Index.try_emplace(foldKey(p_sKey), KeySlot{index, 1});
    if (!added) ++slot->second.count;
    m_SL.push_back(Entry{std::move(p_sKey), std::move(object), std::move(record)});
    return index;
}

int TXList::addId(int p_iID, std::shared_ptr<TObject> object, std::unique_ptr<TXObject> record) {
    const int index = Count();
    // The key text is rebuilt from the id, so GetKeyByIndex returns "7" for id 7.
    m_IdIndex.add(p_iID, index);
    m_SL.push_back(Entry{std::to_string(p_iID), std::move(object), std::move(record)});
    return index;
}

const TXList::KeySlot* TXList::textSlotOf(const std::string& p_sKey) const {
    const auto hit = m_Index.find(foldKey(p_sKey));
    return hit == m_Index.end() ? nullptr : &hit->second;
}

namespace {
// Makes a record with the one member named by the pointer-to-member set, for example
// recordWith(&TXObject::m_iValue1, 5), and all other members at their defaults.
template <class T>
std::unique_ptr<TXObject> recordWith(T TXObject::*field, T value) {
    auto record = std::make_unique<TXObject>();
    (*record).*field = std::move(value);
    return record;
}
}  // namespace

int TXList::AddIdAndString(int p_iID, const std::string& p_sValue) {
    return addId(p_iID, nullptr, recordWith(&TXObject::m_sValue1, p_sValue));
}
int TXList::AddKeyAndString(const std::string& p_sKey, const std::string& p_sValue) {
    return add(p_sKey, nullptr, recordWith(&TXObject::m_sValue1, p_sValue));
}
int TXList::AddIdAndInteger(int p_iID, int p_iValue) {
    return addId(p_iID, nullptr, recordWith(&TXObject::m_iValue1, p_iValue));
}
int TXList::AddKeyAndInteger(const std::string& p_sKey, int p_iValue) {
    return add(p_sKey, nullptr, recordWith(&TXObject::m_iValue1, p_iValue));
}
int TXList::AddIdAndDouble(int p_iID, double p_rValue) {
    return addId(p_iID, nullptr, recordWith(&TXObject::m_rValue1, p_rValue));
}
int TXList::AddKeyAndDouble(const std::string& p_sKey, double p_rValue) {
    return add(p_sKey, nullptr, recordWith(&TXObject::m_rValue1, p_rValue));
}
int TXList::AddIdAndDate(int p_iID, TDateTime p_dValue) {
    return addId(p_iID, nullptr, recordWith(&TXObject::m_dValue1, p_dValue));
}
int TXList::AddKeyAndDate(const std::string& p_sKey, TDateTime p_dValue) {
    return add(p_sKey, nullptr, recordWith(&TXObject::m_dValue1, p_dValue));
}
int TXList::AddIdAndObject(int p_iID, std::shared_ptr<TObject> p_oValue) {
    // No record is made; recordFor creates one if a slot of this entry is written later.
    return addId(p_iID, std::move(p_oValue), nullptr);
}
int TXList::AddKeyAndObject(const std::string& p_sKey, std::shared_ptr<TObject> p_oValue) {
    return add(p_sKey, std::move(p_oValue), nullptr);
}

// --- the Object slot ----------------------------------------------------------------------------

void TXList::SetObjectByIndex(int p_iIndex, std::shared_ptr<TObject> p_oValue) {
    // Positions outside the list are ignored, and so are the -1 results of failed id or key
    // lookups.
    if (p_iIndex < 0 || p_iIndex >= Count()) return;
    // The old object is released only after the slot holds the new one, so that its destructor
    // never sees an entry that still points to it.
    std::shared_ptr<TObject> old =
        std::exchange(m_SL[static_cast<std::size_t>(p_iIndex)].object, std::move(p_oValue));
}
void TXList::SetObjectForId(int p_iId, std::shared_ptr<TObject> p_oValue) {
    SetObjectByIndex(GetIndexById(p_iId), std::move(p_oValue));
}
void TXList::SetObjectForKey(const std::string& p_sKey, std::shared_ptr<TObject> p_oValue) {
    SetObjectByIndex(IndexOf(p_sKey), std::move(p_oValue));
}
TObject* TXList::GetObjectByIndex(int p_iIndex) const {
    if (p_iIndex < 0 || p_iIndex >= Count()) return nullptr;
    return m_SL[static_cast<std::size_t>(p_iIndex)].object.get();
}
TObject* TXList::GetObjectById(int p_iId) const {
    return GetObjectByIndex(GetIndexById(p_iId));
}
TObject* TXList::GetObjectByKey(const std::string& p_sKey) const {
    return GetObjectByIndex(IndexOf(p_sKey));
}

// --- lookups ------------------------------------------------------------------------------------

const TXObject* TXList::recordAt(int p_iIndex) const {
    if (p_iIndex < 0 || p_iIndex >= Count()) return nullptr;
    return m_SL[static_cast<std::size_t>(p_iIndex)].record.get();
}

TXObject* TXList::recordFor(int p_iIndex) {
    if (p_iIndex < 0 || p_iIndex >= Count()) return nullptr;
    std::unique_ptr<TXObject>& record = m_SL[static_cast<std::size_t>(p_iIndex)].record;
    // A record is created on the first write, so reads through recordAt on such an entry still
    // give the defaults from the slot macros.
    if (!record) record = std::make_unique<TXObject>();
    return record.get();
}

int TXList::IndexOf(const std::string& p_sKey) const {
    int id = 0;
    // A canonical decimal key is looked up only in the id index, so IndexOf("12") equals
    // GetIndexById(12), while "012" is searched among the text keys.
    if (decimalKey(p_sKey, id)) return m_IdIndex.find(id);
    const KeySlot* slot = textSlotOf(p_sKey);
    // first is the lowest position among the entries with this folded key.
    return slot ? slot->first : -1;
}

int TXList::GetIndexById(int p_iId) const {
    return m_IdIndex.find(p_iId);
}

std::string TXList::GetKeyByIndex(int p_iIndex) const {
    if (p_iIndex < 0 || p_iIndex >= Count()) return {};
    return m_SL[static_cast<std::size_t>(p_iIndex)].key;
}

int TXList::GetIdByIndex(int p_iIndex) const {
    // The key at the position goes through TextToInt with a second argument of 0.
    return TextToInt(GetKeyByIndex(p_iIndex), 0);
}

// --- removing -----------------------------------------------------------------------------------

void TXList::Delete(int p_iIndex) {
    if (p_iIndex < 0 || p_iIndex >= Count()) return;
    // The entry goes only after the list is consistent again: freeing its object may run code
    // that looks into this list.
    Entry gone = std::move(m_SL[static_cast<std::size_t>(p_iIndex)]);
    int id = 0;
    if (decimalKey(gone.key, id)) {
        // When the entry was the one lookups find, the next with this key (decimal keys are
        // equal only as the same text) takes its place.
        if (m_IdIndex.find(id) == p_iIndex) {
            int next = -1;
            // Decimal keys are compared by exact text because decimalKey admits only one spelling
            // per number.
            for (int j = p_iIndex + 1; j < Count() && next < 0; ++j)
                if (m_SL[static_cast<std::size_t>(j)].key == gone.key) next = j;
            if (next < 0)
                m_IdIndex.erase(id);
            else
                m_IdIndex.set(id, next);
        }
    } else {
        const std::string folded = foldKey(gone.key);
        const auto hit = m_Index.find(folded);
        if (hit != m_Index.end()) {
            KeySlot& slot = hit->second;
            // The count tells whether other entries share the key without scanning. When it
            // reaches 0 the key leaves the index.
            if (--slot.count == 0) {
                m_Index.erase(hit);
            } else if (slot.first == p_iIndex) {
                for (int j = p_iIndex + 1; j < Count(); ++j) {
                    const std::string& key = m_SL[static_cast<std::size_t>(j)].key;
                    if (foldKey(key) == folded) {
                        slot.first = j;
                        break;
                    }
                }
            }
        }
    }
    // When the last entry goes, no index refers to a later position, so the shift is skipped.
    if (p_iIndex < Count() - 1) {
        for (auto& [key, slot] : m_Index)
            if (slot.first > p_iIndex) --slot.first;
        // The id index is told of the gap at p_iIndex, matching the shift of the text slots above.
        m_IdIndex.closeGap(p_iIndex);
    }
    // This erases the moved-from element. gone, and the object it may share, is released only when
    // Delete returns.
    m_SL.erase(m_SL.begin() + p_iIndex);
}

void TXList::Clear() {
    // The entries are moved out and freed when Clear returns, after both indexes are empty, so
    // object destructors that look into this list see it empty.
    std::deque<Entry> gone = std::move(m_SL);
    // A moved-from deque has a valid but unspecified state, so it is emptied explicitly.
    m_SL.clear();
    m_Index.clear();
    m_IdIndex.clear();
}

// --- texts and files ----------------------------------------------------------------------------

std::string TXList::GetSqlInClause() const {
    std::string out;
    for (const Entry& e : m_SL) {
        if (!out.empty()) out += ',';
        // Keys are joined unquoted: keys "3" and "7" give "3,7".
        out += e.key;
    }
    return out;
}

std::string TXList::ExportAsCsv(const std::string& sFilename) const {
    // When IsDeveloperMachine is false, nothing is written and the empty text reports no error.
    if (!IsDeveloperMachine()) return {};
    std::string text = std::string(kCsvHeader) + "\r\n";
    const TXObject none;
    for (const Entry& e : m_SL) {
        // An entry without a record is written with the default values of a fresh TXObject.
        const TXObject& r = e.record ? *e.record : none;
        // The 11 fields come in kCsvColumns order, each followed by ";", so the file matches what
        // fillFromCsv checks.
        for (const std::string& field :
             {e.key, r.m_sValue1, r.m_sValue2, std::to_string(r.m_iValue1),
              std::to_string(r.m_iValue2), FloatToText(true, r.m_rValue1),
              FloatToText(true, r.m_rValue2), FloatToText(true, r.m_rValue3),
              FloatToText(true, r.m_rValue4), DateToStamp(r.m_dValue1), DateToStamp(r.m_dValue2)})
            text += field + ";";
        text += "\r\n";
    }
    const std::string bytes = cp1252::fromUtf8(text);
    std::ofstream out(sFilename, std::ios::binary | std::ios::trunc);
    if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing first makes a failed open, write or final flush show up in the stream state tested
    // next.
    out.close();
    if (!out) return "Die Datei \"" + sFilename + "\" konnte nicht geschrieben werden.";
    return {};
}

}  // namespace vq
