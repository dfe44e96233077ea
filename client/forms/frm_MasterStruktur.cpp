#include "frm_MasterStruktur.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QTreeView>
#include <algorithm>
#include <array>
#include <vector>

#include "CxTabModel.h"
#include "GridSpalten.h"
#include "SplitterBreite.h"
#include "TCheckComboBox.h"
#include "TVQM_.h"
#include "TWiederverbindenEinmal.h"
#include "Tvqm_EDI_.h"
#include "Tvqm_EDT_.h"
#include "Tvqm_PAB_.h"
#include "Tvqm_PageControl.h"
#include "VqmColor.h"
#include "VqmFormComponents.h"
#include "VqmTabOrder.h"
#include "cmod_Meldung.h"
#include "cmod_date.h"
#include "cmod_glo.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_CxTab.h"
#include "cprg_VQ_SQX.h"
#include "dab_W260_MSR.h"
#include "dat_W260Client.h"
#include "frm_Drucken.h"
#include "frm_Logging.h"
#include "frm_MasterTexte.h"
#include "mdl_W260Tree.h"
#include "mem_table.h"
#include "notifier.h"
#include "pas_VqTreeMSR.h"
#include "pas_W260_Aenderung.h"
#include "pas_W260_Filter.h"
#include "pas_XList.h"
#include "ui_frm_MasterStruktur.h"

