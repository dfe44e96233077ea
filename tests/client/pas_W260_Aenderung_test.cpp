// Two planners on one database: each change checks at its write what it relies on, is written
// whole or not at all with its log row, and says when another user's change got in the way.
// Two database components stand for two clients, on a database file and on the MariaDB server,
// each database made as a real one is (base schema, then the client's schema upgrade).
#include "pas_W260_Aenderung.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "anderer_planer.h"
#include "cmod_Meldung.h"
#include "cmod_SYL.h"
#include "cmod_string.h"
#include "dab_W260_MSR.h"
#include "db_scripts.h"
#include "dede_VQ_odv.h"
#include "engine_fixture.h"
#include "mariadb_connection.h"
#include "mariadb_fixture.h"
#include "pas_VqTreeMSR.h"
#include "pas_W260_Abfragen.h"
#include "pas_W260_Filter.h"
#include "pas_W260_Konvert.h"
#include "pas_W260_Psr.h"
#include "pas_W260_PsrSummen.h"
#include "pas_W260_Vorgang.h"
#include "recorders.h"
#include "sql_driver.h"
#include "sqlite_connection.h"
#include "tcp_relay.h"
#include "test_values.h"
#include "wait_notice.h"

namespace vq {
namespace {

using Art = TAenderungsErgebnis::Art;
using Rows = std::vector<std::string>;

// The catalogue both clients see: 1 Kläranlage with 1.1 Zulauf, 1.2 Belebung (and below it
// 1.2.1 Rechen) and 1.3 Ablauf; standard texts for level 2 up to code 5.
const char* const kTexte =
    "INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES "
    "(1,1,1,1,'Kläranlage');"
    "INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES "
    "(2,1,2,1,'Zulauf');"
    "INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES "
    "(3,1,2,2,'Belebung');"
    "INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES "
    "(4,1,2,3,'Ablauf');"
    "INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES "
    "(5,1,2,4,'Schlammbehandlung');"
    "INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES "
    "(6,1,2,5,'Gebläsestation');"
    "INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES "
    "(7,1,3,1,'Rechen')";
const char* const kRegeln =
    "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,"
    "MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES "
    "(1,1,1,1,1,'Kläranlage',0,30,30,1);"
    "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,"
    "MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES "
    "(2,1,2,1,1,'Zulauf',1,30,30,2);"
    "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,"
    "MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES "
    "(3,1,2,2,2,'Belebung',1,30,30,3);"
    "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,"
    "MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES "
    "(4,1,2,3,3,'Ablauf',1,30,30,4);"
    "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,"
    "MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES "
    "(5,1,3,1,1,'Rechen',2,30,30,7)";

// A second plant, 2 Pumpwerk with 2.2 Druckleitung: the level-3 rule Rechen, which hangs on
// parent code 2, stands under 1.2 Belebung and under 2.2 Druckleitung alike.
const char* const kZweiteAnlage =
    "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,"
    "MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2) VALUES "
    "(6,1,1,2,2,'Pumpwerk',0,30,30);"
    "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,"
    "MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2) VALUES "
    "(7,1,2,2,1,'Druckleitung',2,30,30)";

// What a test steers on a client's connection: it can keep its row counts to itself (as some
// ODBC drivers do), and it lets the other client act just before a statement of a change runs,
// after the change's own reads.
class Steuerung {
public:
    virtual ~Steuerung() = default;
    bool ohneZeilenzahl = false;
    // Every statement and query sent through the connection, in their order.
    std::vector<std::string> gesendet;
    // Runs f once, just before the next statement whose text begins with part.
    void vorher(const std::string& part, std::function<void()> f) {
        part_ = part;
        hook_ = std::move(f);
    }
    // The next statement whose text begins with part loses its answer as a connection broken
    // by the network would: after it ran on the server (bGelaufen), or before it got there.
    // fDanach runs once the connection is gone, before the change hears of it: what another
    // planner does while the change does not know what became of its statement.
    void verliereAntwort(const std::string& part, bool bGelaufen,
                         std::function<void()> fDanach = nullptr) {
        verlustPart_ = part;
        verlustGelaufen_ = bGelaufen;
        danach_ = std::move(fDanach);
    }
    // Runs a statement on the connection itself, past the steering.
    virtual std::string roh(const std::string& sql) = 0;

protected:
    void zwischen(const std::string& sql) {
        if (!hook_ || sql.rfind(part_, 0) != 0) return;
        auto f = std::move(hook_);
        hook_ = nullptr;
        f();
    }
    // 0: the statement runs as usual; 1: it runs, then the answer is lost; 2: lost before.
    int verlust(const std::string& sql) {
        if (verlustPart_.empty() || sql.rfind(verlustPart_, 0) != 0) return 0;
        verlustPart_.clear();
        return verlustGelaufen_ ? 1 : 2;
    }
    void nachVerlust() {
        if (!danach_) return;
        auto f = std::move(danach_);
        danach_ = nullptr;
        f();
    }

private:
    std::string part_;
    std::function<void()> hook_;
    std::string verlustPart_;
    bool verlustGelaufen_ = false;
    std::function<void()> danach_;
};

// A real connection of the engine with the steering (the engine's providers take connections
// of their own kind only).
template <class Engine>
class Gesteuert : public Engine, public Steuerung {
public:
    template <class Arg>
    explicit Gesteuert(Arg arg) : Engine(std::move(arg)) {}
    std::string execute(const std::string& sql) override {
        gesendet.push_back(sql);
        zwischen(sql);
        return Verlierbar(sql, [&] { return Engine::execute(sql); });
    }
    std::string commit() override {
        zwischen("COMMIT");
        return Verlierbar("COMMIT", [&] { return Engine::commit(); });
    }
    std::string unlock() override {
        zwischen("UNLOCK TABLES");
        return Verlierbar("UNLOCK TABLES", [&] { return Engine::unlock(); });
    }
    sqldrv::Connection::Loss lastLoss() const override {
        return loss_ != sqldrv::Connection::Loss::None ? loss_ : Engine::lastLoss();
    }
    std::string query(const std::string& sql, sqldrv::ResultSet& out) override {
        gesendet.push_back(sql);
        zwischen(sql);
        return Engine::query(sql, out);
    }
    long long rowsAffected() const override { return ohneZeilenzahl ? -1 : Engine::rowsAffected(); }
    std::string roh(const std::string& sql) override { return Engine::execute(sql); }

private:
    // Runs the call, or loses its answer where the test asked for that.
    std::string Verlierbar(const std::string& was, const std::function<std::string()>& fCall) {
        loss_ = sqldrv::Connection::Loss::None;
        const int v = verlust(was);
        if (v == 0) return fCall();
        if (v == 1) fCall();
        Engine::close();
        loss_ = sqldrv::Connection::Loss::MayHaveRun;
        nachVerlust();
        return "Lost connection to server during query";
    }
    sqldrv::Connection::Loss loss_ = sqldrv::Connection::Loss::None;
};

// A change time and the one a second later, which as doubles lie no more than a second apart
// (12:00:01 and 12:00:02; neighbouring seconds do so by the double's rounding about every
// other time).
constexpr TDateTime kStand = 45000 + 43201.0 / 86400;
constexpr TDateTime kSekunde = 1.0 / 86400;

// A rule as a client loads it to show it: its record, as the trees read it.
TRegelStand RegelGeladen(TSQX& sqx, int id) {
    TRegelStand r;
    EXPECT_EQ(LeseZeilen(sqx, "SELECT * FROM MSR_MasterRegeln WHERE MSR_ID=" + std::to_string(id),
                         [&] {
                             r.iId = sqx.gI("MSR_ID");
                             r.iStruktur = sqx.gI("MSR_Nr_Struktur");
                             r.iEbene = sqx.gI("MSR_Ebene");
                             r.iCode = sqx.gI("MSR_MST_IX");
                             r.iParent = sqx.gI("MSR_MST_IX_Parent");
                             r.iLfd = sqx.gI("MSR_Lfd");
                             r.sText = sqx.gS("MSR_Text");
                             r.dStandkorr = sqx.gD("MSR_Standkorr");
                             r.sKrzKorr = sqx.gS("MSR_KrzKorr");
                         }),
              "");
    return r;
}

class AenderungTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        ASSERT_EQ(sqx->Init(), "");
        exec(w260db::kSchemaScript);
        ASSERT_TRUE(DbCheckVersion(sqx));
        exec(kTexte);
        exec(kRegeln);
        login->SetUserNameCalc(ucFixNameFromHere);
        login->SetUserNameForDbFix("mm");

        // The second client: its own components and connection on the same database.
        login2 = new TUserLogin(&owner2);
        sqx2 = new TSQX(&owner2);
        sqx2->SetUserLogin(login2);
        sqx2->CloneSQX(sqx);
        login2->SetUserNameCalc(ucFixNameFromHere);
        login2->SetUserNameForDbFix("ab");
        ASSERT_EQ(sqx2->Init(), "");
    }
    void TearDown() override {
        anderer.Warten();
        // The steered connection goes with the fixture: the component lets go of it first.
        if (verbindung) sqx->Fini();
        if (sqx2) sqx2->Fini();
        verbindung.reset();
        owner2.DestroyComponents();
    }

    // The client (the first one unless named) works through a steered connection of its own
    // from here on; on the server, speaking to it as to a server of the given kind.
    Steuerung& Steuern(TSQX* client = nullptr,
                       std::optional<sqldrv::ServerDialect> dialect = std::nullopt) {
        Steuerung* s = nullptr;
        // A connection before stays until the component has let go of it.
        const std::unique_ptr<sqldrv::Connection> vorige = std::move(verbindung);
        Gesteuert<sqldrv::MariaDbConnection>* server = nullptr;
        if (onServer()) {
            auto c = std::make_unique<Gesteuert<sqldrv::MariaDbConnection>>(database->settings());
            s = server = c.get();
            verbindung = std::move(c);
        } else {
            auto c = std::make_unique<Gesteuert<sqldrv::SqliteConnection>>(file);
            s = c.get();
            verbindung = std::move(c);
        }
        steuerung = s;
        EXPECT_EQ((client ? client : sqx)->ConnectionLink(verbindung.get()), "");
        // The component gives the connection its own settings: the kind is set afterwards.
        if (server && dialect) {
            sqldrv::MariaDbSettings settings = server->settings();
            settings.dialect = dialect;
            server->setSettings(settings);
            server->close();
            EXPECT_EQ(server->open(), "");
        }
        return *s;
    }
    // The second client acts on its own thread while the first one's change runs, just before
    // its statement that begins with part (its reads have passed): where the change holds what
    // the other one needs, the other waits until the change ends (anderer.Warten()).
    void Dazwischen(const std::string& part, std::function<void()> f) {
        steuerung->vorher(part, [this, f = std::move(f)] { anderer.Starten(f); });
    }
    // The change keeps every other writer of its tables out from its first read to its end:
    // the database file's write lock, the server's table locks over MyISAM tables. InnoDB
    // tables lock the rows a change reads to rely on, and those it writes.
    bool haeltTabellen() const { return !onServer() || oldServer; }
    // The log table rolls back with the change.
    bool logMitTransaktion() const { return !oldServer; }

    TRegelStand Regel(int id) { return RegelGeladen(*sqx, id); }
    // The tables become MyISAM tables on the server that has transactions, as older databases
    // hold them (the older server's are so already); the component connects anew to see them.
    void OhneTransaktionen(std::initializer_list<const char*> tabellen) {
        if (onServer() && !oldServer)
            for (const char* t : tabellen) exec(std::string("ALTER TABLE ") + t + " ENGINE=MyISAM");
        ASSERT_EQ(sqx->Init(), "");
    }
    // A site's trigger that refuses an update after it was written where wann holds ("Nachlauf
    // gescheitert"): a table without transactions keeps the row as written.
    std::string Nachlauf(const char* name, const char* tabelle, const std::string& wann) const {
        return onServer() ? std::string("CREATE TRIGGER ") + name + " AFTER UPDATE ON " + tabelle +
                                " FOR EACH ROW IF " + wann +
                                " THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Nachlauf "
                                "gescheitert'; END IF"
                          : std::string("CREATE TRIGGER ") + name + " AFTER UPDATE ON " + tabelle +
                                " WHEN " + wann +
                                " BEGIN SELECT RAISE(ABORT, 'Nachlauf gescheitert'); END";
    }
    // A project row as the project page loads it to show it.
    TPsrCode PsrZeile(int id) {
        TPsr psr(sqx);
        EXPECT_EQ(psr.Execute(), "");
        const TPsrCode* z = psr.GetPsrCodeById(id);
        EXPECT_NE(z, nullptr) << id;
        return z ? *z : TPsrCode("", 0, 0, "", id);
    }
    // The rows of a query, their columns joined by ":".
    Rows Zeilen(const std::string& sql, const std::vector<const char*>& columns) {
        Rows rows;
        EXPECT_EQ(LeseZeilen(*sqx, sql,
                             [&] {
                                 std::string row;
                                 for (const char* c : columns)
                                     row += (row.empty() ? "" : ":") + sqx->gS(c);
                                 rows.push_back(row);
                             }),
                  "")
            << sql;
        return rows;
    }
    // The children of a rule as "id:code:running number" in running-number order.
    Rows Geschwister(int ebene, int parent) {
        return Zeilen("SELECT * FROM MSR_MasterRegeln WHERE MSR_Ebene=" + std::to_string(ebene) +
                          " AND MSR_MST_IX_Parent=" + std::to_string(parent) +
                          " ORDER BY MSR_Lfd, MSR_ID",
                      {"MSR_ID", "MSR_MST_IX", "MSR_Lfd"});
    }
    Rows Projekt() {
        return Zeilen("SELECT * FROM PSR_ProjektStruktur ORDER BY PSR_ID",
                      {"PSR_ID", "PSR_SEN", "PSR_Betrag"});
    }
    Rows Protokoll() {
        return Zeilen("SELECT * FROM SYL_Logging ORDER BY SYL_ID",
                      {"SYL_Aktion", "SYL_Tabelle", "SYL_Record_ID", "SYL_Wert_Alt", "SYL_Wert_Neu",
                       "SYL_KrzKorr"});
    }
    // What a recorded box ("W|title|text") shows, and its details.
    static TBenutzerMeldung Gezeigt(const std::string& line) {
        const std::size_t titel = line.find('|');
        const std::size_t text = line.find('|', titel + 1);
        return MeldungFuerBenutzer(line.substr(text + 1));
    }
    // The planner reads that the data are locked and that nothing was stored.
    void IstGesperrtNichtsGespeichert(const TAenderungsErgebnis& e) {
        EXPECT_EQ(e.eArt, Art::Fehler) << e.sText;
        boxes.lines.clear();
        EXPECT_FALSE(MeldeAenderung(e));
        ASSERT_EQ(boxes.lines.size(), 1u);
        const TBenutzerMeldung m = Gezeigt(boxes.lines[0]);
        EXPECT_EQ(m.sText.rfind("Die Daten sind gerade von einem anderen Benutzer gesperrt.", 0),
                  0u)
            << m.sText;
        EXPECT_NE(m.sText.find("Es wurde nichts gespeichert"), std::string::npos) << m.sText;
        boxes.lines.clear();
    }
    static void IstKonflikt(const TAenderungsErgebnis& e) {
        EXPECT_EQ(e.eArt, Art::Konflikt) << e.sText;
        EXPECT_NE(e.sText.find("Ein anderer Benutzer hat die Daten inzwischen geändert."),
                  std::string::npos)
            << e.sText;
    }

    vq::TComponent owner2{nullptr};
    TUserLogin* login2 = nullptr;
    TSQX* sqx2 = nullptr;
    testsupport::RecordingNotifier boxes;
    std::unique_ptr<sqldrv::Connection> verbindung;
    Steuerung* steuerung = nullptr;
    // Last, so that its thread ends before the components it works with go.
    testsupport::AndererPlaner anderer;
};

TEST_P(AenderungTest, NewRulesTakeCodeAndNumberFromTheDatabase) {
    // Both clients show 1 with three children.
    const TRegelStand anlage = Regel(1), ablauf = Regel(4);
    const TAenderungsErgebnis erste = RegelEinfuegen(*sqx, anlage, 5, 4, "Schlammbehandlung");
    ASSERT_TRUE(erste.Ok()) << erste.sText;
    EXPECT_EQ(erste.iId, 6);

    // The second client picked the same text from its old list: nothing is written.
    IstKonflikt(RegelEinfuegen(*sqx2, anlage, 5, 4, "Schlammbehandlung"));
    // Another text goes behind the rule the first client made, not onto its number.
    const TAenderungsErgebnis zweite = RegelEinfuegen(*sqx2, anlage, 6, 5, "Gebläsestation");
    ASSERT_TRUE(zweite.Ok()) << zweite.sText;
    EXPECT_EQ(Geschwister(2, 1), (Rows{"2:1:1", "3:2:2", "4:3:3", "6:4:4", "7:5:5"}));

    // A rule under a parent the other client has deleted is not made.
    ASSERT_TRUE(RegelLoeschen(*sqx, ablauf).Ok());
    IstKonflikt(RegelEinfuegen(*sqx2, ablauf, 7, 1, "Rechen"));
    EXPECT_TRUE(Geschwister(3, 3).empty());
    // Nor from a standard text that is gone.
    IstKonflikt(RegelEinfuegen(*sqx2, Regel(2), 99, 1, "Rechen"));

    EXPECT_EQ(Protokoll(), (Rows{"NEW:MSR_MasterRegeln:6::Schlammbehandlung:mm",
                                 "NEW:MSR_MasterRegeln:7::Gebläsestation:ab",
                                 "DEL:MSR_MasterRegeln:4:Ablauf::mm"}));
    EXPECT_TRUE(boxes.lines.empty());
}

TEST_P(AenderungTest, MovesOnAStaleViewChangeNothing) {
    // The second client shows 1.1, 1.2, 1.3 with the numbers 1, 2, 3.
    const TRegelStand zulauf = Regel(2), belebung = Regel(3), ablauf = Regel(4);
    ASSERT_TRUE(RegelLoeschen(*sqx, belebung).Ok());
    ASSERT_EQ(Geschwister(2, 1), (Rows{"2:1:1", "4:3:2"}));

    // "Hoch" on 1.3 would swap it with 1.2, which is gone: both keep their numbers.
    IstKonflikt(RegelVerschieben(*sqx2, ablauf, belebung));
    IstKonflikt(RegelVerschieben(*sqx2, zulauf, belebung));
    EXPECT_EQ(Geschwister(2, 1), (Rows{"2:1:1", "4:3:2"}));

    // Shown anew, the move is made and logged with the numbers.
    ASSERT_TRUE(RegelVerschieben(*sqx2, Regel(4), Regel(2)).Ok());
    EXPECT_EQ(Geschwister(2, 1), (Rows{"4:3:1", "2:1:2"}));
    EXPECT_EQ(Protokoll(),
              (Rows{"DEL:MSR_MasterRegeln:3:Belebung::mm", "MOV:MSR_MasterRegeln:4:2:1:ab"}));
    EXPECT_EQ(
        Zeilen("SELECT MSR_KrzKorr FROM MSR_MasterRegeln WHERE MSR_ID IN (2,4)", {"MSR_KrzKorr"}),
        (Rows{"ab", "ab"}));

    // Cost types: only over the values shown.
    ASSERT_TRUE(KostenartenSpeichern(*sqx, Regel(2), 30, 30, 31, 32).Ok());
    IstKonflikt(KostenartenSpeichern(*sqx2, Regel(2), 30, 30, 20, 20));
    // Saving what is stored already finds the row too.
    EXPECT_TRUE(KostenartenSpeichern(*sqx2, Regel(2), 31, 32, 31, 32).Ok());
    EXPECT_EQ(Zeilen("SELECT * FROM MSR_MasterRegeln WHERE MSR_ID=2",
                     {"MSR_IX_Kostenart", "MSR_IX_Kostenart2"}),
              Rows{"31:32"});
}

TEST_P(AenderungTest, DeleteRenumbersWholeOrNotAtAll) {
    const TRegelStand zulauf = Regel(2);
    // The project holds an amount on 1.2.1: neither it nor 1.2 above it can be deleted.
    exec("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES (1,'1.2.1',500)");
    for (const auto& [id, sen] : {std::pair{3, "1.2"}, std::pair{5, "1.2.1"}}) {
        const TAenderungsErgebnis e = RegelLoeschen(*sqx, Regel(id));
        EXPECT_EQ(e.eArt, Art::Abgelehnt) << sen;
        EXPECT_NE(e.sText.find("in der Projektstruktur verwendet wird (Element 1.2.1)"),
                  std::string::npos)
            << e.sText;
    }
    exec("DELETE FROM PSR_ProjektStruktur");

    // A renumbering statement that fails half-way (here a trigger refuses rule 4's number)
    // undoes the delete with it: all rules stay reachable, nothing is logged.
    const std::string trigger =
        onServer() ? "CREATE TRIGGER nummer_gesperrt BEFORE UPDATE ON MSR_MasterRegeln FOR EACH "
                     "ROW IF NEW.MSR_ID = 4 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                     "'Nummer gesperrt'; END IF"
                   : "CREATE TRIGGER nummer_gesperrt BEFORE UPDATE ON MSR_MasterRegeln WHEN "
                     "NEW.MSR_ID = 4 BEGIN SELECT RAISE(ABORT, 'Nummer gesperrt'); END";
    ASSERT_EQ(sqx->Connection()->execute(trigger), "");
    const TAenderungsErgebnis fehler = RegelLoeschen(*sqx, zulauf);
    EXPECT_EQ(fehler.eArt, Art::Fehler);
    EXPECT_NE(fehler.sText.find("Nummer gesperrt"), std::string::npos) << fehler.sText;
    EXPECT_EQ(Geschwister(2, 1), (Rows{"2:1:1", "3:2:2", "4:3:3"}));
    EXPECT_TRUE(Protokoll().empty());

    ASSERT_EQ(sqx->Connection()->execute("DROP TRIGGER nummer_gesperrt"), "");
    ASSERT_TRUE(RegelLoeschen(*sqx, zulauf).Ok());
    EXPECT_EQ(Geschwister(2, 1), (Rows{"3:2:1", "4:3:2"}));
    // The renumbering sets the running numbers only.
    EXPECT_EQ(Zeilen("SELECT MSR_KrzKorr FROM MSR_MasterRegeln WHERE MSR_ID=3", {"MSR_KrzKorr"}),
              Rows{""});
    // The other client deletes the same rule from its old view: nothing more happens.
    IstKonflikt(RegelLoeschen(*sqx2, zulauf));
    EXPECT_EQ(Protokoll(), Rows{"DEL:MSR_MasterRegeln:2:Zulauf::mm"});
}

