#pragma once

#include <QIcon>
#include <memory>
#include <string>

#include "frb_W260.h"
#include "pas_W260_PsrSummen.h"

class QModelIndex;
class QSortFilterProxyModel;

namespace Ui {
class frmProjektStruktur;
}

namespace vq {

class TNodeInfo;
class TPsr;
class TVQM_;
class TW260;
class TW260TreeModel;

using TColor = int;

// The work form of the main page "Projektstruktur": the master-rule tree with a state picture
// per element telling whether it belongs to the project's cost planning (PSR_ProjektStruktur),
// the selected element level by level, its amount and the sum of all amounts. The planner adds
// an element to the project with its amount, changes the amount, removes the element again and
// asks for the project workbook QEB81. Beside each element in the project the tree shows its
// amount, beside each element above such elements the sum of the amounts below it. Plant
// elements that the visibility filter hides are left out, except those with a project row,
// which stay (in italics) to be changed and removed: every sum shown is over rows shown.
//
// A project row is written only when its amount is saved: "&Neu" opens the amount edit of the
// new element, "&Speichern" inserts the row, leaving the edit writes nothing. Rows are changed
// and removed by their key; after a saved amount the loaded rows and sums follow without
// reading the project again. While an amount is being edited the tree and the other buttons
// rest. Failing statements are shown in the warning box "Es ist ein Fehler aufgetreten:" and
// change nothing in the form. A load that fails (the project or the catalogue) is said once and
// leaves the page empty; a page change or a reload after another user's change loads again.
class TfrmProjektStruktur : public TfrbW260 {
    Q_OBJECT
public:
    explicit TfrmProjektStruktur(QWidget* parent = nullptr);
    ~TfrmProjektStruktur() override;

    void FormInit() override;
    void FormFini() override;
    void SetNaviModus(bool bOn) override;
    std::string GetNameOfForm() override { return "frmProjektStruktur"; }

    // The handlers of the form's events.
    void VTree1Change(TNodeInfo* oNode);
    void VTree1DblClick(const QModelIndex& index);
    void btnAktivierenClick();
    void btnAendernClick();
    void btnspeichernClick();
    void btnRueckClick();
    void btnCxExit4Click();
    void Button5Click();
    void Button6Click();
    void btnKurzformClick();
    void btnAusgabeXlsClick();

    // A row without element as the tree shows it: its code as stored (or "(leer)"), " : "
    // and why no element stands for it.
    static QString OhneElementText(const TPsrOhneElement& oZeile);
    // The state pictures of the image list, by icon number (0 to 4).
    static QIcon StatusIcon(int iNrIcon);
    // What the picture says, for the tool tip and screen readers.
    static QString StatusText(int iNrIcon);

    Ui::frmProjektStruktur* ui() const { return m_ui.get(); }
    TVQM_* VQM_1() const { return m_pVQM_1; }
    TPsr* Psr() const { return m_oPsr.get(); }
    const TPsrSummen& Summen() const { return m_oSummen; }
    TW260* Tree() const;
    // The selected element, nullptr when none.
    TNodeInfo* AktNode() const;
    // The tree view's index of the element with that dotted code (invalid when not shown).
    QModelIndex ViewIndexOfCode(const std::string& sCode) const;
    // The tree view's index of the iNr-th row without element, or with -1 of their heading
    // (invalid when there is none).
    QModelIndex ViewIndexOhneElement(int iNr) const;
    // The selected row without element, nullptr when none is selected.
    const TPsrOhneElement* AktOhneElement() const;
    bool KurzForm() const { return m_bKurzForm; }
    // An amount edit of an element not yet in the project is open.
    bool NeuesElement() const { return m_bNeuesElement; }

private:
    void ZeigeBetraege(const TNodeInfo* oNode);
    // The note below the sum that names the rows holding no amount; hidden without them.
    void ZeigeOhneBetrag();
    void SetzeAktivierenButton(const TNodeInfo* oNode);
    void ElementHinzufuegen();
    void ElementEntfernen(TNodeInfo* oNode);
    // The rows that no element stands for: selecting one (nullptr: their heading), removing
    // one, saving its amount.
    void OhneElementWaehlen(const TPsrOhneElement* oZeile);
    void OhneElementEntfernen(const TPsrOhneElement& oZeile);
    void OhneElementSpeichern(const TPsrOhneElement& oZeile, double rBetrag);
    const TPsrOhneElement* OhneElementOfView(const QModelIndex& index) const;
    // The code's parts level by level with the standard texts, in the fields of the selection.
    void ZeigeCode(const std::string& sCode);
    // Whether the tree has an element of a dotted code; nothing without a tree.
    static TPsrSummen::TImKatalog ImKatalog(const TW260* oTree);
    // Reloads the project rows and their sums (the rows whose path the tree shown does not have
    // apart, under their heading). A read that failed (said by the list) leaves the
    // page empty: the sums of a part of the project, or of none, would read as the project's.
    // False then.
    bool PsrLaden();
    // Reads the visibility filter and the catalogue's tree into the data module (after the
    // project rows: an element with a row stays in the tree although hidden); false when a
    // load failed (said already).
    bool LadeBaum();
    // The page after a load that failed: no tree rows, no element, no amount, no sum, no change
    // button, until a load succeeds.
    void Leeren();
    // The width of the tree's amount column: the widest amount the client accepts, or the
    // largest sum there is, whole; and the column made at least that wide.
    int BetragsSpaltenBreite() const;
    void BetragsSpalteAnpassen();
    // After a change of the node's rows: pictures of the node and its ancestors, repaint.
    void NachAenderung(TNodeInfo* oNode);
    void BetragBearbeiten(bool bNeu);
    void BearbeitungBeenden();
    // Builds the page anew from the database (another user's change got in the way).
    void NeuLaden();
    // Focuses and selects the node again and gives the tree the focus.
    void Fokussieren(const TNodeInfo* oNode, bool bZeigen = true);
    void SchreibeBaumStatus() const;
    QModelIndex ViewIndex(const TNodeInfo* oNode) const;
    TNodeInfo* NodeOfView(const QModelIndex& index) const;
    TColor KopLevel(int n) const;

    std::unique_ptr<Ui::frmProjektStruktur> m_ui;
    TVQM_* m_pVQM_1 = nullptr;
    TW260TreeModel* m_pModel = nullptr;
    QSortFilterProxyModel* m_pKurzform = nullptr;
    class TSplitterBreite* m_pBreite = nullptr;

    TColor clKopLevel1 = 0, clKopLevel2 = 0, clKopLevel3 = 0, clKopLevel4 = 0, clKopLevel5 = 0;
    bool m_bStartup = false;
    bool m_bKurzForm = false;
    std::unique_ptr<TPsr> m_oPsr;
    TPsrSummen m_oSummen;
    bool m_bNeuesElement = false;
    // The last load read the project and the catalogue whole.
    bool m_bGeladen = false;
    // The element focused before the last switch of the form, and the one standing in for it
    // while the short form hides it.
    std::string m_sFokus;
    std::string m_sErsatz;
};

}  // namespace vq