namespace vq {

namespace {

const char* const kSection = "frmMasterStruktur";
const char* const kFehlerTitel = "Es ist ein Fehler aufgetreten:";
const char* const kTabelle = "MSR_MasterRegeln";
constexpr int kMaxEbene = 5;
constexpr int kStruktur = 1;
constexpr TColor kWeiss = 0xFFFFFF;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

TUserLogin* Login() {
    return DatW260Client ? DatW260Client->UserLogin1 : nullptr;
}
TSQX* Sqx() {
    return DatW260Client ? DatW260Client->SQX1 : nullptr;
}
TW260* Baum() {
    return DatW260Client ? DatW260Client->m_oMasterTree.get() : nullptr;
}

struct Spalte {
    const char* field;
    TFieldType type;
    const char* caption;  // nullptr: not shown
    int width;
};

// The rule grid "Regeln bearbeiten"; its shown columns first, in their order.
const Spalte kRegeln[] = {
    {"Nr", TFieldType::ftInteger, "Nr", 50},
    {"B3", TFieldType::ftBoolean, "sichtbar?", 70},
    {"Text", TFieldType::ftString, "Bezeichnung des Elementes", 330},
    {"Stand", TFieldType::ftDateTime, "Stand", 150},
    {"Kuerzel", TFieldType::ftString, "Kürzel", 70},
    {"ID", TFieldType::ftInteger, nullptr, 0},
    {"Kostenart", TFieldType::ftInteger, nullptr, 0},
    {"Kostenart2", TFieldType::ftInteger, nullptr, 0},
    {"Parent", TFieldType::ftInteger, nullptr, 0},
    {"Lfd", TFieldType::ftInteger, nullptr, 0},
    {"E1", TFieldType::ftString, nullptr, 0},
    {"E2", TFieldType::ftString, nullptr, 0},
    {"E3", TFieldType::ftString, nullptr, 0},
    {"E4", TFieldType::ftString, nullptr, 0},
    {"B1", TFieldType::ftBoolean, nullptr, 0},
    {"B2", TFieldType::ftBoolean, nullptr, 0},
};

// The column of "sichtbar?" in the rule grid.
int SpalteB3() {
    for (std::size_t i = 0; i < std::size(kRegeln); ++i)
        if (std::string(kRegeln[i].field) == "B3") return static_cast<int>(i);
    return -1;
}

// The grid "Untergeordnete Elemente".
const Spalte kUnter[] = {
    {"Nr", TFieldType::ftInteger, "Nr", 50},
    {"Text", TFieldType::ftString, "Bezeichnung des Elementes", 400},
    {"ID", TFieldType::ftInteger, nullptr, 0},
    {"Kostenart", TFieldType::ftInteger, nullptr, 0},
    {"Kostenart2", TFieldType::ftInteger, nullptr, 0},
    {"Parent", TFieldType::ftInteger, nullptr, 0},
    {"Lfd", TFieldType::ftInteger, nullptr, 0},
    {"E1", TFieldType::ftString, nullptr, 0},
    {"E2", TFieldType::ftString, nullptr, 0},
    {"E3", TFieldType::ftString, nullptr, 0},
    {"E4", TFieldType::ftString, nullptr, 0},
};

template <std::size_t N>
void DefineGrid(report::MemTable& mem, TCxTabVq& binder, QTableView* grid,
                const Spalte (&spalten)[N]) {
    for (const Spalte& s : spalten) mem.addField(s.field, s.type);
    mem.open();
    binder.SetMaskenName(kTabelle);
    binder.SetTableName(kTabelle);
    binder.SetWhereFormat("WHERE (MSR_Nr_Struktur=1) AND (MSR_Ebene=2)");
    binder.SetIniSection("FRMMASTERSTRUKTUR");
    binder.SetMemData(&mem);
    binder.SetCxGrid(grid);
    if (TSQX* sqx = Sqx()) binder.SetSQX(sqx);
    ZeigeSpalten(binder, grid, spalten);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
    SetGridStyleVqGrau(grid);
}

// The grids take the colour of the selected level as the background of every row.
void PaintGrid(QTableView* grid, TColor c) {
    QPalette pal = grid->palette();
    pal.setColor(QPalette::Base, ColorFromBgr(c));
    pal.setColor(QPalette::AlternateBase, ColorFromBgr(c));
    grid->setPalette(pal);
}

void Paint(TCustomVqm* control, TColor c) {
    control->SetColorVqm(c);
    control->SetColorVqmUse(true);
}

std::string Part(const std::string& sCode, int n) {
    return GetToken(sCode, n, '.');
}

}  // namespace

std::string CostTypeText(int iCode, bool bNurText) {
    struct Art {
        int code;
        const char* name;
        const char* prefix;
    };
    static const Art kArten[] = {
        {10, "Grunderwerb", "1   : "},      {20, "Planung", "2   : "},
        {21, "Eigenleistung", "2.1 : "},    {22, "Fremdleistung", "2.2 : "},
        {30, "Bauwerk", "3   : "},          {31, "Bautechnik", "3.1 : "},
        {32, "Maschinentechnik", "3.2 : "}, {33, "E/MSR-Technik", "3.3 : "},
    };
    for (const Art& a : kArten)
        if (a.code == iCode) return (bNurText ? std::string() : std::string(a.prefix)) + a.name;
    return {};
}

TfrmMasterStruktur::TfrmMasterStruktur(QWidget* parent)
    : TfrbW260(parent),
      m_ui(new Ui::frmMasterStruktur),
      m_pMemData1(new report::MemTable()),
      m_pMemData2(new report::MemTable()) {
    VqmFormComponents::Attach(this);
    m_ui->setupUi(this);
    setObjectName("frmMasterStruktur");
    // The pages of the page controls are made without a parent and put in later: the controls
    // on them registered with their page; they belong to this form, in their order.
    for (TCustomVqm* c : findChildren<TCustomVqm*>())
        if (VqmFormComponents::FormOf(c) != this) VqmFormComponents::Attach(this)->Add(c);
    // Both sides show one page each, without tabs: Tab passes the hidden tab bars by.
    for (QTabWidget* pages : {m_ui->PageControl1, m_ui->PageControl2}) {
        pages->tabBar()->hide();
        pages->tabBar()->setFocusPolicy(Qt::NoFocus);
        pages->setFocusPolicy(Qt::NoFocus);
    }
    m_ui->Splitter1->setStretchFactor(0, 0);
    m_ui->Splitter1->setStretchFactor(1, 1);
    // The left side is at least 320 wide and never narrower than its buttons need.
    m_ui->PageControl1->setMinimumWidth(
        std::max(320, m_ui->PageControl1->minimumSizeHint().width()));
    m_ui->Splitter1->setSizes({400, 800});

    // The tree over the data module's master-rule tree.
    m_pTreeModel = new TW260TreeModel(this);
    m_ui->VTree1->setModel(m_pTreeModel);
    connect(m_ui->VTree1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { VTree1Change(current); });

    m_pBreite = new TSplitterBreite(m_ui->Splitter1);
    m_pKeineRegeln = new QLabel(QStringLiteral("Ein Anlagen-Element (Ebene 5) hat keine "
                                               "untergeordneten Elemente."),
                                m_ui->grpRegeln);
    m_pKeineRegeln->setObjectName(QStringLiteral("lblKeineRegeln"));
    m_pKeineRegeln->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pKeineRegeln->setWordWrap(true);
    m_pKeineRegeln->hide();
    auto* regelRaster = static_cast<QGridLayout*>(m_ui->grpRegeln->layout());
    regelRaster->addWidget(m_pKeineRegeln, 0, 0);
    // The grid, or the line in its place, takes the width; the buttons keep theirs.
    regelRaster->setColumnStretch(0, 1);
    // The rule grids.
    m_pMemData1->SetName("dxMemData1");
    m_pMemData2->SetName("dxMemData2");
    m_pCxTabVq1 = std::make_unique<TCxTabVq>(nullptr);
    m_pCxTabVq1->SetName("CxTabVq1");
    m_pCxTabVq2 = std::make_unique<TCxTabVq>(nullptr);
    m_pCxTabVq2->SetName("CxTabVq2");
    DefineGrid(*m_pMemData1, *m_pCxTabVq1, m_ui->cxGrid1, kRegeln);
    DefineGrid(*m_pMemData2, *m_pCxTabVq2, m_ui->cxGrid2, kUnter);
    TCxTabModel* source1 = m_pCxTabVq1->DataSource();
    source1->SetCheckEditable("B1", true);
    source1->SetCheckEditable("B2", true);
    source1->SetCheckEditable("B3", true);
    // The box is acted on once the click is over: the action fills the grid anew.
    connect(source1, &TCxTabModel::CheckClicked, this,
            [this](int row, const QString& field, bool checked) {
                const int ebene = field.toUpper() == "B1" ? 1 : field.toUpper() == "B2" ? 2 : 3;
                QMetaObject::invokeMethod(
                    this, [this, ebene, row, checked] { SichtbarChanged(ebene, row, checked); },
                    Qt::QueuedConnection);
            });
    connect(m_ui->cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { DataSource1DataChange(); });

    // Field controls: captions, widths, view mode; the search text is typed in. Controls
    // without a caption label still carry their caption: screen readers name them by it.
    for (int n = 1; n <= 5; ++n) {
        auto* posten = findChild<Tvqm_EDT_*>(QString("vqm_EDT_Posten%1").arg(n));
        auto* text = findChild<Tvqm_EDT_*>(QString("vqm_EDT_Text%1").arg(n));
        posten->SetLabel_Caption(QString("Ebene %1").arg(n));
        posten->SetLabel_Width(55);
        posten->SetVqmMaxText(20);
        posten->setMinimumWidth(120);
        text->SetLabel_Width(0);
        text->SetLabel_Caption(QString("Textbeschreibung Ebene %1").arg(n));
        text->SetVqmMaxText(80);
        for (int art = 1; art <= 2; ++art) {
            auto* koa = findChild<Tvqm_EDT_*>(QString("vqm_EDT_KOA%1%2").arg(art).arg(n));
            koa->SetLabel_Width(0);
            koa->SetLabel_Caption(QString("Kostenart %1 Ebene %2").arg(art).arg(n));
        }
    }
    m_ui->vqm_EDT_KOA1->SetLabel_Caption("Kostenart 1");
    m_ui->vqm_EDT_KOA2->SetLabel_Caption("Kostenart 2");
    m_ui->vqm_EDT_KOT1->SetLabel_Caption("Kostenart 1 Text");
    m_ui->vqm_EDT_KOT2->SetLabel_Caption("Kostenart 2 Text");
    m_ui->vqm_EDT_SuchBegriff->SetLabel_Width(0);
    m_ui->vqm_EDT_SuchBegriff->SetLabel_Caption("Suchbegriff");
    m_ui->vqm_EDT_SuchBegriff->setMinimumWidth(200);
    m_ui->vqm_EDT_MSE_Code1->SetLabel_Width(0);
    m_ui->vqm_EDT_MSE_Code1->SetLabel_Caption("SEN");
    m_ui->vqm_EDT_MSE_Code1->setMinimumWidth(120);
    m_ui->vqm_EDT_MSE_Text1->SetLabel_Width(0);
    m_ui->vqm_EDT_MSE_Text1->SetLabel_Caption("Bezeichnung");
    // What the form only shows of the selected rule is no tab stop.
    for (TCustomVqm* c :
         findChildren<TCustomVqm*>(QRegularExpression("^vqm_EDT_(Posten|Text|KOA|KOT|MSE_)")))
        c->SetTabStop(false);
    m_ui->vqm_EDI_1->SetLabel_Caption("Kostenart 1 (W260)");
    m_ui->vqm_EDI_2->SetLabel_Caption("Kostenart 2 (spez.)");
    m_ui->vqm_EDT_Nr->SetLabel_Caption("Nr./ Bezeichnung");
    m_ui->vqm_EDT_E1->SetLabel_Caption("Ausnahmen Ebene 1");
    m_ui->vqm_EDT_E2->SetLabel_Caption("Ausnahmen Ebene 2");
    m_ui->vqm_EDT_E3->SetLabel_Caption("Ausnahmen Ebene 3");
    for (Tvqm_EDI_* e : {m_ui->vqm_EDI_1, m_ui->vqm_EDI_2}) {
        e->SetLabel_Width(130);
        e->SetVqmIntMaximum(99);
    }
    for (Tvqm_EDT_* e : {m_ui->vqm_EDT_Nr, m_ui->vqm_EDT_E1, m_ui->vqm_EDT_E2, m_ui->vqm_EDT_E3})
        e->SetLabel_Width(130);
    m_ui->vqm_EDT_Bezeichnung->SetLabel_Width(0);
    m_ui->vqm_EDT_Bezeichnung->SetLabel_Caption("Bezeichnung");

    m_ui->cxCheckComboBox1->SetDelimiter(",");
    m_ui->cxCheckComboBox1->SetEmptyText("Alle Ebenen");
    for (int n = 1; n <= 5; ++n)
        m_ui->cxCheckComboBox1->AddCheckItem(QString("Ebene %1").arg(n), QString("E%1").arg(n));
    m_ui->cxCheckComboBox1->setMinimumWidth(120);

    // The field manager of the cost types.
    m_pVQM = new TVQM_(this);
    m_pVQM->setObjectName("VQM_1");
    m_pVQM->SetVqmTableName(kTabelle);
    m_pVQM->SetVqmMaskenName(kTabelle);
    if (TUserLogin* login = Login()) m_pVQM->SetUserLogin(login);
    m_pVQM->SetVqmPAB(m_ui->vqm_PAB_1);
    m_ui->vqm_PAB_1->SetVQM(m_pVQM);
    for (TCustomVqm* c : std::initializer_list<TCustomVqm*>{m_ui->vqm_EDI_1, m_ui->vqm_EDI_2})
        c->SetVQM(m_pVQM);
    VqmFormComponents::Attach(this)->LoadedAll();
    m_ui->vqm_EDT_SuchBegriff->SetVqmEditMode(true);
    m_ui->vqm_EDT_SuchBegriff->OnChange = [this](QObject*) { vqm_EDT_SuchBegriffChange(); };
    m_ui->vqm_PAB_1->OnBtnAendernClick = [this](QObject*) { SetNaviModus(false); };
    m_ui->vqm_PAB_1->OnBtnExitClick = [this](QObject*) { SetNaviModus(true); };
    m_ui->vqm_PAB_1->OnBtnSpeichernClick = [this](QObject*) { vqm_PAB_1BtnSpeichernClick(); };

    // Buttons.
    QPushButton* ebenen[] = {m_ui->btx1, m_ui->btx2, m_ui->btx3, m_ui->btx4, m_ui->btx5};
    QPushButton* ebenen2[] = {m_ui->btn1, m_ui->btn2, m_ui->btn3, m_ui->btn4, m_ui->btn5};
    for (int n = 1; n <= 5; ++n) {
        for (QPushButton* b : {ebenen[n - 1], ebenen2[n - 1]}) {
            connect(b, &QPushButton::clicked, this, [this, n] { ZeigeEbenen(n); });
            b->setFixedWidth(28);
        }
    }
    const auto on = [this](QPushButton* b, void (TfrmMasterStruktur::*f)()) {
        connect(b, &QPushButton::clicked, this, f);
    };
    on(m_ui->btnExpand, &TfrmMasterStruktur::btnExpandClick);
    on(m_ui->btnCollapse, &TfrmMasterStruktur::btnCollapseClick);
    m_ui->btnExpand->setFixedWidth(32);
    m_ui->btnCollapse->setFixedWidth(32);
    on(m_ui->btnAusgabeXls, &TfrmMasterStruktur::btnAusgabeXlsClick);
    on(m_ui->btnDrucken, &TfrmMasterStruktur::btnDruckenClick);
    on(m_ui->btnSucheStarten, &TfrmMasterStruktur::btnSucheStartenClick);
    on(m_ui->btnWeitersuchen, &TfrmMasterStruktur::btnWeitersuchenClick);
    on(m_ui->btnNeu, &TfrmMasterStruktur::btnNeuClick);
    on(m_ui->btnLoeschen, &TfrmMasterStruktur::LoeschenUndSortieren);
    on(m_ui->btnHoch, &TfrmMasterStruktur::btnHochClick);
    on(m_ui->btnRunter, &TfrmMasterStruktur::btnRunterClick);
    on(m_ui->btnDruckRegeln, &TfrmMasterStruktur::btnDruckRegelnClick);
    on(m_ui->btnAktualisieren, &TfrmMasterStruktur::btnAktualisierenClick);
    on(m_ui->btnPDF, &TfrmMasterStruktur::btnPDFClick);
    on(m_ui->btnLogger, &TfrmMasterStruktur::btnLoggerClick);
    on(m_ui->btnAendern, &TfrmMasterStruktur::btnAendernClick);
    on(m_ui->btnExit, &TfrmMasterStruktur::btnExitClick);
    // Tab goes as a planner works: the tree, the search, the pages with the rules and their
    // buttons, then the tree's own buttons.
    SetTabChain({m_ui->VTree1,
                 m_ui->vqm_EDT_SuchBegriff,
                 m_ui->cxCheckComboBox1,
                 m_ui->btnSucheStarten,
                 m_ui->btnWeitersuchen,
                 m_ui->vqm_PageControl4,
                 m_ui->memErlaeuterungen,
                 m_ui->chkUeberholt,
                 m_ui->edtStandDatum,
                 m_ui->edtStandKuerzel,
                 m_ui->btnErlAendern,
                 m_ui->cxGrid2,
                 m_ui->cxGrid1,
                 m_ui->btnNeu,
                 m_ui->btnLoeschen,
                 m_ui->btnHoch,
                 m_ui->btnRunter,
                 m_ui->btnDruckRegeln,
                 m_ui->btnAktualisieren,
                 m_ui->btnPDF,
                 m_ui->btnLogger,
                 m_ui->btx1,
                 m_ui->btx2,
                 m_ui->btx3,
                 m_ui->btx4,
                 m_ui->btx5,
                 m_ui->btnExpand,
                 m_ui->btnCollapse,
                 m_ui->btnAusgabeXls});
    // The right mouse button on the print buttons opens the report menu.
    for (QPushButton* b : {m_ui->btnDruckRegeln, m_ui->btnDrucken, m_ui->btnPDF})
        b->installEventFilter(this);
    ZeigeSuchKnoepfe();
}

TfrmMasterStruktur::~TfrmMasterStruktur() {
    // A form that is not hosted finishes itself; the host has finished it before.
    FormFini();
    m_pTreeModel->SetTree(nullptr);
    m_pCxTabVq1.reset();
    m_pCxTabVq2.reset();
}

void TfrmMasterStruktur::showEvent(QShowEvent* event) {
    TfrbW260::showEvent(event);
    FormInit();
}

bool TfrmMasterStruktur::eventFilter(QObject* watched, QEvent* event) {
    std::string report;
    if (watched == m_ui->btnDruckRegeln) report = "QEB94";
    if (watched == m_ui->btnDrucken) report = "QEB91";
    if (watched == m_ui->btnPDF && IsDeveloperMachine()) report = "QEB91";
    if (report.empty()) return TfrbW260::eventFilter(watched, event);
    const auto oeffnen = [&] {
        const QPoint at = static_cast<QWidget*>(watched)->mapToGlobal(QPoint(0, 0));
        ReportPopup(report, at.x(), at.y());
    };
    if (event->type() == QEvent::ContextMenu) {
        // The button with a report menu keeps its context-menu event: passed on, the window's
        // own menu would open and take the release that opens the report menu. The menu key
        // opens the report menu at once.
        if (static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard)
            oeffnen();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::RightButton && e->buttons() == Qt::NoButton &&
            e->modifiers() == Qt::NoModifier) {
            oeffnen();
            return true;
        }
    }
    return TfrbW260::eventFilter(watched, event);
}

