#include "cprg_VQ_CxTab.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>

#include "CxTabModel.h"
#include "EventLoopTimer.h"
#include "TIniFile.h"
#include "cmod_fil.h"
#include "db_fixture.h"
#include "dede_VQ_odv.h"
#include "mem_table.h"
#include "message_pump.h"
#include "qt_app.h"
#include "recorders.h"
#include "run_program.h"
#include "shell_opener.h"
#include "test_values.h"

namespace vq {
namespace {

using testsupport::dt;

// A small table class of the kind the planning tables are.
class TVQRecord_Grd : public TVQTableRecord<TVQRecord_Grd> {
public:
    static const TVQRecordClass& Class();
    static const Fields& FieldTable() {
        static const Fields fields = {&TVQRecord_Grd::m_iGRD_ID, &TVQRecord_Grd::m_iGRD_Lfd,
                                      &TVQRecord_Grd::m_sGRD_Text, &TVQRecord_Grd::m_rGRD_Zahl,
                                      &TVQRecord_Grd::m_dGRD_Datum, &TVQRecord_Grd::m_bGRD_Ja,
                                      &TVQRecord_Grd::m_dGRD_Standkorr,
                                      &TVQRecord_Grd::m_sGRD_KrzKorr};
        return fields;
    }
    int m_iGRD_ID = 0;
    int m_iGRD_Lfd = 0;
    std::string m_sGRD_Text;
    double m_rGRD_Zahl = 0;
    TDateTime m_dGRD_Datum = 0;
    bool m_bGRD_Ja = false;
    TDateTime m_dGRD_Standkorr = 0;
    std::string m_sGRD_KrzKorr;
};

class TVQList_Grd : public TVQList {
public:
    explicit TVQList_Grd(const std::string& t) : TVQList(t) {
        m_sSelect = "SELECT * FROM GRD_Grid";
    }
    static const TVQListClass& Class() {
        static const TVQListClass cls(
            "GRD_GRID",
            {{"GRD_ID", "INT", "0"},
             {"GRD_Lfd", "INT", "0"},
             {"GRD_Text", "STR", "50"},
             {"GRD_Zahl", "FLT", "0"},
             {"GRD_Datum", "DAT", "0"},
             {"GRD_Ja", "CHK", "0"},
             {"GRD_Standkorr", "DAT", "0"},
             {"GRD_KrzKorr", "STR", "20"}},
            [](const std::string& t) -> std::unique_ptr<TVQList> {
                return std::make_unique<TVQList_Grd>(t);
            });
        return cls;
    }
    const TVQListClass& ClassType() const override { return Class(); }
    std::string CreateList(TSQX& s, const std::string& w, const std::string& o, bool n) override {
        return LoadRecords(s, w, o, n, TVQRecord_Grd::Class());
    }
};

const TVQRecordClass& TVQRecord_Grd::Class() {
    static const TVQRecordClass cls(TVQList_Grd::Class(), []() -> std::unique_ptr<TVQRecord> {
        return std::make_unique<TVQRecord_Grd>();
    });
    return cls;
}

// A database file with four rows, a memory table with the grid's fields, a grid and a binder
// on them; exports and layouts go to the login's temporary folder.
struct GridFixture : testsupport::QtAppFirst, testsupport::DbFixture {
    GridFixture() {
        exec("CREATE TABLE GRD_Grid (GRD_ID INTEGER NOT NULL PRIMARY KEY, GRD_Lfd INTEGER, "
             "GRD_Text TEXT(50), GRD_Zahl DOUBLE, GRD_Datum DATETIME, GRD_Ja BIT, "
             "GRD_Standkorr DATETIME, GRD_KrzKorr TEXT(20));"
             "INSERT INTO GRD_Grid VALUES (1, 1, 'Äpfel <&> Birnen', 1234.5, "
             "#3-7-2015 14.05.09#, 1, NULL, 'ab');"
             "INSERT INTO GRD_Grid VALUES (2, 2, 'zebra', -2, #12-24-2020 00.00.00#, 0, NULL, "
             "'ab');"
             "INSERT INTO GRD_Grid VALUES (3, 3, '', 7, NULL, 0, NULL, 'ab');"
             "INSERT INTO GRD_Grid VALUES (4, 4, 'Ober', 0.25, NULL, 1, NULL, 'ab')");
        login->SetDirTemp(tmp.path());
        mem = new report::MemTable(&owner);
        mem->addField("GRD_ID", TFieldType::ftInteger);
        mem->addField("GRD_Lfd", TFieldType::ftInteger);
        mem->addField("GRD_Text", TFieldType::ftString, 50);
        mem->addField("GRD_Zahl", TFieldType::ftFloat);
        mem->addField("GRD_Datum", TFieldType::ftDateTime);
        mem->addField("GRD_Ja", TFieldType::ftBoolean);
        grid.setObjectName("cxGrid1");
        grid.resize(600, 300);
        binder = makeBinder(grid);
        tester = std::make_unique<QAbstractItemModelTester>(
            binder->DataSource(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    TCxTabVq* makeBinder(QTableView& g) {
        auto* b = new TCxTabVq(&owner);
        b->SetSQX(sqx);
        b->SetMemData(mem);
        b->SetMaskenName("GRD_Grid");
        b->SetTableName("GRD_Grid");
        b->SetIniSection("FRMTEST");
        b->SetOrderClause("ORDER BY GRD_Lfd");
        b->SetCxGrid(&g);
        return b;
    }
    void fill(TCxTabVq* b = nullptr, int akt = 0) {
        b = b ? b : binder;
        b->ZeigeGrid(b->Liste(), &TVQList_Grd::Class(), &TVQRecord_Grd::Class(), 0, akt);
    }
    QStringList column(int col) const {
        QStringList out;
        auto* m = grid.model();
        for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, col).data().toString();
        return out;
    }
    QAction* menuItem(int tag) const {
        for (QAction* a : binder->PopupMenu()->actions())
            if (a->data().toInt() == tag) return a;
        return nullptr;
    }
    std::string inp() const { return login->GetDirIniInpFile(""); }

    report::MemTable* mem = nullptr;
    QTableView grid;
    TCxTabVq* binder = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
    testsupport::RecordingNotifier notes;
    testsupport::RecordingOpener opener;
};

// Runs a Python snippet on a file and answers what it prints.
std::string python(const std::string& script, const std::string& file) {
    auto r = testsupport::runProgram("/usr/bin/python3", {"-c", script, file},
                                     {{"PYTHONIOENCODING", "utf-8"}});
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    return r.stdoutText;
}

TEST(CxTabModel, PassesTheModelTesterThroughFillSortAndFilter) {
    testsupport::qtApp();
    report::MemTable t;
    t.addField("Nr", TFieldType::ftInteger);
    t.addField("Text", TFieldType::ftString);
    t.open();
    TCxTabModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetMemData(&t);
    model.DisableControls();
    const std::vector<std::pair<int, const char*>> rows = {
        {3, "beta"}, {1, "Alpha"}, {2, "alpha"}, {10, "Übel"}};
    for (auto [n, s] : rows) {
        t.append();
        t.setField(0, n);
        t.setField(1, s);
    }
    t.append();  // a row without values sorts first
    t.post();
    model.EnableControls();
    ASSERT_EQ(model.rowCount(), 5);

    QPersistentModelIndex beta = model.index(0, 1);
    model.sort(1, Qt::AscendingOrder);
    // Letter case ignored, equal keys in the table's order.
    EXPECT_EQ(model.index(1, 1).data().toString(), "Alpha");
    EXPECT_EQ(model.index(2, 1).data().toString(), "alpha");
    EXPECT_EQ(beta.row(), 3);
    model.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(model.index(0, 0).data().toString(), "10");
    EXPECT_EQ(model.index(4, 0).data().toString(), "");
    EXPECT_EQ(model.index(0, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
              Qt::AlignRight);

    model.SetFilter(1, "ALPHA");
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0, 0).data().toString(), "2");  // still sorted descending
    model.SetFilter(1, "");
    EXPECT_EQ(model.rowCount(), 5);
    model.SetMemData(nullptr);
    EXPECT_EQ(model.columnCount(), 0);
}

TEST(CxTabVq, FillSkipsRecordsLeavesEmptyDatesAndPositions) {
    GridFixture f;
    f.binder->SetBeforeAppend([](TCxTabVq*, TVQRecord* r, bool& cancel) {
        cancel = r->GetVarWertI(1) == 2;
    });
    f.fill(nullptr, 4);
    EXPECT_FALSE(f.binder->IsExecuting());
    EXPECT_EQ(f.notes.lines, std::vector<std::string>{});
    // The skipped record left the list; the grid shows only the appended ones.
    ASSERT_NE(f.binder->Liste(), nullptr);
    EXPECT_EQ(f.binder->Liste()->GetRecordCount(), 3);
    EXPECT_EQ(f.column(0), (QStringList{"1", "3", "4"}));
    EXPECT_EQ(f.column(4), (QStringList{"07.03.2015 14:05:09", "", ""}));
    EXPECT_TRUE(f.mem->valueAt(1, 4).isEmpty() || f.mem->valueAt(1, 4).isNull());
    EXPECT_EQ(f.grid.model()->index(0, 5).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // Positioned on the key asked for; the table's cursor follows the grid.
    EXPECT_EQ(f.binder->gI("GRD_ID"), 4);
    EXPECT_EQ(f.mem->field("GRD_ID").asInteger(), 4);
    f.grid.setCurrentIndex(f.grid.model()->index(0, 0));
    EXPECT_EQ(f.mem->field("GRD_ID").asInteger(), 1);
    EXPECT_EQ(f.binder->RecordCount(), 3);

    // A where format takes the filter; a LIKE format is used as it stands.
    f.binder->SetWhereFormat("WHERE (GRD_Lfd>=%s)");
    f.binder->ZeigeGrid(f.binder->Liste(), &TVQList_Grd::Class(), &TVQRecord_Grd::Class(), 3, 0);
    EXPECT_EQ(f.binder->WhereClause(), "WHERE (GRD_Lfd>=3)");
    EXPECT_EQ(f.column(0), (QStringList{"3", "4"}));
    f.binder->SetWhereFormat("WHERE GRD_Text LIKE '%s'");
    f.binder->SetWhereFilter("x");
    EXPECT_EQ(f.binder->WhereClause(), "WHERE GRD_Text LIKE '%s'");
    f.binder->CalcWhereClause();
    EXPECT_EQ(f.binder->WhereClause(), "WHERE GRD_Text LIKE 'x'");

    EXPECT_EQ(f.binder->FinishGrid(), nullptr);
    EXPECT_EQ(f.binder->Liste(), nullptr);
}

TEST(CxTabVq, FillChecksAnswerTheirMessages) {
    GridFixture f;
    struct Case {
        std::function<void(TCxTabVq&)> breakIt;
        std::string message;
    };
    const std::vector<Case> cases = {
        {[](TCxTabVq& b) { b.SetClassRecord(nullptr); }, "CxTab1: Record ist undefiniert."},
        {[](TCxTabVq& b) { b.SetClassListe(nullptr); }, "CxTab2: Liste ist undefiniert."},
        {[](TCxTabVq& b) { b.SetCxGrid(nullptr); }, "CxTab4: DxGrid ist undefiniert."},
        {[](TCxTabVq& b) { b.SetDataModus(dmSQL); }, "CxTab5: DataSource ist undefiniert."},
        {[](TCxTabVq& b) { b.SetMemData(nullptr); }, "CxTab6: MemData ist undefiniert."},
        {[](TCxTabVq& b) { b.SetMaskenName(""); }, "CxTab7: Masken-Name ist undefiniert."},
        // The later check wins.
        {[](TCxTabVq& b) {
             b.SetClassRecord(nullptr);
             b.SetMaskenName("");
         },
         "CxTab7: Masken-Name ist undefiniert."},
        {[](TCxTabVq& b) { b.SetSQX(nullptr); }, "CxTab3: SQX ist undefiniert."},
    };
    for (const Case& c : cases) {
        QTableView g;
        TCxTabVq* b = f.makeBinder(g);
        b->SetClassListe(&TVQList_Grd::Class());
        b->SetClassRecord(&TVQRecord_Grd::Class());
        c.breakIt(*b);
        EXPECT_EQ(b->ExecuteDx(), c.message);
        EXPECT_EQ(b->Liste(), nullptr);
    }
    // ZeigeGrid shows the message.
    f.binder->SetMaskenName("");
    f.fill();
    ASSERT_EQ(f.notes.lines.size(), 1u);
    EXPECT_EQ(f.notes.lines[0],
              "W|Es ist ein Fehler aufgetreten:|CxTab7: Masken-Name ist undefiniert.");
}

TEST(CxTabVq, SqlModeShowsTheQueryRows) {
    GridFixture f;
    TCxTabModel source;
    QAbstractItemModelTester tester(&source, QAbstractItemModelTester::FailureReportingMode::Fatal);
    f.binder->SetDataModus(dmSQL);
    f.binder->SetDataSource(&source);
    f.fill(nullptr, 3);
    EXPECT_EQ(f.grid.model(), &source);
    EXPECT_EQ(source.rowCount(), 4);
    EXPECT_EQ(source.FieldName(2), "GRD_Text");
    EXPECT_EQ(f.binder->gI("GRD_Lfd"), 3);
    f.binder->FinishGrid();
    EXPECT_EQ(source.MemData(), f.mem);
}

TEST(CxTabVq, ExportsReadBackTypedWithIndependentReaders) {
    GridFixture f;
    f.fill();
    // The export follows the grid: its order, its shown columns.
    f.grid.sortByColumn(0, Qt::DescendingOrder);
    f.grid.hideColumn(1);
    f.binder->DataSource()->SetColumnCaption("GRD_Text", "Bezeichnung");

    // An old export of the same extension goes, a recent one keeps its number.
    const std::string old1 = f.tmp.write("QELTAB_0001.xls", "alt");
    const std::string recent = f.tmp.write("QELTAB_0002.xls", "neu");
    const std::string otherExt = f.tmp.write("QELTAB_0003.html", "x");
    testsupport::ageFile(old1, 60);
    testsupport::ageFile(otherExt, 60);
    // Dated ahead, so that however slow the test runs the sweep never counts it as old.
    testsupport::ageFile(recent, -3600);

    std::map<int, std::string> files;
    for (int tag : {4, 8, 5, 7}) {
        QAction* a = f.menuItem(tag);
        ASSERT_NE(a, nullptr) << tag;
        a->trigger();
        ASSERT_EQ(f.opener.opened.size(), files.size() + 1) << tag;
        files[tag] = f.opener.opened.back();
    }
    EXPECT_EQ(f.notes.lines, std::vector<std::string>{});
    EXPECT_EQ(files[4], f.tmp.path() + "QELTAB_0001.xls");
    EXPECT_EQ(files[8], f.tmp.path() + "QELTAB_0001.xlsx");
    EXPECT_EQ(files[5], f.tmp.path() + "QELTAB_0001.html");  // the old .html went
    EXPECT_EQ(files[7], f.tmp.path() + "QELTAB_0001.txt");
    EXPECT_TRUE(FileExists(recent));
    EXPECT_FALSE(FileExists(otherExt));

    const std::string expected =
        "GRD_ID|Bezeichnung|GRD_Zahl|GRD_Datum|GRD_Ja\n"
        "4.0|Ober|0.25|-|True\n"
        "3.0|-|7.0|-|False\n"
        "2.0|zebra|-2.0|2020-12-24 00:00:00|False\n"
        "1.0|Äpfel <&> Birnen|1234.5|2015-03-07 14:05:09|True\n";
    // xlrd: numbers and dates as numbers (dates with a date format), Booleans as such.
    const char* xls = R"(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(0)
for r in range(s.nrows):
    out = []
    for c in range(s.ncols):
        cell = s.cell(r, c)
        if cell.ctype == xlrd.XL_CELL_EMPTY: out.append('-')
        elif cell.ctype == xlrd.XL_CELL_BOOLEAN: out.append(str(bool(cell.value)))
        elif cell.ctype == xlrd.XL_CELL_DATE:
            out.append(str(xlrd.xldate.xldate_as_datetime(cell.value, b.datemode)))
        elif cell.ctype == xlrd.XL_CELL_NUMBER: out.append(repr(cell.value))
        else: out.append(cell.value)
    print('|'.join(out))
)";
    EXPECT_EQ(python(xls, files[4]), expected);
    const char* xlsx = R"(
import sys, openpyxl, datetime
ws = openpyxl.load_workbook(sys.argv[1]).active
for row in ws.iter_rows():
    out = []
    for c in row:
        v = c.value
        if v is None: out.append('-')
        elif isinstance(v, bool): out.append(str(v))
        elif isinstance(v, datetime.datetime): out.append(str(v))
        elif isinstance(v, (int, float)): out.append(repr(float(v)))
        else: out.append(v)
    print('|'.join(out))
)";
    EXPECT_EQ(python(xlsx, files[8]), expected);
    const char* html = R"(
import sys, html.parser
class P(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(); self.rows = []; self.cell = None
    def handle_starttag(self, tag, a):
        if tag == 'tr': self.rows.append([])
        if tag in ('td', 'th'): self.cell = ''
    def handle_endtag(self, tag):
        if tag in ('td', 'th'): self.rows[-1].append(self.cell or '-'); self.cell = None
    def handle_data(self, d):
        if self.cell is not None: self.cell += d
p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read())
for r in p.rows: print('|'.join(r))
)";
    EXPECT_EQ(python(html, files[5]),
              "GRD_ID|Bezeichnung|GRD_Zahl|GRD_Datum|GRD_Ja\n"
              "4|Ober|0,25|-|Ja\n"
              "3|-|7|-|Nein\n"
              "2|zebra|-2|24.12.2020|Nein\n"
              "1|Äpfel <&> Birnen|1234,5|07.03.2015 14:05:09|Ja\n");
    EXPECT_EQ(testsupport::readFile(files[7]),
              "GRD_ID\tBezeichnung\tGRD_Zahl\tGRD_Datum\tGRD_Ja\r\n"
              "4\tOber\t0,25\t\tJa\r\n"
              "3\t\t7\t\tNein\r\n"
              "2\tzebra\t-2\t24.12.2020\tNein\r\n"
              "1\tÄpfel <&> Birnen\t1234,5\t07.03.2015 14:05:09\tJa\r\n");

