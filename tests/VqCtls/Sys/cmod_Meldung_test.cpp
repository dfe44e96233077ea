#include "cmod_Meldung.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "AppLogLine.h"
#include "recorders.h"

namespace vq {
namespace {

// The engine messages planners meet and the start of what a change's box says of each.
struct EngineMeldung {
    std::string engine;  // the engine's message
    const char* shown;   // the start of what the box says
};
const EngineMeldung kEngineMeldungen[] = {
    {"database is locked", "Die Datenbank ist gerade von einem anderen Programm gesperrt."},
    {"database or disk is full", "Auf dem Datenträger der Datenbank ist kein Platz mehr"},
    {"attempt to write a readonly database",
     "Die Datenbank kann nicht geschrieben werden: die Datei oder ihr Ordner"},
    {"attempt to write a readonly database (the database file was moved or deleted)",
     "Die Datenbankdatei wurde verschoben oder gelöscht, während das Programm lief."},
    {"database disk image is malformed", "Die Datenbankdatei ist beschädigt."},
    // A change a program ended half-way that the reader may not undo where it lies.
    {"disk I/O error (an unfinished change must be undone before the file can be read, but its "
     "folder cannot be written: Permission denied)",
     "Die Datenbank kann nicht geschrieben werden: eine abgebrochene Änderung ist darin "
     "zurückzunehmen, aber ihr Ordner ist schreibgeschützt"},
    {"unable to open database file (an unfinished change must be undone before the file can be "
     "read, but its journal cannot be written: Permission denied)",
     "Die Datenbank kann nicht geschrieben werden: eine abgebrochene Änderung ist darin "
     "zurückzunehmen, aber die Datei, in der sie steht"},
    {"unable to open database file",
     "Die Datenbankdatei kann nicht geöffnet werden: ihr Ordner fehlt oder ist nicht zugänglich."},
    {"Lock wait timeout exceeded; try restarting transaction",
     "Die Daten sind gerade von einem anderen Benutzer gesperrt."},
    {"Deadlock found when trying to get lock", "Ein anderer Benutzer hat gleichzeitig"},
    {"MySQL server has gone away", "Die Verbindung zum Datenbankserver ist abgebrochen."},
    {"Could not find file '/srv/w260/planung.db'.",
     "Die Datenbankdatei \"/srv/w260/planung.db\" gibt es nicht."},
    {"The path is a folder, not a database file: /srv/w260",
     "Der angegebene Pfad ist ein Ordner, keine Datenbankdatei."},
    {"file is not a database: /srv/w260/planung.db", "Die Datei ist keine Datenbankdatei."},
    // A file that stopped taking writes while it was open; a failing disk stays unnamed.
    {"disk I/O error (the database file cannot be written: Operation not permitted)",
     "Die Datenbankdatei kann nicht mehr geschrieben werden: sie wurde schreibgeschützt"},
    {"disk I/O error", "Die Datenbank hat einen Fehler gemeldet."},
    // What the database component could not settle alone after the server dropped its
    // connection.
    {"Lost connection to server during query (the connection was lost inside a "
     "transaction; the server has discarded the transaction)",
     "Die Verbindung zum Datenbankserver ist während der Änderung abgebrochen. Es wurde "
     "nichts gespeichert;"},
    {"Server has gone away (the connection was lost inside a transaction that had written; "
     "what the server could not undo may stand)",
     "Die Verbindung zum Datenbankserver ist während der Änderung abgebrochen. Die Änderung "
     "ist nicht oder nur zum Teil gespeichert;"},
    {"Lost connection to server during query (the connection was lost while the statement "
     "ran; it may have been carried out)",
     "Die Verbindung zum Datenbankserver ist abgebrochen, während die Änderung lief; ob sie "
     "gespeichert wurde, ist nicht sicher."},
    {"Server has gone away (the connection was lost and could not be made again: Can't "
     "connect to server on '127.0.0.1' (111))",
     "Die Verbindung zum Datenbankserver ist abgebrochen und lässt sich zurzeit nicht wieder "
     "aufbauen."},
    // A server that takes the connection and never greets has not lost one.
    {"Lost connection to server at 'handshake: reading initial communication packet', "
     "system error: 110",
     "Der Datenbankserver antwortet nicht."},
    {"Can't connect to server on '127.0.0.1' (111)", "Der Datenbankserver ist nicht zu erreichen."},
    // Anything else the engine says is a German sentence too; its words are in the details.
    {"no such table: PSR_ProjektStruktur", "Die Datenbank hat einen Fehler gemeldet."},
    {"Duplicate entry '13' for key 'PRIMARY'", "Die Datenbank hat einen Fehler gemeldet."},
    {"The MariaDB server is running with the --read-only option",
     "Die Datenbank kann nur gelesen werden. Es wurde nichts gespeichert."},
    {"The table 'PSR_ProjektStruktur' is full", "Die Datenbank ist voll."},
    {"Incorrect string value: '\\xE6\\x8E\\x92' for column `MST_Text`",
     "Der Text enthält Zeichen, die die Datenbank nicht speichern kann."},
    {"Data too long (characters the column's character set latin1 cannot hold: 排 水)",
     "Der Text enthält Zeichen, die die Datenbank nicht speichern kann: 排 水 (die Spalte hat "
     "den Zeichensatz latin1)."},
};

// What a planner reads of the errors the database layer reports, and that nothing is lost.
TEST(MeldungFuerBenutzer, EngineErrorsInPlainGermanWithTheWholeLineInTheDetails) {
    for (const EngineMeldung& c : kEngineMeldungen) {
        SCOPED_TRACE(c.engine);
        const std::string line =
            FormatAppLogLine(c.engine + " bei SQL:UPDATE PSR_ProjektStruktur SET PSR_Betrag=5",
                             "dede_VQ_SQX_ADOMDB", "TSQY_ADOMDB.Execute");
        const TBenutzerMeldung m = MeldungFuerBenutzer(line);
        EXPECT_EQ(m.sText.rfind(c.shown, 0), 0u) << m.sText;
        EXPECT_EQ(m.sText.find("APPLOG"), std::string::npos);
        EXPECT_EQ(m.sText.find("UPDATE"), std::string::npos);
        EXPECT_EQ(m.sDetails, line);
    }
    // The MySQL form of the statement, on a line of its own, also without the log line.
    EXPECT_EQ(
        MeldungFuerBenutzer("Duplicate entry '4'\r\nbei SQL:INSERT INTO X")
            .sText.rfind(
                "Die Datenbank hat einen Fehler gemeldet. Ihre Meldung steht unter „Details“", 0),
        0u);
    // The system's own messages stay as they are, with nothing more to show; so do the
    // database component's own (German) lines and those of other units.
    const TBenutzerMeldung eigen =
        MeldungFuerBenutzer("Eine leere Texteingabe ist hier nicht zugelassen.");
    EXPECT_EQ(eigen.sText, "Eine leere Texteingabe ist hier nicht zugelassen.");
    EXPECT_EQ(eigen.sDetails, "");
    for (const auto& [unit, function] : {std::pair{"cprg_VQ_SQX", "TSQX.Init"},
                                         std::pair{"cprg_VQ_Rpc_Client", "TRpcClient.Start"}}) {
        const std::string line = FormatAppLogLine("Unbekannter Datenbanktyp", unit, function);
        EXPECT_EQ(MeldungFuerBenutzer(line).sText, "Unbekannter Datenbanktyp");
    }
}

// Where the connection told the kind of a failure, the kind alone chooses the sentence: the
// words of the message (a trigger's, say) choose nothing, and stay in the details.
TEST(MeldungFuerFehler, TheKindChoosesTheSentenceNotTheWords) {
    const std::string kFehler = "Die Datenbank hat einen Fehler gemeldet.";
    struct Fall {
        TDbFailure art;
        const char* engine;
        std::string shown;  // the start of what a change's box says
    } faelle[] = {
        {TDbFailure::Refused, "Access denied for user 'mm'@'localhost'", kFehler},
        {TDbFailure::Refused, "The table 'PSR_ProjektStruktur' is full", kFehler},
        {TDbFailure::Refused, "Lock wait timeout exceeded; try restarting transaction", kFehler},
        {TDbFailure::Refused, "database is locked", kFehler},
        {TDbFailure::Refused,
         "Server has gone away (the connection was lost and could not be "
         "made again: Can't connect)",
         kFehler},
        {TDbFailure::Denied, "UPDATE command denied to user",
         "Dem Benutzer der Datenbank fehlt ein Recht, das diese Änderung braucht. Es wurde "
         "nichts gespeichert;"},
        {TDbFailure::TableFull, "Projekt ist abgeschlossen", "Die Datenbank ist voll."},
        {TDbFailure::NotReconnected, "Can't connect to server on '127.0.0.1' (111)",
         "Die Verbindung zum Datenbankserver ist abgebrochen und lässt sich zurzeit nicht"},
        {TDbFailure::Charset, "Projekt ist abgeschlossen",
         "Der Text enthält Zeichen, die die Datenbank nicht speichern kann."},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.engine);
        const std::string line = FormatAppLogLine(
            std::string(f.engine) + "\r\nbei SQL:UPDATE PSR_ProjektStruktur SET PSR_Betrag=5",
            "dede_VQ_SQX_MYSQL", "TSQY_MYSQL.Execute");
        const TBenutzerMeldung m = MeldungFuerFehler(f.art, line);
        EXPECT_EQ(m.sText.rfind(f.shown, 0), 0u) << m.sText;
        EXPECT_EQ(m.sDetails, line);
    }
    // A read's missing right is any other error of the database; a change says it as a missing
    // right whichever of its statements met it, one of its reads too.
    const std::string lesen = FormatAppLogLine(
        "SELECT command denied to user\r\nbei SQL:SELECT * FROM PSR_ProjektStruktur",
        "dede_VQ_SQX_MYSQL", "TSQY_MYSQL.QueryOpen");
    EXPECT_EQ(MeldungFuerFehler(TDbFailure::Denied, lesen).sText.rfind(kFehler, 0), 0u);
    EXPECT_EQ(MeldungFuerFehler(TDbFailure::Denied, lesen, TMeldungsAnlass::Aendern)
                  .sText.rfind("Dem Benutzer der Datenbank fehlt ein Recht", 0),
              0u);
    // Without a kind a text of the system's own stays as it is.
    EXPECT_EQ(MeldungFuerFehler(TDbFailure::None,
                                "Eine leere Texteingabe ist hier nicht "
                                "zugelassen.")
                  .sText,
              "Eine leere Texteingabe ist hier nicht zugelassen.");
}

// A message and its details in the one line an INI value holds, taken apart again; so are the
// texts the report-server client writes with a line "Details: " of their own.
TEST(TextMitDetails, OneLineThatComesApartAgain) {
    const std::string zeile =
        TextMitDetails({"Der Datenbankserver ist nicht zu erreichen.",
                        "APPLOG;x;dede_VQ_SQX_MYSQL;Can't connect\r\nbei SQL:SELECT 1;"});
    EXPECT_EQ(zeile,
              "Der Datenbankserver ist nicht zu erreichen. Details: APPLOG;x;dede_VQ_SQX_MYSQL;"
              "Can't connect  bei SQL:SELECT 1;");
    const TBenutzerMeldung zurueck = TextUndDetails(zeile);
    EXPECT_EQ(zurueck.sText, "Der Datenbankserver ist nicht zu erreichen.");
    EXPECT_EQ(zurueck.sDetails, "APPLOG;x;dede_VQ_SQX_MYSQL;Can't connect  bei SQL:SELECT 1;");
    // A text that ends without a sentence mark gets one, so that its details are found again.
    EXPECT_EQ(TextUndDetails(TextMitDetails({"Unbekannter Datenbanktyp", "APPLOG;y;"})).sText,
              "Unbekannter Datenbanktyp.");
    EXPECT_EQ(TextMitDetails({"Kein Fehler.", ""}), "Kein Fehler.");

    struct Case {
        const char* text;
        const char* shown;
        const char* details;
    } cases[] = {
        {"Der Report-Server hat sich ohne Antwort beendet.\r\nDetails: Signal 11.",
         "Der Report-Server hat sich ohne Antwort beendet.", "Signal 11."},
        {"Zeile eins\nDetails: zwei", "Zeile eins", "zwei"},
        // "Details" inside a sentence begins nothing.
        {"Die Meldung steht unter „Details“; siehe Details: unten", "", ""},
        {"Ohne Details", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TBenutzerMeldung m = TextUndDetails(c.text);
        EXPECT_EQ(m.sText, *c.shown ? c.shown : c.text);
        EXPECT_EQ(m.sDetails, c.details);
    }
}

// A read (a load, a reload, a report) stored nothing because it was storing nothing: it says
// nothing about storing, whatever failed: a statement that only reads, or the connect of a
// caller that reads (a file held locked, a change to undo in a file that cannot be written). The
// same failure of a change still says that nothing was stored.
TEST(MeldungFuerBenutzer, AReadSaysNothingAboutStoring) {
    struct Case {
        const char* engine;
        const char* read;  // the start of what a read says
    } cases[] = {
        {"database is locked",
         "Die Datenbank ist gerade von einem anderen Programm gesperrt. Bitte versuchen Sie es in "
         "einem Augenblick noch einmal."},
        {"Lock wait timeout exceeded; try restarting transaction",
         "Die Daten sind gerade von einem anderen Benutzer gesperrt. Bitte versuchen Sie es in "
         "einem Augenblick noch einmal."},
        {"database or disk is full", "Auf dem Datenträger der Datenbank ist kein Platz mehr frei."},
        {"attempt to write a readonly database",
         "Die Datenbank kann nicht gelesen werden: eine abgebrochene Änderung ist darin "
         "zurückzunehmen"},
        {"disk I/O error (the database file cannot be written: Operation not permitted)",
         "Die Datenbank kann nicht gelesen werden: die Datei wurde schreibgeschützt, während das "
         "Programm lief, und eine abgebrochene Änderung ist darin zurückzunehmen."},
        {"disk I/O error (an unfinished change must be undone before the file can be read, but "
         "its folder cannot be written: Permission denied)",
         "Die Datenbank kann nicht gelesen werden: eine abgebrochene Änderung ist darin "
         "zurückzunehmen, aber ihr Ordner ist schreibgeschützt, oder er gehört einem anderen "
         "Benutzer. Bitte fragen Sie Ihren System-Administrator."},
        {"unable to open database file (an unfinished change must be undone before the file can "
         "be read, but its journal cannot be written: Permission denied)",
         "Die Datenbank kann nicht gelesen werden: eine abgebrochene Änderung ist darin "
         "zurückzunehmen, aber die Datei, in der sie steht (neben der Datenbankdatei, mit der "
         "Endung „-journal“), ist schreibgeschützt, oder sie gehört einem anderen Benutzer."},
    };
    const auto zeile = [](const std::string& engine, const std::string& sql) {
        return FormatAppLogLine(
            sql.empty() ? engine + ": /srv/w260/planung.db" : engine + " bei SQL:" + sql,
            "dede_VQ_SQX_ADOMDB",
            sql.empty() ? "TSQY_ADOMDB.DatabaseInit" : "TSQY_ADOMDB.QueryOpen");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engine);
        for (const std::string& read :
             {MeldungFuerBenutzer(zeile(c.engine, "SELECT * FROM FLT_Filter")).sText,
              MeldungFuerBenutzer(zeile(c.engine, ""), TMeldungsAnlass::Lesen).sText}) {
            EXPECT_EQ(read.rfind(c.read, 0), 0u) << read;
            EXPECT_EQ(read.find("gespeichert"), std::string::npos) << read;
        }
        for (const std::string& sql :
             {std::string("DELETE FROM FLT_Filter WHERE FLT_ID=3"), std::string()}) {
            const std::string write = MeldungFuerBenutzer(zeile(c.engine, sql)).sText;
            EXPECT_NE(write.find("Es wurde nichts gespeichert"), std::string::npos) << write;
        }
    }
    // No sentence of a read speaks of storing, whatever the engine said and whatever statement
    // failed.
    for (const EngineMeldung& c : kEngineMeldungen)
        for (const char* sql : {"", "UPDATE PSR_ProjektStruktur SET PSR_Betrag=5"}) {
            const std::string read =
                MeldungFuerBenutzer(zeile(c.engine, sql), TMeldungsAnlass::Lesen).sText;
            EXPECT_EQ(read.find("gespeichert"), std::string::npos) << c.engine << ": " << read;
        }
    // Of a change that was under way, a lost connection says what became of it, whatever the
    // statement; a caller that reads had none under way.
    const std::string verloren = FormatAppLogLine(
        "Lost connection to server during query (the connection was lost inside "
        "a transaction; the server has discarded the transaction) bei SQL:SELECT "
        "COUNT(*) AS anzy FROM X",
        "dede_VQ_SQX_MYSQL", "TSQY_MYSQL.QueryOpen");
    EXPECT_NE(MeldungFuerBenutzer(verloren).sText.find("Es wurde nichts gespeichert"),
              std::string::npos);
    EXPECT_EQ(MeldungFuerBenutzer(verloren, TMeldungsAnlass::Lesen).sText,
              "Die Verbindung zum Datenbankserver ist abgebrochen.");
}

// While a read's scope lives, the database errors its boxes show are said in the read's words
// with the whole line under "Details"; other texts and questions pass as they are, and the
// notifier in force before is back afterwards. Nested with the scope that tells a failure once.
TEST(MeldungBeimLesen, TheBoxesOfAReadSpeakOfTheRead) {
    testsupport::RecordingNotifier boxes;
    const std::string gesperrt = FormatAppLogLine("database is locked: /srv/w260/planung.db",
                                                  "dede_VQ_SQX_ADOMDB", "TSQY_ADOMDB.DatabaseInit");
    {
        TMeldungEinmal einmal;
        TMeldungBeimLesen lesen;
        EXPECT_EQ(&os::notifier(), &lesen);
        os::notifier().warning("Warnung", gesperrt);
        os::notifier().error("Fehler", gesperrt);
        os::notifier().warning("Warnung", "Suchbegriff nicht gefunden.");
        EXPECT_FALSE(os::notifier().question("Frage", "Ja?", false));
    }
    EXPECT_EQ(&os::notifier(), &boxes);
    ASSERT_EQ(boxes.lines.size(), 3u);
    const std::string prefix = "W|Warnung|";
    ASSERT_EQ(boxes.lines[0].rfind(prefix, 0), 0u) << boxes.lines[0];
    const TBenutzerMeldung m = MeldungFuerBenutzer(boxes.lines[0].substr(prefix.size()));
    EXPECT_EQ(
        m.sText,
        "Die Datenbank ist gerade von einem anderen Programm gesperrt. Bitte versuchen Sie es "
        "in einem Augenblick noch einmal.");
    EXPECT_EQ(m.sDetails, gesperrt);
    EXPECT_EQ(boxes.lines[1], "W|Warnung|Suchbegriff nicht gefunden.");
    EXPECT_EQ(boxes.lines[2], "Q|Frage|Ja?");
}

// One load that meets the same failure at every table says it once; other messages pass, and
// the notifier in force before is back afterwards.
TEST(MeldungEinmal, TheSameSentenceOnceWhileTheScopeLives) {
    testsupport::RecordingNotifier boxes;
    const auto zeile = [](const std::string& sql) {
        return FormatAppLogLine(
            "Server has gone away (the connection was lost and could not be "
            "made again: Can't connect) bei SQL:" +
                sql,
            "dede_VQ_SQX_MYSQL", "TSQY_MYSQL.QueryOpen");
    };
    {
        TMeldungEinmal einmal;
        EXPECT_EQ(&os::notifier(), &einmal);
        os::notifier().warning("Es ist ein Fehler aufgetreten:", zeile("SELECT * FROM FLT_Filter"));
        os::notifier().warning("Warnung", zeile("SELECT * FROM MSR_MasterRegeln"));
        {
            TMeldungEinmal innen;
            os::notifier().warning("Warnung", "Suchbegriff nicht gefunden.");
        }
        EXPECT_EQ(&os::notifier(), &einmal);
        os::notifier().error("Fehler", "Suchbegriff nicht gefunden.");
        EXPECT_TRUE(os::notifier().question("Frage", "Ja?", true));
        os::notifier().question("Frage", "Ja?", true);
    }
    EXPECT_EQ(&os::notifier(), &boxes);
    ASSERT_EQ(boxes.lines.size(), 4u);
    EXPECT_EQ(boxes.lines[0],
              "W|Es ist ein Fehler aufgetreten:|" + zeile("SELECT * FROM FLT_Filter"));
    EXPECT_EQ(boxes.lines[1], "W|Warnung|Suchbegriff nicht gefunden.");
    EXPECT_EQ(boxes.lines[2], "Q|Frage|Ja?");
    EXPECT_EQ(boxes.lines[3], "Q|Frage|Ja?");
    os::notifier().warning("Warnung", zeile("SELECT 1"));
    EXPECT_EQ(boxes.lines.size(), 5u);
}

// Loads on threads of their own at the same time (planners, each on a thread of its own) keep
// their scopes to themselves: a message passes only the scopes of its own thread, and whatever
// order the scopes end in, the program's notifier is in force again afterwards.
TEST(MeldungEinmal, EachThreadKeepsItsScopeToItself) {
    testsupport::RecordingNotifier boxes;
    std::promise<void> zweiterOffen, ersterZu;
    std::thread anderer;
    {
        TMeldungEinmal erster;
        anderer = std::thread([&] {
            TMeldungEinmal zweiter;
            zweiterOffen.set_value();
            ersterZu.get_future().wait();
            os::notifier().warning("", "Der Server antwortet nicht.");
            os::notifier().warning("", "Der Server antwortet nicht.");
        });
        zweiterOffen.get_future().wait();
        os::notifier().warning("", "Der Server antwortet nicht.");
        os::notifier().warning("", "Der Server antwortet nicht.");
    }
    ersterZu.set_value();
    anderer.join();
    os::notifier().warning("", "Danach.");
    EXPECT_EQ(boxes.lines, (std::vector<std::string>{"W||Der Server antwortet nicht.",
                                                     "W||Der Server antwortet nicht.",
                                                     "W||Danach."}));
}

// Errors that the box can only call "an error of the database" are told apart by the engine's
// own words: each distinct one of a load is shown with its details, each once.
TEST(MeldungEinmal, DistinctDatabaseErrorsEachOnce) {
    testsupport::RecordingNotifier boxes;
    const auto zeile = [](const std::string& engine, const std::string& sql) {
        return FormatAppLogLine(engine + " bei SQL:" + sql, "dede_VQ_SQX_ADOMDB",
                                "TSQY_ADOMDB.QueryOpen");
    };
    const std::string filter = zeile("no such table: FLT_Filter", "SELECT * FROM FLT_Filter");
    const std::string verweise = zeile("no such table: MSV_Verweise", "SELECT * FROM MSV_Verweise");
    const std::string io = zeile("disk I/O error", "SELECT * FROM MSR_MasterRegeln");
    {
        TMeldungEinmal einmal;
        for (const std::string& line :
             {filter, verweise, zeile("no such table: FLT_Filter", "SELECT FLT_ID FROM FLT_Filter"),
              io, zeile("disk I/O error", "SELECT * FROM MST_MasterTexte")})
            os::notifier().warning("Es ist ein Fehler aufgetreten:", line);
    }
    ASSERT_EQ(boxes.lines.size(), 3u);
    EXPECT_EQ(boxes.lines[0], "W|Es ist ein Fehler aufgetreten:|" + filter);
    EXPECT_EQ(boxes.lines[1], "W|Es ist ein Fehler aufgetreten:|" + verweise);
    EXPECT_EQ(boxes.lines[2], "W|Es ist ein Fehler aufgetreten:|" + io);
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
