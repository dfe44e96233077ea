#include "frm_W260Client.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <algorithm>

#include "VqmButtonRoles.h"
#include "cmod_fil.h"
#include "cmod_sys.h"
#include "cprg_FormSaver.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_Rpc_Client.h"
#include "dat_W260Client.h"
#include "pas_W260Forms.h"
#include "system_info.h"
#include "ui_frm_W260Client.h"

namespace vq {

namespace {

const char* const kSection = "frmW260Client";

TUserLogin* Login() { return DatW260Client ? DatW260Client->UserLogin1 : nullptr; }

}  // namespace

TfrmW260Client::TfrmW260Client(QWidget* parent)
    : QWidget(parent), m_ui(new Ui::frmW260Client) {
    m_ui->setupUi(this);
    // "&Beenden" sits at the top right, beside the tabs. It is the window's cancel button:
    // Escape presses it where nothing else takes the key (a form that edits, an open list).
    m_pButton1 = new QPushButton(QString::fromUtf8("&Beenden"), this);
    m_pButton1->setObjectName("Button1");
    SetCancelButton(m_pButton1, true);
    m_ui->vqm_PageControl1->setCornerWidget(m_pButton1, Qt::TopRightCorner);
    connect(m_pButton1, &QPushButton::clicked, this, [this] { Button1Click(); });
    m_ui->vqm_PageControl1->setTabVisible(3, false);
    m_ui->vqm_PageControl1->setTabVisible(4, false);
    m_pFormSaver1 = new TFormSaver(this);
    m_pFormSaver1->setObjectName("FormSaver1");
    m_pFormSaver1->SetUserLogin(Login());
    connect(m_ui->vqm_PageControl1, &QTabWidget::currentChanged, this,
            [this](int index) { Seitenwechsel(index); });
}

TfrmW260Client::~TfrmW260Client() { m_oForms.reset(); }

QTabWidget* TfrmW260Client::PageControl() const { return m_ui->vqm_PageControl1; }

void TfrmW260Client::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_bGezeigt) return;
    m_bGezeigt = true;
    FormShow();
}

void TfrmW260Client::FormShow() {
    QTabWidget* pc = m_ui->vqm_PageControl1;
    pc->setTabVisible(1, true);
    TUserLogin* login = Login();
    int page1 = std::max(0, login ? login->GetInpValueI(kSection, "Page1", 0) : 0);
    // A page that is not there or whose tab is hidden would open as an empty page.
    if (page1 >= pc->count() || !pc->isTabVisible(page1)) page1 = 0;
    const int page2 = std::max(0, login ? login->GetInpValueI(kSection, "Page2", 0) : 0);
    {
        // Opening the stored page is no page change of the user's.
        QSignalBlocker block(pc);
        m_oForms = std::make_unique<TVqW260Forms>(pc, nullptr, page1, page2);
    }
    m_iSeite = pc->currentIndex();
    m_oForms->MerkeAltePageIndices();
    setWindowTitle(QString::fromStdString("W260-Service-Tool, v." +
                                          FileVersionText(os::programPath())));
    m_oForms->LinkForm(1);
    m_oForms->LinkForm(2);
    m_oForms->ZeigeDaten(1);
    m_oForms->ZeigeDaten(2);
}

// The page control reports a change after it happened; the page left is remembered as it was
// before, as if asked before the change.
void TfrmW260Client::Seitenwechsel(int iNeu) {
    QTabWidget* pc = m_ui->vqm_PageControl1;
    {
        QSignalBlocker block(pc);
        pc->setCurrentIndex(m_iSeite);
        vqm_PageControl1PageChanging();
        pc->setCurrentIndex(iNeu);
    }
    m_iSeite = pc->currentIndex();
    vqm_PageControl1Change();
}

void TfrmW260Client::vqm_PageControl1PageChanging() {
    if (!m_oForms) return;
    m_oForms->MerkeAltePageIndices();
    DebugOut("Alt=" + std::to_string(m_oForms->AltePage1()), false);
}

void TfrmW260Client::vqm_PageControl1Change() {
    if (!m_oForms) return;
    if (TUserLogin* login = Login())
        login->PutInpValueI(kSection, "LetztePage" + std::to_string(m_oForms->AltePage1() + 1),
                            m_oForms->AltePage2());
    m_oForms->ZeigeTabsheets2();
    m_oForms->LinkForm(1);
    m_oForms->LinkForm(2);
    m_oForms->ZeigeDaten(1);
    m_oForms->ZeigeDaten(2);
}

// While a report is being made the forms stay: the request that runs belongs to one of them.
bool TfrmW260Client::BerichtLaeuft() const {
    return DatW260Client && DatW260Client->RpcClient1 && DatW260Client->RpcClient1->Laeuft();
}

void TfrmW260Client::Button1Click() {
    if (BerichtLaeuft()) return;
    if (m_oForms) {
        m_oForms->FreeAllForms(2);
        m_oForms->FreeAllForms(1);
    }
    close();
}

void TfrmW260Client::closeEvent(QCloseEvent* event) {
    if (BerichtLaeuft()) {
        event->ignore();
        return;
    }
    FormClose();
    QWidget::closeEvent(event);
}

void TfrmW260Client::FormClose() {
    if (m_bGeschlossen) return;
    m_bGeschlossen = true;
    if (TUserLogin* login = Login())
        login->PutInpValueI(kSection, "Page1", m_ui->vqm_PageControl1->currentIndex());
    m_oForms.reset();
}

}  // namespace vq
