/*
 * A modal dialog that adds a rule below a master rule by choosing one of the standard texts of the
 * next level, and that also maintains that catalogue: new texts, deleting unused ones and changing
 * a text. MasterTexteZuweisen fills the header fields from the tree node and runs the dialog; each
 * showing then has FormActivate read the catalogue into the list XLMST, leaving out codes the
 * node's children already use. ZeigeGrid copies XLMST into the memory table behind the grid, and
 * DataSource1DataChange mirrors the current row into the detail fields. Each change goes through
 * the planning layer, and its result decides whether the dialog closes, updates XLMST, or reads
 * everything again.
 */
#include "frm_MasterTexte.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "CxTabModel.h"
#include "GridSpalten.h"
#include "TVQM_.h"
#include "Tvqm_EDT_.h"
#include "Tvqm_PAB_.h"
#include "VqmButtonRoles.h"
#include "VqmFormComponents.h"
#include "cmod_Meldung.h"
#include "cmod_date.h"
#include "cmod_sys.h"
#include "cprg_FormSaver.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_CxTab.h"
#include "cprg_VQ_SQX.h"
#include "dab_W260_MSR.h"
#include "dat_W260Client.h"
#include "frm_StandardTextNeu.h"
#include "mem_table.h"
#include "notifier.h"
#include "pas_VqTreeMSR.h"
#include "pas_W260_Abfragen.h"
#include "pas_W260_Aenderung.h"
#include "pas_XList.h"
#include "ui_frm_MasterTexte.h"