TEST_P(AenderungTest, ProjectElementsOnceAndAmountsOverWhatWasSeen) {
    const TAenderungsErgebnis neu = PsrElementEinfuegen(*sqx, "1.2.1", 100);
    ASSERT_TRUE(neu.Ok()) << neu.sText;
    EXPECT_EQ(neu.iId, 1);
    // The second client adds the same element, the one above it, or the top: none is added.
    IstKonflikt(PsrElementEinfuegen(*sqx2, "1.2.1", 250));
    for (const char* oben : {"1.2", "1"}) {
        const TAenderungsErgebnis e = PsrElementEinfuegen(*sqx2, oben, 70);
        EXPECT_EQ(e.eArt, Art::Abgelehnt);
        EXPECT_EQ(e.sText, "Das Element " + std::string(oben) +
                               " kann nicht in die Kostenplanung aufgenommen werden, weil das "
                               "Element 1.2.1 darunter schon in der Kostenplanung ist.");
    }
    const TAenderungsErgebnis unten = PsrElementEinfuegen(*sqx2, "1.2.1.4", 70);
    EXPECT_NE(unten.sText.find("weil das Element 1.2.1 darüber"), std::string::npos);
    EXPECT_EQ(Projekt(), Rows{"1:1.2.1:100"});

    // The last writer does not win silently.
    ASSERT_TRUE(PsrBetragAendern(*sqx, 1, "1.2.1", 100, 150.25).Ok());
    IstKonflikt(PsrBetragAendern(*sqx2, 1, "1.2.1", 100, 200));
    EXPECT_TRUE(PsrBetragAendern(*sqx, 1, "1.2.1", 150.25, 150.25).Ok());
    EXPECT_EQ(Projekt(), Rows{"1:1.2.1:150,25"});

    // A removed row takes no amount, and is not removed twice.
    const TPsrCode gesehen = PsrZeile(1);
    ASSERT_TRUE(PsrElementEntfernen(*sqx, gesehen).Ok());
    IstKonflikt(PsrBetragAendern(*sqx2, 1, "1.2.1", 150.25, 300));
    IstKonflikt(PsrElementEntfernen(*sqx2, gesehen));
    EXPECT_TRUE(Projekt().empty());

    // An element whose rule the other client deleted is not added.
    ASSERT_TRUE(RegelLoeschen(*sqx, Regel(4)).Ok());
    IstKonflikt(PsrElementEinfuegen(*sqx2, "1.3", 10));
    EXPECT_TRUE(Projekt().empty());
    EXPECT_EQ(Protokoll(),
              (Rows{"NEW:PSR_ProjektStruktur:1::1.2.1:mm", "DEL:PSR_ProjektStruktur:1:1.2.1::mm",
                    "DEL:MSR_MasterRegeln:4:Ablauf::mm"}));
}

// Amounts of up to 15 digits, as the amount field takes them: each is stored as typed, and the
// other planner's change by the smallest step the field allows there (a cent up to 10^13) is
// seen by a stale save, however large the amount.
TEST_P(AenderungTest, AnotherPlannersCentIsSeenAtFifteenDigits) {
    const auto gespeichert = [&](int id) {
        double r = 0;
        EXPECT_EQ(LeseZeilen(*sqx,
                             "SELECT PSR_Betrag FROM PSR_ProjektStruktur WHERE PSR_ID=" +
                                 std::to_string(id),
                             [&] { r = sqx->gR("PSR_Betrag"); }),
                  "");
        return r;
    };
    struct Fall {
        double gesehen;  // what both planners saw
        double anderer;  // what the other planner saved meanwhile
    } faelle[] = {
        {1000000000000.00, 1000000000000.01}, {1234567890123.45, 1234567890123.46},
        {9999999999999.99, 9999999999999.98}, {-9999999999999.99, -9999999999999.98},
        {12345678901234.5, 12345678901234.4}, {999999999999999, 999999999999998},
        {-999999999999999, -999999999999998}, {0.01, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(FloatToText(false, f.gesehen));
        const TAenderungsErgebnis neu = PsrElementEinfuegen(*sqx, "1.2.1", f.gesehen);
        ASSERT_TRUE(neu.Ok()) << neu.sText;
        EXPECT_EQ(gespeichert(neu.iId), f.gesehen);
        ASSERT_TRUE(PsrBetragAendern(*sqx2, neu.iId, "1.2.1", f.gesehen, f.anderer).Ok());
        EXPECT_EQ(gespeichert(neu.iId), f.anderer);
        IstKonflikt(PsrBetragAendern(*sqx, neu.iId, "1.2.1", f.gesehen, 5));
        EXPECT_EQ(gespeichert(neu.iId), f.anderer);
        // Seen anew, the amount is saved over the other planner's.
        ASSERT_TRUE(PsrBetragAendern(*sqx, neu.iId, "1.2.1", f.anderer, f.gesehen).Ok());
        EXPECT_EQ(gespeichert(neu.iId), f.gesehen);
        ASSERT_TRUE(PsrElementEntfernen(*sqx, PsrZeile(neu.iId)).Ok());
    }
    // An older row may hold a fraction of a cent: the amount shown for it is its own.
    exec(
        "INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES (50,'1.3',"
        "2000000000000.004)");
    EXPECT_TRUE(PsrBetragAendern(*sqx, 50, "1.3", 2000000000000.0, 7).Ok());
    EXPECT_EQ(gespeichert(50), 7);
}

// Amounts an older program stored as text, as German planners write them (a text column on the
// servers, as older schemas had it): a change reads each as the page does and compares it within
// half a cent, and names the row by its stored text. Another planner's text a cent off is seen
// as theirs. A text that is no amount was seen only as that same text, never as 0.
TEST_P(AenderungTest, AmountsStoredAsTextAreChangedAndRemovedAsThePageReadsThem) {
    if (onServer()) exec("ALTER TABLE PSR_ProjektStruktur MODIFY PSR_Betrag VARCHAR(30)");
    ASSERT_EQ(sqx->Init(), "");
    const struct Fall {
        const char* gespeichert;
        double gelesen;       // as the page reads it; no amount where 0
        const char* anderer;  // another planner's text meanwhile
    } faelle[] = {
        {"8.500,00", 8500, "8.500,01"},
        {"1.042.000,00", 1042000, "1.041.999,99"},
        {"12,50", 12.5, "12,51"},
        {"abc", 0, "abd"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.gespeichert);
        const auto speichern = [&](const char* text) {
            exec(
                "DELETE FROM PSR_ProjektStruktur;INSERT INTO PSR_ProjektStruktur "
                "(PSR_ID,PSR_SEN,PSR_Betrag,PSR_KrzKorr) VALUES (1,'1.2.1','" +
                std::string(text) + "','ab')");
        };
        speichern(f.gespeichert);
        const TPsrCode gesehen = PsrZeile(1);
        EXPECT_EQ(gesehen.BetragGelesen().IstBetrag(), f.gelesen != 0);
        EXPECT_EQ(gesehen.Betrag(), f.gelesen);

        // Seen as 0 (no amount) or half a cent off: not what is stored.
        const TBetrag daneben = f.gelesen == 0 ? TBetrag(0) : TBetrag(f.gelesen + 0.0051);
        IstKonflikt(PsrBetragAendern(*sqx, 1, "1.2.1", daneben, 5));
        IstKonflikt(PsrElementEntfernen(
            *sqx, TPsrCode("1.2.1", daneben, gesehen.Standkorr(), gesehen.KrzKorr(), 1)));
        // Another planner's text meanwhile.
        speichern(f.anderer);
        IstKonflikt(PsrBetragAendern(*sqx, 1, "1.2.1", gesehen.BetragGelesen(), 5));
        IstKonflikt(PsrElementEntfernen(*sqx, gesehen));
        EXPECT_EQ(Projekt(), Rows{"1:1.2.1:" + std::string(f.anderer)});

        // Within half a cent of what was seen, the change stores over the text as it stands.
        speichern(f.gespeichert);
        const TBetrag nahe = f.gelesen == 0 ? gesehen.BetragGelesen() : f.gelesen + 0.0049;
        ASSERT_TRUE(PsrBetragAendern(*sqx, 1, "1.2.1", nahe, 77.25).Ok());
        const TPsrCode neu = PsrZeile(1);
        EXPECT_TRUE(neu.BetragGelesen().IstBetrag());
        EXPECT_EQ(neu.Betrag(), 77.25);
        speichern(f.gespeichert);
        ASSERT_TRUE(PsrElementEntfernen(*sqx, gesehen).Ok());
        EXPECT_TRUE(Projekt().empty());
    }
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
}

TEST_P(AenderungTest, StandardTextsWholeAndOverWhatWasSeen) {
    // 80 characters (more bytes) with a quote and a backslash: exactly what the column holds.
    std::string voll = "O'Brien \\ Maß ";
    while (StrLength(voll) < 80) voll += "ä";
    const TAenderungsErgebnis neu = StandardTextEinfuegen(*sqx, 1, 3, voll);
    ASSERT_TRUE(neu.Ok()) << neu.sText;
    EXPECT_EQ(neu.iId, 8);
    EXPECT_EQ(neu.iNummer, 2);
    TVQList_TABLE_MST_MasterTexte texte(sqx2->DbType());
    ASSERT_EQ(LeseStandardTexte(*sqx2, 1, 3, texte), "");
    ASSERT_EQ(texte.RecordCount(), 2);
    EXPECT_EQ(StandardTextAt(texte, 1).MST_Text(), voll);
    EXPECT_EQ(StandardTextAt(texte, 1).MST_KrzKorr(), "mm");
    // The first text of a level without texts gets code 1.
    const TAenderungsErgebnis erster = StandardTextEinfuegen(*sqx2, 2, 4, "Pumpe");
    ASSERT_TRUE(erster.Ok());
    EXPECT_EQ(erster.iNummer, 1);

    ASSERT_TRUE(StandardTextAendern(*sqx, 8, voll, "Zulauf 'Nord'").Ok());
    IstKonflikt(StandardTextAendern(*sqx2, 8, voll, "anders"));

    // The other client makes a rule from the text meanwhile: the text is not deleted.
    ASSERT_TRUE(RegelEinfuegen(*sqx, Regel(3), 8, 2, "Zulauf 'Nord'").Ok());
    const TAenderungsErgebnis inGebrauch = StandardTextLoeschen(*sqx2, 8, "Zulauf 'Nord'");
    EXPECT_EQ(inGebrauch.eArt, Art::Abgelehnt);
    EXPECT_EQ(inGebrauch.sText,
              "Dieser Text kann nicht gelöscht werden, weil er in einer Regel verwendet wird.");
    ASSERT_TRUE(StandardTextLoeschen(*sqx, 9, "Pumpe").Ok());
    IstKonflikt(StandardTextLoeschen(*sqx2, 9, "Pumpe"));

    const Rows log = Protokoll();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0], "NEW:MST_MasterTexte:8::" + StrLeft(voll, 80) + ":mm");
    EXPECT_EQ(log[2], "CHA:MST_MasterTexte:8:" + voll + ":Zulauf 'Nord':mm");
    EXPECT_EQ(log[4], "DEL:MST_MasterTexte:9:Pumpe::mm");
}

TEST_P(AenderungTest, VisibilitySwitchedByTheOtherClient) {
    exec(
        "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,"
        "MSR_Text,MSR_MST_IX_Parent) VALUES (10,1,5,7,1,'Pumpe',9)");
    TW260Filter a(sqx), b(sqx2);
    a.Execute();
    b.Execute();
    ASSERT_TRUE(a.SetFilterWert(9, 7, 1, 1));
    // The other client still shows the element: its switch finds the row and writes none.
    EXPECT_FALSE(b.SetFilterWert(9, 7, 1, 1));
    ASSERT_EQ(boxes.lines.size(), 1u);
    EXPECT_NE(boxes.lines[0].find("Ein anderer Benutzer"), std::string::npos) << boxes.lines[0];
    // It reads the filter again and now shows what is stored.
    EXPECT_FALSE(b.IsVisibleE5_E3(1, 9, 7));
    EXPECT_EQ(Zeilen("SELECT COUNT(*) AS n FROM FLT_Filter", {"n"}), Rows{"1"});

    ASSERT_TRUE(b.SetFilterWert(9, 7, 1, 0));
    EXPECT_FALSE(a.SetFilterWert(9, 7, 1, 0));
    EXPECT_TRUE(a.IsVisibleE5_E3(1, 9, 7));
    EXPECT_EQ(Zeilen("SELECT COUNT(*) AS n FROM FLT_Filter", {"n"}), Rows{"0"});
}

// Part groups and elements for the visibility switch: Bautechnik (code 1) hangs on parent code
// 1, so it stands below Rechen (1.2.1) and, with the second plant, below 2.2.1; Erdarbeiten
// (code 1, as its parent) below it, and Beton (code 2) below Maschinentechnik (code 2).
const char* const kElemente =
    "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,"
    "MSR_MST_IX_Parent) VALUES (20,1,4,1,1,'Bautechnik',1);"
    "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,"
    "MSR_MST_IX_Parent) VALUES (21,1,4,2,2,'Maschinentechnik',1);"
    "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,"
    "MSR_MST_IX_Parent) VALUES (22,1,5,1,1,'Erdarbeiten',1);"
    "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,"
    "MSR_MST_IX_Parent) VALUES (23,1,5,2,1,'Beton',2)";

// An element of the project is not hidden: its row would leave the project page while its amount
// stays in every sum. Hiding Erdarbeiten below Bautechnik for level-3 code 1 meets every project
// row with the codes 1, 1 and 1 on the levels 3 to 5, however it is stored; rows elsewhere are
// no reason to refuse.
TEST_P(AenderungTest, AnElementOfTheProjectIsNotHidden) {
    exec(kZweiteAnlage);
    exec(kElemente);
    struct Fall {
        std::vector<const char*> zeilen;
        const char* abgelehnt;  // the refusal's first sentence; nullptr: the filter is written
    } faelle[] = {
        {{"1.2.1.1.1"},
         "Das Element 1.2.1.1.1 kann nicht ausgeblendet werden, weil es in der Kostenplanung "
         "ist."},
        {{"2.2.01.1.1", "1.2.1.1.1", "1.3"},
         "Die Elemente 1.2.1.1.1, 2.2.01.1.1 können nicht ausgeblendet werden, weil sie in der "
         "Kostenplanung sind."},
        {{"1.2.1.1", "1.2.1.2.1", "1.2.1.1.2", "1.2.1", "1.1.1"}, nullptr},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.zeilen.front());
        exec("DELETE FROM PSR_ProjektStruktur;DELETE FROM FLT_Filter;DELETE FROM SYL_Logging");
        int id = 1;
        for (const char* zeile : f.zeilen)
            exec("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES (" +
                 std::to_string(id++) + ",'" + zeile + "',8500)");
        const TAenderungsErgebnis e = FilterEinschalten(*sqx, 1, 1, 1);
        const Rows filter =
            Zeilen("SELECT * FROM FLT_Filter", {"FLT_Code", "FLT_ErgebnisCode", "FLT_FilterCode"});
        if (f.abgelehnt) {
            EXPECT_EQ(e.eArt, Art::Abgelehnt) << e.sText;
            EXPECT_EQ(e.sText.substr(0, e.sText.find("$$")), f.abgelehnt);
            EXPECT_NE(e.sText.find("$$Entfernen Sie"), std::string::npos) << e.sText;
            EXPECT_TRUE(filter.empty());
            EXPECT_TRUE(Protokoll().empty());
        } else {
            EXPECT_EQ(e.eArt, Art::Gespeichert) << e.sText;
            EXPECT_EQ(filter, Rows{"1:1:1"});
        }
    }
}

TEST_P(AenderungTest, AnElementAddedWhileItIsBeingHiddenStaysVisible) {
    // The other client adds the element while the switch runs, just before the filter row is
    // written. The switch holds what it relies on from its first read (the tables where they
    // have no transactions, the database file, on InnoDB tables the element's rules, which a new
    // project row of the element holds while it is written): the other one waits and then finds
    // the element hidden. Never both.
    exec(kElemente);
    Steuern();
    TAenderungsErgebnis element;
    Dazwischen("INSERT INTO FLT_Filter",
               [&] { element = PsrElementEinfuegen(*sqx2, "1.2.1.1.1", 8500); });
    const TAenderungsErgebnis e = FilterEinschalten(*sqx, 1, 1, 1);
    anderer.Warten();
    EXPECT_TRUE(anderer.HatGewartet());
    EXPECT_EQ(e.eArt, Art::Gespeichert) << e.sText;
    IstKonflikt(element);
    EXPECT_EQ(element.sText.rfind("Das Element 1.2.1.1.1 ist ausgeblendet worden.", 0), 0u)
        << element.sText;
    EXPECT_EQ(Zeilen("SELECT COUNT(*) AS n FROM FLT_Filter", {"n"}), Rows{"1"});
    EXPECT_TRUE(Projekt().empty());
    EXPECT_EQ(Protokoll(), Rows{"NEW:FLT_Filter:1::1:1:1:mm"});
}

TEST_P(AenderungTest, ARuleIsInUseWhereverAProjectRowPassesThroughIt) {
    exec(kZweiteAnlage);
    // A rule is in use when a row's number on the rule's level is the rule's code and its number
    // one level up the rule's parent code, under whatever path; stored codes may carry zeros.
    struct Fall {
        const char* zeile;
        int regel;
        bool verwendet;
    } faelle[] = {
        {"2.2.1", 5, true},      // Rechen in its other place, under 2.2 Druckleitung
        {"01.02.1", 5, true},    // the same row as 1.2.1, stored with leading zeros
        {"1.2.1.4.7", 5, true},  // far below it
        {"2.2.1", 7, true},      // Druckleitung itself
        {"2.2", 7, true},       {"2.2.1", 6, true},  // Pumpwerk
        {"2.2.1", 3, false},                         // Belebung has code 2 as well, but below 1
        {"1.2", 7, false},      {"2.2.1", 1, false},
        {"1.3", 5, false},      {"2", 5, false},  // above the rule
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.zeile) + " / rule " + std::to_string(f.regel));
        exec(
            "DELETE FROM PSR_ProjektStruktur;DELETE FROM MSR_MasterRegeln;DELETE FROM SYL_Logging");
        exec(kRegeln);
        exec(kZweiteAnlage);
        exec("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES (1,'" +
             std::string(f.zeile) + "',8500)");
        const TAenderungsErgebnis e = RegelLoeschen(*sqx, Regel(f.regel));
        if (f.verwendet) {
            EXPECT_EQ(e.eArt, Art::Abgelehnt) << e.sText;
            EXPECT_NE(e.sText.find("(Element " + std::string(f.zeile) + ")"), std::string::npos)
                << e.sText;
            EXPECT_EQ(Zeilen("SELECT MSR_ID FROM MSR_MasterRegeln WHERE MSR_ID=" +
                                 std::to_string(f.regel),
                             {"MSR_ID"}),
                      Rows{std::to_string(f.regel)});
            EXPECT_TRUE(Protokoll().empty());
        } else {
            EXPECT_TRUE(e.Ok()) << e.sText;
        }
    }
    // Every element in the way is named.
    exec("DELETE FROM PSR_ProjektStruktur;DELETE FROM MSR_MasterRegeln");
    exec(kRegeln);
    exec("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES (1,'2.2.1',1)");
    exec("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES (2,'1.2.1.3',1)");
    const TAenderungsErgebnis e = RegelLoeschen(*sqx, Regel(5));
    EXPECT_NE(e.sText.find("(Elemente 1.2.1.3, 2.2.1).$$Entfernen Sie die Elemente zuerst"),
              std::string::npos)
        << e.sText;
}

TEST_P(AenderungTest, ElementsAddedMeanwhileKeepTheirRuleOnEveryEngine) {
    // The other client adds an element through Rechen while the delete runs, after its reads:
    // the delete holds the project and the rule, so the other one waits, and then finds the
    // rule gone. No element is left without its rule, whichever way the engine holds tables.
    exec(kZweiteAnlage);
    Steuern();
    TAenderungsErgebnis element;
    Dazwischen("DELETE FROM MSR_MasterRegeln",
               [&] { element = PsrElementEinfuegen(*sqx2, "2.2.1", 8500); });
    const TAenderungsErgebnis e = RegelLoeschen(*sqx, Regel(5));
    anderer.Warten();
    EXPECT_TRUE(anderer.HatGewartet());
    EXPECT_EQ(e.eArt, Art::Gespeichert) << e.sText;
    IstKonflikt(element);
    EXPECT_EQ(element.sText.rfind("Das Element 2.2.1 gibt es im Katalog nicht mehr.", 0), 0u)
        << element.sText;
    EXPECT_TRUE(Geschwister(3, 2).empty());
    EXPECT_TRUE(Projekt().empty());
    EXPECT_EQ(Protokoll(), Rows{"DEL:MSR_MasterRegeln:5:Rechen::mm"});
}

TEST_P(AenderungTest, AReusedIdNeverNamesAnotherPlannersRule) {
    exec(
        "INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) "
        "VALUES (8,1,3,2,'Sandfang')");
    // The second client shows Rechen (the rule with the largest id) below Belebung.
    const TRegelStand rechen = Regel(5);
    // The first client replaces it: the new rule takes the freed id and the same place.
    const auto ersetzen = [&] {
        ASSERT_TRUE(RegelLoeschen(*sqx, rechen).Ok());
        const TAenderungsErgebnis neu = RegelEinfuegen(*sqx, Regel(3), 8, 2, "Sandfang");
        ASSERT_TRUE(neu.Ok()) << neu.sText;
        ASSERT_EQ(neu.iId, 5);
    };
    ersetzen();
    ASSERT_EQ(Geschwister(3, 2), Rows{"5:2:1"});

    // Delete, cost types and adding the old element all miss the new rule.
    IstKonflikt(RegelLoeschen(*sqx2, rechen));
    IstKonflikt(KostenartenSpeichern(*sqx2, rechen, 30, 30, 31, 33));
    IstKonflikt(PsrElementEinfuegen(*sqx2, "1.2.1", 100));
    EXPECT_EQ(Geschwister(3, 2), Rows{"5:2:1"});
    EXPECT_EQ(
        Zeilen("SELECT * FROM MSR_MasterRegeln WHERE MSR_ID=5", {"MSR_Text", "MSR_IX_Kostenart2"}),
        Rows{"Sandfang:30"});
    EXPECT_TRUE(Projekt().empty());
    EXPECT_EQ(Protokoll(),
              (Rows{"DEL:MSR_MasterRegeln:5:Rechen::mm", "NEW:MSR_MasterRegeln:5::Sandfang:mm"}));
    // The element of the new rule can be added.
    EXPECT_TRUE(PsrElementEinfuegen(*sqx2, "1.2.2", 100).Ok());
}

TEST_P(AenderungTest, AReplacementMeanwhileWaitsAndThenTakesTheFreedId) {
    // As above, but the other client replaces the rule while the first one's delete runs,
    // after its reads: it waits for the delete, finds the rule gone, and its new rule takes the
    // freed id. Each planner's log names what that planner did.
    exec(
        "INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) "
        "VALUES (8,1,3,2,'Sandfang')");
    const TRegelStand rechen = Regel(5), belebung = Regel(3);
    TAenderungsErgebnis alt, neu;
    Steuern();
    Dazwischen("DELETE FROM MSR_MasterRegeln", [&] {
        alt = RegelLoeschen(*sqx2, rechen);
        neu = RegelEinfuegen(*sqx2, belebung, 8, 2, "Sandfang");
    });
    EXPECT_EQ(RegelLoeschen(*sqx, rechen).eArt, Art::Gespeichert);
    anderer.Warten();
    EXPECT_TRUE(anderer.HatGewartet());
    IstKonflikt(alt);
    ASSERT_TRUE(neu.Ok()) << neu.sText;
    EXPECT_EQ(neu.iId, 5);
    EXPECT_EQ(Geschwister(3, 2), Rows{"5:2:1"});
    EXPECT_EQ(Protokoll(),
              (Rows{"DEL:MSR_MasterRegeln:5:Rechen::mm", "NEW:MSR_MasterRegeln:5::Sandfang:ab"}));
}

