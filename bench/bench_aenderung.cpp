// Benchmark of the changes planners make (not a test): per change, the round trips to the server
// and the times of one change, on a database file (SQLite behind the file-database provider: a
// change holds the file's write lock), and on a MariaDB server once on InnoDB tables (the server's
// default engine, as the schema and its upgrade make them: a change is one transaction) and once
// on MyISAM tables (every planning table altered to MyISAM, as older installations hold them: a
// change locks its tables). The changes:
//   - a new rule (a seventh child below a level-4 rule),
//   - the delete of a rule with 5 siblings, of one with 1,999 and of one with 15,999 (the first
//     of its group: the others are numbered anew, through a join with their new numbers),
//   - the change of a standard text,
//   - the change of a project amount,
//   - a new project element at level 2 and one at level 5.
// Each beside a baseline of the same run: the rows the change writes, by plain statements sent
// straight on the same kind of connection (one per row; a group's running numbers through a
// join, in as many statements as the change takes; the log row with the number the child keeps),
// without reads, checks or transaction (on the database file in one, as each statement would
// sync the file otherwise): what the writes cost at the least.
//
// Round trips are counted at a server's connection: every call that goes to it (statements,
// queries, START TRANSACTION/COMMIT/ROLLBACK, SET autocommit, LOCK/UNLOCK TABLES, pings, the
// catalogue questions), by a counting connection handed to the database component; the server's
// own count of the session's statements is read around each change as well, and a difference
// is printed. Steady state: the first change of a connection asks the catalogue once for the
// engines of the database's tables; that change is shown apart ("first") and left out of the
// times. Each change is undone after it is measured (not counted, not timed), so that every one
// meets the same data.
//
// Each figure is a child process of its own: the change and its baseline run by turns (change,
// baseline, change, …); a child makes the change kChanges times on one connection (the delete
// beside 15,999 siblings kChangesLang times) and reports the medians of one change; the medians
// of the runs are printed.
//
//   bench_aenderung [<runs, default 5>] [--statements] [--keep]
//
// The server: the one named by W260_TEST_MARIADB (the connection.env that
// scripts/mariadb-test-server.sh writes); the program makes two databases "w260bench_…" on it
// and a database file in a temporary folder, and drops them at its end (--keep leaves them).
// --statements prints the statements of one change of each kind.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "TComponent.h"
#include "bench_support.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "db_scripts.h"
#include "mariadb_connection.h"
#include "mariadb_server.h"
#include "pas_W260_Aenderung.h"
#include "pas_W260_Konvert.h"
#include "sqlite_connection.h"

namespace {

constexpr int kChanges = 40;
constexpr int kChangesLang = 10;
// The catalogue: 9 plant types, 10 areas each, 11 parts each, one part group each, 6 plant
// elements each (8,019 rules); the project: 1,000 elements of the plant types 1 to 8. Type 9
// stays free of project rows, so that its rules can be deleted and its elements added.
constexpr int kElemente = 6;
constexpr int kProjektZeilen = 1000;
// The group whose first rule is deleted, the level-4 rule that gets a new child, the project
// row whose amount changes, and the standard texts of the new rule and of the text change.
constexpr int kLoeschGruppe = 950;
constexpr int kNeuGruppe = 900;
constexpr int kBetragZeile = 500;
constexpr int kNeuerCode = 7;
constexpr int kTextId = 8;
const char* const kNeuerText = "Zusatzelement";
const char* const kText = "Sonderelement";
const char* const kTextNeu = "Sonderelement, geändert";
const char* const kElement2 = "9.85";
const char* const kElement5 = "9.90.990.990.3";
// The long group: a level-4 rule below the part 990 with kLang elements, whose first is deleted
// while another planner changes something elsewhere.
constexpr int kLang = 2000;
constexpr int kLangCode = 5000;
constexpr int kLangErste = 20001;  // MSR_ID of the level-4 rule; its elements follow
// The very long group: a level-4 rule below the part 990 with kRiesig elements, after the long
// one in the group's index.
constexpr int kRiesig = 16000;
constexpr int kRiesigCode = 6000;
constexpr int kRiesigErste = 30001;
static_assert(kRiesigErste > kLangErste + kLang, "the very long group's ids lie behind");
constexpr double kBetrag = 100.5;
constexpr double kBetragNeu = 200.25;
const char* const kBenutzer = "bench";

using Server = testsupport::MariaDbServer;

// The processor time the server has taken so far, all its threads, in seconds (from the
// scheduler's nanoseconds, /proc/<pid>/task/*/schedstat); -1 where it cannot be read (a server
// on another machine, or of another user). The server is the one of the connection file: its
// folder holds mariadbd.pid.
double ServerCpu(int pid) {
    if (pid <= 0) return -1;
    std::error_code ec;
    double ns = 0;
    bool any = false;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        double t = 0;
        if (in >> t) {
            ns += t;
            any = true;
        }
    }
    return any ? ns / 1e9 : -1;
}

int ServerPid(const std::string& connectionFile) {
    std::ifstream in(std::filesystem::path(connectionFile).parent_path() / "mariadbd.pid");
    int pid = 0;
    return in >> pid ? pid : 0;
}

// What the benchmark needs of a connection beside its work: statements past the counting, the
// calls it sends where they are round trips to a server, and whether a renumbering has begun.
class Messpunkt {
public:
    virtual ~Messpunkt() = default;
    bool zaehlen = false;
    std::vector<std::string> anrufe;
    // Set once a running number is written (a renumbering has begun), from here on.
    std::atomic<bool> nummeriert{false};
    // A statement past the counting (setting the data back).
    virtual std::string Roh(const std::string& sql) = 0;
    // The calls are round trips to a server, and noted.
    virtual bool Zaehlt() const { return false; }
    // The server's count of the statements this session sent it so far; -1 without a server.
    virtual long long Serverzahl() { return -1; }

protected:
    void Gesendet(const std::string& text) {
        if (zaehlen && Zaehlt()) anrufe.push_back(text);
        if (text.rfind("UPDATE MSR_MasterRegeln INNER JOIN", 0) == 0) nummeriert = true;
    }
};