TColor TfrmMasterStruktur::LevelColor(int n) const {
    const TColor colors[] = {clKopLevel1, clKopLevel2, clKopLevel3, clKopLevel4, clKopLevel5};
    return n >= 1 && n <= 5 ? colors[n - 1] : kWeiss;
}

int TfrmMasterStruktur::SuchTreffer() const {
    return XLSuch ? XLSuch->Count() : 0;
}

void TfrmMasterStruktur::FormInit() {
    if (m_bSchonMal || !DatW260Client) return;
    m_bSchonMal = true;
    // What keeps the page from loading is said once, however many loads meet it, and as a
    // read's failure; a server that cannot be reached is waited for once.
    TMeldungEinmal einmal;
    TMeldungBeimLesen lesen;
    TWiederverbindenEinmal verbinden;
    TfrbW260::FormInit();
    m_ui->btnDruckRegeln->setVisible(true);
    XLSuch = TXList::CreateEx();

    TUserLogin* login = Login();
    LastRecNr = login ? login->GetInpValueI(kSection, "LetzterID", 0) : 0;
    m_pBreite->Setzen(login ? login->GetInpValueI(kSection, "Breite1", 0) : 0);
    const int reiter = login ? login->GetInpValueI(kSection, "Reiter1", 0) : 0;
    if (reiter > 0) m_ui->vqm_PageControl4->setCurrentIndex(reiter - 1);
    TColor* levels[] = {&clKopLevel1, &clKopLevel2, &clKopLevel3, &clKopLevel4, &clKopLevel5};
    std::array<int, 5> farben{};
    for (int n = 1; n <= 5; ++n) {
        *levels[n - 1] = KopLevelFarbe(n);
        farben[static_cast<size_t>(n - 1)] = *levels[n - 1];
        for (const char* name :
             {"vqm_EDT_Posten%1", "vqm_EDT_Text%1", "vqm_EDT_KOA1%1", "vqm_EDT_KOA2%1"})
            Paint(findChild<TCustomVqm*>(QString(name).arg(n)), LevelColor(n));
    }
    m_pTreeModel->SetLevelColors(farben);
    SetTreeColors(m_ui->VTree1);

    // Nothing of the last load stays: the marked rule fills the lists again once it is shown.
    Leeren();
    m_bGeladen = LadeBaum();
    if (m_bGeladen) {
        m_ui->btnNeu->setEnabled(true);
        m_ui->btnLoeschen->setEnabled(true);
    }
    FillTree();

    m_ui->vqm_EDT_SuchBegriff->SetVqmText("");
    m_iLfdSuch = 0;
    ZeigeSuchKnoepfe();
}

