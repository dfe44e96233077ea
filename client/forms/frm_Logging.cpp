/*
 * Shows the action log in a grid backed by an in-memory table. A single column table defines both
 * the table's fields and the grid's captions and widths. Showing the dialog and every activation
 * both call FormShow, but m_bSchonMal lets only the first call after a showing load. hideEvent
 * clears that flag, so the next showing loads again. Laden reads the log into a vector and copies
 * it row by row into the memory table.
 */
#include "frm_Logging.h"

#include <QEvent>
#include <QHeaderView>
#include <QPushButton>

#include "CxTabModel.h"
#include "GridSpalten.h"
#include "cmod_Meldung.h"
#include "cmod_sys.h"
#include "cprg_FormSaver.h"
#include "cprg_VQ_CxTab.h"
#include "cprg_VQ_SQX.h"
#include "dat_W260Client.h"
#include "mem_table.h"
#include "pas_W260_Abfragen.h"
#include "ui_frm_Logging.h"

namespace vq {

namespace {

// One field of the memory table. size matters only for string fields and is 0 for the others.
// width is the grid column's width in pixels.
struct Spalte {
    const char* field;
    TFieldType type;
    int size;
    const char* caption;  // nullptr: not shown
    int width;
};

// The memory table's fields, the twelve shown ones first, in the grid's order.
const Spalte kSpalten[] = {
    {"SYL_ID", TFieldType::ftInteger, 0, "Nr.", 50},
    {"SYL_Standkorr", TFieldType::ftDateTime, 0, "Datum", 140},
    {"SYL_KrzKorr", TFieldType::ftString, 20, "Kürzel", 70},
    {"SYL_Aktion", TFieldType::ftString, 20, "Aktion", 60},
    {"SYL_Tabelle", TFieldType::ftString, 50, "Tabelle", 160},
    {"SYL_Record_ID", TFieldType::ftInteger, 0, "Rec.-Nr.", 70},
    {"SYL_Wert_Alt", TFieldType::ftString, 80, "Alter Wert", 200},
    {"SYL_Wert_Neu", TFieldType::ftString, 80, "Neuer Wert", 200},
    {"SYL_ClientProgramm", TFieldType::ftString, 20, "Programm", 110},
    {"SYL_ClientVersion", TFieldType::ftString, 20, "Version", 80},
    {"SYL_Computer", TFieldType::ftString, 50, "Computer", 110},
    {"SYL_MacAdresse", TFieldType::ftString, 20, "Mac-Adresse", 140},
    {"SYL_Variable", TFieldType::ftString, 50, nullptr, 0},
    {"SYL_Memo", TFieldType::ftMemo, 0, nullptr, 0},
};

}  // namespace

TfrmLogging* frmLogging = nullptr;

TfrmLogging::TfrmLogging(QWidget* parent)
    : QDialog(parent), m_ui(new Ui::frmLogging), m_pMemData(new report::MemTable()) {
    m_ui->setupUi(this);
    m_pMemData->SetName("dxMemData1");
    // Each field is added with its size, including the 0 of non-string fields, before the table is
    // opened.
    for (const Spalte& s : kSpalten) m_pMemData->addField(s.field, s.type, s.size);
    m_pMemData->open();
    m_pCxTabVq = std::make_unique<TCxTabVq>(nullptr);
    m_pCxTabVq->SetName("CxTabVq1");
    m_pCxTabVq->SetMemData(m_pMemData.get());
    m_pCxTabVq->SetCxGrid(m_ui->cxGrid1);
    m_pCxTabVq->SetIniSection("FRMLOGGING");
    if (DatW260Client) m_pCxTabVq->SetSQX(DatW260Client->SQX1);
    // Receives the same table that defined the fields, so the grid's columns and the fields follow
    // one order.
    ZeigeSpalten(*m_pCxTabVq, m_ui->cxGrid1, kSpalten);
    SetGridStyleVqGrau(m_ui->cxGrid1);
    m_pFormSaver = new TFormSaver(this);
    if (DatW260Client) m_pFormSaver->SetUserLogin(DatW260Client->UserLogin1);
    // As the default button, Button2 is pressed by Enter and closes the dialog.
    m_ui->Button2->setDefault(true);
    connect(m_ui->Button2, &QPushButton::clicked, this, &QDialog::close);
}

TfrmLogging::~TfrmLogging() {
    m_pCxTabVq.reset();
}

void TfrmLogging::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TfrmLogging::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Returning to the dialog from another window calls FormShow, but the flag stops a reload. For
    // example, show loads, reactivating does nothing, and hide then show loads again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormShow();
}

void TfrmLogging::hideEvent(QHideEvent* event) {
    // Cleared on hiding, so the next showing passes the check in FormShow.
    m_bSchonMal = false;
    QDialog::hideEvent(event);
}

void TfrmLogging::FormShow() {
    if (m_bSchonMal) return;
    // The flag is set before loading, so a load that fails is not retried until the dialog has
    // been hidden and shown again.
    m_bSchonMal = true;
    Laden();
}

void TfrmLogging::Laden() {
    if (!DatW260Client) return;
    std::vector<TAktionsLogZeile> zeilen;
    TMeldungBeimLesen lesen;
    // Fills the vector and returns an empty string on success.
    const std::string error = LeseAktionsLog(*DatW260Client->SQX1, zeilen);
    if (!error.empty()) ShowWarningText(error, "Es ist ein Fehler aufgetreten:");
    // The row count is the vector's size, and the callback's index i selects the matching entry.
    FillGridRows(*m_pMemData, *m_pCxTabVq->DataSource(), static_cast<int>(zeilen.size()),
                 [&](int i, report::MemTable& mem) {
                     const TAktionsLogZeile& z = zeilen[static_cast<std::size_t>(i)];
                     mem.setField("SYL_ID", z.iId);
                     mem.setField("SYL_Aktion", z.sAktion);
                     mem.setField("SYL_ClientProgramm", z.sClientProgramm);
                     mem.setField("SYL_ClientVersion", z.sClientVersion);
                     mem.setField("SYL_Computer", z.sComputer);
                     mem.setField("SYL_KrzKorr", z.sKrzKorr);
                     mem.setField("SYL_MacAdresse", z.sMacAdresse);
                     mem.setField("SYL_Tabelle", z.sTabelle);
                     mem.setField("SYL_Wert_Alt", z.sWertAlt);
                     mem.setField("SYL_Wert_Neu", z.sWertNeu);
                     mem.setField("SYL_Record_ID", z.iRecordId);
                     // The change time is the only value wrapped as a date-time variant; the
                     // others are set directly.
                     mem.setField("SYL_Standkorr", Variant::fromDateTime(z.dStandkorr));
                 });
}

}  // namespace vq