// A MariaDB connection that notes every call that goes to the server, while noting is on: each
// round trip as the connection sends it (several statements sent in one call are one round trip).
class ZaehlendeVerbindung : public sqldrv::MariaDbConnection, public Messpunkt {
public:
    using MariaDbConnection::MariaDbConnection;

    std::string Roh(const std::string& sql) override {
        const bool war = zaehlen;
        zaehlen = false;
        std::string error = MariaDbConnection::execute(sql);
        zaehlen = war;
        return error;
    }
    bool Zaehlt() const override { return true; }
    // Pings included (the server counts them among its administrative commands).
    long long Serverzahl() override {
        const bool war = zaehlen;
        zaehlen = false;
        sqldrv::ResultSet rs;
        const std::string error =
            MariaDbConnection::query("SELECT SUM(VARIABLE_VALUE) FROM "
                                     "information_schema.SESSION_STATUS WHERE VARIABLE_NAME IN "
                                     "('QUESTIONS','COM_ADMIN_COMMANDS')",
                                     rs);
        zaehlen = war;
        if (!error.empty()) return -1;
        return std::atoll(rs.value(0).asText().c_str());
    }

protected:
    void roundTrip(const std::string& text) override { Gesendet(text); }
};

// The database file's connection: it has no round trips; it tells when a renumbering begins.
class Dateiverbindung : public sqldrv::SqliteConnection, public Messpunkt {
public:
    using SqliteConnection::SqliteConnection;
    std::string execute(const std::string& sql) override {
        Gesendet(sql);
        return SqliteConnection::execute(sql);
    }
    std::string Roh(const std::string& sql) override { return SqliteConnection::execute(sql); }
};

std::string Zahl(long long n) {
    return std::to_string(n);
}

// The rows of the catalogue and the project as multi-row INSERT statements.
std::vector<std::string> Katalog() {
    std::vector<std::string> out;
    std::string rows;
    int id = 0, n = 0;
    const auto flush = [&] {
        if (rows.empty()) return;
        out.push_back(
            "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,"
            "MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES " +
            rows);
        rows.clear();
        n = 0;
    };
    const auto add = [&](int level, int code, int parent, int lfd) {
        ++id;
        rows += (rows.empty() ? "(" : ",(") + Zahl(id) + ",1," + Zahl(level) + "," + Zahl(code) +
                "," + Zahl(lfd) + ",'Regel " + Zahl(id) + "'," + Zahl(parent) + ",30,30," +
                Zahl(level == 5 ? code : 0) + ")";
        if (++n == 500) flush();
    };
    for (int type = 1; type <= 9; ++type) add(1, type, 0, type);
    for (int area = 1; area <= 90; ++area) add(2, area, (area - 1) / 10 + 1, (area - 1) % 10 + 1);
    for (int part = 1; part <= 990; ++part) add(3, part, (part - 1) / 11 + 1, (part - 1) % 11 + 1);
    for (int part = 1; part <= 990; ++part) add(4, part, part, 1);
    for (int part = 1; part <= 990; ++part)
        for (int e = 1; e <= kElemente; ++e) add(5, e, part, e);
    flush();

    std::string texte;
    for (int code = 1; code <= kTextId; ++code)
        texte += (texte.empty() ? "(" : ",(") + Zahl(code) + ",1,5," + Zahl(code) + ",'" +
                 (code == kNeuerCode ? std::string(kNeuerText)
                  : code == kTextId  ? std::string(kText)
                                     : "Element " + Zahl(code)) +
                 "')";
    out.push_back(
        "INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) VALUES " +
        texte);

    // Project rows on the elements of the parts 1 to 880 (plant types 1 to 8).
    std::string psr;
    for (int i = 0; i < kProjektZeilen; ++i) {
        const int index = i * 880 * kElemente / kProjektZeilen;
        const int part = index / kElemente + 1, element = index % kElemente + 1;
        const int area = (part - 1) / 11 + 1, type = (area - 1) / 10 + 1;
        const std::string code = Zahl(type) + "." + Zahl(area) + "." + Zahl(part) + "." +
                                 Zahl(part) + "." + Zahl(element);
        psr += (psr.empty() ? "(" : ",(") + Zahl(i + 1) + ",'" + code + "',100.5,'W260')";
    }
    out.push_back(
        "INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag,PSR_KrzKorr) VALUES " + psr);

    // The long groups, below the part 990 of plant type 9 (free of project rows).
    for (const auto& [erste, code, laenge, text] :
         {std::tuple{kLangErste, kLangCode, kLang, "Lange Gruppe"},
          std::tuple{kRiesigErste, kRiesigCode, kRiesig, "Sehr lange Gruppe"}}) {
        std::string lang = "(" + Zahl(erste) + ",1,4," + Zahl(code) + "," + Zahl(code / 1000 - 3) +
                           ",'" + text + "'," + Zahl(990) + ",30,30,1)";
        for (int e = 1; e <= laenge; ++e) {
            lang += ",(" + Zahl(erste + e) + ",1,5," + Zahl(e) + "," + Zahl(e) + ",'Glied " +
                    Zahl(e) + "'," + Zahl(code) + ",30,30,1)";
            if (e % 2000 == 0 || e == laenge) {
                out.push_back(
                    "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,"
                    "MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,"
                    "MSR_MST_ID) VALUES " +
                    lang.substr(lang[0] == ',' ? 1 : 0));
                lang.clear();
            }
        }
    }
    return out;
}

// The code of the project row whose amount changes.
std::string BetragCode(sqldrv::Connection& c) {
    sqldrv::ResultSet rs;
    if (!c.query("SELECT PSR_SEN FROM PSR_ProjektStruktur WHERE PSR_ID=" + Zahl(kBetragZeile), rs)
             .empty() ||
        rs.eof())
        return {};
    return rs.value(0).asText();
}

// A database is named by its name on the server, a database file by its path.
bool IstDatei(const std::string& database) {
    return !database.empty() && database[0] == '/';
}

// The database components of a child on a measuring connection, as a client holds them.
struct Sitzung {
    vq::TComponent owner{nullptr};
    vq::TUserLogin* login = nullptr;
    vq::TSQX* sqx = nullptr;
    std::unique_ptr<sqldrv::Connection> verbindung;
    Messpunkt* mess = nullptr;