TEST_P(AenderungTest, AProjectRowStoredInAnotherFormStaysChangeable) {
    // Older data: the code of 1.2.1 stored with a leading zero, as the project list reads it.
    exec("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES (3,'1.02.1',500)");
    // The tree's form of the code is not the stored one: it finds no row.
    IstKonflikt(PsrBetragAendern(*sqx, 3, "1.2.1", 500, 600));
    ASSERT_TRUE(PsrBetragAendern(*sqx, 3, "1.02.1", 500, 600).Ok());
    EXPECT_EQ(Projekt(), Rows{"3:1.02.1:600"});
    // No second row on the element, whatever the form of the code.
    IstKonflikt(PsrElementEinfuegen(*sqx2, "1.2.1", 100));
    ASSERT_TRUE(PsrElementEntfernen(*sqx, PsrZeile(3)).Ok());
    EXPECT_TRUE(Projekt().empty());
    EXPECT_EQ(Protokoll(), Rows{"DEL:PSR_ProjektStruktur:3:1.02.1::mm"});
}

// Rules of code 0 on every level: 0, 1.0, 1.2.0 (below Belebung), 1.2.1.0 (below Rechen) and
// 1.2.1.1.0 (below Bautechnik, with kElemente).
const char* const kCodeNullRegeln =
    "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,"
    "MSR_MST_IX_Parent) VALUES (30,1,1,0,2,'Allgemein',0);"
    "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,"
    "MSR_MST_IX_Parent) VALUES (31,1,2,0,4,'Vorarbeiten',1);"
    "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,"
    "MSR_MST_IX_Parent) VALUES (32,1,3,0,2,'Provisorien',2);"
    "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,"
    "MSR_MST_IX_Parent) VALUES (33,1,4,0,3,'Sonstiges',1);"
    "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,"
    "MSR_MST_IX_Parent) VALUES (34,1,5,0,2,'Inbetriebnahme',1)";

// One stored project row of older data against every change that asks the project: the page's
// sums and every check read it alike. A row whose code names an element is that element's (in
// its sum; in the way of adding it, an element above or below it, hiding it, deleting a rule
// on its path); any other row is listed apart and in no one's way, also where the first five
// parts of its code, read anyhow, would name an element. Only a row of the element itself, seen
// from an older view, is another planner's change.
TEST_P(AenderungTest, AStoredCodeIsInTheWayOfTheElementItNamesOnly) {
    struct Fall {
        const char* gespeichert;
        const char* element;  // "": names none
        std::vector<const char*> proben;
    } faelle[] = {
        {"01.02.01.01.00001", "1.2.1.1.1", {"1.2.1.1.1", "1.2.1.1", "1.2.1.1.0"}},
        {" 1 .2. 1.1 . 1 ", "1.2.1.1.1", {"1.2.1.1"}},
        {"1.2.1.1.+1", "", {"1.2.1.1.1", "1.2.1.1"}},
        {"1.2.1.1.1.1", "", {"1.2.1.1.1", "1.2.1.1"}},
        {"1.2.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1",
         "",
         {"1.2.1.1.1"}},
        {"1.2.1.1.12345678901234567890", "", {"1.2.1.1", "1.2.1.1.1"}},
        {"1.2.1.1.2147483648", "", {"1.2.1.1"}},
        {"0", "0", {"0", "1"}},
        {"1.0", "1.0", {"1", "1.0", "1.1"}},
        {"1.2.0", "1.2.0", {"1.2", "1.2.0", "1.2.1"}},
        {"1.2.1.0", "1.2.1.0", {"1.2.1", "1.2.1.0", "1.2.1.1"}},
        {"1.2.1.1.0", "1.2.1.1.0", {"1.2.1.1", "1.2.1.1.0", "1.2.1.1.1"}},
    };
    const auto unter = [](const std::string& a, const std::string& b) {
        return a.rfind(b + ".", 0) == 0;
    };
    const auto teile = [](const std::string& code) {
        std::vector<int> out;
        std::istringstream in(code);
        for (std::string t; std::getline(in, t, '.');) out.push_back(std::stoi(t));
        return out;
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string("\"") + f.gespeichert + "\"");
        const std::string s = f.gespeichert, e = f.element;
        const auto neu = [&] {
            exec(
                "DELETE FROM PSR_ProjektStruktur;DELETE FROM FLT_Filter;"
                "DELETE FROM MSR_MasterRegeln;DELETE FROM SYL_Logging");
            exec(kRegeln);
            exec(kElemente);
            exec(kCodeNullRegeln);
            exec("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES (7," +
                 sqx->vS(s) + ",25)");
        };
        neu();
        // The page's sums: at the element, or apart as no code.
        TW260Filter filter(sqx);
        filter.Execute();
        TW260 baum;
        baum.SQX = sqx;
        baum.m_oW260Filter = &filter;
        baum.MaxEbene = 5;
        baum.StrukturNr = 1;
        ASSERT_EQ(baum.Execute(), "");
        TPsr psr(sqx);
        ASSERT_EQ(psr.Execute(), "");
        TPsrSummen summen;
        summen.Aufbauen(psr, [&](const std::string& c) { return baum.GetNodeInfo(c) != nullptr; });
        if (e.empty()) {
            ASSERT_EQ(summen.OhneElement().size(), 1u);
            EXPECT_EQ(summen.OhneElement()[0].sGrund, "kein gültiger Code");
        } else {
            EXPECT_TRUE(summen.OhneElement().empty());
            ASSERT_NE(summen.Get(e), nullptr);
            EXPECT_EQ(summen.Get(e)->iEigeneZeilen, 1);
        }

        for (const std::string p : f.proben) {
            SCOPED_TRACE(p);
            ASSERT_NE(baum.GetNodeInfo(p), nullptr);
            const TRegelStand regel = RegelStandAus(*baum.GetNodeInfo(p)->m_oMSR);
            const auto keinAndererPlaner = [](const TAenderungsErgebnis& r) {
                EXPECT_EQ(r.sText.find("anderer Benutzer"), std::string::npos) << r.sText;
            };

            neu();
            const TAenderungsErgebnis hinzu = PsrElementEinfuegen(*sqx, p, 10);
            if (!e.empty() && e == p) {
                IstKonflikt(hinzu);
                EXPECT_NE(hinzu.sText.find("Das Element " + p + " ist schon in der Kostenplanung."),
                          std::string::npos);
            } else if (!e.empty() && (unter(e, p) || unter(p, e))) {
                EXPECT_EQ(hinzu.eArt, Art::Abgelehnt);
                EXPECT_EQ(hinzu.sText, "Das Element " + p +
                                           " kann nicht in die Kostenplanung aufgenommen werden, "
                                           "weil das Element " +
                                           s + (unter(e, p) ? " darunter" : " darüber") +
                                           " schon in der Kostenplanung ist.");
            } else {
                EXPECT_EQ(hinzu.eArt, Art::Gespeichert) << hinzu.sText;
                EXPECT_EQ(
                    Zeilen("SELECT PSR_SEN FROM PSR_ProjektStruktur WHERE PSR_ID=8", {"PSR_SEN"}),
                    Rows{p});
            }

            if (teile(p).size() == 5) {
                neu();
                const std::vector<int> z = teile(p);
                const TAenderungsErgebnis aus = FilterEinschalten(*sqx, z[3], z[4], z[2]);
                keinAndererPlaner(aus);
                if (e == p) {
                    EXPECT_EQ(aus.eArt, Art::Abgelehnt);
                    EXPECT_EQ(aus.sText.rfind("Das Element " + s + " kann nicht ausgeblendet", 0),
                              0u)
                        << aus.sText;
                } else {
                    EXPECT_EQ(aus.eArt, Art::Gespeichert) << aus.sText;
                }
            }

            neu();
            const TAenderungsErgebnis weg = RegelLoeschen(*sqx, regel);
            keinAndererPlaner(weg);
            if (!e.empty() && (e == p || unter(e, p))) {
                EXPECT_EQ(weg.eArt, Art::Abgelehnt);
                EXPECT_NE(weg.sText.find("(Element " + s + ")"), std::string::npos) << weg.sText;
            } else {
                EXPECT_EQ(weg.eArt, Art::Gespeichert) << weg.sText;
            }
        }
    }
}

TEST_P(AenderungTest, TextConditionsAreExactAndTakeATextWithoutValue) {
    // The stored text, what the planner saw, and whether the change finds the row.
    struct Fall {
        const char* gespeichert;  // nullptr: NULL
        const char* gesehen;
        bool findet;
    } faelle[] = {
        {nullptr, "", true},  // a text without value reads ""
        {"", "", true},
        {"Zulauf", "Zulauf", true},
        {"ZULAUF", "Zulauf", false},   // only the letter case differs
        {"Zulauf ", "Zulauf", false},  // a trailing blank
        {"Zulauf", "Zulauf ", false},
        {"Zuläuf", "ZULÄUF", false},
        {"Gebläsestation", "Gebläsestation", true},  // a latin1 column holds it as one byte
        {"Straße", "Strasse", false},
        {"Zulauf", "", false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.gespeichert ? f.gespeichert : "NULL") + " / " + f.gesehen);
        exec(
            "DELETE FROM MST_MasterTexte WHERE MST_ID=20;DELETE FROM MSR_MasterRegeln WHERE "
            "MSR_ID=20;DELETE FROM SYL_Logging");
        const std::string wert = f.gespeichert ? "'" + std::string(f.gespeichert) + "'" : "NULL";
        exec(
            "INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) "
            "VALUES (20,1,4,1," +
            wert + ")");
        exec(
            "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,"
            "MSR_Text,MSR_MST_IX_Parent) VALUES (20,1,4,1,1," +
            wert + ",9)");
        TRegelStand regel = Regel(20);
        regel.sText = f.gesehen;
        const TAenderungsErgebnis aendern = StandardTextAendern(*sqx, 20, f.gesehen, "Neu");
        const TAenderungsErgebnis loeschen = RegelLoeschen(*sqx, regel);
        EXPECT_EQ(aendern.Ok(), f.findet) << aendern.sText;
        EXPECT_EQ(loeschen.Ok(), f.findet) << loeschen.sText;
        if (!f.findet) {
            IstKonflikt(aendern);
            IstKonflikt(loeschen);
        }
        EXPECT_EQ(Zeilen("SELECT MST_Text FROM MST_MasterTexte WHERE MST_ID=20", {"MST_Text"}),
                  Rows{f.findet ? "Neu" : f.gespeichert});
    }
}

TEST_P(AenderungTest, WithoutRowCountsWhatWasWrittenIsReadBack) {
    exec("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES (1,'1.1',100)");
    // The second client's view, taken before the first client's changes.
    const TRegelStand zulauf = Regel(2), belebung = Regel(3);
    ASSERT_TRUE(KostenartenSpeichern(*sqx, zulauf, 30, 30, 31, 31).Ok());
    ASSERT_TRUE(PsrBetragAendern(*sqx, 1, "1.1", 100, 150).Ok());
    ASSERT_TRUE(StandardTextAendern(*sqx, 3, "Belebung", "Belebungsbecken").Ok());
    ASSERT_TRUE(RegelVerschieben(*sqx, Regel(3), Regel(2)).Ok());
    exec("DELETE FROM SYL_Logging");

    // A driver that tells no row counts: each write is read back in its transaction.
    Steuern(sqx2).ohneZeilenzahl = true;
    IstKonflikt(KostenartenSpeichern(*sqx2, zulauf, 30, 30, 20, 20));
    IstKonflikt(PsrBetragAendern(*sqx2, 1, "1.1", 100, 200));
    IstKonflikt(StandardTextAendern(*sqx2, 3, "Belebung", "Belebung Nord"));
    IstKonflikt(RegelVerschieben(*sqx2, zulauf, belebung));
    // An element whose path is gone: the insert writes nothing, and no id is handed out.
    const TAenderungsErgebnis leer = PsrElementEinfuegen(*sqx2, "1.4", 10);
    IstKonflikt(leer);
    EXPECT_EQ(leer.iId, 0);
    EXPECT_TRUE(Protokoll().empty());
    EXPECT_EQ(Projekt(), Rows{"1:1.1:150"});
    EXPECT_EQ(Geschwister(2, 1), (Rows{"3:2:1", "2:1:2", "4:3:3"}));

    // Changes over what is stored are made and logged.
    EXPECT_TRUE(KostenartenSpeichern(*sqx2, Regel(2), 31, 31, 20, 20).Ok());
    EXPECT_TRUE(PsrBetragAendern(*sqx2, 1, "1.1", 150, 200).Ok());
    const TAenderungsErgebnis neu = PsrElementEinfuegen(*sqx2, "1.3", 10);
    ASSERT_TRUE(neu.Ok()) << neu.sText;
    EXPECT_EQ(neu.iId, 2);
    EXPECT_TRUE(PsrElementEntfernen(*sqx2, PsrZeile(1)).Ok());
    EXPECT_EQ(Projekt(), Rows{"2:1.3:10"});
    EXPECT_EQ(Protokoll(),
              (Rows{"NEW:PSR_ProjektStruktur:2::1.3:ab", "DEL:PSR_ProjektStruktur:1:1.1::ab"}));
}

TEST_P(AenderungTest, AnElementAndItsParentAreNeverBothAdded) {
    // The second client adds 1.2.1 after the first client's reads, just before its insert of
    // 1.2. Where the change holds the table, the other one waits and is then refused, naming
    // 1.2; on InnoDB tables its row goes in first, the first insert itself finds it, and the
    // change, read again, names it.
    Steuern();
    TAenderungsErgebnis unten;
    Dazwischen("INSERT INTO PSR_ProjektStruktur",
               [&] { unten = PsrElementEinfuegen(*sqx2, "1.2.1", 40); });
    const TAenderungsErgebnis oben = PsrElementEinfuegen(*sqx, "1.2", 70);
    anderer.Warten();
    const TAenderungsErgebnis& abgelehnt = haeltTabellen() ? unten : oben;
    EXPECT_EQ((haeltTabellen() ? oben : unten).eArt, Art::Gespeichert);
    EXPECT_EQ(abgelehnt.eArt, Art::Abgelehnt);
    EXPECT_EQ(abgelehnt.sText,
              haeltTabellen()
                  ? "Das Element 1.2.1 kann nicht in die Kostenplanung aufgenommen werden, weil "
                    "das Element 1.2 darüber schon in der Kostenplanung ist."
                  : "Das Element 1.2 kann nicht in die Kostenplanung aufgenommen werden, weil "
                    "das Element 1.2.1 darunter schon in der Kostenplanung ist.");
    EXPECT_EQ(Projekt(), Rows{haeltTabellen() ? "1:1.2:70" : "1:1.2.1:40"});
}

TEST_P(AenderungTest, ANewKeyTakenMeanwhileGivesTheNextOne) {
    // Two planners save at the same moment: the other one's row takes the key (or the text
    // code) the first one read. The first change takes the next free one and is stored, with
    // one log row; nothing is refused. Where the change holds its tables, no key can be taken
    // between its reads and its writes.
    if (haeltTabellen()) GTEST_SKIP() << "the change holds its tables from its first read";
    struct Fall {
        const char* tabelle;
        std::string anderer;  // the other planner's row under the key the change read
        std::function<TAenderungsErgebnis()> aenderung;
        int iId;  // the key the change ends up with
    };
    const std::vector<Fall> faelle = {
        {"PSR_ProjektStruktur",
         "INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES (1,'1.3',5)",
         [&] { return PsrElementEinfuegen(*sqx, "1.1", 70); }, 2},
        {"MSR_MasterRegeln",
         "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,"
         "MSR_Text,MSR_MST_IX_Parent) VALUES (51,2,1,1,1,'Andere Struktur',0)",
         [&] { return RegelEinfuegen(*sqx, Regel(2), 7, 1, "Rechen"); }, 52},
        {"MST_MasterTexte",
         "INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) "
         "VALUES (8,1,2,6,'Faulturm')",
         [&] { return StandardTextEinfuegen(*sqx, 1, 2, "Nachklärung"); }, 9},
        {"FLT_Filter",
         "INSERT INTO FLT_Filter (FLT_ID,FLT_Ebene,FLT_Code,FLT_ErgebnisEbene,FLT_ErgebnisCode,"
         "FLT_FilterEbene,FLT_FilterCode,FLT_Wert) VALUES (1,4,9,5,9,3,9,1)",
         [&] { return FilterEinschalten(*sqx, 1, 1, 2); }, 2},
    };
    // A level-5 element 1 under level-4 code 1, for the filter.
    exec(
        "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,"
        "MSR_Text,MSR_MST_IX_Parent) VALUES (50,1,5,1,1,'Motor',1)");
    Steuern();
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.tabelle);
        const std::size_t logVorher = Protokoll().size();
        Dazwischen(std::string("INSERT INTO ") + f.tabelle,
                   [&] { EXPECT_EQ(sqx2->Execute(f.anderer), ""); });
        const TAenderungsErgebnis e = f.aenderung();
        anderer.Warten();
        EXPECT_EQ(e.eArt, Art::Gespeichert) << e.sText;
        EXPECT_EQ(e.iId, f.iId);
        EXPECT_EQ(Protokoll().size(), logVorher + 1);
    }
    // The text took the next free code after the other planner's 6.
    EXPECT_EQ(Zeilen("SELECT MST_Code FROM MST_MasterTexte WHERE MST_Ebene=2 AND "
                     "MST_Text='Nachklärung'",
                     {"MST_Code"}),
              Rows{"7"});
    EXPECT_TRUE(boxes.lines.empty());
}

TEST_P(AenderungTest, LogNumbersTakenMeanwhileAreSkipped) {
    // Two planners save at the same moment: the other client's log row takes the number the
    // first client read.
    Steuerung& steuern = Steuern();
    const auto andererLogEintrag = [&] {
        if (!haeltTabellen()) {
            ASSERT_EQ(TSYL(sqx2).Write("NEW", "PSR_ProjektStruktur", 77, "", "1.3"), "");
        } else {
            // The file's write lock and the table locks keep the other client out; the row goes
            // in through the first client's own connection right before its log row.
            ASSERT_EQ(
                steuern.roh("INSERT INTO SYL_Logging (SYL_ID,SYL_Aktion,SYL_Record_ID,SYL_Wert_Neu,"
                            "SYL_KrzKorr) VALUES (1,'NEW',77,'1.3','ab')"),
                "");
        }
    };
    steuern.vorher("INSERT INTO SYL_Logging", andererLogEintrag);
    const TAenderungsErgebnis e = PsrElementEinfuegen(*sqx, "1.2", 70);
    ASSERT_TRUE(e.Ok()) << e.sText;
    EXPECT_EQ(e.eArt, Art::Gespeichert);
    EXPECT_EQ(Zeilen("SELECT * FROM SYL_Logging ORDER BY SYL_ID", {"SYL_ID", "SYL_Record_ID"}),
              (Rows{"1:77", "2:1"}));
    EXPECT_TRUE(boxes.lines.empty());
}

TEST_P(AenderungTest, ALogRowThatFailsIsToldAsTheEngineLeftTheChange) {
    const std::string trigger =
        onServer() ? "CREATE TRIGGER log_gesperrt BEFORE INSERT ON SYL_Logging FOR EACH ROW "
                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Protokoll gesperrt'"
                   : "CREATE TRIGGER log_gesperrt BEFORE INSERT ON SYL_Logging BEGIN SELECT "
                     "RAISE(ABORT, 'Protokoll gesperrt'); END";
    ASSERT_EQ(sqx->Connection()->execute(trigger), "");

    // A rule: a log table with transactions undoes the delete with the failed log row, and the
    // planner reads that nothing was stored. A MyISAM log table cannot undo a row, so the log
    // row follows the commit there: the rule is deleted, and the planner reads that the change
    // is stored but not logged.
    const TAenderungsErgebnis regel = RegelLoeschen(*sqx, Regel(4));
    if (!logMitTransaktion()) {
        EXPECT_EQ(regel.eArt, Art::NichtProtokolliert) << regel.sText;
        EXPECT_TRUE(MeldeAenderung(regel));
        EXPECT_EQ(Geschwister(2, 1), (Rows{"2:1:1", "3:2:2"}));
    } else {
        EXPECT_EQ(regel.eArt, Art::Fehler);
        EXPECT_FALSE(MeldeAenderung(regel));
        EXPECT_EQ(Geschwister(2, 1), (Rows{"2:1:1", "3:2:2", "4:3:3"}));
    }
    ASSERT_EQ(boxes.lines.size(), 1u);
    EXPECT_NE(boxes.lines[0].find("Protokoll gesperrt"), std::string::npos) << boxes.lines[0];
    const TBenutzerMeldung gezeigt = Gezeigt(boxes.lines[0]);
    EXPECT_EQ(gezeigt.sText.find("nichts gespeichert") != std::string::npos, logMitTransaktion())
        << gezeigt.sText;
    EXPECT_EQ(
        gezeigt.sText.find("gespeichert, aber nicht im Aktions-Log vermerkt") != std::string::npos,
        !logMitTransaktion())
        << gezeigt.sText;

    // A project row: the same on each engine.
    boxes.lines.clear();
    const TAenderungsErgebnis element = PsrElementEinfuegen(*sqx, "1.2", 70);
    if (!logMitTransaktion()) {
        EXPECT_EQ(element.eArt, Art::NichtProtokolliert) << element.sText;
        EXPECT_TRUE(MeldeAenderung(element));
        EXPECT_EQ(Projekt(), Rows{"1:1.2:70"});
    } else {
        EXPECT_EQ(element.eArt, Art::Fehler);
        EXPECT_FALSE(MeldeAenderung(element));
        EXPECT_TRUE(Projekt().empty());
    }
    EXPECT_TRUE(Protokoll().empty());
}

