/*
 * Shows a record list in a table grid and acts on its rows. ZeigeGrid and ExecuteDx build the list
 * through the SQX object. In SQL mode the open result set is copied into the binder's own memory
 * table; in list mode each record is copied into MemData, field by field. The model is the
 * assigned DataSource, else the binder's own, and it is what the grid shows. The table's cursor
 * follows the grid's current row. The context menu stores and restores column layouts in ini
 * sections and exports the table. VqLoeschen and VqHochRunter change the database by SQL on the
 * current row. The binder owns the list it holds (m_oListe).
 */
#include "cprg_VQ_CxTab.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>
#include <algorithm>

#include "CxTabExport.h"
#include "CxTabModel.h"
#include "DateTime.h"
#include "TIniFile.h"
#include "cmod_date.h"
#include "cmod_fil.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "dede_VQ_odv.h"
#include "mem_table.h"
#include "notifier.h"
#include "sql_driver.h"
#include "system_info.h"

namespace vq {

namespace {

// Titles for ShowWarningText: the first for general errors, the second for errors that SQX
// statements answer.
const char* const kFehlerTitel = "Es ist ein Fehler aufgetreten:";
const char* const kDbFehlerTitel = "Fehler beim Datenbankzugriff:";

// A context menu entry; tag 0 marks a separator instead of an action.
struct MenuEntry {
    const char* caption;
    int tag;
};
// The tags, not the positions, pick the action in PopupMenuClick; they do not follow the caption
// order (XLSX is 8, text is 7).
const MenuEntry kMenu[] = {
    {"Standard-Spalten-Einstellungen", 1},  {"Spalten-Einstellungen beim Start", 2},
    {"Spalten-Einstellungen speichern", 3}, {"-", 0},
    {"Tabellen-Ausgabe im XLS-Format", 4},  {"Tabellen-Ausgabe im XLSX-Format", 8},
    {"Tabellen-Ausgabe im HTML-Format", 5}, {"Tabellen-Ausgabe im Text-Format", 7},
};

// The format's first "%s" replaced by the value; "%%" stands for "%".
std::string formatOne(const std::string& fmt, const std::string& value) {
    // Example: "A_ID=%s AND B LIKE '%%x'" with "7" gives "A_ID=7 AND B LIKE '%x'". A second "%s",
    // other "%" sequences and a trailing "%" are copied unchanged.
    std::string out;
    bool used = false;
    for (size_t i = 0; i < fmt.size(); ++i) {
        // A "%" at the very end has no follower and falls through to be copied as it is.
        if (fmt[i] == '%' && i + 1 < fmt.size()) {
            if (fmt[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            // Only the first "%s" or "%S" takes the value; any later one stays literal text.
            if (!used && (fmt[i + 1] == 's' || fmt[i + 1] == 'S')) {
                out += value;
                used = true;
                ++i;
                continue;
            }
        }
        out += fmt[i];
    }
    return out;
}

// The first "_"-part of a table name ("MSR_MasterRegeln" -> "MSR").
std::string tablePrefix(const std::string& table) { return GetToken(table, 1, '_'); }

// Writes the record's variable nr into column field of the row being appended, read as the
// column's type. Types not listed leave the field unset. A date at or below 0.0001 counts as empty
// and leaves the field null.
void setFromRecord(report::MemTable& t, int field, TFieldType type, const TVQRecord& rec,
                   int nr) {
    switch (type) {
        case TFieldType::ftString:
        case TFieldType::ftWideString:
        case TFieldType::ftMemo:
        case TFieldType::ftWideMemo:
            t.setField(field, Variant(rec.GetVarWertS(nr)));
            break;
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftWord:
            t.setField(field, Variant(rec.GetVarWertI(nr)));
            break;
        case TFieldType::ftBoolean:
            t.setField(field, Variant(rec.GetVarWertB(nr)));
            break;
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency:
            t.setField(field, Variant(rec.GetVarWertR(nr)));
            break;
        case TFieldType::ftDate:
        case TFieldType::ftTime:
        case TFieldType::ftDateTime: {
            const TDateTime d = rec.GetVarWertD(nr);
            if (d > 0.0001) t.setField(field, Variant::fromDateTime(d));
            break;
        }
        default:
            break;
    }
}

}  // namespace

// The binder has no Qt parent. It owns its fallback model and popup menu. Each menu action keeps
// its tag in its data and passes it to PopupMenuClick through the captured copy.
TCxTabVq::TCxTabVq(TComponent* AOwner) : QObject(nullptr), TComponent(AOwner) {
    m_oOwnModel = std::make_unique<TCxTabModel>();
    m_oPopupMenu = std::make_unique<QMenu>();
    m_oPopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    for (const MenuEntry& e : kMenu) {
        if (e.tag == 0) {
            m_oPopupMenu->addSeparator();
            continue;
        }
        QAction* a = m_oPopupMenu->addAction(QString::fromUtf8(e.caption));
        a->setData(e.tag);
        const int tag = e.tag;
        connect(a, &QAction::triggered, this, [this, tag] { PopupMenuClick(tag); });
    }
}

// The held record list belongs to the binder and is deleted here.
TCxTabVq::~TCxTabVq() {
    // The grid may outlive the binder: it must not keep showing the binder's own model.
    if (m_oCxGrid && m_oCxGrid->model() == m_oOwnModel.get()) m_oCxGrid->setModel(nullptr);
    delete m_oListe;
}

// In list mode the shown model switches to the table at once. In SQL mode the model keeps the
// query table, and the pointer is only kept for a later list fill.
void TCxTabVq::SetMemData(report::MemTable* t) {
    m_oMemData = t;
    if (m_oDataModus == dmListe) DataSource()->SetMemData(t);
}

// The assigned model when one is set, else the binder's own model.
TCxTabModel* TCxTabVq::DataSource() const {
    return m_oDataSource ? m_oDataSource.data() : m_oOwnModel.get();
}

// In list mode a model with no table yet is given MemData. A grid already bound is rebound so that
// it shows the new model.
void TCxTabVq::SetDataSource(TCxTabModel* m) {
    m_oDataSource = m;
    if (m_oDataModus == dmListe && m && !m->MemData()) m->SetMemData(m_oMemData);
    if (m_oCxGrid) SetCxGrid(m_oCxGrid);
}

// Can be called again for the same grid (SetDataSource does). Old connections are removed first,
// so signals never arrive twice.
void TCxTabVq::SetCxGrid(QTableView* grid) {
    // A different previous grid loses every connection it had to the binder.
    if (m_oCxGrid && m_oCxGrid != grid) m_oCxGrid->disconnect(this);
    m_oCxGrid = grid;
    if (!grid) return;
    TCxTabModel* model = DataSource();
    if (grid->model() != model) grid->setModel(model);
    // Unsorted until a column header is clicked (a header starts on its first column).
    grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    grid->setSortingEnabled(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->horizontalHeader()->setSectionsMovable(true);
    // Fixed row heights: the grid never measures rows it does not show.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->hide();
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Removes earlier connections from this grid and its selection model. The selection model may
    // be a new one after setModel.
    disconnect(grid, nullptr, this, nullptr);
    disconnect(grid->selectionModel(), nullptr, this, nullptr);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { CxGridPopup(p); });
    // The table's cursor follows the grid's current row, as a bound data set does.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) {
                report::MemTable* t = ShownTable();
                // BaseRow turns the view row, after sorting and filtering, into the table's row; a
                // negative answer leaves the cursor where it is.
                const int base = DataSource()->BaseRow(cur.row());
                if (t && base >= 0) t->moveTo(base);
            });
}

// Removing the list table or the SQX object clears the binder's pointer. The model is detached
// only when it is showing the removed table.
void TCxTabVq::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove) {
        if (AComponent == m_oMemData) {
            m_oMemData = nullptr;
            if (DataSource()->MemData() == AComponent) DataSource()->SetMemData(nullptr);
        }
        if (AComponent == m_oSQX) m_oSQX = nullptr;
    }
    TComponent::Notification(AComponent, Operation);
}