bool TfrmMasterStruktur::LadeBaum() {
    // The tree is built anew: nothing may point into the one freed now.
    m_oAktNodeInfo = nullptr;
    m_pTreeModel->SetTree(nullptr);
    DatW260Client->m_oMasterTree.reset();
    // The filter is read at every load, as the rules are, so that another planner's switch
    // shows. Without all its rows hidden elements would be shown: then no tree (the filter has
    // said why).
    TW260Filter* filter = DatW260Client->m_oW260Filter.get();
    if (!filter || !filter->SeitenLaden()) return false;
    auto tree = std::make_unique<TW260>();
    tree->m_oW260Filter = filter;
    tree->PrintDate = Now();
    tree->SQX = DatW260Client->SQX1;
    tree->MaxEbene = kMaxEbene;
    tree->StrukturNr = kStruktur;
    const std::string error = tree->Execute();
    DatW260Client->m_oMasterTree = std::move(tree);
    if (!error.empty()) ShowWarningText(error, "Warnung");
    return error.empty();
}

void TfrmMasterStruktur::ListenLeeren(TCxTabModel*& source1, TCxTabModel*& source2) {
    source1 = m_pCxTabVq1->DataSource();
    source2 = m_pCxTabVq2->DataSource();
    source1->DisableControls();
    source2->DisableControls();
    m_pMemData1->close();
    m_pMemData1->open();
    m_pMemData2->close();
    m_pMemData2->open();
}

void TfrmMasterStruktur::Leeren() {
    m_oAktNodeInfo = nullptr;
    TCxTabModel* source1 = nullptr;
    TCxTabModel* source2 = nullptr;
    ListenLeeren(source1, source2);
    source1->EnableControls();
    source2->EnableControls();
    source1->SetCheckEditable("B3", false);
    m_ui->grpUnter->setVisible(true);
    m_ui->cxGrid1->setVisible(true);
    m_pKeineRegeln->hide();
    // The selected rule, level by level, and the rule of the grid.
    for (TCustomVqm* c : findChildren<TCustomVqm*>(QRegularExpression(
             "^vqm_(EDT_(Posten|Text|KOA|KOT|MSE_|Nr$|Bezeichnung$|E[1-3]$)|EDI_[12]$)")))
        c->SetVqmText(QString());
    for (QPushButton* b : {m_ui->btnNeu, m_ui->btnLoeschen, m_ui->btnHoch, m_ui->btnRunter}) {
        b->setVisible(true);
        b->setEnabled(false);
    }
    m_ui->btnAendern->setEnabled(false);
}

