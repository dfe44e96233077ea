#pragma once

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class cfrmLogin;
}

class QLineEdit;
class QPushButton;

namespace vq {

// The login dialog "Benutzeranmeldung": login name and password, "&Anmelden" (the default
// button, Return) and "Abbruch" (Escape). Ok tells whether "&Anmelden" closed it; every
// showing starts with Ok false.
class TcfrmLogin : public QDialog {
    Q_OBJECT

public:
    explicit TcfrmLogin(QWidget* parent = nullptr);
    ~TcfrmLogin() override;

    bool Ok() const { return m_bOk; }
    // Shows the dialog modally; Ok tells the outcome.
    void ShowModal();
    void SetCaption(const std::string& sCaption);

    std::string Kuerzel() const;
    std::string Password() const;

    QLineEdit* edtKuerzel() const;
    QLineEdit* edtPassword() const;
    QPushButton* btnAnmelden() const;
    QPushButton* btnAbbruch() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::cfrmLogin> m_ui;
    bool m_bOk = false;
};

}  // namespace vq
