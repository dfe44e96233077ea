#include "frm_ProjektStruktur.h"

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>
#include <algorithm>

#include "NullableCurrencyEdit.h"
#include "SplitterBreite.h"
#include "TVQM_.h"
#include "TWiederverbindenEinmal.h"
#include "Tvqm_CHB_.h"
#include "Tvqm_EDC_.h"
#include "Tvqm_EDT_.h"
#include "VqmColor.h"
#include "VqmFormComponents.h"
#include "VqmTabOrder.h"
#include "cmod_Meldung.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "cprg_UserLogin.h"
#include "dab_W260_MSR.h"
#include "dat_W260Client.h"
#include "frm_Optionen.h"
#include "mdl_W260Tree.h"
#include "notifier.h"
#include "pas_VqTreeMSR.h"
#include "pas_W260_Aenderung.h"
#include "pas_W260_ElementCode.h"
#include "pas_W260_Filter.h"
#include "pas_W260_Psr.h"
#include "ui_frm_ProjektStruktur.h"

namespace vq {

namespace {

const char* const kSektion = "PROJEKTSTRUKTUR";
const char* const kFehler = "Es ist ein Fehler aufgetreten:";
const char* const kTabelle = "PSR_ProjektStruktur";
const char* const kBetragsFormat = ",0.00 €;-,0.00 €;#";
constexpr int kEbenen = 5;

TUserLogin* Login() {
    return DatW260Client ? DatW260Client->UserLogin1 : nullptr;
}

// An amount as the tree shows it, with all its digits.
QString BetragsText(const Money& betrag) {
    return NullableCurrencyEdit::FormatGermanAmount(betrag, 2) + QStringLiteral(" €");
}

// What the tree shows for a row's amount, or for the rows of an element that hold none.
const char* const kKeinBetrag = "kein Betrag";
QString BetragsText(const TPsrCode& zeile) {
    return zeile.BetragGelesen().IstBetrag() ? BetragsText(Money::FromDouble(zeile.Betrag()))
                                             : QString::fromUtf8(kKeinBetrag);
}

// Why a sum stands out: rows of it hold no amount and count in it as nothing.
QString OhneBetragHinweis(int iZeilen) {
    return iZeilen == 1 ? QStringLiteral(
                              "Eine Zeile hier hält keinen Betrag und zählt in dieser Summe nicht")
                        : QStringLiteral(
                              "%1 Zeilen hier halten keinen Betrag und zählen in dieser Summe "
                              "nicht")
                              .arg(iZeilen);
}

// The tree with a second column: beside an element in the project its amount, beside an
// element above such elements the sum of the amounts below it (own amounts included). After the
// elements of level 1, when there are project rows that no element stands for, a heading of
// their own (kPsrOhneElementTitel, with their sum) and below it each of them: its code as
// stored, why no element stands for it, its amount. The section's rows have no node; their
// internal ids count down from the largest id, far from the node positions of the tree.
class TPsrTreeModel : public TW260TreeModel {
public:
    using TW260TreeModel::TW260TreeModel;