void TfrmMasterStruktur::FormFini() {
    if (!m_bSchonMal) return;
    m_bSchonMal = false;
    TfrbW260::FormFini();
    XLSuch.reset();
    if (TUserLogin* login = Login()) {
        login->PutInpValueI(kSection, "LetzterID", LastRecNr);
        login->PutInpValueI(kSection, "Breite1", m_pBreite->Breite());
        login->PutInpValueI(kSection, "Reiter1", m_ui->vqm_PageControl4->currentIndex() + 1);
    }
    WriteTreeState();
}

// The expanded nodes of the view that have children.
void TfrmMasterStruktur::WriteTreeState() {
    TW260* tree = Baum();
    // A tree that could not be read would write over the state of the last one shown.
    if (!tree || !m_bGeladen || m_pTreeModel->Tree() != tree) return;
    QTreeView* view = m_ui->VTree1;
    tree->WriteTreeState([&](const TNodeInfo& node) {
        const QModelIndex index = m_pTreeModel->IndexOf(&node);
        return index.isValid() && m_pTreeModel->rowCount(index) > 0 && view->isExpanded(index);
    });
}

void TfrmMasterStruktur::FillTree() {
    TW260* tree = Baum();
    QTreeView* view = m_ui->VTree1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    view->setUpdatesEnabled(false);
    m_pTreeModel->SetTree(tree);
    QModelIndex marked;
    if (tree) {
        for (int i = 0; i < tree->NodeCount(); ++i) {
            const TNodeInfo* node = tree->NodeAt(i);
            if (!node->Expanded && !node->Marked) continue;
            const QModelIndex index = m_pTreeModel->IndexOf(node);
            if (!index.isValid()) continue;
            if (node->Expanded) view->setExpanded(index, true);
            if (node->Marked) marked = index;
        }
    }
    view->setUpdatesEnabled(true);
    view->setFocus();
    if (marked.isValid()) {
        view->selectionModel()->setCurrentIndex(marked, QItemSelectionModel::ClearAndSelect);
        view->scrollTo(marked, QAbstractItemView::PositionAtCenter);
    }
    QApplication::restoreOverrideCursor();
}

void TfrmMasterStruktur::VTree1Change(const QModelIndex& current) {
    TNodeInfo* node = m_pTreeModel->NodeOf(current);
    if (!node || !node->m_oMSR || !DatW260Client) return;
    m_oAktNodeInfo = node;
    if (TW260* tree = Baum()) tree->MarkedNode = node->Code();
    m_iEbene = node->m_oMSR->MSR_Ebene();

    QPushButton* ebenen[] = {m_ui->btx1, m_ui->btx2, m_ui->btx3, m_ui->btx4, m_ui->btx5};
    for (int n = 1; n <= 5; ++n)
        ApplyBackground(ebenen[n - 1], n == m_iEbene ? DatW260Client->m_cAktiv : ButtonFaceBgr());

    const TColor farbe = LevelColor(m_iEbene);
    m_ui->vqm_EDT_MSE_Code1->SetVqmText(Q(node->Code()));
    m_ui->vqm_EDT_MSE_Text1->SetVqmText(Q(node->TextProEbene(m_iEbene)));
    Paint(m_ui->vqm_EDT_MSE_Code1, farbe);
    Paint(m_ui->vqm_EDT_MSE_Text1, farbe);
    DatW260Client->m_clAktColor = farbe;
    PaintGrid(m_ui->cxGrid1, farbe);
    PaintGrid(m_ui->cxGrid2, farbe);

    for (int n = 1; n <= 5; ++n) {
        auto* posten = findChild<Tvqm_EDT_*>(QString("vqm_EDT_Posten%1").arg(n));
        auto* text = findChild<Tvqm_EDT_*>(QString("vqm_EDT_Text%1").arg(n));
        auto* koa1 = findChild<Tvqm_EDT_*>(QString("vqm_EDT_KOA1%1").arg(n));
        auto* koa2 = findChild<Tvqm_EDT_*>(QString("vqm_EDT_KOA2%1").arg(n));
        const bool belegt = n <= m_iEbene;
        posten->SetVqmText(belegt ? Q(Part(node->Code(), n)) : QString());
        text->SetVqmText(belegt ? Q(node->TextProEbene(n)) : QString());
        koa1->SetVqmText(belegt ? QString::number(node->KostenartProEbene(n, 1)) : QString());
        koa2->SetVqmText(belegt ? QString::number(node->KostenartProEbene(n, 2)) : QString());
        for (TCustomVqm* c : std::initializer_list<TCustomVqm*>{posten, text, koa1, koa2})
            Paint(c, LevelColor(n));
    }
    const int k1 = node->m_oMSR->MSR_IX_Kostenart(), k2 = node->m_oMSR->MSR_IX_Kostenart2();
    m_ui->vqm_EDT_KOA1->SetVqmText(QString::number(k1));
    m_ui->vqm_EDT_KOA2->SetVqmText(QString::number(k2));
    m_ui->vqm_EDT_KOT1->SetVqmText(Q(CostTypeText(k1, false)));
    m_ui->vqm_EDT_KOT2->SetVqmText(Q(CostTypeText(k2, false)));
    ZeigeRegeln(node, 0);
}

void TfrmMasterStruktur::ZeigeEbenen(int n) {
    QTreeView* view = m_ui->VTree1;
    view->setUpdatesEnabled(false);
    // Depth d of the view holds the rules of level d + 1.
    if (n <= 1)
        view->collapseAll();
    else
        view->expandToDepth(n - 2);
    view->setUpdatesEnabled(true);
}

void TfrmMasterStruktur::btnExpandClick() {
    QTreeView* view = m_ui->VTree1;
    const QModelIndex current = view->currentIndex();
    view->setUpdatesEnabled(false);
    view->expandAll();
    view->setUpdatesEnabled(true);
    view->setFocus();
    if (current.isValid()) {
        view->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
        view->scrollTo(current);
    }
}

