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
#include <filesystem>
#include <functional>

#include "AppLogLine.h"
#include "TComponent.h"
#include "client_fixture.h"
#include "notifier.h"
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

// The boxes of a database the client cannot use or whose server dropped the connection: one
// German sentence each, the database's own words under "Details" where there are any.
TEST_F(MessageBoxTest, DatabaseFilesAndServerConnectionsInPlainGerman) {
    struct Case {
        const char* picture;
        std::function<void()> show;
        std::string text;  // the start of what the box says
        bool details;
    };
    const auto box = [this](const std::string& engine, const char* function) {
        return [this, engine, function] {
            boxes.warning("Es ist ein Fehler aufgetreten:",
                          vq::FormatAppLogLine(engine + "\r\nbei SQL:INSERT INTO FLT_Filter "
                                                        "(FLT_ID) VALUES (13)",
                                               "dede_VQ_SQX_MYSQL", function));
        };
    };
    // The start on a folder where the database file should be, through the data module, whose
    // boxes are the program's.
    os::setNotifier(&boxes);
    clienttest::ClientFolder f;
    std::filesystem::create_directory(f.db);
    f.WriteLogin();
    vq::TComponent owner(nullptr);
    const std::vector<Case> cases = {
        {"W260Client-datenbank-ordner.png", [&] { new vq::TDatW260Client(&owner, f.uli); },
         "Die Datenbank \"" + f.db +
             "\" kann nicht geöffnet werden:\nDer angegebene Pfad ist ein Ordner, keine "
             "Datenbankdatei.\nBitte fragen Sie Ihren System-Administrator.",
         true},
        {"W260Client-verbindung-aenderung.png",
         box("Lost connection to server during query (the connection was lost inside a "
             "transaction; the server has discarded the transaction)",
             "TSQY_MYSQL.Execute"),
         "Die Verbindung zum Datenbankserver ist während der Änderung abgebrochen. Es wurde "
         "nichts gespeichert;",
         true},
        {"W260Client-verbindung-unsicher.png",
         box("Lost connection to server during query (the connection was lost while the "
             "statement ran; it may have been carried out)",
             "TSQY_MYSQL.Execute"),
         "Die Verbindung zum Datenbankserver ist abgebrochen, während die Änderung lief; ob sie "
         "gespeichert wurde, ist nicht sicher.",
         true},
        {"W260Client-verbindung-server-fehlt.png",
         box("Server has gone away (the connection was lost and could not be made again: Can't "
             "connect to server on '127.0.0.1' (111))",
             "TSQY_MYSQL.QueryOpen"),
         "Die Verbindung zum Datenbankserver ist abgebrochen und lässt sich zurzeit nicht wieder "
         "aufbauen.",
         true},
        {"W260Client-datenbankfehler.png",
         box("Duplicate entry '13' for key 'PRIMARY'", "TSQY_MYSQL.Execute"),
         "Die Datenbank hat einen Fehler gemeldet. Ihre Meldung steht unter „Details“", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        QString text, details;
        ImKasten([&](QMessageBox& shown) {
            text = shown.text();
            details = shown.detailedText();
            Picture(shown, c.picture);
        });
        c.show();
        EXPECT_TRUE(text.startsWith(QString::fromStdString(c.text))) << text.toStdString();
        EXPECT_EQ(details.isEmpty(), !c.details) << details.toStdString();
        EXPECT_FALSE(text.contains("APPLOG"));
    }
    os::setNotifier(nullptr);
}

// A report server's answer shown in a box (the report menu's way) carries its details after
// " Details: ": the box says the sentence and keeps the database's line under "Details".
TEST_F(MessageBoxTest, AReportServersAnswerKeepsItsDetailsUnderDetails) {
    const std::string line = vq::FormatAppLogLine("Can't connect to server on '127.0.0.1' (111)",
                                                  "dede_VQ_SQX_MYSQL", "TSQY_MYSQL.DatabaseInit");
    QString text, details;
    ImKasten([&](QMessageBox& shown) {
        text = shown.text();
        details = shown.detailedText();
    });
    boxes.warning("",
                  "Rückmeldung Report-Server: Der Datenbankserver ist nicht zu erreichen. "
                  "Details: " +
                      line);
    EXPECT_EQ(text.toStdString(),
              "Rückmeldung Report-Server: Der Datenbankserver ist nicht zu erreichen.");
    EXPECT_EQ(details.toStdString(), line);
}

}  // namespace
