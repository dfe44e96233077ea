// Builds a form with every field control, the button bar, the page control and the panels,
// and saves it as PNG in view mode, in edit mode and in edit mode after a few changes:
//   vq_ctls_gallery <folder>
// Run it on a real (or virtual) X display to see the controls as planners see them.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>

#include "TVQM_.h"
#include "Tvqm_CHB_.h"
#include "Tvqm_CHK_.h"
#include "Tvqm_CMB_.h"
#include "Tvqm_CMX_.h"
#include "Tvqm_CMZ_.h"
#include "Tvqm_EDC_.h"
#include "Tvqm_EDD_.h"
#include "Tvqm_EDI_.h"
#include "Tvqm_EDT_.h"
#include "Tvqm_LAB_.h"
#include "Tvqm_MEM_.h"
#include "Tvqm_PAB_.h"
#include "Tvqm_PAN_Bottom.h"
#include "Tvqm_PAN_Right.h"
#include "Tvqm_PageControl.h"
#include "Tvqm_RBN_.h"
#include "VqmFormComponents.h"
#include "controls_support.h"

using namespace vq;

namespace {

// Creates a T under parent and names it, which decides its column and kind. It sets the caption
// and a fixed label width of 130 so the fields line up, links the control to the shared TVQM_ and
// adds it to the layout.
template <class T>
T* field(QWidget* parent, QLayout* layout, TVQM_* vqm, const char* name, const char* caption) {
    auto* c = new T(parent);
    c->setObjectName(name);
    c->SetLabel_Caption(QString::fromUtf8(caption));
    c->SetLabel_Width(130);
    c->SetVQM(vqm);
    layout->addWidget(c);
    return c;
}

// processEvents lets pending layout and paint work finish before the grab. The result line names
// the file, and the return value tells whether the PNG was written.
bool save(QWidget* w, const QString& file) {
    QApplication::processEvents();
    const bool ok = w->grab().save(file);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.toUtf8().constData());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The first argument is the output folder, the current directory if none is given. mkpath
    // creates it with any missing parents.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(".");
    QDir().mkpath(out);

    QWidget form;
    form.setObjectName("frmFeldControls");
    form.setWindowTitle("Feld-Controls");
    VqmFormComponents::Attach(&form);
    auto* vqm = new TVQM_(&form);
    vqm->setObjectName("VQM1");
    vqm->SetVqmTableName("MSR_MasterRegeln");

    auto* outer = new QVBoxLayout(&form);
    auto* row = new QHBoxLayout;
    outer->addLayout(row, 1);
    auto* pages = new Tvqm_PageControl(&form);
    pages->setObjectName("vqm_PageControl1");
    row->addWidget(pages, 1);
    auto* page1 = new QWidget;
    auto* page2 = new QWidget;
    auto* page3 = new QWidget;
    pages->addTab(page1, "Stammdaten");
    pages->addTab(page2, "Kostenarten");
    // "&&" shows one literal ampersand in the tab title.
    pages->addTab(page3, "Hilfe && Einstellungen");