namespace vq {

// The dialog the application keeps, if any; while it is null, the free MasterTexteZuweisen builds
// a dialog of its own for each call.
TfrmMasterTexte* frmMasterTexte = nullptr;

namespace {

const char* const kFehlerTitel = "Es ist ein Fehler aufgetreten:";
const char* const kTabelle = "MST_MasterTexte";

// One grid column: the memory-table field, its type, its header and its width.
struct Spalte {
    const char* field;
    TFieldType type;
    const char* caption;  // nullptr: not shown
    int width;
};

// Texts without a size: a text longer than its column (from older data) is shown and taken
// over whole, never cut here.
const Spalte kSpalten[] = {
    {"ID", TFieldType::ftInteger, nullptr, 0},
    {"Nr", TFieldType::ftInteger, "Nr", 50},
    {"Text", TFieldType::ftString, "Standardtext", 300},
    {"Stand", TFieldType::ftDateTime, "Stand", 140},
    {"Kuerzel", TFieldType::ftString, "Kürzel", 70},
};

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

TfrmMasterTexte::TfrmMasterTexte(QWidget* parent)
    : QDialog(parent),
      XLMST(std::make_unique<TXList>()),
      m_ui(new Ui::frmMasterTexte),
      m_pMemData(new report::MemTable()) {
    // The field controls register with this dialog, not with the window that owns it.
    VqmFormComponents::Attach(this);
    // Builds the widgets only after the attach above, so that the field controls created by
    // setupUi find this dialog.
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    m_pMemData->SetName("dxMemData1");
    // The fields are added in the order of kSpalten, and the table is opened before the grid
    // binding below uses it.
    for (const Spalte& s : kSpalten) m_pMemData->addField(s.field, s.type);
    m_pMemData->open();
    m_pCxTabVq = std::make_unique<TCxTabVq>(nullptr);
    m_pCxTabVq->SetName("CxTabVq1");
    m_pCxTabVq->SetMaskenName(kTabelle);
    m_pCxTabVq->SetTableName(kTabelle);
    m_pCxTabVq->SetIniSection("FRMMASTERTEXTE");
    // The print form keeps its grid's layout under "FRMMASTERTEXTE/cxGrid1"; this grid has
    // other columns and keeps its own.
    m_pCxTabVq->SetLayoutName("frmMasterTexte.cxGrid1");
    m_pCxTabVq->SetMemData(m_pMemData.get());
    m_pCxTabVq->SetCxGrid(m_ui->cxGrid1);
    // Without the data module the grid and its controls stay unbound to the database; each action
    // below also returns early without it.
    if (DatW260Client) m_pCxTabVq->SetSQX(DatW260Client->SQX1);
    ZeigeSpalten(*m_pCxTabVq, m_ui->cxGrid1, kSpalten);
    m_ui->cxGrid1->horizontalHeader()->setStretchLastSection(true);
    SetGridStyleVqGrau(m_ui->cxGrid1);
    connect(m_ui->cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { DataSource1DataChange(); });

    m_pVQM = new TVQM_(this);
    m_pVQM->setObjectName("VQM_1");
    m_pVQM->SetVqmTableName(kTabelle);
    m_pVQM->SetVqmMaskenName(kTabelle);
    if (DatW260Client) m_pVQM->SetUserLogin(DatW260Client->UserLogin1);
    m_pVQM->SetVqmPAB(m_ui->vqm_PAB_1);
    m_ui->vqm_PAB_1->SetVQM(m_pVQM);

    struct Feld {
        Tvqm_EDT_* control;
        const char* caption;
        int labelWidth;
        int minWidth;
        bool ausgabe;
    };
    const Feld felder[] = {
        {m_ui->vqm_EDT_Bezeichnung, "Bezeichnung", 80, 300, true},
        {m_ui->vqm_EDT_Ebene, "Ebene", 45, 90, true},
        {m_ui->vqm_EDT_Nr, "Nr.", 30, 90, true},
        {m_ui->vqm_EDT_1, "Bezeichnung", 80, 440, false},
        {m_ui->vqm_EDT_2, "Ebene", 80, 200, true},
        {m_ui->vqm_EDT_3, "Nr.", 60, 180, true},
        {m_ui->vqm_EDT_4, "Stand", 80, 200, true},
        {m_ui->vqm_EDT_5, "Kürzel", 60, 180, true},
    };
    // Each control gets its label and minimum width; only the output fields are also marked, so
    // Tab reaches just vqm_EDT_1, the text being changed.
    for (const Feld& f : felder) {
        f.control->SetLabel_Caption(QString::fromUtf8(f.caption));
        f.control->SetLabel_Width(f.labelWidth);
        f.control->setMinimumWidth(f.minWidth);
        if (!f.ausgabe) continue;
        f.control->SetVqmAusgabeFeld(true);  // output only: Tab goes past them
    }
    for (Tvqm_EDT_* zahl : {m_ui->vqm_EDT_Ebene, m_ui->vqm_EDT_Nr}) {
        zahl->SetVqmAlignment(Qt::AlignRight);
        zahl->setMaximumWidth(150);
    }
    m_ui->vqm_EDT_1->SetVQM(m_pVQM);
    // Must follow the setup of every field above, since it ends the registration of the form's
    // components.
    VqmFormComponents::Attach(this)->LoadedAll();

    m_ui->vqm_PAB_1->OnBtnAendernClick = [this](QObject*) { vqm_PAB_1BtnAendernClick(); };
    m_ui->vqm_PAB_1->OnBtnSpeichernClick = [this](QObject*) { vqm_PAB_1BtnSpeichernClick(); };
    m_ui->vqm_PAB_1->OnBtnExitClick = [this](QObject*) { vqm_PAB_1BtnExitClick(); };
    connect(m_ui->btnNeu, &QPushButton::clicked, this, &TfrmMasterTexte::btnNeuClick);
    connect(m_ui->btnLoeschen, &QPushButton::clicked, this, &TfrmMasterTexte::btnLoeschenClick);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TfrmMasterTexte::Button2Click);
    connect(m_ui->Button3, &QPushButton::clicked, this, &TfrmMasterTexte::Button3Click);
    // A focused button takes Return itself; elsewhere Return takes the chosen text over.
    for (QPushButton* b : {m_ui->btnNeu, m_ui->btnLoeschen, m_ui->Button2, m_ui->Button3}) {
        // A button is at least 101 pixels wide, or 16 more than its hint: a hint of 70 gives 101,
        // a hint of 100 gives 116.
        b->setMinimumWidth(std::max(101, b->sizeHint().width() + 16));
    }
    SetDefaultButton(m_ui->Button2, true);
    SetCancelButton(m_ui->Button3, true);