TEST_P(AenderungTest, ATriggerThatFailsAfterTheWriteLeavesOneTrueOutcome) {
    // A trigger after the insert fails. The transaction undoes the statement; tables without
    // transactions keep the row all the same. Either way the log names exactly what stands,
    // once, and the planner is told so.
    const auto trigger = [&](const char* name, const char* tabelle) {
        return onServer() ? std::string("CREATE TRIGGER ") + name + " AFTER INSERT ON " + tabelle +
                                " FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                                "'Nachlauf gescheitert'"
                          : std::string("CREATE TRIGGER ") + name + " AFTER INSERT ON " + tabelle +
                                " BEGIN SELECT RAISE(ABORT, 'Nachlauf gescheitert'); END";
    };
    // On the log table: a MyISAM log keeps the row, and the change is stored with one log row,
    // not twenty; a log with transactions takes the change with it.
    ASSERT_EQ(sqx->Connection()->execute(trigger("log_nachlauf", "SYL_Logging")), "");
    const TAenderungsErgebnis erstes = PsrElementEinfuegen(*sqx, "1.1", 10);
    if (!logMitTransaktion()) {
        EXPECT_EQ(erstes.eArt, Art::Gespeichert) << erstes.sText;
        EXPECT_EQ(Projekt(), Rows{"1:1.1:10"});
        EXPECT_EQ(Protokoll(), Rows{"NEW:PSR_ProjektStruktur:1::1.1:mm"});
    } else {
        EXPECT_EQ(erstes.eArt, Art::Fehler) << erstes.sText;
        EXPECT_TRUE(Projekt().empty());
        EXPECT_TRUE(Protokoll().empty());
    }
    ASSERT_EQ(sqx->Connection()->execute("DROP TRIGGER log_nachlauf"), "");
    exec("DELETE FROM PSR_ProjektStruktur;DELETE FROM SYL_Logging");

    // On the project table: a MyISAM table kept the row, which the change takes back under its
    // locks: nothing is stored, on every engine, and the planner reads the database's reason.
    ASSERT_EQ(sqx->Connection()->execute(trigger("psr_nachlauf", "PSR_ProjektStruktur")), "");
    const TAenderungsErgebnis zweites = PsrElementEinfuegen(*sqx, "1.3", 20);
    EXPECT_EQ(zweites.eArt, Art::Fehler) << zweites.sText;
    EXPECT_FALSE(MeldeAenderung(zweites));
    ASSERT_EQ(boxes.lines.size(), 1u);
    const TBenutzerMeldung m = Gezeigt(boxes.lines[0]);
    EXPECT_NE(m.sText.find("Es wurde nichts gespeichert."), std::string::npos) << m.sText;
    EXPECT_NE(m.sDetails.find("Nachlauf gescheitert"), std::string::npos) << m.sDetails;
    EXPECT_TRUE(Projekt().empty());
    EXPECT_TRUE(Protokoll().empty());
}

TEST_P(AenderungTest, TextsTheColumnCannotHoldAreRefusedNotAltered) {
    // A server's latin1 column (older installations) holds umlauts but not these; the
    // database file and a utf8mb4 server hold them all.
    const std::string text = "Pumpe 排水 🚀 ok";
    const TAenderungsErgebnis neu = StandardTextEinfuegen(*sqx, 1, 2, text);
    const TAenderungsErgebnis aendern = StandardTextAendern(*sqx, 6, "Gebläsestation", text);
    if (oldServer) {
        for (const TAenderungsErgebnis* e : {&neu, &aendern}) {
            EXPECT_EQ(e->eArt, Art::Fehler) << e->sText;
            EXPECT_FALSE(MeldeAenderung(*e));
        }
        ASSERT_EQ(boxes.lines.size(), 2u);
        const TBenutzerMeldung m = Gezeigt(boxes.lines[0]);
        EXPECT_EQ(m.sText,
                  "Der Text enthält Zeichen, die die Datenbank nicht speichern kann: 排 水 🚀 "
                  "(die Spalte hat den Zeichensatz latin1). Es wurde nichts gespeichert.");
        EXPECT_NE(m.sDetails.find("Incorrect string value"), std::string::npos) << m.sDetails;
        EXPECT_TRUE(Protokoll().empty());
        EXPECT_EQ(Zeilen("SELECT MST_Text FROM MST_MasterTexte WHERE MST_Ebene=2 ORDER BY MST_Code",
                         {"MST_Text"}),
                  (Rows{"Zulauf", "Belebung", "Ablauf", "Schlammbehandlung", "Gebläsestation"}));
    } else {
        ASSERT_TRUE(neu.Ok()) << neu.sText;
        ASSERT_TRUE(aendern.Ok()) << aendern.sText;
        EXPECT_EQ(Zeilen("SELECT MST_Text FROM MST_MasterTexte WHERE MST_ID=" +
                             std::to_string(neu.iId) + " OR MST_ID=6",
                         {"MST_Text"}),
                  (Rows{text, text}));
        // What was stored is found again exactly.
        EXPECT_TRUE(StandardTextLoeschen(*sqx, neu.iId, text).Ok());
    }
}

TEST_P(AenderungTest, AMoveThatFailsHalfWayIsUndoneWhole) {
    // The second write of a move fails (a trigger refuses rule 3's new number): nothing of the
    // move stays, also where tables without transactions kept the first write, which gets its
    // number, change time and user back.
    exec("UPDATE MSR_MasterRegeln SET MSR_KrzKorr='xy',MSR_Standkorr=" + sqx->vD(40000.5) +
         " WHERE MSR_ID=2");
    const Rows vorher = Zeilen(
        "SELECT MSR_Standkorr, MSR_KrzKorr FROM MSR_MasterRegeln WHERE "
        "MSR_ID=2",
        {"MSR_Standkorr", "MSR_KrzKorr"});
    const std::string trigger =
        onServer() ? "CREATE TRIGGER nummer_gesperrt BEFORE UPDATE ON MSR_MasterRegeln FOR EACH "
                     "ROW IF NEW.MSR_ID = 3 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                     "'Nummer gesperrt'; END IF"
                   : "CREATE TRIGGER nummer_gesperrt BEFORE UPDATE ON MSR_MasterRegeln WHEN "
                     "NEW.MSR_ID = 3 BEGIN SELECT RAISE(ABORT, 'Nummer gesperrt'); END";
    ASSERT_EQ(sqx->Connection()->execute(trigger), "");
    const TAenderungsErgebnis e = RegelVerschieben(*sqx, Regel(2), Regel(3));
    EXPECT_EQ(e.eArt, Art::Fehler) << e.sText;
    EXPECT_NE(e.sText.find("Nummer gesperrt"), std::string::npos) << e.sText;
    EXPECT_EQ(Geschwister(2, 1), (Rows{"2:1:1", "3:2:2", "4:3:3"}));
    EXPECT_EQ(Zeilen("SELECT MSR_Standkorr, MSR_KrzKorr FROM MSR_MasterRegeln WHERE MSR_ID=2",
                     {"MSR_Standkorr", "MSR_KrzKorr"}),
              vorher);
    EXPECT_TRUE(Protokoll().empty());
}

// The planner's sentence for a result, as the box shows it.
std::string Satz(const TAenderungsErgebnis& e) {
    return MeldungFuerBenutzer(e.sText).sText;
}

const char* const kNichtsGespeichertVerbindung =
    "Die Verbindung zum Datenbankserver ist während der Änderung abgebrochen. Es wurde nichts "
    "gespeichert; bitte versuchen Sie es noch einmal.";
const char* const kNichtSicher =
    "Die Verbindung zum Datenbankserver ist abgebrochen, während die Änderung lief; ob sie "
    "gespeichert wurde, ist nicht sicher. Bitte laden Sie die Anzeige neu und prüfen Sie die "
    "Änderung.";
const char* const kTeilweise =
    "Die Änderung ist nur zum Teil gespeichert: Tabellen der Datenbank ohne Transaktionen haben "
    "einen Teil davon behalten. Bitte laden Sie die Anzeige neu und prüfen Sie sie.";

// The connection breaks while a change runs: its answer to one statement is lost, before the
// statement reached the server or after it ran there, and right then another planner does what
// a proof that does not name this change's own effect would take for this change's (a row gone,
// a number or an amount that is what the change wanted, a key taken). The planner reads what is
// true: nothing stored where the transaction went with the connection; stored, with exactly one
// log row, where this change's own rows (key, values, change time and user) or its own log row
// in the same transaction are found; otherwise that it is not known. No log row is written for a
// change that may not be this one's.
TEST_P(AenderungTest, ALostAnswerIsToldAsWhatThisChangeProvably) {
    if (!onServer()) GTEST_SKIP() << "a database file has no connection to lose";
    enum class Erwartet { Nichts, Gespeichert, Ungewiss, Teilweise };
    struct Fall {
        const char* name;
        const char* anweisung;  // the statement whose answer is lost
        bool gelaufen;          // it ran before the answer was lost
        std::function<TAenderungsErgebnis()> aenderung;
        std::function<void()> anderer;  // the other planner, right after the loss
        // With transactions on every table; on the tables the schema upgrade makes MyISAM (as
        // earlier versions made them), the rules and texts InnoDB; on MyISAM tables only.
        Erwartet mitTransaktion, gemischt, ohneTransaktion;
        // What the tables hold afterwards (the same query for both), and the log rows.
        std::string abfrage;
        std::vector<const char*> spalten;
        Rows zeilenMit, zeilenOhne;
        Rows logMit, logOhne;
        // The mixed tables end as MyISAM tables do (else as InnoDB tables).
        bool gemischtWieOhne;
    };
    // The rules as both planners loaded them.
    const TRegelStand anlage = Regel(1), zulauf = Regel(2), belebung = Regel(3), ablauf = Regel(4);
    const auto andererSql = [&](const std::string& sql) {
        return [&, sql] { EXPECT_EQ(sqx2->Execute(sql), "") << sql; };
    };
    const std::string regeln = "SELECT * FROM MSR_MasterRegeln WHERE MSR_Ebene=2 ORDER BY MSR_ID";
    const std::string texte = "SELECT * FROM MST_MasterTexte WHERE MST_Ebene=2 ORDER BY MST_ID";
    const std::string filter = "SELECT * FROM FLT_Filter ORDER BY FLT_ID";
    const std::vector<Fall> faelle = {
        // A new rule whose insert ran: found by its own values on MyISAM; another planner's rule
        // under the same parent meanwhile is no proof either way.
        {"new rule, ran",
         "INSERT INTO MSR_MasterRegeln",
         true,
         [&] { return RegelEinfuegen(*sqx, anlage, 5, 4, "Schlammbehandlung"); },
         [&] { EXPECT_TRUE(RegelEinfuegen(*sqx2, anlage, 6, 5, "Gebläsestation").Ok()); },
         Erwartet::Nichts,
         Erwartet::Nichts,
         Erwartet::Gespeichert,
         regeln,
         {"MSR_ID", "MSR_MST_IX", "MSR_KrzKorr"},
         Rows{"2:1:", "3:2:", "4:3:", "51:5:ab"},
         Rows{"2:1:", "3:2:", "4:3:", "51:4:mm", "52:5:ab"},
         Rows{"NEW:MSR_MasterRegeln:51::Gebläsestation:ab"},
         Rows{"NEW:MSR_MasterRegeln:52::Gebläsestation:ab",
              "NEW:MSR_MasterRegeln:51::Schlammbehandlung:mm"},
         false},
        // A new rule whose insert never got there; the other planner's rule takes the same key
        // and place: a proof by the key alone would take it for this change's.
        {"new rule, not there",
         "INSERT INTO MSR_MasterRegeln",
         false,
         [&] { return RegelEinfuegen(*sqx, anlage, 5, 4, "Schlammbehandlung"); },
         [&] { EXPECT_TRUE(RegelEinfuegen(*sqx2, anlage, 5, 4, "Schlammbehandlung").Ok()); },
         Erwartet::Nichts,
         Erwartet::Nichts,
         Erwartet::Ungewiss,
         regeln,
         {"MSR_ID", "MSR_MST_IX", "MSR_KrzKorr"},
         Rows{"2:1:", "3:2:", "4:3:", "51:4:ab"},
         Rows{"2:1:", "3:2:", "4:3:", "51:4:ab"},
         Rows{"NEW:MSR_MasterRegeln:51::Schlammbehandlung:ab"},
         Rows{"NEW:MSR_MasterRegeln:51::Schlammbehandlung:ab"},
         false},
        // A rule's delete that never got there, while another planner deletes the same rule:
        // "the rule is gone" is no proof, and the removal is logged once.
        {"rule delete, not there",
         "DELETE FROM MSR_MasterRegeln",
         false,
         [&] { return RegelLoeschen(*sqx, ablauf); },
         [&] { EXPECT_TRUE(RegelLoeschen(*sqx2, ablauf).Ok()); },
         Erwartet::Nichts,
         Erwartet::Nichts,
         Erwartet::Ungewiss,
         regeln,
         {"MSR_ID", "MSR_Lfd"},
         Rows{"2:1", "3:2"},
         Rows{"2:1", "3:2"},
         Rows{"DEL:MSR_MasterRegeln:4:Ablauf::ab"},
         Rows{"DEL:MSR_MasterRegeln:4:Ablauf::ab"},
         false},
        // A delete that ran, its renumbering not sent: MyISAM kept the delete, whose renumbering
        // is missing; a later renumbering closes the gap.
        {"rule delete, ran",
         "DELETE FROM MSR_MasterRegeln",
         true,
         [&] { return RegelLoeschen(*sqx, belebung); },
         nullptr,
         Erwartet::Nichts,
         Erwartet::Nichts,
         Erwartet::Ungewiss,
         regeln,
         {"MSR_ID", "MSR_Lfd"},
         Rows{"2:1", "3:2", "4:3"},
         Rows{"2:1", "4:3"},
         Rows{},
         Rows{},
         false},
        // A text change that never got there while another planner writes the same text: "the
        // text reads as wanted" is no proof; this change's change time and user are.
        {"text change, not there",
         "UPDATE MST_MasterTexte",
         false,
         [&] { return StandardTextAendern(*sqx, 4, "Ablauf", "Auslauf"); },
         [&] { EXPECT_TRUE(StandardTextAendern(*sqx2, 4, "Ablauf", "Auslauf").Ok()); },
         Erwartet::Nichts,
         Erwartet::Nichts,
         Erwartet::Ungewiss,
         texte,
         {"MST_ID", "MST_Text", "MST_KrzKorr"},
         Rows{"2:Zulauf:", "3:Belebung:", "4:Auslauf:ab",
              "5:Schlammbehandlung:", "6:Gebläsestation:"},
         Rows{"2:Zulauf:", "3:Belebung:", "4:Auslauf:ab",
              "5:Schlammbehandlung:", "6:Gebläsestation:"},
         Rows{"CHA:MST_MasterTexte:4:Ablauf:Auslauf:ab"},
         Rows{"CHA:MST_MasterTexte:4:Ablauf:Auslauf:ab"},
         false},
        {"text change, ran",
         "UPDATE MST_MasterTexte",
         true,
         [&] { return StandardTextAendern(*sqx, 4, "Ablauf", "Auslauf"); },
         nullptr,
         Erwartet::Nichts,
         Erwartet::Nichts,
         Erwartet::Gespeichert,
         texte,
         {"MST_ID", "MST_Text", "MST_KrzKorr"},
         Rows{"2:Zulauf:", "3:Belebung:", "4:Ablauf:", "5:Schlammbehandlung:", "6:Gebläsestation:"},
         Rows{"2:Zulauf:", "3:Belebung:", "4:Auslauf:mm",
              "5:Schlammbehandlung:", "6:Gebläsestation:"},
         Rows{},
         Rows{"CHA:MST_MasterTexte:4:Ablauf:Auslauf:mm"},
         false},
        // An amount carries no change time or user: whether it was this change that stored it
        // cannot be known, and another planner may save the same amount.
        {"amount, not there",
         "UPDATE PSR_ProjektStruktur",
         false,
         [&] { return PsrBetragAendern(*sqx, 1, "1.1", 100, 250); },
         andererSql("UPDATE PSR_ProjektStruktur SET PSR_Betrag=250 WHERE PSR_ID=1"),
         Erwartet::Nichts,
         Erwartet::Ungewiss,
         Erwartet::Ungewiss,
         "SELECT * FROM PSR_ProjektStruktur",
         {"PSR_ID", "PSR_Betrag"},
         Rows{"1:250"},
         Rows{"1:250"},
         Rows{},
         Rows{},
         true},
        {"amount, ran",
         "UPDATE PSR_ProjektStruktur",
         true,
         [&] { return PsrBetragAendern(*sqx, 1, "1.1", 100, 250); },
         nullptr,
         Erwartet::Nichts,
         Erwartet::Ungewiss,
         Erwartet::Ungewiss,
         "SELECT * FROM PSR_ProjektStruktur",
         {"PSR_ID", "PSR_Betrag"},
         Rows{"1:100"},
         Rows{"1:250"},
         Rows{},
         Rows{},
         true},
        // New rows whose insert ran are found by their own values: stored, logged once, never
        // written again.
        {"new element, ran",
         "INSERT INTO PSR_ProjektStruktur",
         true,
         [&] { return PsrElementEinfuegen(*sqx, "1.2", 70); },
         nullptr,
         Erwartet::Nichts,
         Erwartet::Gespeichert,
         Erwartet::Gespeichert,
         "SELECT * FROM PSR_ProjektStruktur ORDER BY PSR_ID",
         {"PSR_ID", "PSR_SEN"},
         Rows{"1:1.1"},
         Rows{"1:1.1", "2:1.2"},
         Rows{},
         Rows{"NEW:PSR_ProjektStruktur:2::1.2:mm"},
         true},
        {"new text, ran",
         "INSERT INTO MST_MasterTexte",
         true,
         [&] { return StandardTextEinfuegen(*sqx, 1, 2, "Faulturm"); },
         nullptr,
         Erwartet::Nichts,
         Erwartet::Nichts,
         Erwartet::Gespeichert,
         "SELECT * FROM MST_MasterTexte WHERE MST_Text='Faulturm'",
         {"MST_ID", "MST_Code"},
         Rows{},
         Rows{"8:6"},
         Rows{},
         Rows{"NEW:MST_MasterTexte:8::Faulturm:mm"},
         false},
        {"filter, ran",
         "INSERT INTO FLT_Filter",
         true,
         [&] { return FilterEinschalten(*sqx, 1, 1, 2); },
         nullptr,
         Erwartet::Nichts,
         Erwartet::Gespeichert,
         Erwartet::Gespeichert,
         filter,
         {"FLT_ID", "FLT_Wert"},
         Rows{},
         Rows{"1:1"},
         Rows{},
         Rows{"NEW:FLT_Filter:1::2:1:1:mm"},
         true},
        // The commit went through, its answer lost: the log row in the same transaction tells.
        // Where the tables have no transactions, every write had its answer: stored.
        {"commit, ran",
         "COMMIT",
         true,
         [&] { return RegelVerschieben(*sqx, belebung, zulauf); },
         nullptr,
         Erwartet::Gespeichert,
         Erwartet::Gespeichert,
         Erwartet::Gespeichert,
         regeln,
         {"MSR_ID", "MSR_Lfd"},
         Rows{"2:2", "3:1", "4:3"},
         Rows{"2:2", "3:1", "4:3"},
         Rows{"MOV:MSR_MasterRegeln:3:2:1:mm"},
         Rows{"MOV:MSR_MasterRegeln:3:2:1:mm"},
         false},
        {"commit, not there",
         "COMMIT",
         false,
         [&] { return RegelVerschieben(*sqx, belebung, zulauf); },
         nullptr,
         Erwartet::Nichts,
         Erwartet::Ungewiss,
         Erwartet::Gespeichert,
         regeln,
         {"MSR_ID", "MSR_Lfd"},
         Rows{"2:1", "3:2", "4:3"},
         Rows{"2:2", "3:1", "4:3"},
         Rows{},
         Rows{"MOV:MSR_MasterRegeln:3:2:1:mm"},
         false},
        // The log row's answer is lost: in the transaction, the change goes with it; after the
        // commit, the row is found by its own values or written once more.
        {"log row, ran",
         "INSERT INTO SYL_Logging",
         true,
         [&] { return StandardTextAendern(*sqx, 4, "Ablauf", "Auslauf"); },
         nullptr,
         Erwartet::Nichts,
         Erwartet::Gespeichert,
         Erwartet::Gespeichert,
         texte,
         {"MST_ID", "MST_Text"},
         Rows{"2:Zulauf", "3:Belebung", "4:Ablauf", "5:Schlammbehandlung", "6:Gebläsestation"},
         Rows{"2:Zulauf", "3:Belebung", "4:Auslauf", "5:Schlammbehandlung", "6:Gebläsestation"},
         Rows{},
         Rows{"CHA:MST_MasterTexte:4:Ablauf:Auslauf:mm"},
         true},
        {"log row, not there",
         "INSERT INTO SYL_Logging",
         false,
         [&] { return StandardTextAendern(*sqx, 4, "Ablauf", "Auslauf"); },
         nullptr,
         Erwartet::Nichts,
         Erwartet::Gespeichert,
         Erwartet::Gespeichert,
         texte,
         {"MST_ID", "MST_Text"},
         Rows{"2:Zulauf", "3:Belebung", "4:Ablauf", "5:Schlammbehandlung", "6:Gebläsestation"},
         Rows{"2:Zulauf", "3:Belebung", "4:Auslauf", "5:Schlammbehandlung", "6:Gebläsestation"},
         Rows{},
         Rows{"CHA:MST_MasterTexte:4:Ablauf:Auslauf:mm"},
         true},
        // A change without a log row whose commit's answer is lost: its own rows tell where it
        // stamps them (cost types); an amount carries no mark of the change that wrote it, so
        // what became of it is not known. Where the tables have no transactions every write had
        // its answer: stored.
        {"cost types, commit ran",
         "COMMIT",
         true,
         [&] { return KostenartenSpeichern(*sqx, belebung, 30, 30, 31, 32); },
         nullptr,
         Erwartet::Gespeichert,
         Erwartet::Gespeichert,
         Erwartet::Gespeichert,
         "SELECT * FROM MSR_MasterRegeln WHERE MSR_ID=3",
         {"MSR_ID", "MSR_IX_Kostenart", "MSR_IX_Kostenart2", "MSR_KrzKorr"},
         Rows{"3:31:32:mm"},
         Rows{"3:31:32:mm"},
         Rows{},
         Rows{},
         false},
        {"cost types, commit not there",
         "COMMIT",
         false,
         [&] { return KostenartenSpeichern(*sqx, belebung, 30, 30, 31, 32); },
         nullptr,
         Erwartet::Ungewiss,
         Erwartet::Ungewiss,
         Erwartet::Gespeichert,
         "SELECT * FROM MSR_MasterRegeln WHERE MSR_ID=3",
         {"MSR_ID", "MSR_IX_Kostenart", "MSR_IX_Kostenart2", "MSR_KrzKorr"},
         Rows{"3:30:30:"},
         Rows{"3:31:32:mm"},
         Rows{},
         Rows{},
         false},
        {"amount, commit ran",
         "COMMIT",
         true,
         [&] { return PsrBetragAendern(*sqx, 1, "1.1", 100, 250); },
         nullptr,
         Erwartet::Ungewiss,
         Erwartet::Gespeichert,
         Erwartet::Gespeichert,
         "SELECT * FROM PSR_ProjektStruktur",
         {"PSR_ID", "PSR_Betrag"},
         Rows{"1:250"},
         Rows{"1:250"},
         Rows{},
         Rows{},
         true},
        {"amount, commit not there",
         "COMMIT",
         false,
         [&] { return PsrBetragAendern(*sqx, 1, "1.1", 100, 250); },
         nullptr,
         Erwartet::Ungewiss,
         Erwartet::Gespeichert,
         Erwartet::Gespeichert,
         "SELECT * FROM PSR_ProjektStruktur",
         {"PSR_ID", "PSR_Betrag"},
         Rows{"1:100"},
         Rows{"1:250"},
         Rows{},
         Rows{},
         true},
        // A delete whose renumbering lost its answer: where the rules have no transactions,
        // the delete certainly stands, and the one statement that numbers the group may have
        // run or not (numbers as it wanted prove nothing): not known.
        {"rule delete, its renumbering lost",
         "UPDATE MSR_MasterRegeln INNER JOIN",
         false,
         [&] {
             // No project row in the way of the rule.
             EXPECT_EQ(sqx2->Execute("DELETE FROM PSR_ProjektStruktur"), "");
             return RegelLoeschen(*sqx, zulauf);
         },
         nullptr,
         Erwartet::Nichts,
         Erwartet::Nichts,
         Erwartet::Ungewiss,
         regeln,
         {"MSR_ID", "MSR_Lfd"},
         Rows{"2:1", "3:2", "4:3"},
         Rows{"3:2", "4:3"},
         Rows{},
         Rows{},
         false},
        // A move whose first rule's write ran and lost its answer: where the rules have no
        // transactions, that write is found by its own stamp and the second rule's certainly
        // was not sent: the change is stored in part, and the planner is told so.
        {"move, the first rule's write lost",
         "UPDATE MSR_MasterRegeln SET MSR_Standkorr",
         true,
         [&] { return RegelVerschieben(*sqx, belebung, zulauf); },
         nullptr,
         Erwartet::Nichts,
         Erwartet::Nichts,
         Erwartet::Teilweise,
         regeln,
         {"MSR_ID", "MSR_Lfd"},
         Rows{"2:1", "3:2", "4:3"},
         Rows{"2:1", "3:1", "4:3"},
         Rows{},
         Rows{},
         false},
    };
    // A level-5 element for the filter, and a project row for the amount.
    const std::string grundstand =
        "DELETE FROM MSR_MasterRegeln;DELETE FROM MST_MasterTexte;DELETE FROM FLT_Filter;"
        "DELETE FROM PSR_ProjektStruktur;DELETE FROM SYL_Logging;" +
        std::string(kTexte) + ";" + kRegeln +
        ";INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,"
        "MSR_Text,MSR_MST_IX_Parent) VALUES (50,1,5,1,1,'Motor',1);"
        "INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES (1,'1.1',100)";
    enum class Tabellen { Mit, Gemischt, Ohne };
    for (const Tabellen tabellen : oldServer
                                       ? std::vector<Tabellen>{Tabellen::Ohne}
                                       : std::vector<Tabellen>{Tabellen::Mit, Tabellen::Gemischt}) {
        if (tabellen == Tabellen::Gemischt)
            exec(
                "ALTER TABLE FLT_Filter ENGINE=MyISAM;ALTER TABLE MSV_Verweise ENGINE=MyISAM;"
                "ALTER TABLE PSR_ProjektStruktur ENGINE=MyISAM;"
                "ALTER TABLE SYL_Logging ENGINE=MyISAM");
        // A connection of its own, which asks the catalogue for the tables' engines as they are.
        Steuerung& steuern = Steuern();
        for (const Fall& f : faelle) {
            SCOPED_TRACE(std::string(f.name) + (tabellen == Tabellen::Gemischt ? ", mixed" : ""));
            exec(grundstand);
            steuern.verliereAntwort(f.anweisung, f.gelaufen, f.anderer);
            const TAenderungsErgebnis e = f.aenderung();
            const bool wieOhne =
                tabellen == Tabellen::Ohne || (tabellen == Tabellen::Gemischt && f.gemischtWieOhne);
            const Erwartet erwartet = tabellen == Tabellen::Ohne       ? f.ohneTransaktion
                                      : tabellen == Tabellen::Gemischt ? f.gemischt
                                                                       : f.mitTransaktion;
            switch (erwartet) {
                case Erwartet::Nichts:
                    EXPECT_EQ(e.eArt, Art::Fehler) << e.sText;
                    EXPECT_EQ(Satz(e), kNichtsGespeichertVerbindung);
                    break;
                case Erwartet::Gespeichert:
                    EXPECT_EQ(e.eArt, Art::Gespeichert) << e.sText;
                    break;
                case Erwartet::Ungewiss:
                    EXPECT_EQ(e.eArt, Art::Ungewiss) << e.sText;
                    EXPECT_EQ(Satz(e), kNichtSicher);
                    EXPECT_TRUE(e.AnzeigeVeraltet());
                    break;
                case Erwartet::Teilweise:
                    EXPECT_EQ(e.eArt, Art::Teilweise) << e.sText;
                    EXPECT_EQ(Satz(e), kTeilweise);
                    EXPECT_TRUE(e.AnzeigeVeraltet());
                    break;
            }
            EXPECT_EQ(Zeilen(f.abfrage, f.spalten), wieOhne ? f.zeilenOhne : f.zeilenMit);
            EXPECT_EQ(Protokoll(), wieOhne ? f.logOhne : f.logMit);
        }
    }
}

