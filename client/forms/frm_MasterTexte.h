#pragma once

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class frmMasterTexte;
}

namespace report {
class MemTable;
}

namespace vq {

class TCxTabVq;
class TFormSaver;
class TNodeInfo;
class TVQM_;
class TXList;
class TfrmStandardTextNeu;

// "Zuweisen von Standard-Texten zu einer Regel": makes a new child rule of a rule of the master
// structure from a standard text of the next level. It lists the standard texts of that level
// and structure that no child of the rule uses yet, lets the planner add ("&Neu"), change
// (button bar of the details) and delete ("&Löschen", only texts no rule is made from) such
// texts, and inserts the new rule behind the last child ("Ü&bernehmen und Schließen"). Every
// change is logged in the action log ("NEW", "CHA", "DEL" on MST_MasterTexte, "NEW" on
// MSR_MasterRegeln). The rules keep their copy of a text that is changed later.
//
// Failing statements are shown in the warning box "Es ist ein Fehler aufgetreten:"; the dialog
// stays open and nothing is logged for them. Where another user changed what a change relies on,
// nothing is written, a warning box says so and the list is read again (after a new rule that
// could not be made, the caller reads the catalogue again). Texts longer than MST_Text are refused with a
// warning box and stay in the editor. Keyboard: Return takes the chosen text over, Escape
// cancels; while a text is changed they save (after a change) and leave the change.
//
// Public calls of the master-structure form (stable):
//   MasterTexteZuweisen(code)   "&Neu" of the rule grid, with the dotted code of the selected
//                               rule; true: a rule was inserted and logged, or another user's
//                               change got in the way; the form refills its grids and rebuilds
//                               the tree. The dialog is modal; tests drive it
//                               from a timer started before the call.
class TfrmMasterTexte : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMasterTexte(QWidget* parent = nullptr);
    ~TfrmMasterTexte() override;

    // Opens the dialog modally for the rule with the dotted code sCode of the data module's
    // master-rule tree. False without showing it when the tree has no such node (warning box
    // "Systemfehler: Strukturelement nicht gefunden."), else true when a rule was inserted or
    // when the catalogue shown is out of date (m_bNeuLaden).
    bool MasterTexteZuweisen(const std::string& sCode);

    // The dialog for new standard texts ("&Neu"): the one made at program start, else one of
    // this form's own.
    TfrmStandardTextNeu* StandardTextNeu();

    // Event handlers, in the order of the layout.
    void FormActivate();
    void DataSource1DataChange();
    void btnNeuClick();
    void btnLoeschenClick();
    void Button2Click();
    void Button3Click();
    void vqm_PAB_1BtnAendernClick();
    void vqm_PAB_1BtnSpeichernClick();
    void vqm_PAB_1BtnExitClick();

    Ui::frmMasterTexte* ui() const { return m_ui.get(); }
    report::MemTable* dxMemData1() const { return m_pMemData.get(); }
    TCxTabVq* CxTabVq1() const { return m_pCxTabVq.get(); }
    TVQM_* VQM_1() const { return m_pVQM; }

    bool Ok = false;
    // Another user's change got in the way of the new rule: the caller reads the catalogue again.
    bool m_bNeuLaden = false;
    // The parent rule while the dialog is shown (a node of the data module's tree); nullptr
    // otherwise.
    TNodeInfo* m_oNodeInfo = nullptr;
    // The offered texts: key = MST_Code, Integer1 = MST_ID, String1 = MST_Text,
    // String2 = MST_KrzKorr, Date1 = MST_Standkorr.
    std::unique_ptr<TXList> XLMST;
    int m_iID = 0;
    int m_iNr = 0;
    int m_iLfd = 0;
    int m_iEbene = 0;
    std::string m_sText;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Fills the grid from XLMST and goes to the row of iId (the first row for 0 or no match).
    void ZeigeGrid(int iId);
    // Enables (true) or disables (false, while a text is changed) everything that leaves the
    // change: the two bottom buttons, "&Neu", "&Löschen" and the grid.
    void EnableButtons(bool bOn);
    // The current grid row: false when the grid is empty.
    bool AktuelleZeile(int& iId, int& iNr, std::string& sText) const;

    std::unique_ptr<Ui::frmMasterTexte> m_ui;
    std::unique_ptr<report::MemTable> m_pMemData;
    std::unique_ptr<TCxTabVq> m_pCxTabVq;
    std::unique_ptr<TfrmStandardTextNeu> m_pEigenerStandardTextNeu;
    TFormSaver* m_pFormSaver = nullptr;
    TVQM_* m_pVQM = nullptr;
    std::string m_sWertAlt;
};

// The instance made at program start; the master-structure form opens it.
extern TfrmMasterTexte* frmMasterTexte;

// frmMasterTexte->MasterTexteZuweisen(sCode); without that instance (a test, say) a dialog made
// for this call alone.
bool MasterTexteZuweisen(const std::string& sCode);

}  // namespace vq
