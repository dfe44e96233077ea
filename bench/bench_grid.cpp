// Benchmark of the grid binder's data source (not a test): a grid of 100,000 rows is filled,
// opened, sorted by a text column and scrolled to its end. The reference is what a Qt developer
// would write for the same grid: the same values in a vector of rows behind a minimal table
// model of their own (display texts, check boxes, sorting by a column). Both sides include
// filling their data. Each side runs in a child process of its own, the two by turns; the
// figures are the medians of the runs (processor time), peak memory is each child's own.
//
//   bench_grid [<runs, default 5>] [<rows, default 100000>]
//
// Runs without a display (QT_QPA_PLATFORM=offscreen is set when no platform is chosen).
#include <QAbstractTableModel>
#include <QApplication>
#include <QLocale>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "CxTabModel.h"
#include "DateTime.h"
#include "bench_support.h"
#include "cprg_VQ_CxTab.h"
#include "mem_table.h"

namespace {

std::string text(int i) {
    // Texts in a scattered order, so that sorting has work to do.
    const unsigned v = static_cast<unsigned>(i) * 2654435761u;
    return "Element " + std::to_string(v % 1000003) + " Ä";
}

// The values of row i, the same on both sides.
int nrOf(int i) {
    return (i * 7) % 1000;
}
double betragOf(int i) {
    return i * 1.25;
}
double standOf(int i) {
    return 45000.0 + i % 3000;
}

// --- the grid binder ---------------------------------------------------------------------------

void fillTable(report::MemTable& t, int rows) {
    t.addField("ID", vq::TFieldType::ftInteger);
    t.addField("Nr", vq::TFieldType::ftInteger);
    t.addField("Text", vq::TFieldType::ftString, 80);
    t.addField("Betrag", vq::TFieldType::ftFloat);
    t.addField("Stand", vq::TFieldType::ftDateTime);
    t.addField("B3", vq::TFieldType::ftBoolean);
    t.open();
    for (int i = 0; i < rows; ++i) {
        t.append();
        t.setField(0, i + 1);
        t.setField(1, nrOf(i));
        t.setField(2, text(i));
        t.setField(3, betragOf(i));
        t.setField(4, vq::Variant::fromDateTime(standOf(i)));
        t.setField(5, i % 2 == 0);
    }
    t.post();
}

// --- the reference: a vector of rows and a minimal table model -------------------------------

struct Row {
    int id = 0, nr = 0;
    QString text;
    double betrag = 0, stand = 0;
    bool b3 = false;
};

class RowModel : public QAbstractTableModel {
public:
    std::vector<Row> rows;

    int rowCount(const QModelIndex& p = {}) const override {
        return p.isValid() ? 0 : static_cast<int>(rows.size());
    }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 6; }
    QVariant data(const QModelIndex& index, int role) const override {
        const Row& r = rows[static_cast<size_t>(index.row())];
        if (role == Qt::CheckStateRole && index.column() == 5)
            return r.b3 ? Qt::Checked : Qt::Unchecked;
        if (role != Qt::DisplayRole) return {};
        switch (index.column()) {
            case 0:
                return QString::number(r.id);
            case 1:
                return QString::number(r.nr);
            case 2:
                return r.text;
            case 3:
                return m_German.toString(r.betrag, 'f', 2);
            case 4:
                return QString::fromStdString(vq::FormatDateTime("dd.mm.yyyy hh:nn:ss", r.stand));
            default:
                return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
        static const char* names[] = {"ID", "Nr", "Text", "Betrag", "Stand", "B3"};
        return QString::fromLatin1(names[section]);
    }
    void sort(int column, Qt::SortOrder order) override {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const auto less = [column](const Row& a, const Row& b) {
            switch (column) {
                case 0:
                    return a.id < b.id;
                case 1:
                    return a.nr < b.nr;
                case 2:
                    return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
                case 3:
                    return a.betrag < b.betrag;
                case 4:
                    return a.stand < b.stand;
                default:
                    return a.b3 < b.b3;
            }
        };
        if (order == Qt::AscendingOrder)
            std::stable_sort(rows.begin(), rows.end(), less);
        else
            std::stable_sort(rows.begin(), rows.end(),
                             [&](const Row& a, const Row& b) { return less(b, a); });
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

private:
    QLocale m_German{QLocale::German, QLocale::Germany};
};

// One side in this process: fill, open, sort, scroll; each step's processor time reported.
int child(bool binder, int rows, int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QTableView grid;
    grid.setObjectName("cxGrid1");
    grid.resize(900, 600);
    report::MemTable table;
    vq::TComponent owner(nullptr);
    RowModel model;
    // Both clocks of the whole and of each step start together.
    const bench::Clock all;
    bench::Clock step1;
    const auto step = [&](const char* name) {
        QApplication::processEvents();
        bench::reportStep(name, step1.cpu(), step1.wall());
        step1.restart();
    };
    if (binder) {
        fillTable(table, rows);
        step("fill");
        auto* b = new vq::TCxTabVq(&owner);
        b->SetMemData(&table);
        b->SetCxGrid(&grid);
    } else {
        model.rows.reserve(static_cast<size_t>(rows));
        for (int i = 0; i < rows; ++i)
            model.rows.push_back({i + 1, nrOf(i), QString::fromStdString(text(i)), betragOf(i),
                                  standOf(i), i % 2 == 0});
        step("fill");
        grid.setModel(&model);
        grid.setSortingEnabled(true);
    }
    grid.show();
    step("open");
    grid.sortByColumn(2, Qt::AscendingOrder);
    step("sort");
    grid.scrollToBottom();
    grid.viewport()->repaint();
    step("scroll");
    all.report();
    const QModelIndex last = grid.model()->index(grid.model()->rowCount() - 1, 2);
    std::printf("last row after sorting: %s\n", last.data().toString().toUtf8().constData());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0)
        return child(std::strcmp(argv[2], "binder") == 0, std::atoi(argv[3]), argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int rows = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;
    const std::string self = bench::ownProgram();
    const std::string count = std::to_string(rows);
    std::vector<bench::Figure> ours, theirs;
    if (!bench::runAlternating({self, "--child", "binder", count},
                               {self, "--child", "model", count}, runs, ours, theirs)) {
        std::fprintf(stderr, "bench_grid: a child failed\n");
        return 1;
    }
    std::printf(
        "grid of %d rows, 6 columns; medians of %d runs by turns, each in a child "
        "process\n",
        rows, runs);
    const bench::Figure f = bench::medianOf(ours), b = bench::medianOf(theirs);
    bench::printHeader();
    bench::printRow("grid binder: fill, open, sort, scroll", f, "own table model, same steps", b);
    std::printf("%-20s %21s %21s %15s\n", "step", "binder cpu, elapsed", "own model cpu, elapsed",
                "ratio");
    for (const char* s : {"fill", "open", "sort", "scroll"}) {
        const double a = bench::medianStep(ours, s), c = bench::medianStep(theirs, s);
        const double aw = bench::medianStep(ours, s, true), cw = bench::medianStep(theirs, s, true);
        std::printf("%-20s %8.3f s %8.3f s %8.3f s %8.3f s %6.2fx %6.2fx\n", s, a, aw, c, cw,
                    c > 0 ? a / c : 0, cw > 0 ? aw / cw : 0);
    }
    std::printf("binder:    %s", bench::withoutSeconds(f.output).c_str());
    std::printf("own model: %s", bench::withoutSeconds(b.output).c_str());
    return 0;
}
