// The message boxes of the client as a planner sees them: German standard buttons, database
// errors in plain German with the whole line under "Details".
#include "MessageBoxNotifier.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "AppLogLine.h"
#include "client_fixture.h"
#include "qt_german.h"

namespace {

using clienttest::Picture;

// Runs f on the box that the next call opens, then closes the box.
void ImKasten(std::function<void(QMessageBox&)> f) {
    QTimer::singleShot(0, [f] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        f(*box);
        box->close();
    });
}

class MessageBoxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        clienttest::EnsureApplication();
        ASSERT_TRUE(report::installGermanQtTexts(*qApp))
            << "qt6-translations-l10n (scripts/setup.sh)";
    }
    vq::MessageBoxNotifier boxes;
};

TEST_F(MessageBoxTest, QuestionsHaveGermanButtons) {
    QString ja, nein;
    ImKasten([&](QMessageBox& box) {
        ja = box.button(QMessageBox::Yes)->text();
        nein = box.button(QMessageBox::No)->text();
        Picture(box, "W260Client-frage.png");
    });
    boxes.question("Warnung", "Wollen Sie wirklich, dass diese Regel gelöscht wird?", false);
    EXPECT_EQ(ja.remove('&'), "Ja");
    EXPECT_EQ(nein.remove('&'), "Nein");
}

TEST_F(MessageBoxTest, DatabaseErrorsInPlainGermanWithTheWholeLineInTheDetails) {
    const std::string line = vq::FormatAppLogLine(
        "database is locked bei SQL:UPDATE PSR_ProjektStruktur SET PSR_Betrag=5 WHERE "
        "(PSR_ID=16)",
        "dede_VQ_SQX_ADOMDB", "TSQY_ADOMDB.Execute");
    QString text, details, detailsKnopf;
    ImKasten([&](QMessageBox& box) {
        text = box.text();
        details = box.detailedText();
        for (QAbstractButton* b : box.buttons())
            if (box.buttonRole(b) == QMessageBox::ActionRole) detailsKnopf = b->text();
        // The details opened, as an administrator would look at them.
        for (QAbstractButton* b : box.buttons())
            if (box.buttonRole(b) == QMessageBox::ActionRole) b->click();
        Picture(box, "W260Client-fehler-details.png");
    });
    boxes.warning("Es ist ein Fehler aufgetreten:", line);
    EXPECT_TRUE(text.startsWith("Die Datenbank ist gerade von einem anderen Programm gesperrt."))
        << text.toStdString();
    EXPECT_EQ(details.toStdString(), line);
    EXPECT_TRUE(detailsKnopf.startsWith("Details")) << detailsKnopf.toStdString();
}

}  // namespace
