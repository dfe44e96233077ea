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

const char* const kCsvHeader = "KEY;S1;S2;I1;I2;R1;R2;R3;R4;D1;D2;";
const char* const kCsvColumns[] = {"KEY", "S1", "S2", "I1", "I2", "R1",
                                   "R2",  "R3", "R4", "D1", "D2"};
constexpr int kCsvFields = 11;

// The form of a key the index compares: upper case. Keys are mostly decimal ids, so plain
// ASCII keys skip the general case mapping.
std::string foldKey(const std::string& sKey) {
    std::string out = sKey;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) >= 0x80) return utf8::toUpper(sKey);
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// True when the key is the decimal text of an int, as std::to_string writes it; its value.
bool decimalKey(const std::string& sKey, int& out) {
    const std::size_t n = sKey.size();
    if (n == 0 || n > 11) return false;
    std::size_t i = sKey[0] == '-' ? 1 : 0;
    if (i == n || (sKey[i] == '0' && (n - i > 1 || i == 1))) return false;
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
    const std::string text = cp1252::decodeFileText(bytes);
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

std::vector<std::string> csvFields(const std::string& sLine) {
    std::vector<std::string> fields;
    fields.reserve(kCsvFields);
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
    if (!p_oSQX) return list;
    const std::string sql =
        "SELECT LIX_LIS_Kurzbeschreibung,LIX_LIS_ID,LIX_LIS_Wert FROM LIX_Listen"
        " WHERE LIX_LIV_Kuerzel=" +
        p_oSQX->vS(p_sName) + " ORDER BY LIX_Lfd ASC";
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
    for (int i = 0; i < kCsvFields; ++i)
        if (header[i] != kCsvColumns[i]) return;
    m_SL.reserve(lines.size() - 1);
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
        add(f[0], std::move(record));
    }
}

// --- adding -------------------------------------------------------------------------------------

int TXList::add(const std::string& p_sKey, std::unique_ptr<TXObject> record) {
    const int index = Count();
    m_SL.push_back(Entry{p_sKey, std::move(record)});
    // An earlier entry with the same key stays the one that lookups find.
    int id = 0;
    if (decimalKey(p_sKey, id)) {
        const auto [slot, added] = m_IdIndex.try_emplace(id, KeySlot{index, 1});
        if (!added) ++slot->second.count;
    } else {
        const auto [slot, added] = m_Index.try_emplace(foldKey(p_sKey), KeySlot{index, 1});
        if (!added) ++slot->second.count;
    }
    return index;
}

TXList::KeySlot* TXList::slotOf(const std::string& p_sKey) {
    return const_cast<KeySlot*>(std::as_const(*this).slotOf(p_sKey));
}

const TXList::KeySlot* TXList::slotOf(const std::string& p_sKey) const {
    int id = 0;
    if (decimalKey(p_sKey, id)) {
        const auto hit = m_IdIndex.find(id);
        return hit == m_IdIndex.end() ? nullptr : &hit->second;
    }
    const auto hit = m_Index.find(foldKey(p_sKey));
    return hit == m_Index.end() ? nullptr : &hit->second;
}

int TXList::AddIdAndString(int p_iID, const std::string& p_sValue) {
    return AddKeyAndString(std::to_string(p_iID), p_sValue);
}
int TXList::AddKeyAndString(const std::string& p_sKey, const std::string& p_sValue) {
    auto record = std::make_unique<TXObject>();
    record->m_sValue1 = p_sValue;
    return add(p_sKey, std::move(record));
}
int TXList::AddIdAndInteger(int p_iID, int p_iValue) {
    return AddKeyAndInteger(std::to_string(p_iID), p_iValue);
}
int TXList::AddKeyAndInteger(const std::string& p_sKey, int p_iValue) {
    auto record = std::make_unique<TXObject>();
    record->m_iValue1 = p_iValue;
    return add(p_sKey, std::move(record));
}
int TXList::AddIdAndDouble(int p_iID, double p_rValue) {
    return AddKeyAndDouble(std::to_string(p_iID), p_rValue);
}
int TXList::AddKeyAndDouble(const std::string& p_sKey, double p_rValue) {
    auto record = std::make_unique<TXObject>();
    record->m_rValue1 = p_rValue;
    return add(p_sKey, std::move(record));
}
int TXList::AddIdAndDate(int p_iID, TDateTime p_dValue) {
    return AddKeyAndDate(std::to_string(p_iID), p_dValue);
}
int TXList::AddKeyAndDate(const std::string& p_sKey, TDateTime p_dValue) {
    auto record = std::make_unique<TXObject>();
    record->m_dValue1 = p_dValue;
    return add(p_sKey, std::move(record));
}
int TXList::AddIdAndObject(int p_iID, std::shared_ptr<TObject> p_oValue) {
    return AddKeyAndObject(std::to_string(p_iID), std::move(p_oValue));
}
int TXList::AddKeyAndObject(const std::string& p_sKey, std::shared_ptr<TObject> p_oValue) {
    auto record = std::make_unique<TXObject>();
    record->m_oObject = std::move(p_oValue);
    return add(p_sKey, std::move(record));
}

