// The baseline of the client's start benchmark: a bare Qt program that reads the master rules of
// structure 1 with plain SQLite calls, builds their tree (a vector of nodes with their children)
// behind a minimal item model of its own, opens a window with a tree view on it and ends after
// the first paint, as W260Client does with W260_CLIENT_QUIT_AFTER_START. It shows what opening
// a window with a tree of these rules costs at least.
//
//   bench_client_bare <database file>
#include <sqlite3.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace {

struct Node {
    int parent = -1;  // -1: top level
    int row = 0;      // under its parent
    QString shown;    // "code : text"
    QString code;
    std::vector<int> children;
};

class TreeModel : public QAbstractItemModel {
public:
    std::vector<Node> nodes;
    std::vector<int> top;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override {
        const std::vector<int>& list = parent.isValid() ? nodes[parent.internalId()].children : top;
        if (row < 0 || column != 0 || row >= static_cast<int>(list.size())) return {};
        return createIndex(row, 0, static_cast<quintptr>(list[static_cast<size_t>(row)]));
    }
    QModelIndex parent(const QModelIndex& child) const override {
        if (!child.isValid()) return {};
        const int p = nodes[child.internalId()].parent;
        return p < 0 ? QModelIndex()
                     : createIndex(nodes[static_cast<size_t>(p)].row, 0, static_cast<quintptr>(p));
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return static_cast<int>(parent.isValid() ? nodes[parent.internalId()].children.size()
                                                 : top.size());
    }
    int columnCount(const QModelIndex& = {}) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || role != Qt::DisplayRole) return {};
        return nodes[index.internalId()].shown;
    }
};

// Reads the rules level by level; a rule hangs under the rule one level up whose code is its
// parent code (codes of levels 1 to 4 are unique within their level).
bool readRules(const char* file, TreeModel& model) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return false;
    sqlite3_stmt* st = nullptr;
    const char* sql =
        "SELECT MSR_Ebene,MSR_MST_IX,MSR_MST_IX_Parent,MSR_Text FROM MSR_MasterRegeln "
        "WHERE MSR_Nr_Struktur=1 ORDER BY MSR_Ebene,MSR_MST_IX_Parent,MSR_Lfd";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return false;
    std::unordered_map<int, int> byCode[6];
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int level = sqlite3_column_int(st, 0);
        const int ix = sqlite3_column_int(st, 1);
        const int parentIx = sqlite3_column_int(st, 2);
        if (level < 1 || level > 5) continue;
        int parent = -1;
        if (level > 1) {
            auto it = byCode[level - 1].find(parentIx);
            if (it == byCode[level - 1].end()) continue;
            parent = it->second;
        }
        Node n;
        n.parent = parent;
        n.code = parent < 0
                     ? QString::number(ix)
                     : model.nodes[static_cast<size_t>(parent)].code + '.' + QString::number(ix);
        n.shown = n.code + " : " +
                  QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        const int id = static_cast<int>(model.nodes.size());
        std::vector<int>& siblings =
            parent < 0 ? model.top : model.nodes[static_cast<size_t>(parent)].children;
        n.row = static_cast<int>(siblings.size());
        siblings.push_back(id);
        model.nodes.push_back(std::move(n));
        if (level < 5) byCode[level].emplace(ix, id);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return true;
}

// Ends the program once the tree has been painted, and says so as the client does.
class QuitAfterPaint : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && !m_done) {
            m_done = true;
            QTimer::singleShot(0, qApp, [] {
                std::printf("bench_client_bare: painted\n");
                std::fflush(stdout);
                QApplication::quit();
            });
        }
        return QObject::eventFilter(o, e);
    }

private:
    bool m_done = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    QApplication app(argc, argv);
    TreeModel model;
    if (!readRules(argv[1], model)) return 1;
    QTreeView view;
    view.setHeaderHidden(true);
    view.setUniformRowHeights(true);
    view.setModel(&model);
    view.resize(1024, 700);
    QuitAfterPaint quit;
    view.viewport()->installEventFilter(&quit);
    view.show();
    const int rc = app.exec();
    std::printf("tree of %zu rules shown\n", model.nodes.size());
    return rc;
}
