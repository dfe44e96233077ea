/*
 * Gives a table's column list fast lookups, builds UPDATE and INSERT statements for one record
 * from literals made by a TSQX provider, and fills a list from one SELECT. A TVQTableClass keeps
 * the columns in order and numbers them from 1. Every record and list method names a column by
 * that number. LoadRecords opens the query through CreateListSQL, makes a record for each row,
 * fills it through a TVQRowReader and closes the query. The reader reads cells straight from the
 * provider's result and falls back to the provider's typed getters. Write errors are shown as a
 * warning with the statement, and the method returns 0 or the error text.
 */
#include "dede_VQ_odv.h"

#include <algorithm>
#include <optional>

#include "Utf8.h"
#include "cmod_TypCodes.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "cprg_VQ_SQX.h"
#include "notifier.h"
#include "sql_driver.h"

namespace vq {

namespace {

// Columns per UPDATE statement of UpdateTableRaw, and the most statements it builds.
constexpr int kRawChunk = 120;
// Together they cap UpdateTableRaw at 120 000 columns; for example 250 columns make three
// statements, for columns 1–120, 121–240 and 241–250.
constexpr int kRawMaxChunks = 1000;

// The value kind of a type code through the display-format list (memo counts as text).
int kindOfType(const std::string& type) {
    return FormatDataType(FormatCodeIndex(Trim(type)));
}

// The table prefix: the first "_"-separated part of the table name, upper case.
std::string tablePrefix(const std::string& table) {
    // For example "kd_adresse" gives "KD". The key and stamp columns are then named from it as
    // KD_ID, KD_Standkorr and KD_KrzKorr.
    return UpperCase(GetToken(table, 1, '_'));
}

std::string sqlErrorText(const std::string& sql, const std::string& error) {
    // The statement in quotes, a CR LF, then the engine's message. UpdateTableRaw returns this
    // same text instead of showing it.
    return "SQL-Fehler(\"" + sql + "\"):\r\n" + error;
}

void showSqlError(const std::string& sql, const std::string& error) {
    os::notifier().warning("", sqlErrorText(sql, error));
}

// A text literal cut to the column's size when the column has one.
std::string textLiteral(TSQX& sqx, const std::string& value, int size) {
    // A size of 0 or less means the column has no usable size, for example a size text that did
    // not convert, so the whole text is written through vS.
    return size > 0 ? sqx.vX(value, size) : sqx.vS(value);
}

std::unique_ptr<TVQList> createBaseList(const std::string& p_sDbTyp) {
    return std::make_unique<TVQList>(p_sDbTyp);
}
std::unique_ptr<TVQRecord> createBaseRecord() {
    return std::make_unique<TVQRecord>();
}

}  // namespace

// --- class side -------------------------------------------------------------------------------

TVQTableClass::TVQTableClass(std::string objectName, std::vector<TVQColumn> columns)
    : m_sObjectName(std::move(objectName)) {
    // The order of steps matters: name and kind read c.dbName and c.type before they are moved
    // out. The upper-cased name is used for lookups, and dbName keeps its spelling for finding the
    // result column.
    m_Columns.reserve(columns.size());
    for (auto& c : columns) {
        Column col;
        col.name = UpperCase(c.dbName);
        col.kind = kindOfType(c.type);
        col.dbName = std::move(c.dbName);
        col.type = std::move(c.type);
        col.size = std::move(c.size);
        m_Columns.push_back(std::move(col));
    }
}

// Returns a 1-based number, or 0 when the trimmed name matches no column; the comparison ignores
// case. With duplicate names the first column wins.
int TVQTableClass::ClassGetVarIndex(const std::string& sName) const {
    const std::string name = Trim(sName);
    for (std::size_t i = 0; i < m_Columns.size(); ++i)
        if (utf8::equalsNoCase(m_Columns[i].name, name)) return static_cast<int>(i) + 1;
    return 0;
}

std::string TVQTableClass::ClassGetNamByNr(int Nr) const {
    // Numbers are 1-based, so Nr 1 reads m_Columns[0]; a number that valid rejects gives an empty
    // text.
    return valid(Nr) ? m_Columns[static_cast<std::size_t>(Nr - 1)].name : std::string();
}
std::string TVQTableClass::ClassGetTypByNr(int Nr) const {
    return valid(Nr) ? m_Columns[static_cast<std::size_t>(Nr - 1)].type : std::string();
}
std::string TVQTableClass::ClassGetSizByNr(int Nr) const {
    return valid(Nr) ? m_Columns[static_cast<std::size_t>(Nr - 1)].size : std::string();
}

const std::string& TVQTableClass::DbNameByNr(int Nr) const {
    // A reference is returned, so a rejected number must refer to a string that outlives the call:
    // the function-local static empty one.
    static const std::string none;
    return valid(Nr) ? m_Columns[static_cast<std::size_t>(Nr - 1)].dbName : none;
}

int TVQTableClass::KindByNr(int Nr) const {
    return valid(Nr) ? m_Columns[static_cast<std::size_t>(Nr - 1)].kind : 0;
}

std::unique_ptr<TStringList> TVQTableClass::ClassGetSLNam() const {
    // A class without columns gives nullptr rather than an empty list, so callers must check
    // before use.
    if (m_Columns.empty()) return nullptr;
    auto list = std::make_unique<TStringList>();
    for (const auto& c : m_Columns) list->push_back(c.name);
    return list;
}

std::unique_ptr<TStringList> TVQTableClass::ClassGetSLTyp() const {
    if (m_Columns.empty()) return nullptr;
    auto list = std::make_unique<TStringList>();
    for (const auto& c : m_Columns) list->push_back(c.type);
    return list;
}

std::unique_ptr<TStringList> TVQTableClass::ClassGetSLSiz() const {
    if (m_Columns.empty()) return nullptr;
    auto list = std::make_unique<TStringList>();
    for (const auto& c : m_Columns) list->push_back(c.size);
    return list;
}

// Each column adds its name, a comma, its type letter and a semicolon; text columns put their size
// before the semicolon. For example a text column NAME of size 40 gives "NAME," followed by the
// letter, then "40;".
std::string TVQTableClass::ClassGetMemVars() const {
    std::string out;
    for (const auto& c : m_Columns) {
        const int type = DataTypeIndex(c.type);
        out += c.name + "," + DataTypeLetter(type);
        if (type == kDtStr) out += c.size;
        out += ";";
    }
    return out;
}

TVQRecordClass::TVQRecordClass(const TVQListClass& listClass, Factory create)
    : TVQTableClass(&listClass), m_ListClass(listClass), m_Create(create) {}

// --- record -----------------------------------------------------------------------------------

const TVQRecordClass& TVQRecord::Class() {
    // Built once, on the first call, and shared by every base record; the record class refers to
    // the base list class.
    static const TVQRecordClass cls(TVQList::Class(), &createBaseRecord);
    return cls;
}

int TVQRecord::GetVarSize(int Index) const {
    // The size is stored as text; 0 is the fallback passed to TextToInt.
    return TextToInt(ClassType().ClassGetSizByNr(Index), 0);
}

// Only names of the form VQM_<control code>_<field> map to a field. For "VQM_<code>_KD_NAME" the
// search for "_" starts at index 4, past "VQM_", and stops after the code, so KD_NAME is looked
// up.
int TVQRecord::GetVarIndexMask(const std::string& Name) const {
    const std::string name = UpperCase(Name);
    if (StrLeft(name, 4) != "VQM_") return 0;
    if (ControlCodeIndex(GetToken(name, 2, '_')) <= 0) return 0;
    // The field part: everything after the second "_".
    const std::size_t second = name.find('_', 4);
    if (second == std::string::npos) return 0;
    return ClassGetVarIndex(name.substr(second + 1));
}

// Copies each value by this record's column types, number by number, so oRec needs the same column
// layout. Columns of an unknown type keep their value.
void TVQRecord::CloneFromRecord(const TVQRecord& oRec) {
    for (int i = 1; i <= GetVarCount(); ++i) {
        switch (DataTypeIndex(GetVarType(i))) {
            case kDtInt:
                SetVarWertI(i, oRec.GetVarWertI(i));
                break;
            case kDtStr:
            case kDtMem:
                SetVarWertS(i, oRec.GetVarWertS(i));
                break;
            case kDtFlt:
                SetVarWertR(i, oRec.GetVarWertR(i));
                break;
            case kDtDat:
                SetVarWertD(i, oRec.GetVarWertD(i));
                break;
            case kDtChk:
                SetVarWertB(i, oRec.GetVarWertB(i));
                break;
            default:
                break;
        }
    }
}

std::string TVQRecord::ValueLiteral(int Index, TSQX& p_SQX) const {
    switch (DataTypeIndex(GetVarType(Index))) {
        case kDtInt:
            return std::to_string(GetVarWertI(Index));
        case kDtStr:
            return textLiteral(p_SQX, GetVarWertS(Index), GetVarSize(Index));
        case kDtMem:
            return p_SQX.vS(GetVarWertS(Index));
        // An amount without a value (an emptied amount field carries the no-value mark) is
        // written as no value, not as a huge number.
        case kDtFlt:
            return IsNoValue(GetVarWertR(Index)) ? std::string("NULL")
                                                 : p_SQX.vR(GetVarWertR(Index));
        case kDtDat:
            return p_SQX.vD(GetVarWertD(Index));
        case kDtChk:
            return p_SQX.vB(GetVarWertB(Index));
        // A column of an unknown type keeps its place in the statement but writes nothing.
        default:
            return "NULL";
    }
}

// Writes the named columns, then the change stamps, to the row with the key p_iID. For table
// "kd_adresse" and SLVars {"KD_NAME"} this builds "UPDATE kd_adresse SET
// KD_NAME=<literal>,KD_Standkorr=<now>,KD_KrzKorr=<user> WHERE KD_ID=<id>". The trimmed entry text
// is used as the column name.
int TVQRecord::UpdateTable(const std::string& p_sTableName, TSQX& p_SQX, const std::string& p_sUser,
                           int p_iID, const TStringList& SLVars) {
    const std::string P = tablePrefix(p_sTableName);
    std::string sql = "UPDATE " + p_sTableName + " SET";
    bool first = true;
    for (const std::string& entry : SLVars) {
        // Only ordinary columns may be named: key, permanent id, stamps and running number
        // are the record's own business.
        const int index = GetVarIndex(entry);
        if (index <= 0 || ColumnRole(GetVarName(index)) != kRoleNone) continue;
        sql += (first ? " " : ",") + Trim(entry) + "=" + ValueLiteral(index, p_SQX);
        first = false;
    }
    const int userIndex = GetVarIndex(P + "_KrzKorr");
    // The user stamp is cut to the size of the _KrzKorr column when the record has that column;
    // otherwise it is written uncut.
    const int userSize = userIndex > 0 ? GetVarSize(userIndex) : 0;
    // With no column to write the stamps follow SET directly.
    sql += (first ? " " : ",") + P + "_Standkorr=" + p_SQX.vD(Now()) + "," + P +
           "_KrzKorr=" + textLiteral(p_SQX, p_sUser, userSize) + " WHERE " + P +
           "_ID=" + std::to_string(p_iID);
    const std::string error = p_SQX.Execute(sql);
    if (!error.empty()) {
        showSqlError(sql, error);
        return 0;
    }
    return p_iID;
}

std::string TVQRecord::UpdateTableRaw(const std::string& p_sTableName, const std::string& p_sIdVar,
                                      int p_iID, TSQX& p_SQX) {
    const int count = GetVarCount();
    // A record without columns gets this fixed text and no statement runs.
    if (count <= 0) return "Fehler beim Update des Satzes";
    std::string result;
    for (int chunk = 1; chunk <= kRawMaxChunks; ++chunk) {
        const int from = (chunk - 1) * kRawChunk + 1;
        if (from > count) break;
        const int to = std::min(from + kRawChunk - 1, count);
        std::string sql = "UPDATE " + p_sTableName + " SET";
        for (int i = from; i <= to; ++i)
            sql += (i == from ? " " : ",") + GetVarName(i) + "=" + ValueLiteral(i, p_SQX);
        sql += " WHERE " + p_sIdVar + "=" + std::to_string(p_iID);
        const std::string error = p_SQX.Execute(sql);
        // Later chunks still run after a failed one, and result keeps the text of the last failing
        // statement only.
        if (!error.empty()) result = sqlErrorText(sql, error);
    }
    return result;
}

// Takes the new key as the table's highest _ID plus one, so a maximum of 41 gives 42. An open
// query that returns no row leaves the maximum at 0, and the key becomes 1. Returns the new key,
// or 0 after showing an error.
int TVQRecord::InsertIntoTable(const std::string& p_sTableName, TSQX& p_SQX,
                               const std::string& p_sUser, const TStringList* SLExclude,
                               bool bNoAutoLfd) {
    const std::string P = tablePrefix(p_sTableName);
    const std::string maxSql = "SELECT max(" + P + "_ID) AS maxy FROM " + p_sTableName;
    std::string error = p_SQX.QueryOpen(maxSql);
    if (!error.empty()) {
        showSqlError(maxSql, error);
        return 0;
    }
    int maximum = 0;
    if (!p_SQX.Eof()) {
        maximum = p_SQX.gI("maxy");
        error = p_SQX.ErrorText();
    }
    // The query is closed before the insert runs and before the read error is checked, so it does
    // not stay open on either path.
    p_SQX.QueryClose();
    // A maximum that could not be read must not become a key.
    if (!error.empty()) {
        showSqlError(maxSql, error);
        return 0;
    }
    const int newKey = maximum + 1;

    std::string names = "INSERT INTO " + p_sTableName + " ";
    std::string values = ") VALUES ";
    bool first = true;
    for (int j = 1; j <= GetVarCount(); ++j) {
        const std::string name = GetVarName(j);
        if (SLExclude) {
            bool excluded = false;
            for (const std::string& x : *SLExclude)
                if (SameText(x, name)) excluded = true;
            if (excluded) continue;
        }
        // The first column that is not excluded opens both parts with "(". For example names
        // becomes "INSERT INTO t (A,B" and values becomes ") VALUES (1,'x'". The closing ")" then
        // completes the statement.
        const char* sep = first ? "(" : ",";
        first = false;
        names += sep + name;
        values += sep;
        switch (ColumnRole(name)) {
            case kRoleKey:
                values += std::to_string(newKey);
                break;
            case kRolePermKey:
                // Each insert gets a fresh GUID text, cut to the column's size.
                values += textLiteral(p_SQX, NewGuidText(), GetVarSize(j));
                break;
            case kRoleChangeTime:
                values += p_SQX.vD(Now());
                break;
            case kRoleChangeUser:
                values += textLiteral(p_SQX, p_sUser, GetVarSize(j));
                break;
            case kRoleRunningNumber:
                // By default the running number equals the new key; with bNoAutoLfd the record's
                // own value is kept.
                values += std::to_string(bNoAutoLfd ? GetVarWertI(j) : newKey);
                break;
            default:
                values += ValueLiteral(j, p_SQX);
                break;
        }
    }
    const std::string sql = names + values + ")";
    error = p_SQX.Execute(sql);
    if (!error.empty()) {
        showSqlError(sql, error);
        return 0;
    }
    return newKey;
}

// Writes every column with its own value, with no key, stamp or exclusion handling. It returns 0
// on success and on failure alike, and only shows the error.
int TVQRecord::InsertIntoTableRaw(const std::string& p_sTableName, TSQX& p_SQX) {
    std::string names, values;
    for (int j = 1; j <= GetVarCount(); ++j) {
        names += (j == 1 ? "" : ",") + GetVarName(j);
        values += (j == 1 ? "" : ",") + ValueLiteral(j, p_SQX);
    }
    const std::string sql =
        "INSERT INTO " + p_sTableName + " (" + names + ") VALUES (" + values + ")";
    const std::string error = p_SQX.Execute(sql);
    if (!error.empty()) showSqlError(sql, error);
    return 0;
}

// --- list -------------------------------------------------------------------------------------

const TVQListClass& TVQList::Class() {
    static const TVQListClass cls("", {}, &createBaseList);
    return cls;
}

TVQList::TVQList(const std::string& p_sDbTyp) : m_sDbTyp(p_sDbTyp) {}

TVQList::~TVQList() = default;

std::string TVQList::GetSQL() const {
    return m_sSelect + " \r\n" + m_sWhere + " \r\n" + m_sOrder;
}

TVQRecord* TVQList::GetRecordByIndex(int Index) const {
    if (Index < 1 || Index > GetRecordCount()) return nullptr;
    return m_lSL[static_cast<std::size_t>(Index - 1)].second.get();
}

void TVQList::AddRecord(std::shared_ptr<TVQRecord> o) {
    if (!o) return;
    // The key is the list size after adding, as text: the third record gets "3". DeleteRecord does
    // not renumber keys, so a later add can repeat an existing key.
    m_lSL.emplace_back(std::to_string(m_lSL.size() + 1), std::move(o));
}

std::string TVQList::GetKeyByIndex(int Index) const {
    if (Index < 1 || Index > GetRecordCount()) return {};
    return m_lSL[static_cast<std::size_t>(Index - 1)].first;
}

void TVQList::ClearList() {
    m_lSL.clear();
}

void TVQList::DeleteRecord(int LfdNr) {
    if (LfdNr < 1 || LfdNr > GetRecordCount()) return;
    m_lSL.erase(m_lSL.begin() + (LfdNr - 1));
}

// The WHERE and ORDER texts are kept for GetSQL. The list is cleared only after the query opens,
// so a failed open keeps the old records. The query stays open for the caller.
std::string TVQList::CreateListSQL(TSQX& oSQX, const std::string& p_Where,
                                   const std::string& p_Order) {
    m_sWhere = p_Where;
    m_sOrder = p_Order;
    m_sSQL = m_sSelect + " \r\n" + p_Where + " \r\n" + p_Order;
    std::string error = oSQX.QueryOpen(m_sSQL);
    if (!error.empty()) return error;
    ClearList();
    return {};
}

// This base list builds nothing and always reports success.
std::string TVQList::CreateList(TSQX&, const std::string&, const std::string&, bool) {
    return {};
}

std::string TVQList::LoadRecords(TSQX& oSQX, const std::string& p_Where, const std::string& p_Order,
                                 bool bNurSQL, const TVQRecordClass& recordClass) {
    // Loading reads each row once, front to back: the rows may stream and need not stay. A
    // query left open for the caller (bNurSQL) is read whole.
    std::optional<sqldrv::StreamingScope> streaming;
    // The scope lives until the function returns, so it covers the open, every read and the close.
    if (!bNurSQL) streaming.emplace(sqldrv::StreamingScope::Rows::ReadOnce);
    std::string error = CreateListSQL(oSQX, p_Where, p_Order);
    // With bNurSQL the list has been emptied and the query is left open for the caller to read.
    if (!error.empty() || bNurSQL) return error;
    // (Not the record count, which would read all rows before the first is used.)
    if (!oSQX.Eof()) {
        // One reader serves all rows, so each column's position in the result is looked up once
        // and then reused.
        TVQRowReader reader(oSQX, recordClass);
        while (error.empty() && !oSQX.Eof()) {
            std::shared_ptr<TVQRecord> record = recordClass.Create();
            record->SetVqList(this);
            record->FillFromRow(reader);
            AddRecord(std::move(record));
            // A failed Next ends the loop, and the error then clears the list below.
            error = oSQX.Next();
        }
    }
    oSQX.QueryClose();
    // Rows that could not all be read fail the list, as a failed query does.
    if (!error.empty()) ClearList();
    return error;
}

// --- row reads --------------------------------------------------------------------------------

TVQRowReader::TVQRowReader(TSQX& sqx, const TVQTableClass& cls)
    : m_SQX(sqx),
      m_Class(cls),
      m_Result(sqx.Query()),
      m_Positions(static_cast<std::size_t>(cls.ClassGetVarCount()) + 1, -2) {}

// Caches the result position of column Nr on first use: -2 means not yet looked up, and a negative
// result means the column is absent. It returns nullptr when there is no result, Nr is out of
// range or the column is absent, which sends the callers to the component's getter.
const Variant* TVQRowReader::direct(int Nr) {
    if (!m_Result || Nr < 1 || Nr > m_Class.ClassGetVarCount()) return nullptr;
    int& pos = m_Positions[static_cast<std::size_t>(Nr)];
    if (pos == -2) pos = m_Result->findColumn(m_Class.DbNameByNr(Nr));
    if (pos < 0) return nullptr;
    return m_Result->cell(pos);
}

// Null reads as the component's default (0, "", false); a value of another type, a missing
// column or no current row go through the component, which converts or reports as it does.
int TVQRowReader::ReadI(int Nr) {
    const Variant* v = direct(Nr);
    if (v && v->kind() == Variant::Kind::Integer) return static_cast<int>(v->asInteger());
    if (v && v->isNull()) return 0;
    return m_SQX.gI(m_Class.DbNameByNr(Nr));
}

std::string TVQRowReader::ReadS(int Nr) {
    const Variant* v = direct(Nr);
    if (v && v->kind() == Variant::Kind::Text) return v->asText();
    if (v && v->isNull()) return {};
    return m_SQX.gS(m_Class.DbNameByNr(Nr));
}

double TVQRowReader::ReadR(int Nr) {
    // Goes through ReadBetrag, so integer, text and null cells convert the same way as for
    // amounts.
    return ReadBetrag(Nr).Wert();
}

TBetrag TVQRowReader::ReadBetrag(int Nr) {
    const Variant* v = direct(Nr);
    if (v && (v->kind() == Variant::Kind::Real || v->kind() == Variant::Kind::Integer ||
              v->kind() == Variant::Kind::Text || v->isNull()))
        return TBetrag::Aus(*v);
    return TBetrag(m_SQX.gR(m_Class.DbNameByNr(Nr)));
}

TDateTime TVQRowReader::ReadD(int Nr) {
    const Variant* v = direct(Nr);
    if (v && v->kind() == Variant::Kind::DateTime) return v->asDateTime();
    if (v && v->isNull()) return 0;
    return m_SQX.gD(m_Class.DbNameByNr(Nr));
}

bool TVQRowReader::ReadB(int Nr) {
    const Variant* v = direct(Nr);
    if (v && v->kind() == Variant::Kind::Boolean) return v->asBoolean();
    if (v && v->isNull()) return false;
    return m_SQX.gB(m_Class.DbNameByNr(Nr));
}

}  // namespace vq