    // The next export of an extension takes the next free number.
    testsupport::ageFile(files[4], -3600);
    f.menuItem(4)->trigger();
    EXPECT_EQ(f.opener.opened.back(), f.tmp.path() + "QELTAB_0003.xls");
}

// The desktop's opener may run the program for the file itself and stay until it ends: the
// export does not wait for it, the window goes on handling its events, and an opener that ends
// with a failure later is still said, with the file and its folder.
TEST(CxTabVq, AnExportDoesNotWaitForTheDesktopsOpener) {
    GridFixture f;
    f.fill();
    f.grid.show();
    // The opener: notes that it runs, then waits until it is let go and ends as it is told.
    const std::string started = f.tmp.path() + "gestartet", go = f.tmp.path() + "los";
    const std::string script =
        f.tmp.write("bin/xdg-open", "#!/bin/sh\nPATH=/usr/bin:/bin\necho \"$1\" > '" + started +
                                        "'\nwhile [ ! -s '" + go +
                                        "' ]; do sleep 0.05; done\nexit $(cat '" + go + "')\n");
    ::chmod(script.c_str(), 0755);
    testsupport::ScopedEnv path("PATH", (f.tmp.path() + "bin").c_str());
    testsupport::ScopedEnv on("W260_NO_SHELL_OPEN", nullptr);
    testsupport::ScopedEnv direct("W260_SHELL_OPEN_LOG", nullptr);
    // The opener's moment is over long before it ends: the window follows it however long it
    // runs.
    os::XdgOpener xdg(std::chrono::milliseconds(1));
    os::setShellOpener(&xdg);
    InstallEventLoopTimer();
    // However the test ends, the opener is let go and the fixture's own is back.
    struct Danach {
        std::function<void()> f;
        ~Danach() { f(); }
    } danach{[&] {
        if (!FileExists(go)) f.tmp.write("los", "0");
        os::setLaterRunner(nullptr);
        os::setShellOpener(&f.opener);
    }};

    // A click queued before the export is handled while the opener still runs.
    bool clicked = false;
    QTimer::singleShot(0, &f.grid, [&] { clicked = true; });
    f.menuItem(4)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicked && FileExists(started); }, 60000));
    EXPECT_EQ(testsupport::readFile(started), f.tmp.path() + "QELTAB_0001.xls\n");
    EXPECT_EQ(f.notes.lines, std::vector<std::string>{});
    // Let go, the opener finds no program for the file: the planner is told.
    f.tmp.write("los", "3");
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.notes.lines.size() == 1u; }, 60000));
    EXPECT_EQ(f.notes.lines[0],
              "W||Die Datei \"QELTAB_0001.xls\" kann nicht geöffnet werden: Für Dateien dieser "
              "Art ist kein Programm zum Öffnen eingerichtet (xdg-open: Exit-Code 3). Sie liegt "
              "im Ordner \"" +
                  f.tmp.path() + "\".");
}

