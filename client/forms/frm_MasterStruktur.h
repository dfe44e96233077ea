#pragma once

#include <memory>
#include <string>

#include "frb_W260.h"
#include "pas_W260_Aenderung.h"

class QLabel;
class QModelIndex;

namespace Ui {
class frmMasterStruktur;
}

namespace report {
class MemTable;
}

namespace vq {

class TCxTabModel;
class TCxTabVq;
class TNodeInfo;
class TVQM_;
class TW260TreeModel;
class TXList;

using TColor = int;

// The work form of the main page "Masterstruktur W260": the master rules of structure 1 as a tree
// ("code : text" on the colour of the level), the selected rule with its ancestors level by
// level, the rules one level below it in two grids ("Untergeordnete Elemente": the ones the
// visibility filter lets through; "Regeln bearbeiten": all, with their visibility), a text
// search over the tree, level buttons, and the catalogue reports. The rule edits: a new rule from
// a standard text, delete with renumbering of the siblings, move up and down, the visibility of
// a rule, its two cost types (their controls are hidden in the delivered layout).
//
// Every initialisation reads the visibility filter again, builds the data module's master-rule
// tree anew from the database (a hidden plant element leaves the tree, nothing else does) and
// restores the marked and expanded nodes from the tree-state file, which FormFini writes. A
// load that fails (a server that cannot be reached, say) is said once and leaves the page
// empty, its rule buttons disabled; "&Aktualisieren" loads again.
// Each rule edit is one operation of the planning layer (pas_W260_Aenderung): written whole or
// not at all, with its action-log row. A failure is shown in the warning box "Es ist ein Fehler
// aufgetreten:"; where another user changed the rules since they were shown, a warning box says
// so and the form reads everything again. Nothing throws.
class TfrmMasterStruktur : public TfrbW260 {
    Q_OBJECT
public:
    explicit TfrmMasterStruktur(QWidget* parent = nullptr);
    ~TfrmMasterStruktur() override;

    void FormInit() override;
    void FormFini() override;
    void SetNaviModus(bool bOn) override;
    void ZeigeDaten(int iFilter, int iAkt) override { TfrbW260::ZeigeDaten(iFilter, iAkt); }
    std::string GetNameOfForm() override { return "frmMasterStruktur"; }

    // The tree.
    void VTree1Change(const QModelIndex& current);
    void ZeigeEbenen(int n);
    void btnExpandClick();
    void btnCollapseClick();
    // The search.
    void btnSucheStartenClick();
    void btnWeitersuchenClick();
    void vqm_EDT_SuchBegriffChange();
    void ZeigeSuchKnoepfe();
    // Buttons of the rule grid and the reports.
    void btnAktualisierenClick();
    void btnLoggerClick();
    void btnDruckenClick();
    void btnAusgabeXlsClick();
    void btnPDFClick();
    void btnDruckRegelnClick();
    // The rule grids.
    void ZeigeRegeln(const TNodeInfo* oNode, int iLocateId);
    void DataSource1DataChange();
    bool NodeIstKeineAusnahme(const std::string& sCode, int i5) const;
    // The level of a node's code: the number of its parts.
    static int EbeneVonCode(const std::string& sCode);
    // The rule edits.
    void btnNeuClick();
    void LoeschenUndSortieren();
    void btnHochClick();
    void btnRunterClick();
    // A "sichtbar?" box of the rule grid clicked: iFilterEbene 3 for the column B3 (1 and 2 for
    // the columns B1 and B2, which the layout does not show).
    void SichtbarChanged(int iFilterEbene, int iRow, bool bChecked);
    void btnAendernClick();
    void vqm_PAB_1BtnSpeichernClick();
    void btnExitClick();

    Ui::frmMasterStruktur* ui() const { return m_ui.get(); }
    TW260TreeModel* TreeModel() const { return m_pTreeModel; }
    report::MemTable* dxMemData1() const { return m_pMemData1.get(); }
    report::MemTable* dxMemData2() const { return m_pMemData2.get(); }
    TCxTabVq* CxTabVq1() const { return m_pCxTabVq1.get(); }
    TVQM_* VQM_1() const { return m_pVQM; }
    TNodeInfo* AktNodeInfo() const { return m_oAktNodeInfo; }
    int LfdSuch() const { return m_iLfdSuch; }
    int SuchTreffer() const;
    // The colour of level n (1 to 5) as read at the last initialisation; white for others.
    TColor LevelColor(int n) const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads the visibility filter and the page's tree from the database into the data module;
    // false when a load failed (said already).
    bool LadeBaum();
    // Empties both lists of rules; their grids rest (DisableControls) until the caller has
    // filled them and lets them show again.
    void ListenLeeren(TCxTabModel*& source1, TCxTabModel*& source2);
    // Takes back what a load showed: no rows in the lists, no selected rule, no rule buttons.
    // A load that fails leaves the page so, until one succeeds.
    void Leeren();
    void FillTree();
    void ShowHit(int k);
    void FocusTreeCentered();
    void WriteTreeState();
    void Bewegen(bool bRunter);
    // The grid row of the rule edits (a row of dxMemData1); -1 when the grid is empty.
    int AktZeile() const;
    // The rule of a grid row as the planner sees it: what its change relies on.
    TRegelStand RegelDerZeile(int iRow) const;
    // Rebuilds everything from the database (after a change, or when another user's change
    // got in the way of one).
    void NeuLaden();
    // "&Hoch" and "&Runter" by the place of the grid row iRow among iCount rows: a rule moves
    // past its neighbour in the group, whatever the running numbers say.
    void EnableHochRunter(int iRow, int iCount);

    std::unique_ptr<Ui::frmMasterStruktur> m_ui;
    class TSplitterBreite* m_pBreite = nullptr;
    // Says in the rule grid's place that a plant element has no rules below it.
    QLabel* m_pKeineRegeln = nullptr;
    TW260TreeModel* m_pTreeModel = nullptr;
    std::unique_ptr<report::MemTable> m_pMemData1;
    std::unique_ptr<report::MemTable> m_pMemData2;
    std::unique_ptr<TCxTabVq> m_pCxTabVq1;
    std::unique_ptr<TCxTabVq> m_pCxTabVq2;
    TVQM_* m_pVQM = nullptr;

    bool m_bSchonGesucht = false;
    int m_iLfdSuch = 0;
    TColor clKopLevel1 = 0, clKopLevel2 = 0, clKopLevel3 = 0, clKopLevel4 = 0, clKopLevel5 = 0;
    std::unique_ptr<TXList> XLSuch;
    bool m_bStartup = false;
    // The last load read everything; until then nothing may act on a rule, and the tree-state
    // file keeps the state of the last tree that was shown.
    bool m_bGeladen = false;
    int m_iNr = 0, m_iId = 0, m_iLfd = 0, m_iParent = 0;
    int m_iEbene = 0;
    TNodeInfo* m_oAktNodeInfo = nullptr;
};

// The name of a cost type (10 "Grunderwerb", 20 "Planung", 21 "Eigenleistung", 22
// "Fremdleistung", 30 "Bauwerk", 31 "Bautechnik", 32 "Maschinentechnik", 33 "E/MSR-Technik"),
// preceded by its number ("3.1 : ") unless bNurText is set; empty for an unknown code.
std::string CostTypeText(int iCode, bool bNurText);

}  // namespace vq
