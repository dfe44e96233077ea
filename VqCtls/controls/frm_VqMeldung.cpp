#include "frm_VqMeldung.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <algorithm>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include "cmod_date.h"
#include "cprg_FormSaver.h"
#include "cprg_VQ_Rpc_Client.h"
#include "pas_ParamRpc.h"
#include "ui_frm_VqMeldung.h"

namespace vq {

namespace {

// The output colour of the fields (the system's 13160660, blue-green-red).
const QColor kFeldFarbe(0xD4, 0xD0, 0xC8);

const char* const kFelder[] = {"vqm_EDT_1", "vqm_EDT_2", "vqm_EDT_3", "vqm_EDT_4", "vqm_EDT_5",
                               "vqm_EDT_6", "vqm_EDT_7", "vqm_EDT_8", "vqm_EDT_9"};

}  // namespace

bool VqMeldungZeigen(bool bFehler, const std::string& sRcText) {
    return bFehler || !sRcText.empty();
}

std::vector<std::pair<std::string, std::string>> VqMeldungTexte(const TParamRpc* doc) {
    std::vector<std::pair<std::string, std::string>> out;
    const TParamRpcResponse* rc = doc ? doc->Pr_Response() : nullptr;
    const TParamRpcMethode* rm = doc ? doc->Pr_Methode() : nullptr;
    const TParamRpcFilter* rf = doc ? doc->Pr_Filter() : nullptr;
    auto add = [&out](const char* name, const std::string& value) {
        out.emplace_back(name, " " + value);
    };
    add("vqm_EDT_1", rc ? rc->Rc_Text() : "");
    add("vqm_EDT_2", rm ? rm->Rm_Methode() : "");
    add("vqm_EDT_3", rm ? rm->Rm_ReportName() : "");
    add("vqm_EDT_4", rf ? rf->Rf_Filter() : "");
    add("vqm_EDT_5", rf ? DateToText(false, rf->Rf_DatumAnf()) : "");
    add("vqm_EDT_6", rf ? DateToText(false, rf->Rf_DatumEnd()) : "");
    add("vqm_EDT_7", rf ? DateToText(false, rf->Rf_DatumStich()) : "");
    add("vqm_EDT_8", rm ? rm->Rm_ViewerModus() : "");
    add("vqm_EDT_9", rc ? DateToText(false, rc->Rc_Time()) : "");
    return out;
}

TfrmVqMeldung::TfrmVqMeldung(TUserLogin* userLogin, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmVqMeldung>()) {
    ui->setupUi(this);
    // Only the window menu and the close button: no minimize or maximize box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    for (const char* name : kFelder) {
        auto* edit = findChild<QLineEdit*>(QString::fromLatin1(name) + "_Edit");
        if (!edit) continue;
        QPalette p = edit->palette();
        p.setColor(QPalette::Base, kFeldFarbe);
        edit->setPalette(p);
        edit->setFocusPolicy(Qt::ClickFocus);
    }
    // The captions of one column share one width, so that the fields line up.
    const std::vector<std::vector<const char*>> columns = {
        {"vqm_EDT_1", "vqm_EDT_2", "vqm_EDT_3", "vqm_EDT_8", "vqm_EDT_4"},
        {"vqm_EDT_9", "vqm_EDT_5", "vqm_EDT_6", "vqm_EDT_7"}};
    for (const auto& column : columns) {
        int width = 0;
        for (const char* name : column)
            if (auto* l = findChild<QLabel*>(QString::fromLatin1(name) + "_Label"))
                width = std::max(width, l->sizeHint().width());
        for (const char* name : column)
            if (auto* l = findChild<QLabel*>(QString::fromLatin1(name) + "_Label"))
                l->setMinimumWidth(width);
    }
    // Date fields are at least as wide as a date with its time.
    for (const char* name : {"vqm_EDT_5", "vqm_EDT_6", "vqm_EDT_7", "vqm_EDT_9"}) {
        if (auto* edit = findChild<QLineEdit*>(QString::fromLatin1(name) + "_Edit"))
            edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(" 00.00.0000 00:00:00 ") +
                                  12);
    }
    connect(ui->Button1, &QPushButton::clicked, this, &TfrmVqMeldung::Button1Click);
    m_pFormSaver = new TFormSaver(this);
    m_pFormSaver->SetUserLogin(userLogin);
    m_pFormSaver->Loaded();
}

TfrmVqMeldung::~TfrmVqMeldung() = default;

void TfrmVqMeldung::ShowServerResponse(TRpcClient* oRpcClient, bool bFehler) {
    const TParamRpc* doc = oRpcClient ? oRpcClient->ParamRpc() : nullptr;
    const std::string text = doc && doc->Pr_Response() ? doc->Pr_Response()->Rc_Text() : "";
    if (!VqMeldungZeigen(bFehler, text)) return;
    m_oRpcClient = oRpcClient;
    exec();
}

void TfrmVqMeldung::FormActivate() {
    Ok = false;
    for (const auto& [name, text] :
         VqMeldungTexte(m_oRpcClient ? m_oRpcClient->ParamRpc() : nullptr))
        SetFeld(QString::fromStdString(name), QString::fromStdString(text));
}

QString TfrmVqMeldung::FeldText(const QString& name) const {
    auto* edit = findChild<QLineEdit*>(name + "_Edit");
    return edit ? edit->text() : QString();
}

void TfrmVqMeldung::SetFeld(const QString& name, const QString& text) {
    if (auto* edit = findChild<QLineEdit*>(name + "_Edit")) {
        edit->setText(text);
        edit->setCursorPosition(0);
    }
}

void TfrmVqMeldung::showEvent(QShowEvent* event) {
    FormActivate();
    QDialog::showEvent(event);
}

void TfrmVqMeldung::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
    QDialog::changeEvent(event);
}

void TfrmVqMeldung::Button1Click() { accept(); }

}  // namespace vq
