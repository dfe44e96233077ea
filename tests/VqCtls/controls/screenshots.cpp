// Renders the controls' windows to PNG files for the documentation (docs/screenshots): a grid
// with its pop-up menu open, and the report response dialog with a database error and its
// details. Run under a display (Xvfb):
//   xvfb-run -s "-screen 0 1024x768x24" screenshots_vq_ctls <folder>
// Not a test: it prints the files it wrote.
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <string>

#include "CxTabModel.h"
#include "cprg_VQ_CxTab.h"
#include "cprg_VQ_Rpc_Client.h"
#include "frm_VqMeldung.h"
#include "mem_table.h"
#include "pas_ParamRpc.h"

namespace {

void settle() {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

// The screen area of a window and what lies on it (menus are windows of their own).
bool shoot(const QRect& area, const std::string& file) {
    settle();
    QPixmap p = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(),
                                                              area.height());
    const bool ok = p.save(QString::fromStdString(file), "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.c_str());
    return ok;
}

bool shootGrid(const std::string& dir) {
    report::MemTable table;
    table.addField("Nr", vq::TFieldType::ftInteger);
    table.addField("B3", vq::TFieldType::ftBoolean);
    table.addField("Text", vq::TFieldType::ftString, 80);
    table.addField("Stand", vq::TFieldType::ftDateTime);
    table.addField("Kuerzel", vq::TFieldType::ftString, 20);
    table.open();
    const char* texts[] = {"Baugrube mit Verbau",       "Gründung, Flachgründung",
                           "Außenwände tragend",        "Innenwände nichttragend",
                           "Dächer, Dachbeläge",        "Wärmeversorgungsanlagen",
                           "Lufttechnische Anlagen",    "Starkstromanlagen",
                           "Förderanlagen, Aufzüge",    "Außenanlagen <Gelände & Wege>"};
    for (int i = 0; i < 10; ++i) {
        table.append();
        table.setField(0, i + 1);
        table.setField(1, i % 3 != 1);
        table.setField(2, texts[i]);
        table.setField(3, vq::Variant::fromDateTime(45270.0 + i * 3.25));
        table.setField(4, i % 2 ? "MKL" : "ABE");
    }
    table.post();

    QWidget form;
    form.setObjectName("frmMasterStruktur");
    form.setWindowTitle("Regeln bearbeiten");
    auto* layout = new QVBoxLayout(&form);
    auto* grid = new QTableView(&form);
    grid->setObjectName("cxGrid1");
    layout->addWidget(grid);
    vq::TComponent owner(nullptr);
    auto* binder = new vq::TCxTabVq(&owner);
    binder->SetMemData(&table);
    binder->SetCxGrid(grid);
    vq::TCxTabModel* model = binder->DataSource();
    model->SetColumnCaption("B3", "sichtbar?");
    model->SetColumnCaption("Text", "Bezeichnung des Elementes");
    model->SetColumnCaption("Kuerzel", "Kürzel");
    grid->horizontalHeader()->resizeSection(0, 50);
    grid->horizontalHeader()->resizeSection(1, 70);
    grid->horizontalHeader()->resizeSection(2, 250);
    grid->horizontalHeader()->resizeSection(3, 150);
    grid->sortByColumn(2, Qt::AscendingOrder);
    grid->selectRow(2);
    form.setGeometry(0, 0, 660, 340);
    form.show();
    settle();
    binder->CxGridPopup(QPoint(260, 90));
    return shoot(QRect(0, 0, 660, 340), dir + "/grid_popup_menu.png");
}

bool shootMeldung(const std::string& dir) {
    vq::TComponent owner(nullptr);
    auto* rpc = new vq::TRpcClient(&owner);
    vq::TParamRpc* doc = rpc->ParamRpc();
    // The answer of a report server whose database server cannot be reached, as it writes it.
    doc->Pr_Response()->SetRc_Text(vq::TextMitDetails(vq::MeldungFuerBenutzer(
        "APPLOG;20261214101010;/opt/w260/bin/W260Repo;1.0.0.0;14.12.2026 10:10:10;PC01;"
        "dede_VQ_SQX_MYSQL;TSQY_MYSQL.DatabaseInit;Can't connect to server on '127.0.0.1' "
        "(111);")));
    doc->Pr_Response()->SetRc_Time(46369.43541);
    doc->Pr_Methode()->SetRm_Methode("QEB94");
    doc->Pr_Methode()->SetRm_ReportName("QEB94");
    doc->Pr_Methode()->SetRm_ViewerModus("VIEWER");
    doc->Pr_Filter()->SetRf_Filter("Ebene 3: Bauwerk – Baukonstruktionen");
    doc->Pr_Filter()->SetRf_DatumAnf(46023.0);
    vq::TfrmVqMeldung dlg;
    dlg.SetRpcClient(rpc);
    dlg.move(0, 0);
    dlg.show();
    settle();
    // With its details opened, as whoever looks into the failure sees it.
    dlg.ZeigeDetails(true);
    settle();
    const QRect area = dlg.frameGeometry();
    return shoot(QRect(0, 0, area.width(), area.height()), dir + "/report_response_dialog.png");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::string dir = argc > 1 ? argv[1] : ".";
    bool ok = shootGrid(dir);
    ok = shootMeldung(dir) && ok;
    return ok ? 0 : 1;
}
