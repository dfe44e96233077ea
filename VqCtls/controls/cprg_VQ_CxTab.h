#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <memory>
#include <string>

#include "CxTabModel.h"
#include "TComponent.h"

class QMenu;

namespace report {
class MemTable;
}

namespace vq {

class TSQX;
class TVQList;
class TVQListClass;
class TVQRecord;
class TVQRecordClass;

enum TDataModus { dmListe = 0, dmSQL = 1 };

class TCxTabVq;
using TCxTabBeforeAppendEvent =
    std::function<void(TCxTabVq* Sender, TVQRecord* VqRecord, bool& Cancel)>;

// Grid binder: a form places it beside a grid (a QTableView) and ties together a table list
// class, a memory table (MemData), the grid's data source (a TCxTabModel; the binder makes its
// own when none is given) and the form's database component. It fills the grid from the list's
// SELECT, offers the grid's pop-up menu (column settings, table exports into numbered files
// "QELTAB_nnnn" in the user's temporary folder, opened with the desktop), deletes the current
// row and swaps running numbers with a neighbour.
//
// Column settings live in the per-user input file (an INI file): one section per grid, named
// IniSection followed by "/" and the grid's layout name (its object name unless LayoutName is
// set) when there is one, so that two grids of one form with the same IniSection keep their own
// layouts, and a grid of another form with the same IniSection and object name can be given a
// layout name of its own. Each shown column has a key
// "Column.<field>" = position, width, visible (1/0); the section also keeps the sort column and
// order and the filter. Keys of columns the grid does not have stay in the file.
//
// Errors: the fill answers its error text (ZeigeGrid shows it); database errors of delete and
// swap, and export errors, are shown in a warning box. Nothing throws.
class TCxTabVq : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TCxTabVq(TComponent* AOwner);
    ~TCxTabVq() override;

    const TCxTabBeforeAppendEvent& BeforeAppend() const { return m_oBeforeAppend; }
    void SetBeforeAppend(TCxTabBeforeAppendEvent e) { m_oBeforeAppend = std::move(e); }
    report::MemTable* MemData() const { return m_oMemData; }
    void SetMemData(report::MemTable* t);
    // The data source the grid shows; the binder's own one when none was set.
    TCxTabModel* DataSource() const;
    void SetDataSource(TCxTabModel* m);
    QTableView* CxGrid() const { return m_oCxGrid; }
    // Connects the grid: its model becomes the data source, its context menu the binder's.
    void SetCxGrid(QTableView* grid);
    QMenu* PopupMenu() const { return m_oPopupMenu.get(); }

    const std::string& MaskenName() const { return m_sMaskName; }
    void SetMaskenName(const std::string& s) { m_sMaskName = s; }
    const std::string& TableName() const { return m_sTableName; }
    void SetTableName(const std::string& s) { m_sTableName = s; }
    const std::string& WhereClause() const { return m_sWhereClause; }
    void SetWhereClause(const std::string& s) { m_sWhereClause = s; }
    const std::string& WhereFilter() const { return m_sWhereFilter; }
    void SetWhereFilter(const std::string& Value);
    const std::string& WhereFormat() const { return m_sWhereFormat; }
    void SetWhereFormat(const std::string& s) { m_sWhereFormat = s; }
    const std::string& OrderClause() const { return m_sOrderClause; }
    void SetOrderClause(const std::string& s) { m_sOrderClause = s; }
    TSQX* SQX() const { return m_oSQX; }
    void SetSQX(TSQX* sqx) { m_oSQX = sqx; }
    // The list of the last fill. The binder owns it (callers never delete it): it is freed by
    // the next fill, FinishGrid or the binder's end.
    TVQList* Liste() const { return m_oListe; }
    TVQRecord* Rec() const { return m_oRecord; }
    void SetRec(TVQRecord* r) { m_oRecord = r; }
    const TVQListClass* ClassListe() const { return m_ClassListe; }
    void SetClassListe(const TVQListClass* c) { m_ClassListe = c; }
    const TVQRecordClass* ClassRecord() const { return m_ClassRecord; }
    void SetClassRecord(const TVQRecordClass* c) { m_ClassRecord = c; }
    bool ImmerNeuesGrid() const { return m_bImmerGrid; }
    void SetImmerNeuesGrid(bool b) { m_bImmerGrid = b; }
    int AktRecord() const { return m_iAktRecord; }
    void SetAktRecord(int i) { m_iAktRecord = i; }
    bool IsExecuting() const { return m_bIsExecuting; }
    TDataModus DataModus() const { return m_oDataModus; }
    void SetDataModus(TDataModus m) { m_oDataModus = m; }
    const std::string& IniSection() const { return m_sIniSection; }
    void SetIniSection(const std::string& s) { m_sIniSection = s; }
    // The grid's name in its layout section; empty: the grid's object name.
    const std::string& LayoutName() const { return m_sLayoutName; }
    void SetLayoutName(const std::string& s) { m_sLayoutName = s; }
    int RecordCount() const { return GetRecordCount(); }