report::MemTable* TCxTabVq::ShownTable() const { return DataSource()->MemData(); }

bool TCxTabVq::CxGridPopup(const QPoint& MousePos) {
    QPoint global = MousePos;
    // The grid reports viewport coordinates; without a grid the point is used as given.
    if (m_oCxGrid) global = m_oCxGrid->viewport()->mapToGlobal(MousePos);
    m_oPopupMenu->popup(global);
    return true;
}

// Tag 3 stores the layout in the user file, filter included; unknown tags do nothing.
void TCxTabVq::PopupMenuClick(int Tag) {
    switch (Tag) {
        case 1:
            EinstellungenStandard();
            break;
        case 2:
            EinstellungenStandard2();
            break;
        case 3:
            EinstellungenSpeichern({}, false);
            break;
        case 4:
            ExportTable("xls");
            break;
        case 8:
            ExportTable("xlsx");
            break;
        case 5:
            ExportTable("html");
            break;
        case 7:
            ExportTable("txt");
            break;
        default:
            break;
    }
}

// ---- where clause ----

void TCxTabVq::SetWhereFilter(const std::string& Value) {
    // A format containing " LIKE " (any case) is the whole clause, and the value is not inserted.
    // Otherwise, for example, "ABC_ID=%s" with "12" gives "ABC_ID=12".
    m_sWhereFilter = Value;
    if (UpperCase(m_sWhereFormat).find(" LIKE ") != std::string::npos)
        m_sWhereClause = m_sWhereFormat;
    else
        m_sWhereClause = formatOne(m_sWhereFormat, Value);
}

