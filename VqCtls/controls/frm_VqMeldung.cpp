#include "frm_VqMeldung.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <iterator>
#include <vector>

#include "TVQM_.h"
#include "Tvqm_EDT_.h"
#include "VqmFormComponents.h"

#include "cmod_date.h"
#include "cmod_string.h"
#include "cprg_FormSaver.h"
#include "cprg_VQ_Rpc_Client.h"
#include "pas_ParamRpc.h"
#include "ui_frm_VqMeldung.h"

namespace vq {

namespace {

// The output colour of the fields (blue-green-red).
const int kFeldFarbe = 13160660;

struct Feld {
    const char* name;
    const char* caption;
};

// The nine fields by the column they stand in: the captions of one column share one width, so
// that the fields line up.
const Feld kSpalteLinks[] = {{"vqm_EDT_1", "Text"},
                             {"vqm_EDT_2", "Methode"},
                             {"vqm_EDT_3", "Bericht"},
                             {"vqm_EDT_8", "Modus"},
                             {"vqm_EDT_4", "Filter"}};
const Feld kSpalteRechts[] = {{"vqm_EDT_9", "Datum, Uhrzeit"},
                              {"vqm_EDT_5", "Beginn"},
                              {"vqm_EDT_6", "Ende"},
                              {"vqm_EDT_7", "Stichtag"}};

}  // namespace

TBenutzerMeldung VqMeldungFuerBenutzer(const std::string& sRcText) {
    const TBenutzerMeldung meldung = TextUndDetails(Trim(sRcText));
    if (meldung.sDetails.empty() && StrLeft(meldung.sText, 7) == "APPLOG;")
        return MeldungFuerBenutzer(meldung.sText, TMeldungsAnlass::Lesen);
    return meldung;
}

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
    // The field controls register with this dialog, not with the window that owns it.
    VqmFormComponents::Attach(this);
    ui->setupUi(this);
    // Only the window menu and the close button: no minimize or maximize box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    m_pVQM = new TVQM_(this);
    m_pVQM->setObjectName("VQM_1");
    for (const auto& spalte :
         {std::vector<Feld>(std::begin(kSpalteLinks), std::end(kSpalteLinks)),
          std::vector<Feld>(std::begin(kSpalteRechts), std::end(kSpalteRechts))}) {
        int width = 0;
        for (const Feld& f : spalte)
            width = std::max(
                width, fontMetrics().horizontalAdvance(QString::fromUtf8(f.caption) + " : ") + 4);
        for (const Feld& f : spalte) {
            auto* c = findChild<Tvqm_EDT_*>(QString::fromLatin1(f.name));
            if (!c) continue;
            c->SetVQM(m_pVQM);
            c->SetLabel_Caption(QString::fromUtf8(f.caption));
            c->SetLabel_Height(16);
            c->SetLabel_AutoSize(false);
            c->SetLabel_Width(width);
            c->SetVqmEditable(false);
            c->SetVqmZwang(false);
            c->SetVqmAusgabeFeld(true);
            c->SetColorVqm(kFeldFarbe);
            c->SetColorVqmUse(true);
            c->SetVqmAlignment(Qt::AlignLeft);
        }
    }
    // Date fields are at least as wide as a date with its time.
    for (const char* name : {"vqm_EDT_5", "vqm_EDT_6", "vqm_EDT_7", "vqm_EDT_9"}) {
        if (auto* c = findChild<Tvqm_EDT_*>(QString::fromLatin1(name)))
            c->Editor()->setMinimumWidth(
                c->Editor()->fontMetrics().horizontalAdvance(" 00.00.0000 00:00:00 ") + 12);
    }
    // The server's message may be long (an error line with its statement): it is shown whole,
    // wrapped in a text area in place of the one-line field, which keeps the value.
    ui->vqm_EDT_1->hide();
    auto* zeile = new QHBoxLayout;
    auto* beschriftung = new QLabel(QStringLiteral("Text : "), ui->GroupBox1);
    beschriftung->setFixedWidth(ui->vqm_EDT_2->CaptionLabel()->width());
    beschriftung->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pText = new QPlainTextEdit(ui->GroupBox1);
    m_pText->setObjectName(QStringLiteral("memText"));
    m_pText->setReadOnly(true);
    m_pText->setAccessibleName(QStringLiteral("Text"));
    m_pText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab goes on to the buttons; the text is only read.
    m_pText->setTabChangesFocus(true);
    m_pText->setMinimumHeight(fontMetrics().lineSpacing() * 4 + 10);
    QPalette farbe = m_pText->palette();
    farbe.setColor(QPalette::Base,
                   QColor(kFeldFarbe & 0xFF, (kFeldFarbe >> 8) & 0xFF, (kFeldFarbe >> 16) & 0xFF));
    m_pText->setPalette(farbe);
    beschriftung->setBuddy(m_pText);
    zeile->addWidget(beschriftung);
    zeile->addWidget(m_pText, 1);
    // The details of the message, closed until the button opens them: what a planner reads
    // stays short, whoever looks into a failure finds the whole.
    m_pDetailsKnopf = new QPushButton(QStringLiteral("&Details einblenden"), ui->GroupBox1);
    m_pDetailsKnopf->setObjectName(QStringLiteral("btnDetails"));
    m_pDetailsKnopf->setAutoDefault(false);
    m_pDetailsKnopf->hide();
    auto* knopfZeile = new QHBoxLayout;
    knopfZeile->addWidget(m_pDetailsKnopf);
    knopfZeile->addStretch(1);
    m_pDetails = new QPlainTextEdit(ui->GroupBox1);
    m_pDetails->setObjectName(QStringLiteral("memDetails"));
    m_pDetails->setReadOnly(true);
    m_pDetails->setAccessibleName(QStringLiteral("Details der Meldung"));
    m_pDetails->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_pDetails->setTabChangesFocus(true);
    m_pDetails->setMinimumHeight(fontMetrics().lineSpacing() * 5 + 10);
    m_pDetails->setPalette(farbe);
    m_pDetails->hide();
    auto* detailsZeile = new QHBoxLayout;
    detailsZeile->addSpacing(beschriftung->width() + zeile->spacing());
    detailsZeile->addWidget(m_pDetails, 1);
    // The message first, the button for its details and the response time below it, the
    // details under them.
    auto* raster = static_cast<QGridLayout*>(ui->GroupBox1->layout());
    raster->removeWidget(ui->vqm_EDT_9);
    raster->addLayout(zeile, 1, 0, 1, 2);
    raster->addLayout(knopfZeile, 2, 0);
    raster->addWidget(ui->vqm_EDT_9, 2, 1);
    raster->addLayout(detailsZeile, 3, 0, 1, 2);
    connect(m_pDetailsKnopf, &QPushButton::clicked, this,
            [this] { ZeigeDetails(!DetailsOffen()); });
    VqmFormComponents::Attach(this)->LoadedAll();
    // The dialog grows by the text area, before its first showing, so that it is centred on its
    // window with the size it shows.
    const int mehr = m_pText->minimumHeight();
    ui->GroupBox1->setMinimumHeight(ui->GroupBox1->minimumHeight() + mehr);
    setMinimumHeight(minimumHeight() + mehr);
    resize(width(), height() + mehr);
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
    // Each answer opens with its details closed.
    ZeigeDetails(false);
    exec();
}