    m_pFormSaver = new TFormSaver(this);
    if (DatW260Client) m_pFormSaver->SetUserLogin(DatW260Client->UserLogin1);
}

// The grid binding is released in the body, before any member is destroyed.
TfrmMasterTexte::~TfrmMasterTexte() {
    m_pCxTabVq.reset();
}

// Reuses the application's dialog when there is one; otherwise a dialog on the stack, over the
// active window, lives for this call only.
bool MasterTexteZuweisen(const std::string& sCode) {
    if (frmMasterTexte) return frmMasterTexte->MasterTexteZuweisen(sCode);
    TfrmMasterTexte form(QApplication::activeWindow());
    return form.MasterTexteZuweisen(sCode);
}

// Prefers the application's dialog for new texts; otherwise one is created as this dialog's child
// on first use and reused afterwards.
TfrmStandardTextNeu* TfrmMasterTexte::StandardTextNeu() {
    if (frmStandardTextNeu) return frmStandardTextNeu;
    if (!m_pEigenerStandardTextNeu)
        m_pEigenerStandardTextNeu = std::make_unique<TfrmStandardTextNeu>(this);
    return m_pEigenerStandardTextNeu.get();
}

// Returns false without showing anything when the code has no node with a rule in the data
// module's master tree.
bool TfrmMasterTexte::MasterTexteZuweisen(const std::string& sCode) {
    TW260* tree = DatW260Client ? DatW260Client->m_oMasterTree.get() : nullptr;
    TNodeInfo* node = tree ? tree->GetNodeInfo(sCode) : nullptr;
    if (!node || !node->m_oMSR) {
        ShowWarningText("Systemfehler: Strukturelement nicht gefunden.", "Warnung");
        return false;
    }
    m_oNodeInfo = node;
    const TVQRecord_TABLE_MSR_MasterRegeln& regel = *node->m_oMSR;
    m_ui->vqm_EDT_Bezeichnung->SetVqmText(Q(regel.MSR_Text()));
    m_ui->vqm_EDT_Ebene->SetVqmText(QString::number(regel.MSR_Ebene()));
    m_ui->vqm_EDT_Nr->SetVqmText(QString::number(regel.MSR_MST_IX()));
    for (Tvqm_EDT_* c : {m_ui->vqm_EDT_Bezeichnung, m_ui->vqm_EDT_Ebene, m_ui->vqm_EDT_Nr})
        c->VqmExecute_ValToOrg();
    Ok = false;
    m_bNeuLaden = false;
    exec();
    // The node belongs to a tree that the caller rebuilds after a new rule.
    m_oNodeInfo = nullptr;
    // True when a rule was added (Ok) or the catalogue turned out stale (m_bNeuLaden); either way
    // the caller should rebuild its tree.
    return Ok || m_bNeuLaden;
}

void TfrmMasterTexte::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window restored by the window system is the same showing.
    if (event->spontaneous()) return;
    // Once per showing: message boxes and the dialog for new texts closed over this one must
    // neither end a change of a text nor lose the row just located.
    FormActivate();
    m_ui->cxGrid1->setFocus();
}

// Ok is reset first, so a showing that stops early never reports a rule as added.
void TfrmMasterTexte::FormActivate() {
    Ok = false;
    if (!DatW260Client || !m_oNodeInfo || !m_oNodeInfo->m_oMSR) return;
    const TVQRecord_TABLE_MSR_MasterRegeln& regel = *m_oNodeInfo->m_oMSR;
    const TW260* tree = m_oNodeInfo->m_oW260;

    // The codes the rule's children already use: every child, whatever its running number, as
    // the change that adds the rule counts them.
    std::unordered_set<int> benutzt;
    const std::vector<const TVQRecord_TABLE_MSR_MasterRegeln*> kinder =
        tree ? tree->Geschwister(regel.MSR_Ebene() + 1, regel.MSR_MST_IX())
             : std::vector<const TVQRecord_TABLE_MSR_MasterRegeln*>();
    // The codes go into a set, so each text below is checked against them in constant time.
    for (const TVQRecord_TABLE_MSR_MasterRegeln* kind : kinder) benutzt.insert(kind->MSR_MST_IX());
    // The next level is one below the rule's level, e.g. level 2 for a rule of level 1; it selects
    // both the texts read and the level shown in the details.
    m_iLfd = static_cast<int>(kinder.size());
    m_iEbene = regel.MSR_Ebene() + 1;

    TVQList_TABLE_MST_MasterTexte texte(DatW260Client->SQX1->DbType());
    std::string sError;
    {
        // The reading notice lasts only for this block, so it ends before any warning box.
        TMeldungBeimLesen lesen;
        sError = LeseStandardTexte(*DatW260Client->SQX1, regel.MSR_Nr_Struktur(), m_iEbene, texte);
        if (!sError.empty()) ShowWarningText(sError, kFehlerTitel);
    }
    XLMST->Clear();
    // A failed read leaves an empty grid behind the warning; the buttons keep their state.
    if (!sError.empty()) {
        ZeigeGrid(0);
        return;
    }
    // The list is keyed by the text's code (Nr), with the text's ID as its integer; the other
    // helpers find a row through that key.
    for (int i = 0; i < texte.RecordCount(); ++i) {
        const TVQRecord_TABLE_MST_MasterTexte& t = StandardTextAt(texte, i);
        if (benutzt.count(t.MST_Code())) continue;
        // A code used by a child is skipped, so each text can be chosen only once under this rule.
        const int k = XLMST->AddIdAndInteger(t.MST_Code(), t.MST_ID());
        XLMST->SetString1ByIndex(k, t.MST_Text());
        XLMST->SetString2ByIndex(k, t.MST_KrzKorr());
        XLMST->SetDate1ByIndex(k, t.MST_Standkorr());
    }
    // A change left open when the dialog was last closed ends here.
    m_pVQM->VqmEndeEdit();
    ZeigeGrid(0);
    EnableButtons(true);
}