void TfrmMasterStruktur::btnCollapseClick() {
    QTreeView* view = m_ui->VTree1;
    const QModelIndex current = view->currentIndex();
    view->setUpdatesEnabled(false);
    view->collapseAll();
    view->setUpdatesEnabled(true);
    view->setFocus();
    // The focused node stays the selected one, also when it is inside a collapsed node now.
    if (current.isValid())
        view->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
}

void TfrmMasterStruktur::ZeigeSuchKnoepfe() {
    if (!Trim(m_ui->vqm_EDT_SuchBegriff->VqmText().toStdString()).empty()) {
        m_ui->btnSucheStarten->setEnabled(true);
        if (m_iLfdSuch > 0 && m_iLfdSuch < SuchTreffer()) m_ui->btnWeitersuchen->setEnabled(true);
    } else {
        m_ui->btnSucheStarten->setEnabled(false);
        m_ui->btnWeitersuchen->setEnabled(false);
        m_bSchonGesucht = false;
    }
}

void TfrmMasterStruktur::vqm_EDT_SuchBegriffChange() {
    ZeigeSuchKnoepfe();
}

void TfrmMasterStruktur::FocusTreeCentered() {
    QTreeView* view = m_ui->VTree1;
    view->setFocus();
    if (view->currentIndex().isValid())
        view->scrollTo(view->currentIndex(), QAbstractItemView::PositionAtCenter);
}

void TfrmMasterStruktur::btnSucheStartenClick() {
    TW260* tree = Baum();
    if (!tree || !XLSuch) return;
    m_iLfdSuch = 0;
    XLSuch->Clear();
    const std::string term = UpperCase(Trim(m_ui->vqm_EDT_SuchBegriff->VqmText().toStdString()));
    TCheckComboBox* ebenen = m_ui->cxCheckComboBox1;
    const bool alle = ebenen->CheckedCount() == 0;
    for (int i = 0; i < tree->NodeCount(); ++i) {
        const TNodeInfo* node = tree->NodeAt(i);
        if (!node->m_oMSR) continue;
        const int ebene = node->m_oMSR->MSR_Ebene();
        if (!alle && !(ebene >= 1 && ebene <= 5 && ebenen->Checked(ebene - 1))) continue;
        const std::string& text = node->m_oMSR->MSR_Text();
        if (UpperCase(Trim(text)).find(term) != std::string::npos || term == node->Code())
            XLSuch->AddKeyAndString(node->Code(), text);
    }
    if (XLSuch->Count() > 0) {
        m_iLfdSuch = 1;
        ShowHit(1);
    }
    ZeigeSuchKnoepfe();
    if (XLSuch->Count() > 0)
        FocusTreeCentered();
    else
        ShowWarningText("Suchbegriff nicht gefunden.", "Warnung");
}

void TfrmMasterStruktur::btnWeitersuchenClick() {
    ++m_iLfdSuch;
    ShowHit(m_iLfdSuch);
    ZeigeSuchKnoepfe();
    FocusTreeCentered();
}

// Hit k (from 1) becomes the selected node; the view opens its ancestors. Beyond the last hit
// nothing changes.
void TfrmMasterStruktur::ShowHit(int k) {
    if (!XLSuch || k < 1 || k > XLSuch->Count()) return;
    const QModelIndex index = m_pTreeModel->IndexOfCode(XLSuch->GetKeyByIndex(k - 1));
    if (!index.isValid()) return;
    QTreeView* view = m_ui->VTree1;
    view->scrollTo(index);
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void TfrmMasterStruktur::btnAktualisierenClick() {
    FormFini();
    FormInit();
}

void TfrmMasterStruktur::btnLoggerClick() {
    if (frmLogging) frmLogging->exec();
}

void TfrmMasterStruktur::btnDruckenClick() {
    if (frmDrucken) frmDrucken->exec();
}

void TfrmMasterStruktur::btnAusgabeXlsClick() {
    ReportAsXlsx("QEB91");
}
void TfrmMasterStruktur::btnPDFClick() {
    ReportAsPdf("QEB91");
}
void TfrmMasterStruktur::btnDruckRegelnClick() {
    ReportAsPdf("QEB94");
}

bool TfrmMasterStruktur::NodeIstKeineAusnahme(const std::string& sCode, int i5) const {
    const TW260Filter* filter = DatW260Client ? DatW260Client->m_oW260Filter.get() : nullptr;
    return filter ? filter->IsVisibleE5(sCode, i5) : true;
}

int TfrmMasterStruktur::EbeneVonCode(const std::string& sCode) {
    // Every part is a level, 0 as well: a rule of code 0 has its own level.
    return static_cast<int>(TW260::codeParts(sCode).size());
}

void TfrmMasterStruktur::EnableHochRunter(int iRow, int iCount) {
    m_ui->btnHoch->setEnabled(iRow > 0 && iRow < iCount);
    m_ui->btnRunter->setEnabled(iRow >= 0 && iRow + 1 < iCount);
}

void TfrmMasterStruktur::ZeigeRegeln(const TNodeInfo* oNode, int iLocateId) {
    TW260* tree = Baum();
    if (!oNode || !oNode->m_oMSR || !tree) return;
    const TVQRecord_TABLE_MSR_MasterRegeln& regel = *oNode->m_oMSR;
    // A plant element has no rules below it: its grids and the rule edits rest, while the
    // buttons that do not depend on the selection (reports, reload, log) stay at hand.
    const bool regeln = regel.MSR_Ebene() < kMaxEbene;
    m_ui->grpUnter->setVisible(regeln);
    m_ui->cxGrid1->setVisible(regeln);
    m_pKeineRegeln->setVisible(!regeln);
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->btnNeu, m_ui->btnLoeschen,
                                                      m_ui->btnHoch, m_ui->btnRunter})
        w->setVisible(regeln);
    if (!regeln) return;
    m_bStartup = true;
    TCxTabModel* source1 = nullptr;
    TCxTabModel* source2 = nullptr;
    ListenLeeren(source1, source2);
    const TW260Filter* filter = DatW260Client ? DatW260Client->m_oW260Filter.get() : nullptr;
    const int code3 = TextToInt(m_ui->vqm_EDT_Posten3->VqmText().toStdString(), 0);
    // The visibility filter hides plant elements only: the rules of the other levels are all
    // "untergeordnet" and visible, whatever their codes.
    const bool elemente = regel.MSR_Ebene() + 1 == kMaxEbene;
    int locate = -1;
    // Every rule of the group, in the tree's order, whatever its running number.
    for (const TVQRecord_TABLE_MSR_MasterRegeln* kind :
         tree->Geschwister(regel.MSR_Ebene() + 1, regel.MSR_MST_IX())) {
        if (kind->MSR_ID() == iLocateId && iLocateId != 0) locate = m_pMemData1->recordCount();
        for (report::MemTable* mem : {m_pMemData1.get(), m_pMemData2.get()}) {
            if (mem == m_pMemData2.get() && elemente &&
                !NodeIstKeineAusnahme(oNode->Code(), kind->MSR_MST_IX()))
                continue;
            mem->append();
            mem->setField("ID", kind->MSR_ID());
            mem->setField("Nr", kind->MSR_MST_IX());
            mem->setField("Text", kind->MSR_Text());
            mem->setField("Kostenart", kind->MSR_IX_Kostenart());
            mem->setField("Kostenart2", kind->MSR_IX_Kostenart2());
            mem->setField("Parent", kind->MSR_MST_IX_Parent());
            mem->setField("Lfd", kind->MSR_Lfd());
            if (mem == m_pMemData1.get()) {
                // A rule without a change date shows none.
                if (IsDateSet(kind->MSR_Standkorr()))
                    mem->setField("Stand", Variant::fromDateTime(kind->MSR_Standkorr()));
                mem->setField("Kuerzel", kind->MSR_KrzKorr());
                mem->setField("B3", !elemente || !filter ||
                                        filter->IsVisibleE5_E3(code3, kind->MSR_MST_IX_Parent(),
                                                               kind->MSR_MST_IX()));
            }
            mem->post();
        }
    }
    // The switch is offered for plant elements alone (on other levels it would write a filter
    // row that hides an unrelated element).
    source1->SetCheckEditable("B3", elemente);
    m_ui->cxGrid1->setColumnHidden(SpalteB3(), !elemente);
    const int rows = m_pMemData1->recordCount();
    m_ui->btnHoch->setEnabled(rows >= 2);
    m_ui->btnRunter->setEnabled(rows >= 2);
    m_ui->btnAendern->setEnabled(rows > 0);
    m_pMemData1->first();
    if (rows > 0) EnableHochRunter(0, rows);
    m_pMemData2->first();
    source1->EnableControls();
    source2->EnableControls();
    m_pCxTabVq1->SetCurrentTableRow(locate >= 0 ? locate : 0);
    m_pCxTabVq2->SetCurrentTableRow(0);
    m_bStartup = false;
    DataSource1DataChange();
}