// --- the Object slot
// ------------------------------------------------------------------------------

void TXList::SetObjectByIndex(int p_iIndex, std::shared_ptr<TObject> p_oValue) {
    TXObject* record = recordAt(p_iIndex);
    if (!record) return;
    // The old object is released only after the slot holds the new one, so that its destructor
    // never sees a record that still points to it.
    std::shared_ptr<TObject> old = std::exchange(record->m_oObject, std::move(p_oValue));
}
void TXList::SetObjectForId(int p_iId, std::shared_ptr<TObject> p_oValue) {
    SetObjectByIndex(GetIndexById(p_iId), std::move(p_oValue));
}
void TXList::SetObjectForKey(const std::string& p_sKey, std::shared_ptr<TObject> p_oValue) {
    SetObjectByIndex(IndexOf(p_sKey), std::move(p_oValue));
}
TObject* TXList::GetObjectByIndex(int p_iIndex) const {
    const TXObject* record = recordAt(p_iIndex);
    return record ? record->m_oObject.get() : nullptr;
}
TObject* TXList::GetObjectById(int p_iId) const {
    return GetObjectByIndex(GetIndexById(p_iId));
}
TObject* TXList::GetObjectByKey(const std::string& p_sKey) const {
    return GetObjectByIndex(IndexOf(p_sKey));
}

// --- lookups ------------------------------------------------------------------------------------

TXObject* TXList::recordAt(int p_iIndex) const {
    if (p_iIndex < 0 || p_iIndex >= Count()) return nullptr;
    return m_SL[static_cast<std::size_t>(p_iIndex)].record.get();
}

int TXList::IndexOf(const std::string& p_sKey) const {
    const KeySlot* slot = slotOf(p_sKey);
    return slot ? slot->first : -1;
}

int TXList::GetIndexById(int p_iId) const {
    const auto hit = m_IdIndex.find(p_iId);
    return hit == m_IdIndex.end() ? -1 : hit->second.first;
}

std::string TXList::GetKeyByIndex(int p_iIndex) const {
    if (p_iIndex < 0 || p_iIndex >= Count()) return {};
    return m_SL[static_cast<std::size_t>(p_iIndex)].key;
}

int TXList::GetIdByIndex(int p_iIndex) const {
    return TextToInt(GetKeyByIndex(p_iIndex), 0);
}

// --- removing -----------------------------------------------------------------------------------

void TXList::Delete(int p_iIndex) {
    if (p_iIndex < 0 || p_iIndex >= Count()) return;
    // The record goes only after the list is consistent again: freeing its object may run code
    // that looks into this list.
    Entry gone = std::move(m_SL[static_cast<std::size_t>(p_iIndex)]);
    int id = 0;
    const bool decimal = decimalKey(gone.key, id);
    const std::string folded = decimal ? std::string() : foldKey(gone.key);
    if (KeySlot* slot = slotOf(gone.key)) {
        if (--slot->count == 0) {
            if (decimal)
                m_IdIndex.erase(id);
            else
                m_Index.erase(folded);
        } else if (slot->first == p_iIndex) {
            // The next entry with this key becomes the one that lookups find (decimal keys are
            // equal only as the same text).
            for (int j = p_iIndex + 1; j < Count(); ++j) {
                const std::string& key = m_SL[static_cast<std::size_t>(j)].key;
                if (decimal ? key == gone.key : foldKey(key) == folded) {
                    slot->first = j;
                    break;
                }
            }
        }
    }
    if (p_iIndex < Count() - 1) {
        for (auto& [key, slot] : m_Index)
            if (slot.first > p_iIndex) --slot.first;
        for (auto& [key, slot] : m_IdIndex)
            if (slot.first > p_iIndex) --slot.first;
    }
    m_SL.erase(m_SL.begin() + p_iIndex);
}

void TXList::Clear() {
    std::vector<Entry> gone = std::move(m_SL);
    m_SL.clear();
    m_Index.clear();
    m_IdIndex.clear();
}

// --- texts and files ----------------------------------------------------------------------------

std::string TXList::GetSqlInClause() const {
    std::string out;
    for (const Entry& e : m_SL) {
        if (!out.empty()) out += ',';
        out += e.key;
    }
    return out;
}

std::string TXList::ExportAsCsv(const std::string& sFilename) const {
    if (!IsDeveloperMachine()) return {};
    std::string text = std::string(kCsvHeader) + "\r\n";
    for (const Entry& e : m_SL) {
        const TXObject& r = *e.record;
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
    out.close();
    if (!out) return "Die Datei \"" + sFilename + "\" konnte nicht geschrieben werden.";
    return {};
}

}  // namespace vq