TEST(CxTabVq, SaveDialogCancelledWritesNothingAcceptedWrites) {
    GridFixture f;
    f.fill();
    f.binder->SetSQX(nullptr);  // no login: the file name comes from the save dialog
    const std::string chosen = f.tmp.path() + "liste.txt";
    for (bool accept : {false, true}) {
        QString seenName;
        QTimer::singleShot(0, [&] {
            QFileDialog* dlg = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) dlg = d;
            ASSERT_NE(dlg, nullptr);
            seenName = dlg->objectName();
            if (accept) {
                dlg->selectFile(QString::fromStdString(chosen));
                static_cast<QDialog*>(dlg)->accept();
            } else {
                dlg->reject();
            }
        });
        const std::string written = f.binder->ExportTable("html");
        EXPECT_EQ(seenName, "SaveDialog1");
        if (!accept) {
            EXPECT_EQ(written, "");
            EXPECT_TRUE(f.opener.opened.empty());
        } else {
            // The export's own extension replaces the one typed.
            EXPECT_EQ(written, f.tmp.path() + "liste.html");
            EXPECT_TRUE(testsupport::contains(testsupport::readFile(written), "zebra"));
            EXPECT_EQ(f.opener.opened, std::vector<std::string>{written});
        }
    }
    EXPECT_EQ(f.notes.lines, std::vector<std::string>{});
}

