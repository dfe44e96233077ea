// Benchmark of the master-structure form (not a test): on the catalogue of about 100,000 rules
// that bench_planning generates, each in a child process of its own (offscreen platform), all by
// turns, the processor and elapsed time of
//   - opening the form: the tree built from the database and shown (FormInit, first paint),
//   - "++": every node expanded and the tree painted,
//   - a search over all levels for a word in every rule's text (every rule a hit),
//   - a search over all levels for one rule's text (one hit),
//   - "&Aktualisieren" with the whole tree expanded (state file written, tree built again and
//     shown with every node expanded),
// each beside the baseline measured in the same run: the planning layer's load of the
// master-rule tree (TW260::Execute) on the same database, without any view.
//
//   bench_masterstruktur [<rules in thousands, default 100>] [<runs, default 3>]
#include <unistd.h>

#include <QApplication>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Tvqm_EDT_.h"
#include "bench_catalogue.h"
#include "bench_support.h"
#include "cmod_Ini.h"
#include "dat_W260Client.h"
#include "frm_MasterStruktur.h"
#include "mdl_W260Tree.h"
#include "notifier.h"
#include "pas_VqTreeMSR.h"
#include "pas_W260_Filter.h"
#include "ui_frm_MasterStruktur.h"

namespace {

// Message boxes of the form ("Suchbegriff nicht gefunden.") would stop a run: counted instead.
class Silent : public os::Notifier {
public:
    void warning(const std::string&, const std::string&) override { ++boxes; }
    void error(const std::string&, const std::string&) override { ++boxes; }
    void information(const std::string&, const std::string&) override { ++boxes; }
    bool question(const std::string&, const std::string&, bool d) override { return d; }
    int boxes = 0;
};

void Paint(QWidget& w) {
    QApplication::processEvents();
    w.repaint();
    QApplication::processEvents();
}

int child(const std::string& what, const std::string& dir) {
    int argc = 1;
    char name[] = "bench_masterstruktur";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    Silent silent;
    os::setNotifier(&silent);
    // Every run starts without a tree-state file.
    std::filesystem::remove(dir + "temp/bench_masterstruktur.im1");
    vq::TComponent owner(nullptr);
    auto* dat = new vq::TDatW260Client(&owner, dir + "W260Client.uli");
    if (dat->Abbruch()) return 1;

    if (what == "tree") {
        const bench::Clock start;
        vq::TW260 tree;
        tree.SQX = dat->SQX1;
        tree.m_oW260Filter = dat->m_oW260Filter.get();
        tree.MaxEbene = 5;
        tree.StrukturNr = 1;
        if (!tree.Execute().empty()) return 1;
        start.report();
        std::printf("%d nodes\n", tree.NodeCount());
        return 0;
    }

    vq::TfrmMasterStruktur form;
    form.resize(1200, 800);
    bench::Clock start;
    form.show();
    Paint(form);
    if (what == "open") {
        start.report();
        std::printf("%d nodes\n", dat->m_oMasterTree->NodeCount());
        return 0;
    }
    QTreeView* view = form.ui()->VTree1;
    if (what == "expand" || what == "refresh") {
        start.restart();
        form.btnExpandClick();
        Paint(form);
        if (what == "refresh") {
            start.restart();
            form.btnAktualisierenClick();
            Paint(form);
        }
        start.report();
        int expanded = 0;
        form.TreeModel()->ForEachIndex([&](const QModelIndex& i) {
            expanded += view->isExpanded(i);
            return true;
        });
        std::printf("%d nodes expanded\n", expanded);
        return 0;
    }
    if (what == "search-all" || what == "search-one") {
        const char* term = what == "search-all" ? "größe" : "Regel 99999 für";
        form.ui()->vqm_EDT_SuchBegriff->SetVqmText(QString::fromUtf8(term));
        start.restart();
        form.btnSucheStartenClick();
        Paint(form);
        start.report();
        std::printf("%d hits, %d boxes\n", form.SuchTreffer(), silent.boxes);
        return 0;
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return child(argv[2], argv[3]);
    const int thousands = argc > 1 ? std::atoi(argv[1]) : 100;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_masterstruktur_" +
                            std::to_string(getpid()) + "/";
    std::filesystem::create_directories(dir + "temp");
    const std::string file = dir + "planung.db";
    const auto start = std::chrono::steady_clock::now();
    const int rules = bench::generateCatalogue(file, thousands);
    if (rules < 0) return 1;
    {
        vq::TCryIniFile ini(dir + "W260Client.uli", vq::cymBlowfish, 1);
        ini.WriteString("USERLOGIN", "DBTYPE", "ADOMDB");
        ini.WriteString("USERLOGIN", "DBDATABASEFILE", file);
        ini.WriteString("USERLOGIN", "DIRTEMP", dir + "temp/");
    }
    std::printf(
        "generated %d rules in %.2f s; medians of %d runs by turns, each in a child "
        "process\n",
        rules, bench::secondsSince(start), runs);
    const std::string program = bench::ownProgram();
    if (program.empty()) return 1;

    // The baseline and every figure by turns, so that the machine's load falls on all alike.
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"open the form (tree built and shown)", "open"},
        {"\"++\": expand every node", "expand"},
        {"search all levels, every rule a hit", "search-all"},
        {"search all levels, one hit", "search-one"},
        {"\"&Aktualisieren\", every node expanded", "refresh"}};
    std::vector<std::vector<std::string>> programs = {{program, "--child", "tree", dir}};
    for (const auto& [what, child] : rows) programs.push_back({program, "--child", child, dir});
    const std::vector<bench::Figure> figures = bench::runByTurns(programs, runs);
    int rc = 0;
    if (!bench::allRan(figures)) {
        std::fprintf(stderr, "bench_masterstruktur: a child failed\n");
        rc = 1;
    } else {
        bench::printHeader();
        for (size_t i = 0; i < rows.size(); ++i) {
            bench::printRow(rows[i].first, figures[i + 1], "master-rule tree load, no view",
                            figures[0]);
            std::printf("    %s", bench::withoutSeconds(figures[i + 1].output).c_str());
        }
    }
    std::filesystem::remove_all(dir);
    return rc;
}