    void SetSummen(const TPsrSummen* pSummen) { m_pSummen = pSummen; }
    // Shows the tree with the section as the sums have it (a reset).
    void Zeigen(TW260* oTree) {
        m_iOhne = oTree && m_pSummen ? static_cast<int>(m_pSummen->OhneElement().size()) : 0;
        SetTree(oTree);
    }
    // Both columns of the node changed.
    void ZeileGeaendert(const TNodeInfo* oNode) {
        const QModelIndex first = IndexOf(oNode);
        if (first.isValid()) emit dataChanged(first, first.siblingAtColumn(1));
    }
    // The section goes before the rows it stands for are read anew, and comes back after.
    void OhneElementWeg() {
        if (!Abschnitt()) {
            m_iOhne = 0;
            return;
        }
        const int row = Oben();
        beginRemoveRows({}, row, row);
        m_iOhne = 0;
        endRemoveRows();
    }
    void OhneElementDa() {
        const int n = m_pSummen ? static_cast<int>(m_pSummen->OhneElement().size()) : 0;
        if (m_iOhne > 0 || !Tree() || n == 0) return;
        const int row = Oben();
        beginInsertRows({}, row, row);
        m_iOhne = n;
        endInsertRows();
    }
    // The amount of the section's row i changed, and with it the heading's sum.
    void OhneElementGeaendert(int i) {
        for (const QModelIndex& first : {KopfIndex(), OhneElementIndex(i)})
            if (first.isValid()) emit dataChanged(first, first.siblingAtColumn(1));
    }
    QModelIndex KopfIndex() const {
        return Abschnitt() ? createIndex(Oben(), 0, kKopf) : QModelIndex();
    }
    QModelIndex OhneElementIndex(int i) const {
        return i >= 0 && i < m_iOhne ? createIndex(i, 0, kKopf - 1 - static_cast<quintptr>(i))
                                     : QModelIndex();
    }
    bool IstKopf(const QModelIndex& index) const {
        return Eigener(index) && index.internalId() == kKopf;
    }
    // The position of the section's row in the list of rows without element; -1 for others.
    int OhneElementNr(const QModelIndex& index) const {
        if (!Eigener(index) || index.internalId() == kKopf) return -1;
        const quintptr nr = kKopf - 1 - index.internalId();
        return nr < static_cast<quintptr>(m_iOhne) ? static_cast<int>(nr) : -1;
    }
    const TPsrOhneElement* OhneElement(const QModelIndex& index) const {
        const int nr = OhneElementNr(index);
        return nr >= 0 ? &m_pSummen->OhneElement()[static_cast<std::size_t>(nr)] : nullptr;
    }

    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() && parent.column() != 0 ? 0 : 2;
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        if (!parent.isValid()) return Oben() + (Abschnitt() ? 1 : 0);
        if (IstKopf(parent)) return parent.column() == 0 ? m_iOhne : 0;
        if (OhneElementNr(parent) >= 0) return 0;
        return TW260TreeModel::rowCount(parent);
    }
    bool hasChildren(const QModelIndex& parent = {}) const override { return rowCount(parent) > 0; }
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override {
        if (row < 0 || column < 0 || column > 1) return {};
        if (!parent.isValid() && Abschnitt() && row == Oben())
            return createIndex(row, column, kKopf);
        if (IstKopf(parent)) {
            const QModelIndex first = OhneElementIndex(row);
            return first.isValid() ? createIndex(row, column, first.internalId()) : QModelIndex();
        }
        if (OhneElementNr(parent) >= 0) return {};
        if (column != 1) return TW260TreeModel::index(row, column, parent);
        const QModelIndex first = TW260TreeModel::index(row, 0, parent);
        return first.isValid() ? createIndex(row, 1, first.internalId()) : QModelIndex();
    }
    QModelIndex parent(const QModelIndex& child) const override {
        if (IstKopf(child)) return {};
        if (OhneElementNr(child) >= 0) return KopfIndex();
        return TW260TreeModel::parent(child);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (IstKopf(index)) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (OhneElementNr(index) >= 0)
            return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
        return TW260TreeModel::flags(index);
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
        if (IstKopf(index) || OhneElementNr(index) >= 0) return AbschnittDaten(index, role);
        if (index.column() == 0 &&
            (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole)) {
            const TNodeInfo* node = NodeOf(index);
            if (!node) return {};
            QString text = TfrmProjektStruktur::StatusText(node->NrIcon());
            if (node->Ausgeblendet())
                text += QStringLiteral(
                    "; im Katalog ausgeblendet (\"sichtbar?\" auf der Seite "
                    "\"Masterstruktur W260\")");
            return text;
        }
        // A hidden element shown for its project row stands out in italics.
        if (role == Qt::FontRole) {
            const TNodeInfo* node = NodeOf(index);
            if (!node || !node->Ausgeblendet()) return {};
            // Only the slant is set: the view keeps its own font otherwise.
            QFont font;
            font.setItalic(true);
            return font;
        }
        if (index.column() != 1) return TW260TreeModel::data(index, role);
        const TNodeInfo* node = NodeOf(index);
        if (!node) return {};
        const TPsrSummen::Eintrag* e = m_pSummen ? m_pSummen->Get(node->Code()) : nullptr;
        const bool ohneBetrag = e && e->iOhneBetrag > 0 && node->NrIcon() != kPsrIconFrei;
        switch (role) {
            case Qt::DisplayRole:
                if (!e || node->NrIcon() == kPsrIconFrei) return {};
                // Where no row holds an amount, there is no sum to show.
                if (e->iOhneBetrag == e->iEigeneZeilen + e->iDarunter)
                    return QString::fromUtf8(kKeinBetrag);
                return BetragsText(e->curSumme);
            case Qt::ForegroundRole:
                return ohneBetrag ? QVariant(NullableCurrencyEdit::kUngueltig) : QVariant();
            case Qt::ToolTipRole:
            case Qt::AccessibleDescriptionRole:
                return ohneBetrag ? QVariant(OhneBetragHinweis(e->iOhneBetrag)) : QVariant();
            case Qt::TextAlignmentRole:
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            case Qt::BackgroundRole:
                return TW260TreeModel::data(index.siblingAtColumn(0), role);
            default:
                return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return section == 0 ? QStringLiteral("Kostenstrukturelement") : QStringLiteral("Betrag");
    }

private:
    static constexpr quintptr kKopf = ~quintptr(0);

    // The number of rows of level 1 (the heading comes after them).
    int Oben() const { return TW260TreeModel::rowCount({}); }
    bool Abschnitt() const { return m_iOhne > 0 && Tree(); }
    bool Eigener(const QModelIndex& index) const {
        return Abschnitt() && index.isValid() && index.model() == this &&
               index.internalId() >= kKopf - static_cast<quintptr>(m_iOhne);
    }
    QVariant AbschnittDaten(const QModelIndex& index, int role) const {
        const TPsrOhneElement* o = OhneElement(index);
        const bool zeile = o != nullptr;
        if (index.column() == 1) {
            const bool ohneBetrag = zeile && !o->oZeile.BetragGelesen().IstBetrag();
            if (role == Qt::DisplayRole)
                return zeile ? BetragsText(o->oZeile) : BetragsText(m_pSummen->OhneElementSumme());
            if (role == Qt::TextAlignmentRole)
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            if (role == Qt::ForegroundRole && ohneBetrag) return NullableCurrencyEdit::kUngueltig;
            if ((role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) && ohneBetrag)
                return OhneBetragHinweis(1);
            return {};
        }
        switch (role) {
            case Qt::DisplayRole:
                return zeile ? TfrmProjektStruktur::OhneElementText(*o)
                             : QString::fromUtf8(kPsrOhneElementTitel);
            case Qt::DecorationRole:
                return TfrmProjektStruktur::StatusIcon(zeile ? kPsrIconImProjekt
                                                             : kPsrIconDarunter);
            case Qt::ToolTipRole:
            case Qt::AccessibleDescriptionRole:
                return zeile ? QStringLiteral(
                                   "In der Kostenplanung, aber kein Element des "
                                   "Katalogs: %1; Betrag mit \"Ändern\" ändern, mit "
                                   "\"Löschen\" entfernen")
                                   .arg(QString::fromStdString(o->sGrund))
                             : QStringLiteral(
                                   "Zeilen der Kostenplanung, für die der Katalog "
                                   "kein Element hat: ihre Beträge zählen in der "
                                   "Gesamtsumme, in keiner Summe darüber");
            case Qt::FontRole: {
                if (zeile) return {};
                QFont font;
                font.setBold(true);
                return font;
            }
            default:
                return {};
        }
    }

    const TPsrSummen* m_pSummen = nullptr;
    // The rows of the section as the views know them (0: no section).
    int m_iOhne = 0;
};

TPsrTreeModel* Modell(TW260TreeModel* pModel) {
    return static_cast<TPsrTreeModel*>(pModel);
}

// The short form of the tree shows only the elements whose picture is not 0. The filter is
// applied when the form is switched, not at every change of a picture, so that an element
// removed in the short form stays in view until the next switch.
class TKurzformFilter : public QSortFilterProxyModel {
public:
    explicit TKurzformFilter(QObject* parent) : QSortFilterProxyModel(parent) {
        setDynamicSortFilter(false);
    }
    void SetKurzForm(bool b) {
        m_bKurz = b;
        // One new layout for the view: removing and inserting the rows parent by parent would
        // make the view lay itself out again for every parent of an opened tree.
        invalidate();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (!m_bKurz) return true;
        auto* model = static_cast<const TPsrTreeModel*>(sourceModel());
        const QModelIndex index = model->index(row, 0, parent);
        // Rows without element are in the project.
        if (model->IstKopf(index) || model->OhneElementNr(index) >= 0) return true;
        const TNodeInfo* node = model->NodeOf(index);
        return node && node->NrIcon() != kPsrIconFrei;
    }

private:
    bool m_bKurz = false;
};

QColor Farbe(int iNrIcon) {
    switch (iNrIcon) {
        case kPsrIconDarunter:
        case kPsrIconImProjekt:
            return QColor(0x2E, 0x8B, 0x3A);
        case kPsrIconGeaendert:
            return QColor(0xE0, 0x8A, 0x00);
        case kPsrIconDoppelt:
            return QColor(0xC6, 0x28, 0x28);
        default:
            return QColor(0x9A, 0x9A, 0x9A);
    }
}

// The element has a row of its own, which the planner can change and remove.
bool EigeneZeile(int iNrIcon) {
    return iNrIcon == kPsrIconImProjekt || iNrIcon == kPsrIconDoppelt;
}

}  // namespace

QString TfrmProjektStruktur::StatusText(int iNrIcon) {
    switch (iNrIcon) {
        case kPsrIconDarunter:
            return QStringLiteral("Elemente darunter sind in der Kostenplanung");
        case kPsrIconImProjekt:
            return QStringLiteral("In der Kostenplanung");
        case kPsrIconGeaendert:
            return QStringLiteral(
                "Elemente darunter sind in der Kostenplanung, in dieser "
                "Sitzung geändert");
        case kPsrIconDoppelt:
            return QStringLiteral(
                "In der Kostenplanung, und Elemente darunter auch: die Beträge "
                "zählen doppelt; mit \"Löschen\" entfernen");
        default:
            return QStringLiteral("Nicht in der Kostenplanung");
    }
}

QString TfrmProjektStruktur::OhneElementText(const TPsrOhneElement& oZeile) {
    const std::string& code = oZeile.oZeile.Code();
    return (Trim(code).empty() ? QStringLiteral("(leer)") : QString::fromStdString(code)) +
           QStringLiteral(" : ") + QString::fromStdString(oZeile.sGrund);
}

QIcon TfrmProjektStruktur::StatusIcon(int iNrIcon) {
    // ImageList1: 16 x 16 pictures. 0 an empty ring, 1 a ring with a dot (something below is in
    // the project), 2 a filled disc with a tick (in the project), 3 as 1 in orange (something
    // below changed in this session), 4 as 2 in red with a ring around it (in the project, and
    // rows below it too).
    static QIcon icons[5];
    if (iNrIcon < 0 || iNrIcon > 4) iNrIcon = 0;
    if (!icons[iNrIcon].isNull()) return icons[iNrIcon];
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = Farbe(iNrIcon);
    if (EigeneZeile(iNrIcon)) {
        const bool doppelt = iNrIcon == kPsrIconDoppelt;
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(doppelt ? QRectF(3, 3, 10, 10) : QRectF(1.5, 1.5, 13, 13));
        if (doppelt) {
            p.setPen(QPen(c, 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(0.8, 0.8, 14.4, 14.4));
        }
        p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF tick[] = {{4.5, 8.2}, {7.0, 10.8}, {11.6, 5.4}};
        p.drawPolyline(tick, 3);
    } else {
        p.setPen(QPen(c, 1.6));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(2, 2, 12, 12));
        if (iNrIcon != kPsrIconFrei) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(QRectF(5.5, 5.5, 5, 5));
        }
    }
    p.end();
    icons[iNrIcon] = QIcon(pix);
    return icons[iNrIcon];
}