    bool Oeffnen(const Server& server, const std::string& database) {
        login = new vq::TUserLogin(&owner);
        if (IstDatei(database)) {
            login->SetDbType("ADOMDB");
            login->SetDbDatabaseFile(database);
            auto c = std::make_unique<Dateiverbindung>(database);
            mess = c.get();
            verbindung = std::move(c);
        } else {
            login->SetDbType("MYSQL");
            login->SetDbServer(server.host);
            login->SetDbPort(static_cast<int>(server.port));
            login->SetDbDatabase(database);
            login->SetUser(server.user);
            login->SetPassword(server.password);
            auto c = std::make_unique<ZaehlendeVerbindung>(server.settings(database));
            mess = c.get();
            verbindung = std::move(c);
        }
        login->SetUserNameCalc(vq::ucFixNameFromHere);
        login->SetUserNameForDbFix(kBenutzer);
        sqx = new vq::TSQX(&owner);
        sqx->SetUserLogin(login);
        if (!sqx->Init().empty()) return false;
        return sqx->ConnectionLink(verbindung.get()).empty();
    }
    ~Sitzung() {
        // The component lets go of the connection before it goes.
        if (sqx) sqx->Fini();
        verbindung.reset();
        owner.DestroyComponents();
    }
};

// Makes the database (a file, or one on the server): base schema, the client's schema upgrade,
// catalogue and project; for MyISAM every table altered to that engine afterwards. Prints the
// engines the tables have.
bool Anlegen(const Server& server, const std::string& database, bool myisam) {
    if (IstDatei(database)) {
        if (!sqldrv::SqliteConnection::createDatabaseFile(database).empty()) return false;
    } else {
        sqldrv::MariaDbConnection admin(server.settings(""));
        if (!admin.open().empty() ||
            !admin.execute("DROP DATABASE IF EXISTS " + database).empty() ||
            !admin.execute("CREATE DATABASE " + database).empty())
            return false;
    }
    Sitzung s;
    if (!s.Oeffnen(server, database)) return false;
    sqldrv::Connection& c = *s.verbindung;
    if (!c.executeScript(w260db::kSchemaScript).empty() || !vq::DbCheckVersion(s.sqx)) return false;
    for (const std::string& sql : Katalog())
        if (const std::string error = c.execute(sql); !error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
    std::vector<std::string> tables;
    if (!c.tableNames(tables).empty()) return false;
    if (IstDatei(database)) {
        std::printf("database file %s: %zu tables\n", database.c_str(), tables.size());
        return true;
    }
    if (myisam)
        for (const std::string& t : tables)
            if (!c.execute("ALTER TABLE " + t + " ENGINE=MyISAM").empty()) return false;
    sqldrv::ResultSet rs;
    if (!c.query("SELECT ENGINE, COUNT(*) FROM information_schema.TABLES WHERE "
                 "TABLE_SCHEMA=DATABASE() GROUP BY ENGINE",
                 rs)
             .empty())
        return false;
    std::string engines;
    for (rs.first(); !rs.eof(); rs.next())
        engines +=
            (engines.empty() ? "" : ", ") + rs.value(1).asText() + " " + rs.value(0).asText();
    std::printf("database %s: %zu tables (%s)\n", database.c_str(), tables.size(), engines.c_str());
    return true;
}

// --- the child: one kind of change, checked or plain, on one connection ------------------------

// A change as a planner makes it (the change engine, checked), and the same rows written by
// plain statements; each answers false when it did not get through. Undo sets the data back.
struct Aenderung {
    const char* name;
    const char* text;
    // How often a child makes it.
    int wiederholungen;
    // The round trips reported for the two rounds before this program counted them (the last,
    // the one before), printed as reported.
    const char* frueher;
    std::function<bool(Sitzung&, int& id)> geprueft;
    std::function<bool(Sitzung&, int& id)> einfach;
    std::function<bool(Sitzung&, int id)> zurueck;
};

bool Geklappt(const vq::TAenderungsErgebnis& e, int& id) {
    if (e.eArt != vq::TAenderungsErgebnis::Art::Gespeichert) {
        std::fprintf(stderr, "change not stored: %s\n", e.sText.c_str());
        return false;
    }
    id = e.iId;
    return true;
}

// The log row as a plain INSERT under a number the caller knows, with the columns TSYL writes.
std::string LogZeile(vq::TSQX& sqx, int id, const std::string& aktion, const std::string& tabelle,
                     int record, const std::string& alt, const std::string& neu) {
    return "INSERT INTO SYL_Logging (SYL_ID,SYL_Aktion,SYL_ClientProgramm,SYL_ClientVersion,"
           "SYL_Standkorr,SYL_KrzKorr,SYL_Computer,SYL_MacAdresse,SYL_Tabelle,SYL_Record_ID,"
           "SYL_Wert_Alt,SYL_Wert_Neu) VALUES (" +
           sqx.vI(id) + "," + sqx.vS(aktion) + ",'bench_aenderung','1.0.0.0'," + sqx.vD(vq::Now()) +
           "," + sqx.vS(kBenutzer) + ",'localhost','00-00-00-00-00-00'," + sqx.vS(tabelle) + "," +
           sqx.vI(record) + "," + sqx.vS(alt) + "," + sqx.vS(neu) + ")";
}

// The plain statements of a baseline. On the database file in one transaction, as the change
// is written: each statement on its own would sync the file once more.
bool Alle(Sitzung& s, const std::vector<std::string>& statements) {
    const bool datei = !s.mess->Zaehlt();
    if (datei && !s.verbindung->beginTransaction().empty()) return false;
    for (const std::string& sql : statements)
        if (const std::string error = s.verbindung->execute(sql); !error.empty()) {
            std::fprintf(stderr, "%s\n%s\n", error.c_str(), sql.c_str());
            if (datei) s.verbindung->rollback();
            return false;
        }
    return !datei || s.verbindung->commit().empty();
}

bool Roh(Sitzung& s, const std::vector<std::string>& statements) {
    for (const std::string& sql : statements)
        if (const std::string error = s.mess->Roh(sql); !error.empty()) {
            std::fprintf(stderr, "%s\n%s\n", error.c_str(), sql.c_str());
            return false;
        }
    return true;
}

vq::TRegelStand Regel(int id, int ebene, int code, int parent, int lfd, const std::string& text) {
    vq::TRegelStand r;
    r.iId = id;
    r.iEbene = ebene;
    r.iCode = code;
    r.iParent = parent;
    r.iLfd = lfd;
    r.sText = text;
    return r;
}

// The ids of the generated rules: level-4 rule of a part, level-5 rule of a part and element.
int Regel4(int part) {
    return 9 + 90 + 990 + part;
}
int Regel5(int part, int element) {
    return 9 + 90 + 990 + 990 + (part - 1) * kElemente + element;
}
constexpr int kRegeln = 9 + 90 + 990 + 990 + 990 * kElemente;
static_assert(kLangErste > kRegeln + 1, "the long group's ids lie behind the catalogue's");

// The delete of a group's first rule by plain statements: the rule, the others' numbers through
// a join with them (as many rows a statement as the change writes), the log row.
std::vector<std::string> LoeschenMitNummern(vq::TSQX& sqx, int weg, const std::string& text,
                                            const std::vector<std::pair<int, int>>& nummern) {
    std::vector<std::string> out{"DELETE FROM MSR_MasterRegeln WHERE MSR_ID=" + Zahl(weg)};
    const std::size_t stueck = sqx.fZeilenHoechstens() ? sqx.fZeilenHoechstens() : nummern.size();
    for (std::size_t von = 0; von < nummern.size(); von += stueck) {
        std::vector<std::vector<std::string>> zeilen;
        for (std::size_t i = von; i < std::min(nummern.size(), von + stueck); ++i)
            zeilen.push_back({sqx.vI(nummern[i].first), sqx.vI(nummern[i].second)});
        out.push_back(sqx.fUpdateMit("MSR_MasterRegeln",
                                     sqx.fZeilen("nr", {"nr_id", "nr_neu"}, zeilen),
                                     "MSR_MasterRegeln.MSR_ID=nr.nr_id", "MSR_Lfd=nr.nr_neu", ""));
    }
    out.push_back(LogZeile(sqx, 1, "DEL", "MSR_MasterRegeln", weg, text, ""));
    return out;
}

// A long group as it was made: its first rule back, every rule numbered by its code.
bool GruppeZurueck(Sitzung& s, int erste, int code) {
    return Roh(s, {"INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,"
                   "MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,"
                   "MSR_MST_ID) VALUES (" +
                       Zahl(erste + 1) + ",1,5,1,1,'Glied 1'," + Zahl(code) + ",30,30,1)",
                   "UPDATE MSR_MasterRegeln SET MSR_Lfd=MSR_MST_IX WHERE MSR_Ebene=5 AND "
                   "MSR_MST_IX_Parent=" +
                       Zahl(code)});
}

std::vector<Aenderung> Aenderungen(const std::string& betragCode) {
    const auto logWeg = std::string("DELETE FROM SYL_Logging");
    std::vector<Aenderung> out;

    const vq::TRegelStand parent = Regel(Regel4(kNeuGruppe), 4, kNeuGruppe, kNeuGruppe, 1,
                                         "Regel " + Zahl(Regel4(kNeuGruppe)));
    out.push_back(
        {"new rule", "new rule (7th child at level 5)", kChanges, "10 / 9",
         [parent](Sitzung& s, int& id) {
             return Geklappt(vq::RegelEinfuegen(*s.sqx, parent, kNeuerCode, kNeuerCode, kNeuerText),
                             id);
         },
         [](Sitzung& s, int& id) {
             vq::TSQX& q = *s.sqx;
             id = kRegeln + 1;
             return Alle(
                 s, {"INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,"
                     "MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,"
                     "MSR_MST_ID,MSR_Standkorr,MSR_KrzKorr) VALUES (" +
                         q.vI(id) + ",1,5," + q.vI(kNeuerCode) + "," + q.vI(kElemente + 1) + "," +
                         q.vS(kNeuerText) + "," + q.vI(kNeuGruppe) + ",30,30," + q.vI(kNeuerCode) +
                         "," + q.vD(vq::Now()) + "," + q.vS(kBenutzer) + ")",
                     LogZeile(q, 1, "NEW", "MSR_MasterRegeln", id, "", kNeuerText)});
         },
         [logWeg](Sitzung& s, int id) {
             return Roh(s, {"DELETE FROM MSR_MasterRegeln WHERE MSR_ID=" + Zahl(id), logWeg});
         }});

    const int weg = Regel5(kLoeschGruppe, 1);
    const vq::TRegelStand loeschen = Regel(weg, 5, 1, kLoeschGruppe, 1, "Regel " + Zahl(weg));
    const std::string gruppe =
        "MSR_Nr_Struktur=1 AND MSR_Ebene=5 AND MSR_MST_IX_Parent=" + Zahl(kLoeschGruppe);
    out.push_back({"rule delete", "rule delete with 5 siblings", kChanges, "16 / 13",
                   [loeschen](Sitzung& s, int& id) {
                       return Geklappt(vq::RegelLoeschen(*s.sqx, loeschen), id);
                   },
                   [weg](Sitzung& s, int& id) {
                       id = weg;
                       std::vector<std::pair<int, int>> nummern;
                       for (int e = 2; e <= kElemente; ++e)
                           nummern.emplace_back(Regel5(kLoeschGruppe, e), e - 1);
                       return Alle(s,
                                   LoeschenMitNummern(*s.sqx, weg, "Regel " + Zahl(weg), nummern));
                   },
                   [weg, gruppe, logWeg](Sitzung& s, int) {
                       return Roh(s,
                                  {"INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,"
                                   "MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,"
                                   "MSR_IX_Kostenart2,MSR_MST_ID) VALUES (" +
                                       Zahl(weg) + ",1,5,1,1,'Regel " + Zahl(weg) + "'," +
                                       Zahl(kLoeschGruppe) + ",30,30,1)",
                                   "UPDATE MSR_MasterRegeln SET MSR_Lfd=MSR_MST_IX WHERE " + gruppe,
                                   logWeg});
                   }});

    for (const auto& [name, text, wiederholungen, erste, code, laenge] :
         {std::tuple{"long delete", "rule delete with 1,999 siblings", kChanges, kLangErste,
                     kLangCode, kLang},
          std::tuple{"very long delete", "rule delete with 15,999 siblings", kChangesLang,
                     kRiesigErste, kRiesigCode, kRiesig}}) {
        const vq::TRegelStand weg = Regel(erste + 1, 5, 1, code, 1, "Glied 1");
        out.push_back(
            {name, text, wiederholungen, "-",
             [weg](Sitzung& s, int& id) { return Geklappt(vq::RegelLoeschen(*s.sqx, weg), id); },
             [erste = erste, laenge = laenge](Sitzung& s, int& id) {
                 id = erste + 1;
                 std::vector<std::pair<int, int>> nummern;
                 for (int e = 2; e <= laenge; ++e) nummern.emplace_back(erste + e, e - 1);
                 return Alle(s, LoeschenMitNummern(*s.sqx, id, "Glied 1", nummern));
             },
             [logWeg, erste = erste, code = code](Sitzung& s, int) {
                 return GruppeZurueck(s, erste, code) && Roh(s, {logWeg});
             }});
    }

    out.push_back(
        {"text change", "standard text changed", kChanges, "6 / 5",
         [](Sitzung& s, int& id) {
             return Geklappt(vq::StandardTextAendern(*s.sqx, kTextId, kText, kTextNeu), id);
         },
         [](Sitzung& s, int& id) {
             vq::TSQX& q = *s.sqx;
             id = kTextId;
             return Alle(s, {"UPDATE MST_MasterTexte SET MST_Text=" + q.vS(kTextNeu) +
                                 ",MST_KrzKorr=" + q.vS(kBenutzer) + ",MST_Standkorr=" +
                                 q.vD(vq::Now()) + " WHERE MST_ID=" + q.vI(kTextId),
                             LogZeile(q, 1, "CHA", "MST_MasterTexte", kTextId, kText, kTextNeu)});
         },
         [logWeg](Sitzung& s, int) {
             return Roh(s, {"UPDATE MST_MasterTexte SET MST_Text=" + s.sqx->vS(kText) +
                                " WHERE MST_ID=" + Zahl(kTextId),
                            logWeg});
         }});

    out.push_back(
        {"amount", "project amount changed", kChanges, "3 / 3",
         [betragCode](Sitzung& s, int& id) {
             return Geklappt(
                 vq::PsrBetragAendern(*s.sqx, kBetragZeile, betragCode, kBetrag, kBetragNeu), id);
         },
         [](Sitzung& s, int& id) {
             id = kBetragZeile;
             return Alle(s, {"UPDATE PSR_ProjektStruktur SET PSR_Betrag=200.25 WHERE PSR_ID=" +
                             Zahl(kBetragZeile)});
         },
         [](Sitzung& s, int) {
             return Roh(s, {"UPDATE PSR_ProjektStruktur SET PSR_Betrag=100.5 WHERE PSR_ID=" +
                            Zahl(kBetragZeile)});
         }});

    for (const char* element : {kElement2, kElement5}) {
        const bool fuenf = std::strcmp(element, kElement5) == 0;
        out.push_back(
            {fuenf ? "element 5" : "element 2",
             fuenf ? "new element at level 5" : "new element at level 2", kChanges,
             fuenf ? "13 / 7" : "10 / 7",
             [element](Sitzung& s, int& id) {
                 return Geklappt(vq::PsrElementEinfuegen(*s.sqx, element, kBetrag), id);
             },
             [element](Sitzung& s, int& id) {
                 vq::TSQX& q = *s.sqx;
                 id = kProjektZeilen + 1;
                 return Alle(s, {"INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag,"
                                 "PSR_Standkorr,PSR_KrzKorr) VALUES (" +
                                     q.vI(id) + "," + q.vS(element) + ",100.5," + q.vD(vq::Now()) +
                                     ",'W260')",
                                 LogZeile(q, 1, "NEW", "PSR_ProjektStruktur", id, "", element)});
             },
             [logWeg](Sitzung& s, int id) {
                 return Roh(s,
                            {"DELETE FROM PSR_ProjektStruktur WHERE PSR_ID=" + Zahl(id), logWeg});
             }});
    }
    return out;
}

// Makes the change kChanges + 1 times (the first apart, as the first of the connection) and
// prints: the medians of one change ("SECONDS"), "FIRST <round trips>", "TRIPS <least> <most>"
// of the others, "SERVER <least> <most>" as the server counted them, "SERVERCPU <µs>" the
// median of the server's processor time (-1: not known), and with bStatements the calls of the
// last one ("CALL <statement>").
int Child(const Server& server, int serverPid, const std::string& database, const std::string& name,
          bool bGeprueft, bool bStatements) {
    Sitzung s;
    if (!s.Oeffnen(server, database)) {
        std::fprintf(stderr, "no connection: %s\n", s.sqx->ErrorText().c_str());
        return 1;
    }
    Messpunkt& c = *s.mess;
    const std::string betragCode = BetragCode(*s.verbindung);
    const std::vector<Aenderung> alle = Aenderungen(betragCode);
    const auto it =
        std::find_if(alle.begin(), alle.end(), [&](const Aenderung& a) { return name == a.name; });
    if (it == alle.end() || betragCode.empty()) return 1;
    const Aenderung& a = *it;

    // The server counts the statement that reads its count too: what two reads in a row differ
    // by is taken off.
    const long long erste = c.Serverzahl();
    const long long leer = c.Serverzahl() - erste;
    std::vector<double> cpus, walls, serverCpus;
    long long first = 0, tripsMin = -1, tripsMax = -1, serverMin = -1, serverMax = -1;
    for (int i = 0; i <= a.wiederholungen; ++i) {
        c.anrufe.clear();
        const long long vorher = c.Serverzahl();
        c.zaehlen = true;
        int id = 0;
        const double serverVorher = ServerCpu(serverPid);
        bench::Clock clock;
        const bool ok = bGeprueft ? a.geprueft(s, id) : a.einfach(s, id);
        const double cpu = clock.cpu(), wall = clock.wall();
        const double serverCpu = ServerCpu(serverPid) - serverVorher;
        c.zaehlen = false;
        const long long server = c.Serverzahl() - vorher - leer;
        if (!ok || !a.zurueck(s, id)) return 1;
        // Without a server nothing is a round trip.
        const long long trips = c.Zaehlt() ? static_cast<long long>(c.anrufe.size()) : -1;
        if (i == 0) {
            first = trips;
            continue;
        }
        cpus.push_back(cpu);
        walls.push_back(wall);
        serverCpus.push_back(serverVorher < 0 ? -1 : serverCpu);
        tripsMin = tripsMin < 0 ? trips : std::min(tripsMin, trips);
        tripsMax = std::max(tripsMax, trips);
        serverMin = !c.Zaehlt() ? -1 : serverMin < 0 ? server : std::min(serverMin, server);
        serverMax = !c.Zaehlt() ? -1 : std::max(serverMax, server);
    }
    bench::reportSeconds(bench::median(cpus), bench::median(walls));
    const double serverCpu = bench::median(serverCpus);
    std::printf("FIRST %lld\nTRIPS %lld %lld\nSERVER %lld %lld\nSERVERCPU %lld\n", first, tripsMin,
                tripsMax, serverMin, serverMax,
                serverCpu < 0 ? -1LL : static_cast<long long>(serverCpu * 1e6));
    if (bStatements)
        for (const std::string& call : c.anrufe) std::printf("CALL %s\n", call.c_str());
    return 0;
}

// --- a change beside a long renumbering ------------------------------------------------------

// The thread's own processor time, in seconds: the change's alone, beside the delete's thread.
double ThreadCpu() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Makes a change of another part of the data kRunden times, each time alone or (bNeben) while
// another planner's delete of the first rule of a long group (bRiesig: the very long one) numbers
// its other rules anew, from the moment the renumbering has begun. Prints the medians of the
// change ("SECONDS"), and beside, the median time of the delete ("DELETE <µs>").
int NebenChild(const Server& server, const std::string& database, const std::string& name,
               bool bNeben, bool bRiesig) {
    constexpr int kRunden = 7;
    Sitzung planer, anderer;
    if (!planer.Oeffnen(server, database) || !anderer.Oeffnen(server, database)) return 1;
    const std::string betragCode = BetragCode(*planer.verbindung);
    const int gruppeErste = bRiesig ? kRiesigErste : kLangErste;
    const int gruppeCode = bRiesig ? kRiesigCode : kLangCode;
    const vq::TRegelStand erste = Regel(gruppeErste + 1, 5, 1, gruppeCode, 1, "Glied 1");
    // Two neighbours of the group that gets the new rule: another group than the long one.
    const vq::TRegelStand a = Regel(Regel5(kNeuGruppe, 1), 5, 1, kNeuGruppe, 1,
                                    "Regel " + Zahl(Regel5(kNeuGruppe, 1)));
    const vq::TRegelStand b = Regel(Regel5(kNeuGruppe, 2), 5, 2, kNeuGruppe, 2,
                                    "Regel " + Zahl(Regel5(kNeuGruppe, 2)));
    // The level-4 rule of the part 990, whose children are the group just before the long one
    // in the group's index.
    const vq::TRegelStand teil = Regel(Regel4(990), 4, 990, 990, 1, "Regel " + Zahl(Regel4(990)));
    const std::function<vq::TAenderungsErgebnis()> aenderung =
        name == "amount" ? std::function([&] {
            return vq::PsrBetragAendern(*planer.sqx, kBetragZeile, betragCode, kBetrag,
                                        kBetragNeu);
        })
        : name == "move" ? std::function([&] { return vq::RegelVerschieben(*planer.sqx, b, a); })
                         : std::function([&] {
                               return vq::RegelEinfuegen(*planer.sqx, teil, kNeuerCode,
                                                         kNeuerCode, kNeuerText);
                           });
    const auto zurueck = [&] {
        return Roh(planer, {"UPDATE PSR_ProjektStruktur SET PSR_Betrag=100.5 WHERE PSR_ID=" +
                                Zahl(kBetragZeile),
                            "UPDATE MSR_MasterRegeln SET MSR_Lfd=MSR_MST_IX,MSR_Standkorr=NULL,"
                            "MSR_KrzKorr=NULL WHERE MSR_Ebene=5 AND MSR_MST_IX_Parent=" +
                                Zahl(kNeuGruppe),
                            "DELETE FROM MSR_MasterRegeln WHERE MSR_Ebene=5 AND "
                            "MSR_MST_IX_Parent=990 AND MSR_MST_IX=" +
                                Zahl(kNeuerCode),
                            "DELETE FROM SYL_Logging"});
    };
    std::vector<double> cpus, walls, loeschen;
    for (int r = 0; r < kRunden; ++r) {
        std::thread loescher;
        std::atomic<double> loeschZeit{-1};
        std::atomic<bool> fertig{false};
        anderer.mess->nummeriert = false;
        if (bNeben) {
            loescher = std::thread([&] {
                const auto start = std::chrono::steady_clock::now();
                const vq::TAenderungsErgebnis e = vq::RegelLoeschen(*anderer.sqx, erste);
                if (!e.Ok()) std::fprintf(stderr, "delete not stored: %s\n", e.sText.c_str());
                loeschZeit = e.Ok() ? bench::secondsSince(start) : -1;
                fertig = true;
            });
            while (!anderer.mess->nummeriert && !fertig) std::this_thread::yield();
        }
        const double cpu0 = ThreadCpu();
        const auto start = std::chrono::steady_clock::now();
        const vq::TAenderungsErgebnis e = aenderung();
        walls.push_back(bench::secondsSince(start));
        cpus.push_back(ThreadCpu() - cpu0);
        if (loescher.joinable()) loescher.join();
        if (!e.Ok()) {
            std::fprintf(stderr, "change not stored: %s\n", e.sText.c_str());
            return 1;
        }
        if (bNeben) {
            if (loeschZeit < 0) return 1;
            loeschen.push_back(loeschZeit);
            if (!GruppeZurueck(anderer, gruppeErste, gruppeCode) ||
                !Roh(anderer, {"DELETE FROM SYL_Logging"}))
                return 1;
        }
        if (!zurueck()) return 1;
    }
    bench::reportSeconds(bench::median(cpus), bench::median(walls));
    if (bNeben)
        std::printf("DELETE %lld\n", static_cast<long long>(bench::median(loeschen) * 1e6));
    return 0;
}

// --- the parent -------------------------------------------------------------------------------

// The numbers after a key on a line "<key> <a> <b>" of a child's output.
std::vector<long long> Werte(const std::string& output, const std::string& key) {
    std::vector<long long> out;
    const auto at = output.find("\n" + key + " ");
    if (at == std::string::npos) return out;
    const auto from = at + key.size() + 2;
    const std::string line = output.substr(from, output.find('\n', from) - from);
    const char* p = line.c_str();
    char* end = nullptr;
    for (long long v = std::strtoll(p, &end, 10); end != p; v = std::strtoll(p, &end, 10)) {
        out.push_back(v);
        p = end;
    }
    return out;
}

// What the runs of one child kind give: the medians of the times, the round trips (least and
// most over all runs), those of the first change, the server's count, and the median of the
// server's processor time (-1: not known).
struct Messung {
    bench::Figure median;
    std::string trips, first, server;
    double serverCpu = -1;
};

Messung Auswerten(const std::vector<bench::Figure>& runs) {
    Messung m;
    m.median = bench::medianOf(runs);
    std::vector<long long> trips, first, server;
    std::vector<double> serverCpu;
    for (const bench::Figure& f : runs) {
        const std::string out = "\n" + f.output;
        for (long long v : Werte(out, "TRIPS")) trips.push_back(v);
        for (long long v : Werte(out, "FIRST")) first.push_back(v);
        for (long long v : Werte(out, "SERVER")) server.push_back(v);
        for (long long v : Werte(out, "SERVERCPU")) serverCpu.push_back(v < 0 ? -1 : v / 1e6);
    }
    const auto spanne = [](const std::vector<long long>& v) {
        if (v.empty()) return std::string("?");
        const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        if (*lo < 0) return std::string("-");
        return *lo == *hi ? Zahl(*lo) : Zahl(*lo) + "-" + Zahl(*hi);
    };
    m.trips = spanne(trips);
    m.first = spanne(first);
    m.server = spanne(server);
    if (!serverCpu.empty() && *std::min_element(serverCpu.begin(), serverCpu.end()) >= 0)
        m.serverCpu = bench::median(serverCpu);
    return m;
}

// Seconds as milliseconds in a column of 8 (whole ones from 100 ms on); "-" for a time not
// known.
std::string Ms(double seconds) {
    char buf[32];
    if (seconds < 0)
        std::snprintf(buf, sizeof buf, "%8s", "-");
    else if (seconds < 0.1)
        std::snprintf(buf, sizeof buf, "%5.2f ms", seconds * 1e3);
    else
        std::snprintf(buf, sizeof buf, "%5.0f ms", seconds * 1e3);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    const char* env = std::getenv("W260_TEST_MARIADB");
    std::string why;
    const std::optional<Server> gefunden = Server::fromEnvironment(why);
    if (!gefunden) {
        std::fprintf(stderr, "%s\n", why.c_str());
        std::fprintf(stderr,
                     "bench_aenderung needs a MariaDB server: W260_TEST_MARIADB names its "
                     "connection.env, as written by\n"
                     "  bash scripts/mariadb-test-server.sh start <folder>\n"
                     "(then W260_TEST_MARIADB=<folder>/connection.env)\n");
        return 2;
    }
    const Server& server = *gefunden;
    if (argc == 6 && std::strcmp(argv[1], "--child") == 0)
        return Child(server, IstDatei(argv[2]) ? 0 : ServerPid(env), argv[2], argv[3],
                     std::strcmp(argv[4], "checked") == 0, std::strcmp(argv[5], "statements") == 0);
    if (argc == 6 && std::strcmp(argv[1], "--neben") == 0)
        return NebenChild(server, argv[2], argv[3], std::strcmp(argv[4], "beside") == 0,
                          std::strcmp(argv[5], "very long") == 0);

    int runs = 5;
    bool statements = false, behalten = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--statements") == 0)
            statements = true;
        else if (std::strcmp(argv[i], "--keep") == 0)
            behalten = true;
        else
            runs = std::max(1, std::atoi(argv[i]));
    }
    const std::string program = bench::ownProgram();
    if (program.empty()) return 1;
    const std::string stamp = Zahl(getpid());
    const std::string innodb = "w260bench_" + stamp + "_innodb";
    const std::string myisam = "w260bench_" + stamp + "_myisam";
    const std::filesystem::path ordner =
        std::filesystem::temp_directory_path() / ("w260bench_" + stamp);
    std::error_code ec;
    std::filesystem::create_directories(ordner, ec);
    const std::string datei = (ordner / "planung.db").string();
    int rc = 0;
    if (!Anlegen(server, datei, false) || !Anlegen(server, innodb, false) ||
        !Anlegen(server, myisam, true)) {
        std::fprintf(stderr, "bench_aenderung: the databases could not be made\n");
        rc = 1;
    }
    std::printf(
        "%d rules (and groups of %d and %d), %d project rows; per change the medians of %d "
        "runs by turns (change, baseline), each run a child process that makes the change %d "
        "times on one connection (the delete beside %d siblings %d times) and gives the medians "
        "of one change\n"
        "round trips: calls that went to the server, counted at the connection, in steady "
        "state (the database file has none); \"first\": the first change of a connection, "
        "which asks the catalogue once for the tables' engines, and a renumbering once for the "
        "server's packet size (not in the times)\n"
        "baseline: the rows the change writes by plain statements on the same kind of "
        "connection (one per row, a group's running numbers through a join, in as many "
        "statements as the change), without reads, checks or transaction (on the database "
        "file in one transaction)\n"
        "cpu: the client's processor time; server: the server's processor time over the same "
        "change (all its threads); elapsed: time on the clock, of the same change; peak: the "
        "child's own resident set\n",
        kRegeln, kLang + 1, kRiesig + 1, kProjektZeilen, runs, kChanges, kRiesig - 1, kChangesLang);

    std::vector<std::string> report;
    const std::vector<Aenderung> alle = Aenderungen("");
    for (const auto& [database, engine] :
         {std::pair{datei, "database file (SQLite; a change holds the file's write lock)"},
          std::pair{innodb, "InnoDB tables (a change is one transaction)"},
          std::pair{myisam, "MyISAM tables (a change locks its tables)"}}) {
        if (rc != 0) break;
        std::printf("\n%s\n%-32s %5s %5s %8s %8s %8s %7s | %5s %8s %8s %8s %7s | %6s %6s\n", engine,
                    "change", "trips", "first", "cpu", "server", "elapsed", "peak", "trips", "cpu",
                    "server", "elapsed", "peak", "cpu", "elapsed");
        for (const Aenderung& a : alle) {
            const std::string mode = statements ? "statements" : "-";
            std::vector<bench::Figure> figures, baselines;
            if (!bench::runAlternating({program, "--child", database, a.name, "checked", mode},
                                       {program, "--child", database, a.name, "plain", mode}, runs,
                                       figures, baselines)) {
                std::fprintf(stderr, "bench_aenderung: a child failed (%s)\n", a.text);
                rc = 1;
                break;
            }
            const Messung f = Auswerten(figures), b = Auswerten(baselines);
            std::printf("%-32s %5s %5s %s %s %s %4.1f MB | %5s %s %s %s %4.1f MB | %5.2fx %5.2fx\n",
                        a.text, f.trips.c_str(), f.first.c_str(), Ms(f.median.seconds).c_str(),
                        Ms(f.serverCpu).c_str(), Ms(f.median.wall).c_str(), f.median.peakMb,
                        b.trips.c_str(), Ms(b.median.seconds).c_str(), Ms(b.serverCpu).c_str(),
                        Ms(b.median.wall).c_str(), b.median.peakMb,
                        b.median.seconds > 0 ? f.median.seconds / b.median.seconds : 0,
                        b.median.wall > 0 ? f.median.wall / b.median.wall : 0);
            // The server's own count of the statements, where it says otherwise.
            for (const auto& [what, m] : {std::pair{"change", &f}, std::pair{"baseline", &b}})
                if (m->server != m->trips)
                    std::printf("    %s: the server counted %s statements\n", what,
                                m->server.c_str());
            if (statements) {
                const std::string fo = "\n" + f.median.output;
                std::string calls;
                for (std::size_t at = fo.find("\nCALL "); at != std::string::npos;
                     at = fo.find("\nCALL ", at + 1)) {
                    const std::size_t end = fo.find('\n', at + 1);
                    calls += "  " + fo.substr(at + 6, end - at - 6) + "\n";
                }
                report.push_back(std::string(engine) + ", " + a.text + ":\n" + calls);
            }
        }
    }
    // A change of another part of the data while another planner's delete numbers a long group
    // anew: beside it (from the moment the renumbering has begun) and, as its baseline, alone.
    // Beside the very long group, the changes elsewhere in the catalogue and the project.
    for (const auto& [database, engine] :
         {std::pair{datei, "database file"}, std::pair{innodb, "InnoDB tables"},
          std::pair{myisam, "MyISAM tables"}})
        for (const bool riesig : {false, true}) {
            if (rc != 0) break;
            std::printf(
                "\n%s: a change elsewhere while a delete numbers %d siblings anew (each the "
                "median of 7 by turns, %d runs)\n%-34s %8s %8s %7s | %8s %8s %7s | %8s | %s\n",
                engine, (riesig ? kRiesig : kLang) - 1, runs, "change", "cpu", "elapsed", "peak",
                "cpu", "elapsed", "peak", "waits", "the delete");
            for (const auto& [name, text] :
                 {std::pair{"amount", "project amount changed"},
                  std::pair{"move", "move in another group"},
                  std::pair{"new rule", "new rule in the group before"}}) {
                if (riesig && std::strcmp(name, "new rule") == 0) continue;
                const char* gruppe = riesig ? "very long" : "long";
                std::vector<bench::Figure> neben, allein;
                if (!bench::runAlternating({program, "--neben", database, name, "beside", gruppe},
                                           {program, "--neben", database, name, "alone", gruppe},
                                           runs, neben, allein)) {
                    std::fprintf(stderr, "bench_aenderung: a child failed (%s beside a delete)\n",
                                 text);
                    rc = 1;
                    break;
                }
                const bench::Figure n = bench::medianOf(neben), a = bench::medianOf(allein);
                std::vector<long long> loeschen;
                for (const bench::Figure& f : neben)
                    for (long long v : Werte("\n" + f.output, "DELETE")) loeschen.push_back(v);
                std::vector<double> sekunden;
                for (long long v : loeschen) sekunden.push_back(v / 1e6);
                std::printf("%-34s %s %s %4.1f MB | %s %s %4.1f MB | %s | %s\n",
                            (std::string(text) + " (beside | alone)").c_str(),
                            Ms(n.seconds).c_str(), Ms(n.wall).c_str(), n.peakMb,
                            Ms(a.seconds).c_str(), Ms(a.wall).c_str(), a.peakMb,
                            Ms(std::max(0.0, n.wall - a.wall)).c_str(),
                            Ms(sekunden.empty() ? -1 : bench::median(sekunden)).c_str());
            }
        }

    if (rc == 0) {
        std::printf(
            "\nearlier rounds, as reported (the last round / the one before; counted before "
            "this program, on MariaDB, in a way not known here):\n");
        for (const Aenderung& a : alle) std::printf("  %-32s %s\n", a.text, a.frueher);
    }
    if (statements) {
        std::printf("\nstatements of one change in steady state\n");
        for (const std::string& r : report) std::printf("\n%s", r.c_str());
    }

    sqldrv::MariaDbConnection admin(server.settings(""));
    if (!behalten && admin.open().empty())
        for (const std::string& database : {innodb, myisam})
            admin.execute("DROP DATABASE IF EXISTS " + database);
    if (!behalten) std::filesystem::remove_all(ordner, ec);
    return rc;
}