// Unlike SetWhereFilter, this always inserts the filter, even into a LIKE format.
void TCxTabVq::CalcWhereClause() { m_sWhereClause = formatOne(m_sWhereFormat, m_sWhereFilter); }

// ---- fill ----

TVQList* TCxTabVq::ZeigeGrid(TVQList* oldList, const TVQListClass* ListClass,
                             const TVQRecordClass* RecordClass, int iFilter, int iAkt) {
    // The list returned is whatever the binder holds after ExecuteDx. That is the new list after a
    // fill, or the adopted one when a check fails first.
    if (oldList != m_oListe) {
        // A list handed in that the binder did not hold becomes the binder's.
        delete m_oListe;
        m_oListe = oldList;
    }
    m_ClassListe = ListClass;
    m_ClassRecord = RecordClass;
    // A filter of 0 clears the where clause and ignores the format.
    if (iFilter != 0)
        SetWhereFilter(std::to_string(iFilter));
    else
        m_sWhereClause.clear();
    m_iAktRecord = iAkt;
    const std::string err = ExecuteDx();
    if (!err.empty()) ShowWarningText(err, kFehlerTitel);
    return m_oListe;
}

std::string TCxTabVq::ExecuteDx() {
    m_bIsExecuting = false;
    std::string msg;
    // Each failing check overwrites the message before it, so the last one listed is reported. SQX
    // presence and SQX Init are checked only when all the others pass.
    if (!m_ClassRecord) msg = "CxTab1: Record ist undefiniert.";
    if (!m_ClassListe) msg = "CxTab2: Liste ist undefiniert.";
    if (!m_oCxGrid) msg = "CxTab4: DxGrid ist undefiniert.";
    if (m_oDataModus == dmSQL && !m_oDataSource) msg = "CxTab5: DataSource ist undefiniert.";
    if (m_oDataModus == dmListe && !m_oMemData) msg = "CxTab6: MemData ist undefiniert.";
    if (m_sMaskName.empty()) msg = "CxTab7: Masken-Name ist undefiniert.";
    if (msg.empty() && !m_oSQX) msg = "CxTab3: SQX ist undefiniert.";
    if (msg.empty()) msg = m_oSQX->Init();
    if (!msg.empty()) return msg;

    // The old list goes away only after every check has passed.
    delete m_oListe;
    m_oListe = nullptr;
    m_bIsExecuting = true;
    std::unique_ptr<TVQList> list = m_ClassListe->Create(m_oSQX->DbType());
    m_oListe = list.release();
    std::string err = m_oListe->CreateList(*m_oSQX, m_sWhereClause, m_sOrderClause,
                                           m_oDataModus == dmSQL);
    // On a list error the table keeps its old rows, but the layout is still loaded below.
    if (err.empty()) {
        TCxTabModel* model = DataSource();
        if (m_oDataModus == dmSQL) {
            // The rows of the open query, typed as the query delivers them.
            if (!m_oSqlData) m_oSqlData = std::make_unique<report::MemTable>();
            // The model's controls are disabled while the table is refilled and enabled after the
            // table is positioned.
            model->DisableControls();
            m_oSqlData->close();
            m_oSqlData->clearFields();
            if (sqldrv::ResultSet* rs = m_oSQX->DataSet()) {
                for (const sqldrv::Column& c : rs->columns())
                    m_oSqlData->addField(c.name, c.type, 0);
                m_oSqlData->open();
                const int cols = static_cast<int>(rs->columns().size());
                // Copies every row, then rewinds the result set so that the SQX data set starts at
                // its first row again.
                for (rs->first(); !rs->eof(); rs->next()) {
                    m_oSqlData->append();
                    for (int c = 0; c < cols; ++c) m_oSqlData->setField(c, rs->value(c));
                }
                m_oSqlData->post();
                rs->first();
            } else {
                m_oSqlData->open();
            }
            if (model->MemData() != m_oSqlData.get()) model->SetMemData(m_oSqlData.get());
            model->EnableControls();
            Position(m_oSqlData.get());
        } else {
            if (model->MemData() != m_oMemData) model->SetMemData(m_oMemData);
            model->DisableControls();
            report::MemTable& t = *m_oMemData;
            t.close();
            t.open();
            const int fields = t.fieldCount();
            // columnOf maps each table column to the record's variable index by field name.
            std::vector<int> columnOf(static_cast<size_t>(fields), 0);
            const TVQRecordClass* mapped = nullptr;
            std::vector<int> skipped;
            const int count = m_oListe->GetRecordCount();
            // Record indexes run from 1 to GetRecordCount.
            for (int r = 1; r <= count; ++r) {
                TVQRecord* rec = m_oListe->GetRecordByIndex(r);
                if (!rec) continue;
                bool cancel = false;
                // The callback can cancel a record. Cancelled records are not shown and are
                // removed from the list afterwards.
                if (m_oBeforeAppend) m_oBeforeAppend(this, rec, cancel);
                if (cancel) {
                    skipped.push_back(r);
                    continue;
                }
                // Column numbers by field name, taken once per record class.
                if (&rec->ClassType() != mapped) {
                    mapped = &rec->ClassType();
                    for (int f = 0; f < fields; ++f)
                        columnOf[static_cast<size_t>(f)] = rec->GetVarIndex(t.fieldDef(f).name);
                }
                t.append();
                for (int f = 0; f < fields; ++f)
                    setFromRecord(t, f, t.fieldDef(f).type, *rec,
                                  columnOf[static_cast<size_t>(f)]);
                t.post();
            }
            // Deletes from the highest index down so that earlier indexes stay valid. With 2 and 5
            // skipped, 5 goes first; deleting 2 first would shift 5 to 4.
            for (auto it = skipped.rbegin(); it != skipped.rend(); ++it) m_oListe->DeleteRecord(*it);
            model->EnableControls();
            Position(&t);
        }
    }
    // Runs after every fill, including a failed one, so the stored column layout is applied.
    EinstellungenLaden(false);
    m_bIsExecuting = false;
    return err;
}

