#include "cmod_Meldung.h"

#include <gtest/gtest.h>

#include "AppLogLine.h"

namespace vq {
namespace {

// What a planner reads of the errors the database layer reports, and that nothing is lost.
TEST(MeldungFuerBenutzer, EngineErrorsInPlainGermanWithTheWholeLineInTheDetails) {
    struct Case {
        std::string engine;  // the engine's message
        const char* shown;   // the start of what the box says
    } cases[] = {
        {"database is locked", "Die Datenbank ist gerade von einem anderen Programm gesperrt."},
        {"database or disk is full", "Auf dem Datenträger der Datenbank ist kein Platz mehr"},
        {"attempt to write a readonly database",
         "Die Datenbank kann nicht geschrieben werden: die Datei oder ihr Ordner"},
        {"attempt to write a readonly database (the database file was moved or deleted)",
         "Die Datenbankdatei wurde verschoben oder gelöscht, während das Programm lief."},
        {"database disk image is malformed", "Die Datenbankdatei ist beschädigt."},
        {"Lock wait timeout exceeded; try restarting transaction",
         "Die Daten sind gerade von einem anderen Benutzer gesperrt."},
        {"Deadlock found when trying to get lock", "Ein anderer Benutzer hat gleichzeitig"},
        {"MySQL server has gone away", "Die Verbindung zum Datenbankserver ist abgebrochen."},
        {"Could not find file '/srv/w260/planung.db'.",
         "Die Datenbankdatei \"/srv/w260/planung.db\" gibt es nicht."},
        // Anything else stays the engine's words, without the statement.
        {"no such table: PSR_ProjektStruktur", "no such table: PSR_ProjektStruktur"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engine);
        const std::string line =
            FormatAppLogLine(c.engine + " bei SQL:SELECT * FROM PSR_ProjektStruktur",
                             "dede_VQ_SQX_ADOMDB", "TSQY_ADOMDB.QueryOpen");
        const TBenutzerMeldung m = MeldungFuerBenutzer(line);
        EXPECT_EQ(m.sText.rfind(c.shown, 0), 0u) << m.sText;
        EXPECT_EQ(m.sText.find("APPLOG"), std::string::npos);
        EXPECT_EQ(m.sText.find("SELECT"), std::string::npos);
        EXPECT_EQ(m.sDetails, line);
    }
    // The MySQL form of the statement, on a line of its own.
    EXPECT_EQ(MeldungFuerBenutzer("Duplicate entry '4'\nbei SQL:INSERT INTO X").sText,
              "Duplicate entry '4'");
    // The system's own messages stay as they are, with nothing more to show.
    const TBenutzerMeldung eigen =
        MeldungFuerBenutzer("Eine leere Texteingabe ist hier nicht zugelassen.");
    EXPECT_EQ(eigen.sText, "Eine leere Texteingabe ist hier nicht zugelassen.");
    EXPECT_EQ(eigen.sDetails, "");
}

// What the caller adds behind the line (what came of the failure) follows the German text; the
// line alone is the detail.
TEST(MeldungFuerBenutzer, TheCallersSentencesFollowTheLinesText) {
    const std::string line = FormatAppLogLine("database is locked bei SQL:INSERT INTO X",
                                              "dede_VQ_SQX_ADOMDB", "TSQY_ADOMDB.Execute");
    const TBenutzerMeldung m =
        MeldungFuerBenutzer(line +
                            "\n\nDie Änderung ist gespeichert, aber nicht im Aktions-Log "
                            "vermerkt.");
    EXPECT_EQ(m.sText,
              "Die Datenbank ist gerade von einem anderen Programm gesperrt. Es wurde nichts "
              "gespeichert; bitte versuchen Sie es in einem Augenblick noch einmal.\n\nDie "
              "Änderung ist gespeichert, aber nicht im Aktions-Log vermerkt.");
    EXPECT_EQ(m.sDetails, line);
}

}  // namespace
}  // namespace vq
