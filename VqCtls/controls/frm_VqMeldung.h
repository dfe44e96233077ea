#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cmod_Meldung.h"

class QPlainTextEdit;
class QPushButton;

namespace Ui {
class frmVqMeldung;
}

namespace vq {

class TFormSaver;
class TParamRpc;
class TRpcClient;
class TUserLogin;
class TVQM_;

// Whether the outcome of a report request is shown: after an error, or when the server sent a
// message (Rc_Text).
bool VqMeldungZeigen(bool bFehler, const std::string& sRcText);

// The texts the dialog's fields show for a request document, by field name, each after a
// blank: the server's message, method, report, filter, the three filter dates and the response
// time ("dd.mm.yyyy hh:nn:ss", nothing when no date is set) and the viewer mode. Without a
// document every field shows the blank alone.
std::vector<std::pair<std::string, std::string>> VqMeldungTexte(const TParamRpc* doc);

// The message of an answer as the dialog shows it: the text above its "Details: " line, and what
// that line holds. A bare application-log line (from a server that passes the database's words
// on as they are) is read as the client's message boxes read a read's failure
// (MeldungFuerBenutzer): a report server stores nothing.
TBenutzerMeldung VqMeldungFuerBenutzer(const std::string& sRcText);

// The modal dialog "Programm-Rückmeldung" that shows the outcome of a report-server client's
// last request. Each activation fills the fields again from the client's document; "Schließen"
// (Return or Escape) closes it. The server's message is shown whole in a text area; its
// details (the database's own words, how a server ended) stay closed below it until
// "Details einblenden" opens them. Its geometry is kept by its form saver once it was shown;
// the first time it opens centred on its parent window.
class TfrmVqMeldung : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVqMeldung(TUserLogin* userLogin = nullptr, QWidget* parent = nullptr);
    ~TfrmVqMeldung() override;

    // Shows the dialog modally for oRpcClient's last request, unless the request succeeded
    // without a message.
    void ShowServerResponse(TRpcClient* oRpcClient, bool bFehler);
    TRpcClient* RpcClient() const { return m_oRpcClient; }
    void SetRpcClient(TRpcClient* c) { m_oRpcClient = c; }
    void FormActivate();
    // What a field shows, by its name ("vqm_EDT_1" ...).
    QString FeldText(const QString& name) const;
    // The server's message as the dialog shows it: whole, wrapped in a text area, without its
    // details.
    QString MeldungsText() const;
    // The details of the message (empty when it has none), and whether they are open.
    QString DetailsText() const;
    bool DetailsOffen() const;
    // Opens or closes the details, as the button does.
    void ZeigeDetails(bool bOffen);
    TFormSaver* FormSaver1() const { return m_pFormSaver; }
    // The dialog's field manager; its nine text fields (vqm_EDT_1 ... vqm_EDT_9) are output
    // fields in a fixed colour.
    TVQM_* VQM_1() const { return m_pVQM; }

    bool Ok = false;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Button1Click();
    void SetFeld(const QString& name, const QString& text);

    std::unique_ptr<Ui::frmVqMeldung> ui;
    TFormSaver* m_pFormSaver = nullptr;
    TVQM_* m_pVQM = nullptr;
    TRpcClient* m_oRpcClient = nullptr;
    QPlainTextEdit* m_pText = nullptr;
    QPlainTextEdit* m_pDetails = nullptr;
    QPushButton* m_pDetailsKnopf = nullptr;
};

}  // namespace vq