// Rebuilds the memory table from XLMST and makes the row of text iId current; when iId is 0 or not
// listed, the first row.
void TfrmMasterTexte::ZeigeGrid(int iId) {
    TCxTabModel* model = m_pCxTabVq->DataSource();
    // The grid rests while the table is closed, reopened and filled, and shows the result once at
    // the end.
    model->DisableControls();
    report::MemTable& mem = *m_pMemData;
    mem.close();
    mem.open();
    int zeile = 0;
    for (int k = 0; k < XLMST->Count(); ++k) {
        mem.append();
        mem.setField("ID", XLMST->GetInteger1ByIndex(k));
        mem.setField("Nr", XLMST->GetIdByIndex(k));
        mem.setField("Text", XLMST->GetString1ByIndex(k));
        // A text without a date leaves Stand empty in its row.
        if (IsDateSet(XLMST->GetDate1ByIndex(k)))
            mem.setField("Stand", Variant::fromDateTime(XLMST->GetDate1ByIndex(k)));
        mem.setField("Kuerzel", XLMST->GetString2ByIndex(k));
        mem.post();
        if (iId != 0 && XLMST->GetInteger1ByIndex(k) == iId) zeile = k;
    }
    mem.first();
    model->EnableControls();
    // An empty table selects no row; the detail fields are still refreshed to blanks.
    if (mem.recordCount() > 0) m_pCxTabVq->SetCurrentTableRow(zeile);
    DataSource1DataChange();
}

// Reads ID, code and text of the current grid row; false, with the outputs untouched, when no row
// is current.
bool TfrmMasterTexte::AktuelleZeile(int& iId, int& iNr, std::string& sText) const {
    const int row = m_pCxTabVq->CurrentTableRow();
    if (row < 0 || row >= m_pMemData->recordCount()) return false;
    const report::MemTable& mem = *m_pMemData;
    iId = static_cast<int>(mem.valueAt(row, mem.findField("ID")).asInteger());
    iNr = static_cast<int>(mem.valueAt(row, mem.findField("Nr")).asInteger());
    sText = mem.valueAt(row, mem.findField("Text")).asText();
    return true;
}