TfrmProjektStruktur::TfrmProjektStruktur(QWidget* parent)
    : TfrbW260(parent), m_ui(new Ui::frmProjektStruktur) {
    VqmFormComponents::Attach(this);
    m_ui->setupUi(this);
    setObjectName("frmProjektStruktur");

    m_pVQM_1 = new TVQM_(this);
    m_pVQM_1->setObjectName("VQM_1");
    m_pVQM_1->SetVqmTableName(kTabelle);
    m_pVQM_1->SetUserLogin(Login());
    m_pVQM_1->SetVqmButtonSpeichern(m_ui->btnspeichern);
    m_pVQM_1->SetVqmButtonRueck(m_ui->btnRueck);
    m_pVQM_1->SetVqmButtonCxExit(m_ui->btnCxExit4);
    // A new element may be saved with the amount it has, also when nothing was typed.
    m_pVQM_1->OnVqmChangeClick = [this](QObject*, bool) {
        if (m_bNeuesElement) m_ui->btnspeichern->setEnabled(true);
    };

    m_ui->vqm_EDT_MSE_Code1->SetLabel_Caption("Element-Code");
    Tvqm_EDT_* posten[] = {m_ui->vqm_EDT_Posten1, m_ui->vqm_EDT_Posten2, m_ui->vqm_EDT_Posten3,
                           m_ui->vqm_EDT_Posten4, m_ui->vqm_EDT_Posten5};
    Tvqm_EDT_* texte[] = {m_ui->vqm_EDT_Text1, m_ui->vqm_EDT_Text2, m_ui->vqm_EDT_Text3,
                          m_ui->vqm_EDT_Text4, m_ui->vqm_EDT_Text5};
    for (int n = 1; n <= kEbenen; ++n) {
        posten[n - 1]->SetLabel_Caption(QStringLiteral("Ebene %1").arg(n));
        posten[n - 1]->SetVqmMaxText(20);
        posten[n - 1]->SetLabel_Width(70);
        texte[n - 1]->SetLabel_Width(0);
        // No caption label: the caption names the field for screen readers.
        texte[n - 1]->SetLabel_Caption(QStringLiteral("Kostenstrukturelement Ebene %1").arg(n));
        texte[n - 1]->SetVqmMaxText(80);
        texte[n - 1]->setMinimumWidth(260);
    }
    m_ui->vqm_EDT_MSE_Code1->SetLabel_Width(70);
    m_ui->vqm_CHB_1->SetLabel_Caption("deaktiviert ?");
    m_ui->vqm_EDC_1->SetLabel_Caption("Betrag");
    m_ui->vqm_EDC_7->SetLabel_Caption("Gesamtsumme");
    for (Tvqm_EDC_* edc : {m_ui->vqm_EDC_1, m_ui->vqm_EDC_7}) {
        edc->SetLabel_Width(110);
        edc->SetVqmDblDisplayFormat(QString::fromUtf8(kBetragsFormat));
        edc->setMinimumWidth(260);
    }
    // What the form only shows of the selected element, and the sum, are no tab stops.
    for (TCustomVqm* c : findChildren<TCustomVqm*>(
             QRegularExpression("^vqm_(EDT_(Posten|Text|MSE_)|EDC_7$|CHB_1$)")))
        c->SetTabStop(false);
    m_ui->vqm_EDC_1->SetVQM(m_pVQM_1);
    // A typed amount that cannot be stored stays in the field until it is corrected or undone;
    // saving it is refused with the reason.
    m_ui->vqm_EDC_1->Editor()->SetRevertInvalid(false);
    VqmFormComponents::Attach(this)->LoadedAll();
    m_ui->vqm_EDC_1->SetVqmValue(0);
    m_ui->vqm_EDC_7->SetVqmValue(0);
    // The note on rows without amount is red, as a text that is no amount is in the field.
    QPalette hinweis = m_ui->LabelKeinBetrag->palette();
    hinweis.setColor(QPalette::WindowText, NullableCurrencyEdit::kUngueltig);
    m_ui->LabelKeinBetrag->setPalette(hinweis);
    for (QPushButton* b : {m_ui->btnspeichern, m_ui->btnRueck, m_ui->btnCxExit4}) b->hide();
    m_ui->btnAktivieren->setEnabled(false);
    m_ui->btnAendern->setEnabled(false);

    m_pBreite = new TSplitterBreite(m_ui->cxSplitter1);
    auto* model = new TPsrTreeModel(this);
    model->SetSummen(&m_oSummen);
    model->SetDecoration(
        [](const TNodeInfo& node) -> QVariant { return StatusIcon(node.NrIcon()); });
    m_pModel = model;
    m_pKurzform = new TKurzformFilter(this);
    m_pKurzform->setSourceModel(m_pModel);
    QTreeView* tree = m_ui->VTree1;
    tree->setModel(m_pKurzform);
    tree->setIconSize(QSize(16, 16));
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree->header()->setSectionResizeMode(1, QHeaderView::Interactive);
    tree->header()->resizeSection(1, BetragsSpaltenBreite());

    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (TNodeInfo* node = NodeOfView(current)) {
                    VTree1Change(node);
                } else if (current.isValid()) {
                    // The heading of the rows without element, or one of them.
                    OhneElementWaehlen(OhneElementOfView(current));
                } else {
                    m_ui->btnAktivieren->setEnabled(false);
                    m_ui->btnAendern->setEnabled(false);
                }
            });
    connect(tree, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { VTree1DblClick(index); });
    // The tree keeps the expanded state in its nodes, for the tree-state file.
    connect(tree, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (TNodeInfo* node = NodeOfView(index)) node->Expanded = true;
    });
    connect(tree, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (TNodeInfo* node = NodeOfView(index)) node->Expanded = false;
    });
    // Tab goes as a planner works: the tree, the element's buttons and amount, then the tree's
    // own buttons.
    SetTabChain({m_ui->VTree1, m_ui->btnAktivieren, m_ui->vqm_EDC_1, m_ui->btnAendern,
                 m_ui->btnspeichern, m_ui->btnRueck, m_ui->btnCxExit4, m_ui->Button5, m_ui->Button6,
                 m_ui->btnKurzform, m_ui->btnAusgabeXls});
    connect(m_ui->btnAktivieren, &QPushButton::clicked, this, [this] { btnAktivierenClick(); });
    connect(m_ui->btnAendern, &QPushButton::clicked, this, [this] { btnAendernClick(); });
    connect(m_ui->btnspeichern, &QPushButton::clicked, this, [this] { btnspeichernClick(); });
    connect(m_ui->btnRueck, &QPushButton::clicked, this, [this] { btnRueckClick(); });
    connect(m_ui->btnCxExit4, &QPushButton::clicked, this, [this] { btnCxExit4Click(); });
    connect(m_ui->Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(m_ui->Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(m_ui->btnKurzform, &QPushButton::clicked, this, [this] { btnKurzformClick(); });
    connect(m_ui->btnAusgabeXls, &QPushButton::clicked, this, [this] { btnAusgabeXlsClick(); });
}

TfrmProjektStruktur::~TfrmProjektStruktur() {
    // The tree belongs to the data module and may outlive the form; the views let go of it.
    Modell(m_pModel)->Zeigen(nullptr);
}

TW260* TfrmProjektStruktur::Tree() const {
    return m_pModel->Tree();
}

TColor TfrmProjektStruktur::KopLevel(int n) const {
    const TColor levels[] = {clKopLevel1, clKopLevel2, clKopLevel3, clKopLevel4, clKopLevel5};
    return n >= 1 && n <= kEbenen ? levels[n - 1] : 0xFFFFFF;
}

QModelIndex TfrmProjektStruktur::ViewIndex(const TNodeInfo* oNode) const {
    return oNode ? m_pKurzform->mapFromSource(m_pModel->IndexOf(oNode)) : QModelIndex();
}

QModelIndex TfrmProjektStruktur::ViewIndexOfCode(const std::string& sCode) const {
    return m_pKurzform->mapFromSource(m_pModel->IndexOfCode(sCode));
}

TNodeInfo* TfrmProjektStruktur::NodeOfView(const QModelIndex& index) const {
    return m_pModel->NodeOf(m_pKurzform->mapToSource(index));
}

TNodeInfo* TfrmProjektStruktur::AktNode() const {
    return NodeOfView(m_ui->VTree1->currentIndex());
}

const TPsrOhneElement* TfrmProjektStruktur::OhneElementOfView(const QModelIndex& index) const {
    return Modell(m_pModel)->OhneElement(m_pKurzform->mapToSource(index));
}

const TPsrOhneElement* TfrmProjektStruktur::AktOhneElement() const {
    return OhneElementOfView(m_ui->VTree1->currentIndex());
}

QModelIndex TfrmProjektStruktur::ViewIndexOhneElement(int iNr) const {
    const TPsrTreeModel* model = Modell(m_pModel);
    return m_pKurzform->mapFromSource(iNr < 0 ? model->KopfIndex() : model->OhneElementIndex(iNr));
}

void TfrmProjektStruktur::FormInit() {
    if (m_bSchonMal || !DatW260Client) return;
    m_bSchonMal = true;
    // What keeps the page from loading (the project and the catalogue read from a server that
    // cannot be reached, say) is said once, as a read's failure, and waited for once.
    TMeldungEinmal einmal;
    TMeldungBeimLesen lesen;
    TWiederverbindenEinmal verbinden;
    TfrbW260::FormInit();
    TUserLogin* login = Login();
    m_oPsr = std::make_unique<TPsr>(DatW260Client->SQX1);
    LastRecNr = login->GetInpValueI(kSektion, "LetzterID", 0);
    const int breite = login->GetInpValueI(kSektion, "Breite1", 0);
    // Without a stored width the tree takes half of the form.
    m_pBreite->Setzen(breite > 0 ? breite : m_ui->cxSplitter1->width() / 2);
    TColor* levels[] = {&clKopLevel1, &clKopLevel2, &clKopLevel3, &clKopLevel4, &clKopLevel5};
    for (int n = 1; n <= kEbenen; ++n)
        *levels[n - 1] =
            login->GetInpValueI("QEL", "KOPLEVEL" + std::to_string(n), KopLevelStandard(n));
    // Everything the page reads from the database: the project rows here, the catalogue's
    // tree below. Until the tree is there, a row counts for the element its code names.
    Modell(m_pModel)->Zeigen(nullptr);
    bool geladen = PsrLaden();
    Tvqm_EDT_* posten[] = {m_ui->vqm_EDT_Posten1, m_ui->vqm_EDT_Posten2, m_ui->vqm_EDT_Posten3,
                           m_ui->vqm_EDT_Posten4, m_ui->vqm_EDT_Posten5};
    Tvqm_EDT_* texte[] = {m_ui->vqm_EDT_Text1, m_ui->vqm_EDT_Text2, m_ui->vqm_EDT_Text3,
                          m_ui->vqm_EDT_Text4, m_ui->vqm_EDT_Text5};
    for (int n = 1; n <= kEbenen; ++n)
        for (Tvqm_EDT_* field : {posten[n - 1], texte[n - 1]}) {
            field->SetColorVqm(KopLevel(n));
            field->SetColorVqmUse(true);
        }
    // The structure colour is the one that stays.
    SetTreeColors(m_ui->VTree1);
    SetTreeColorsStruktur(m_ui->VTree1);
    m_ui->chkCodes->setChecked(login->GetInpValueI(kSektion, "CodesDarstellen", 0) != 0);
    m_bStartup = true;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    geladen = LadeBaum() && geladen;
    m_pModel->SetLevelColors({clKopLevel1, clKopLevel2, clKopLevel3, clKopLevel4, clKopLevel5});
    QTreeView* view = m_ui->VTree1;
    if (geladen) {
        m_bGeladen = true;
        TW260* t = DatW260Client->m_oMasterTree.get();
        // Rows whose path the tree does not have count under a heading of their own.
        m_oSummen.Aufbauen(*m_oPsr, ImKatalog(t));
        BetragsSpalteAnpassen();
        PsrIconsSetzen(*t, m_oSummen);
        Modell(m_pModel)->Zeigen(t);
        // Expanded and marked state from the tree-state file.
        const TNodeInfo* marked = nullptr;
        for (int i = 0; i < t->NodeCount(); ++i) {
            const TNodeInfo* node = t->NodeAt(i);
            if (node->Expanded) view->setExpanded(ViewIndex(node), true);
            if (node->Marked && !marked) marked = node;
        }
        if (marked) {
            const QModelIndex index = ViewIndex(marked);
            view->setCurrentIndex(index);
            view->scrollTo(index, QAbstractItemView::PositionAtCenter);
        }
        // Rows without element are shown open: the planner is to see them.
        view->expand(ViewIndexOhneElement(-1));
    } else {
        Leeren();
    }
    view->setFocus();
    QApplication::restoreOverrideCursor();
    m_bStartup = false;
    if (TNodeInfo* node = AktNode())
        VTree1Change(node);
    else
        ZeigeBetraege(nullptr);  // the sum of the project also without a selection
}

bool TfrmProjektStruktur::LadeBaum() {
    DatW260Client->m_oMasterTree.reset();
    // The filter is read at every load, so that another planner's switch shows. Without all its
    // rows hidden elements would be shown: then no tree (the filter has said why).
    TW260Filter* filter = DatW260Client->m_oW260Filter.get();
    if (!filter || !filter->SeitenLaden()) return false;
    auto tree = std::make_unique<TW260>();
    tree->SetProjektStruktur(true);
    tree->m_oW260Filter = filter;
    // An element of the project stays in reach although hidden (older data, or hidden by
    // another planner): its amount counts in every sum, so its row is shown, changed and
    // removed here.
    tree->ImmerZeigen = [this](const std::string& sCode) {
        const TPsrSummen::Eintrag* e = m_oSummen.Get(sCode);
        return e && e->iEigeneZeilen > 0;
    };
    tree->PrintDate = Now();
    tree->SQX = DatW260Client->SQX1;
    tree->MaxEbene = 5;
    tree->StrukturNr = 1;
    const std::string error = tree->Execute();
    tree->ImmerZeigen = nullptr;
    DatW260Client->m_oMasterTree = std::move(tree);
    if (!error.empty()) os::notifier().warning("Warnung", error);
    return error.empty();
}

void TfrmProjektStruktur::Leeren() {
    m_bGeladen = false;
    Modell(m_pModel)->Zeigen(nullptr);
    for (Tvqm_EDT_* field : findChildren<Tvqm_EDT_*>(
             QRegularExpression(QStringLiteral("^vqm_EDT_(Posten|Text|MSE_Code)"))))
        field->SetVqmText(QString());
    m_ui->LabelCode->clear();
    ZeigeBetraege(nullptr);
    m_ui->btnAktivieren->setEnabled(false);
}

void TfrmProjektStruktur::FormFini() {
    if (!m_bSchonMal) return;
    m_bSchonMal = false;
    // An open amount edit is left without saving.
    if (m_pVQM_1->VqmIsEditing()) BearbeitungBeenden();
    TfrbW260::FormFini();
    m_oPsr.reset();
    if (TUserLogin* login = Login()) {
        login->PutInpValueI(kSektion, "LetzterID", LastRecNr);
        login->PutInpValueI(kSektion, "Breite1", m_pBreite->Breite());
    }
    SchreibeBaumStatus();
}

void TfrmProjektStruktur::SchreibeBaumStatus() const {
    if (const TW260* tree = Tree())
        tree->WriteTreeState([](const TNodeInfo& node) { return node.Expanded; });
}

void TfrmProjektStruktur::SetNaviModus(bool bOn) {
    TfrbW260::SetNaviModus(bOn);
    // While an amount is edited, the element it belongs to stays the selected one.
    for (QWidget* w :
         {static_cast<QWidget*>(m_ui->VTree1), static_cast<QWidget*>(m_ui->Button5),
          static_cast<QWidget*>(m_ui->Button6), static_cast<QWidget*>(m_ui->btnKurzform),
          static_cast<QWidget*>(m_ui->btnAusgabeXls)})
        w->setEnabled(bOn);
    if (bOn) {
        const TNodeInfo* node = AktNode();
        SetzeAktivierenButton(node);
        m_ui->btnAendern->setEnabled((node && EigeneZeile(node->NrIcon())) ||
                                     (!node && AktOhneElement()));
    } else {
        m_ui->btnAktivieren->setEnabled(false);
        m_ui->btnAendern->setEnabled(false);
    }
}

TPsrSummen::TImKatalog TfrmProjektStruktur::ImKatalog(const TW260* oTree) {
    if (!oTree) return {};
    return [oTree](const std::string& sCode) { return oTree->GetNodeInfo(sCode) != nullptr; };
}

bool TfrmProjektStruktur::PsrLaden() {
    TPsrTreeModel* model = Modell(m_pModel);
    // The rows without element stand for rows of the list about to be read anew: their section
    // goes first and comes back as the list now is, open when it was.
    QTreeView* view = m_ui->VTree1;
    const bool offen = view->isExpanded(ViewIndexOhneElement(-1));
    model->OhneElementWeg();
    // Also after a change that succeeded: what fails now is the reading.
    TMeldungBeimLesen lesen;
    const bool ok = m_oPsr->Execute().empty();
    m_oSummen.Aufbauen(*m_oPsr, ImKatalog(Tree()));
    model->OhneElementDa();
    if (offen) view->expand(ViewIndexOhneElement(-1));
    BetragsSpalteAnpassen();
    if (!ok) Leeren();
    return ok;
}

int TfrmProjektStruktur::BetragsSpaltenBreite() const {
    // The widest amount the amount field accepts, and the largest sum there is; each with the
    // margins the view's style puts around a cell's text.
    const QTreeView* view = m_ui->VTree1;
    const QFontMetrics fm(view->font());
    const int text = std::max(fm.horizontalAdvance(m_ui->vqm_EDC_1->Editor()->WidestAmountText()),
                              fm.horizontalAdvance(BetragsText(m_oSummen.GroessteSumme())));
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return text + 2 * margin + 8;
}

void TfrmProjektStruktur::BetragsSpalteAnpassen() {
    // Never narrower than what it must show; wider when the planner made it so.
    QHeaderView* header = m_ui->VTree1->header();
    const int breite = BetragsSpaltenBreite();
    if (header->sectionSize(1) < breite) header->resizeSection(1, breite);
}

void TfrmProjektStruktur::VTree1Change(TNodeInfo* oNode) {
    if (!oNode) return;
    const std::string& code = oNode->Code();
    ZeigeCode(code);
    if (TW260* tree = Tree()) tree->MarkedNode = code;
    ZeigeBetraege(oNode);
    SetzeAktivierenButton(oNode);
}

void TfrmProjektStruktur::OhneElementWaehlen(const TPsrOhneElement* oZeile) {
    // A row without element shows its code as stored, part by part; the heading names itself.
    ZeigeCode(oZeile ? oZeile->oZeile.Code() : std::string());
    m_ui->LabelCode->setText(oZeile ? OhneElementText(*oZeile)
                                    : QString::fromUtf8(kPsrOhneElementTitel));
    ZeigeBetraege(nullptr);
    SetzeAktivierenButton(nullptr);
}

void TfrmProjektStruktur::ZeigeCode(const std::string& code) {
    m_ui->vqm_EDT_MSE_Code1->SetVqmText(QString::fromStdString(code));
    // The element the code names, level by level; a code that names none has no parts to show
    // (it is seen whole in the code field).
    const TElementCode element(code);
    m_ui->LabelCode->setText(QString::fromStdString(element.Code()));

    Tvqm_EDT_* posten[] = {m_ui->vqm_EDT_Posten1, m_ui->vqm_EDT_Posten2, m_ui->vqm_EDT_Posten3,
                           m_ui->vqm_EDT_Posten4, m_ui->vqm_EDT_Posten5};
    Tvqm_EDT_* texte[] = {m_ui->vqm_EDT_Text1, m_ui->vqm_EDT_Text2, m_ui->vqm_EDT_Text3,
                          m_ui->vqm_EDT_Text4, m_ui->vqm_EDT_Text5};
    for (int n = 1; n <= kEbenen; ++n) {
        const bool belegt = n <= element.Ebene();
        posten[n - 1]->SetVqmText(belegt ? QString::number(element.Zahl(n)) : QString());
        std::string text;
        if (belegt && DatW260Client && DatW260Client->m_oW260Filter)
            text = PsrElementText(*DatW260Client->m_oW260Filter, n, element.Zahl(n));
        texte[n - 1]->SetVqmText(QString::fromStdString(text));
        for (Tvqm_EDT_* field : {posten[n - 1], texte[n - 1]}) {
            const bool filled = !field->VqmText().trimmed().isEmpty();
            field->SetColorVqm(filled ? KopLevel(n) : m_ui->vqm_EDT_MSE_Code1->StateColorVqm());
        }
    }
}

void TfrmProjektStruktur::ZeigeBetraege(const TNodeInfo* oNode) {
    ZeigeOhneBetrag();
    if (!m_bGeladen) {
        // No amount and no sum rather than a sum of nothing.
        for (Tvqm_EDC_* field : {m_ui->vqm_EDC_1, m_ui->vqm_EDC_7})
            field->SetVqmValue(field->VqmDblNullValue());
        m_ui->btnAendern->setEnabled(false);
        return;
    }
    Money betrag;
    bool keinBetrag = false;
    const TPsrOhneElement* ohne = oNode ? nullptr : AktOhneElement();
    if (const TPsrSummen::Eintrag* e = oNode ? m_oSummen.Get(oNode->Code()) : nullptr)
        if (e->iEigeneZeilen > 0) {
            betrag = e->curBetrag;
            keinBetrag = e->bKeinBetrag;
        }
    if (ohne) {
        betrag = Money::FromDouble(ohne->oZeile.Betrag());
        keinBetrag = !ohne->oZeile.BetragGelesen().IstBetrag();
    }
    // Both with all their digits: the sum of the project is exact however large. A row that
    // holds no amount shows none (the note below the sum names it), not 0.
    if (keinBetrag)
        m_ui->vqm_EDC_1->SetVqmValue(m_ui->vqm_EDC_1->VqmDblNullValue());
    else
        m_ui->vqm_EDC_1->SetVqmMoney(betrag);
    m_ui->vqm_EDC_7->SetVqmMoney(m_oPsr ? m_oSummen.Gesamt() : Money());
    m_ui->btnAendern->setEnabled(((oNode && EigeneZeile(oNode->NrIcon())) || ohne) &&
                                 !m_pVQM_1->VqmIsEditing());
}

void TfrmProjektStruktur::ZeigeOhneBetrag() {
    QLabel* hinweis = m_ui->LabelKeinBetrag;
    const std::string text = m_bGeladen ? m_oSummen.OhneBetragText() : std::string();
    if (text.empty()) {
        hinweis->clear();
        hinweis->hide();
        return;
    }
    const bool eine = m_oSummen.OhneBetrag().size() == 1;
    hinweis->setText(QString::fromStdString(text) +
                     QStringLiteral(" Sie %1 in keiner Summe, auch nicht in der Gesamtsumme; "
                                    "bitte mit \"Ändern\" einen Betrag eingeben.")
                         .arg(eine ? QStringLiteral("zählt") : QStringLiteral("zählen")));
    hinweis->show();
}

void TfrmProjektStruktur::SetzeAktivierenButton(const TNodeInfo* oNode) {
    QPushButton* b = m_ui->btnAktivieren;
    if (!oNode) {
        // A row without element can only be removed.
        const bool ohne = AktOhneElement() != nullptr;
        if (ohne) b->setText(QStringLiteral("&Löschen"));
        b->setEnabled(ohne && !m_pVQM_1->VqmIsEditing());
        return;
    }
    const int icon = oNode->NrIcon();
    b->setText(EigeneZeile(icon) ? QStringLiteral("&Löschen") : QStringLiteral("&Neu"));
    // A hidden element stays only for its row: once that is removed, it is not offered anew.
    b->setEnabled(((icon == kPsrIconFrei && !oNode->Ausgeblendet()) || EigeneZeile(icon)) &&
                  !m_pVQM_1->VqmIsEditing());
}

void TfrmProjektStruktur::btnAktivierenClick() {
    TNodeInfo* node = AktNode();
    const TPsrOhneElement* ohne = node ? nullptr : AktOhneElement();
    if ((!node && !ohne) || !m_ui->btnAktivieren->isEnabled()) return;
    if (ohne) {
        if (os::notifier().question(
                "Warnung", "Soll die angewählte Zeile aus der Kostenplanung entfernt werden?",
                true))
            OhneElementEntfernen(*ohne);
        return;
    }
    if (m_ui->btnAktivieren->text().contains("schen")) {
        if (os::notifier().question(
                "Warnung", "Soll das angewählte Element aus der Kostenplanung entfernt werden?",
                true))
            ElementEntfernen(node);
        return;
    }
    ElementHinzufuegen();
}

void TfrmProjektStruktur::VTree1DblClick(const QModelIndex& index) {
    // A double click does what the activate button does, and only when that button could be
    // pressed: an element with project rows below it gets no row of its own.
    if (NodeOfView(index) != AktNode()) return;
    btnAktivierenClick();
}

void TfrmProjektStruktur::ElementHinzufuegen() {
    TNodeInfo* node = AktNode();
    if (!node) return;
    if (node->NrIcon() != kPsrIconFrei) {
        ZeigeBetraege(node);
        return;
    }
    // An element above it in the project collects it already; elements below it in the project
    // would be counted twice. The box names the one in the way, as stored.
    TElementImWeg imWeg(node->Code());
    for (int i = 0; m_oPsr && i < m_oPsr->Count(); ++i) imWeg.Zeile(*m_oPsr->GetPsrCodeByIndex(i));
    if (const std::string warum = imWeg.Text(); !warum.empty()) {
        os::notifier().warning("Warnung", warum);
        return;
    }
    BetragBearbeiten(true);
}

void TfrmProjektStruktur::ElementEntfernen(TNodeInfo* oNode) {
    if (!EigeneZeile(oNode->NrIcon()) || oNode->PSR_ID() <= 0) {
        ZeigeBetraege(oNode);
        return;
    }
    // The row as the page loaded it: its key, its code as stored (which may be written another
    // way than the tree's code, with leading zeros), its amount, change time and user.
    const TPsrCode* zeile = m_oPsr ? m_oPsr->GetPsrCodeById(oNode->PSR_ID()) : nullptr;
    const TAenderungsErgebnis ergebnis = PsrElementEntfernen(
        *DatW260Client->SQX1,
        zeile ? *zeile : TPsrCode(oNode->Code(), 0, 0, "", oNode->PSR_ID()));
    MeldeAenderung(ergebnis);
    if (ergebnis.AnzeigeVeraltet()) NeuLaden();
    if (!ergebnis.Ok()) return;
    if (!PsrLaden()) return;
    NachAenderung(oNode);
}

void TfrmProjektStruktur::OhneElementEntfernen(const TPsrOhneElement& oZeile) {
    // Copies: the reload below reads the section anew.
    const TPsrCode gesehen = oZeile.oZeile;
    const int nr =
        Modell(m_pModel)->OhneElementNr(m_pKurzform->mapToSource(m_ui->VTree1->currentIndex()));
    const TAenderungsErgebnis ergebnis = PsrElementEntfernen(*DatW260Client->SQX1, gesehen);
    MeldeAenderung(ergebnis);
    // Where the box said to reload, the page shows the database again.
    if (ergebnis.AnzeigeVeraltet()) NeuLaden();
    if (!ergebnis.Ok()) return;
    if (!PsrLaden()) return;
    // The next row of the section takes its place, else the heading's last one; without rows
    // the section is gone and the last element of level 1 is the selected one.
    const int rest = static_cast<int>(m_oSummen.OhneElement().size());
    QModelIndex next =
        rest > 0 ? ViewIndexOhneElement(std::min(std::max(nr, 0), rest - 1)) : QModelIndex();
    if (next.isValid()) {
        m_ui->VTree1->expand(next.parent());
    } else {
        const QAbstractItemModel* m = m_ui->VTree1->model();
        if (m->rowCount() > 0) next = m->index(m->rowCount() - 1, 0);
    }
    m_ui->VTree1->setCurrentIndex(next);
    BetragsSpalteAnpassen();
    ZeigeBetraege(AktNode());
    m_ui->VTree1->setFocus();
}

void TfrmProjektStruktur::NachAenderung(TNodeInfo* oNode) {
    TW260* tree = Tree();
    if (!tree) return;
    auto* model = static_cast<TPsrTreeModel*>(m_pModel);
    for (const TNodeInfo* node : PsrIconsNachAenderung(*tree, oNode, m_oSummen))
        model->ZeileGeaendert(node);
    BetragsSpalteAnpassen();
    ZeigeBetraege(oNode);
    SetzeAktivierenButton(oNode);
}

void TfrmProjektStruktur::BetragBearbeiten(bool bNeu) {
    m_bNeuesElement = bNeu;
    Tvqm_EDC_* betrag = m_ui->vqm_EDC_1;
    SetNaviModus(false);
    m_pVQM_1->VqmBeginEdit(bNeu, false);
    if (bNeu) m_ui->btnspeichern->setEnabled(true);
    betrag->Editor()->setFocus();
    betrag->Editor()->selectAll();
}

void TfrmProjektStruktur::btnAendernClick() {
    const TNodeInfo* node = AktNode();
    if (node ? !EigeneZeile(node->NrIcon()) : !AktOhneElement()) return;
    BetragBearbeiten(false);
}

void TfrmProjektStruktur::btnspeichernClick() {
    TNodeInfo* node = AktNode();
    const TPsrOhneElement* ohne = node ? nullptr : AktOhneElement();
    if ((!node && !ohne) || !m_pVQM_1->VqmIsEditing()) return;
    NullableCurrencyEdit* editor = m_ui->vqm_EDC_1->Editor();
    const QString falsch = editor->InputError();
    if (!falsch.isEmpty()) {
        os::notifier().warning("Warnung", falsch.toStdString());
        editor->setFocus();
        editor->selectAll();
        return;
    }
    double betrag = m_ui->vqm_EDC_1->VqmValue();
    // An emptied field is an amount of 0, not the no-value mark.
    if (betrag == m_ui->vqm_EDC_1->VqmDblNullValue() || IsNoValue(betrag)) betrag = 0;
    if (ohne) {
        OhneElementSpeichern(*ohne, betrag);
        return;
    }
    TSQX& sqx = *DatW260Client->SQX1;
    TPsrCode* zeile = m_bNeuesElement ? nullptr : m_oPsr->GetPsrCodeById(node->PSR_ID());
    TAenderungsErgebnis ergebnis;
    if (m_bNeuesElement) {
        // The rules of the element's path must still be in the catalogue.
        ergebnis = PsrElementEinfuegen(sqx, node->Code(), betrag);
    } else {
        // The amount the planner saw is the loaded one, on the row as it is stored.
        ergebnis = PsrBetragAendern(sqx, node->PSR_ID(), zeile ? zeile->Code() : node->Code(),
                                    zeile ? zeile->BetragGelesen() : TBetrag(), betrag);
    }
    MeldeAenderung(ergebnis);
    // Another user's change, or rows above or below the new element that the page did not
    // show: the page shows the database again. What the planner typed stays: where the element
    // can still take an amount, its edit opens again with it ("&Rückgängig" shows the stored
    // one).
    if (ergebnis.AnzeigeVeraltet() ||
        (m_bNeuesElement && ergebnis.eArt == TAenderungsErgebnis::Art::Abgelehnt)) {
        const QString getippt = editor->text();
        const std::string code = node->Code();
        NeuLaden();
        TNodeInfo* wieder = AktNode();
        if (!wieder || wieder->Code() != code) return;
        if (wieder->NrIcon() == kPsrIconFrei)
            BetragBearbeiten(true);
        else if (EigeneZeile(wieder->NrIcon()) && wieder->PSR_ID() > 0)
            BetragBearbeiten(false);
        else
            return;
        m_ui->vqm_EDC_1->Editor()->setText(getippt);
        m_ui->vqm_EDC_1->Editor()->selectAll();
        return;
    }
    if (!ergebnis.Ok()) return;
    // One row's amount changed: the loaded rows and sums follow without reading all again. A
    // new row is read back with the others once the edit is over.
    const bool neuLesen = m_bNeuesElement || !zeile;
    if (!neuLesen) m_oSummen.BetragSetzen(*zeile, betrag);
    m_bNeuesElement = false;
    m_pVQM_1->VqmEndeEdit();
    SetNaviModus(true);
    if (neuLesen && !PsrLaden()) return;
    NachAenderung(node);
    m_ui->VTree1->setFocus();
}

void TfrmProjektStruktur::OhneElementSpeichern(const TPsrOhneElement& oZeile, double rBetrag) {
    // Copies: a reload reads the section anew.
    const int id = oZeile.oZeile.ID();
    const std::string code = oZeile.oZeile.Code();
    const int nr =
        Modell(m_pModel)->OhneElementNr(m_pKurzform->mapToSource(m_ui->VTree1->currentIndex()));
    // The amount the planner saw is the loaded one, on the row as it is stored.
    const TAenderungsErgebnis ergebnis =
        PsrBetragAendern(*DatW260Client->SQX1, id, code, oZeile.oZeile.BetragGelesen(), rBetrag);
    MeldeAenderung(ergebnis);
    if (ergebnis.AnzeigeVeraltet()) {
        // The page shows the database again; where the row is still there, its edit opens
        // again with what the planner typed.
        const QString getippt = m_ui->vqm_EDC_1->Editor()->text();
        NeuLaden();
        const std::vector<TPsrOhneElement>& rows = m_oSummen.OhneElement();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].oZeile.ID() != id || rows[i].oZeile.Code() != code) continue;
            const QModelIndex index = ViewIndexOhneElement(static_cast<int>(i));
            m_ui->VTree1->expand(index.parent());
            m_ui->VTree1->setCurrentIndex(index);
            BetragBearbeiten(false);
            m_ui->vqm_EDC_1->Editor()->setText(getippt);
            m_ui->vqm_EDC_1->Editor()->selectAll();
            break;
        }
        return;
    }
    if (!ergebnis.Ok()) return;
    // The loaded row and the sums follow without reading all again.
    TPsrCode* zeile = m_oPsr->GetPsrCode(id, code);
    if (zeile) m_oSummen.BetragSetzen(*zeile, rBetrag);
    m_pVQM_1->VqmEndeEdit();
    SetNaviModus(true);
    if (!zeile && !PsrLaden()) return;
    Modell(m_pModel)->OhneElementGeaendert(nr);
    BetragsSpalteAnpassen();
    ZeigeBetraege(nullptr);
    m_ui->VTree1->setFocus();
}

