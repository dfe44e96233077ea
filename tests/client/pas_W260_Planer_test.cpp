// Several planners change one catalogue at the same time, each on a thread and a connection of
// its own, at random: each loads the catalogue as the client does, then adds, deletes or moves a
// rule of one group. Whatever the order, every change is stored or told as another user's change
// or a refusal, the group stays numbered 1, 2, 3 ... with a code of its own for each rule, and
// the log holds one row for each stored change.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "db_scripts.h"
#include "engine_fixture.h"
#include "pas_W260_Abfragen.h"
#include "pas_W260_Aenderung.h"
#include "pas_W260_Filter.h"
#include "pas_W260_Konvert.h"

namespace vq {
namespace {

using Art = TAenderungsErgebnis::Art;

constexpr int kPlaner = 5;
constexpr int kAenderungen = 30;  // per planner
// The standard texts of level 2, codes 1 to kCodes, MST_ID 1 + code.
constexpr int kCodes = 6;

TAenderungsErgebnis Fehler(const std::string& sText) {
    TAenderungsErgebnis e;
    e.eArt = Art::Fehler;
    e.sText = sText;
    return e;
}

// One planner: its own components on the test's database, user "p<n>".
struct Planer {
    TComponent owner{nullptr};
    TSQX* sqx = nullptr;
    std::vector<TAenderungsErgebnis> ergebnisse;
};

class PlanerTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        ASSERT_EQ(sqx->Init(), "");
        exec(w260db::kSchemaScript);
        ASSERT_TRUE(DbCheckVersion(sqx));
        std::string s =
            "INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,MST_Text) "
            "VALUES (1,1,1,1,'Kläranlage');"
            "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,"
            "MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_MST_ID) VALUES "
            "(1,1,1,1,1,'Kläranlage',0,30,30,1)";
        for (int code = 1; code <= kCodes; ++code)
            s += ";INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,MST_Code,"
                 "MST_Text) VALUES (" +
                 std::to_string(1 + code) + ",1,2," + std::to_string(code) + ",'" + Text(code) +
                 "')";
        exec(s);
    }
    static std::string Text(int code) { return "Teil " + std::to_string(code); }

    // What the planner does once: it loads the catalogue and changes the group below 1.
    static TAenderungsErgebnis Aendern(TSQX& sqx, std::mt19937& zufall) {
        TW260Filter katalog(&sqx);
        katalog.Execute();
        const TVQRecord_TABLE_MSR_MasterRegeln* anlage = nullptr;
        std::vector<const TVQRecord_TABLE_MSR_MasterRegeln*> gruppe;
        for (int i = 0; i < katalog.XMSR().Count(); ++i) {
            const auto* r = static_cast<const TVQRecord_TABLE_MSR_MasterRegeln*>(
                katalog.XMSR().GetObjectByIndex(i));
            if (r->MSR_Ebene() == 1) anlage = r;
            if (r->MSR_Ebene() == 2) gruppe.push_back(r);
        }
        if (!anlage) return Fehler("Die Anlage fehlt.");
        std::sort(gruppe.begin(), gruppe.end(),
                  [](auto* a, auto* b) { return a->MSR_Lfd() < b->MSR_Lfd(); });
        const int was = static_cast<int>(zufall() % 3);
        if (was == 0 || gruppe.size() < 2) {
            const int code = 1 + static_cast<int>(zufall() % kCodes);
            return RegelEinfuegen(sqx, RegelStandAus(*anlage), 1 + code, code, Text(code));
        }
        const std::size_t i = zufall() % (gruppe.size() - 1);
        if (was == 1) return RegelLoeschen(sqx, RegelStandAus(*gruppe[i]));
        return RegelVerschieben(sqx, RegelStandAus(*gruppe[i]), RegelStandAus(*gruppe[i + 1]));
    }
};

TEST_P(PlanerTest, FivePlannersChangingOneGroupAtRandomLeaveItWhole) {
    std::vector<Planer> planer(kPlaner);
    for (int p = 0; p < kPlaner; ++p) {
        auto* login = new TUserLogin(&planer[p].owner);
        planer[p].sqx = new TSQX(&planer[p].owner);
        planer[p].sqx->SetUserLogin(login);
        planer[p].sqx->CloneSQX(sqx);
        login->SetUserNameCalc(ucFixNameFromHere);
        login->SetUserNameForDbFix("p" + std::to_string(p + 1));
    }
    std::vector<std::thread> threads;
    for (int p = 0; p < kPlaner; ++p)
        threads.emplace_back([&planer, p] {
            Planer& ich = planer[p];
            // Each planner connects on its own thread, as a client on its own computer.
            if (const std::string e = ich.sqx->Init(); !e.empty()) {
                ich.ergebnisse.push_back(Fehler(e));
                return;
            }
            std::mt19937 zufall(4711 + p);
            for (int n = 0; n < kAenderungen; ++n) ich.ergebnisse.push_back(Aendern(*ich.sqx, zufall));
            ich.sqx->Fini();
        });
    for (std::thread& t : threads) t.join();

    int gespeichert = 0;
    for (const Planer& p : planer)
        for (const TAenderungsErgebnis& e : p.ergebnisse) {
            EXPECT_TRUE(e.eArt == Art::Gespeichert || e.eArt == Art::Konflikt ||
                        e.eArt == Art::Abgelehnt)
                << static_cast<int>(e.eArt) << ": " << e.sText;
            gespeichert += e.eArt == Art::Gespeichert;
        }
    EXPECT_GT(gespeichert, 0);

    std::vector<int> nummern;
    std::set<int> codes;
    ASSERT_EQ(LeseZeilen(*sqx,
                         "SELECT MSR_MST_IX, MSR_Lfd FROM MSR_MasterRegeln WHERE MSR_Ebene=2 "
                         "AND MSR_MST_IX_Parent=1 ORDER BY MSR_Lfd",
                         [&] {
                             nummern.push_back(sqx->gI("MSR_Lfd"));
                             EXPECT_TRUE(codes.insert(sqx->gI("MSR_MST_IX")).second)
                                 << "code " << sqx->gI("MSR_MST_IX") << " twice";
                         }),
              "");
    for (std::size_t i = 0; i < nummern.size(); ++i) EXPECT_EQ(nummern[i], static_cast<int>(i) + 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SYL_Logging"), std::to_string(gespeichert));
}

INSTANTIATE_OVER_ENGINES(PlanerTest);

}  // namespace
}  // namespace vq
