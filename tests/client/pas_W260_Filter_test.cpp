#include "pas_W260_Filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <set>

#include "cmod_string.h"
#include "older_catalogue.h"
#include "pas_W260_Aenderung.h"
#include "planning_fixture.h"

namespace vq {
namespace {

class W260FilterTest : public testsupport::PlanningDb {
protected:
    // A filter row as the client writes it (levels 4, 5 and 3).
    void filterRow(int id, int code4, int code5, int code3, int wert) {
        exec(
            "INSERT INTO FLT_Filter (FLT_ID,FLT_Ebene,FLT_Code,FLT_ErgebnisEbene,"
            "FLT_ErgebnisCode,FLT_FilterEbene,FLT_FilterCode,FLT_Wert) VALUES (" +
            std::to_string(id) + ",4," + std::to_string(code4) + ",5," + std::to_string(code5) +
            ",3," + std::to_string(code3) + "," + std::to_string(wert) + ")");
    }
    // A level-5 rule of code5 below the level-4 code code4: what a filter switched on hides.
    void ruleRow(int id, int code4, int code5) {
        exec(
            "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,"
            "MSR_MST_IX_Parent,MSR_Lfd) VALUES (" +
            std::to_string(id) + ",1,5," + std::to_string(code5) + "," + std::to_string(code4) +
            ",1)");
    }
    // Runs the ";"-separated statements of a script one by one.
    void run(const std::string& script) {
        for (const std::string& sql : SplitToList(";", script, 0))
            if (!Trim(sql).empty()) exec(sql);
    }
    std::string count(const std::string& where) {
        return scalar("SELECT count(*) FROM FLT_Filter WHERE " + where);
    }
    // The action-log rows as "action|table|record|old|new".
    std::vector<std::string> logRows() {
        std::vector<std::string> rows;
        EXPECT_EQ(sqx->QueryOpen("SELECT * FROM SYL_Logging ORDER BY SYL_ID"), "");
        while (!sqx->Eof()) {
            rows.push_back(sqx->gS("SYL_Aktion") + "|" + sqx->gS("SYL_Tabelle") + "|" +
                           sqx->gS("SYL_Record_ID") + "|" + sqx->gS("SYL_Wert_Alt") + "|" +
                           sqx->gS("SYL_Wert_Neu"));
            sqx->Next();
        }
        sqx->QueryClose();
        return rows;
    }
};

// Codes that fit four characters keep the key form they always had; every other int gets a
// part of its own, so that no two elements share a key.
TEST(W260FilterKeyTest, EveryElementHasAKeyOfItsOwn) {
    struct Case {
        int code4, code5, code3;
        const char* key;
    } cases[] = {
        {12, 3, 7, "001200030007"},
        {0, 0, 0, "000000000000"},
        {9999, 1, -999, "99990001-999"},
        {1, 2, 10000, "00010002*00000010000"},
        {123456, -1000, 5, "*00000123456*-00000010000005"},
        {INT_MAX, INT_MIN, 1, "*02147483647*-21474836480001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TW260Filter::FilterKey(c.code4, c.code5, c.code3), c.key) << c.key;

    const int codes[] = {0,  1,    9999,  10000,  12345,   99999,
                         -1, -999, -1000, -12345, INT_MAX, INT_MIN};
    std::set<std::string> keys;
    for (const int a : codes)
        for (const int b : codes)
            for (const int c : codes) keys.insert(TW260Filter::FilterKey(a, b, c));
    EXPECT_EQ(keys.size(), std::size(codes) * std::size(codes) * std::size(codes));
}

TEST_P(W260FilterTest, LoadsTheFiveTablesKeyedById) {
    run("INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Ebene,MSR_Text) VALUES (20,1,'Bau');"
        "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Ebene,MSR_Text) VALUES (3,2,'Heizung');"
        "INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) "
        "VALUES (9,2,4,7,'später');"
        "INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) "
        "VALUES (5,1,4,7,'zuerst');"
        "INSERT INTO MSV_Verweise (MSV_ID,MSV_SEN,MSV_Deaktiviert) VALUES (1,'1.2',TRUE);"
        "INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES (4,'1.2.3',99.5)");
    filterRow(2, 12, 3, 7, 1);

    TW260Filter filter(sqx);
    EXPECT_EQ(filter.XMSR().Count(), 0);  // nothing is loaded before Execute
    log.take();
    filter.Execute();
    EXPECT_EQ(log.take(), (std::vector<std::string>{
                              "SELECT * FROM FLT_Filter ORDER BY FLT_ID",
                              "SELECT * FROM MSR_MasterRegeln ORDER BY MSR_ID",
                              "SELECT * FROM MST_MasterTexte ORDER BY MST_ID",
                              "SELECT * FROM MSV_Verweise ORDER BY MSV_ID",
                              "SELECT * FROM PSR_ProjektStruktur ORDER BY PSR_ID",
                          }));
    EXPECT_EQ(filter.XMSR().Count(), 2);
    EXPECT_EQ(filter.XMSR().GetIdByIndex(0), 3);  // in id order
    ASSERT_NE(filter.GetMsrById(20), nullptr);
    EXPECT_EQ(filter.GetMsrById(20)->MSR_Text(), "Bau");
    EXPECT_EQ(filter.GetMsrById(21), nullptr);
    EXPECT_EQ(filter.XMSV().Count(), 1);
    auto* psr = dynamic_cast<TVQRecord_TABLE_PSR_ProjektStruktur*>(filter.XPSR().GetObjectById(4));
    ASSERT_NE(psr, nullptr);
    EXPECT_EQ(psr->PSR_Betrag(), 99.5);
    // The first standard text in MST_ID order, whatever its structure.
    EXPECT_EQ(filter.MasterTextProEbene(4, 7), "zuerst");
    EXPECT_EQ(filter.MasterTextProEbene(4, 8), "");
    EXPECT_EQ(filter.GetFilterId(3, 12, 7, 0, 0), 2);
    EXPECT_EQ(filter.SL_FLT().GetKeyByIndex(0), "001200030007");

    // Reloading replaces, it does not add.
    filter.Execute();
    EXPECT_EQ(filter.XMSR().Count(), 2);
    EXPECT_EQ(filter.SL_FLT().Count(), 1);
    EXPECT_TRUE(boxes.lines.empty());
}

TEST_P(W260FilterTest, AFailingTableStaysEmptyAndTheOthersLoad) {
    run("DROP TABLE MST_MasterTexte;"
        "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Text) VALUES (1,'Bau')");
    TW260Filter filter(sqx);
    filter.Execute();
    ASSERT_EQ(boxes.lines.size(), 1u);
    EXPECT_EQ(boxes.lines[0].rfind("W|Es ist ein Fehler aufgetreten:|", 0), 0u) << boxes.lines[0];
    EXPECT_EQ(filter.XMST().Count(), 0);
    EXPECT_EQ(filter.XMSR().Count(), 1);
    EXPECT_EQ(filter.MasterTextProEbene(1, 1), "");
}

TEST_P(W260FilterTest, VisibilityFollowsTheActiveFilterRows) {
    filterRow(1, 4, 5, 3, 1);      // hides 5 below 4 for level-3 code 3
    filterRow(2, 4, 9, 3, 0);      // switched off: 9 stays visible
    filterRow(3, 0, 0, 3, 1);      // hides level-3 code 3 itself (codes 4 and 5 are 0)
    filterRow(4, 4, 6, 10000, 1);  // a level-3 code of five digits, which hides for itself only
    TW260Filter filter(sqx);
    filter.Execute();

    EXPECT_FALSE(filter.IsVisibleE5("1.2.3.4.5", 0));
    EXPECT_TRUE(filter.IsVisibleE5("1.2.7.4.5", 0));
    EXPECT_TRUE(filter.IsVisibleE5("1.2.3.4.9", 0));
    EXPECT_FALSE(filter.IsVisibleE5("1.2.3.4.9", 5));  // i5 replaces the level-5 code
    EXPECT_TRUE(filter.IsVisibleE5("1.2.3.4.5", 9));
    EXPECT_FALSE(filter.IsVisibleE5("1.2.3", 0));
    EXPECT_TRUE(filter.IsVisibleE5("1.2.4", 0));
    EXPECT_TRUE(filter.IsVisibleE5("", 0));
    EXPECT_FALSE(filter.IsVisibleE5("x.y.3.4.5", 0));  // other parts do not matter
    EXPECT_FALSE(filter.IsVisibleE5_E3(3, 4, 5));
    EXPECT_TRUE(filter.IsVisibleE5_E3(3, 4, 9));
    EXPECT_FALSE(filter.IsVisibleE5_E3(10000, 4, 6));
    EXPECT_TRUE(filter.IsVisibleE5_E3(20000, 4, 6));
    EXPECT_EQ(filter.GetFilterId(5, 4, 3, 1, 2), 1);
    EXPECT_EQ(filter.GetFilterId(9, 4, 3, 0, 0), 0);
}

// A row names an element only with the levels 4, 5 and 3, and hides it only with a value that
// is neither 0 nor missing. Rows of other levels hide nothing and stand in no switch's way: the
// switch writes and deletes the rows of its own levels and leaves them as they are.
TEST_P(W260FilterTest, RowsOfOtherLevelsOrWithoutValueHideNothing) {
    exec(testsupport::kOlderCatalogue);
    TW260Filter filter(sqx);
    filter.Execute();
    ASSERT_EQ(filter.XFLT().Count(), 4);
    const struct {
        int i3, i4, i5;
        bool sichtbar;
        const char* row;
    } cases[] = {
        {11, 8, 17, true, "levels 3, 4 and 2"},
        {11, 8, 18, true, "value 0"},
        {11, 5, 19, true, "no value"},
        {11, 5, 20, false, "value 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(filter.IsVisibleE5_E3(c.i3, c.i4, c.i5), c.sichtbar);
        EXPECT_EQ(filter.IsVisibleE5("7.6." + std::to_string(c.i3) + "." + std::to_string(c.i4) +
                                         "." + std::to_string(c.i5),
                                     0),
                  c.sichtbar);
    }
    EXPECT_EQ(filter.GetFilterId(20, 5, 11, 0, 0), 904);

    // Hidden and shown again beside the row of other levels, which stays.
    const std::string andere =
        "FLT_ID=901 AND FLT_Ebene=3 AND FLT_ErgebnisEbene=4 AND "
        "FLT_FilterEbene=2 AND FLT_Wert=1";
    EXPECT_TRUE(filter.SetFilterWert(8, 17, 11, 1));
    EXPECT_FALSE(filter.IsVisibleE5_E3(11, 8, 17));
    EXPECT_EQ(count("FLT_Ebene=4 AND FLT_Code=8 AND FLT_ErgebnisCode=17 AND FLT_FilterCode=11"),
              "1");
    EXPECT_TRUE(filter.SetFilterWert(8, 17, 11, 0));
    EXPECT_TRUE(filter.IsVisibleE5_E3(11, 8, 17));
    EXPECT_EQ(count("FLT_ErgebnisCode=17"), "1");
    EXPECT_EQ(count(andere), "1");
    EXPECT_EQ(count("FLT_ID=903 AND FLT_Wert IS NULL"), "1");
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
}

// Older data may hold several rows of one element, of any value. Every reading takes the
// element's first row (the lowest FLT_ID) and no other: the loaded filter, which the pages, the
// trees and the reports ask; adding the element to the project;
// and the switch, which turns the element either way and back without meeting a conflict. Rows
// are inserted from the highest id down, so that no reading may lean on the order of writing.
TEST_P(W260FilterTest, TheFirstRowOfAnElementDecidesEveryReading) {
    const struct Fall {
        std::vector<const char*> werte;  // in FLT_ID order; "andere": a row of levels 3, 4, 2
        bool ausgeblendet;
    } faelle[] = {
        {{}, false},
        {{"NULL"}, false},
        {{"0"}, false},
        {{"1"}, true},
        {{"2"}, true},
        {{"0", "1"}, false},
        {{"1", "0"}, true},
        {{"NULL", "1"}, false},
        {{"1", "NULL"}, true},
        {{"2", "0"}, true},
        {{"0", "2", "1"}, false},
        {{"andere", "1"}, true},
        {{"andere", "0", "1"}, false},
    };
    // Each case twice, with the element's code the case's number: below plant part 1 for the
    // project (with the rules of its path), below plant part 2 for the switch.
    run("INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,"
        "MSR_MST_IX_Parent,MSR_Lfd) VALUES (1,1,1,1,0,1);"
        "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,"
        "MSR_MST_IX_Parent,MSR_Lfd) VALUES (2,1,2,1,1,1);"
        "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,"
        "MSR_MST_IX_Parent,MSR_Lfd) VALUES (3,1,3,1,1,1);"
        "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,"
        "MSR_MST_IX_Parent,MSR_Lfd) VALUES (4,1,4,1,1,1)");
    int id = 1000;
    for (std::size_t k = 0; k < std::size(faelle); ++k) {
        const int code5 = static_cast<int>(k) + 1;
        ruleRow(10 + code5, 1, code5);
        for (const int code3 : {1, 2})
            for (auto w = faelle[k].werte.rbegin(); w != faelle[k].werte.rend(); ++w) {
                const bool andere = std::string(*w) == "andere";
                exec(
                    "INSERT INTO FLT_Filter (FLT_ID,FLT_Ebene,FLT_Code,FLT_ErgebnisEbene,"
                    "FLT_ErgebnisCode,FLT_FilterEbene,FLT_FilterCode,FLT_Wert) VALUES (" +
                    std::to_string(id--) + (andere ? ",3," : ",4,") + "1," +
                    (andere ? "4," : "5,") + std::to_string(code5) + (andere ? ",2," : ",3,") +
                    std::to_string(code3) + "," + (andere ? "0" : *w) + ")");
            }
    }
    TW260Filter filter(sqx);
    ASSERT_TRUE(filter.Execute());
    for (std::size_t k = 0; k < std::size(faelle); ++k) {
        const Fall& f = faelle[k];
        const int code5 = static_cast<int>(k) + 1;
        std::string name;
        for (const char* w : f.werte) name += std::string(w) + " ";
        SCOPED_TRACE("rows: " + name);
        for (const int code3 : {1, 2}) {
            EXPECT_EQ(filter.IsVisibleE5_E3(code3, 1, code5), !f.ausgeblendet);
            EXPECT_EQ(filter.IsVisibleE5(
                          "1.1." + std::to_string(code3) + ".1." + std::to_string(code5), 0),
                      !f.ausgeblendet);
        }

        // The project takes what the page offers, and only that.
        const std::string sen = "1.1.1.1." + std::to_string(code5);
        const TAenderungsErgebnis e = PsrElementEinfuegen(*sqx, sen, 100);
        if (f.ausgeblendet) {
            EXPECT_EQ(e.sText.rfind("Das Element " + sen + " ist ausgeblendet worden.", 0), 0u)
                << e.sText;
        } else {
            EXPECT_EQ(e.eArt, TAenderungsErgebnis::Art::Gespeichert) << e.sText;
        }

        // The switch turns it over and back; each reading follows.
        for (const bool ausblenden : {!f.ausgeblendet, f.ausgeblendet}) {
            EXPECT_TRUE(filter.SetFilterWert(1, code5, 2, ausblenden ? 1 : 0));
            EXPECT_FALSE(filter.SchalterKonflikt());
            EXPECT_EQ(filter.IsVisibleE5_E3(2, 1, code5), !ausblenden);
            TW260Filter neu(sqx);
            ASSERT_TRUE(neu.FillFLT());
            EXPECT_EQ(neu.IsVisibleE5_E3(2, 1, code5), !ausblenden);
        }
    }
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
}

// Each element has a filter key and rows of its own, whatever int its codes are (the columns
// hold every int): hiding one leaves every other element visible, in memory, after a load and
// for the statements, and shows it again without a conflict. Each code stands as the element's
// own code, as its part group's and as its plant part's.
TEST_P(W260FilterTest, EveryIntCodeHidesItsOwnElementOnly) {
    const int codes[] = {9999, 10000, 12345, -999, -1000, INT_MAX, INT_MIN};
    struct Element {
        int i4, i5, i3;
    };
    std::vector<Element> elemente;
    int id = 1;
    for (const int c : codes)
        for (const Element e : {Element{1, c, 1}, Element{c, 1, 1}, Element{1, 1, c}}) {
            elemente.push_back(e);
            if (e.i3 == 1) ruleRow(id++, e.i4, e.i5);
        }
    ruleRow(id, 1, 1);
    TW260Filter filter(sqx);
    ASSERT_TRUE(filter.Execute());
    // The elements each reading holds hidden, as their places in the list.
    const auto ausgeblendet = [&] {
        std::vector<std::string> out;
        TW260Filter neu(sqx);
        EXPECT_TRUE(neu.FillFLT());
        for (std::size_t k = 0; k < elemente.size(); ++k) {
            const Element& e = elemente[k];
            const std::string n = std::to_string(k);
            if (!filter.IsVisibleE5_E3(e.i3, e.i4, e.i5)) out.push_back("memory " + n);
            if (!neu.IsVisibleE5_E3(e.i3, e.i4, e.i5)) out.push_back("load " + n);
        }
        return out;
    };
    for (std::size_t k = 0; k < elemente.size(); ++k) {
        const Element& e = elemente[k];
        SCOPED_TRACE(std::to_string(e.i3) + ":" + std::to_string(e.i4) + ":" +
                     std::to_string(e.i5));
        const std::string n = std::to_string(k);
        EXPECT_TRUE(filter.SetFilterWert(e.i4, e.i5, e.i3, 1));
        EXPECT_EQ(ausgeblendet(),
                  (std::vector<std::string>{"memory " + n, "load " + n}));
        EXPECT_EQ(count("FLT_Code=" + std::to_string(e.i4) + " AND FLT_ErgebnisCode=" +
                        std::to_string(e.i5) + " AND FLT_FilterCode=" + std::to_string(e.i3)),
                  "1");
        EXPECT_TRUE(filter.SetFilterWert(e.i4, e.i5, e.i3, 0));
        EXPECT_FALSE(filter.SchalterKonflikt());
        EXPECT_TRUE(ausgeblendet().empty());
    }
    EXPECT_EQ(count("1=1"), "0");
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
}

TEST_P(W260FilterTest, SwitchingOnWritesARowAndLogsIt) {
    filterRow(7, 1, 1, 1, 1);
    ruleRow(1, 12, 5);
    TW260Filter filter(sqx);
    filter.Execute();
    log.take();

    EXPECT_TRUE(filter.SetFilterWert(12, 5, 3, 1));
    auto statements = log.take();
    ASSERT_FALSE(statements.empty());
    EXPECT_NE(std::find(statements.begin(), statements.end(),
                        "SELECT MAX(FLT_ID) AS maxy FROM FLT_Filter"),
              statements.end());
    // The row is written only while its rule is there and no row of these codes is: checked
    // by reads, and again by the insert itself.
    // (Where the tables are locked for the change, the reads hold and the row is written with
    // its values alone.)
    const std::string head =
        "INSERT INTO FLT_Filter (FLT_ID,FLT_Ebene,FLT_Code,FLT_ErgebnisEbene,FLT_ErgebnisCode,"
        "FLT_FilterEbene,FLT_FilterCode,FLT_Wert,FLT_StandKorr,FLT_KrzKorr) " +
        std::string(oldServer ? "VALUES (" : "SELECT ") + "8,4,12,5,5,3,3,1,";
    const auto insert = std::find_if(statements.begin(), statements.end(), [&](const auto& st) {
        return st.rfind("INSERT INTO FLT_Filter", 0) == 0;
    });
    ASSERT_NE(insert, statements.end());
    statements[1] = *insert;
    ASSERT_EQ(statements[1].rfind(head, 0), 0u) << statements[1];
    EXPECT_EQ(count("FLT_ID=8 AND FLT_Ebene=4 AND FLT_Code=12 AND FLT_ErgebnisEbene=5 AND "
                    "FLT_ErgebnisCode=5 AND FLT_FilterEbene=3 AND FLT_FilterCode=3 AND "
                    "FLT_Wert=1 AND FLT_KrzKorr='mm' AND FLT_Standkorr IS NOT NULL"),
              "1");
    EXPECT_EQ(filter.GetFilterId(5, 12, 3, 0, 0), 8);
    EXPECT_FALSE(filter.IsVisibleE5_E3(3, 12, 5));
    auto* added = dynamic_cast<TVQRecord_TABLE_FLT_Filter*>(filter.XFLT().GetObjectById(8));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->FLT_KrzKorr(), "mm");
    EXPECT_GT(added->FLT_Standkorr(), 40000);
    // The row in memory carries the change time the statement wrote, as the engine's literal.
    EXPECT_EQ(statements[1]
                  .substr(head.size())
                  .rfind(sqx->vD(added->FLT_Standkorr()) +
                             (oldServer ? ",'mm')" : ",'mm' FROM MSR_MasterRegeln WHERE "),
                         0),
              0u)
        << statements[1];

    // Switching on again writes nothing.
    log.take();
    filter.SetFilterWert(12, 5, 3, 7);
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(count("FLT_Code=12"), "1");

    // A loaded row that is off (value 0, or none as older rows have) is switched on: the row
    // itself gets the value 1 and this change's time and user, and the change is logged.
    filterRow(9, 2, 2, 2, 0);
    filterRow(10, 3, 3, 3, 0);
    exec("UPDATE FLT_Filter SET FLT_Wert=NULL WHERE FLT_ID=10");
    ruleRow(2, 2, 2);
    ruleRow(3, 3, 3);
    filter.FillFLT();
    for (const int code : {2, 3}) {
        ASSERT_TRUE(filter.IsVisibleE5_E3(code, code, code));
        EXPECT_TRUE(filter.SetFilterWert(code, code, code, 1));
        EXPECT_FALSE(filter.IsVisibleE5_E3(code, code, code));
        EXPECT_EQ(
            count("FLT_Code=" + std::to_string(code) + " AND FLT_Wert=1 AND FLT_KrzKorr='mm'"),
            "1");
    }
    EXPECT_EQ(count("1=1"), "4");
    EXPECT_EQ(logRows(), (std::vector<std::string>{"NEW|FLT_Filter|8||3:12:5",
                                                   "CHA|FLT_Filter|9|2:2:2=0|2:2:2=1",
                                                   "CHA|FLT_Filter|10|3:3:3=|3:3:3=1"}));
    EXPECT_TRUE(boxes.lines.empty());
}

TEST_P(W260FilterTest, SwitchingOffDeletesTheRowsAndLogsIt) {
    filterRow(1, 4, 5, 3, 1);
    filterRow(2, 4, 5, 3, 1);  // a second row with the same key
    filterRow(3, 1, 1, 1, 1);
    ruleRow(1, 4, 5);
    TW260Filter filter(sqx);
    filter.Execute();
    log.take();

    filter.SetFilterWert(4, 5, 3, 0);
    auto statements = log.take();
    ASSERT_FALSE(statements.empty());
    // One statement deletes every row of the six values (after the check that one is there).
    EXPECT_NE(std::find(statements.begin(), statements.end(),
                        "DELETE FROM FLT_Filter WHERE (FLT_Ebene=4) AND (FLT_Code=4) AND "
                        "(FLT_ErgebnisEbene=5) AND (FLT_ErgebnisCode=5) AND (FLT_FilterEbene=3) "
                        "AND (FLT_FilterCode=3)"),
              statements.end());
    EXPECT_EQ(count("FLT_Code=4"), "0");
    // Both rows are gone from memory too, so the element shows at once.
    EXPECT_TRUE(filter.IsVisibleE5_E3(3, 4, 5));
    EXPECT_EQ(filter.XFLT().Count(), 1);
    EXPECT_EQ(filter.SL_FLT().Count(), 1);
    EXPECT_EQ(filter.SL_FLT().GetKeyByIndex(0), "000100010001");
    EXPECT_EQ(filter.GetFilterId(1, 1, 1, 0, 0), 3);  // keys and rows stay in step

    // Switching off what is not loaded does nothing.
    log.take();
    filter.SetFilterWert(4, 5, 3, 0);
    filter.SetFilterWert(8, 8, 8, 0);
    EXPECT_TRUE(log.take().empty());

    // Switching back on takes the next free id.
    filter.SetFilterWert(4, 5, 3, 1);
    EXPECT_EQ(filter.GetFilterId(5, 4, 3, 0, 0), 4);
    EXPECT_EQ(logRows(),
              (std::vector<std::string>{"DEL|FLT_Filter|1|3:4:5|", "NEW|FLT_Filter|4||3:4:5"}));
    EXPECT_TRUE(boxes.lines.empty());
}

TEST_P(W260FilterTest, AFailedStatementLeavesMemoryAndLogAlone) {
    filterRow(1, 4, 5, 3, 1);
    ruleRow(1, 7, 7);
    ruleRow(2, 6, 6);
    TW260Filter filter(sqx);
    filter.Execute();
    // The table loses a column: every INSERT into it now fails.
    exec("ALTER TABLE FLT_Filter DROP COLUMN FLT_Wert");
    filter.SetFilterWert(7, 7, 7, 1);
    ASSERT_EQ(boxes.lines.size(), 1u);
    EXPECT_EQ(boxes.lines[0].rfind("W|Es ist ein Fehler aufgetreten:|", 0), 0u);
    EXPECT_TRUE(filter.IsVisibleE5_E3(7, 7, 7));
    EXPECT_EQ(filter.XFLT().Count(), 1);

    // Without the table even the largest id cannot be read: nothing is written, no id 1 used.
    exec("DROP TABLE FLT_Filter");
    log.take();
    filter.SetFilterWert(6, 6, 6, 1);
    filter.SetFilterWert(4, 5, 3, 0);
    EXPECT_EQ(boxes.lines.size(), 3u);
    for (const auto& s : log.take()) EXPECT_EQ(s.rfind("INSERT", 0), std::string::npos) << s;
    EXPECT_TRUE(filter.IsVisibleE5_E3(6, 6, 6));
    EXPECT_FALSE(filter.IsVisibleE5_E3(3, 4, 5));  // the failed delete keeps the filter on
    EXPECT_TRUE(logRows().empty());
}

TEST_P(W260FilterTest, LongUserNamesAreCutToTheColumn) {
    std::string user = "Rechner-";
    for (int i = 0; i < 40; ++i) user += "ü";
    login->SetUserNameForDbFix(user);
    ruleRow(1, 1, 2);
    TW260Filter filter(sqx);
    filter.Execute();
    filter.SetFilterWert(1, 2, 3, 1);
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines[0];
    EXPECT_EQ(scalar("SELECT FLT_KrzKorr FROM FLT_Filter WHERE FLT_ID=1"), StrLeft(user, 20));
    auto* added = dynamic_cast<TVQRecord_TABLE_FLT_Filter*>(filter.XFLT().GetObjectById(1));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->FLT_KrzKorr(), StrLeft(user, 20));
}

// How fast loading and looking up go is measured by bench_planning.
TEST_P(W260FilterTest, LoadsTensOfThousandsOfRules) {
    constexpr int kRules = 30000;
    ASSERT_EQ(sqx->Execute("CREATE TABLE N (I INTEGER)"), "");
    // The rows come from one statement: a table of 30000 numbers, made of five digit tables
    // (a server limits recursive queries), joined into the rules.
    exec("CREATE TABLE D (d INTEGER)");
    for (int d = 0; d <= 9; ++d) exec("INSERT INTO D VALUES (" + std::to_string(d) + ")");
    const std::string number = "a.d + 10*b.d + 100*c.d + 1000*e.d + 10000*f.d";
    exec("INSERT INTO N SELECT " + number + " + 1 FROM D a, D b, D c, D e, D f WHERE " + number +
         " < " + std::to_string(kRules));
    const TDateTime stand = 42070.5869;  // 7 March 2015, 14:05
    exec("INSERT INTO MSR_MasterRegeln SELECT I,1,5,I % 1000,I % 50," +
         sqx->fConCat("'Regel Nummer '", "I") + ",I % 77,300,310,I," + sqx->vD(stand) +
         ",'mm' FROM N");
    exec("INSERT INTO FLT_Filter SELECT I,4,I % 100,5,I % 1000,3,I," + sqx->vD(stand) +
         ",'mm',1 FROM N WHERE I <= 5000");
    TW260Filter filter(sqx);
    filter.Execute();
    EXPECT_EQ(filter.XMSR().Count(), kRules);
    EXPECT_EQ(filter.XFLT().Count(), 5000);

    int found = 0;
    for (int i = 1; i <= kRules; ++i) {
        if (filter.GetMsrById(i)) ++found;
        if (!filter.IsVisibleE5_E3(i, i % 100, i % 1000)) ++found;
    }
    EXPECT_EQ(found, kRules + 5000);
    EXPECT_EQ(filter.GetMsrById(12345)->MSR_Text(), "Regel Nummer 12345");
}

INSTANTIATE_OVER_ENGINES(W260FilterTest);

}  // namespace
}  // namespace vq