void TfrmProjektStruktur::btnRueckClick() {
    m_pVQM_1->VqmRueckEdit(false);
    if (m_bNeuesElement) m_ui->btnspeichern->setEnabled(true);
}

void TfrmProjektStruktur::btnCxExit4Click() {
    BearbeitungBeenden();
    m_ui->VTree1->setFocus();
}

void TfrmProjektStruktur::NeuLaden() {
    // An open amount edit ends without saving; the page shows the database again.
    if (m_pVQM_1->VqmIsEditing()) BearbeitungBeenden();
    FormFini();
    FormInit();
}

void TfrmProjektStruktur::BearbeitungBeenden() {
    m_pVQM_1->VqmEndeEdit();
    m_bNeuesElement = false;
    SetNaviModus(true);
    // What the field shows is what is stored again.
    ZeigeBetraege(AktNode());
}

void TfrmProjektStruktur::Fokussieren(const TNodeInfo* oNode, bool bZeigen) {
    QTreeView* view = m_ui->VTree1;
    const QModelIndex index = ViewIndex(oNode);
    if (index.isValid()) {
        view->setCurrentIndex(index);
        // Showing it opens the elements above it.
        if (bZeigen) view->scrollTo(index, QAbstractItemView::PositionAtCenter);
    }
    view->setFocus();
}

