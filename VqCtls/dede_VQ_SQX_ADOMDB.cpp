#include "dede_VQ_SQX_ADOMDB.h"

#include "cmod_TypCodes.h"
#include "cmod_date.h"
#include "cmod_string.h"
#include "sqlite_connection.h"

namespace vq {

TSQY_ADOMDB::TSQY_ADOMDB(TAppLog* oApp) : TSQY_Common(oApp, "TSQY_ADOMDB") {
    SetProvider("Microsoft.Jet.OLEDB.4.0");
    SetDbType("ADOMDB");
}

TSQY_ADOMDB::~TSQY_ADOMDB() {
    DatabaseFini();
}

std::unique_ptr<sqldrv::Connection> TSQY_ADOMDB::CreateConnection() {
    return std::make_unique<sqldrv::SqliteConnection>(DbDatabaseFile());
}

std::string TSQY_ADOMDB::Truncate(const std::string& Tablename) {
    return Execute("DELETE FROM " + Tablename);
}

// --- catalogue --------------------------------------------------------------------------------

// A missing table leaves the catalogue closed; the failure is reported as the call's error.
void TSQY_ADOMDB::FieldInit(const std::string& sName) {
    FieldFini();
    auto table = std::make_unique<CatalogueTable>();
    table->name = sName;
    std::string error = Connection() ? Connection()->columns(sName, table->columns)
                                     : std::string("Keine Verbindung.");
    if (!error.empty()) {
        ReportError(error, Fn("FieldInit"));
        return;
    }
    m_SLFields = std::make_unique<std::vector<std::string>>();
    for (const auto& c : table->columns) m_SLFields->push_back(c.name);
    m_ADOT1 = std::move(table);
    loadIndexes();
}

void TSQY_ADOMDB::loadIndexes() {
    if (!m_ADOT1 || !Connection()) return;
    m_ADOT1->indexes.clear();
    std::string error = Connection()->indexes(m_ADOT1->name, m_ADOT1->indexes);
    if (!error.empty()) ReportError(error, Fn("IndexInit"));
}

void TSQY_ADOMDB::FieldFini() {
    if (!m_SLFields) return;
    m_SLFields.reset();
    m_ADOT1.reset();
}

std::string TSQY_ADOMDB::FieldDef(int Index) {
    const sqldrv::Column* c = Field(FieldName(Index));
    if (!c) return {};
    int dataType = FieldTypeToDataType(c->type);
    std::string size = dataType == kDtStr ? std::to_string(c->size) : "0";
    return "~" + c->name + "~" + DataTypeLetter(dataType) + "~" + size + "~";
}

const sqldrv::Column* TSQY_ADOMDB::Field(const std::string& sName) {
    if (!m_ADOT1 || sName.empty()) return nullptr;
    for (const auto& c : m_ADOT1->columns)
        if (SameText(c.name, sName)) return &c;
    return nullptr;
}

void TSQY_ADOMDB::IndexInit(const std::string& sName) {
    if (!m_ADOT1) FieldInit(sName);
}

void TSQY_ADOMDB::IndexFini() {
    if (m_ADOT1) FieldFini();
}

int TSQY_ADOMDB::IndexCount() {
    return m_ADOT1 ? static_cast<int>(m_ADOT1->indexes.size()) : 0;
}

std::string TSQY_ADOMDB::IndexInfo(int Index) {
    if (!m_ADOT1 || Index < 1 || Index > IndexCount()) return {};
    const auto& ix = m_ADOT1->indexes[static_cast<std::size_t>(Index - 1)];
    std::string kind = ix.primary ? "P" : ix.unique ? "U" : "I";
    return "~" + kind + "~" + m_ADOT1->name + "~" + ix.name + "~" + ix.columns + "~";
}

std::string TSQY_ADOMDB::IndexText(int Index) {
    if (!m_ADOT1 || Index < 1 || Index > IndexCount()) return {};
    const auto& ix = m_ADOT1->indexes[static_cast<std::size_t>(Index - 1)];
    return std::string("CREATE ") + (ix.unique ? "UNIQUE " : "") + "INDEX [" + ix.name + "] ON [" +
           m_ADOT1->name + "] (" + ix.columns + ")";
}

// --- literals and fragments -------------------------------------------------------------------

std::string TSQY_ADOMDB::vS(const std::string& sWert) {
    return "'" + ReplaceAll(sWert, "'", "''") + "'";
}
std::string TSQY_ADOMDB::vI(long long iWert) {
    return std::to_string(iWert);
}
std::string TSQY_ADOMDB::vB(bool bWert) {
    return bWert ? "TRUE" : "FALSE";
}
std::string TSQY_ADOMDB::vR(double rWert) {
    return FloatToText(false, rWert);
}
std::string TSQY_ADOMDB::vD(TDateTime dWert) {
    if (dWert <= kNoDateBound) return "NULL";
    return StampToJetLiteral(DateToStamp(dWert));
}

std::string TSQY_ADOMDB::tS_Length(int iLen) {
    return "TEXT(" + std::to_string(iLen) + ")";
}

std::string TSQY_ADOMDB::fUpperWithParam(const std::string& VarName) {
    return "UCASE(" + Trim(VarName) + ")";
}
std::string TSQY_ADOMDB::fBooleanQuery(const std::string& VarName) {
    return Trim(VarName);
}

std::string TSQY_ADOMDB::fConCat(const std::string& s1, const std::string& s2,
                                 const std::string& s3, const std::string& s4,
                                 const std::string& s5, const std::string& s6) {
    std::string out = "(" + s1 + " & " + s2;
    for (const std::string* s : {&s3, &s4, &s5, &s6})
        if (!s->empty()) out += " & " + *s;
    return out + ")";
}

}  // namespace vq
