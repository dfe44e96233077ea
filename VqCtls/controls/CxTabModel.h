#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QString>
#include <vector>

#include "FieldType.h"
#include "Variant.h"

namespace report {
class MemTable;
}

namespace vq {

// The data source between a memory table and its grid: one grid row per table row, one column
// per table field, asked for the visible cells only (no item per row). It sorts by one column
// and filters on one column (text contained, letter case ignored) without touching the table:
// it keeps the order of the table's rows it shows. Boolean fields show as check boxes, numbers
// and dates right-aligned in the German format.
//
// The table is not a Qt object: whoever fills it brackets the fill with DisableControls and
// EnableControls, which reset the grid and apply sort and filter again.
class TCxTabModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TCxTabModel(QObject* parent = nullptr);

    report::MemTable* MemData() const { return m_pTable; }
    // Shows another table (nullptr: none). Sort and filter stay when their column still exists.
    void SetMemData(report::MemTable* table);

    // Nested: only the outermost EnableControls refreshes.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_iDisabled > 0; }

    // Column caption by field name (letter case ignored); the field name when none is set.
    void SetColumnCaption(const QString& field, const QString& caption);
    QString FieldName(int column) const;
    int FieldIndex(const QString& field) const;
    TFieldType FieldType(int column) const;

    // A Boolean field whose check boxes the user may click. A click changes nothing in the
    // table: it raises CheckClicked with the state asked for, and the form acts on it and fills
    // the table again.
    void SetCheckEditable(const QString& field, bool bEditable);

    // Filter: rows whose text in column contains text (letter case ignored). Column -1 or an
    // empty text shows every row.
    void SetFilter(int column, const QString& text);
    int FilterColumn() const { return m_iFilterColumn; }
    QString FilterText() const { return m_sFilterText; }
    // -1 when unsorted.
    int SortColumn() const { return m_iSortColumn; }
    Qt::SortOrder SortOrder() const { return m_SortOrder; }

    // Table row of a grid row and back; -1 when there is none (filtered out, out of range).
    int BaseRow(int row) const;
    int ViewRow(int baseRow) const;
    // The typed value of a cell; Empty out of range.
    Variant Cell(int row, int column) const;
    // The grid text of a value of a field type (Booleans as "Ja"/"Nein" for text exports).
    static QString DisplayText(const Variant& value, TFieldType type);
    static bool IsNumeric(TFieldType type);
    static bool IsDate(TFieldType type);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void CheckClicked(int baseRow, const QString& field, bool bChecked);

private:
    // Rebuilds the shown rows from the table: filter, then sort.
    void rebuildRows();
    void sortRows();
    bool validColumn(int column) const;

    report::MemTable* m_pTable = nullptr;
    std::vector<int> m_Rows;              // table row per grid row
    mutable std::vector<int> m_ViewOf;    // grid row per table row, built on demand
    mutable bool m_bViewOfValid = false;
    QHash<QString, QString> m_Captions;   // upper-cased field name -> caption
    QSet<QString> m_CheckEditable;        // upper-cased field names
    int m_iDisabled = 0;
    int m_iFilterColumn = -1;
    QString m_sFilterText;
    int m_iSortColumn = -1;
    Qt::SortOrder m_SortOrder = Qt::AscendingOrder;
};

}  // namespace vq