// Selects the row whose first column equals m_iAktRecord, else row 0. With m_iAktRecord 42 and
// first-column values 10, 42, row 1 is chosen. An empty table is left untouched.
void TCxTabVq::Position(report::MemTable* table) {
    if (!table || table->recordCount() == 0 || table->fieldCount() == 0) return;
    int row = 0;
    if (m_iAktRecord > 0) {
        for (int r = 0; r < table->recordCount(); ++r)
            if (table->valueAt(r, 0).asInteger() == m_iAktRecord) {
                row = r;
                break;
            }
    }
    SetCurrentTableRow(row);
}

// Answers a row of the table, not of the view. It is -1 when the grid has no current index;
// without a grid it answers the table's record number.
int TCxTabVq::CurrentTableRow() const {
    if (!m_oCxGrid) return ShownTable() ? ShownTable()->recNo() : -1;
    const QModelIndex cur = m_oCxGrid->currentIndex();
    return cur.isValid() ? DataSource()->BaseRow(cur.row()) : -1;
}

// The table's cursor moves even when the row is filtered out of the view (ViewRow below 0); in
// that case the grid selection stays as it is.
void TCxTabVq::SetCurrentTableRow(int baseRow) {
    report::MemTable* t = ShownTable();
    if (!t) return;
    t->moveTo(baseRow);
    if (!m_oCxGrid) return;
    TCxTabModel* model = DataSource();
    const int row = model->ViewRow(baseRow);
    if (row < 0) return;
    int col = 0;
    const QHeaderView* h = m_oCxGrid->horizontalHeader();
    // Walks visual positions so that the first column the user sees is selected, even after
    // columns were moved or hidden.
    for (int v = 0; v < h->count(); ++v)
        if (!h->isSectionHidden(h->logicalIndex(v))) {
            col = h->logicalIndex(v);
            break;
        }
    const QModelIndex idx = model->index(row, col);
    m_oCxGrid->setCurrentIndex(idx);
    m_oCxGrid->scrollTo(idx);
}

