#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <cstdlib>
#include <fstream>

#include "designer_dialog.h"
#include "preview_dialog.h"
#include "report_fixture.h"
#include "rtf_export.h"
#include "run_program.h"

namespace {

using reporttest::ReportFixture;

// The windows are driven on the offscreen platform, which the engine itself never shows windows
// on: this program makes its own widget application, as a program with windows does, before any
// test starts the engine.
class WidgetApplication : public ::testing::Environment {
public:
    void SetUp() override {
        if (QCoreApplication::instance()) return;
        static int argc = 1;
        static char name[] = "report_windows";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
};
[[maybe_unused]] const auto* const kWidgetApplication =
    ::testing::AddGlobalTestEnvironment(new WidgetApplication);

// Runs `check` on the modal window of type W once it is up, then closes it.
template <class W, class F>
void whenShown(F check) {
    QTimer::singleShot(0, [check] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        check(*w);
        w->close();
    });
}

TEST(ReportWindows, PreviewShowsThePreparedPages) {
    ReportFixture f;
    ASSERT_EQ(f.report.loadFromFile(f.templatePath), "");
    int pageCount = -1, lastPage = -1;
    double zoom = 0;
    whenShown<report::PreviewDialog>([&](report::PreviewDialog& p) {
        pageCount = p.pageCount();
        p.setCurrentPage(1000);
        lastPage = p.currentPage();
        p.setZoom(2.0);
        zoom = p.zoom();
        p.grab();  // paints the page
    });
    ASSERT_EQ(f.report.showPreview(), "");
    EXPECT_TRUE(f.report.prepared());
    EXPECT_EQ(pageCount, static_cast<int>(f.report.preparedPages().pages.size()));
    EXPECT_EQ(lastPage, pageCount - 1);
    EXPECT_DOUBLE_EQ(zoom, 2.0);
}

// What the user changes in the designer and saves is in the template file and in the report.
TEST(ReportWindows, DesignerEditsAndSavesTheTemplate) {
    ReportFixture f;
    ASSERT_EQ(f.report.loadFromFile(f.templatePath), "");
    whenShown<report::DesignerDialog>([](report::DesignerDialog& d) {
        ASSERT_TRUE(d.selectObject("Titel"));
        d.findChild<QPlainTextEdit*>()->setPlainText("Neuer Titel [DSProjekt.\"Betreiber\"]");
        d.grab();
        ASSERT_EQ(d.save(), "");
    });
    ASSERT_EQ(f.report.designReport(), "");
    report::ReportTemplate saved;
    ASSERT_EQ(saved.loadFromFile(f.templatePath), "");
    EXPECT_EQ(saved.bands[0].objects[0].text, "Neuer Titel [DSProjekt.\"Betreiber\"]");
    EXPECT_EQ(saved.bands[0].objects[0].font.size, 14);
    ASSERT_EQ(f.report.prepareReport(), "");
    EXPECT_EQ(f.report.preparedPages().pages[0].bands[0].items[0].text,
              "Neuer Titel Müller & Söhne <GmbH>");
}

// The export dialog offers the name the program reserved as an empty file and saves into it
// without asking; another file that exists is asked about, in German. Sizes, file types and
// dates are shown in German form whatever the system's language (the tests run in C.UTF-8).
TEST(ReportWindows, ExportDialogTakesTheReservedNameWithoutAskingAndSpeaksGerman) {
    ReportFixture f;
    ASSERT_EQ(f.report.loadFromFile(f.templatePath), "");
    const std::string reserved = f.dir.path() + "QEB940001.rtf";
    const std::string other = f.dir.path() + "Eigene.rtf";
    { std::ofstream(reserved, std::ios::binary); }
    { std::ofstream(other, std::ios::binary) << "meine Daten"; }

    // The row of a file in the dialog's detail view, column by column.
    const auto row = [](QFileDialog& d, const QString& name) {
        d.setViewMode(QFileDialog::Detail);
        auto* view = d.findChild<QTreeView*>("treeView");
        QStringList cells;
        if (!view) return cells;
        QAbstractItemModel* m = view->model();
        (void)QTest::qWaitFor([&] { return m->rowCount(view->rootIndex()) >= 2; });
        for (int r = 0; r < m->rowCount(view->rootIndex()); ++r) {
            if (m->index(r, 0, view->rootIndex()).data().toString() != name) continue;
            for (int c = 0; c < 4; ++c)
                cells << m->index(r, c, view->rootIndex()).data().toString();
        }
        return cells;
    };
    // Chooses a file in the dialog and presses "Speichern"; notes a question box on the way.
    std::vector<std::string> questions;
    const auto choose = [&](QFileDialog& d, const std::string& file) {
        d.findChild<QLineEdit*>("fileNameEdit")
            ->setText(QFileInfo(QString::fromStdString(file)).fileName());
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                questions.push_back(box->text().toStdString());
                box->button(QMessageBox::No)->click();
            }
        });
        // As "Speichern" does.
        QMetaObject::invokeMethod(&d, "accept", Qt::DirectConnection);
    };

    report::RtfExport filter;
    filter.setShowDialog(true);
    filter.setFileName(reserved);
    filter.setFileNameReserved(true);
    QStringList details, buttons;
    std::string title;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        title = d->windowTitle().toStdString();
        details = row(*d, "QEB940001.rtf");
        for (QPushButton* b : d->findChildren<QPushButton*>()) buttons << b->text().remove('&');
        if (const char* dir = std::getenv("W260_SCREENSHOT_DIR"); dir && *dir) {
            d->resize(760, 420);
            QApplication::processEvents();
            d->grab().save(QString::fromStdString(std::string(dir) + "/W260Repo-exportdialog.png"));
        }
        choose(*d, reserved);
    });
    ASSERT_EQ(f.report.exportTo(filter), "");
    EXPECT_EQ(title, "Export als RTF");
    ASSERT_EQ(details.size(), 4);
    EXPECT_EQ(details[1], "0 Bytes");
    EXPECT_EQ(details[2], "RTF-Dokument");
    EXPECT_TRUE(QDateTime::fromString(details[3], "dd.MM.yyyy HH:mm").isValid())
        << details[3].toStdString();
    EXPECT_TRUE(buttons.contains("Speichern")) << buttons.join("|").toStdString();
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(filter.fileName(), reserved);
    EXPECT_EQ(testsupport::readFile(reserved).rfind("{\\rtf", 0), 0u);

    // The reserved name, once written, is a file like any other; and the user's own file is
    // asked about: "No" keeps it and the dialog, where the user then cancels.
    for (const std::string& existing : {reserved, other}) {
        SCOPED_TRACE(existing);
        const std::string before = testsupport::readFile(existing);
        questions.clear();
        filter.setFileName(reserved);
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            choose(*d, existing);
            EXPECT_TRUE(d->isVisible());
            d->reject();
        });
        EXPECT_EQ(f.report.exportTo(filter), "Der Export wurde abgebrochen.");
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_NE(questions[0].find("existiert bereits"), std::string::npos) << questions[0];
        EXPECT_EQ(testsupport::readFile(existing), before);
    }
}

// A program without a display (as the report server may run) gets texts for the windows and
// still exports.
TEST(ReportWindows, WithoutADisplayOnlyTheWindowsAreRefused) {
    ReportFixture f;
    std::string pdf = f.dir.path() + "ohne.pdf";
    auto r = testsupport::runProgram(
        "/usr/bin/env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                         REPORT_PROBE_PATH, f.templatePath, pdf});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.stdoutText,
              "preview: Die Vorschau kann nicht angezeigt werden: Es ist keine Anzeige vorhanden.\n"
              "designer: Der Berichtsdesigner kann nicht angezeigt werden: Es ist keine Anzeige "
              "vorhanden.\n"
              "export: \n");
    auto text = testsupport::runProgram("/usr/bin/pdftotext", {pdf, "-"});
    EXPECT_NE(text.stdoutText.find("Regel 299"), std::string::npos);
}

}  // namespace