int TfrmMasterStruktur::AktZeile() const {
    if (m_pMemData1->recordCount() == 0) return -1;
    const int row = m_pCxTabVq1->CurrentTableRow();
    return row >= 0 && row < m_pMemData1->recordCount() ? row : -1;
}

void TfrmMasterStruktur::DataSource1DataChange() {
    if (m_bStartup) return;
    const int row = AktZeile();
    const auto wert = [&](const char* field) {
        return row < 0 ? Variant() : m_pMemData1->valueAt(row, m_pMemData1->findField(field));
    };
    m_iNr = static_cast<int>(wert("Nr").asInteger());
    m_iId = static_cast<int>(wert("ID").asInteger());
    m_iLfd = static_cast<int>(wert("Lfd").asInteger());
    m_iParent = static_cast<int>(wert("Parent").asInteger());
    if (row >= 0) {
        EnableHochRunter(row, m_pMemData1->recordCount());
        m_ui->vqm_EDT_Nr->SetVqmText(QString::number(m_iNr));
        m_ui->vqm_EDT_Bezeichnung->SetVqmText(Q(wert("Text").asText()));
        m_ui->vqm_EDT_E1->SetVqmText(Q(wert("E1").asText()));
        m_ui->vqm_EDT_E2->SetVqmText(Q(wert("E2").asText()));
        m_ui->vqm_EDT_E3->SetVqmText(Q(wert("E3").asText()));
        m_ui->vqm_EDI_1->SetVqmValue(static_cast<int>(wert("Kostenart").asInteger()));
        m_ui->vqm_EDI_2->SetVqmValue(static_cast<int>(wert("Kostenart2").asInteger()));
        m_pVQM->VqmBeginReset(false);
    }
}

void TfrmMasterStruktur::SetNaviModus(bool bOn) {
    TfrbW260::SetNaviModus(bOn);
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->cxGrid1, m_ui->btnNeu, m_ui->btnAendern,
                                                      m_ui->btnDrucken, m_ui->btnDruckRegeln,
                                                      m_ui->PageControl1})
        w->setEnabled(bOn);
    // After a load that failed there is no rule to act on.
    if (!m_bGeladen) {
        m_ui->btnNeu->setEnabled(false);
        m_ui->btnAendern->setEnabled(false);
    }
}

void TfrmMasterStruktur::btnNeuClick() {
    // Without a selected node (an empty catalogue) the dialog reports the missing element.
    const std::string code = m_oAktNodeInfo ? m_oAktNodeInfo->Code() : std::string();
    if (!MasterTexteZuweisen(code)) return;
    ZeigeRegeln(m_oAktNodeInfo, 0);
    FormFini();
    FormInit();
}

TRegelStand TfrmMasterStruktur::RegelDerZeile(int iRow) const {
    const report::MemTable& mem = *m_pMemData1;
    const auto wert = [&](const char* field) {
        return static_cast<int>(mem.valueAt(iRow, mem.findField(field)).asInteger());
    };
    TRegelStand r;
    r.iId = wert("ID");
    r.iStruktur = m_oAktNodeInfo && m_oAktNodeInfo->m_oMSR
                      ? m_oAktNodeInfo->m_oMSR->MSR_Nr_Struktur()
                      : kStruktur;
    r.iEbene = EbeneVonCode(m_ui->vqm_EDT_MSE_Code1->VqmText().toStdString()) + 1;
    r.iCode = wert("Nr");
    r.iParent = wert("Parent");
    r.iLfd = wert("Lfd");
    r.sText = mem.valueAt(iRow, mem.findField("Text")).asText();
    // The change time and user the rule was loaded with name it apart from a rule another
    // planner made anew meanwhile under the same id.
    TW260* tree = Baum();
    if (const TVQRecord_TABLE_MSR_MasterRegeln* regel =
            tree ? tree->RuleForChange(r.iEbene, r.iParent, r.iId) : nullptr) {
        r.dStandkorr = regel->MSR_Standkorr();
        r.sKrzKorr = regel->MSR_KrzKorr();
    }
    return r;
}

void TfrmMasterStruktur::NeuLaden() {
    FormFini();
    FormInit();
}