    auto* columns = new QHBoxLayout(page1);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);

    auto* lab = field<Tvqm_LAB_>(page1, left, vqm, "vqm_LAB_MSR_ID", "Regel-Nr.");
    lab->SetVqmText("3.12.4");
    auto* edt = field<Tvqm_EDT_>(page1, left, vqm, "vqm_EDT_MSR_Text", "Bezeichnung");
    edt->SetVqmZwang(true);
    edt->SetVqmText(QString::fromUtf8("Lüftungsanlage Büro Süd"));
    auto* kurz = field<Tvqm_EDT_>(page1, left, vqm, "vqm_EDT_MSR_Kurz", "Kurzbezeichnung");
    kurz->SetVqmText(QString::fromUtf8("Lüftung"));
    kurz->SetAuswahl_Visible(true);
    auto* edi = field<Tvqm_EDI_>(page1, left, vqm, "vqm_EDI_MSR_Menge", "Stückzahl");
    edi->SetVqmValue(12);
    auto* edc = field<Tvqm_EDC_>(page1, left, vqm, "vqm_EDC_MSR_Betrag", "Einheitspreis");
    edc->SetEinheit_Caption("EUR");
    edc->SetVqmValue(1234.56);
    auto* leer = field<Tvqm_EDC_>(page1, left, vqm, "vqm_EDC_MSR_Zuschlag", "Zuschlag");
    leer->SetEinheit_Caption("EUR");
    leer->SetVqmText("");
    auto* edd = field<Tvqm_EDD_>(page1, left, vqm, "vqm_EDD_MSR_Standkorr", "Geändert am");
    // The date is set as text and then as value, and VqmExecute_ValToOrg takes the current value
    // as the field's original.
    edd->SetVqmText("20261213143000");
    edd->SetVqmValue(vqtest::dt(2026, 12, 13, 14, 30, 0));
    edd->VqmExecute_ValToOrg();
    auto* gueltig = field<Tvqm_EDD_>(page1, left, vqm, "vqm_EDD_MSR_Gueltig", "Gültig bis");
    gueltig->SetVqmFieldWidth2(0);
    gueltig->SetVqmText("");
    auto* aus = field<Tvqm_EDT_>(page1, left, vqm, "vqm_EDT_MSR_KrzKorr", "Bearbeiter");
    aus->SetVqmAusgabeFeld(true);
    aus->SetVqmText("MM");
    auto* mem = field<Tvqm_MEM_>(page1, left, vqm, "vqm_MEM_MSR_Memo", "Standardtext");
    mem->SetLabel_Pos(lpTop);
    mem->SetLabel_Height(16);
    mem->SetVqmText(QString::fromUtf8(
        "Lieferung und Montage einer Lüftungsanlage\r\nmit Wärmerückgewinnung, einschließlich "
        "Regelung."));
    mem->setMinimumHeight(90);

    auto* chk = field<Tvqm_CHK_>(page1, right, vqm, "vqm_CHK_MSR_Aktiv", "Aktiv");
    chk->SetVqmText("1");
    auto* chb = field<Tvqm_CHB_>(page1, right, vqm, "vqm_CHB_MSR_Druck", "Im Bericht drucken");
    chb->SetVqmText("0");
    auto* cmb = field<Tvqm_CMB_>(page1, right, vqm, "vqm_CMB_MSR_Einheit", "Einheit");
    for (auto [code, text] : {std::pair{"1", "Stück"}, {"2", "Meter"}, {"3", "Quadratmeter"}})
        cmb->VqmAddToList(code, QString::fromUtf8(text));
    // Code indices are 1-based, so 2 selects "Meter" once LoadedAll runs.
    cmb->SetVqmCodeIndex(2);
    auto* cmx = field<Tvqm_CMX_>(page1, right, vqm, "vqm_CMX_MSR_Kostenart", "Kostenart");
    for (auto [code, text] : {std::pair{"10", "Material"}, {"20", "Lohn"}, {"30", "Gerät"}})
        cmx->VqmAddToList(code, QString::fromUtf8(text));
    cmx->SetVqmCodeIndex(1);
    auto* cmz = field<Tvqm_CMZ_>(page1, right, vqm, "vqm_CMZ_MSR_Gewerk", "Gewerk");
    for (auto [code, text] : {std::pair{"1", "Heizung"}, {"2", "Lüftung"}, {"3", "Sanitär"}})
        cmz->VqmAddToList(code, QString::fromUtf8(text));
    cmz->SetVqmCodeIndex(2);
    auto* rbn = field<Tvqm_RBN_>(page1, right, vqm, "vqm_RBN_MSR_Ebene", "Ebene");
    for (auto [code, text] :
         {std::pair{"1", "Anlagenart"}, {"2", "Anlagenteil"}, {"3", "Anlagenelement"}})
        rbn->VqmAddToList(code, QString::fromUtf8(text));
    rbn->SetVqmCodeIndex(3);
    auto* knopf = field<Tvqm_EDT_>(page1, right, vqm, "vqm_EDT_MSR_Norm", "Norm");
    knopf->SetLabel_Button(true);
    knopf->SetVqmText("DIN 276");
    right->addStretch(1);

    auto* panRight = new Tvqm_PAN_Right(&form);
    auto* panLayout = new QVBoxLayout(panRight);
    auto* pab = new Tvqm_PAB_(panRight);
    pab->setObjectName("vqm_PAB_1");
    pab->SetVQM(vqm);
    // The button bar and the TVQM_ are linked both ways, so clicking the bar's change button below
    // can put the linked controls into edit mode.
    vqm->SetVqmPAB(pab);
    panLayout->addWidget(pab);
    panLayout->addStretch(1);
    row->addWidget(panRight);
    auto* panBottom = new Tvqm_PAN_Bottom(&form);
    auto* bottomLayout = new QHBoxLayout(panBottom);
    bottomLayout->setContentsMargins(6, 2, 6, 2);
    auto* status = new QLabel(QString::fromUtf8("Ansicht"), panBottom);
    bottomLayout->addWidget(status);
    outer->addWidget(panBottom);

    // LoadedAll runs after every control has its entries and code index.
    VqmFormComponents::Attach(&form)->LoadedAll();
    form.resize(980, 560);
    form.show();
    QApplication::processEvents();

    // Three pictures are saved: view mode, edit mode after the click, and edit mode after four
    // changes.
    bool ok = save(&form, out + "/controls-view.png");

    QTest::mouseClick(pab->BtnAendern(), Qt::LeftButton);
    status->setText("Bearbeiten");
    // save is called before "&& ok", so each picture is still written after an earlier one failed.
    ok = save(&form, out + "/controls-edit.png") && ok;

    edt->Editor()->setText(QString::fromUtf8("Lüftungsanlage Büro Nord"));
    edi->SetVqmValue(14);
    chk->SetVqmValue(false);
    cmx->Combo()->setCurrentIndex(2);
    status->setText(QString::fromUtf8("Bearbeiten, geändert"));
    ok = save(&form, out + "/controls-changed.png") && ok;
    // The exit code is 0 only when all three pictures were saved.
    return ok ? 0 : 1;
}