void TfrmProjektStruktur::Button5Click() {
    const TNodeInfo* focused = AktNode();
    QTreeView* view = m_ui->VTree1;
    view->setUpdatesEnabled(false);
    view->expandAll();
    if (TW260* tree = Tree())
        for (int i = 0; i < tree->NodeCount(); ++i)
            tree->NodeAt(i)->Expanded = m_pModel->hasChildren(m_pModel->IndexOf(tree->NodeAt(i)));
    view->setUpdatesEnabled(true);
    Fokussieren(focused);
}

void TfrmProjektStruktur::Button6Click() {
    const TNodeInfo* focused = AktNode();
    QTreeView* view = m_ui->VTree1;
    view->setUpdatesEnabled(false);
    view->collapseAll();
    if (TW260* tree = Tree())
        for (int i = 0; i < tree->NodeCount(); ++i) tree->NodeAt(i)->Expanded = false;
    view->setUpdatesEnabled(true);
    Fokussieren(focused, false);
}

void TfrmProjektStruktur::btnKurzformClick() {
    // The element focused before the switch is focused again. The short form may hide it; then
    // the nearest element above it that stays stands in, until the long form brings it back.
    const TNodeInfo* akt = AktNode();
    // A row without element stays in both forms: it stays the selected one.
    const int ohne =
        Modell(m_pModel)->OhneElementNr(m_pKurzform->mapToSource(m_ui->VTree1->currentIndex()));
    std::string ziel = akt ? akt->Code() : m_sFokus;
    if (m_bKurzForm && (!akt || akt->Code() == m_sErsatz)) ziel = m_sFokus;
    m_sFokus = ziel;
    if (m_ui->btnKurzform->text().startsWith("<<")) {
        m_ui->btnKurzform->setText(">> Langform");
        m_bKurzForm = true;
    } else {
        m_ui->btnKurzform->setText("<< Kurzform");
        m_bKurzForm = false;
    }
    m_ui->VTree1->selectionModel()->clearCurrentIndex();
    static_cast<TKurzformFilter*>(m_pKurzform)->SetKurzForm(m_bKurzForm);
    TW260* tree = Tree();
    const TNodeInfo* node = tree ? tree->GetNodeInfo(ziel) : nullptr;
    while (node && !ViewIndex(node).isValid()) node = tree->GetParentNodeInfo(node);
    m_sErsatz = node && node->Code() != ziel ? node->Code() : std::string();
    if (ohne >= 0) {
        m_ui->VTree1->setCurrentIndex(ViewIndexOhneElement(ohne));
        m_ui->VTree1->setFocus();
        return;
    }
    Fokussieren(node);
}

void TfrmProjektStruktur::btnAusgabeXlsClick() {
    ReportAsXlsx("QEB81");
}

}  // namespace vq