// A delete renumbers the siblings it leaves 1, 2, 3 ... in their order, closing the gaps and
// doubles it meets (older data, a change cut off half-way); a new rule goes behind the last.
TEST_P(AenderungTest, ADeleteClosesTheGapsItMeetsAndANewRuleGoesBehindTheLast) {
    exec(
        "UPDATE MSR_MasterRegeln SET MSR_Lfd=4 WHERE MSR_ID=3;"
        "UPDATE MSR_MasterRegeln SET MSR_Lfd=4 WHERE MSR_ID=4;"
        "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,"
        "MSR_Text,MSR_MST_IX_Parent) VALUES (8,1,2,6,9,'Faulturm',1)");
    ASSERT_EQ(Geschwister(2, 1), (Rows{"2:1:1", "3:2:4", "4:3:4", "8:6:9"}));
    const TAenderungsErgebnis neu = RegelEinfuegen(*sqx, Regel(1), 5, 4, "Schlammbehandlung");
    ASSERT_TRUE(neu.Ok()) << neu.sText;
    EXPECT_EQ(Geschwister(2, 1), (Rows{"2:1:1", "3:2:4", "4:3:4", "8:6:9", "9:4:10"}));
    ASSERT_TRUE(RegelLoeschen(*sqx, Regel(2)).Ok());
    EXPECT_EQ(Geschwister(2, 1), (Rows{"3:2:1", "4:3:2", "8:6:3", "9:4:4"}));
}

// Two planners delete two rules under one parent at the same moment, each on its own connection
// and thread: the engine keeps one waiting for the other (or ends one in a deadlock, which runs
// again), so both deletes are stored, each logged once by its planner, and the siblings left are
// numbered 1, 2, 3 without a gap or a double.
TEST_P(AenderungTest, TwoPlannersDeletingSiblingsAtOnceAreBothStoredAndNumberedWhole) {
    const std::string mehr =
        "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,"
        "MSR_Text,MSR_MST_IX_Parent) VALUES (8,1,2,6,4,'Faulturm',1);"
        "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,"
        "MSR_Text,MSR_MST_IX_Parent) VALUES (9,1,2,7,5,'Nachklärung',1)";
    for (int runde = 0; runde < 5; ++runde) {
        SCOPED_TRACE(runde);
        exec("DELETE FROM MSR_MasterRegeln;DELETE FROM SYL_Logging;" + std::string(kRegeln) + ";" +
             mehr);
        const TRegelStand belebung = Regel(3), ablauf = Regel(4);
        std::mutex m;
        std::condition_variable cv;
        int bereit = 0;
        const auto zugleich = [&] {
            std::unique_lock<std::mutex> lock(m);
            ++bereit;
            cv.notify_all();
            cv.wait(lock, [&] { return bereit == 2; });
        };
        TAenderungsErgebnis zweiter;
        std::thread anderer([&] {
            zugleich();
            zweiter = RegelLoeschen(*sqx2, ablauf);
        });
        zugleich();
        const TAenderungsErgebnis erster = RegelLoeschen(*sqx, belebung);
        anderer.join();
        EXPECT_EQ(erster.eArt, Art::Gespeichert) << erster.sText;
        EXPECT_EQ(zweiter.eArt, Art::Gespeichert) << zweiter.sText;
        EXPECT_EQ(Geschwister(2, 1), (Rows{"2:1:1", "8:6:2", "9:7:3"}));
        Rows log = Protokoll();
        std::sort(log.begin(), log.end());
        EXPECT_EQ(log, (Rows{"DEL:MSR_MasterRegeln:3:Belebung::mm",
                             "DEL:MSR_MasterRegeln:4:Ablauf::ab"}));
    }
}

// Another session holds a sibling (a planner's change, a program) longer than the server lets a
// change wait: the change that waited ends, the transaction rolled back, and nothing is read or
// written after it to "undo" anything. Another planner's delete of the same rule, which waited
// for that change's locks, goes through: the rule stays deleted, logged once, by that planner.
TEST_P(AenderungTest, ALockWaitThatEndsAChangeUndoesNothingOfAnotherPlanners) {
    if (!onServer() || oldServer) GTEST_SKIP() << "row locks are InnoDB's";
    Steuern();
    ASSERT_TRUE(testsupport::ShortenTimeouts(*sqx, std::chrono::seconds(2)));
    std::string meine;
    ASSERT_EQ(LeseZeilen(*sqx, "SELECT CONNECTION_ID() AS id", [&] { meine = sqx->gS("id"); }), "");
    sqldrv::MariaDbConnection halter(database->settings()), beobachter(database->settings());
    ASSERT_EQ(halter.open(), "");
    ASSERT_EQ(beobachter.open(), "");
    ASSERT_EQ(halter.beginWrite(), "");
    sqldrv::ResultSet rs;
    ASSERT_EQ(halter.query("SELECT MSR_ID FROM MSR_MasterRegeln WHERE MSR_ID=4 FOR UPDATE", rs),
              "");
    const auto wartet = [&](const std::string& sitzung) {
        sqldrv::ResultSet r;
        // The session's locking read of the rules has run a while: it waits for a lock.
        EXPECT_EQ(beobachter.query(
                      "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=" + sitzung +
                          " AND COMMAND='Query' AND INFO LIKE 'SELECT * FROM "
                          "MSR_MasterRegeln%FOR UPDATE' AND TIME_MS>=200",
                      r),
                  "");
        r.first();
        return r.recordCount() > 0 && r.value(0).asInteger() > 0;
    };
    const TRegelStand zulauf = Regel(2);
    TAenderungsErgebnis zweiter;
    // The other planner deletes the same rule once the first one's change waits for the
    // holder, holding the rules it has read.
    std::thread anderer([&] {
        for (int i = 0; i < 20000 && !wartet(meine); ++i) std::this_thread::yield();
        zweiter = RegelLoeschen(*sqx2, zulauf);
    });
    const TAenderungsErgebnis erster = RegelLoeschen(*sqx, zulauf);
    ASSERT_EQ(halter.commit(), "");
    anderer.join();
    IstGesperrtNichtsGespeichert(erster);
    EXPECT_EQ(zweiter.eArt, Art::Gespeichert) << zweiter.sText;
    EXPECT_EQ(Geschwister(2, 1), (Rows{"3:2:1", "4:3:2"}));
    EXPECT_EQ(Protokoll(), Rows{"DEL:MSR_MasterRegeln:2:Zulauf::ab"});
}

// A backup locks the planning tables for reading (as a dump does) while planners save: a change
// waits as long as the server lets it, then hears that the data are locked; nothing of it is
// stored, nor comes later when the backup ends.
TEST_P(AenderungTest, ABackupsTableLockEndsAChangeWithNothingStored) {
    if (!onServer()) GTEST_SKIP() << "a database file has no table locks of another program";
    exec("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES (1,'1.1',100)");
    ASSERT_EQ(sqx->Init(), "");
    ASSERT_TRUE(testsupport::ShortenTimeouts(*sqx, std::chrono::seconds(2)));
    sqldrv::MariaDbConnection sicherung(database->settings());
    ASSERT_EQ(sicherung.open(), "");
    ASSERT_EQ(sicherung.execute("LOCK TABLES MSR_MasterRegeln READ, MST_MasterTexte READ, "
                                "FLT_Filter READ, PSR_ProjektStruktur READ, SYL_Logging READ"),
              "");
    const std::vector<std::pair<const char*, std::function<TAenderungsErgebnis()>>> aenderungen = {
        {"amount", [&] { return PsrBetragAendern(*sqx, 1, "1.1", 100, 250); }},
        {"new element", [&] { return PsrElementEinfuegen(*sqx, "1.2", 70); }},
    };
    for (const auto& [name, aenderung] : aenderungen) {
        SCOPED_TRACE(name);
        IstGesperrtNichtsGespeichert(aenderung());
    }
    ASSERT_EQ(sicherung.execute("UNLOCK TABLES"), "");
    EXPECT_EQ(Projekt(), Rows{"1:1.1:100"});
    EXPECT_TRUE(Protokoll().empty());
}

// A change on tables without transactions that the database refuses after its write (a site's
// trigger) is undone under its locks to exactly what was stored: an amount to the cent at
// fifteen digits and more, a text with quote and backslash, its change time and user. Where the
// tables have transactions, the rollback does it. The planner reads that nothing was stored.
TEST_P(AenderungTest, AnUndoGivesBackExactlyWhatWasStored) {
    OhneTransaktionen({"PSR_ProjektStruktur", "MST_MasterTexte"});
    const std::string text = "Ab'lauf \\ Süd";
    exec(
        "INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag,PSR_Standkorr,PSR_KrzKorr) "
        "VALUES (1,'1.1',12345678901234.56," +
        sqx->vD(45000.25) + ",'Jörg')");
    exec("UPDATE MST_MasterTexte SET MST_Text=" + sqx->vS(text) +
         ",MST_KrzKorr='Jörg',"
         "MST_Standkorr=" +
         sqx->vD(45000.75) + " WHERE MST_ID=4");
    // The site refuses the change's own values after it wrote them, not their undo.
    ASSERT_EQ(sqx->Connection()->execute(
                  Nachlauf("psr_nachlauf", "PSR_ProjektStruktur", "NEW.PSR_Betrag = 5")),
              "");
    ASSERT_EQ(sqx->Connection()->execute(
                  Nachlauf("mst_nachlauf", "MST_MasterTexte", "NEW.MST_Text = 'Auslauf'")),
              "");
    // The rows carry exactly what was stored, compared by the database in the literals the
    // change writes.
    const std::string betrag = Zaehlung(
        "PSR_ProjektStruktur",
        "PSR_ID=1 AND PSR_Betrag=12345678901234.56 AND PSR_Standkorr=" + sqx->vD(45000.25) +
            " AND " + sqx->fTextGleich("PSR_KrzKorr", "Jörg"));
    const std::string standardText =
        Zaehlung("MST_MasterTexte", "MST_ID=4 AND " + sqx->fTextGleich("MST_Text", text) +
                                        " AND MST_Standkorr=" + sqx->vD(45000.75) + " AND " +
                                        sqx->fTextGleich("MST_KrzKorr", "Jörg"));
    ASSERT_EQ(Zeilen(betrag, {"anzy"}), Rows{"1"});
    ASSERT_EQ(Zeilen(standardText, {"anzy"}), Rows{"1"});
    const struct {
        const char* name;
        std::function<TAenderungsErgebnis()> aenderung;
        std::string wieVorher;
    } faelle[] = {
        {"amount", [&] { return PsrBetragAendern(*sqx, 1, "1.1", 12345678901234.56, 5); }, betrag},
        {"text", [&] { return StandardTextAendern(*sqx, 4, text, "Auslauf"); }, standardText},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        boxes.lines.clear();
        const TAenderungsErgebnis e = f.aenderung();
        EXPECT_EQ(e.eArt, Art::Fehler) << e.sText;
        EXPECT_FALSE(MeldeAenderung(e));
        ASSERT_EQ(boxes.lines.size(), 1u);
        const TBenutzerMeldung m = Gezeigt(boxes.lines[0]);
        EXPECT_NE(m.sText.find("Es wurde nichts gespeichert."), std::string::npos) << m.sText;
        EXPECT_NE(m.sDetails.find("Nachlauf gescheitert"), std::string::npos) << m.sDetails;
        EXPECT_EQ(Zeilen(f.wieVorher, {"anzy"}), Rows{"1"});
    }
    EXPECT_TRUE(Protokoll().empty());
}

// Where a table has no transactions and the database refuses the write after it wrote, and then
// refuses its undo as well, on a connection that stands: the planner reads that it is not known
// whether a part is stored, not that the connection broke. With transactions the rollback undoes
// it, and nothing is stored.
TEST_P(AenderungTest, AnUndoTheDatabaseRefusesIsToldAsSuch) {
    OhneTransaktionen({"PSR_ProjektStruktur"});
    exec("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES (1,'1.1',100)");
    const std::vector<std::string> trigger =
        onServer() ? std::vector<std::string>{
                         "CREATE TRIGGER psr_nachlauf AFTER UPDATE ON PSR_ProjektStruktur FOR "
                         "EACH ROW IF NEW.PSR_Betrag = 250 THEN SIGNAL SQLSTATE '45000' SET "
                         "MESSAGE_TEXT = 'Nachlauf gescheitert'; END IF",
                         "CREATE TRIGGER psr_zurueck BEFORE UPDATE ON PSR_ProjektStruktur FOR "
                         "EACH ROW IF NEW.PSR_Betrag = 100 THEN SIGNAL SQLSTATE '45000' SET "
                         "MESSAGE_TEXT = 'Zuruecknahme gesperrt'; END IF"}
                   : std::vector<std::string>{
                         "CREATE TRIGGER psr_nachlauf AFTER UPDATE ON PSR_ProjektStruktur WHEN "
                         "NEW.PSR_Betrag = 250 BEGIN SELECT RAISE(ABORT, 'Nachlauf "
                         "gescheitert'); END"};
    for (const std::string& t : trigger) ASSERT_EQ(sqx->Connection()->execute(t), "");
    const TAenderungsErgebnis e = PsrBetragAendern(*sqx, 1, "1.1", 100, 250);
    if (onServer()) {
        EXPECT_EQ(e.eArt, Art::Ungewiss) << e.sText;
        EXPECT_EQ(Satz(e),
                  "Die Datenbank hat die Änderung abgelehnt, und sie ließ sich nicht ganz "
                  "zurücknehmen; ob ein Teil davon gespeichert ist, ist nicht sicher. Bitte laden "
                  "Sie die Anzeige neu und prüfen Sie die Änderung.");
        EXPECT_TRUE(e.AnzeigeVeraltet());
        EXPECT_EQ(Projekt(), Rows{"1:1.1:250"});
    } else {
        EXPECT_EQ(e.eArt, Art::Fehler) << e.sText;
        EXPECT_EQ(Projekt(), Rows{"1:1.1:100"});
    }
}

// The connection breaks at the end of a change over tables of both kinds, its log table with
// transactions (a site that altered its project and filter tables to MyISAM): the change that
// stands has its log row, whichever answer was lost, and one that may not stand has none.
TEST_P(AenderungTest, AChangeThatStandsHasItsLogRowWhicheverAnswerWasLost) {
    if (!onServer()) GTEST_SKIP() << "a database file has no connection to lose";
    if (!oldServer)
        exec(
            "ALTER TABLE PSR_ProjektStruktur ENGINE=MyISAM;ALTER TABLE FLT_Filter "
            "ENGINE=MyISAM");
    Steuerung& steuern = Steuern();
    const struct {
        const char* anweisung;
        bool gelaufen;
    } faelle[] = {
        {"UNLOCK TABLES", true},
        {"UNLOCK TABLES", false},
        {"COMMIT", true},
        {"COMMIT", false},
        {"INSERT INTO SYL_Logging", true},
        {"INSERT INTO SYL_Logging", false},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::string(f.anweisung) + (f.gelaufen ? ", ran" : ", not there"));
        exec(
            "DELETE FROM PSR_ProjektStruktur;DELETE FROM SYL_Logging;INSERT INTO "
            "PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES (1,'1.1',100)");
        const TPsrCode gesehen = PsrZeile(1);
        steuern.verliereAntwort(f.anweisung, f.gelaufen);
        const TAenderungsErgebnis e = PsrElementEntfernen(*sqx, gesehen);
        EXPECT_EQ(e.eArt, Art::Gespeichert) << e.sText;
        EXPECT_TRUE(Projekt().empty());
        EXPECT_EQ(Protokoll(), Rows{"DEL:PSR_ProjektStruktur:1:1.1::mm"});
    }
}

