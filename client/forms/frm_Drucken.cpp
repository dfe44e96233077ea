/*
 * Shows the standard texts as level, number and text rows in a grid, and offers buttons that
 * produce the fixed reports QEB91 and QEB94. The texts are copied from the read list into an
 * in-memory table, and the binder shows that table in the grid. showEvent and changeEvent both
 * lead to FormActivate. The flag set on showing makes sure that a show and the activation right
 * after it reload only once. An event filter on the two PDF buttons catches a plain right-click
 * release.
 */
#include "frm_Drucken.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>

#include "CxTabModel.h"
#include "cmod_Meldung.h"
#include "cmod_glo.h"
#include "cmod_sys.h"
#include "cprg_FormSaver.h"
#include "cprg_VQ_CxTab.h"
#include "cprg_VQ_SQX.h"
#include "dat_W260Client.h"
#include "mem_table.h"
#include "pas_W260_Abfragen.h"
#include "ui_frm_Drucken.h"

namespace vq {

TfrmDrucken* frmDrucken = nullptr;

TfrmDrucken::TfrmDrucken(QWidget* parent)
    : QDialog(parent), m_ui(new Ui::frmDrucken), m_pMemData(new report::MemTable()) {
    m_ui->setupUi(this);
    m_pMemData->SetName("dxMemData1");
    m_pMemData->addField("ID", TFieldType::ftInteger);
    m_pMemData->addField("Nr", TFieldType::ftInteger);
    // Only the text field has a size; 80 is its width.
    m_pMemData->addField("Text", TFieldType::ftString, 80);
    // All three fields are added before the table is opened.
    m_pMemData->open();
    m_pCxTabVq = std::make_unique<TCxTabVq>(nullptr);
    m_pCxTabVq->SetName("CxTabVq1");
    m_pCxTabVq->SetMaskenName("MST_MasterTexte");
    m_pCxTabVq->SetTableName("MST_MasterTexte");
    m_pCxTabVq->SetIniSection("FRMMASTERTEXTE");
    m_pCxTabVq->SetMemData(m_pMemData.get());
    m_pCxTabVq->SetCxGrid(m_ui->cxGrid1);
    // Without the data module the binder gets no SQX, and FormActivate then returns at once.
    if (DatW260Client) m_pCxTabVq->SetSQX(DatW260Client->SQX1);
    m_pCxTabVq->DataSource()->SetColumnCaption("ID", "Ebene");
    m_pCxTabVq->DataSource()->SetColumnCaption("Text", "Bezeichnung");
    // Columns 0 and 1 (level and number) get 60 each, and the text column takes the remaining
    // width.
    m_ui->cxGrid1->setColumnWidth(0, 60);
    m_ui->cxGrid1->setColumnWidth(1, 60);
    m_ui->cxGrid1->horizontalHeader()->setStretchLastSection(true);
    SetGridStyleVqGrau(m_ui->cxGrid1);
    m_pFormSaver = new TFormSaver(this);
    if (DatW260Client) m_pFormSaver->SetUserLogin(DatW260Client->UserLogin1);

    connect(m_ui->Button1, &QPushButton::clicked, this, [] { ReportAsPdf("QEB91"); });
    connect(m_ui->Button3, &QPushButton::clicked, this, [] { ReportAsXlsx("QEB91"); });
    connect(m_ui->Button2, &QPushButton::clicked, this, [] { ReportAsPdf("QEB94"); });
    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::close);
    m_ui->Button1->installEventFilter(this);
    m_ui->Button2->installEventFilter(this);
}

// The binder holds both the memory table and the grid, so it is released first, while both still
// exist.
TfrmDrucken::~TfrmDrucken() { m_pCxTabVq.reset(); }

void TfrmDrucken::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The flag is set before FormActivate, so the activation that follows this showing finds it
    // set.
    m_bFrischGezeigt = true;
    FormActivate();
}

void TfrmDrucken::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Deactivations, and changes other than activation, never reload.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
    // The first activation of a showing was served when it was shown.
    if (m_bFrischGezeigt) {
        m_bFrischGezeigt = false;
        return;
    }
    FormActivate();
}

bool TfrmDrucken::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == m_ui->Button1 || watched == m_ui->Button2)) {
        auto* e = static_cast<QMouseEvent*>(event);
        // Acts only when the right button is released with no other button still held and no
        // modifier pressed.
        if (e->button() == Qt::RightButton && e->buttons() == Qt::NoButton &&
            e->modifiers() == Qt::NoModifier && IsDeveloperMachine()) {
            auto* button = static_cast<QWidget*>(watched);
            // The menu opens at the button's top-left corner, in screen coordinates.
            const QPoint at = button->mapToGlobal(QPoint(0, 0));
            ReportPopup(watched == m_ui->Button1 ? "QEB91" : "QEB94", at.x(), at.y());
            // The release is consumed and does not reach the button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmDrucken::FormActivate() {
    if (!DatW260Client) return;
    TVQList_TABLE_MST_MasterTexte texte(DatW260Client->SQX1->DbType());
    TMeldungBeimLesen lesen;
    // An empty string means the read succeeded.
    const std::string error = LeseAlleStandardTexte(*DatW260Client->SQX1, texte);
    if (!error.empty()) ShowWarningText(error, "Es ist ein Fehler aufgetreten:");
    // Fills one row for each record, passing the callback row indexes from 0 to RecordCount() - 1.
    FillGridRows(*m_pMemData, *m_pCxTabVq->DataSource(), texte.RecordCount(),
                 [&](int i, report::MemTable& mem) {
                     const TVQRecord_TABLE_MST_MasterTexte& t = StandardTextAt(texte, i);
                     mem.setField("ID", t.MST_Ebene());
                     mem.setField("Nr", t.MST_Code());
                     mem.setField("Text", t.MST_Text());
                 });
}

}  // namespace vq