void TfrmMasterStruktur::LoeschenUndSortieren() {
    TSQX* sqx = Sqx();
    const int row = AktZeile();
    // An empty grid has no rule to delete: nothing is asked, deleted or logged.
    if (!sqx || row < 0) return;
    if (!os::notifier().question("Warnung", "Wollen Sie wirklich, dass diese Regel gelöscht wird?",
                                 false))
        return;
    const TAenderungsErgebnis ergebnis = RegelLoeschen(*sqx, RegelDerZeile(row));
    MeldeAenderung(ergebnis);
    // After a delete, and where another user changed the rules, the form shows the database.
    if (ergebnis.Ok() || ergebnis.AnzeigeVeraltet()) NeuLaden();
}

void TfrmMasterStruktur::btnHochClick() {
    Bewegen(false);
}
void TfrmMasterStruktur::btnRunterClick() {
    Bewegen(true);
}

void TfrmMasterStruktur::Bewegen(bool bRunter) {
    TW260* tree = Baum();
    TSQX* sqx = Sqx();
    const int row = AktZeile();
    if (!tree || !sqx || row < 0 || !m_oAktNodeInfo || !m_oAktNodeInfo->m_oMSR) return;
    // The neighbour is the next rule of the group as the grid shows it; both go to the change
    // with their running numbers as loaded, which may differ by more than 1 or be equal.
    const int nachbarZeile = bRunter ? row + 1 : row - 1;
    if (nachbarZeile < 0 || nachbarZeile >= m_pMemData1->recordCount()) return;
    const TRegelStand regel = RegelDerZeile(row);
    const TRegelStand nachbar = RegelDerZeile(nachbarZeile);
    const TAenderungsErgebnis ergebnis = RegelVerschieben(*sqx, regel, nachbar);
    MeldeAenderung(ergebnis);
    if (ergebnis.AnzeigeVeraltet()) NeuLaden();
    if (!ergebnis.Ok()) return;
    const int ebene = m_iEbene + 1;
    const int parent = m_oAktNodeInfo->m_oMSR->MSR_MST_IX();
    TVQRecord_TABLE_MSR_MasterRegeln* bewegt = tree->RuleForChange(ebene, parent, regel.iId);
    TVQRecord_TABLE_MSR_MasterRegeln* anderer = tree->RuleForChange(ebene, parent, nachbar.iId);
    // A group numbered 1, 2, 3 ... has the two numbers swapped; where it had gaps or doubles the
    // change numbered the whole group anew, which is read back.
    bool lueckenlos = true;
    const int lfd = m_pMemData1->findField("Lfd");
    for (int r = 0; r < m_pMemData1->recordCount(); ++r)
        lueckenlos = lueckenlos && m_pMemData1->valueAt(r, lfd).asInteger() == r + 1;
    if (lueckenlos && bewegt && anderer) {
        bewegt->SetMSR_Lfd(nachbar.iLfd);
        anderer->SetMSR_Lfd(regel.iLfd);
        // Both carry the move's change time and user now.
        for (TVQRecord_TABLE_MSR_MasterRegeln* r : {bewegt, anderer}) {
            r->SetMSR_Standkorr(ergebnis.dStandkorr);
            r->SetMSR_KrzKorr(ergebnis.sKrzKorr);
        }
        tree->RekeyRules();
    } else {
        NeuLaden();
    }
    ZeigeRegeln(m_oAktNodeInfo, regel.iId);
}

void TfrmMasterStruktur::SichtbarChanged(int iFilterEbene, int iRow, bool bChecked) {
    TW260Filter* filter = DatW260Client ? DatW260Client->m_oW260Filter.get() : nullptr;
    if (!filter || iRow < 0 || iRow >= m_pMemData1->recordCount()) return;
    // The element as the row shows it: its code below its parent's code. An id may since name
    // another rule, and the element stands under every rule of that parent code.
    const TRegelStand regel = RegelDerZeile(iRow);
    if (regel.iEbene != kMaxEbene) return;
    Tvqm_EDT_* posten[] = {m_ui->vqm_EDT_Posten1, m_ui->vqm_EDT_Posten2, m_ui->vqm_EDT_Posten3};
    const int code =
        TextToInt(posten[std::clamp(iFilterEbene, 1, 3) - 1]->VqmText().toStdString(), 0);
    filter->SetFilterWert(regel.iParent, regel.iCode, code, bChecked ? 0 : 1);
    // The box said the display is reloaded: the tree too, whose elements follow the filter.
    if (filter->SchalterKonflikt()) {
        NeuLaden();
        return;
    }
    ZeigeRegeln(m_oAktNodeInfo, regel.iId);
}

void TfrmMasterStruktur::btnAendernClick() {
    m_pVQM->VqmBeginEdit(false, false);
    SetNaviModus(false);
}

void TfrmMasterStruktur::btnExitClick() {
    m_pVQM->VqmEndeEdit();
    SetNaviModus(true);
}

void TfrmMasterStruktur::vqm_PAB_1BtnSpeichernClick() {
    TSQX* sqx = Sqx();
    TW260* tree = Baum();
    const int row = AktZeile();
    if (!sqx || row < 0) return;
    const int k1 = m_ui->vqm_EDI_1->VqmValue(), k2 = m_ui->vqm_EDI_2->VqmValue();
    // The cost types the planner saw are those of the grid row.
    const auto alt = [&](const char* field) {
        const report::MemTable& mem = *m_pMemData1;
        return static_cast<int>(mem.valueAt(row, mem.findField(field)).asInteger());
    };
    const TAenderungsErgebnis ergebnis =
        KostenartenSpeichern(*sqx, RegelDerZeile(row), alt("Kostenart"), alt("Kostenart2"), k1, k2);
    MeldeAenderung(ergebnis);
    if (ergebnis.AnzeigeVeraltet()) {
        m_pVQM->VqmEndeEdit();
        SetNaviModus(true);
        NeuLaden();
        return;
    }
    if (!ergebnis.Ok()) return;
    if (TVQRecord_TABLE_MSR_MasterRegeln* regel =
            tree ? tree->RuleForChange(m_iEbene + 1, m_iParent, m_iId) : nullptr) {
        regel->SetMSR_IX_Kostenart(k1);
        regel->SetMSR_IX_Kostenart2(k2);
        regel->SetMSR_Standkorr(ergebnis.dStandkorr);
        regel->SetMSR_KrzKorr(ergebnis.sKrzKorr);
    }
    ZeigeRegeln(m_oAktNodeInfo, m_iId);
    m_pVQM->VqmEndeEdit();
    SetNaviModus(true);
}

}  // namespace vq