// A change over tables of both kinds (rules and texts with transactions; project, filter and log
// without) whose network goes silent for good after its commit, while its log row or its UNLOCK
// TABLES is on its way: its session holds the table locks in no transaction, and the client
// cannot connect again to end it. The server ends it itself: soon after the planner is told,
// another planner's change of the same tables gets in.
TEST_P(AenderungTest, ASessionLostAfterItsCommitHoldsNobodyOut) {
    if (!onServer()) GTEST_SKIP() << "a database file has no session to lose";
    exec(
        "ALTER TABLE MSR_MasterRegeln ENGINE=InnoDB;ALTER TABLE MST_MasterTexte ENGINE=InnoDB;"
        "ALTER TABLE FLT_Filter ENGINE=MyISAM;ALTER TABLE MSV_Verweise ENGINE=MyISAM;"
        "ALTER TABLE PSR_ProjektStruktur ENGINE=MyISAM;ALTER TABLE SYL_Logging ENGINE=MyISAM");
    const TRegelStand ablauf = Regel(4);
    testsupport::TcpRelay relay(server->host, server->port);
    ASSERT_EQ(relay.error(), "");
    // The planner works through the relay and waits three seconds for an answer and a connect;
    // the other planner as long, its changes waiting a second for a lock each time.
    login->SetDbServer("127.0.0.1");
    login->SetDbPort(static_cast<int>(relay.port()));
    sqx->Fini();
    ASSERT_EQ(sqx->Init(), "");
    ASSERT_TRUE(testsupport::ShortenTimeouts(*sqx, std::chrono::seconds(3)));
    ASSERT_TRUE(testsupport::ShortenTimeouts(*sqx2, std::chrono::seconds(3)));
    sqldrv::MariaDbConnection direkt(database->settings());
    ASSERT_EQ(direkt.open(), "");
    const auto wert = [&](const std::string& sql) {
        sqldrv::ResultSet rs;
        EXPECT_EQ(direkt.query(sql, rs), "") << sql;
        rs.first();
        return rs.recordCount() > 0 ? rs.value(0).asText() : std::string();
    };
    const struct {
        const char* name;
        std::function<TAenderungsErgebnis()> aenderung;
        const char* unterwegs;  // the statement the network holds on its way
        const char* vorher;     // counts the row as it was before the change
    } faelle[] = {
        {"rule delete, log row", [&] { return RegelLoeschen(*sqx, ablauf); },
         "INSERT INTO SYL_Logging", "SELECT COUNT(*) FROM MSR_MasterRegeln WHERE MSR_ID=4"},
        {"rule delete, UNLOCK TABLES", [&] { return RegelLoeschen(*sqx, ablauf); }, "UNLOCK TABLES",
         "SELECT COUNT(*) FROM MSR_MasterRegeln WHERE MSR_ID=4"},
        {"text change, log row", [&] { return StandardTextAendern(*sqx, 4, "Ablauf", "Auslauf"); },
         "INSERT INTO SYL_Logging",
         "SELECT COUNT(*) FROM MST_MasterTexte WHERE MST_ID=4 AND MST_Text='Ablauf'"},
        {"text change, UNLOCK TABLES",
         [&] { return StandardTextAendern(*sqx, 4, "Ablauf", "Auslauf"); }, "UNLOCK TABLES",
         "SELECT COUNT(*) FROM MST_MasterTexte WHERE MST_ID=4 AND MST_Text='Ablauf'"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        relay.resume();
        ASSERT_EQ(direkt.executeScript("DELETE FROM MSR_MasterRegeln;DELETE FROM MST_MasterTexte;"
                                       "DELETE FROM SYL_Logging;" +
                                       std::string(kTexte) + ";" + kRegeln),
                  "");
        relay.holdFrom(f.unterwegs);
        const TAenderungsErgebnis e = f.aenderung();
        SCOPED_TRACE(e.sText);
        EXPECT_TRUE(testsupport::waitFor(
            [&] { return StandardTextAendern(*sqx2, 5, "Schlammbehandlung", "Faulung").Ok(); },
            std::chrono::seconds(60)));
        // The commit went through before the network went silent.
        EXPECT_EQ(wert(f.vorher), "0");
    }
    relay.resume();
    sqx->Fini();
}

// A delete names the rule as its planner saw it, change time and user included. Another planner
// deleted it and made a rule anew that came back under its id, place and text: that rule is not
// removed from an older view. A renumbering by another planner, which stamps no rule, leaves it
// the rule the planner saw.
TEST_P(AenderungTest, ADeleteRemovesOnlyTheRuleItsPlannerSaw) {
    exec("UPDATE MSR_MasterRegeln SET MSR_KrzKorr='xy',MSR_Standkorr=" + sqx->vD(kStand));
    const TRegelStand belebung = Regel(3);
    // Made anew by the other planner: the same id, place, code and text, its own stamp (a day
    // later under another name, or a second later under the same name).
    const struct {
        const char* name;
        double stand;
        const char* benutzer;
    } anders[] = {{"a day later", kStand + 1, "ab"}, {"a second later", kStand + kSekunde, "xy"}};
    for (const auto& a : anders) {
        SCOPED_TRACE(a.name);
        exec("UPDATE MSR_MasterRegeln SET MSR_KrzKorr='xy',MSR_Standkorr=" + sqx->vD(kStand) +
             " WHERE MSR_ID=4");
        const TRegelStand ablauf = Regel(4);
        ASSERT_TRUE(RegelLoeschen(*sqx2, ablauf).Ok());
        exec(
            "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,"
            "MSR_Text,MSR_MST_IX_Parent,MSR_Standkorr,MSR_KrzKorr) VALUES (4,1,2,3,3,'Ablauf',1," +
            sqx->vD(a.stand) + "," + sqx->vS(a.benutzer) + ")");
        IstKonflikt(RegelLoeschen(*sqx, ablauf));
        EXPECT_EQ(Geschwister(2, 1), (Rows{"2:1:1", "3:2:2", "4:3:3"}));
    }
    // Renumbered by the other planner's delete of a sibling: still the rule seen.
    ASSERT_TRUE(RegelLoeschen(*sqx2, Regel(2)).Ok());
    EXPECT_EQ(Geschwister(2, 1), (Rows{"3:2:1", "4:3:2"}));
    EXPECT_EQ(RegelLoeschen(*sqx, belebung).eArt, Art::Gespeichert);
    EXPECT_EQ(Geschwister(2, 1), (Rows{"4:3:1"}));
}

// A new rule made while another planner's delete renumbers the group reads the group as the
// delete writes it: it waits for the delete and goes behind the last rule, without a gap.
TEST_P(AenderungTest, ANewRuleMadeWhileADeleteRenumbersGoesBehindTheLastWithoutAGap) {
    Steuern();
    const TRegelStand anlage = Regel(1), zulauf = Regel(2);
    TAenderungsErgebnis neu;
    Dazwischen("UPDATE MSR_MasterRegeln INNER JOIN",
               [&] { neu = RegelEinfuegen(*sqx2, anlage, 5, 4, "Schlammbehandlung"); });
    const TAenderungsErgebnis weg = RegelLoeschen(*sqx, zulauf);
    anderer.Warten();
    EXPECT_TRUE(anderer.HatGewartet());
    EXPECT_EQ(weg.eArt, Art::Gespeichert) << weg.sText;
    EXPECT_EQ(neu.eArt, Art::Gespeichert) << neu.sText;
    EXPECT_EQ(Geschwister(2, 1), (Rows{"3:2:1", "4:3:2", "6:4:3"}));
}

// A change locks only the rows it relies on: a delete that renumbers its group holds that group
// and its rule, not the project nor the other groups. Other planners' amounts, moves in another
// group and new elements elsewhere go on meanwhile without waiting.
TEST_P(AenderungTest, ADeleteHoldsItsGroupAndNothingElse) {
    if (!onServer() || oldServer) GTEST_SKIP() << "row locks are InnoDB's";
    exec(kZweiteAnlage);
    exec("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES (1,'2.2',100)");
    Steuern();
    const TRegelStand zulauf = Regel(2);
    const struct {
        const char* name;
        std::function<TAenderungsErgebnis()> anderes;
    } faelle[] = {
        {"amount", [&] { return PsrBetragAendern(*sqx2, 1, "2.2", 100, 200); }},
        {"move in another group", [&] { return RegelVerschieben(*sqx2, Regel(6), Regel(1)); }},
        {"new element elsewhere", [&] { return PsrElementEinfuegen(*sqx2, "1", 70); }},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        exec("DELETE FROM MSR_MasterRegeln;" + std::string(kRegeln) + ";" + kZweiteAnlage);
        TAenderungsErgebnis e;
        Dazwischen("UPDATE MSR_MasterRegeln INNER JOIN", [&] { e = f.anderes(); });
        EXPECT_TRUE(RegelLoeschen(*sqx, zulauf).Ok());
        anderer.Warten();
        EXPECT_FALSE(anderer.HatGewartet());
        EXPECT_TRUE(e.Ok()) << e.sText;
    }
}

// On tables without transactions a change sends no statement that does nothing there: no commit,
// no rollback, no switch of autocommit; its beginning and its end are one round trip each, as
// the server counts them.
TEST_P(AenderungTest, OnTablesWithoutTransactionsAChangeSendsNothingThatDoesNothingThere) {
    if (!onServer()) GTEST_SKIP() << "a database file has transactions";
    if (!oldServer)
        for (const char* t : {"MSR_MasterRegeln", "MST_MasterTexte", "FLT_Filter",
                              "PSR_ProjektStruktur", "SYL_Logging"})
            exec(std::string("ALTER TABLE ") + t + " ENGINE=MyISAM");
    ASSERT_EQ(sqx->Init(), "");
    exec("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES (1,'1.1',100)");
    const auto zaehler = [&] {
        std::map<std::string, long long> z;
        EXPECT_EQ(LeseZeilen(*sqx,
                             "SELECT LOWER(VARIABLE_NAME) AS n, VARIABLE_VALUE AS v FROM "
                             "information_schema.SESSION_STATUS WHERE VARIABLE_NAME IN "
                             "('COM_COMMIT','COM_ROLLBACK','COM_SET_OPTION','COM_LOCK_TABLES',"
                             "'COM_UNLOCK_TABLES','QUESTIONS')",
                             [&] { z[sqx->gS("n")] = std::stoll(sqx->gS("v")); }),
                  "");
        return z;
    };
    const struct {
        const char* name;
        std::function<TAenderungsErgebnis()> aenderung;
    } faelle[] = {
        {"amount", [&] { return PsrBetragAendern(*sqx, 1, "1.1", 100, 250); }},
        {"text", [&] { return StandardTextAendern(*sqx, 4, "Ablauf", "Auslauf"); }},
        {"new element", [&] { return PsrElementEinfuegen(*sqx, "1.2", 70); }},
        {"rule delete", [&] { return RegelLoeschen(*sqx, Regel(4)); }},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto vorher = zaehler();
        ASSERT_TRUE(f.aenderung().Ok());
        auto nachher = zaehler();
        const auto mehr = [&](const char* n) { return nachher[n] - vorher.at(n); };
        EXPECT_EQ(mehr("com_commit"), 0);
        EXPECT_EQ(mehr("com_rollback"), 0);
        EXPECT_EQ(mehr("com_lock_tables"), 1);
        EXPECT_EQ(mehr("com_unlock_tables"), 1);
        // The session's idle time-out, lowered with the locks and set back with their end.
        EXPECT_EQ(mehr("com_set_option"), 2);
    }
}

// An account without the LOCK TABLES right, on tables without transactions, where a change
// must lock its tables: the planner reads that the account lacks a right and nothing was
// stored, not that the server refused the login.
TEST_P(AenderungTest, AMissingLockRightIsToldAsARightNotALogin) {
    if (!onServer()) GTEST_SKIP() << "a database file has no rights";
    if (server->restrictedUser.empty()) GTEST_SKIP() << "the test server has no such account";
    if (!oldServer) exec("ALTER TABLE PSR_ProjektStruktur ENGINE=MyISAM");
    exec("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES (1,'1.1',100)");
    vq::TComponent owner3{nullptr};
    auto* login3 = new TUserLogin(&owner3);
    auto* sqx3 = new TSQX(&owner3);
    sqx3->SetUserLogin(login3);
    sqx3->CloneSQX(sqx);
    sqx3->SetUser(server->restrictedUser);
    sqx3->SetPassword(server->restrictedPassword);
    ASSERT_EQ(sqx3->Init(), "");
    const TAenderungsErgebnis e = PsrBetragAendern(*sqx3, 1, "1.1", 100, 250);
    EXPECT_EQ(e.eArt, Art::Fehler) << e.sText;
    EXPECT_EQ(Satz(e),
              "Dem Benutzer der Datenbank fehlt ein Recht, das diese Änderung braucht. Es wurde "
              "nichts gespeichert; bitte fragen Sie Ihren System-Administrator.");
    EXPECT_NE(MeldungFuerBenutzer(e.sText).sDetails.find("Access denied"), std::string::npos)
        << e.sText;
    EXPECT_EQ(Projekt(), Rows{"1:1.1:100"});
    sqx3->Fini();
}

// The sentence for any error the database reports, as a change says it.
const char* const kAbgelehntNichtsGespeichert =
    "Die Datenbank hat einen Fehler gemeldet. Ihre Meldung steht unter „Details“; bitte geben Sie "
    "sie bei einer Rückfrage an Ihren System-Administrator weiter. Es wurde nichts gespeichert.";

// A site's trigger refuses changes of the project table in words of its own, which may be the
// words of any engine message. The planner reads the database's refusal with those words in the
// details, never the sentence the words would pick (a refused login, a full or read-only
// database, another planner's lock), and nothing is stored.
TEST_P(AenderungTest, ATriggersRefusalIsTheDatabasesWhateverItsWords) {
    exec("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES (1,'1.1',100)");
    const char* const texte[] = {
        "Access denied for user ''mm''@''localhost''",
        "The table ''PSR_ProjektStruktur'' is full",
        "The database is read-only until tonight",
        "Lock wait timeout exceeded; try restarting transaction",
        "database is locked",
        "Projekt ist abgeschlossen",
    };
    struct Aenderung {
        const char* ereignis;
        std::function<TAenderungsErgebnis()> f;
    };
    const Aenderung aenderungen[] = {
        {"INSERT", [&] { return PsrElementEinfuegen(*sqx, "1.3", 20); }},
        {"UPDATE", [&] { return PsrBetragAendern(*sqx, 1, "1.1", 100, 250); }},
        {"DELETE", [&] { return PsrElementEntfernen(*sqx, TPsrCode("1.1", 100, 0, "", 1)); }},
    };
    for (const char* text : texte) {
        for (const Aenderung& a : aenderungen) {
            SCOPED_TRACE(std::string(a.ereignis) + ": " + text);
            const std::string trigger =
                std::string("CREATE TRIGGER psr_abgelehnt BEFORE ") + a.ereignis +
                " ON PSR_ProjektStruktur " +
                (onServer() ? std::string("FOR EACH ROW SIGNAL SQLSTATE '45000' SET "
                                          "MESSAGE_TEXT = '") +
                                  text + "'"
                            : std::string("BEGIN SELECT RAISE(ABORT, '") + text + "'); END");
            ASSERT_EQ(sqx->Connection()->execute(trigger), "");
            const TAenderungsErgebnis e = a.f();
            ASSERT_EQ(sqx->Connection()->execute("DROP TRIGGER psr_abgelehnt"), "");
            EXPECT_EQ(e.eArt, Art::Fehler) << e.sText;
            boxes.lines.clear();
            EXPECT_FALSE(MeldeAenderung(e));
            ASSERT_EQ(boxes.lines.size(), 1u);
            const TBenutzerMeldung m = Gezeigt(boxes.lines[0]);
            EXPECT_EQ(m.sText, kAbgelehntNichtsGespeichert);
            std::string worte = text;
            for (std::size_t at; (at = worte.find("''")) != std::string::npos;) worte.erase(at, 1);
            EXPECT_NE(m.sDetails.find(worte), std::string::npos) << m.sDetails;
            EXPECT_EQ(Projekt(), Rows{"1:1.1:100"});
            EXPECT_TRUE(Protokoll().empty());
        }
    }
}

// A group's order has one definition: running numbers as the trees read them (none as 0), then
// MSR_ID. Older data has running numbers without value beside 0 and negative ones, gaps and
// doubles. A delete keeps the order the tree shows for the rules that stay, numbering them
// 1, 2, 3 ...; "&Runter" moves the rule the tree shows first one place down, stamps both moved
// rules and logs the places they moved between, whatever their numbers were.
TEST_P(AenderungTest, AGroupKeepsTheOrderItsTreeShows) {
    const struct {
        const char* name;
        std::vector<const char*> lfd;  // of the rules 2, 3, 4 (Zulauf, Belebung, Ablauf)
    } faelle[] = {
        {"none beside 1 and 2", {"NULL", "1", "2"}},
        {"none beside 0", {"1", "NULL", "0"}},
        {"negative, none and 0", {"0", "-1", "NULL"}},
        {"doubles", {"2", "2", "1"}},
        {"gaps", {"5", "9", "7"}},
    };
    // The rules of the group in the order the tree shows them, by id.
    const auto baum = [&] {
        TW260 tree;
        tree.SQX = sqx;
        tree.MaxEbene = 5;
        tree.StrukturNr = 1;
        EXPECT_EQ(tree.Execute(), "");
        std::vector<int> ids;
        for (const TVQRecord_TABLE_MSR_MasterRegeln* r : tree.Geschwister(2, 1))
            ids.push_back(r->MSR_ID());
        return ids;
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        exec("DELETE FROM MSR_MasterRegeln;DELETE FROM SYL_Logging;" + std::string(kRegeln));
        for (int i = 0; i < 3; ++i)
            exec("UPDATE MSR_MasterRegeln SET MSR_Lfd=" + std::string(f.lfd[i]) +
                 " WHERE MSR_ID=" + std::to_string(i + 2));
        const std::vector<int> gezeigt = baum();
        ASSERT_EQ(gezeigt.size(), 3u);

        // "&Runter" on the first: the tree shows the two swapped, the group numbered 1, 2, 3.
        const TAenderungsErgebnis runter =
            RegelVerschieben(*sqx, Regel(gezeigt[0]), Regel(gezeigt[1]));
        ASSERT_EQ(runter.eArt, Art::Gespeichert) << runter.sText;
        EXPECT_EQ(baum(), (std::vector<int>{gezeigt[1], gezeigt[0], gezeigt[2]}));
        EXPECT_EQ(
            Zeilen("SELECT * FROM MSR_MasterRegeln WHERE MSR_ID=" + std::to_string(gezeigt[0]) +
                       " OR MSR_ID=" + std::to_string(gezeigt[1]) + " ORDER BY MSR_ID",
                   {"MSR_KrzKorr"}),
            (Rows{"mm", "mm"}));
        EXPECT_EQ(Protokoll(),
                  Rows{"MOV:MSR_MasterRegeln:" + std::to_string(gezeigt[0]) + ":1:2:mm"});

        // A delete of the one now in the middle keeps the others' order.
        ASSERT_TRUE(RegelLoeschen(*sqx, Regel(gezeigt[0])).Ok());
        EXPECT_EQ(baum(), (std::vector<int>{gezeigt[1], gezeigt[2]}));
        EXPECT_EQ(Zeilen("SELECT * FROM MSR_MasterRegeln WHERE MSR_Ebene=2 ORDER BY MSR_Lfd",
                         {"MSR_ID", "MSR_Lfd"}),
                  (Rows{std::to_string(gezeigt[1]) + ":1", std::to_string(gezeigt[2]) + ":2"}));
    }
}

// A rule of a negative code, as older catalogues have them, is an element like any other: the
// project takes it under the code the tree writes, and the rule is then in use.
TEST_P(AenderungTest, AnElementOfANegativeCodeIsPlannedLikeAnyOther) {
    exec(
        "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,"
        "MSR_Text,MSR_MST_IX_Parent) VALUES (60,1,2,-3,4,'Altbestand',1)");
    const TAenderungsErgebnis neu = PsrElementEinfuegen(*sqx, "1.-3", 40);
    ASSERT_EQ(neu.eArt, Art::Gespeichert) << neu.sText;
    EXPECT_EQ(Projekt(), Rows{"1:1.-3:40"});
    const TAenderungsErgebnis weg = RegelLoeschen(*sqx, Regel(60));
    EXPECT_EQ(weg.eArt, Art::Abgelehnt) << weg.sText;
    EXPECT_NE(weg.sText.find("(Element 1.-3)"), std::string::npos) << weg.sText;
    EXPECT_EQ(PsrElementEinfuegen(*sqx, "1", 5).eArt, Art::Abgelehnt);
}

// Keys come back after a delete: a planner's page shows an element with its row, another planner
// removes that row and adds the element again with another amount, and the new row takes the
// freed key. The first planner's removal names the row as the page showed it, meets the other
// planner's row instead, and leaves it; so does a removal of a row under "Nicht im Katalog".
TEST_P(AenderungTest, ARemovalNeverTakesAnotherPlannersRowUnderAKeyThatCameBack) {
    exec(kElemente);
    // The other planner's row: another amount a day later, or the same amount a second later
    // (every new row carries the user "W260").
    const struct {
        const char* name;
        const char* betrag;
        double spaeter;
    } anders[] = {{"a day later", "250", 1}, {"a second later", "100", kSekunde}};
    for (const char* code : {"1.2.1.1.1", "1.9"})
        for (const auto& a : anders) {
            SCOPED_TRACE(std::string(code) + ", " + a.name);
            exec("DELETE FROM PSR_ProjektStruktur;DELETE FROM SYL_Logging");
            if (std::string(code) == "1.9")
                exec(
                    "INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag,PSR_KrzKorr) "
                    "VALUES (1,'1.9',100,'W260')");
            else
                ASSERT_TRUE(PsrElementEinfuegen(*sqx, code, 100).Ok());
            exec("UPDATE PSR_ProjektStruktur SET PSR_Standkorr=" + sqx->vD(kStand));
            const TPsrCode gesehen = PsrZeile(1);
            ASSERT_TRUE(PsrElementEntfernen(*sqx2, PsrZeile(1)).Ok());
            exec(
                "INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag,PSR_Standkorr,"
                "PSR_KrzKorr) VALUES (1," +
                sqx->vS(code) + "," + a.betrag + "," + sqx->vD(gesehen.Standkorr() + a.spaeter) +
                ",'W260')");
            const TAenderungsErgebnis e = PsrElementEntfernen(*sqx, gesehen);
            IstKonflikt(e);
            EXPECT_NE(e.sText.find("Das Element " + std::string(code)), std::string::npos)
                << e.sText;
            EXPECT_EQ(Projekt(), Rows{"1:" + std::string(code) + ":" + a.betrag});
            EXPECT_EQ(Zeilen("SELECT * FROM SYL_Logging WHERE SYL_Aktion='DEL'", {"SYL_KrzKorr"}),
                      Rows{"ab"});
            // Seen anew, it is removed.
            EXPECT_EQ(PsrElementEntfernen(*sqx, PsrZeile(1)).eArt, Art::Gespeichert);
            EXPECT_TRUE(Projekt().empty());
        }
}

// Older data may hold a NUL in a text. A standard text and a rule that hold one are changed and
// deleted as they are stored, their log rows with them.
TEST_P(AenderungTest, TextsHoldingANulAreChangedAndDeletedAsStored) {
    const std::string mitNul("Ab\0lauf", 7);
    const std::string nul =
        onServer() ? "CONCAT('Ab',CHAR(0 USING utf8mb4),'lauf')" : "('Ab' || char(0) || 'lauf')";
    exec("UPDATE MST_MasterTexte SET MST_Text=" + nul + " WHERE MST_ID IN (4,6)");
    exec("UPDATE MSR_MasterRegeln SET MSR_Text=" + nul + " WHERE MSR_ID=4");
    ASSERT_EQ(Regel(4).sText, mitNul);

    const TAenderungsErgebnis aendern = StandardTextAendern(*sqx, 4, mitNul, "Auslauf");
    EXPECT_EQ(aendern.eArt, Art::Gespeichert) << aendern.sText;
    const TAenderungsErgebnis loeschen = StandardTextLoeschen(*sqx, 6, mitNul);
    EXPECT_EQ(loeschen.eArt, Art::Gespeichert) << loeschen.sText;
    const TAenderungsErgebnis regel = RegelLoeschen(*sqx, Regel(4));
    EXPECT_EQ(regel.eArt, Art::Gespeichert) << regel.sText;

    EXPECT_EQ(Zeilen("SELECT * FROM MST_MasterTexte WHERE MST_ID IN (4,6)", {"MST_Text"}),
              Rows{"Auslauf"});
    EXPECT_EQ(Geschwister(2, 1), (Rows{"2:1:1", "3:2:2"}));
    Rows protokoll;
    for (const char* wert : {"SYL_Wert_Alt", "SYL_Wert_Neu"})
        for (const std::string& z :
             Zeilen("SELECT * FROM SYL_Logging ORDER BY SYL_ID", {"SYL_Aktion", wert}))
            protokoll.push_back(z);
    EXPECT_EQ(protokoll, (Rows{"CHA:" + mitNul, "DEL:" + mitNul, "DEL:" + mitNul, "CHA:Auslauf",
                               "DEL:", "DEL:"}));
}

// Stamps of older programs, each as a site's data may hold it: a date of zero, the day 0 of the
// date-time (1899-12-30), 1900-01-01, a day before 1899, none. A change whose write the site's
// trigger refuses after it was written gives back every column exactly as stored where the
// table has no transactions (the rollback does elsewhere); a rule with such a stamp is deleted,
// and never told as another planner's change.
TEST_P(AenderungTest, OlderStampsAreNamedAndGivenBackAsStored) {
    OhneTransaktionen({"PSR_ProjektStruktur", "MST_MasterTexte", "MSR_MasterRegeln"});
    exec(
        "INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag,PSR_KrzKorr) VALUES "
        "(1,'1.1',100,'W260')");
    ASSERT_EQ(sqx->Connection()->execute(
                  Nachlauf("psr_nachlauf", "PSR_ProjektStruktur", "NEW.PSR_Betrag = 5")),
              "");
    ASSERT_EQ(sqx->Connection()->execute(
                  Nachlauf("mst_nachlauf", "MST_MasterTexte", "NEW.MST_Text = 'Auslauf'")),
              "");
    ASSERT_EQ(sqx->Connection()->execute(Nachlauf("msr_nachlauf", "MSR_MasterRegeln",
                                                  "NEW.MSR_KrzKorr = 'mm' AND NEW.MSR_ID = 3")),
              "");
    std::vector<const char*> formen = {"1899-12-30 00:00:00", "1900-01-01 00:00:00",
                                       "1850-06-01 00:00:00", nullptr};
    if (oldServer) formen.insert(formen.begin(), "0000-00-00 00:00:00");
    for (const char* form : formen) {
        SCOPED_TRACE(form ? form : "NULL");
        const std::string stand = form ? sqx->vS(form) : "NULL";
        const auto wieGespeichert = [&](const char* tabelle, const char* spalte,
                                        const std::string& zeile) {
            return Zeilen(Zaehlung(tabelle, zeile + " AND " + spalte +
                                                (form ? "=" + stand : std::string(" IS NULL"))),
                          {"anzy"});
        };
        exec("UPDATE PSR_ProjektStruktur SET PSR_Standkorr=" + stand);
        exec("UPDATE MST_MasterTexte SET MST_Standkorr=" + stand + " WHERE MST_ID=4");
        exec("UPDATE MSR_MasterRegeln SET MSR_Standkorr=" + stand + ",MSR_KrzKorr='xy'");
        const struct {
            const char* name;
            std::function<TAenderungsErgebnis()> aenderung;
            std::function<Rows()> wieVorher;
        } faelle[] = {
            {"amount", [&] { return PsrBetragAendern(*sqx, 1, "1.1", 100, 5); },
             [&] { return wieGespeichert("PSR_ProjektStruktur", "PSR_Standkorr", "PSR_ID=1"); }},
            {"text", [&] { return StandardTextAendern(*sqx, 4, "Ablauf", "Auslauf"); },
             [&] { return wieGespeichert("MST_MasterTexte", "MST_Standkorr", "MST_ID=4"); }},
            {"move", [&] { return RegelVerschieben(*sqx, Regel(3), Regel(4)); },
             [&] {
                 return wieGespeichert("MSR_MasterRegeln", "MSR_Standkorr",
                                       "MSR_ID IN (3,4) AND MSR_Lfd=MSR_MST_IX");
             }},
        };
        for (const auto& f : faelle) {
            SCOPED_TRACE(f.name);
            const TAenderungsErgebnis e = f.aenderung();
            EXPECT_EQ(e.eArt, Art::Fehler) << e.sText;
            EXPECT_EQ(e.sText.find("anderer Benutzer"), std::string::npos) << e.sText;
            EXPECT_EQ(f.wieVorher(), Rows{std::string(f.name) == "move" ? "2" : "1"});
        }
        EXPECT_EQ(Geschwister(2, 1), (Rows{"2:1:1", "3:2:2", "4:3:3"}));

        // The rule is deleted as it was seen, and made again for the next form.
        const TRegelStand ablauf = Regel(4);
        const TAenderungsErgebnis e = RegelLoeschen(*sqx, ablauf);
        EXPECT_EQ(e.eArt, Art::Gespeichert) << e.sText;
        EXPECT_EQ(Geschwister(2, 1), (Rows{"2:1:1", "3:2:2"}));
        exec(
            "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,"
            "MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES "
            "(4,1,2,3,3,'Ablauf',1,30,30,4)");
    }
    EXPECT_TRUE(Zeilen("SELECT * FROM SYL_Logging WHERE SYL_Aktion<>'DEL'", {"SYL_ID"}).empty());
}

// Running numbers and filter values stored as text or as a fraction: the changes read them as
// the pages do and name them as they are stored, so a move, adding an element and hiding it go
// through, with no word of another planner.
TEST_P(AenderungTest, NumbersStoredAsTextOrFractionsAreWorkedWithAsTheyStand) {
    exec(kElemente);
    if (onServer())
        exec(
            "ALTER TABLE MSR_MasterRegeln MODIFY MSR_Lfd VARCHAR(10);ALTER TABLE FLT_Filter "
            "MODIFY FLT_Wert VARCHAR(10)");
    ASSERT_EQ(sqx->Init(), "");
    // Zulauf's number reads as 0 and goes first, as the tree shows it.
    exec("UPDATE MSR_MasterRegeln SET MSR_Lfd='x' WHERE MSR_ID=2");
    const TAenderungsErgebnis e = RegelVerschieben(*sqx, Regel(3), Regel(4));
    EXPECT_EQ(e.eArt, Art::Gespeichert) << e.sText;
    EXPECT_EQ(Geschwister(2, 1), (Rows{"2:1:1", "4:3:2", "3:2:3"}));

    for (const char* wert : {"'abc'", "0.5", "'0.5'", "' 1'"}) {
        SCOPED_TRACE(wert);
        exec("DELETE FROM FLT_Filter;DELETE FROM PSR_ProjektStruktur");
        exec(std::string("INSERT INTO FLT_Filter (FLT_ID,FLT_Ebene,FLT_Code,FLT_ErgebnisEbene,"
                         "FLT_ErgebnisCode,FLT_FilterEbene,FLT_FilterCode,FLT_Wert) VALUES "
                         "(1,4,1,5,1,3,1,") +
             wert + ")");
        TW260Filter filter(sqx);
        ASSERT_TRUE(filter.Execute());
        const bool sichtbar = filter.IsVisibleE5_E3(1, 1, 1);
        // The project takes the element where the page shows it, and only there.
        const TAenderungsErgebnis neu = PsrElementEinfuegen(*sqx, "1.2.1.1.1", 10);
        EXPECT_EQ(neu.eArt, sichtbar ? Art::Gespeichert : Art::Konflikt) << neu.sText;
        if (neu.Ok()) {
            ASSERT_TRUE(PsrElementEntfernen(*sqx, PsrZeile(neu.iId)).Ok());
        }
        // The switch turns it over and back.
        for (const bool ausblenden : {sichtbar, !sichtbar}) {
            EXPECT_TRUE(filter.SetFilterWert(1, 1, 1, ausblenden ? 1 : 0));
            EXPECT_FALSE(filter.SchalterKonflikt());
            EXPECT_EQ(filter.IsVisibleE5_E3(1, 1, 1), !ausblenden);
        }
    }
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
}

// A delete renumbers the siblings it leaves by one statement, however many they are (up to what
// one statement takes): the statements it sends beside 40 siblings are those it sends beside 2.
// On the server also in the forms a MySQL server reads.
TEST_P(AenderungTest, ADeleteRenumbersAGroupOfAnySizeInOneStatement) {
    std::vector<std::optional<sqldrv::ServerDialect>> arten = {std::nullopt};
    if (onServer()) arten.push_back(sqldrv::ServerDialect::of("8.0.36", 80036));
    for (const auto& art : arten) {
        SCOPED_TRACE(art ? "as MySQL" : "as itself");
        Steuerung& st = Steuern(nullptr, art);
        std::vector<std::size_t> anzahl;
        // The first change of a connection asks the catalogue once more: it is not compared.
        for (const int mehr : {0, 0, 38}) {
            SCOPED_TRACE(mehr);
            exec("DELETE FROM MSR_MasterRegeln;DELETE FROM SYL_Logging;" + std::string(kRegeln));
            for (int i = 0; i < mehr; ++i)
                exec(
                    "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,"
                    "MSR_Lfd,MSR_Text,MSR_MST_IX_Parent) VALUES (" +
                    std::to_string(10 + i) + ",1,2," + std::to_string(10 + i) + "," +
                    std::to_string(4 + i) + ",'Glied',1)");
            const TRegelStand zulauf = Regel(2);
            st.gesendet.clear();
            ASSERT_TRUE(RegelLoeschen(*sqx, zulauf).Ok());
            std::size_t nummern = 0;
            for (const std::string& sql : st.gesendet)
                if (sql.rfind("UPDATE MSR_MasterRegeln INNER JOIN", 0) == 0) ++nummern;
            EXPECT_EQ(nummern, 1u);
            anzahl.push_back(st.gesendet.size());
            const Rows g = Geschwister(2, 1);
            ASSERT_EQ(g.size(), static_cast<std::size_t>(2 + mehr));
            for (std::size_t i = 0; i < g.size(); ++i)
                EXPECT_EQ(g[i].substr(g[i].rfind(':') + 1), std::to_string(i + 1)) << g[i];
        }
        EXPECT_EQ(anzahl[1], anzahl[2]);
    }
}

// The renumbering names each sibling by its key and group and the number it was read with (none,
// doubles and gaps among them). Where that number is not what the change read (here another
// planner's number lands between the read and the write: on the change's own session, since
// every engine here keeps other sessions off the group), or where the database refuses one of
// the numbers half-way (a trigger), the delete ends with nothing of it stored: on MyISAM tables
// the rows it had numbered get exactly the numbers they had, the other planner's stays. Without
// either, the delete numbers the rest 1, 2, 3 ... as the tree shows it. A group of 1,200 rules is
// more than the database file takes in one statement (it is numbered by several there, the
// servers take it in one): the rules met are among the last statement's.
TEST_P(AenderungTest, ARenumberingThatDoesNotMeetWhatWasReadLeavesTheGroupAsItWas) {
    // The rules 8 and 9 beside 2, 3 and 4, numbered as given.
    const auto fuenf = [this](std::vector<const char*> lfd) {
        return [this, lfd] {
            exec(
                "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,"
                "MSR_Text,MSR_MST_IX_Parent) VALUES (8,1,2,6,'Faulturm',1);"
                "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,"
                "MSR_Text,MSR_MST_IX_Parent) VALUES (9,1,2,7,'Nachklärung',1)");
            const int ids[] = {2, 3, 4, 8, 9};
            for (int i = 0; i < 5; ++i)
                exec("UPDATE MSR_MasterRegeln SET MSR_Lfd=" + std::string(lfd[i]) +
                     " WHERE MSR_ID=" + std::to_string(ids[i]));
        };
    };
    // 1,197 rules beside 2, 3 and 4 (ids 100 to 1296): one without number, a double, a gap.
    constexpr int kMehr = 1197;
    const auto lang = [this] {
        std::string werte;
        for (int i = 0; i < kMehr; ++i) {
            werte += (werte.empty() ? "" : ",") + std::string("(") + std::to_string(100 + i) +
                     ",1,2," + std::to_string(10 + i) + "," + std::to_string(4 + i) + ",'Glied',1)";
            if ((i + 1) % 300 == 0 || i + 1 == kMehr) {
                exec(
                    "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,"
                    "MSR_Lfd,MSR_Text,MSR_MST_IX_Parent) VALUES " +
                    werte);
                werte.clear();
            }
        }
        exec(
            "UPDATE MSR_MasterRegeln SET MSR_Lfd=NULL WHERE MSR_ID=700;UPDATE MSR_MasterRegeln "
            "SET MSR_Lfd=MSR_Lfd-1 WHERE MSR_ID=900;UPDATE MSR_MasterRegeln SET "
            "MSR_Lfd=MSR_Lfd+5 WHERE MSR_ID>1100");
    };
    const struct {
        const char* name;
        std::function<void()> gruppe;
        int iAnders;    // the rule another planner gives the number 9999 meanwhile
        int iGesperrt;  // the rule whose number the database refuses
        Rows danach;    // after the delete of rule 2, "id:code:number"; none: the tree's order
    } faelle[] = {
        {"none, a double and gaps",
         fuenf({"1", "NULL", "5", "5", "7"}),
         9,
         8,
         {"3:2:1", "4:3:2", "8:6:3", "9:7:4"}},
        {"doubles, none and 0",
         fuenf({"2", "2", "NULL", "2", "0"}),
         9,
         8,
         {"4:3:1", "9:7:2", "3:2:3", "8:6:4"}},
        {"1,200 rules", lang, 99 + kMehr, 98 + kMehr, {}},
    };
    Steuerung& st = Steuern();
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto anfang = [&] {
            exec("DELETE FROM MSR_MasterRegeln;DELETE FROM SYL_Logging;" + std::string(kRegeln));
            f.gruppe();
        };
        const auto gruppe = [&] {
            return Zeilen("SELECT * FROM MSR_MasterRegeln WHERE MSR_Ebene=2 ORDER BY MSR_ID",
                          {"MSR_ID", "MSR_Lfd", "MSR_Standkorr", "MSR_KrzKorr"});
        };
        const std::string anders = std::to_string(f.iAnders);
        const std::string gesperrt = std::to_string(f.iGesperrt);

        // Another planner's number between the read and the write.
        anfang();
        Rows vorher = gruppe();
        st.vorher("UPDATE MSR_MasterRegeln INNER JOIN", [&] {
            EXPECT_EQ(st.roh("UPDATE MSR_MasterRegeln SET MSR_Lfd=9999 WHERE MSR_ID=" + anders),
                      "");
        });
        const TAenderungsErgebnis andere = RegelLoeschen(*sqx, Regel(2));
        IstKonflikt(andere);
        EXPECT_NE(andere.sText.find("Die Regeln dieser Ebene wurden geändert."), std::string::npos)
            << andere.sText;
        // Where the tables have no transactions, the other planner's number stands.
        if (!logMitTransaktion())
            for (std::string& zeile : vorher)
                if (zeile.rfind(anders + ":", 0) == 0) {
                    const std::size_t von = zeile.find(':') + 1;
                    zeile.replace(von, zeile.find(':', von) - von, "9999");
                }
        EXPECT_EQ(gruppe(), vorher);
        EXPECT_TRUE(Protokoll().empty());

        // The database refuses a rule's number.
        anfang();
        vorher = gruppe();
        ASSERT_EQ(
            sqx->Connection()->execute(
                onServer() ? "CREATE TRIGGER nummer_gesperrt BEFORE UPDATE ON "
                             "MSR_MasterRegeln FOR EACH ROW IF NEW.MSR_ID = " +
                                 gesperrt +
                                 " THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                                 "'Nummer gesperrt'; END IF"
                           : "CREATE TRIGGER nummer_gesperrt BEFORE UPDATE ON "
                             "MSR_MasterRegeln WHEN NEW.MSR_ID = " +
                                 gesperrt + " BEGIN SELECT RAISE(ABORT, 'Nummer gesperrt'); END"),
            "");
        const TAenderungsErgebnis fehler = RegelLoeschen(*sqx, Regel(2));
        EXPECT_EQ(fehler.eArt, Art::Fehler) << fehler.sText;
        EXPECT_NE(fehler.sText.find("Nummer gesperrt"), std::string::npos) << fehler.sText;
        EXPECT_EQ(gruppe(), vorher);
        EXPECT_TRUE(Protokoll().empty());
        ASSERT_EQ(sqx->Connection()->execute("DROP TRIGGER nummer_gesperrt"), "");

        // Neither: the rest is numbered in the order the tree shows.
        Rows danach = f.danach;
        if (danach.empty()) {
            TW260 tree;
            tree.SQX = sqx;
            tree.MaxEbene = 5;
            tree.StrukturNr = 1;
            ASSERT_EQ(tree.Execute(), "");
            int neu = 0;
            for (const TVQRecord_TABLE_MSR_MasterRegeln* r : tree.Geschwister(2, 1))
                if (r->MSR_ID() != 2)
                    danach.push_back(std::to_string(r->MSR_ID()) + ":" +
                                     std::to_string(r->MSR_MST_IX()) + ":" + std::to_string(++neu));
            ASSERT_EQ(danach.size(), static_cast<std::size_t>(kMehr + 2));
        }
        ASSERT_TRUE(RegelLoeschen(*sqx, Regel(2)).Ok());
        EXPECT_EQ(Geschwister(2, 1), danach);
        EXPECT_EQ(Protokoll(), Rows{"DEL:MSR_MasterRegeln:2:Zulauf::mm"});
    }
}