TEST(CxTabVq, ColumnLayoutSavedRestoredPerGrid) {
    GridFixture f;
    f.fill();
    QHeaderView* h = f.grid.horizontalHeader();
    const int designedWidth = h->sectionSize(2);
    // Before any save, the standard layout file holds the designed layout.
    EXPECT_TRUE(FileExists(ChangeExt(f.inp(), "inx")));

    h->moveSection(h->visualIndex(2), 0);  // GRD_Text first
    h->resizeSection(2, 211);
    h->hideSection(5);
    f.grid.sortByColumn(3, Qt::DescendingOrder);
    f.binder->DataSource()->SetFilter(2, "E");
    // A key of a column this grid does not have (another program version's) stays.
    TIniFile(f.inp()).WriteString("FRMTEST/cxGrid1", "Column.Alt", "1,50,1");
    f.menuItem(3)->trigger();  // "Spalten-Einstellungen speichern"
    TIniFile ini(f.inp());
    EXPECT_EQ(ini.ReadString("FRMTEST/cxGrid1", "Column.GRD_Text", ""), "0,211,1");
    EXPECT_EQ(ini.ReadString("FRMTEST/cxGrid1", "Column.GRD_Ja", ""), "5,0,0");
    EXPECT_EQ(ini.ReadString("FRMTEST/cxGrid1", "Column.Alt", ""), "1,50,1");

    // A second grid of the same section name on the same form keeps its own layout.
    QTableView grid2;
    grid2.setObjectName("cxGrid2");
    TCxTabVq* b2 = f.makeBinder(grid2);
    f.fill(b2);
    b2->EinstellungenSpeichern("", false);
    EXPECT_EQ(ini.ReadString("FRMTEST/cxGrid1", "Column.GRD_Text", ""), "0,211,1");
    EXPECT_EQ(ini.ReadString("FRMTEST/cxGrid2", "Column.GRD_Text", ""), "2," +
                                                                             std::to_string(designedWidth) +
                                                                             ",1");

    // A new grid on the stored layout: order, width, hidden column, sort and filter come back.
    // A column the stored layout does not know keeps its place.
    ini.DeleteKey("FRMTEST/cxGrid1", "Column.GRD_Lfd");
    QTableView again;
    again.setObjectName("cxGrid1");
    TCxTabVq* b3 = f.makeBinder(again);
    f.fill(b3);
    QHeaderView* h3 = again.horizontalHeader();
    EXPECT_EQ(h3->logicalIndex(0), 2);
    EXPECT_EQ(h3->sectionSize(2), 211);
    EXPECT_TRUE(h3->isSectionHidden(5));
    EXPECT_FALSE(h3->isSectionHidden(1));
    EXPECT_EQ(b3->DataSource()->SortColumn(), 3);
    EXPECT_EQ(b3->DataSource()->FilterText(), "E");
    QStringList ids;
    for (int r = 0; r < again.model()->rowCount(); ++r)
        ids << again.model()->index(r, 0).data().toString();
    EXPECT_EQ(ids, (QStringList{"1", "4", "2"}));  // containing "e", by number descending

    // "Standard-Spalten-Einstellungen" brings back the designed layout, also after a refill.
    f.fill(b3);
    b3->PopupMenuClick(1);
    EXPECT_EQ(h3->logicalIndex(0), 0);
    EXPECT_EQ(h3->sectionSize(2), designedWidth);
    EXPECT_FALSE(h3->isSectionHidden(5));
    EXPECT_EQ(b3->DataSource()->SortColumn(), -1);
    // "Spalten-Einstellungen beim Start" the user's again.
    b3->PopupMenuClick(2);
    EXPECT_EQ(h3->logicalIndex(0), 2);
    EXPECT_EQ(f.notes.lines, std::vector<std::string>{});
}