// Deletes the list, closes the query and points the model back at MemData. The null answer is for
// the caller's list pointer.
TVQList* TCxTabVq::FinishGrid() {
    delete m_oListe;
    m_oListe = nullptr;
    if (m_oSQX) m_oSQX->QueryClose();
    DataSource()->SetMemData(m_oMemData);
    return nullptr;
}

// ---- rows ----

int TCxTabVq::gI(const std::string& Variable) {
    // The integer of the named field in the current row; 0 when there is no table, no current row
    // or no such field.
    report::MemTable* t = ShownTable();
    const int row = CurrentTableRow();
    if (!t || row < 0) return 0;
    const int f = t->findField(Variable);
    return f < 0 ? 0 : static_cast<int>(t->valueAt(row, f).asInteger());
}

int TCxTabVq::GetRecordCount() const {
    report::MemTable* t = ShownTable();
    return t ? t->recordCount() : 0;
}

// The key is "<PREFIX>_ID" from the table name; "MSR_MasterRegeln" gives "MSR_ID". Answers the ID
// of the view row after the current one, or before it on the last row. That is 0 when the key
// field is missing and -1 for a single row. A refused question answers 0; a failed delete still
// answers the neighbour after the warning.
int TCxTabVq::VqLoeschen(TVQList*, bool bNoQuery) {
    const std::string key = UpperCase(tablePrefix(m_sTableName)) + "_ID";
    TCxTabModel* model = DataSource();
    if (model->rowCount() < 1 || !m_oSQX) return 0;
    // The answer of Init is not looked at here.
    m_oSQX->Init();
    const int id = gI(key);
    int neighbour = -1;
    const int rows = model->rowCount();
    if (rows > 1 && ShownTable()) {
        const int f = ShownTable()->findField(key);
        const int cur = std::max(0, model->ViewRow(CurrentTableRow()));
        const int other = cur + 1 < rows ? cur + 1 : cur - 1;
        neighbour = f < 0 ? 0 : static_cast<int>(model->Cell(other, f).asInteger());
    }
    if (!bNoQuery &&
        !os::notifier().question(
            "", "Sind Sie sicher, dass Sie den markierten Satz wirklich löschen \r\nwollen?", false))
        return 0;
    const std::string err = m_oSQX->Execute("DELETE FROM " + m_sTableName + " WHERE " + key +
                                            "=" + std::to_string(id));
    if (!err.empty()) ShowWarningText(err, kDbFehlerTitel);
    return neighbour;
}

