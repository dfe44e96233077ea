#include "frm_StandardTextNeu.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>

#include "Tvqm_EDT_.h"
#include "VqmButtonRoles.h"
#include "VqmFormComponents.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "cprg_FormSaver.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "dat_W260Client.h"
#include "pas_W260_Abfragen.h"
#include "pas_W260_Aenderung.h"
#include "ui_frm_StandardTextNeu.h"

namespace vq {

TfrmStandardTextNeu* frmStandardTextNeu = nullptr;

namespace {

const char* const kFehlerTitel = "Es ist ein Fehler aufgetreten:";

}  // namespace

TfrmStandardTextNeu::TfrmStandardTextNeu(QWidget* parent)
    : QDialog(parent), m_ui(new Ui::frmStandardTextNeu) {
    // The field controls register with this dialog, not with the window that owns it.
    VqmFormComponents::Attach(this);
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    struct Feld {
        Tvqm_EDT_* control;
        const char* caption;
        int labelWidth;
        int minWidth;
    };
    for (const Feld& f :
         {Feld{m_ui->vqm_EDT_1, "Ebene", 60, 110}, Feld{m_ui->vqm_EDT_2, "Neue Nr.", 70, 130},
          Feld{m_ui->vqm_EDT_3, "Text", 60, 580}}) {
        f.control->SetLabel_Caption(QString::fromUtf8(f.caption));
        f.control->SetLabel_Width(f.labelWidth);
        f.control->setMinimumWidth(f.minWidth);
    }
    for (Tvqm_EDT_* ausgabe : {m_ui->vqm_EDT_1, m_ui->vqm_EDT_2}) {
        ausgabe->SetVqmAusgabeFeld(true);  // output only: Tab goes past them
        ausgabe->SetVqmAlignment(Qt::AlignRight);
    }
    VqmFormComponents::Attach(this)->LoadedAll();
    m_ui->vqm_EDT_3->SetVqmEditMode(true);

    for (QPushButton* b : {m_ui->Button1, m_ui->Button2})
        b->setMinimumWidth(std::max(101, b->sizeHint().width() + 16));
    SetDefaultButton(m_ui->Button1, true);
    SetCancelButton(m_ui->Button2, true);
    connect(m_ui->Button1, &QPushButton::clicked, this, &TfrmStandardTextNeu::Button1Click);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TfrmStandardTextNeu::Button2Click);

    m_pFormSaver = new TFormSaver(this);
    if (DatW260Client) m_pFormSaver->SetUserLogin(DatW260Client->UserLogin1);
}

TfrmStandardTextNeu::~TfrmStandardTextNeu() = default;

bool TfrmStandardTextNeu::NeuerStandardText(int iEbene, int iStrukt) {
    m_iEbene = iEbene;
    m_iStrukt = iStrukt;
    Ok = false;
    NeuLaden = false;
    exec();
    return Ok;
}

void TfrmStandardTextNeu::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window restored by the window system is the same showing.
    if (event->spontaneous()) return;
    // Once per showing: a message box closed over the dialog must not empty the text again.
    FormActivate();
    m_ui->vqm_EDT_3->setFocus();
}

void TfrmStandardTextNeu::FormActivate() {
    Ok = false;
    if (!DatW260Client) return;
    const std::string sError =
        NeueStandardTextNummer(*DatW260Client->SQX1, m_iStrukt, m_iEbene, m_iNeueNummer);
    if (!sError.empty()) {
        ShowWarningText(sError, kFehlerTitel);
        return;
    }
    m_ui->vqm_EDT_1->SetVqmText(QString::number(m_iEbene));
    m_ui->vqm_EDT_2->SetVqmText(QString::number(m_iNeueNummer));
    m_ui->vqm_EDT_3->SetVqmText(QString());
    for (Tvqm_EDT_* c : {m_ui->vqm_EDT_1, m_ui->vqm_EDT_2, m_ui->vqm_EDT_3})
        c->VqmExecute_ValToOrg();
}

void TfrmStandardTextNeu::Button1Click() {
    const std::string sText = m_ui->vqm_EDT_3->VqmText().toStdString();
    if (Trim(sText).empty()) {
        ShowWarningText("Eine leere Texteingabe ist hier nicht zugelassen.", "Warnung");
        return;
    }
    // A text longer than its column would be cut or refused by the database: say so and let
    // the planner shorten it.
    const std::string sZuLang = StandardTextZuLang(sText);
    if (!sZuLang.empty()) {
        ShowWarningText(sZuLang, "Warnung");
        return;
    }
    if (!DatW260Client) return;
    // The code is taken when the text is written: another planner may have added a text of
    // this level since the dialog was opened. The text and its log row are written as one.
    const TAenderungsErgebnis ergebnis =
        StandardTextEinfuegen(*DatW260Client->SQX1, m_iStrukt, m_iEbene, sText);
    if (!MeldeAenderung(ergebnis)) {
        // A text that may be stored is not offered for saving a second time.
        if (ergebnis.AnzeigeVeraltet() && !ergebnis.Konflikt()) {
            NeuLaden = true;
            reject();
            return;
        }
        // The dialog stays open: "Neue Nr." shows the code the text would get now.
        int iNummer = 0;
        if (NeueStandardTextNummer(*DatW260Client->SQX1, m_iStrukt, m_iEbene, iNummer).empty())
            ZeigeNummer(iNummer);
        return;
    }
    ZeigeNummer(ergebnis.iNummer);
    m_iId = ergebnis.iId;
    m_sText = sText;
    m_dStandkorr = ergebnis.dStandkorr;
    m_sKrzKorr = DatW260Client->UserLogin1->UserNameForDb();
    Ok = true;
    accept();
}

void TfrmStandardTextNeu::ZeigeNummer(int iNummer) {
    m_iNeueNummer = iNummer;
    m_ui->vqm_EDT_2->SetVqmText(QString::number(iNummer));
    m_ui->vqm_EDT_2->VqmExecute_ValToOrg();
}

void TfrmStandardTextNeu::Button2Click() {
    Ok = false;
    reject();
}

}  // namespace vq
