// Benchmark of the project-structure form (not a test), on the catalogue of about 100,000 rules
// that bench_planning generates, with 10,000 project rows on plant elements spread over the
// whole catalogue. Each figure is measured in a child process of its own (the form in the test
// process's way: offscreen, the data module on a login file) and printed beside a baseline
// measured in the same run:
//   - opening the form (the master-rule tree built, project rows loaded, pictures and sums set,
//     the tree view filled and painted), beside building the master-rule tree alone;
//   - saving one amount through the form's buttons (the row written, the sums and pictures of
//     its ancestors refreshed and repainted), beside the bare UPDATE of that row through the
//     database component; the median of 25 saves;
//   - adding an element with its amount and removing it again (rows written with their log
//     rows, the project rows reloaded after each), beside a bare INSERT and DELETE of a row;
//   - "++" (every element opened), the short form and the long form again, beside a plain tree
//     view over the same tree model opened completely.
//
//   bench_projekt [<runs, default 3>] [<work folder>]   (default: a new folder, removed after)
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "NullableCurrencyEdit.h"
#include "TComponent.h"
#include "Tvqm_EDC_.h"
#include "bench_catalogue.h"
#include "bench_support.h"
#include "cmod_Ini.h"
#include "cprg_VQ_SQX.h"
#include "dat_W260Client.h"
#include "frm_ProjektStruktur.h"
#include "mdl_W260Tree.h"
#include "pas_VqTreeMSR.h"
#include "pas_W260_Filter.h"
#include "pas_W260_Psr.h"
#include "ui_frm_ProjektStruktur.h"