// Swaps the sequence values of the current row and its view neighbour and stamps both with the
// time and the user. Answers the current row's ID, or 0 when fewer than two records are listed,
// there is no SQX or table, or no row is current.
int TCxTabVq::VqHochRunter(bool bHoch, TVQList* p_oList, const std::string& sLfdVar) {
    const std::string p = tablePrefix(m_sTableName);
    if (!p_oList || p_oList->GetRecordCount() < 2 || !m_oSQX) return 0;
    TUserLogin* login = m_oSQX->UserLogin();
    const std::string user = login ? login->UserNameForDb() : std::string();
    report::MemTable* t = ShownTable();
    TCxTabModel* model = DataSource();
    if (!t) return 0;
    const int fId = t->findField(p + "_ID");
    const int fLfd = t->findField(sLfdVar);
    auto intAt = [&](int row, int f) {
        return f < 0 ? 0 : static_cast<int>(model->Cell(row, f).asInteger());
    };
    const int cur = model->ViewRow(CurrentTableRow());
    if (cur < 0) return 0;
    // At the first row upward (or the last downward) the row is its own neighbour.
    const int other = std::clamp(bHoch ? cur - 1 : cur + 1, 0, model->rowCount() - 1);
    const int id1 = intAt(cur, fId), lfd1 = intAt(cur, fLfd);
    const int id2 = intAt(other, fId), lfd2 = intAt(other, fLfd);
    auto update = [&](int lfd, int id) {
        // The user name goes through the literal builder: a quote in it cannot end the text.
        const std::string sql = "UPDATE " + m_sTableName + " SET " + sLfdVar + "=" +
                                std::to_string(lfd) + "," + p + "_Standkorr=" +
                                m_oSQX->vD(Now()) + "," + p + "_KrzKorr=" + m_oSQX->vS(user) +
                                " WHERE " + p + "_ID=" + std::to_string(id);
        const std::string err = m_oSQX->Execute(sql);
        if (!err.empty()) ShowWarningText(err, kDbFehlerTitel);
    };
    // With current ID 10 at 3 and neighbour ID 11 at 2, ID 10 gets 2 and ID 11 gets 3. At an edge
    // both updates write the row's own number and only the stamps change.
    update(lfd2, id1);
    update(lfd1, id2);
    return id1;
}

// ---- column settings ----

std::string TCxTabVq::LayoutSection() const {
    // Example: section "Kunden", no layout name and grid "grdMain" give "Kunden/grdMain". An empty
    // section turns off every layout operation.
    const std::string s = Trim(m_sIniSection);
    if (s.empty()) return {};
    if (!Trim(m_sLayoutName).empty()) return s + "/" + Trim(m_sLayoutName);
    if (m_oCxGrid && !m_oCxGrid->objectName().isEmpty())
        return s + "/" + m_oCxGrid->objectName().toStdString();
    return s;
}

std::string TCxTabVq::UserLayoutFile() const {
    if (m_oSQX && m_oSQX->UserLogin()) return m_oSQX->UserLogin()->GetDirIniInpFile("");
    return ChangeExt(os::programPath(), "inp");
}

// Sub-sections below the layout's own section are erased first; the section itself is then
// overwritten. Sorting is always stored; bOhneUseFilter leaves the filter out.
void TCxTabVq::EinstellungenSpeichern(const std::string& IniDatei, bool bOhneUseFilter) {
    const std::string section = LayoutSection();
    if (section.empty()) return;
    const std::string file = IniDatei.empty() ? UserLayoutFile() : IniDatei;
    EinstellungenIniSauber(file, section);
    StoreLayout(file, !bOhneUseFilter, true);
}

void TCxTabVq::EinstellungenIniSauber(const std::string& IniDatei, const std::string& sSection) {
    if (!FileExists(IniDatei)) return;
    TIniFile ini(IniDatei);
    TStringList sections;
    ini.ReadSections(sections);
    // Only the sections below this grid's own one ("<section>/..."): a grid whose section name
    // merely begins with the same letters keeps its layout.
    const std::string prefix = UpperCase(Trim(sSection)) + "/";
    // Names are compared trimmed and in upper case: prefix "KUNDEN/" erases "Kunden/Alt" but keeps
    // "KundenX".
    for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
        const std::string name = UpperCase(Trim(*it));
        if (name.compare(0, prefix.size(), prefix) == 0) ini.EraseSection(*it);
    }
}

void TCxTabVq::EinstellungenLaden(bool bOhneUseFilter) {
    const std::string section = LayoutSection();
    if (section.empty()) return;
    const std::string file = UserLayoutFile();
    DebugOut("Einstellungen speichern:" + file, false);
    // The layout the grid was designed with, taken before any stored layout is applied.
    if (!m_bDesignStored) {
        EinstellungenSpeichern(ChangeExt(file, "inx"), false);
        m_bDesignStored = true;
    }
    // A missing file or section leaves the grid unchanged.
    RestoreLayout(file, !bOhneUseFilter, true);
}

