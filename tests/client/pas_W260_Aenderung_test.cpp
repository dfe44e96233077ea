// Two planners on one database: each change checks at its write what it relies on, is written
// whole or not at all with its log row, and says when another user's change got in the way.
// Two database components stand for two clients, on a database file and on the MariaDB server,
// each database made as a real one is (base schema, then the client's schema upgrade).
#include "pas_W260_Aenderung.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "cmod_string.h"
#include "db_scripts.h"
#include "engine_fixture.h"
#include "pas_VqTreeMSR.h"
#include "pas_W260_Abfragen.h"
#include "pas_W260_Filter.h"
#include "pas_W260_Konvert.h"
#include "pas_W260_Psr.h"
#include "recorders.h"
#include "sql_driver.h"
#include "sqlite_connection.h"

namespace vq {
namespace {

using Art = TAenderungsErgebnis::Art;
using Rows = std::vector<std::string>;

// The catalogue both clients see: 1 Kläranlage with 1.1 Zulauf, 1.2 Belebung (and below it
// 1.2.1 Rechen) and 1.3 Ablauf; standard texts for level 2 up to code 5.
const char* const kKatalog =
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
    "(7,1,3,1,'Rechen');"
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

class AenderungTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        ASSERT_EQ(sqx->Init(), "");
        exec(w260db::kSchemaScript);
        ASSERT_TRUE(DbCheckVersion(sqx));
        exec(kKatalog);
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
        if (sqx2) sqx2->Fini();
        owner2.DestroyComponents();
    }

    // A rule as a client loads it to show it.
    TRegelStand Regel(int id) {
        TRegelStand r;
        EXPECT_EQ(
            LeseZeilen(*sqx, "SELECT * FROM MSR_MasterRegeln WHERE MSR_ID=" + std::to_string(id),
                       [&] {
                           r.iId = sqx->gI("MSR_ID");
                           r.iStruktur = sqx->gI("MSR_Nr_Struktur");
                           r.iEbene = sqx->gI("MSR_Ebene");
                           r.iCode = sqx->gI("MSR_MST_IX");
                           r.iParent = sqx->gI("MSR_MST_IX_Parent");
                           r.iLfd = sqx->gI("MSR_Lfd");
                           r.sText = sqx->gS("MSR_Text");
                       }),
            "");
        return r;
    }
    // The rows of a query, their columns joined by ":".
    Rows Zeilen(const std::string& sql, std::initializer_list<const char*> columns) {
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
    ASSERT_TRUE(RegelLoeschen(*sqx, ablauf, "1.3").Ok());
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
    ASSERT_TRUE(RegelLoeschen(*sqx, belebung, "1.2").Ok());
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
    ASSERT_TRUE(KostenartenSpeichern(*sqx, 2, 30, 30, 31, 32).Ok());
    IstKonflikt(KostenartenSpeichern(*sqx2, 2, 30, 30, 20, 20));
    // Saving what is stored already finds the row too.
    EXPECT_TRUE(KostenartenSpeichern(*sqx2, 2, 31, 32, 31, 32).Ok());
    EXPECT_EQ(Zeilen("SELECT * FROM MSR_MasterRegeln WHERE MSR_ID=2",
                     {"MSR_IX_Kostenart", "MSR_IX_Kostenart2"}),
              Rows{"31:32"});
}

TEST_P(AenderungTest, DeleteRenumbersWholeOrNotAtAll) {
    const TRegelStand zulauf = Regel(2);
    // The project holds an amount on 1.2.1: neither it nor 1.2 above it can be deleted.
    exec("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES (1,'1.2.1',500)");
    for (const auto& [id, sen] : {std::pair{3, "1.2"}, std::pair{5, "1.2.1"}}) {
        const TAenderungsErgebnis e = RegelLoeschen(*sqx, Regel(id), sen);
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
    const TAenderungsErgebnis fehler = RegelLoeschen(*sqx, zulauf, "1.1");
    EXPECT_EQ(fehler.eArt, Art::Fehler);
    EXPECT_NE(fehler.sText.find("Nummer gesperrt"), std::string::npos) << fehler.sText;
    EXPECT_EQ(Geschwister(2, 1), (Rows{"2:1:1", "3:2:2", "4:3:3"}));
    EXPECT_TRUE(Protokoll().empty());

    ASSERT_EQ(sqx->Connection()->execute("DROP TRIGGER nummer_gesperrt"), "");
    ASSERT_TRUE(RegelLoeschen(*sqx, zulauf, "1.1").Ok());
    EXPECT_EQ(Geschwister(2, 1), (Rows{"3:2:1", "4:3:2"}));
    // The renumbering sets the running numbers only.
    EXPECT_EQ(Zeilen("SELECT MSR_KrzKorr FROM MSR_MasterRegeln WHERE MSR_ID=3", {"MSR_KrzKorr"}),
              Rows{""});
    // The other client deletes the same rule from its old view: nothing more happens.
    IstKonflikt(RegelLoeschen(*sqx2, zulauf, "1.1"));
    EXPECT_EQ(Protokoll(), Rows{"DEL:MSR_MasterRegeln:2:Zulauf::mm"});
}

TEST_P(AenderungTest, ProjectElementsOnceAndAmountsOverWhatWasSeen) {
    const std::vector<int> rechen = {5, 3, 1};
    const TAenderungsErgebnis neu = PsrElementEinfuegen(*sqx, "1.2.1", 100, rechen);
    ASSERT_TRUE(neu.Ok()) << neu.sText;
    EXPECT_EQ(neu.iId, 1);
    // The second client adds the same element, the one above it, or the top: none is added.
    IstKonflikt(PsrElementEinfuegen(*sqx2, "1.2.1", 250, rechen));
    IstKonflikt(PsrElementEinfuegen(*sqx2, "1.2", 70, {3, 1}));
    IstKonflikt(PsrElementEinfuegen(*sqx2, "1", 70, {1}));
    EXPECT_EQ(Projekt(), Rows{"1:1.2.1:100"});

    // The last writer does not win silently.
    ASSERT_TRUE(PsrBetragAendern(*sqx, 1, "1.2.1", 100, 150.25).Ok());
    IstKonflikt(PsrBetragAendern(*sqx2, 1, "1.2.1", 100, 200));
    EXPECT_TRUE(PsrBetragAendern(*sqx, 1, "1.2.1", 150.25, 150.25).Ok());
    EXPECT_EQ(Projekt(), Rows{"1:1.2.1:150,25"});

    // A removed row takes no amount, and is not removed twice.
    ASSERT_TRUE(PsrElementEntfernen(*sqx, 1, "1.2.1").Ok());
    IstKonflikt(PsrBetragAendern(*sqx2, 1, "1.2.1", 150.25, 300));
    IstKonflikt(PsrElementEntfernen(*sqx2, 1, "1.2.1"));
    EXPECT_TRUE(Projekt().empty());

    // An element whose rule the other client deleted is not added.
    ASSERT_TRUE(RegelLoeschen(*sqx, Regel(4), "1.3").Ok());
    IstKonflikt(PsrElementEinfuegen(*sqx2, "1.3", 10, {4, 1}));
    EXPECT_TRUE(Projekt().empty());
    EXPECT_EQ(Protokoll(),
              (Rows{"NEW:PSR_ProjektStruktur:1::1.2.1:mm", "DEL:PSR_ProjektStruktur:1:1.2.1::mm",
                    "DEL:MSR_MasterRegeln:4:Ablauf::mm"}));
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

}  // namespace
}  // namespace vq