TEST(CxTabVq, WithoutIniSectionTheSettingsDoNothing) {
    GridFixture f;
    f.binder->SetIniSection("  ");
    f.fill();
    f.grid.hideColumn(0);
    for (int tag : {1, 2, 3}) f.menuItem(tag)->trigger();
    EXPECT_FALSE(FileExists(f.inp()));
    EXPECT_FALSE(FileExists(ChangeExt(f.inp(), "inx")));
    EXPECT_TRUE(f.grid.horizontalHeader()->isSectionHidden(0));
    f.menuItem(7)->trigger();
    EXPECT_EQ(f.opener.opened.size(), 1u);
}

TEST(CxTabVq, DeleteAnswersTheNeighbour) {
    GridFixture f;
    f.fill();
    auto select = [&](int id) {
        for (int r = 0; r < f.grid.model()->rowCount(); ++r)
            if (f.grid.model()->index(r, 0).data().toInt() == id)
                f.grid.setCurrentIndex(f.grid.model()->index(r, 0));
    };
    select(2);
    // No in the confirmation (the recording box answers with its default, No).
    EXPECT_EQ(f.binder->VqLoeschen(nullptr, false), 0);
    ASSERT_EQ(f.notes.lines.size(), 1u);
    EXPECT_EQ(f.notes.lines[0],
              "Q||Sind Sie sicher, dass Sie den markierten Satz wirklich löschen \r\nwollen?");
    EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM GRD_Grid"), "4");
    EXPECT_EQ(f.binder->VqLoeschen(nullptr, true), 3);
    EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM GRD_Grid WHERE GRD_ID=2"), "0");
    f.fill();
    select(4);  // the last row: the one before it
    EXPECT_EQ(f.binder->VqLoeschen(nullptr, true), 3);
    f.exec("DELETE FROM GRD_Grid WHERE GRD_ID<>1");
    f.fill();
    EXPECT_EQ(f.binder->VqLoeschen(nullptr, true), -1);  // the only row
    EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM GRD_Grid"), "0");
    f.fill();
    EXPECT_EQ(f.binder->VqLoeschen(nullptr, true), 0);  // no rows
}

