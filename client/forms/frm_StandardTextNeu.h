#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "DateTime.h"

namespace Ui {
class frmStandardTextNeu;
}

namespace vq {

class TFormSaver;

// "Neuer Standardtext ": asks for the text of a new standard text of one level and structure
// and inserts it into MST_MasterTexte with the next free code of that level (the largest one
// + 1, 1 for a level without texts) and the next free MST_ID, both taken at the moment of the
// insert. Blank texts and texts longer than MST_Text are refused with a warning box, and the
// dialog stays open with the text as entered; so does a failing statement, shown in the
// warning box "Es ist ein Fehler aufgetreten:". The insert is not logged here: the caller logs
// it ("NEW" on MST_MasterTexte).
//
// Keyboard: Return takes the text over ("Über&nehmen und Schließen"), Escape cancels.
class TfrmStandardTextNeu : public QDialog {
    Q_OBJECT
public:
    explicit TfrmStandardTextNeu(QWidget* parent = nullptr);
    ~TfrmStandardTextNeu() override;

    // Shows the dialog modally for a new standard text of level iEbene of structure iStrukt.
    // True when a text was inserted; its values are then in m_iId, m_iNeueNummer, m_sText,
    // m_sKrzKorr and m_dStandkorr.
    bool NeuerStandardText(int iEbene, int iStrukt);

    // Reads the new code and empties the text field (run when the dialog is shown).
    void FormActivate();
    // "Über&nehmen und Schließen": checks and inserts the text, closes on success.
    void Button1Click();
    // "Abbruch": closes with Ok false.
    void Button2Click();

    Ui::frmStandardTextNeu* ui() const { return m_ui.get(); }

    bool Ok = false;
    // Whether the text was stored is not known (an answer never came): the dialog closed, and
    // the list must show what the database holds.
    bool NeuLaden = false;
    int m_iEbene = 0;
    int m_iStrukt = 0;
    int m_iNeueNummer = 0;
    int m_iId = 0;
    std::string m_sText;
    std::string m_sKrzKorr;
    TDateTime m_dStandkorr = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Shows the code in "Neue Nr." and keeps it in m_iNeueNummer.
    void ZeigeNummer(int iNummer);

    std::unique_ptr<Ui::frmStandardTextNeu> m_ui;
    TFormSaver* m_pFormSaver = nullptr;
};

// The instance made at program start; the standard-text form opens it.
extern TfrmStandardTextNeu* frmStandardTextNeu;

}  // namespace vq
