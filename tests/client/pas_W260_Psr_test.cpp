/*
 * Tests the dotted project-structure codes and the list read from the PSR_ProjektStruktur table.
 * TPsrCode is checked on its own: how a code text becomes up to five numbers, a level and a sort
 * code, how codes are rebuilt from those numbers, and how two codes compare up to a level. TPsr
 * then runs against a new database for each engine, after the schema script and upgrade. It is
 * checked for its order, child counts, ancestor indexes, amount sum, reloads and a failing read.
 */
#include "pas_W260_Psr.h"

#include <gtest/gtest.h>

#include <vector>

#include "cmod_date.h"
#include "engine_fixture.h"
#include "pas_W260_Konvert.h"
#include "recorders.h"

namespace vq {
namespace {

TEST(TPsrCode, NumbersLevelAndSortCodeComeFromTheDottedCode) {
    // The level is the position of the last nonzero part, so trailing zeros do not count:
    // "2.0.0.0.0" is level 1. Missing or unreadable parts become 0. The sort code has four digits
    // per number, and the five-digit 12345 is expected as "*".
    struct Case {
        const char* code;
        int level;
        std::vector<int> numbers;
        const char* sortCode;
    } cases[] = {
        {"3.2.1", 3, {3, 2, 1, 0, 0}, "00030002000100000000"},
        {"2.0.0.0.0", 1, {2, 0, 0, 0, 0}, "00020000000000000000"},
        {"0", 0, {0, 0, 0, 0, 0}, "00000000000000000000"},
        {"", 0, {0, 0, 0, 0, 0}, "00000000000000000000"},
        {"1.x.3", 3, {1, 0, 3, 0, 0}, "00010000000300000000"},  // gaps do not lower the level
        {"1..3", 3, {1, 0, 3, 0, 0}, "00010000000300000000"},
        {" 01 . 2 ", 2, {1, 2, 0, 0, 0}, "00010002000000000000"},
        {"1.2.3.4.5.6", 5, {1, 2, 3, 4, 5}, "00010002000300040005"},  // a sixth part is no level
        {"12345.9999", 2, {12345, 9999, 0, 0, 0}, "*9999000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The arguments after the code are the amount, the correction stamp, the correction short
        // name and the ID, and each must come back unchanged.
        TPsrCode e(c.code, 1.5, 45000.25, "W260", 7);
        EXPECT_EQ(e.Code(), c.code);
        EXPECT_EQ(e.Ebene(), c.level);
        EXPECT_EQ((std::vector<int>{e.ICode1(), e.ICode2(), e.ICode3(), e.ICode4(), e.ICode5()}),
                  c.numbers);
        EXPECT_EQ(e.SortCode(), c.sortCode);
        EXPECT_EQ(e.ID(), 7);
        EXPECT_DOUBLE_EQ(e.Betrag(), 1.5);
        EXPECT_DOUBLE_EQ(e.Standkorr(), 45000.25);
        EXPECT_EQ(e.KrzKorr(), "W260");
    }
}

TEST(TPsrCode, CodesRebuiltFromTheNumbers) {
    const TPsrCode e(" 03.2.1.04", 0, 0, "", 1);
    // Levels 1 to 5 rejoin the parsed numbers without leading zeros or blanks. Levels 0 and 6 and
    // negative levels give an empty text, whereas MakeCode below treats any level above 5 as 5.
    const char* byLevel[] = {"", "3", "3.2", "3.2.1", "3.2.1.4", "3.2.1.4.0", ""};
    for (int level = 0; level <= 6; ++level)
        EXPECT_EQ(e.CodeBisEbene(level), byLevel[level]) << level;
    EXPECT_EQ(e.CodeBisEbene(-1), "");

    const char* made[] = {"", "1", "1.2", "1.2.3", "1.2.3.4", "1.2.3.4.5", "1.2.3.4.5"};
    for (int level = 0; level <= 6; ++level)
        EXPECT_EQ(TPsrCode::MakeCode(1, 2, 3, 4, 5, level), made[level]) << level;
    EXPECT_EQ(TPsrCode::MakeCode(1, 2, 3, 4, 5, -3), "");
}

TEST(TPsrCode, EqualUpToALevel) {
    // a and b differ only in the third part, and c adds a nonzero fourth part to a.
    const TPsrCode a("1.2.3", 0, 0, "", 1), b("01.2.4", 0, 0, "", 2), c("1.2.3.9", 0, 0, "", 3);
    struct Case {
        const TPsrCode* other;
        int level;
        bool equal;
    } cases[] = {
        {&b, 1, true},  {&b, 2, true}, {&b, 3, false}, {&c, 3, true},  {&c, 4, false},
        {&c, 5, false}, {&a, 5, true}, {&a, 0, false}, {&a, 6, false}, {nullptr, 1, false},
    };
    for (const auto& t : cases)
        EXPECT_EQ(a.IstGleichBisEbene(t.other, t.level), t.equal)
            << (t.other ? t.other->Code() : "nullptr") << " level " << t.level;
}

// The project structure table of the current schema, made by the schema upgrade, in a new
// database of each engine.
class ProjectStructure : public testsupport::EngineTest {
protected:
    // Builds the version 2.0.2 schema from its script and then lets DbCheckVersion upgrade it, so
    // the table under test is the upgraded one.
    void SetUp() override {
        std::string script = testsupport::readFile(std::string(W260_DB_DIR) + "/schema-2.0.2.sql");
        ASSERT_EQ(sqx->Connection()->executeScript(script), "");
        ASSERT_TRUE(DbCheckVersion(sqx));
    }
    // The correction stamp is stamp + id, so each row's stamp shows which insert made it.
    void insert(int id, const std::string& code, double amount) {
        exec(
            "INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag,PSR_Standkorr,"
            "PSR_KrzKorr) VALUES (" +
            sqx->vI(id) + "," + sqx->vS(code) + "," + sqx->vR(amount) + "," + sqx->vD(stamp + id) +
            "," + sqx->vS("W260") + ")");
    }
    std::vector<std::string> codes(const TPsr& psr) {
        std::vector<std::string> out;
        for (int i = 0; i < psr.Count(); ++i) out.push_back(psr.GetCodeByIndex(i));
        return out;
    }

    // Stays 0 unless a test sets it before inserting.
    TDateTime stamp = 0;
    testsupport::RecordingNotifier notifier;
};

TEST_P(ProjectStructure, EntriesBelowAndExistingAncestors) {
    ASSERT_TRUE(TryEncodeDateTime(DateParts{2024, 3, 14, 9, 30, 0, 0}, stamp));
    struct Row {
        const char* code;
        double amount;
        int children;
        std::vector<const char*> ancestors;  // nearest first
    } rows[] = {
        // In the order of the codes as texts.
        {"01.5", -50, 1, {"1"}},  // counts as 1.5 below, is not found as the ancestor 1.5
        {"1", 100, 6, {}},
        {"1.10", 1000, 0, {"1"}},
        {"1.2", 20.5, 2, {"1"}},
        {"1.2.3", 3, 1, {"1.2", "1"}},
        {"1.2.3.4", 0.25, 0, {"1.2.3", "1.2", "1"}},
        {"1.5.7", 12, 0, {"1"}},
        {"2", 7, 1, {}},
        {"2.0.3", 0, 0, {"2"}},  // level 3; the level-2 code 2.0 has no entry
        {"3.2.1.4.5", 4.75, 0, {}},
    };
    // Stored in another order than they are read.
    int id = 0;
    for (int i = static_cast<int>(std::size(rows)) - 1; i >= 0; --i)
        insert(++id, rows[i].code, rows[i].amount);

    TPsr psr(sqx);
    EXPECT_EQ(psr.Execute(), "");
    ASSERT_EQ(psr.Count(), static_cast<int>(std::size(rows)));
    for (int i = 0; i < psr.Count(); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.code);
        EXPECT_EQ(psr.GetCodeByIndex(i), r.code);
        EXPECT_EQ(psr.IndexOf(r.code), i);
        EXPECT_EQ(psr.GetChildCountByIndex(i), r.children);
        EXPECT_EQ(psr.PsrParentCountByIndex(i), static_cast<int>(r.ancestors.size()));
        // Height 0 names no ancestor, heights 1 to n walk outward, and one past the last is -1
        // again.
        EXPECT_EQ(psr.GetParentIndexByIndex(i, 0), -1);
        for (std::size_t h = 1; h <= r.ancestors.size(); ++h)
            EXPECT_EQ(psr.GetParentIndexByIndex(i, static_cast<int>(h)),
                      psr.IndexOf(r.ancestors[h - 1]))
                << "iHoeher " << h;
        EXPECT_EQ(psr.GetParentIndexByIndex(i, static_cast<int>(r.ancestors.size()) + 1), -1);
    }
    // The sum includes the negative amount: -50 + 100 + 1000 + 20.5 + 3 + 0.25 + 12 + 7 + 0 + 4.75
    // = 1097.50.
    EXPECT_EQ(psr.BetragSumme().Text(), "1097.50");

    // The row's own values travel into the entry.
    const TPsrCode* e = psr.GetPsrCodeByIndex(psr.IndexOf("1.2.3.4"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ID(), 5);
    EXPECT_DOUBLE_EQ(e->Betrag(), 0.25);
    EXPECT_EQ(DateToStamp(e->Standkorr()), DateToStamp(stamp + 5));
    EXPECT_EQ(e->KrzKorr(), "W260");
    // The sort code is built from the parsed numbers, so the missing fifth part stays zero.
    EXPECT_EQ(e->SortCode(), "00010002000300040000");
    EXPECT_EQ(notifier.lines, std::vector<std::string>{});
}

TEST_P(ProjectStructure, OutsideTheListAndReloads) {
    TPsr psr(sqx);
    EXPECT_EQ(psr.Execute(), "");
    EXPECT_EQ(psr.Count(), 0);
    EXPECT_EQ(psr.BetragSumme().Text(), "0.00");

    insert(1, "1", 10);
    insert(2, "1.1", 5);
    EXPECT_EQ(psr.Execute(), "");
    EXPECT_EQ(codes(psr), (std::vector<std::string>{"1", "1.1"}));
    insert(3, "1.1.1", 2.5);
    EXPECT_EQ(psr.Execute(), "");  // a reload replaces the entries
    EXPECT_EQ(codes(psr), (std::vector<std::string>{"1", "1.1", "1.1.1"}));
    EXPECT_EQ(psr.BetragSumme().Text(), "17.50");

    // Indexes below zero, at Count or past it all get neutral answers instead of failing.
    for (int index : {-1, 3, 100}) {
        EXPECT_EQ(psr.GetCodeByIndex(index), "");
        EXPECT_EQ(psr.GetPsrCodeByIndex(index), nullptr);
        EXPECT_EQ(psr.GetChildCountByIndex(index), 0);
        EXPECT_EQ(psr.GetParentIndexByIndex(index, 1), -1);
        EXPECT_EQ(psr.PsrParentCountByIndex(index), 0);
    }
    EXPECT_EQ(psr.IndexOf("2"), -1);
    EXPECT_EQ(notifier.lines, std::vector<std::string>{});

    // A failing read is shown, leaves the list empty and is answered.
    exec("DROP TABLE PSR_ProjektStruktur");
    EXPECT_NE(psr.Execute().find("PSR_ProjektStruktur"), std::string::npos);
    EXPECT_EQ(psr.Count(), 0);
    ASSERT_EQ(notifier.lines.size(), 1u);
    EXPECT_EQ(notifier.lines[0].rfind("W|Es ist ein Fehler aufgetreten:|APPLOG;", 0), 0u)
        << notifier.lines[0];

    // Without a connection, Execute reports nothing and the list stays empty.
    TPsr none(nullptr);
    EXPECT_EQ(none.Execute(), "");
    EXPECT_EQ(none.Count(), 0);
}

INSTANTIATE_OVER_ENGINES(ProjectStructure);

}  // namespace
}  // namespace vq