void TCxTabVq::EinstellungenStandard() {
    if (LayoutSection().empty()) return;
    // The designed layout from the ".inx" file, with sorting but without the filter.
    RestoreLayout(ChangeExt(UserLayoutFile(), "inx"), false, true);
}

void TCxTabVq::EinstellungenStandard2() {
    if (LayoutSection().empty()) return;
    // The layout stored in the user file, filter and sorting included.
    RestoreLayout(UserLayoutFile(), true, true);
}

void TCxTabVq::SetStandardProperties() {
    if (!m_oCxGrid) return;
    m_oCxGrid->setFrameShadow(QFrame::Plain);
}

void TCxTabVq::StoreLayout(const std::string& file, bool withFilter, bool withSort) {
    if (!m_oCxGrid) return;
    const std::string section = LayoutSection();
    TCxTabModel* model = DataSource();
    const QHeaderView* h = m_oCxGrid->horizontalHeader();
    // The whole layout in one write of the file.
    TIniFile(file).Change([&](TIniFile& ini) {
        for (int c = 0; c < model->columnCount(); ++c) {
            // Each column is stored as "visual position,width,visible" under "Column.<field
            // name>", for example "2,120,1".
            const std::string value = std::to_string(h->visualIndex(c)) + "," +
                                      std::to_string(h->sectionSize(c)) + "," +
                                      (h->isSectionHidden(c) ? "0" : "1");
            ini.WriteString(section, "Column." + model->FieldName(c).toStdString(), value);
        }
        if (withSort) {
            const int sc = model->SortColumn();
            // An unsorted model stores an empty SortColumn.
            ini.WriteString(section, "SortColumn",
                            sc < 0 ? "" : model->FieldName(sc).toStdString());
            ini.WriteString(section, "SortOrder",
                            model->SortOrder() == Qt::DescendingOrder ? "DESC" : "ASC");
        }
        if (withFilter) {
            const int fc = model->FilterColumn();
            ini.WriteString(section, "FilterColumn",
                            fc < 0 ? "" : model->FieldName(fc).toStdString());
            ini.WriteString(section, "FilterText", model->FilterText().toStdString());
        }
        return std::string();
    });
}

bool TCxTabVq::RestoreLayout(const std::string& file, bool withFilter, bool withSort) {
    if (!m_oCxGrid || !FileExists(file)) return false;
    const std::string section = LayoutSection();
    TIniFile ini(file);
    if (!ini.SectionExists(section)) return false;
    TCxTabModel* model = DataSource();
    QHeaderView* h = m_oCxGrid->horizontalHeader();

    struct Placed {
        int pos, logical, width;
        bool visible;
    };
    std::vector<Placed> placed;
    // Columns are looked up by field name, so a layout still fits after the model's column order
    // changes.
    for (int c = 0; c < model->columnCount(); ++c) {
        const std::string v =
            ini.ReadString(section, "Column." + model->FieldName(c).toStdString(), "");
        if (v.empty()) continue;  // a column the layout does not know stays as it is
        TStringList parts = SplitToList(",", v, 3);
        placed.push_back({StrToIntSafe(parts[0]), c, StrToIntSafe(parts[1]), parts[2] != "0"});
    }
    // Moving in ascending stored position sets the lower targets before the higher ones; equal
    // positions keep column order.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.pos < b.pos; });
    for (const Placed& p : placed) {
        // A position past the header is clamped; a stored 9 with five columns goes to 4.
        const int to = std::clamp(p.pos, 0, h->count() - 1);
        h->moveSection(h->visualIndex(p.logical), to);
        // A width of 0 or less keeps the present width.
        if (p.width > 0) h->resizeSection(p.logical, p.width);
        h->setSectionHidden(p.logical, !p.visible);
    }
    if (withSort && ini.ValueExists(section, "SortColumn")) {
        const int sc = model->FieldIndex(QString::fromStdString(ini.ReadString(section, "SortColumn", "")));
        const Qt::SortOrder order = UpperCase(ini.ReadString(section, "SortOrder", "ASC")) == "DESC"
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        // The current base row is kept so that the same record stays current after sorting
        // reorders the view.
        const int keep = CurrentTableRow();
        h->setSortIndicator(sc, order);
        // The header sorts only when its indicator changes.
        if (model->SortColumn() != sc || (sc >= 0 && model->SortOrder() != order))
            model->sort(sc, order);
        if (keep >= 0) SetCurrentTableRow(keep);
    }
    // The filter is applied only when asked for and a FilterColumn key is stored.
    if (withFilter && ini.ValueExists(section, "FilterColumn")) {
        const int fc = model->FieldIndex(QString::fromStdString(ini.ReadString(section, "FilterColumn", "")));
        model->SetFilter(fc, QString::fromStdString(ini.ReadString(section, "FilterText", "")));
    }
    return true;
}

