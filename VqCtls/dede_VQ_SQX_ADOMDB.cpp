#include "dede_VQ_SQX_ADOMDB.h"

#include "cmod_TypCodes.h"
#include "cmod_date.h"
#include "cmod_string.h"
#include "sqlite_connection.h"

namespace vq {

namespace {
const char* const kClass = "TSQY_ADOMDB.";
std::string fn(const char* op) { return std::string(kClass) + op; }
const char* const kNotOpen = "Die Abfrage ist nicht geöffnet.";
const char* const kNoRow = "Kein aktueller Datensatz.";
}  // namespace

TSQY_ADOMDB::TSQY_ADOMDB(TAppLog* oApp) : TSQY(oApp) {
    SetProvider("Microsoft.Jet.OLEDB.4.0");
    SetDbType("ADOMDB");
}

TSQY_ADOMDB::~TSQY_ADOMDB() { DatabaseFini(); }

sqldrv::Connection* TSQY_ADOMDB::connection() const { return m_ADOC1; }

sqldrv::ResultSet* TSQY_ADOMDB::Query() { return m_ADOQ1.get(); }

std::string TSQY_ADOMDB::ConnectionString() {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";User ID=" + std::string() +
           ";Data Source=" + DbDatabaseFile() +
           ";Mode=Share Deny None;Extended Properties=\"\";Locale Identifier=1033;"
           "Jet OLEDB:System database=" +
           ";Jet OLEDB:Registry Path=\"\";Jet OLEDB:Database Password=\"\";Jet OLEDB:"
           "Engine Type=4;Jet OLEDB:Database Locking Mode=0;"
           "Jet OLEDB:Global Partial Bulk Ops=2;"
           "Jet OLEDB:Global Bulk Transactions=1;"
           "Jet OLEDB:New Database Password=\"\";"
           "Jet OLEDB:Create System Database=False;"
           "Jet OLEDB:Encrypt Database=False;"
           "Jet OLEDB:Don't Copy Locale on Compact=False;"
           "Jet OLEDB:Compact Without Replica Repair=False;"
           "Jet OLEDB:SFP=False";
}

bool TSQY_ADOMDB::Connected() { return m_ADOC1 && m_ADOC1->connected(); }

std::string TSQY_ADOMDB::CheckQuery(const std::string& sFunction) {
    if (m_ADOQ1) return {};
    return LogFormat("Pointer nicht gesetzt.", UnitName(), sFunction);
}

std::string TSQY_ADOMDB::guard(const std::string& sFunction) {
    return ReportError(CheckQuery(sFunction), "");
}

int TSQY_ADOMDB::RecordCount() {
    if (!guard(fn("RecordCount")).empty()) return 0;
    return m_bQueryOpen ? m_ADOQ1->recordCount() : 0;
}

bool TSQY_ADOMDB::Eof() {
    if (!guard(fn("EOF")).empty()) return true;
    return !m_bQueryOpen || m_ADOQ1->eof();
}

bool TSQY_ADOMDB::BOF() {
    if (!guard(fn("BOF")).empty()) return true;
    return !m_bQueryOpen || m_ADOQ1->bof();
}

bool TSQY_ADOMDB::Empty() {
    if (!guard(fn("Empty")).empty()) return true;
    return RecordCount() == 0;
}

std::string TSQY_ADOMDB::SQL() {
    if (!guard(fn("SQL")).empty()) return {};
    return m_sQuerySQL;
}

std::string TSQY_ADOMDB::DatabaseInit() {
    if (m_bConnectionCreated) return {};
    SetErrorText("Fehler beim Aufbau der Verbindung");
    m_ownConnection = std::make_unique<sqldrv::SqliteConnection>(DbDatabaseFile());
    m_ADOC1 = m_ownConnection.get();
    m_bConnectionCreated = true;
    SetErrorText("");
    std::string error = m_ADOC1->open();
    if (!error.empty()) return ReportError(error, fn("DatabaseInit"));
    m_ADOQ1 = std::make_unique<sqldrv::ResultSet>();
    m_bQueryOpen = false;
    return ErrorText();
}

std::string TSQY_ADOMDB::DatabaseFini() {
    FieldFini();
    if (m_ADOQ1) {
        m_ADOQ1.reset();
        m_bQueryOpen = false;
    }
    if (m_ADOC1) {
        m_ADOC1->close();
        m_ADOC1 = nullptr;
        m_ownConnection.reset();
    }
    m_bConnectionCreated = false;
    return {};
}

std::string TSQY_ADOMDB::ConnectionLink(sqldrv::Connection* oConnection) {
    SetErrorText("");
    m_ADOC1 = oConnection;
    m_bConnectionCreated = oConnection != nullptr;
    if (m_ADOC1 && !m_ADOC1->connected()) {
        std::string error = m_ADOC1->open();
        if (!error.empty()) ReportError(error, fn("ConnectionLink"));
    }
    return ErrorText();
}

std::string TSQY_ADOMDB::ConnectionUnLink() {
    if (m_ADOC1) m_ADOC1->close();
    return {};
}

std::string TSQY_ADOMDB::Execute(const std::string& p_sSQL) {
    SetErrorText("");
    std::string error = m_ADOC1 ? m_ADOC1->execute(p_sSQL) : std::string("Keine Verbindung.");
    if (!error.empty()) ReportError(error + " bei SQL:" + p_sSQL, fn("Execute"));
    return ErrorText();
}

std::string TSQY_ADOMDB::ExecuteScript(const std::string& p_sSQL) { return Execute(p_sSQL); }

std::string TSQY_ADOMDB::Truncate(const std::string& Tablename) {
    return Execute("DELETE FROM " + Tablename);
}

std::string TSQY_ADOMDB::QueryOpen(const std::string& p_sSQL) {
    std::string g = guard(fn("QueryOpen"));
    if (!g.empty()) return g;
    SetErrorText("");
    m_sQuerySQL = p_sSQL;
    *m_ADOQ1 = sqldrv::ResultSet();
    m_bQueryOpen = false;
    std::string error = m_ADOC1 ? m_ADOC1->query(p_sSQL, *m_ADOQ1) : std::string("Keine Verbindung.");
    if (!error.empty()) {
        ReportError(error + " bei SQL:" + p_sSQL, fn("QueryOpen"));
    } else {
        m_bQueryOpen = true;
    }
    return ErrorText();
}

std::string TSQY_ADOMDB::QueryClose() {
    if (m_ADOQ1) {
        *m_ADOQ1 = sqldrv::ResultSet();
        m_bQueryOpen = false;
    }
    return {};
}

// No query is ever linked to this provider, so there is nothing to activate.
std::string TSQY_ADOMDB::QueryActivate(const std::string& p_sSQL) {
    SetErrorText("");
    return ReportError("Keine Abfrage verknüpft. bei SQL:" + p_sSQL, fn("QueryActivate"));
}

std::string TSQY_ADOMDB::QueryDeActivate() { return QueryClose(); }

std::string TSQY_ADOMDB::EnableControls() { return guard(fn("EnableControls")); }
std::string TSQY_ADOMDB::DisableControls() { return guard(fn("DisableControls")); }

std::string TSQY_ADOMDB::cursorStep(const std::string& op, void (sqldrv::ResultSet::*step)()) {
    std::string g = guard(fn(op.c_str()));
    if (!g.empty()) return g;
    if (!m_bQueryOpen) return ReportError(kNotOpen, fn(op.c_str()));
    (m_ADOQ1.get()->*step)();
    return {};
}

std::string TSQY_ADOMDB::First() { return cursorStep("First", &sqldrv::ResultSet::first); }
std::string TSQY_ADOMDB::Last() { return cursorStep("Last", &sqldrv::ResultSet::last); }
std::string TSQY_ADOMDB::Next() { return cursorStep("Next", &sqldrv::ResultSet::next); }
std::string TSQY_ADOMDB::Prev() { return cursorStep("Prev", &sqldrv::ResultSet::prior); }
std::string TSQY_ADOMDB::Append() { return cursorStep("Append", &sqldrv::ResultSet::append); }
std::string TSQY_ADOMDB::Delete() {
    std::string g = guard(fn("Delete"));
    if (!g.empty()) return g;
    if (!m_bQueryOpen) return ReportError(kNotOpen, fn("Delete"));
    if (m_ADOQ1->recNo() < 0) return ReportError(kNoRow, fn("Delete"));
    m_ADOQ1->deleteRow();
    return {};
}

// Rows of the in-memory result are edited in place; there is no separate edit state to enter
// or leave, and nothing is written back to the database (the system writes with statements).
std::string TSQY_ADOMDB::Edit() { return guard(fn("Edit")); }
std::string TSQY_ADOMDB::Post() { return guard(fn("Post")); }
std::string TSQY_ADOMDB::ApplyUpdates() { return guard(fn("ApplyUpdates")); }

bool TSQY_ADOMDB::LocateI(const std::string& sFeld, int iWert) {
    SetLocated(false);
    if (!m_ADOQ1 || !m_bQueryOpen) return false;
    int col = m_ADOQ1->findColumn(sFeld);
    SetLocated(col >= 0 && m_ADOQ1->locate({col}, {Variant(iWert)}));
    return Located();
}

bool TSQY_ADOMDB::LocateS(const std::string& sFeld, const std::string& sWert) {
    SetLocated(false);
    if (!m_ADOQ1 || !m_bQueryOpen) return false;
    int col = m_ADOQ1->findColumn(sFeld);
    SetLocated(col >= 0 && m_ADOQ1->locate({col}, {Variant(sWert)}));
    return Located();
}

bool TSQY_ADOMDB::LocateX(const std::string& sFeld, const std::string& sWert) {
    SetLocated(false);
    int count = 0;
    while (count < 1000 && !GetTokenLeadSep(sWert, count + 1).empty()) ++count;
    std::vector<Variant> values;
    switch (count) {
        case 1: values = {Variant(sWert)}; break;
        case 2: values = {Variant(GetTokenLeadSep(sWert, 1)), Variant(GetTokenLeadSep(sWert, 2))}; break;
        case 3:
            values = {Variant(TextToInt(GetTokenLeadSep(sWert, 1), 0)),
                      Variant(GetTokenLeadSep(sWert, 2)),
                      Variant(TextToInt(GetTokenLeadSep(sWert, 3), 0))};
            break;
        default: return false;
    }
    if (!m_ADOQ1 || !m_bQueryOpen) return false;
    std::vector<int> cols;
    for (const auto& name : SplitToList(";", sFeld, 0)) cols.push_back(m_ADOQ1->findColumn(Trim(name)));
    if (cols.size() != values.size()) return false;
    for (int c : cols)
        if (c < 0) return false;
    SetLocated(m_ADOQ1->locate(cols, values));
    return Located();
}

// --- catalogue --------------------------------------------------------------------------------

void TSQY_ADOMDB::TableInit() {
    if (!m_SLTables) m_SLTables = std::make_unique<std::vector<std::string>>();
    m_SLTables->clear();
    if (!m_ADOC1) return;
    std::string error = m_ADOC1->tableNames(*m_SLTables);
    if (!error.empty()) ReportError(error, fn("TableInit"));
}

void TSQY_ADOMDB::TableFini() { m_SLTables.reset(); }

int TSQY_ADOMDB::TableCount() { return m_SLTables ? static_cast<int>(m_SLTables->size()) : 0; }

std::string TSQY_ADOMDB::TableName(int Index) {
    if (!m_SLTables || Index < 1 || Index > TableCount()) return {};
    return (*m_SLTables)[static_cast<std::size_t>(Index - 1)];
}

// A missing table leaves the catalogue closed; the failure is reported as the call's error.
void TSQY_ADOMDB::FieldInit(const std::string& sName) {
    FieldFini();
    auto table = std::make_unique<CatalogueTable>();
    table->name = sName;
    std::string error = m_ADOC1 ? m_ADOC1->columns(sName, table->columns)
                                : std::string("Keine Verbindung.");
    if (!error.empty()) {
        ReportError(error, fn("FieldInit"));
        return;
    }
    m_SLFields = std::make_unique<std::vector<std::string>>();
    for (const auto& c : table->columns) m_SLFields->push_back(c.name);
    m_ADOT1 = std::move(table);
    loadIndexes();
}

void TSQY_ADOMDB::loadIndexes() {
    if (!m_ADOT1 || !m_ADOC1) return;
    m_ADOT1->indexes.clear();
    std::string error = m_ADOC1->indexes(m_ADOT1->name, m_ADOT1->indexes);
    if (!error.empty()) ReportError(error, fn("IndexInit"));
}

void TSQY_ADOMDB::FieldFini() {
    if (!m_SLFields) return;
    m_SLFields.reset();
    m_ADOT1.reset();
}

int TSQY_ADOMDB::FieldCount() { return m_SLFields ? static_cast<int>(m_SLFields->size()) : 0; }

std::string TSQY_ADOMDB::FieldName(int Index) {
    if (!m_SLFields || Index < 1 || Index > FieldCount()) return {};
    return (*m_SLFields)[static_cast<std::size_t>(Index - 1)];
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

int TSQY_ADOMDB::IndexCount() { return m_ADOT1 ? static_cast<int>(m_ADOT1->indexes.size()) : 0; }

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

std::string TSQY_ADOMDB::IndexCreate(const std::string& sIndexDef) {
    if (!m_ADOT1) return {};
    const std::string kind = GetTokenLeadSep(sIndexDef, 1);
    std::string error;
    if (kind == "P") {
        for (int i = 1; i <= IndexCount(); ++i)
            if (GetTokenLeadSep(IndexInfo(i), 1) == "P") return {};
        error = Execute("ALTER TABLE " + GetTokenLeadSep(sIndexDef, 2) + " ADD Primary Key (" +
                        GetTokenLeadSep(sIndexDef, 4) + ")");
    } else if (kind == "I" || kind == "U") {
        const std::string create = kind == "U" ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
        const std::string name = GetTokenLeadSep(sIndexDef, 3);
        std::string found;
        for (int i = 1; i <= IndexCount() && found.empty(); ++i)
            if (GetTokenLeadSep(IndexInfo(i), 3) == name) found = IndexInfo(i);
        if (!found.empty()) {
            if (GetTokenLeadSep(found, 1) == kind) return {};
            const std::string table = GetTokenLeadSep(found, 2);
            Execute("DROP INDEX " + name + " ON " + table);
            error = Execute(create + name + " ON " + table + " (" + GetTokenLeadSep(found, 4) +
                            " ASC)");
        } else {
            error = Execute(create + name + " ON " + GetTokenLeadSep(sIndexDef, 2) + " (" +
                            GetTokenLeadSep(sIndexDef, 4) + " ASC)");
        }
    } else {
        return {};
    }
    loadIndexes();
    return ReportError(error, fn("IndexCreate"));
}

// --- fields -----------------------------------------------------------------------------------

std::string TSQY_ADOMDB::readColumn(const std::string& Variable, Variant& out) {
    if (!m_bQueryOpen) return kNotOpen;
    int col = m_ADOQ1->findColumn(Variable);
    if (col < 0) return "Feld \"" + Variable + "\" nicht gefunden.";
    if (m_ADOQ1->recNo() < 0 || m_ADOQ1->eof()) return kNoRow;
    out = m_ADOQ1->value(col);
    return {};
}

std::string TSQY_ADOMDB::gS(const std::string& Variable, const std::string& sWert) {
    if (!guard(fn("gS")).empty()) return sWert;
    Variant v;
    std::string error = readColumn(Variable, v);
    if (!error.empty()) {
        ReportError(error, fn("gS"));
        return sWert;
    }
    return VarToTextDef(v, sWert);
}

int TSQY_ADOMDB::gI(const std::string& Variable, int iWert) {
    std::string text = gS(Variable, "");
    if (ErrorText().empty() && !text.empty()) return TextToInt(text, 0);
    return iWert;
}

double TSQY_ADOMDB::gR(const std::string& Variable, double rWert) {
    std::string text = gS(Variable, "");
    double r = 0;
    if (ErrorText().empty() && !text.empty() && TryTextToFloat(text, r)) return r;
    return rWert;
}

TDateTime TSQY_ADOMDB::gD(const std::string& Variable, TDateTime dWert) {
    std::string text = gS(Variable, "");
    if (ErrorText().empty() && !text.empty()) return TextToDateTimeMasked(text);
    return dWert;
}

std::string TSQY_ADOMDB::gZ(const std::string& Variable, const std::string& zWert) {
    std::string text = gS(Variable, zWert);
    if (ErrorText().empty()) return DateToStamp(TextToDateTimeMasked(text));
    return text;
}

bool TSQY_ADOMDB::gB(const std::string& Variable, bool bWert) {
    if (!guard(fn("gB")).empty()) return bWert;
    Variant v;
    if (!readColumn(Variable, v).empty()) return bWert;
    return v.isNull() ? false : v.asBoolean();
}

std::string TSQY_ADOMDB::writeColumn(const std::string& Variable, const Variant& v,
                                     const std::string& op) {
    std::string g = guard(fn(op.c_str()));
    if (!g.empty()) return g;
    std::string error;
    if (!m_bQueryOpen) {
        error = kNotOpen;
    } else {
        int col = m_ADOQ1->findColumn(Variable);
        if (col < 0)
            error = "Feld nicht gefunden.";
        else if (!m_ADOQ1->setValue(col, v))
            error = kNoRow;
    }
    if (error.empty()) return {};
    return ReportError(error + " bei Feld:" + Variable, fn(op.c_str()));
}

std::string TSQY_ADOMDB::sS(const std::string& Variable, const std::string& sWert) {
    return writeColumn(Variable, sWert.empty() ? Variant::null() : Variant(sWert), "sS");
}
std::string TSQY_ADOMDB::sI(const std::string& Variable, int iWert) {
    return writeColumn(Variable, Variant(iWert), "sI");
}
std::string TSQY_ADOMDB::sB(const std::string& Variable, bool bWert) {
    return writeColumn(Variable, Variant(bWert), "sB");
}
std::string TSQY_ADOMDB::sR(const std::string& Variable, double rWert) {
    return writeColumn(Variable, Variant(rWert), "sR");
}
std::string TSQY_ADOMDB::sD(const std::string& Variable, TDateTime dWert) {
    return writeColumn(Variable, IsDateSet(dWert) ? Variant::fromDateTime(dWert) : Variant::null(),
                       "sD");
}
std::string TSQY_ADOMDB::sZ(const std::string& Variable, const std::string& zWert) {
    return writeColumn(Variable, Variant(zWert), "sZ");
}

bool TSQY_ADOMDB::bGetFieldValue(const std::string& Field) { return gB(Field, false); }
std::string TSQY_ADOMDB::bSetFieldValue(const std::string& Field, bool bValue) {
    return sB(Field, bValue);
}

// --- literals and fragments -------------------------------------------------------------------

std::string TSQY_ADOMDB::vS(const std::string& sWert) { return "'" + ReplaceAll(sWert, "'", "''") + "'"; }
std::string TSQY_ADOMDB::vI(long long iWert) { return std::to_string(iWert); }
std::string TSQY_ADOMDB::vB(bool bWert) { return bWert ? "TRUE" : "FALSE"; }
std::string TSQY_ADOMDB::vR(double rWert) { return FloatToText(false, rWert); }
std::string TSQY_ADOMDB::vD(TDateTime dWert) {
    if (dWert <= kNoDateBound) return "NULL";
    return StampToJetLiteral(DateToStamp(dWert));
}

std::string TSQY_ADOMDB::tS_Length(int iLen) { return "TEXT(" + std::to_string(iLen) + ")"; }

std::string TSQY_ADOMDB::fUpperWithParam(const std::string& VarName) {
    return "UCASE(" + Trim(VarName) + ")";
}
std::string TSQY_ADOMDB::fBooleanQuery(const std::string& VarName) { return Trim(VarName); }

std::string TSQY_ADOMDB::fConCat(const std::string& s1, const std::string& s2,
                                 const std::string& s3, const std::string& s4,
                                 const std::string& s5, const std::string& s6) {
    std::string out = "(" + s1 + " & " + s2;
    for (const std::string* s : {&s3, &s4, &s5, &s6})
        if (!s->empty()) out += " & " + *s;
    return out + ")";
}

}  // namespace vq