namespace {

constexpr int kProjektZeilen = 10000;
constexpr int kSpeichern = 25;

// The code of the n-th of 99,000 plant elements as bench_catalogue numbers them: 9 plant types
// of 10 areas of 11 parts, one part group per part (same code as its part), 100 elements each.
std::string ElementCode(int index) {
    const int group = index / 100, element = index % 100 + 1;
    const int part = group + 1, area = group / 11 + 1, type = (area - 1) / 10 + 1;
    return std::to_string(type) + "." + std::to_string(area) + "." + std::to_string(part) + "." +
           std::to_string(part) + "." + std::to_string(element);
}

bool AddProjectRows(const std::string& file) {
    vq::TSQX* sqx = bench::openDatabase(file);
    if (!sqx) return false;
    std::string script;
    for (int n = 0; n < kProjektZeilen; ++n)
        script +=
            "INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag,PSR_KrzKorr) VALUES (" +
            std::to_string(n + 1) + ",'" + ElementCode(n * 99000 / kProjektZeilen) + "'," +
            std::to_string(100 + n % 900) + ".5,'W260');";
    sqldrv::Connection* db = sqx->Connection();
    db->beginTransaction();
    const bool ok = db->executeScript(script).empty();
    db->commit();
    sqx->Fini();
    bench::g_owner.reset();
    return ok;
}

void WriteLogin(const std::string& dir, const std::string& file) {
    std::filesystem::create_directories(dir + "temp");
    vq::TCryIniFile ini(dir + "W260Client.uli", vq::cymBlowfish, 1);
    ini.WriteString("USERLOGIN", "DBTYPE", "ADOMDB");
    ini.WriteString("USERLOGIN", "DBDATABASEFILE", file);
    ini.WriteString("USERLOGIN", "DIRTEMP", dir + "temp/");
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The children: each prints the processor time of its inner work.
// The master-rule tree of the project structure, as the project-structure form loads it.
bool LoadTree(vq::TW260& tree, const vq::TDatW260Client& dat) {
    tree.SetProjektStruktur(true);
    tree.m_oW260Filter = dat.m_oW260Filter.get();
    tree.SQX = dat.SQX1;
    tree.MaxEbene = 5;
    tree.StrukturNr = 1;
    return tree.Execute().empty();
}

int Child(const std::string& what, const std::string& dir) {
    int argc = 1;
    char name[] = "bench_projekt";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    vq::TComponent owner(nullptr);
    auto* dat = new vq::TDatW260Client(&owner, dir + "W260Client.uli");
    if (dat->Abbruch()) return 1;

    if (what == "viewexpand") {
        // The master-rule tree in a plain tree view over the tree model, opened completely.
        vq::TW260 tree;
        if (!LoadTree(tree, *dat)) return 1;
        vq::TW260TreeModel model;
        model.SetTree(&tree);
        QTreeView view;
        view.setUniformRowHeights(true);
        view.setModel(&model);
        view.resize(600, 700);
        view.show();
        QApplication::processEvents();
        const bench::Clock start;
        view.expandAll();
        view.repaint();
        start.report();
        std::printf("%d nodes\n", tree.NodeCount());
        return 0;
    }
    if (what == "tree") {
        const bench::Clock start;
        vq::TW260 tree;
        if (!LoadTree(tree, *dat)) return 1;
        start.report();
        std::printf("%d nodes\n", tree.NodeCount());
        return 0;
    }

    const bench::Clock start;
    vq::TfrmProjektStruktur form;
    form.resize(1200, 760);
    form.show();
    form.FormInit();
    QApplication::processEvents();
    form.repaint();
    if (what == "open") {
        start.report();
        std::printf("%d nodes, %d project rows, sum %s\n", form.Tree()->NodeCount(),
                    form.Psr()->Count(), form.Psr()->BetragSumme().Text().c_str());
        return 0;
    }

    if (what == "expand") {
        const bench::Clock t;
        QTest::mouseClick(form.ui()->Button5, Qt::LeftButton);  // "++"
        form.repaint();
        const double all = t.cpu();
        QTest::mouseClick(form.ui()->btnKurzform, Qt::LeftButton);
        form.repaint();
        const double kurz = t.cpu() - all;
        QTest::mouseClick(form.ui()->btnKurzform, Qt::LeftButton);
        form.repaint();
        t.report();
        std::printf("processor time: \"++\" %.3f s, short form %.3f s, long form again %.3f s\n",
                    all, kurz, t.cpu() - all - kurz);
        return 0;
    }
    // One element in the middle of the project, shown and selected.
    const std::string code = ElementCode(kProjektZeilen / 2 * 99000 / kProjektZeilen);
    QTreeView* view = form.ui()->VTree1;
    const QModelIndex index = form.ViewIndexOfCode(code);
    if (!index.isValid()) return 1;
    view->scrollTo(index);
    view->setCurrentIndex(index);
    const int id = form.AktNode() ? form.AktNode()->PSR_ID() : 0;
    if (id <= 0) return 1;
    // A free element beside it (its ancestors collect rows, none has one of its own).
    const std::string frei = ElementCode(kProjektZeilen / 2 * 99000 / kProjektZeilen + 1);
    const QModelIndex freiIndex = form.ViewIndexOfCode(frei);
    if (!freiIndex.isValid() || form.Tree()->GetNodeInfo(frei)->NrIcon() != 0) return 1;
    // Each round's processor and elapsed time, the same round's work on both clocks.
    std::vector<double> times, walls;
    bench::Clock t;
    const auto took = [&] {
        times.push_back(t.cpu());
        walls.push_back(t.wall());
    };
    for (int round = 0; round < kSpeichern; ++round) {
        const std::string amount = std::to_string(1000 + round);
        if (what == "save") {
            QTest::mouseClick(form.ui()->btnAendern, Qt::LeftButton);
            form.ui()->vqm_EDC_1->Editor()->setText(QString::fromStdString(amount));
            t.restart();
            QTest::mouseClick(form.ui()->btnspeichern, Qt::LeftButton);
            view->repaint();
            took();
            if (form.Psr()->GetPsrCodeByIndex(form.Psr()->IndexOf(code))->Betrag() != 1000 + round)
                return 1;
        } else if (what == "update") {
            t.restart();
            if (!dat->SQX1
                     ->Execute("UPDATE PSR_ProjektStruktur SET PSR_Betrag=" + amount +
                               " WHERE PSR_ID=" + std::to_string(id))
                     .empty())
                return 1;
            took();
        } else if (what == "addremove") {
            view->setCurrentIndex(freiIndex);
            t.restart();
            QTest::mouseClick(form.ui()->btnAktivieren, Qt::LeftButton);
            form.ui()->vqm_EDC_1->Editor()->setText(QString::fromStdString(amount));
            QTest::mouseClick(form.ui()->btnspeichern, Qt::LeftButton);
            view->repaint();
            if (form.Tree()->GetNodeInfo(frei)->NrIcon() != 2) return 1;
            QTest::mouseClick(form.ui()->btnAktivieren, Qt::LeftButton);  // "&Löschen", asked
            view->repaint();
            took();
            if (form.Tree()->GetNodeInfo(frei)->NrIcon() != 0) return 1;
        } else {
            t.restart();
            if (!dat->SQX1
                     ->Execute("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) "
                               "VALUES (999999,'" +
                               frei + "'," + amount + ")")
                     .empty() ||
                !dat->SQX1->Execute("DELETE FROM PSR_ProjektStruktur WHERE PSR_ID=999999").empty())
                return 1;
            took();
        }
    }
    bench::reportSeconds(Median(times), Median(walls));
    if (what == "save" || what == "update")
        std::printf("element %s, row %d, median of %d\n", code.c_str(), id, kSpeichern);
    else
        std::printf("element %s, median of %d\n", frei.c_str(), kSpeichern);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return Child(argv[2], argv[3]);

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = argc > 2 ? std::string(argv[2])
                               : std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_projekt_" +
                                     std::to_string(getpid());
    if (dir.back() != '/') dir += '/';
    std::filesystem::create_directories(dir);
    const std::string file = dir + "planung100k.db";
    const auto start = std::chrono::steady_clock::now();
    const int rules = bench::generateCatalogue(file, 100);
    if (rules < 0 || !AddProjectRows(file)) return 1;
    WriteLogin(dir, file);
    std::printf(
        "generated %d rules and %d project rows in %.2f s; medians of %d runs by turns, "
        "each in a child process\n",
        rules, kProjektZeilen, bench::secondsSince(start), runs);

    const std::string program = bench::ownProgram();
    if (program.empty()) return 1;
    bench::printHeader();
    int rc = 0;
    // The figure and its baseline by turns.
    auto pair = [&](const char* what, const char* mine, const char* base, const char* baseName) {
        const std::vector<bench::Figure> both = bench::runByTurns(
            {{program, "--child", mine, dir}, {program, "--child", base, dir}}, runs);
        const bench::Figure &f = both[0], &b = both[1];
        if (f.exitCode != 0 || b.exitCode != 0) {
            std::fprintf(stderr, "bench_projekt: a child failed\n");
            rc = 1;
            return;
        }
        bench::printRow(what, f, baseName, b);
        std::printf("    %s", bench::withoutSeconds(f.output).c_str());
    };
    pair("open the project-structure form", "open", "tree", "master-rule tree alone");
    pair("save one amount, ancestors refreshed", "save", "update", "bare UPDATE of the row");
    pair("add an element with its amount, remove it", "addremove", "insertdelete",
         "bare INSERT and DELETE of a row");
    pair("\"++\", short form and long form again", "expand", "viewexpand",
         "plain tree view: expand all");
    if (argc <= 2) std::filesystem::remove_all(dir);
    return rc;
}