    // Shows the pop-up menu at MousePos (grid viewport coordinates); answers true (handled).
    bool CxGridPopup(const QPoint& MousePos);
    // Runs the action of the menu item with that tag.
    void PopupMenuClick(int Tag);

    TVQList* ZeigeGrid(TVQList* oldList, const TVQListClass* ListClass,
                       const TVQRecordClass* RecordClass, int iFilter, int iAkt);
    std::string ExecuteDx();
    TVQList* FinishGrid();
    void CalcWhereClause();

    int VqLoeschen(TVQList* p_oList, bool bNoQuery);
    int VqHochRunter(bool bHoch, TVQList* p_oList, const std::string& sLfdVar);
    int gI(const std::string& Variable);
    int GetRecordCount() const;

    void EinstellungenLaden(bool bOhneUseFilter);
    void EinstellungenSpeichern(const std::string& IniDatei, bool bOhneUseFilter);
    void EinstellungenIniSauber(const std::string& IniDatei, const std::string& sSection);
    void EinstellungenStandard();
    void EinstellungenStandard2();
    void EinstellungenGridVorbesetzen() {}
    void SetStandardProperties();

    // The section the grid's layout is stored under ("" without IniSection).
    std::string LayoutSection() const;
    // The user's layout file (the per-user input file).
    std::string UserLayoutFile() const;
    // Writes the grid into a new export file of that extension and opens it; answers the file
    // written, empty when nothing was written (dialog cancelled, error shown).
    std::string ExportTable(const std::string& sExt);

    // The current row of the grid as a row of the shown table; -1 when there is none.
    int CurrentTableRow() const;
    // Makes the grid row that shows table row baseRow current.
    void SetCurrentTableRow(int baseRow);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    report::MemTable* ShownTable() const;
    void StoreLayout(const std::string& file, bool withFilter, bool withSort);
    bool RestoreLayout(const std::string& file, bool withFilter, bool withSort);
    void Position(report::MemTable* table);
    std::string ExportFileName(const std::string& sExt);

    TCxTabBeforeAppendEvent m_oBeforeAppend;
    report::MemTable* m_oMemData = nullptr;
    QPointer<TCxTabModel> m_oDataSource;
    std::unique_ptr<TCxTabModel> m_oOwnModel;
    QPointer<QTableView> m_oCxGrid;
    std::unique_ptr<QMenu> m_oPopupMenu;
    std::string m_sMaskName;
    std::string m_sTableName;
    std::string m_sWhereClause;
    std::string m_sWhereFilter;
    std::string m_sWhereFormat;
    std::string m_sOrderClause;
    TSQX* m_oSQX = nullptr;
    TVQList* m_oListe = nullptr;
    TVQRecord* m_oRecord = nullptr;
    const TVQListClass* m_ClassListe = nullptr;
    const TVQRecordClass* m_ClassRecord = nullptr;
    bool m_bImmerGrid = false;
    int m_iAktRecord = 0;
    bool m_bIsExecuting = false;
    TDataModus m_oDataModus = dmListe;
    std::string m_sIniSection;
    std::string m_sLayoutName;
    // The rows of the open query in mode dmSQL.
    std::unique_ptr<report::MemTable> m_oSqlData;
    // The designed layout is taken from the grid at the first fill only.
    bool m_bDesignStored = false;
};

}  // namespace vq
