/*
 * Shows a report::MemTable to Qt views without copying or changing it: m_Rows maps each grid row
 * to a table row and is rebuilt by filtering first and sorting second, while m_ViewOf, the reverse
 * map, is built only when asked for after each rebuild. Filling the table is bracketed by
 * DisableControls and EnableControls, which hold one model reset open across the fill, and
 * SetMemData and SetFilter reset the model. sort keeps selections through persistent indexes. A
 * click on an editable check box changes nothing and is only reported through CheckClicked.
 */
#include "CxTabModel.h"

#include <algorithm>
#include <numeric>

#include "DateTime.h"
#include "cmod_date.h"
#include "mem_table.h"

namespace vq {

namespace {

bool isBoolean(TFieldType t) { return t == TFieldType::ftBoolean; }

// Sort key of a value: missing values first, then numbers, then texts.
double numberKey(const Variant& v) {
    // The lowest key puts missing values first when ascending and last when descending.
    switch (v.kind()) {
        case Variant::Kind::Empty:
        case Variant::Kind::Null:
            return -1e308;
        default:
            return v.asReal();
    }
}

}  // namespace

TCxTabModel::TCxTabModel(QObject* parent) : QAbstractTableModel(parent) {}

void TCxTabModel::SetMemData(report::MemTable* table) {
    // Inside DisableControls the closing EnableControls resets the grid.
    if (m_iDisabled > 0) {
        // The reset was begun by the outermost DisableControls; beginning another here would nest
        // resets, and EnableControls does the checking and rebuilding instead.
        m_pTable = table;
        return;
    }
    beginResetModel();
    m_pTable = table;
    // A sort or filter column past the new table's field count is dropped; an index still in range
    // is kept even if another field now sits there.
    if (!validColumn(m_iSortColumn)) m_iSortColumn = -1;
    if (!validColumn(m_iFilterColumn)) m_iFilterColumn = -1;
    rebuildRows();
    endResetModel();
}

void TCxTabModel::DisableControls() {
    // Only the first of nested calls opens the reset, and it stays open until the count drops back
    // to zero.
    if (m_iDisabled++ == 0) beginResetModel();
}

void TCxTabModel::EnableControls() {
    // An unmatched EnableControls is ignored, so the count never goes below zero.
    if (m_iDisabled == 0) return;
    if (--m_iDisabled == 0) {
        if (!validColumn(m_iSortColumn)) m_iSortColumn = -1;
        if (!validColumn(m_iFilterColumn)) m_iFilterColumn = -1;
        rebuildRows();
        endResetModel();
    }
}

void TCxTabModel::SetColumnCaption(const QString& field, const QString& caption) {
    // Names are stored upper-cased so that headerData finds them whatever their case; the whole
    // header is announced because the field may sit in any column.
    m_Captions.insert(field.toUpper(), caption);
    if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QString TCxTabModel::FieldName(int column) const {
    if (!validColumn(column)) return {};
    return QString::fromStdString(m_pTable->fieldDef(column).name);
}

int TCxTabModel::FieldIndex(const QString& field) const {
    return m_pTable ? m_pTable->findField(field.toStdString()) : -1;
}

TFieldType TCxTabModel::FieldType(int column) const {
    return validColumn(column) ? m_pTable->fieldDef(column).type : TFieldType::ftUnknown;
}

bool TCxTabModel::validColumn(int column) const {
    return m_pTable && column >= 0 && column < m_pTable->fieldCount();
}

// Normalises to "no filter" (column -1, empty text) first, so clearing a filter that is already
// clear returns without resetting the grid.
void TCxTabModel::SetFilter(int column, const QString& text) {
    if (!validColumn(column) || text.isEmpty()) {
        column = -1;
    }
    const QString t = column < 0 ? QString() : text;
    if (column == m_iFilterColumn && t == m_sFilterText) return;
    beginResetModel();
    m_iFilterColumn = column;
    m_sFilterText = t;
    rebuildRows();
    endResetModel();
}

int TCxTabModel::BaseRow(int row) const {
    return row >= 0 && row < static_cast<int>(m_Rows.size()) ? m_Rows[static_cast<size_t>(row)]
                                                             : -1;
}

// Filtered-out table rows stay -1 in the reverse map. The map costs one pass over the table and is
// rebuilt only after rebuildRows or sortRows have cleared its flag.
int TCxTabModel::ViewRow(int baseRow) const {
    if (!m_pTable || baseRow < 0 || baseRow >= m_pTable->recordCount()) return -1;
    if (!m_bViewOfValid) {
        m_ViewOf.assign(static_cast<size_t>(m_pTable->recordCount()), -1);
        for (size_t i = 0; i < m_Rows.size(); ++i)
            m_ViewOf[static_cast<size_t>(m_Rows[i])] = static_cast<int>(i);
        m_bViewOfValid = true;
    }
    return m_ViewOf[static_cast<size_t>(baseRow)];
}

// Converts the grid row to its table row first, so sorting and filtering are invisible to callers;
// out of range gives an Empty variant.
Variant TCxTabModel::Cell(int row, int column) const {
    const int base = BaseRow(row);
    if (base < 0 || !validColumn(column)) return Variant();
    return m_pTable->valueAt(base, column);
}

// Boolean is not numeric, so callers test isBoolean separately.
bool TCxTabModel::IsNumeric(TFieldType t) {
    switch (t) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftWord:
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency:
        case TFieldType::ftBCD:
        case TFieldType::ftFMTBcd:
        case TFieldType::ftAutoInc:
        case TFieldType::ftLargeint:
            return true;
        default:
            return false;
    }
}

bool TCxTabModel::IsDate(TFieldType t) {
    return t == TFieldType::ftDate || t == TFieldType::ftTime || t == TFieldType::ftDateTime;
}

// Date-time fields have no branch of their own here and come out through asText, like texts.
QString TCxTabModel::DisplayText(const Variant& v, TFieldType type) {
    if (v.isEmpty() || v.isNull()) return {};
    if (isBoolean(type)) return v.asBoolean() ? QStringLiteral("Ja") : QStringLiteral("Nein");
    if (type == TFieldType::ftDate)
        return QString::fromStdString(FormatDateTime("dd.mm.yyyy", v.asDateTime()));
    if (type == TFieldType::ftTime)
        return QString::fromStdString(FormatDateTime("hh:nn:ss", v.asDateTime()));
    return QString::fromStdString(v.asText());
}

int TCxTabModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_Rows.size());
}

int TCxTabModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_pTable ? 0 : m_pTable->fieldCount();
}

// The display role leaves Booleans empty so that only the check box shows; the edit role answers
// numbers as reals and Booleans as bools, and dates as their grid text.
QVariant TCxTabModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const TFieldType type = FieldType(index.column());
    const Variant& v = Cell(index.row(), index.column());
    switch (role) {
        case Qt::DisplayRole:
            if (isBoolean(type)) return {};
            return DisplayText(v, type);
        case Qt::CheckStateRole:
            if (!isBoolean(type)) return {};
            return v.asBoolean() ? Qt::Checked : Qt::Unchecked;
        case Qt::EditRole:
            if (v.isEmpty() || v.isNull()) return {};
            if (isBoolean(type)) return v.asBoolean();
            if (IsNumeric(type)) return v.asReal();
            if (IsDate(type)) return DisplayText(v, type);
            return QString::fromStdString(v.asText());
        case Qt::TextAlignmentRole:
            if (IsNumeric(type) || IsDate(type))
                return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
            if (isBoolean(type)) return static_cast<int>(Qt::AlignCenter);
            return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

// The vertical header numbers grid rows from 1 by position, so after sorting or filtering it does
// not show the table row.
QVariant TCxTabModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        if (role == Qt::DisplayRole && section >= 0 && section < rowCount()) return section + 1;
        return {};
    }
    if (role != Qt::DisplayRole || !validColumn(section)) return {};
    const QString name = FieldName(section);
    auto it = m_Captions.constFind(name.toUpper());
    return it != m_Captions.constEnd() ? *it : name;
}

Qt::ItemFlags TCxTabModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Read only: the forms change rows through the database and fill the table again.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // A box is clickable only when the column is Boolean and its field name was registered with
    // SetCheckEditable.
    if (validColumn(index.column()) && isBoolean(FieldType(index.column())) &&
        m_CheckEditable.contains(FieldName(index.column()).toUpper()))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void TCxTabModel::SetCheckEditable(const QString& field, bool bEditable) {
    if (bEditable)
        m_CheckEditable.insert(field.toUpper());
    else
        m_CheckEditable.remove(field.toUpper());
}