void TfrmMasterTexte::DataSource1DataChange() {
    const int row = m_pCxTabVq->CurrentTableRow();
    // Without a current row every helper value is an empty Variant, so each field is blanked.
    const bool zeile = row >= 0 && row < m_pMemData->recordCount();
    auto wert = [&](const char* field) {
        return zeile ? m_pMemData->valueAt(row, m_pMemData->findField(field)) : Variant();
    };
    m_ui->vqm_EDT_1->SetVqmText(Q(wert("Text").asText()));
    m_ui->vqm_EDT_2->SetVqmText(zeile ? QString::number(m_iEbene) : QString());
    m_ui->vqm_EDT_3->SetVqmText(zeile ? QString::number(wert("Nr").asInteger()) : QString());
    const Variant stand = wert("Stand");
    m_ui->vqm_EDT_4->SetVqmText(
        zeile ? Q(FormatDateIfSet("dd.mm.yyyy hh:nn",
                                  stand.isNull() || stand.isEmpty() ? 0 : stand.asDateTime()) +
                  " Uhr")
              : QString());
    m_ui->vqm_EDT_5->SetVqmText(Q(wert("Kuerzel").asText()));
    for (Tvqm_EDT_* c :
         {m_ui->vqm_EDT_1, m_ui->vqm_EDT_2, m_ui->vqm_EDT_3, m_ui->vqm_EDT_4, m_ui->vqm_EDT_5})
        c->VqmExecute_ValToOrg();
    // Without a text there is nothing to change.
    if (!m_pVQM->VqmIsEditing()) m_ui->vqm_PAB_1->setEnabled(zeile);
}

// Disables the catalogue buttons and GroupBox2 while a text is being changed, and enables them
// again when the change ends.
void TfrmMasterTexte::EnableButtons(bool bOn) {
    for (QWidget* w :
         {static_cast<QWidget*>(m_ui->Button2), static_cast<QWidget*>(m_ui->Button3),
          static_cast<QWidget*>(m_ui->btnNeu), static_cast<QWidget*>(m_ui->btnLoeschen),
          static_cast<QWidget*>(m_ui->GroupBox2)})
        w->setEnabled(bOn);
}

void TfrmMasterTexte::btnNeuClick() {
    if (!m_oNodeInfo || !m_oNodeInfo->m_oMSR) return;
    TfrmStandardTextNeu* dlg = StandardTextNeu();
    if (!dlg->NeuerStandardText(m_iEbene, m_oNodeInfo->m_oMSR->MSR_Nr_Struktur())) {
        // A declined new text that found the catalogue stale reads the list again.
        if (dlg->NeuLaden) FormActivate();
        return;
    }
    // A new text is free at this level, so it joins the list under its new code and becomes the
    // current row.
    const int k = XLMST->AddIdAndInteger(dlg->m_iNeueNummer, dlg->m_iId);
    XLMST->SetString1ByIndex(k, dlg->m_sText);
    XLMST->SetString2ByIndex(k, dlg->m_sKrzKorr);
    XLMST->SetDate1ByIndex(k, dlg->m_dStandkorr);
    ZeigeGrid(dlg->m_iId);
}

void TfrmMasterTexte::btnLoeschenClick() {
    int iId = 0, iNr = 0;
    std::string sText;
    // An empty grid has nothing to delete (and nothing to log).
    if (!DatW260Client || !AktuelleZeile(iId, iNr, sText)) return;
    TSQX& sqx = *DatW260Client->SQX1;
    // A text in use is refused before the question; the delete checks it again.
    int iAnzahl = 0;
    // Counts the rules that use this text ID; a failed count ends the action with its message.
    const std::string sError = ZaehleRegelnZuText(sqx, iId, iAnzahl);
    if (!sError.empty()) {
        ShowWarningText(sError, kFehlerTitel);
        return;
    }
    if (iAnzahl > 0) {
        ShowWarningText(
            "Dieser Text kann nicht gelöscht werden, weil er in einer Regel verwendet wird.",
            "Warnung");
        return;
    }
    if (!os::notifier().question("Warnung", "Wollen Sie wirklich, dass dieser Text gelöscht wird?",
                                 false))
        return;
    const TAenderungsErgebnis ergebnis = StandardTextLoeschen(sqx, iId, sText);
    MeldeAenderung(ergebnis);
    if (ergebnis.Ok()) {
        // Drops the row by its code, the list key, instead of reading the catalogue again.
        XLMST->Delete(XLMST->IndexOf(std::to_string(iNr)));
        ZeigeGrid(0);
    } else if (ergebnis.AnzeigeVeraltet()) {
        // The catalogue was changed by someone else: the list is read again.
        FormActivate();
    }
}