// ---- exports ----

std::string TCxTabVq::ExportFileName(const std::string& sExt) {
    // With a login the export gets the next free numbered name in the user's temp folder, and no
    // dialog is shown.
    if (m_oSQX && m_oSQX->UserLogin())
        return NextFreeExchangeFile(m_oSQX->UserLogin()->DirTemp(), "QELTAB_", sExt, 5, "");
    struct Dialog {
        const char* ext;
        const char* file;
        const char* filter;
    };
    static const Dialog kDialogs[] = {
        {"xls", "Tabelle.xls", "XLS-Dateien (*.xls);;Alle Dateien (*.*)"},
        {"xlsx", "Tabelle.xlsx", "XLSX-Dateien (*.xlsx);;Alle Dateien (*.*)"},
        {"html", "", "HTML-Dateien (*.html);;Alle Dateien (*.*)"},
        {"txt", "", "TXT-Dateien (*.txt);;Alle Dateien (*.*)"},
    };
    const Dialog* d = nullptr;
    for (const Dialog& x : kDialogs)
        if (sExt == x.ext) d = &x;
    // Only xls, xlsx, html and txt have a dialog; any other extension answers empty.
    if (!d) return {};
    QFileDialog dlg(m_oCxGrid ? m_oCxGrid->window() : nullptr);
    dlg.setObjectName(QStringLiteral("SaveDialog1"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setNameFilter(QString::fromUtf8(d->filter));
    dlg.setDefaultSuffix(QString::fromUtf8(d->ext));
    // html and txt open with no preset file name.
    if (*d->file) dlg.selectFile(QString::fromUtf8(d->file));
    // A cancelled dialog ends the export: nothing is written or opened.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().first().toStdString();
}

std::string TCxTabVq::ExportTable(const std::string& sExt) {
    const bool numbered = m_oSQX && m_oSQX->UserLogin();
    const std::string name = ExportFileName(sExt);
    // An empty name warns only for the numbered folder; a cancelled dialog ends silently.
    if (name.empty()) {
        if (numbered)
            ShowWarningText("Im Ordner \"" + m_oSQX->UserLogin()->DirTemp() +
                                "\" kann keine Ausgabedatei angelegt werden.",
                            kFehlerTitel);
        return {};
    }
    // The extension is forced: "Bericht.dat" chosen for xls is written as "Bericht.xls".
    const std::string file = PathWithoutExt(name) + "." + sExt;
    std::vector<TCxTabExportColumn> cols;
    // With a grid, the columns come from GridExportColumns; without one, every model column is
    // taken with its header text.
    if (m_oCxGrid) {
        cols = GridExportColumns(*m_oCxGrid);
    } else {
        for (int c = 0; c < DataSource()->columnCount(); ++c)
            cols.push_back({c, DataSource()->headerData(c, Qt::Horizontal).toString(), 0});
    }
    const std::string err = ExportGridTable(*DataSource(), cols, file, sExt);
    if (!err.empty()) {
        // The reserved name is given back when nothing was written into it.
        if (numbered && QFileInfo(QString::fromStdString(file)).size() == 0) FileDelete(file);
        ShowWarningText(err, kFehlerTitel);
        return {};
    }
    // The written file is handed to OpenDocument, and its path is the answer.
    OpenDocument(file);
    return file;
}

}  // namespace vq