// Reports the table row, not the grid row, so the receiver finds the record whatever the sort; it
// answers true without storing anything, so the box keeps its old state until the table is filled
// again.
bool TCxTabModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !(flags(index) & Qt::ItemIsUserCheckable) ||
        index.row() >= rowCount())
        return false;
    emit CheckClicked(BaseRow(index.row()), FieldName(index.column()),
                      value.toInt() == Qt::Checked);
    return true;
}

// Before the reorder, every persistent index (selection, current cell) is noted by its table row,
// and afterwards it is mapped to that row's new grid row: a selection on grid row 0 holding table
// row 7 moves to grid row 3 if row 7 sorts there. Column -1 restores table order through
// rebuildRows, keeping the filter.
void TCxTabModel::sort(int column, Qt::SortOrder order) {
    if (!validColumn(column)) column = -1;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> baseOf;
    baseOf.reserve(static_cast<size_t>(before.size()));
    for (const QModelIndex& i : before) baseOf.push_back(BaseRow(i.row()));

    m_iSortColumn = column;
    m_SortOrder = order;
    if (column < 0)
        rebuildRows();
    else
        sortRows();

    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype k = 0; k < before.size(); ++k) {
        const int row = ViewRow(baseOf[static_cast<size_t>(k)]);
        // A row the view no longer shows gets an invalid index.
        after.push_back(row < 0 ? QModelIndex() : index(row, before[k].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The filter matches the display text, so a date filter "12.2023" finds the dates of December 2023
// and a Boolean column matches "Ja" or "Nein", though the grid shows check boxes.
void TCxTabModel::rebuildRows() {
    m_Rows.clear();
    m_bViewOfValid = false;
    if (!m_pTable) return;
    const int n = m_pTable->recordCount();
    m_Rows.reserve(static_cast<size_t>(n));
    if (m_iFilterColumn < 0) {
        m_Rows.resize(static_cast<size_t>(n));
        std::iota(m_Rows.begin(), m_Rows.end(), 0);
    } else {
        const TFieldType type = FieldType(m_iFilterColumn);
        for (int r = 0; r < n; ++r) {
            const QString text = DisplayText(m_pTable->valueAt(r, m_iFilterColumn), type);
            if (text.contains(m_sFilterText, Qt::CaseInsensitive)) m_Rows.push_back(r);
        }
    }
    if (m_iSortColumn >= 0) sortRows();
}

void TCxTabModel::sortRows() {
    m_bViewOfValid = false;
    const int col = m_iSortColumn;
    const TFieldType type = FieldType(col);
    const bool desc = m_SortOrder == Qt::DescendingOrder;
    // Keys are taken once per row, so that a comparison does no conversion; equal keys keep
    // the table's order (ascending and descending alike).
    std::sort(m_Rows.begin(), m_Rows.end());
    // Sorts positions over keys computed in advance; the key type is whatever keyOf returns,
    // double or QString.
    auto sortBy = [&](auto keyOf) {
        std::vector<decltype(keyOf(0))> keys(m_Rows.size());
        for (size_t i = 0; i < m_Rows.size(); ++i) keys[i] = keyOf(m_Rows[i]);
        std::vector<size_t> idx(m_Rows.size());
        std::iota(idx.begin(), idx.end(), 0);
        std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
            // Descending swaps the arguments instead of negating the result, so equal keys still
            // compare as not-less and keep their order.
            return desc ? keys[b] < keys[a] : keys[a] < keys[b];
        });
        std::vector<int> rows(m_Rows.size());
        for (size_t i = 0; i < idx.size(); ++i) rows[i] = m_Rows[idx[i]];
        m_Rows.swap(rows);
    };
    // Numbers, dates and Booleans sort by their real value; everything else sorts by case-folded
    // display text, compared by QString's operator<, so "apfel" and "Apfel" count as equal.
    if (IsNumeric(type) || IsDate(type) || isBoolean(type))
        sortBy([&](int row) { return numberKey(m_pTable->valueAt(row, col)); });
    else
        sortBy([&](int row) {
            return DisplayText(m_pTable->valueAt(row, col), type).toCaseFolded();
        });
}

}  // namespace vq