// Takes the current text over as a new child rule of the node; the position values the planner
// relies on come from the parent rule as shown.
void TfrmMasterTexte::Button2Click() {
    if (!DatW260Client || !m_oNodeInfo || !m_oNodeInfo->m_oMSR) return;
    // The chosen row is kept in the members, so it is still at hand after the dialog closes.
    if (!AktuelleZeile(m_iID, m_iNr, m_sText)) return;
    // The rule keeps a copy of the text in a column of the same size.
    const std::string sZuLang = StandardTextZuLang(m_sText);
    if (!sZuLang.empty()) {
        ShowWarningText(sZuLang, "Warnung");
        return;
    }
    const TVQRecord_TABLE_MSR_MasterRegeln& parent = *m_oNodeInfo->m_oMSR;
    const TAenderungsErgebnis ergebnis =
        RegelEinfuegen(*DatW260Client->SQX1, RegelStandAus(parent), m_iID, m_iNr, m_sText);
    MeldeAenderung(ergebnis);
    if (ergebnis.Ok()) {
        Ok = true;
        // Closing with accept leaves Ok set, so MasterTexteZuweisen returns true.
        accept();
    } else if (ergebnis.AnzeigeVeraltet()) {
        // What the dialog offers rests on the catalogue as it was: the master structure is
        // read again.
        m_bNeuLaden = true;
        reject();
    }
}

void TfrmMasterTexte::Button3Click() {
    reject();
}

// Keeps the stored text as the change opens; the save passes it along as the value its change
// relies on.
void TfrmMasterTexte::vqm_PAB_1BtnAendernClick() {
    int iId = 0, iNr = 0;
    AktuelleZeile(iId, iNr, m_sWertAlt);
    EnableButtons(false);
    m_ui->vqm_EDT_1->setFocus();
}

// Cancelling a change shows the row's stored values again and gives the grid back its focus.
void TfrmMasterTexte::vqm_PAB_1BtnExitClick() {
    EnableButtons(true);
    DataSource1DataChange();
    m_ui->cxGrid1->setFocus();
}

void TfrmMasterTexte::vqm_PAB_1BtnSpeichernClick() {
    int iId = 0, iNr = 0;
    std::string sAlt;
    // Without a current row there is nothing to save: the change just ends.
    if (!DatW260Client || !AktuelleZeile(iId, iNr, sAlt)) {
        m_pVQM->VqmEndeEdit();
        EnableButtons(true);
        return;
    }
    const std::string sNeu = m_ui->vqm_EDT_1->VqmText().toStdString();
    // A text longer than its column would be cut or refused by the database: the change stays
    // open so that the planner can shorten it.
    const std::string sZuLang = StandardTextZuLang(sNeu);
    if (!sZuLang.empty()) {
        ShowWarningText(sZuLang, "Warnung");
        return;
    }
    const TAenderungsErgebnis ergebnis =
        StandardTextAendern(*DatW260Client->SQX1, iId, m_sWertAlt, sNeu);
    MeldeAenderung(ergebnis);
    if (ergebnis.AnzeigeVeraltet()) {
        // The list shows the database again. What the planner typed stays: where the text is
        // still there, its change opens again with it ("Rückgängig" shows the stored one).
        const QString getippt = m_ui->vqm_EDT_1->VqmText();
        m_pVQM->VqmEndeEdit();
        EnableButtons(true);
        FormActivate();
        // The row is reopened only where the same code still carries the same text ID after the
        // reread.
        const int k = XLMST->IndexOf(std::to_string(iNr));
        if (k >= 0 && XLMST->GetInteger1ByIndex(k) == iId) {
            ZeigeGrid(iId);
            // Clicking the button reopens the change through the panel, which also takes the
            // reread text as the old value.
            m_ui->vqm_PAB_1->BtnAendern()->click();
            m_ui->vqm_EDT_1->SetVqmText(getippt);
        }
        return;
    }
    // Any other failure, already reported, leaves the change open with the typed text.
    if (!ergebnis.Ok()) return;
    m_pVQM->VqmEndeEdit();
    const int k = XLMST->IndexOf(std::to_string(iNr));
    XLMST->SetString1ByIndex(k, sNeu);
    // The row now shows the current user's name as Kürzel and the date that the change stored.
    XLMST->SetString2ByIndex(k, DatW260Client->UserLogin1->UserNameForDb());
    XLMST->SetDate1ByIndex(k, ergebnis.dStandkorr);
    ZeigeGrid(iId);
    EnableButtons(true);
    m_ui->cxGrid1->setFocus();
}

}  // namespace vq
