/*
 * Builds the login dialog from its generated form and records whether the login button ended it,
 * as opposed to cancel, Escape or closing the window. The Ok flag is cleared on every showing and
 * set only by the login button's handler just before accept. ShowModal's caller can therefore read
 * Ok once exec returns.
 */
#include "cfrm_Login.h"

#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include "ui_cfrm_Login.h"

namespace vq {

TcfrmLogin::TcfrmLogin(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::cfrmLogin>()) {
    m_ui->setupUi(this);
    // A fixed single border: the dialog keeps the size its layout gives it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The flag is set before accept so that it is already true when exec returns control to
    // ShowModal's caller.
    connect(m_ui->btnAnmelden, &QPushButton::clicked, this, [this] {
        m_bOk = true;
        accept();
    });
    connect(m_ui->btnAbbruch, &QPushButton::clicked, this, &QDialog::reject);
}

TcfrmLogin::~TcfrmLogin() = default;

void TcfrmLogin::showEvent(QShowEvent* event) {
    // Clears the flag also for showings that do not go through ShowModal, so a stale true never
    // survives into a new showing.
    m_bOk = false;
    QDialog::showEvent(event);
}

void TcfrmLogin::ShowModal() {
    m_bOk = false;
    m_ui->edtKuerzel->setFocus();
    exec();
}

void TcfrmLogin::SetCaption(const std::string& sCaption) {
    setWindowTitle(QString::fromStdString(sCaption));
}

std::string TcfrmLogin::Kuerzel() const { return m_ui->edtKuerzel->text().toStdString(); }
std::string TcfrmLogin::Password() const { return m_ui->edtPassword->text().toStdString(); }

QLineEdit* TcfrmLogin::edtKuerzel() const { return m_ui->edtKuerzel; }
QLineEdit* TcfrmLogin::edtPassword() const { return m_ui->edtPassword; }
QPushButton* TcfrmLogin::btnAnmelden() const { return m_ui->btnAnmelden; }
QPushButton* TcfrmLogin::btnAbbruch() const { return m_ui->btnAbbruch; }

}  // namespace vq
