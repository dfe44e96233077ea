/*
 * Wires the option buttons to the colour dialog held in ColorDialog1, which a caller can replace,
 * and paints each chosen colour into a sample field whose "Farbe" property SampleColor reads back.
 * FormInit reads the five level colours from section "QEL" of the input file, or each level's
 * standard where there is no login, and the highlight colour from the data module. It runs only
 * once until FormFini clears m_bSchonMal. Each colour is written back as soon as the dialog
 * returns one; a cancelled dialog changes nothing.
 */
#include "frm_Optionen.h"

#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Tvqm_EDT_.h"
#include "VqmFormComponents.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "cprg_UserLogin.h"
#include "dat_W260Client.h"
#include "ui_frm_Optionen.h"

namespace vq {

namespace {

const char* const kOptionen = "FRMQELOPTIONEN";
const char* const kQel = "QEL";

// TColor is $00BBGGRR.
QColor ToQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// The reverse of ToQColor, with red in the low byte and blue in the third: QColor(0x11, 0x22,
// 0x33) gives 0x332211, and ToQColor(0x332211) gives the same QColor back.
TColor FromQColor(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

void Paint(QWidget* sample, TColor c) {
    QPalette pal = sample->palette();
    pal.setColor(QPalette::Base, ToQColor(c));
    sample->setPalette(pal);
    // The colour is kept as a property as well, so SampleColor can read it back without decoding
    // the palette.
    sample->setProperty("Farbe", c);
}

// nullptr when there is no data module; every caller checks it before it reads or writes a
// setting.
TUserLogin* Login() { return DatW260Client ? DatW260Client->UserLogin1 : nullptr; }

std::string KopKey(int n) { return "KOPLEVEL" + std::to_string(n); }

// The contact links are the installation's: section "KONTAKT" of the login file, a text and a
// target (web page or mail address) per link; a label with neither stays empty, its caption and
// output field beside it still shown.
const char* const kKontakt = "KONTAKT";

// Shows the link: its text (the target when there is no text) leading to the target; a text
// without a target is shown as plain text.
void ZeigeLink(QLabel* label, const std::string& sText, const std::string& sZiel) {
    const QString text = QString::fromStdString(Trim(sText));
    const QString ziel = QString::fromStdString(Trim(sZiel));
    // With neither text nor target the label gets an empty text, no interaction and no focus.
    const QString shown = text.isEmpty() ? ziel : text;
    label->setAccessibleName(shown);
    if (ziel.isEmpty()) {
        label->setText(shown.toHtmlEscaped());
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        label->setFocusPolicy(Qt::NoFocus);
        return;
    }
    // Both parts are HTML-escaped, so a quote or an ampersand from the login file cannot break the
    // anchor; a click passes the target to LinkLabelClick through linkActivated.
    label->setText(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(ziel.toHtmlEscaped(), shown.toHtmlEscaped()));
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setFocusPolicy(Qt::StrongFocus);
}

}  // namespace

TfrmOptionen::TfrmOptionen(QWidget* parent) : TfrbW260(parent), m_ui(new Ui::frmOptionen) {
    VqmFormComponents::Attach(this);
    m_ui->setupUi(this);
    // Two output fields that stay empty, each beside its link.
    m_ui->vqm_EDT_Kontakt->SetLabel_Caption("Kontakt && Download");
    m_ui->vqm_EDT_Anregungen->SetLabel_Caption("Anregungen");
    for (Tvqm_EDT_* feld : {m_ui->vqm_EDT_Kontakt, m_ui->vqm_EDT_Anregungen}) {
        feld->SetLabel_Width(150);
        feld->SetVqmAusgabeFeld(true);
        feld->setMinimumWidth(320);
    }
    VqmFormComponents::Attach(this)->LoadedAll();
    ColorDialog1 = [this](TColor& c) {
        QColor chosen = QColorDialog::getColor(ToQColor(c), this);
        if (!chosen.isValid()) return false;
        c = FromQColor(chosen);
        return true;
    };
    connect(m_ui->btnFarbe, &QPushButton::clicked, this, [this] { btnFarbeClick(); });
    connect(m_ui->btnStandard, &QPushButton::clicked, this, [this] { btnStandardClick(); });
    QPushButton* kop[] = {m_ui->btnFarbeKop1, m_ui->btnFarbeKop2, m_ui->btnFarbeKop3,
                          m_ui->btnFarbeKop4, m_ui->btnFarbeKop5};
    for (int n = 1; n <= 5; ++n)
        connect(kop[n - 1], &QPushButton::clicked, this, [this, n] { btnFarbeKopClick(n); });
    struct Link {
        QLabel* label;
        const char* key;
    };
    for (const Link& l : {Link{m_ui->LinkLabel1, "KONTAKT"}, Link{m_ui->LinkLabel2, "ANREGUNGEN"},
                          Link{m_ui->LinkLabel3, "SUPPORT"}}) {
        // Without a login both text and target are empty, so the label stays empty.
        TUserLogin* login = Login();
        const std::string key = l.key;
        ZeigeLink(l.label, login ? login->GetUliValueS(kKontakt, key + "TEXT", "") : "",
                  login ? login->GetUliValueS(kKontakt, key + "ZIEL", "") : "");
        connect(l.label, &QLabel::linkActivated, this,
                [this](const QString& link) { LinkLabelClick(link); });
    }
}

TfrmOptionen::~TfrmOptionen() = default;

TColor* TfrmOptionen::kopLevel(int n) {
    TColor* levels[] = {&clKopLevel1, &clKopLevel2, &clKopLevel3, &clKopLevel4, &clKopLevel5};
    // Any n outside 1 to 5 gives nullptr. btnFarbeKopClick checks for it; FormInit's loop only
    // uses 1 to 5.
    return n >= 1 && n <= 5 ? levels[n - 1] : nullptr;
}

TColor TfrmOptionen::SampleColor(const QWidget* sample) {
    return sample ? sample->property("Farbe").toInt() : 0;
}

void TfrmOptionen::FormInit() {
    // A second FormInit before FormFini returns here, so the colours are not read or painted
    // twice.
    if (m_bSchonMal) return;
    m_bSchonMal = true;
    TfrbW260::FormInit();
    QLineEdit* samples[] = {m_ui->cxFarbeKop1, m_ui->cxFarbeKop2, m_ui->cxFarbeKop3,
                            m_ui->cxFarbeKop4, m_ui->cxFarbeKop5};
    for (int n = 1; n <= 5; ++n) {
        TUserLogin* login = Login();
        *kopLevel(n) = login ? login->GetInpValueI(kQel, KopKey(n), KopLevelStandard(n))
                             : KopLevelStandard(n);
        Paint(samples[n - 1], *kopLevel(n));
    }
    // Without a data module both samples show kStandardMenuFarbe.
    const TColor aktiv = DatW260Client ? DatW260Client->m_cAktiv : kStandardMenuFarbe;
    Paint(m_ui->cxTextEdit1, aktiv);
    Paint(m_ui->cxTextEdit2, aktiv);
}

void TfrmOptionen::FormFini() {
    TfrbW260::FormFini();
    m_bSchonMal = false;
}

void TfrmOptionen::btnFarbeClick() {
    TColor c = DatW260Client ? DatW260Client->m_cAktiv : kStandardMenuFarbe;
    // An empty ColorDialog1 or a cancelled dialog leaves the samples, the data module and the
    // input file as they were.
    if (!ColorDialog1 || !ColorDialog1(c)) return;
    Paint(m_ui->cxTextEdit1, c);
    Paint(m_ui->cxTextEdit2, c);
    if (DatW260Client) DatW260Client->m_cAktiv = c;
    if (TUserLogin* login = Login()) {
        // The same colour is stored under both keys of section FRMQELOPTIONEN.
        login->PutInpValueI(kOptionen, "MENUFARBE", c);
        login->PutInpValueI(kOptionen, "MENUFARBESTRUKTUR", c);
    }
}

// Only the samples are reset; m_cAktiv and the input file keep the last chosen colour.
void TfrmOptionen::btnStandardClick() {
    Paint(m_ui->cxTextEdit1, kStandardMenuFarbe);
    Paint(m_ui->cxTextEdit2, kStandardMenuFarbe);
}

void TfrmOptionen::btnFarbeKopClick(int n) {
    TColor* level = kopLevel(n);
    if (!level) return;
    TColor c = *level;
    if (!ColorDialog1 || !ColorDialog1(c)) return;
    QLineEdit* samples[] = {m_ui->cxFarbeKop1, m_ui->cxFarbeKop2, m_ui->cxFarbeKop3,
                            m_ui->cxFarbeKop4, m_ui->cxFarbeKop5};
    // n is within 1 to 5 here, because kopLevel returned a non-null pointer.
    Paint(samples[n - 1], c);
    *level = c;
    if (TUserLogin* login = Login()) login->PutInpValueI(kQel, KopKey(n), c);
}

void TfrmOptionen::LinkLabelClick(const QString& link) {
    // A link the desktop cannot open is said, with the reason.
    OpenUrlInBrowser(link.toStdString());
}

}  // namespace vq