// What a delete's hold on its group means for a new rule next to it: InnoDB's locking read of
// the group takes the gap before the group in its index too, so a new rule that goes into the
// group just before it in the index waits for the delete (and is then stored); a new rule in
// the group after it goes on meanwhile.
TEST_P(AenderungTest, ANewRuleNextToADeletesGroupWaitsOnlyWhereItsPlaceIsBeforeIt) {
    if (!onServer() || oldServer) GTEST_SKIP() << "row locks are InnoDB's";
    // Two groups next to each other in the index: the children of 1 (2, 3, 4) and those of
    // 2 Pumpwerk (7, 8, 9).
    const std::string pumpwerk =
        std::string(kZweiteAnlage) +
        ";INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,"
        "MSR_Text,MSR_MST_IX_Parent) VALUES (8,1,2,3,2,'Pumpensumpf',2);"
        "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,"
        "MSR_Text,MSR_MST_IX_Parent) VALUES (9,1,2,4,3,'Steuerung',2)";
    Steuern();
    const struct {
        const char* name;
        int iLoeschen;  // the rule deleted
        int iParent;    // the parent of the new rule, in the other group
        int iMstId, iCode;
        const char* text;
        bool wartet;
    } faelle[] = {
        {"the group before", 7, 1, 5, 4, "Schlammbehandlung", true},
        {"the group after", 2, 6, 6, 5, "Gebläsestation", false},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        exec("DELETE FROM MSR_MasterRegeln;DELETE FROM SYL_Logging;" + std::string(kRegeln) + ";" +
             pumpwerk);
        const TRegelStand weg = Regel(f.iLoeschen), parent = Regel(f.iParent);
        TAenderungsErgebnis neu;
        Dazwischen("UPDATE MSR_MasterRegeln INNER JOIN",
                   [&] { neu = RegelEinfuegen(*sqx2, parent, f.iMstId, f.iCode, f.text); });
        EXPECT_TRUE(RegelLoeschen(*sqx, weg).Ok());
        anderer.Warten();
        EXPECT_EQ(anderer.HatGewartet(), f.wartet);
        EXPECT_EQ(neu.eArt, Art::Gespeichert) << neu.sText;
    }
}

// Two planners add a rule to a group that has none yet, at the same moment, each on its own
// connection and thread: where both take the same standard text, one of them is stored and the
// other is told that it is there already; with two texts both are stored, numbered 1 and 2.
TEST_P(AenderungTest, TwoNewRulesInAnEmptyGroupAtOnceNeverShareACodeOrANumber) {
    exec(
        "INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES "
        "(8,1,3,2,'Sandfang')");
    const TRegelStand ablauf = Regel(4);
    for (const bool gleich : {true, false}) {
        for (int runde = 0; runde < 6; ++runde) {
            SCOPED_TRACE(std::string(gleich ? "same text, round " : "two texts, round ") +
                         std::to_string(runde));
            exec("DELETE FROM MSR_MasterRegeln WHERE MSR_Ebene=3 AND MSR_MST_IX_Parent=3");
            std::mutex m;
            std::condition_variable cv;
            int bereit = 0;
            const auto zugleich = [&] {
                std::unique_lock<std::mutex> lock(m);
                ++bereit;
                cv.notify_all();
                cv.wait(lock, [&] { return bereit == 2; });
            };
            TAenderungsErgebnis zweiter;
            std::thread anderer([&] {
                zugleich();
                zweiter = gleich ? RegelEinfuegen(*sqx2, ablauf, 7, 1, "Rechen")
                                 : RegelEinfuegen(*sqx2, ablauf, 8, 2, "Sandfang");
            });
            zugleich();
            const TAenderungsErgebnis erster = RegelEinfuegen(*sqx, ablauf, 7, 1, "Rechen");
            anderer.join();
            const Rows kinder = Zeilen(
                "SELECT * FROM MSR_MasterRegeln WHERE MSR_Ebene=3 AND MSR_MST_IX_Parent=3 "
                "ORDER BY MSR_Lfd",
                {"MSR_MST_IX", "MSR_Lfd"});
            if (gleich) {
                EXPECT_EQ(kinder, Rows{"1:1"});
                EXPECT_EQ((erster.eArt == Art::Gespeichert) + (zweiter.eArt == Art::Gespeichert), 1)
                    << erster.sText << " / " << zweiter.sText;
                for (const TAenderungsErgebnis& e : {erster, zweiter}) {
                    if (e.eArt == Art::Gespeichert) continue;
                    EXPECT_NE(e.sText.find("ist unter dieser Regel schon als Regel angelegt"),
                              std::string::npos)
                        << e.sText;
                }
            } else {
                EXPECT_EQ(erster.eArt, Art::Gespeichert) << erster.sText;
                EXPECT_EQ(zweiter.eArt, Art::Gespeichert) << zweiter.sText;
                ASSERT_EQ(kinder.size(), 2u);
                EXPECT_EQ(kinder[0].substr(kinder[0].find(':')), ":1");
                EXPECT_EQ(kinder[1].substr(kinder[1].find(':')), ":2");
            }
        }
    }
}

INSTANTIATE_OVER_ENGINES(AenderungTest);

// A database file damaged behind the program's back: each load that reads the table reports the
// error and keeps nothing of it, also when the damage lies after the first rows.
TEST(DamagedDatabaseTest, EveryLoadReportsAReadErrorAfterTheFirstRows) {
    testsupport::TempDir tmp;
    const std::string file = tmp.path() + "planung.db";
    ASSERT_EQ(sqldrv::SqliteConnection::createDatabaseFile(file), "");
    TComponent owner(nullptr);
    auto* login = new TUserLogin(&owner);
    login->SetDbType("ADOMDB");
    login->SetDbDatabaseFile(file);
    auto* sqx = new TSQX(&owner);
    sqx->SetUserLogin(login);
    ASSERT_EQ(sqx->Init(), "");
    ASSERT_EQ(sqx->Connection()->executeScript(w260db::kSchemaScript), "");
    ASSERT_TRUE(DbCheckVersion(sqx));
    // Without indexes, whose pages would lie between the table's.
    ASSERT_EQ(sqx->Connection()->execute("DROP INDEX IX_MSR_Gruppe ON MSR_MasterRegeln"), "");
    ASSERT_EQ(sqx->Connection()->execute("DROP INDEX IX_PSR_SEN ON PSR_ProjektStruktur"), "");

    // Many long rows, written in key order: the table's last pages hold its last rows.
    const std::string text(70, 'x');
    auto pages = [&] {
        std::ifstream in(file, std::ios::binary | std::ios::ate);
        return static_cast<long>(in.tellg()) / 4096;
    };
    const long before = pages();
    ASSERT_EQ(sqx->Connection()->beginTransaction(), "");
    for (int i = 1; i <= 3000; ++i)
        ASSERT_EQ(sqx->Execute("INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,"
                               "MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent) VALUES (" +
                               std::to_string(i) + ",1,1," + std::to_string(i) + "," +
                               std::to_string(i) + ",'" + text + "',0)"),
                  "");
    ASSERT_EQ(sqx->Connection()->commit(), "");
    const long afterRules = pages();
    ASSERT_EQ(sqx->Connection()->beginTransaction(), "");
    for (int i = 1; i <= 3000; ++i)
        ASSERT_EQ(sqx->Execute("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) "
                               "VALUES (" +
                               std::to_string(i) + ",'" + std::to_string(i) + "." + text + "',1)"),
                  "");
    ASSERT_EQ(sqx->Connection()->commit(), "");
    const long afterProject = pages();
    sqx->Fini();
    ASSERT_GT(afterRules - before, 20);
    ASSERT_GT(afterProject - afterRules, 20);

    // A page near the end of each table is overwritten.
    {
        std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
        const std::string garbage(4096, '\xA5');
        for (long page : {afterRules - 3, afterProject - 3}) {
            io.seekp(page * 4096);
            io.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
        }
    }

    testsupport::RecordingNotifier boxes;
    ASSERT_EQ(sqx->Init(), "");
    // The damage lies behind the rows read when the query opens.
    {
        sqldrv::StreamingScope streaming(sqldrv::StreamingScope::Rows::ReadOnce);
        ASSERT_EQ(sqx->QueryOpen("SELECT * FROM MSR_MasterRegeln ORDER BY MSR_ID"), "");
        std::string error;
        int rows = 0;
        while (error.empty() && !sqx->Eof()) {
            ++rows;
            error = sqx->Next();
        }
        sqx->QueryClose();
        EXPECT_GT(rows, 256);
        EXPECT_NE(error.find("malformed"), std::string::npos) << error;
        EXPECT_EQ(sqx->ErrorText(), error);
    }

    TW260Filter filter(sqx);
    filter.Execute();
    EXPECT_EQ(filter.XMSR().Count(), 0);
    EXPECT_EQ(filter.XPSR().Count(), 0);
    // Both tables are damaged alike: the load says it once.
    ASSERT_EQ(boxes.lines.size(), 1u);
    for (const std::string& box : boxes.lines)
        EXPECT_EQ(box.rfind("W|Es ist ein Fehler aufgetreten:|APPLOG;", 0), 0u) << box;

    TW260 tree;
    tree.SQX = sqx;
    tree.m_oW260Filter = &filter;
    tree.MaxEbene = 5;
    tree.StrukturNr = 1;
    EXPECT_NE(tree.Execute(), "");
    EXPECT_EQ(tree.NodeCount(), 0);

    boxes.lines.clear();
    TPsr psr(sqx);
    psr.Execute();
    EXPECT_EQ(psr.Count(), 0);
    EXPECT_EQ(boxes.lines.size(), 1u);
    sqx->Fini();
}