void TfrmVqMeldung::FormActivate() {
    Ok = false;
    for (const auto& [name, text] :
         VqMeldungTexte(m_oRpcClient ? m_oRpcClient->ParamRpc() : nullptr))
        SetFeld(QString::fromStdString(name), QString::fromStdString(text));
}

QString TfrmVqMeldung::FeldText(const QString& name) const {
    auto* c = findChild<Tvqm_EDT_*>(name);
    return c ? c->VqmText() : QString();
}

void TfrmVqMeldung::SetFeld(const QString& name, const QString& text) {
    if (auto* c = findChild<Tvqm_EDT_*>(name)) {
        c->SetVqmValue(text);
        c->Editor()->setCursorPosition(0);
    }
    if (name != QLatin1String("vqm_EDT_1")) return;
    // The server's message may have lines of its own; a line "Details: …" begins its details.
    const TBenutzerMeldung meldung = VqMeldungFuerBenutzer(text.toStdString());
    const auto zeilen = [](const std::string& s) {
        return QString::fromStdString(s)
            .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .trimmed();
    };
    m_pText->setPlainText(zeilen(meldung.sText));
    const QString details = zeilen(meldung.sDetails);
    // Each activation fills the fields again: details a planner opened stay open while they
    // are the same.
    if (details != m_pDetails->toPlainText()) {
        ZeigeDetails(false);
        m_pDetails->setPlainText(details);
    }
    m_pDetailsKnopf->setVisible(!details.isEmpty());
}

QString TfrmVqMeldung::MeldungsText() const {
    return m_pText->toPlainText();
}

QString TfrmVqMeldung::DetailsText() const {
    return m_pDetails->toPlainText();
}

bool TfrmVqMeldung::DetailsOffen() const {
    return !m_pDetails->isHidden();
}

void TfrmVqMeldung::ZeigeDetails(bool bOffen) {
    if (bOffen == DetailsOffen()) return;
    // The dialog grows by the details and gives the room back when they close.
    const int mehr = m_pDetails->minimumHeight() +
                     static_cast<QGridLayout*>(ui->GroupBox1->layout())->verticalSpacing();
    m_pDetails->setVisible(bOffen);
    m_pDetailsKnopf->setText(bOffen ? QStringLiteral("&Details ausblenden")
                                    : QStringLiteral("&Details einblenden"));
    ui->GroupBox1->setMinimumHeight(ui->GroupBox1->minimumHeight() + (bOffen ? mehr : -mehr));
    setMinimumHeight(minimumHeight() + (bOffen ? mehr : -mehr));
    resize(width(), height() + (bOffen ? mehr : -mehr));
}

void TfrmVqMeldung::showEvent(QShowEvent* event) {
    FormActivate();
    QDialog::showEvent(event);
}

void TfrmVqMeldung::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
    QDialog::changeEvent(event);
}

void TfrmVqMeldung::Button1Click() {
    accept();
}

}  // namespace vq