TEST(CxTabVq, SwapExchangesRunningNumbersAndStampsTheUser) {
    GridFixture f;
    f.login->SetUserNameForDbFix("O'Neil");
    f.login->SetUserNameCalc(ucFixNameFromHere);
    f.fill(nullptr, 3);
    EXPECT_EQ(f.binder->VqHochRunter(true, f.binder->Liste(), "GRD_Lfd"), 3);
    EXPECT_EQ(f.notes.lines, std::vector<std::string>{});
    EXPECT_EQ(f.scalar("SELECT GRD_Lfd FROM GRD_Grid WHERE GRD_ID=3"), "2");
    EXPECT_EQ(f.scalar("SELECT GRD_Lfd FROM GRD_Grid WHERE GRD_ID=2"), "3");
    // The user name is a literal: its quote stays in the value.
    EXPECT_EQ(f.scalar("SELECT GRD_KrzKorr FROM GRD_Grid WHERE GRD_ID=2"), "O'Neil");
    EXPECT_NE(f.scalar("SELECT GRD_Standkorr FROM GRD_Grid WHERE GRD_ID=3"), "");
    // Upward on the first row the row is its own neighbour.
    f.fill(nullptr, 1);
    EXPECT_EQ(f.binder->VqHochRunter(true, f.binder->Liste(), "GRD_Lfd"), 1);
    EXPECT_EQ(f.scalar("SELECT GRD_Lfd FROM GRD_Grid WHERE GRD_ID=1"), "1");
    // With fewer than two records nothing happens.
    EXPECT_EQ(f.binder->VqHochRunter(false, nullptr, "GRD_Lfd"), 0);
}

}  // namespace
}  // namespace vq