// A change tried while the server is down (stopped: its port refuses every connect) says that
// the connection cannot be made again now, as the loads do, not that it broke during the change;
// nothing is stored.
// A server with MySQL's default sql_mode, which forbids new zero dates, holding the planning
// tables of an older database: MyISAM tables whose change times older programs left as dates of
// zero. Its administrator gives the rights a site's account may lack.
class MySqlDefaultsTest : public testsupport::PrivateServerSuite {
protected:
    static void SetUpTestSuite() { Start(testsupport::kMySqlDefaultSqlMode); }
    void SetUp() override {
        ServerDa();
        if (!Weiter()) return;
        db = std::make_unique<testsupport::MariaDbFixture>(*eigener->server);
        ASSERT_EQ(db->error, "");
        ASSERT_EQ(db->sqx->Init(), "");
        for (const char* script : {w260db::kSchemaScript, kTexte, kRegeln})
            ASSERT_EQ(db->sqx->Connection()->executeScript(script), "");
        ASSERT_TRUE(DbCheckVersion(db->sqx));
        db->login->SetUserNameCalc(ucFixNameFromHere);
        db->login->SetUserNameForDbFix("mm");
    }
    void TearDown() override {
        if (eigener && eigener->server) {
            EXPECT_EQ(eigener->admin("SET GLOBAL read_only=0"), "");
        }
    }

    // The tables as an older database holds them: MyISAM, the rules, texts and a project row
    // with a change time of zero, written where the server took it then (a lax session).
    void AlteTabellen() {
        sqldrv::MariaDbConnection alt(db->database->settings());
        ASSERT_EQ(alt.open(), "");
        for (const char* t : {"MSR_MasterRegeln", "MST_MasterTexte", "PSR_ProjektStruktur",
                              "FLT_Filter", "SYL_Logging"})
            ASSERT_EQ(alt.execute(std::string("ALTER TABLE ") + t + " ENGINE=MyISAM"), "");
        ASSERT_EQ(alt.executeScript(
                      "SET SESSION sql_mode='';"
                      "UPDATE MSR_MasterRegeln SET MSR_Standkorr='0000-00-00 00:00:00',"
                      "MSR_KrzKorr='alt';"
                      "UPDATE MST_MasterTexte SET MST_Standkorr='0000-00-00 00:00:00';"
                      "INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag,PSR_Standkorr,"
                      "PSR_KrzKorr) VALUES (1,'1.1',12345678901234.56,'0000-00-00 00:00:00',"
                      "'W260')"),
                  "");
        // The component connects anew to see the engines.
        ASSERT_EQ(db->sqx->Init(), "");
    }
    // The client works from here on as an account of the site's with every right of a planner's
    // changes but the ones named (grant: "table:rights" each).
    void Konto(std::initializer_list<const char*> rechte) {
        const std::string konto = "'planer'@'127.0.0.1'", name = db->database->name();
        std::string script = "DROP USER IF EXISTS " + konto + ";CREATE USER " + konto +
                             " IDENTIFIED BY 'planer';GRANT SELECT, INSERT, UPDATE, DELETE, "
                             "LOCK TABLES ON " +
                             name + ".* TO " + konto;
        for (const char* r : rechte) {
            const std::string t = r, tabelle = t.substr(0, t.find(':'));
            // A table of its own rights: the database-wide ones taken away for it.
            script = "DROP USER IF EXISTS " + konto + ";CREATE USER " + konto +
                     " IDENTIFIED BY 'planer';GRANT LOCK TABLES ON " + name + ".* TO " + konto;
            for (const char* ganz : {"msr_masterregeln", "mst_mastertexte", "psr_projektstruktur",
                                     "flt_filter", "syl_logging", "msv_verweise", "syi_systemini"})
                script += ";GRANT " +
                          std::string(tabelle == ganz ? t.substr(t.find(':') + 1)
                                                      : "SELECT, INSERT, UPDATE, DELETE") +
                          " ON " + name + "." + ganz + " TO " + konto;
        }
        ASSERT_EQ(eigener->admin(script), "");
        db->sqx->Fini();
        db->login->SetUser("planer");
        db->login->SetPassword("planer");
        ASSERT_EQ(db->sqx->Init(), "");
    }
    TRegelStand Regel(int id) { return RegelGeladen(*db->sqx, id); }
    std::string Gruppe() {
        std::string out;
        EXPECT_EQ(LeseZeilen(*db->sqx,
                             "SELECT MSR_ID, MSR_Lfd FROM MSR_MasterRegeln WHERE MSR_Ebene=2 "
                             "ORDER BY MSR_ID",
                             [&] {
                                 out += (out.empty() ? "" : " ") + db->sqx->gS("MSR_ID") + ":" +
                                        db->sqx->gS("MSR_Lfd");
                             }),
                  "");
        return out;
    }
    // The project row as stored before: the amount to the cent, its change time of zero.
    std::string ProjektWieVorher() {
        return db->scalar(
            "SELECT COUNT(*) FROM PSR_ProjektStruktur WHERE PSR_ID=1 AND "
            "PSR_Betrag=12345678901234.56 AND PSR_Standkorr='0000-00-00 00:00:00'");
    }

    std::unique_ptr<testsupport::MariaDbFixture> db;
};

// A site's trigger refuses the change after it was written: the undo, under the change's locks,
// writes back what the change wrote exactly as it was stored, change times of zero included,
// which the server takes from nobody else: the amount, the deleted rule, both rules of a move.
// The planner reads that nothing was stored.
TEST_F(MySqlDefaultsTest, AnUndoWritesBackTheZeroDatesTheServerTakesNoMoreOf) {
    ASSERT_NO_FATAL_FAILURE(AlteTabellen());
    for (const char* trigger :
         {"CREATE TRIGGER psr_nachlauf AFTER UPDATE ON PSR_ProjektStruktur FOR EACH ROW IF "
          "NEW.PSR_Betrag = 5 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Nachlauf "
          "gescheitert'; END IF",
          "CREATE TRIGGER msr_nachlauf AFTER UPDATE ON MSR_MasterRegeln FOR EACH ROW IF "
          "NEW.MSR_KrzKorr = 'mm' AND NEW.MSR_ID = 3 THEN SIGNAL SQLSTATE '45000' SET "
          "MESSAGE_TEXT = 'Nachlauf gescheitert'; END IF",
          "CREATE TRIGGER msr_weg AFTER DELETE ON MSR_MasterRegeln FOR EACH ROW SIGNAL SQLSTATE "
          "'45000' SET MESSAGE_TEXT = 'Nachlauf gescheitert'"})
        ASSERT_EQ(db->sqx->Connection()->execute(trigger), "");
    const std::string zweiRegeln =
        "SELECT COUNT(*) FROM MSR_MasterRegeln WHERE MSR_ID IN (3,4) AND MSR_Lfd=MSR_MST_IX AND "
        "MSR_Standkorr='0000-00-00 00:00:00' AND MSR_KrzKorr='alt'";
    const struct {
        const char* name;
        std::function<TAenderungsErgebnis()> aenderung;
        std::function<std::string()> wieVorher;
        std::string erwartet;
    } faelle[] = {
        {"amount", [&] { return PsrBetragAendern(*db->sqx, 1, "1.1", 12345678901234.56, 5); },
         [&] { return ProjektWieVorher(); }, "1"},
        {"rule delete", [&] { return RegelLoeschen(*db->sqx, Regel(4)); },
         [&] {
             return db->scalar(
                 "SELECT COUNT(*) FROM MSR_MasterRegeln WHERE MSR_ID=4 AND "
                 "MSR_Lfd=3 AND MSR_Standkorr='0000-00-00 00:00:00'");
         },
         "1"},
        {"move", [&] { return RegelVerschieben(*db->sqx, Regel(3), Regel(4)); },
         [&] { return db->scalar(zweiRegeln); }, "2"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const TAenderungsErgebnis e = f.aenderung();
        EXPECT_EQ(e.eArt, Art::Fehler) << e.sText;
        const TBenutzerMeldung m = MeldungFuerBenutzer(e.sText);
        EXPECT_EQ(m.sText,
                  "Die Datenbank hat einen Fehler gemeldet. Ihre Meldung steht unter „Details“; "
                  "bitte geben Sie sie bei einer Rückfrage an Ihren System-Administrator weiter. "
                  "Es wurde nichts gespeichert.");
        EXPECT_NE(m.sDetails.find("Nachlauf gescheitert"), std::string::npos) << m.sDetails;
        EXPECT_EQ(f.wieVorher(), f.erwartet);
        EXPECT_EQ(Gruppe(), "2:1 3:2 4:3");
    }
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM SYL_Logging"), "0");
}

// The database refuses a statement before it touched a row: a missing right of the site's
// account, a server that only reads. Nothing of it needs undoing, whatever its undo would meet,
// and the planner reads the refusal as it is, and that nothing was stored; on tables of both
// kinds. A value the server refuses for its column (a site's trigger puts a text into a number)
// is the database's refusal, not a text with characters it cannot hold.
TEST_F(MySqlDefaultsTest, ARefusalIsToldAsItIsAndWhatItTouchedIsUndone) {
    const std::string kRecht =
        "Dem Benutzer der Datenbank fehlt ein Recht, das diese Änderung braucht. Es wurde nichts "
        "gespeichert; bitte fragen Sie Ihren System-Administrator.";
    const struct {
        const char* name;
        bool myisam;
        std::function<void()> vorher;
        std::function<TAenderungsErgebnis()> aenderung;
        std::string satz;
    } faelle[] = {
        {"no UPDATE on the project table", true,
         [&] { Konto({"psr_projektstruktur:SELECT, INSERT, DELETE"}); },
         [&] { return PsrBetragAendern(*db->sqx, 1, "1.1", 12345678901234.56, 5); }, kRecht},
        {"no UPDATE on the rule table: a delete", true,
         [&] { Konto({"msr_masterregeln:SELECT, INSERT, DELETE"}); },
         [&] { return RegelLoeschen(*db->sqx, Regel(3)); }, kRecht},
        {"no UPDATE on the rule table: a move", true,
         [&] { Konto({"msr_masterregeln:SELECT, INSERT, DELETE"}); },
         [&] { return RegelVerschieben(*db->sqx, Regel(3), Regel(4)); }, kRecht},
        {"no INSERT on the log table", false,
         [&] { Konto({"syl_logging:SELECT, UPDATE, DELETE"}); },
         [&] { return RegelLoeschen(*db->sqx, Regel(3)); }, kRecht},
        {"a server that only reads", true,
         [&] {
             Konto({});
             ASSERT_EQ(eigener->admin("SET GLOBAL read_only=1"), "");
         },
         [&] { return PsrBetragAendern(*db->sqx, 1, "1.1", 12345678901234.56, 5); },
         "Die Datenbank kann nur gelesen werden. Es wurde nichts gespeichert."},
        {"a text put into a number", true,
         [&] {
             ASSERT_EQ(db->sqx->Connection()->execute(
                           "CREATE TRIGGER msr_zahl BEFORE UPDATE ON MSR_MasterRegeln FOR EACH "
                           "ROW SET NEW.MSR_IX_Kostenart = 'x'"),
                       "");
         },
         [&] { return KostenartenSpeichern(*db->sqx, Regel(3), 30, 30, 31, 32); },
         "Die Datenbank hat einen Fehler gemeldet. Ihre Meldung steht unter „Details“; bitte "
         "geben Sie sie bei einer Rückfrage an Ihren System-Administrator weiter. Es wurde "
         "nichts gespeichert."},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        // A fresh database for each.
        TearDown();
        db.reset();
        ASSERT_NO_FATAL_FAILURE(SetUp());
        if (f.myisam) {
            ASSERT_NO_FATAL_FAILURE(AlteTabellen());
        } else {
            db->exec(
                "INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag,PSR_Standkorr) "
                "VALUES (1,'1.1',12345678901234.56,'0000-00-00 00:00:00')");
        }
        ASSERT_NO_FATAL_FAILURE(f.vorher());
        const TAenderungsErgebnis e = f.aenderung();
        EXPECT_EQ(e.eArt, Art::Fehler) << e.sText;
        EXPECT_EQ(Satz(e), f.satz) << MeldungFuerBenutzer(e.sText).sDetails;
        EXPECT_EQ(ProjektWieVorher(), "1");
        EXPECT_EQ(Gruppe(), "2:1 3:2 4:3");
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM MSR_MasterRegeln WHERE MSR_IX_Kostenart=30"),
                  "5");
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM SYL_Logging"), "0");
    }
}

// A site's trigger writes a table of its own with transactions, whose row another session holds:
// the change's write of a MyISAM table stands when the trigger gives up waiting. That wait does
// not keep the undo, under the change's own locks, from being sent: the amount is as it was, and
// the planner reads that the data are locked and nothing was stored.
TEST_F(MySqlDefaultsTest, ALockWaitInASitesTriggerLeavesNothingStored) {
    ASSERT_NO_FATAL_FAILURE(AlteTabellen());
    db->exec(
        "CREATE TABLE bau_journal (id INT PRIMARY KEY, n INT) ENGINE=InnoDB;"
        "INSERT INTO bau_journal VALUES (1,0)");
    ASSERT_EQ(db->sqx->Connection()->execute(
                  "CREATE TRIGGER psr_journal AFTER UPDATE ON PSR_ProjektStruktur FOR EACH ROW IF "
                  "NEW.PSR_Betrag = 250 THEN UPDATE bau_journal SET n=n+1 WHERE id=1; END IF"),
              "");
    ASSERT_TRUE(testsupport::ShortenTimeouts(*db->sqx, std::chrono::seconds(2)));
    sqldrv::MariaDbConnection halter(db->database->settings());
    ASSERT_EQ(halter.open(), "");
    ASSERT_EQ(halter.beginWrite(), "");
    sqldrv::ResultSet rs;
    ASSERT_EQ(halter.query("SELECT n FROM bau_journal WHERE id=1 FOR UPDATE", rs), "");
    const TAenderungsErgebnis e = PsrBetragAendern(*db->sqx, 1, "1.1", 12345678901234.56, 250);
    ASSERT_EQ(halter.commit(), "");
    EXPECT_EQ(e.eArt, Art::Fehler) << e.sText;
    EXPECT_EQ(Satz(e),
              "Die Daten sind gerade von einem anderen Benutzer gesperrt. Es wurde nichts "
              "gespeichert; bitte versuchen Sie es in einem Augenblick noch einmal.");
    EXPECT_EQ(ProjektWieVorher(), "1");
}

TEST(HaltedServerTest, AChangeSaysTheConnectionCannotBeMadeAgain) {
    testsupport::PrivateMariaDbServer eigener;
    if (!eigener.skipReason.empty()) GTEST_SKIP() << eigener.skipReason;
    ASSERT_EQ(eigener.error, "");
    testsupport::MariaDbFixture db(*eigener.server);
    ASSERT_EQ(db.error, "");
    ASSERT_EQ(db.sqx->Init(), "");
    for (const char* script : {w260db::kSchemaScript, kTexte, kRegeln})
        ASSERT_EQ(db.sqx->Connection()->executeScript(script), "");
    ASSERT_TRUE(DbCheckVersion(db.sqx));
    db.exec("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES (1,'1.1',100)");
    db.login->SetUserNameCalc(ucFixNameFromHere);
    db.login->SetUserNameForDbFix("mm");
    testsupport::RecordingNotifier boxes;

    ASSERT_EQ(eigener.halt(), "");
    const TAenderungsErgebnis ergebnisse[] = {
        PsrElementEinfuegen(*db.sqx, "1.3", 20),
        PsrBetragAendern(*db.sqx, 1, "1.1", 100, 250),
        PsrElementEntfernen(*db.sqx, TPsrCode("1.1", 100, 0, "", 1)),
    };
    ASSERT_EQ(eigener.resume(), "");
    for (const TAenderungsErgebnis& e : ergebnisse) {
        EXPECT_EQ(e.eArt, Art::Fehler) << e.sText;
        EXPECT_EQ(
            Satz(e),
            "Die Verbindung zum Datenbankserver ist abgebrochen und lässt sich zurzeit nicht "
            "wieder aufbauen. Bitte versuchen Sie es in einem Augenblick noch einmal; gelingt "
            "es weiterhin nicht, fragen Sie Ihren System-Administrator. Es wurde nichts "
            "gespeichert.");
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM PSR_ProjektStruktur WHERE PSR_Betrag=100"), "1");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM PSR_ProjektStruktur"), "1");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYL_Logging"), "0");
}

// A group whose renumbering is longer than the server takes in one call (its max_allowed_packet,
// here 16 KB: it refuses a longer statement and drops the connection with it) is numbered by
// several statements, each within it, whole or not at all on InnoDB and on MyISAM tables: where
// the database refuses the number of a rule in the last of them, the rows the others numbered
// get their numbers back under the change's locks.
TEST(SmallPacketServerTest, AGroupBeyondThePacketSizeIsNumberedBySeveralStatementsWholeOrNotAtAll) {
    constexpr std::size_t kPaket = 16384;
    constexpr int kMehr = 2497;
    constexpr int kLetzte = 100 + kMehr - 1;
    testsupport::PrivateMariaDbServer eigener("--max-allowed-packet=" + std::to_string(kPaket));
    if (!eigener.skipReason.empty()) GTEST_SKIP() << eigener.skipReason;
    ASSERT_EQ(eigener.error, "");
    // Declared before the components that use it, so that it outlives them.
    std::unique_ptr<Gesteuert<sqldrv::MariaDbConnection>> verbindung;
    testsupport::MariaDbFixture db(*eigener.server);
    ASSERT_EQ(db.error, "");
    ASSERT_EQ(db.sqx->Init(), "");
    for (const char* script : {w260db::kSchemaScript, kTexte})
        ASSERT_EQ(db.sqx->Connection()->executeScript(script), "");
    ASSERT_TRUE(DbCheckVersion(db.sqx));
    db.login->SetUserNameCalc(ucFixNameFromHere);
    db.login->SetUserNameForDbFix("mm");
    verbindung = std::make_unique<Gesteuert<sqldrv::MariaDbConnection>>(db.database->settings());
    const auto gruppe = [&] {
        Rows rows;
        EXPECT_EQ(
            LeseZeilen(*db.sqx,
                       "SELECT MSR_ID, MSR_Lfd FROM MSR_MasterRegeln WHERE MSR_Ebene=2 "
                       "ORDER BY MSR_ID",
                       [&] { rows.push_back(db.sqx->gS("MSR_ID") + ":" + db.sqx->gS("MSR_Lfd")); }),
            "");
        return rows;
    };
    for (const char* engine : {"InnoDB", "MyISAM"}) {
        SCOPED_TRACE(engine);
        for (const char* t : {"MSR_MasterRegeln", "PSR_ProjektStruktur", "SYL_Logging"})
            db.exec(std::string("ALTER TABLE ") + t + " ENGINE=" + engine);
        // Connected anew, the component sees the tables' engines.
        ASSERT_EQ(db.sqx->ConnectionLink(verbindung.get()), "");
        db.exec("DELETE FROM MSR_MasterRegeln;DELETE FROM SYL_Logging");
        db.exec(kRegeln);
        std::string werte;
        for (int i = 0; i < kMehr; ++i) {
            werte += (werte.empty() ? "" : ",") + std::string("(") + std::to_string(100 + i) +
                     ",1,2," + std::to_string(10 + i) + "," + std::to_string(4 + i) + ",'Glied',1)";
            if ((i + 1) % 200 == 0 || i + 1 == kMehr) {
                db.exec(
                    "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,"
                    "MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent) VALUES " +
                    werte);
                werte.clear();
            }
        }
        const Rows vorher = gruppe();

        ASSERT_EQ(db.tryExec("CREATE TRIGGER nummer_gesperrt BEFORE UPDATE ON MSR_MasterRegeln "
                             "FOR EACH ROW IF NEW.MSR_ID = " +
                             std::to_string(kLetzte) +
                             " THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Nummer "
                             "gesperrt'; END IF"),
                  "");
        const TAenderungsErgebnis fehler = RegelLoeschen(*db.sqx, RegelGeladen(*db.sqx, 2));
        EXPECT_EQ(fehler.eArt, Art::Fehler) << fehler.sText;
        EXPECT_NE(fehler.sText.find("Nummer gesperrt"), std::string::npos) << fehler.sText;
        EXPECT_EQ(gruppe(), vorher);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYL_Logging"), "0");
        db.exec("DROP TRIGGER nummer_gesperrt");

        verbindung->gesendet.clear();
        const TAenderungsErgebnis e = RegelLoeschen(*db.sqx, RegelGeladen(*db.sqx, 2));
        ASSERT_TRUE(e.Ok()) << e.sText;
        std::size_t nummern = 0;
        for (const std::string& sql : verbindung->gesendet) {
            if (sql.rfind("UPDATE MSR_MasterRegeln INNER JOIN", 0) != 0) continue;
            ++nummern;
            EXPECT_LT(sql.size(), kPaket);
        }
        EXPECT_GT(nummern, 1u);
        Rows erwartet;
        for (std::size_t i = 1; i < vorher.size(); ++i)
            erwartet.push_back(vorher[i].substr(0, vorher[i].find(':')) + ":" + std::to_string(i));
        EXPECT_EQ(gruppe(), erwartet);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYL_Logging"), "1");
    }
    db.sqx->Fini();
}

}  // namespace
}  // namespace vq
