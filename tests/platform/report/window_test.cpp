#include <gtest/gtest.h>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>

#include "designer_dialog.h"
#include "preview_dialog.h"
#include "report_fixture.h"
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
