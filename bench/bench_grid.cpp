// Benchmark of the grid binder's data source: a grid of 100,000 rows is opened, sorted by a text
// column and scrolled to its end. Each figure is printed beside the same step done the common
// way, one item object per cell (QStandardItemModel), measured in the same run.
//
// Runs without a display (QT_QPA_PLATFORM=offscreen is set when no platform is chosen).
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "CxTabModel.h"
#include "cprg_VQ_CxTab.h"
#include "mem_table.h"

namespace {

constexpr int kRows = 100000;

double seconds(const std::function<void()>& step) {
    QElapsedTimer t;
    t.start();
    step();
    QApplication::processEvents();
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

std::string text(int i) {
    // Texts in a scattered order, so that sorting has work to do.
    const unsigned v = static_cast<unsigned>(i) * 2654435761u;
    return "Element " + std::to_string(v % 1000003) + " Ä";
}

void fillTable(report::MemTable& t) {
    t.addField("ID", vq::TFieldType::ftInteger);
    t.addField("Nr", vq::TFieldType::ftInteger);
    t.addField("Text", vq::TFieldType::ftString, 80);
    t.addField("Betrag", vq::TFieldType::ftFloat);
    t.addField("Stand", vq::TFieldType::ftDateTime);
    t.addField("B3", vq::TFieldType::ftBoolean);
    t.open();
    for (int i = 0; i < kRows; ++i) {
        t.append();
        t.setField(0, i + 1);
        t.setField(1, (i * 7) % 1000);
        t.setField(2, text(i));
        t.setField(3, i * 1.25);
        t.setField(4, vq::Variant::fromDateTime(45000.0 + i % 3000));
        t.setField(5, i % 2 == 0);
    }
    t.post();
}

void fillItems(QStandardItemModel& m, const report::MemTable& t) {
    m.setColumnCount(t.fieldCount());
    for (int r = 0; r < t.recordCount(); ++r) {
        QList<QStandardItem*> row;
        for (int c = 0; c < t.fieldCount(); ++c)
            row << new QStandardItem(QString::fromStdString(t.valueAt(r, c).asText()));
        m.appendRow(row);
    }
}

void print(const char* step, double ours, double baseline) {
    std::printf("%-44s %8.3f s   (item per cell: %8.3f s)\n", step, ours, baseline);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    report::MemTable table;
    QElapsedTimer fillTimer;
    fillTimer.start();
    fillTable(table);
    std::printf("memory table of %d rows filled in %.3f s\n", kRows,
                static_cast<double>(fillTimer.nsecsElapsed()) / 1e9);

    // The binder's grid.
    vq::TComponent owner(nullptr);
    auto* binder = new vq::TCxTabVq(&owner);
    QTableView grid;
    grid.setObjectName("cxGrid1");
    grid.resize(900, 600);
    const double open = seconds([&] {
        binder->SetMemData(&table);
        binder->SetCxGrid(&grid);
        grid.show();
    });
    const double sort = seconds([&] { grid.sortByColumn(2, Qt::AscendingOrder); });
    const double scroll = seconds([&] {
        grid.scrollToBottom();
        grid.viewport()->repaint();
    });

    // The same with one item per cell.
    QStandardItemModel items;
    QTableView itemGrid;
    itemGrid.resize(900, 600);
    const double openItems = seconds([&] {
        fillItems(items, table);
        itemGrid.setModel(&items);
        itemGrid.setSortingEnabled(true);
        itemGrid.show();
    });
    const double sortItems = seconds([&] { itemGrid.sortByColumn(2, Qt::AscendingOrder); });
    const double scrollItems = seconds([&] {
        itemGrid.scrollToBottom();
        itemGrid.viewport()->repaint();
    });

    std::printf("grid of %d rows, %d columns:\n", kRows, table.fieldCount());
    print("open (data source on the table, shown)", open, openItems);
    print("sort by the text column", sort, sortItems);
    print("scroll to the end", scroll, scrollItems);
    const QModelIndex last = grid.model()->index(grid.model()->rowCount() - 1, 2);
    std::printf("last row after sorting: %s\n", last.data().toString().toUtf8().constData());
    return 0;
}
