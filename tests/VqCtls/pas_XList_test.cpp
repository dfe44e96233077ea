/*
 * Tests TXList, a list of records reachable by index, by a text key compared without regard to
 * case, and by an integer id whose decimal text serves as the key. Each record has two strings,
 * two integers, four doubles, two dates and one object. Random runs check key and id lookups
 * against a linear search over a plain vector, through appends, deletes and clears. Other tests
 * check that objects are held by shared ownership and freed only after the list is already
 * consistent. The rest cover fills from a LIX_Listen table that DbFixture creates in SetUp, fills
 * from a query, and a semicolon file with a fixed header that is read and written through a
 * TempDir.
 */
#include "pas_XList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cmod_date.h"
#include "cmod_string.h"
#include "db_fixture.h"
#include "system_info.h"
#include "temp_dir.h"

namespace vq {
namespace {

using testsupport::TempDir;

// out starts at 0, the value an unset date slot reads as; milliseconds are always 0.
TDateTime dt(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    TDateTime out = 0;
    TryEncodeDateTime(DateParts{y, m, d, h, n, s, 0}, out);
    return out;
}

// An object that notes when it is freed and may run code at that moment.
struct Probe : TObject {
    // Holds a reference to the test's log, so in each test the log vector is declared before any
    // list and outlives every Probe.
    Probe(std::string n, std::vector<std::string>& log) : name(std::move(n)), freed(log) {}
    // The name is logged before onFree runs, so a callback sees its own name already in the log.
    ~Probe() override {
        freed.push_back(name);
        if (onFree) onFree();
    }
    std::string name;
    std::vector<std::string>& freed;
    std::function<void()> onFree;
};

// --- filling by hand and lookups
// ------------------------------------------------------------------

TEST(XList, KeysIdsAndSlots) {
    // Each Add returns the index of the new record, so the four adds give 0 to 3.
    TXList l;
    EXPECT_EQ(l.AddIdAndString(7, "sieben"), 0);
    EXPECT_EQ(l.AddKeyAndInteger("Abc", 5), 1);
    EXPECT_EQ(l.AddIdAndDouble(-3, 2.5), 2);
    EXPECT_EQ(l.AddKeyAndDate("Größe", dt(2015, 3, 7)), 3);
    EXPECT_EQ(l.Count(), 4);

    // Id 7 is stored with the key "7", so a key lookup reaches the record added by id.
    EXPECT_EQ(l.GetString1ByKey("7"), "sieben");
    EXPECT_EQ(l.GetIdByIndex(0), 7);
    EXPECT_EQ(l.GetInteger1ByKey("ABC"), 5);  // keys ignore case
    EXPECT_EQ(l.GetInteger1ByKey("abc"), 5);
    EXPECT_EQ(l.GetDouble1ById(-3), 2.5);
    EXPECT_EQ(l.GetDate1ByKey("GRÖßE"), dt(2015, 3, 7));  // beyond ASCII too
    EXPECT_EQ(l.GetKeyByIndex(3), "Größe");               // the key is kept as given
    // A key that is not a number reads as id 0.
    EXPECT_EQ(l.GetIdByIndex(1), 0);                      // not a number
    EXPECT_TRUE(l.IdExists(7));
    EXPECT_TRUE(l.KeyExists("abc"));
    EXPECT_FALSE(l.KeyExists("ab"));
    EXPECT_EQ(l.GetIndexById(-3), 2);
    EXPECT_EQ(l.GetIndexByKey("nix"), -1);

    // Each add fills one slot; the others stay empty.
    EXPECT_EQ(l.GetString1ById(-3), "");
    EXPECT_EQ(l.GetInteger1ById(7), 0);
    EXPECT_EQ(l.GetObjectById(7), nullptr);

    // The three addressings reach the same record.
    l.SetString2ForId(7, "s2");
    l.SetInteger2ForKey("aBc", 9);
    l.SetDouble4ByIndex(2, 4.25);
    l.SetDate2ForKey("größe", dt(2020, 1, 2, 3, 4, 5));
    l.SetDouble3ForId(7, 1E38);
    EXPECT_EQ(l.GetString2ByIndex(0), "s2");
    EXPECT_EQ(l.GetInteger2ByIndex(1), 9);
    EXPECT_EQ(l.GetDouble4ById(-3), 4.25);
    EXPECT_EQ(l.GetDate2ByIndex(3), dt(2020, 1, 2, 3, 4, 5));
    EXPECT_EQ(l.GetDouble3ByKey("7"), 1E38);
    // Keys are joined in list order with commas, as given and without quotes.
    EXPECT_EQ(l.GetSqlInClause(), "7,Abc,-3,Größe");
}

// Indexes -1, 1 (one past the end) and 100 must read defaults, and writes and deletes at them do
// nothing. Set calls for a missing id or key must not append a record, so Count stays 1.
TEST(XList, MissingEntriesReadEmptyAndIgnoreWrites) {
    TXList l;
    EXPECT_EQ(l.GetSqlInClause(), "");
    EXPECT_EQ(l.GetKeyByIndex(0), "");
    l.AddIdAndDouble(1, 1.0);
    for (int bad : {-1, 1, 100}) {
        EXPECT_EQ(l.GetDouble2ByIndex(bad), 0) << bad;
        EXPECT_EQ(l.GetString1ByIndex(bad), "") << bad;
        EXPECT_EQ(l.GetObjectByIndex(bad), nullptr) << bad;
        EXPECT_EQ(l.GetKeyByIndex(bad), "") << bad;
        EXPECT_EQ(l.GetIdByIndex(bad), 0) << bad;
        l.SetDate1ByIndex(bad, 5.0);
        l.Delete(bad);
    }
    l.SetString1ForId(2, "x");
    l.SetInteger1ForKey("zwei", 3);
    // An object set for a missing key is not kept anywhere.
    l.SetObjectForKey("zwei", std::make_shared<TObject>());
    EXPECT_EQ(l.Count(), 1);
    EXPECT_EQ(l.GetDate1ByIndex(0), 0);
    EXPECT_EQ(l.GetDouble1ById(1), 1.0);
    EXPECT_EQ(l.GetString1ById(2), "");
    EXPECT_EQ(l.GetInteger1ByKey("zwei"), 0);
}

TEST(XList, DuplicateKeysFindTheFirstEvenAfterDeletes) {
    TXList l;
    l.AddKeyAndString("K", "first");
    l.AddKeyAndString("x", "x");
    l.AddKeyAndString("k", "second");
    l.AddKeyAndString("K", "third");
    EXPECT_EQ(l.IndexOf("K"), 0);
    EXPECT_EQ(l.GetString1ByKey("k"), "first");
    l.SetString2ForKey("k", "set");  // writes reach the first one too
    EXPECT_EQ(l.GetString2ByIndex(0), "set");
    EXPECT_EQ(l.GetString2ByIndex(2), "");

    // After Delete(0) the lookup must move on to the next matching key, which was at index 2 and
    // is now at 1.
    l.Delete(0);
    EXPECT_EQ(l.GetString1ByKey("K"), "second");
    EXPECT_EQ(l.IndexOf("x"), 0);
    l.Delete(l.Count() - 1);  // the last "K", not the one the index holds
    // The remaining "k", added second, still sits at index 1.
    EXPECT_EQ(l.IndexOf("K"), 1);
    l.Delete(1);
    EXPECT_EQ(l.IndexOf("K"), -1);
    // With every "K" gone, the new one goes behind "x" at index 1.
    l.AddKeyAndString("K", "new");
    EXPECT_EQ(l.IndexOf("k"), 1);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.IndexOf("x"), -1);
    // After Clear, indexes start again at 0.
    EXPECT_EQ(l.AddKeyAndString("x", "again"), 0);
    EXPECT_EQ(l.GetString1ByKey("X"), "again");
}

// The hash index against a plain reading of the list, over random appends, deletes and clears;
// numbers and texts that only look like numbers are keys of their own.
TEST(XList, IndexAgreesWithALinearSearch) {
    // Case pairs, umlaut pairs and texts that only look like numbers ("07", "+7", " 7", "-0",
    // "00", values beyond int) must each stay a key of their own.
    const std::vector<std::string> keys = {
        "a",  "A",  "b",  "10", "Ä", "ä",  "xyz",        "XyZ",        "-1",         "7",
        "07", "+7", " 7", "0",  "-0", "00", "2147483647", "2147483648", "-2147483648", "-2147483649"};
    // The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit in
    // an int.
    const std::vector<int> ids = {7, 10, -1, 0, 2147483647, -2147483647 - 1};
    // A fixed seed makes every failing step repeatable.
    std::mt19937 rnd(4711);
    TXList l;
    std::vector<std::string> model;
    // Ops 0 to 5 append (60 %), 6 to 8 delete (30 %), and op 9 clears only one time in 20, so a
    // clear comes about once in 200 steps.
    for (int step = 0; step < 3000; ++step) {
        const int op = static_cast<int>(rnd() % 10);
        if (op < 6) {
            const std::string& k = keys[rnd() % keys.size()];
            ASSERT_EQ(l.AddKeyAndString(k, k), static_cast<int>(model.size()));
            model.push_back(k);
        } else if (op < 9) {
            // at runs from 0 to size, so one past the end is also tried; the list must ignore it,
            // and the model is only changed when at is in range.
            const int at = model.empty() ? 0 : static_cast<int>(rnd() % (model.size() + 1));
            l.Delete(at);
            if (at < static_cast<int>(model.size())) model.erase(model.begin() + at);
        } else if (rnd() % 20 == 0) {
            l.Clear();
            model.clear();
        }
        ASSERT_EQ(l.Count(), static_cast<int>(model.size()));
        for (const std::string& k : keys) {
            int expected = -1;
            // The expected index is the first entry equal under SameText, the same rule the list's
            // keys use.
            for (std::size_t i = 0; i < model.size() && expected < 0; ++i)
                if (SameText(model[i], k)) expected = static_cast<int>(i);
            ASSERT_EQ(l.IndexOf(k), expected) << "step " << step << " key " << k;
        }
        for (int id : ids) {
            int expected = -1;
            for (std::size_t i = 0; i < model.size() && expected < 0; ++i)
                if (model[i] == std::to_string(id)) expected = static_cast<int>(i);
            ASSERT_EQ(l.GetIndexById(id), expected) << "step " << step << " id " << id;
        }
    }
}

// Many ids, repeated and far apart, through appends, deletes anywhere and clears: the index of
// ids (which moves entries within its table when one goes) finds what a linear search finds.
// Ids close together are held by their offset, far ones hashed: a pool of each kind is tried.
TEST(XList, IdsAgreeWithALinearSearch) {
    // Near ids come from -10 to 49; far ids come from -100 to 499, plus both int extremes.
    for (const bool farIds : {false, true}) {
        std::mt19937 rnd(farIds ? 815 : 4711);
        std::vector<int> pool;
        for (int i = 0; i < 300; ++i)
            pool.push_back(farIds ? static_cast<int>(rnd() % 600) - 100
                                  : static_cast<int>(rnd() % 60) - 10);
        if (farIds) {
            pool.push_back(2147483647);
            pool.push_back(-2147483647 - 1);
        }
        TXList l;
        std::vector<int> model;
        for (int step = 0; step < 4000; ++step) {
            // Per 100 draws: 60 appends, 39 deletes, 1 clear.
            const int op = static_cast<int>(rnd() % 100);
            if (op < 60) {
                const int id = pool[rnd() % pool.size()];
                ASSERT_EQ(l.AddIdAndObject(id, nullptr), static_cast<int>(model.size()));
                model.push_back(id);
            } else if (op < 99) {
                // Deletes stay in range when the list has entries; on an empty list Delete(0) must
                // do nothing.
                const int at = model.empty() ? 0 : static_cast<int>(rnd() % model.size());
                l.Delete(at);
                if (!model.empty()) model.erase(model.begin() + at);
            } else {
                l.Clear();
                model.clear();
            }
            // The full check over the pool runs on every 50th step and on each of the last 100
            // steps.
            if (step % 50 != 0 && step < 3900) continue;
            ASSERT_EQ(l.Count(), static_cast<int>(model.size()));
            for (int id : pool) {
                const auto hit = std::find(model.begin(), model.end(), id);
                const int expected =
                    hit == model.end() ? -1 : static_cast<int>(hit - model.begin());
                ASSERT_EQ(l.GetIndexById(id), expected) << "step " << step << " id " << id;
                // Each id must also be found by its decimal text used as a key.
                ASSERT_EQ(l.IndexOf(std::to_string(id)), expected)
                    << "step " << step << " id " << id;
            }
        }
    }
}

// Used as a map from ids to rows: the index stays right through appends, lookups between them
// and deletes from the middle (its speed is measured by bench_foundation).
TEST(XList, ManyRowsKeepTheirIndexThroughChanges) {
    // Ids 1 to n are appended in order, so id k sits at index k - 1.
    const int n = 200000;
    TXList l;
    for (int id = 1; id <= n; ++id) {
        l.AddIdAndInteger(id, id * 2);
        ASSERT_EQ(l.GetInteger1ById(id), id * 2);  // a lookup after every append
    }
    for (int id = n; id >= 1; id -= 7) ASSERT_EQ(l.GetIndexById(id), id - 1);
    for (int i = 1; i <= 20; ++i) {  // deletes from the middle, each followed by lookups
        // Each delete removes index 100000. After i deletes, ids 100001 to 100000 + i are gone, so
        // id 100001 + i sits at 100000 and id 200000 at 199999 - i; for i = 1 that is 199998.
        l.Delete(n / 2);
        ASSERT_EQ(l.GetIndexById(n / 2 + 1 + i), n / 2);
        ASSERT_EQ(l.GetIndexById(n), n - 1 - i);
    }
}

// --- ownership of the objects -----------------------------------------------------------------

TEST(XList, RecordsFreeTheirObjectsOnce) {
    std::vector<std::string> freed;
    {
        TXList l;
        l.AddIdAndObject(1, std::make_shared<Probe>("eins", freed));
        // A unique_ptr is accepted as well as a shared_ptr.
        l.AddKeyAndObject("zwei", std::make_unique<Probe>("zwei", freed));
        l.AddIdAndObject(3, std::make_shared<Probe>("drei", freed));
        l.AddIdAndObject(4, std::make_shared<Probe>("vier", freed));
        EXPECT_EQ(static_cast<Probe*>(l.GetObjectByKey("ZWEI"))->name, "zwei");

        // The record held the only share of "eins", so deleting it frees the object at once.
        l.Delete(0);
        EXPECT_EQ(freed, std::vector<std::string>{"eins"});
        l.SetObjectForId(3, std::make_shared<Probe>("drei-neu", freed));  // replaced: old freed
        EXPECT_EQ(freed, (std::vector<std::string>{"eins", "drei"}));
        // The key "4" reaches the record added with id 4, and setting null frees its object.
        l.SetObjectForKey("4", nullptr);
        EXPECT_EQ(freed.back(), "vier");
        // Clear frees the remaining "zwei" and "drei-neu", making five in all.
        l.Clear();
        EXPECT_EQ(freed.size(), 5u);
        l.AddIdAndObject(5, std::make_shared<Probe>("fünf", freed));
    }
    // "fünf" is freed when the list goes out of scope.
    EXPECT_EQ(freed,
              (std::vector<std::string>{"eins", "drei", "vier", "zwei", "drei-neu", "fünf"}));
}

// One object referred to by several records (of one list or of two): freeing or replacing one
// record must leave the object intact for the others, and it is freed once, with the last.
TEST(XList, SharedObjectsLiveUntilTheLastRecordGoes) {
    std::vector<std::string> freed;
    auto inner = std::make_unique<TXList>();
    inner->AddIdAndObject(1, std::make_shared<Probe>("row", freed));
    TXList outer;
    auto other = std::make_unique<TXList>();
    // outer now owns the inner list; innerList stays valid only while some record still shares it.
    outer.AddKeyAndObject("a", std::move(inner));
    auto* innerList = static_cast<TXList*>(outer.GetObjectByKey("a"));
    // The plain pointer gives a share: as the same record twice, in a second record, in a
    // second list, and put back into its own slot.
    outer.AddKeyAndObject("b", innerList->weak_from_this().lock());
    other->AddIdAndObject(9, outer.GetObjectByIndex(0)->weak_from_this().lock());
    // Putting an object back into its own slot must not free it, because the new share keeps it
    // alive.
    outer.SetObjectByIndex(0, outer.GetObjectByIndex(0)->weak_from_this().lock());
    EXPECT_TRUE(freed.empty());

    // After these two steps only record 9 of other still shares the inner list.
    outer.Delete(0);
    outer.SetObjectForKey("b", nullptr);
    EXPECT_TRUE(freed.empty());
    auto* still = static_cast<TXList*>(other->GetObjectById(9));
    ASSERT_EQ(still, innerList);
    EXPECT_EQ(static_cast<Probe*>(still->GetObjectById(1))->name, "row");

    // A row shared by two lists survives the list that held it first.
    other->AddIdAndObject(10, still->GetObjectById(1)->weak_from_this().lock());
    // Removing record 9 frees the inner list, but the Probe survives through record 10.
    other->Delete(0);
    EXPECT_TRUE(freed.empty());
    EXPECT_EQ(static_cast<Probe*>(other->GetObjectById(10))->name, "row");
    // Destroying other drops the last share, so "row" is freed exactly once.
    other.reset();
    EXPECT_EQ(freed, std::vector<std::string>{"row"});
}

// Freeing an object may run code that reads the list; it must see the list without the record.
TEST(XList, ObjectsAreFreedAfterTheListIsConsistent) {
    std::vector<std::string> freed;
    TXList l;
    std::vector<int> seen;
    auto watch = [&](const std::string& name) {
        auto p = std::make_shared<Probe>(name, freed);
        // Each free records Count * 100 + IndexOf("z") + 1: 201 means two entries with "z" at 0,
        // and 0 means an empty list without "z".
        p->onFree = [&] { seen.push_back(l.Count() * 100 + l.IndexOf("z") + 1); };
        return p;
    };
    l.AddKeyAndObject("a", watch("a"));
    l.AddKeyAndString("z", "");
    l.AddKeyAndObject("c", watch("c"));
    l.Delete(0);                      // seen: 2 entries, "z" at 0
    l.SetObjectForKey("c", nullptr);  // 2 entries, "z" at 0
    // This Probe is freed by Clear, when the list is already empty, so it records 0.
    l.SetObjectForKey("z", watch("z"));
    l.Clear();  // empty
    EXPECT_EQ(seen, (std::vector<int>{201, 201, 0}));
}

// --- database fills
// -------------------------------------------------------------------------------

class XListDatabase : public ::testing::Test, public testsupport::DbFixture {
protected:
    // EINHEIT holds ids 30, 10, 20, 10 with LIX_Lfd 3, 1, 2, 4, so list order differs from row
    // order; apostrophes in a text and in a list name exercise quoting.
    void SetUp() override {
        exec(
            "CREATE TABLE LIX_Listen (LIX_ID INTEGER NOT NULL PRIMARY KEY, "
            "LIX_LIV_Kuerzel TEXT(20), LIX_LIS_ID INTEGER, LIX_LIS_Kurzbeschreibung TEXT(50), "
            "LIX_LIS_Wert TEXT(50), LIX_Lfd INTEGER)");
        struct Row {
            int id;
            const char* list;
            int lisId;
            const char* text;
            const char* wert;
            int lfd;
        } rows[] = {
            {1, "EINHEIT", 30, "Meter", "m", 3}, {2, "EINHEIT", 10, "Stück", "St", 1},
            {3, "FARBE", 10, "Rot", "r", 1},     {4, "EINHEIT", 20, "Kilo'gramm", "kg", 2},
            {5, "O'Neil", 5, "quote", "q", 1},   {6, "EINHEIT", 10, "Stück doppelt", "St2", 4},
        };
        // The literals come from sqx->vS and sqx->vI; the rows with an apostrophe insert only
        // because vS quotes them.
        for (const Row& r : rows)
            exec(
                "INSERT INTO LIX_Listen (LIX_ID,LIX_LIV_Kuerzel,LIX_LIS_ID,"
                "LIX_LIS_Kurzbeschreibung,LIX_LIS_Wert,LIX_Lfd) VALUES (" +
                sqx->vI(r.id) + "," + sqx->vS(r.list) + "," + sqx->vI(r.lisId) + "," +
                sqx->vS(r.text) + "," + sqx->vS(r.wert) + "," + sqx->vI(r.lfd) + ")");
    }
};

TEST_F(XListDatabase, FillFromValueList) {
    // The lower-case name still finds the EINHEIT rows, in LIX_Lfd order: 10, 20, 30, 10.
    auto l = TXList::CreateFromLix(sqx, "einheit");
    ASSERT_EQ(l->Count(), 4);
    EXPECT_EQ(l->GetSqlInClause(), "10,20,30,10");
    // String1 holds LIX_LIS_Kurzbeschreibung and String2 holds LIX_LIS_Wert.
    EXPECT_EQ(l->GetString1ById(20), "Kilo'gramm");
    EXPECT_EQ(l->GetString2ById(20), "kg");
    EXPECT_EQ(l->GetString1ById(10), "Stück");  // a repeated id finds the first ...
    EXPECT_EQ(l->GetString2ById(10), "St");     // ... whose value the second leaves alone
    EXPECT_EQ(l->GetString1ByIndex(3), "Stück doppelt");
    EXPECT_EQ(l->GetString2ByIndex(3), "St2");

    // A name containing an apostrophe works, and a name shaped like an SQL condition matches
    // nothing.
    EXPECT_EQ(TXList::CreateFromLix(sqx, "O'Neil")->GetString2ById(5), "q");
    EXPECT_EQ(TXList::CreateFromLix(sqx, "' OR ''='")->Count(), 0);
    EXPECT_EQ(TXList::CreateFromLix(sqx, "LEER")->Count(), 0);
    // A null sqx, or a table that is gone, gives an empty list instead of an error.
    EXPECT_EQ(TXList::CreateFromLix(nullptr, "EINHEIT")->Count(), 0);

    exec("DROP TABLE LIX_Listen");
    EXPECT_EQ(TXList::CreateFromLix(sqx, "EINHEIT")->Count(), 0);
}

TEST_F(XListDatabase, FillFromQuery) {
    // Column names are found regardless of case. ORDER BY LIX_ID gives ids 30, 10, 10, 20, 5, 10,
    // so index 3 holds 20.
    auto l = TXList::CreateFromSqx(
        sqx, "SELECT LIX_LIS_ID,LIX_LIS_Kurzbeschreibung FROM LIX_Listen ORDER BY LIX_ID",
        "LIX_LIS_ID", "lix_lis_kurzbeschreibung");
    ASSERT_EQ(l->Count(), 6);
    EXPECT_EQ(l->GetKeyByIndex(0), "30");
    EXPECT_EQ(l->GetIdByIndex(3), 20);
    EXPECT_EQ(l->GetString1ById(5), "quote");
    // The key "10" finds the first of the three rows with id 10.
    EXPECT_EQ(l->GetString1ByKey("10"), "Stück");

    // A query that fails gives an empty list.
    EXPECT_EQ(TXList::CreateFromSqx(sqx, "SELECT * FROM Fehlt", "A", "B")->Count(), 0);
    EXPECT_EQ(TXList::CreateFromSqx(nullptr, "SELECT 1", "A", "B")->Count(), 0);
}

// --- the list file
// --------------------------------------------------------------------------------

class XListFile : public ::testing::Test {
protected:
    // Undoes makeDeveloperMachine so later tests see an ordinary machine.
    void TearDown() override {
        unsetenv("W260_DEVELOPER_MACHINES");
        os::setComputerNameOverride(std::nullopt);
    }
    // Export writes only on a machine whose name is listed in W260_DEVELOPER_MACHINES, so both the
    // name and the list are set here.
    void makeDeveloperMachine() {
        os::setComputerNameOverride("PLAN01");
        setenv("W260_DEVELOPER_MACHINES", "PLAN01", 1);
    }
    TempDir tmp;
};

TEST_F(XListFile, ReadsTheRecordLines) {
    // Lines end in CRLF. R1 uses a decimal comma and R2 a point, dates are yyyymmddhhmmss, and
    // empty fields read as 0 or "". The last line repeats id 1.
    const std::string file = tmp.write("liste.csv",
                                       "KEY;S1;S2;I1;I2;R1;R2;R3;R4;D1;D2;\r\n"
                                       "1;a;b;2;3;1,5;2.5;;;20150307120000;;\r\n"
                                       " zwei ; x y ;;-4;;;;;7;;20200102030405;\r\n"
                                       "1;doppelt;;;;;;;;;;\r\n");
    auto l = TXList::CreateFromCsv(file);
    // Three records are read; the line that repeats id 1 is kept, but id lookups find the first.
    ASSERT_EQ(l->Count(), 3);
    EXPECT_EQ(l->GetString1ById(1), "a");
    EXPECT_EQ(l->GetString2ById(1), "b");
    EXPECT_EQ(l->GetInteger1ById(1), 2);
    EXPECT_EQ(l->GetInteger2ById(1), 3);
    EXPECT_EQ(l->GetDouble1ById(1), 1.5);
    EXPECT_EQ(l->GetDouble2ById(1), 2.5);
    EXPECT_EQ(l->GetDouble3ById(1), 0);
    EXPECT_EQ(l->GetDouble4ById(1), 0);
    EXPECT_EQ(l->GetDate1ById(1), dt(2015, 3, 7, 12));
    EXPECT_EQ(l->GetDate2ById(1), 0);
    EXPECT_EQ(l->GetKeyByIndex(1), "zwei");  // fields are trimmed
    EXPECT_EQ(l->GetString1ByKey("ZWEI"), "x y");
    EXPECT_EQ(l->GetInteger1ByKey("zwei"), -4);
    EXPECT_EQ(l->GetDouble4ByKey("zwei"), 7);
    EXPECT_EQ(l->GetDate2ByKey("zwei"), dt(2020, 1, 2, 3, 4, 5));
    EXPECT_EQ(l->GetIndexById(1), 0);
}

TEST_F(XListFile, OtherHeadersAndMissingFilesGiveEmptyLists) {
    // The header must match exactly in case, column count (including the trailing semicolon) and
    // order; an empty header is rejected too.
    const char* const headers[] = {
        "key;s1;s2;i1;i2;r1;r2;r3;r4;d1;d2;",  // lower case
        "KEY;S1;S2;I1;I2;R1;R2;R3;R4;D1;",     // one short
        "KEY;S1;S2;I2;I1;R1;R2;R3;R4;D1;D2;",  // order
        "",
    };
    for (const char* h : headers) {
        const std::string file = tmp.write("h.csv", std::string(h) + "\r\n1;a;;;;;;;;;;\r\n");
        EXPECT_EQ(TXList::CreateFromCsv(file)->Count(), 0) << h;
    }
    EXPECT_EQ(TXList::CreateFromCsv(tmp.path() + "fehlt.csv")->Count(), 0);
    // A folder in place of a file also gives an empty list.
    EXPECT_EQ(TXList::CreateFromCsv(tmp.path())->Count(), 0);  // a folder
}

TEST_F(XListFile, ReadsEveryTextEncoding) {
    // The same content in UTF-8, UTF-8 with BOM, cp1252 and UTF-16LE with BOM must all read back
    // as UTF-8 text.
    const std::string lines =
        "KEY;S1;S2;I1;I2;R1;R2;R3;R4;D1;D2;\n"
        "Ä;Größe;€;;;;;;;;;\n";
    // Builds UTF-16LE behind its BOM by putting a zero byte after each ASCII byte.
    std::string utf16 = "\xFF\xFE";
    for (unsigned char c : std::string("KEY;S1;S2;I1;I2;R1;R2;R3;R4;D1;D2;\r\nK;x;;;;;;;;;;\r\n"))
        utf16 += {static_cast<char>(c), '\0'};
    const struct {
        const char* name;
        std::string bytes;
        std::string key, s1, s2;
    } cases[] = {
        {"utf8", lines, "Ä", "Größe", "€"},
        {"utf8-bom", "\xEF\xBB\xBF" + lines, "Ä", "Größe", "€"},
        {"cp1252",
         "KEY;S1;S2;I1;I2;R1;R2;R3;R4;D1;D2;\r\n\xC4;Gr\xF6\xDF"
         "e;\x80;;;;;;;;;\r\n",
         "Ä", "Größe", "€"},
        {"utf16le-bom", utf16, "K", "x", ""},
    };
    for (const auto& c : cases) {
        auto l = TXList::CreateFromCsv(tmp.write(std::string(c.name) + ".csv", c.bytes));
        ASSERT_EQ(l->Count(), 1) << c.name;
        EXPECT_EQ(l->GetKeyByIndex(0), c.key) << c.name;
        // "ä" must find the key "Ä", since case is ignored beyond ASCII; the UTF-16 case has the
        // key "K" and expects "".
        EXPECT_EQ(l->GetString1ByKey("ä"), c.key == "Ä" ? c.s1 : "") << c.name;
        EXPECT_EQ(l->GetString1ByIndex(0), c.s1) << c.name;
        EXPECT_EQ(l->GetString2ByIndex(0), c.s2) << c.name;
    }
}

TEST_F(XListFile, ExportWritesTheFileAndReadsBack) {
    TXList l;
    l.AddIdAndString(1, "Größe");
    l.SetString2ByIndex(0, "zwei Wörter");
    l.SetInteger1ByIndex(0, -12);
    l.SetInteger2ByIndex(0, 7);
    l.SetDouble1ByIndex(0, 1.5);
    l.SetDouble2ByIndex(0, -0.001);
    l.SetDouble3ByIndex(0, 1E38);
    l.SetDouble4ByIndex(0, 123456789.25);
    l.SetDate1ByIndex(0, dt(2015, 3, 7, 12));
    l.AddKeyAndDouble("K", 0);
    const std::string file = tmp.path() + "export.csv";

    // The empty return alone can't tell skipping from success, so the file's content is checked as
    // well.
    EXPECT_EQ(l.ExportAsCsv(file), "");  // not a makers' machine: nothing written
    EXPECT_EQ(testsupport::readFile(file), "");

    makeDeveloperMachine();
    ASSERT_EQ(l.ExportAsCsv(file), "");
    // The file is written in cp1252 (ö as F6, ß as DF) with decimal commas and 1E38 as written. An
    // unset date is left empty, while zero numbers are written as "0".
    EXPECT_EQ(testsupport::readFile(file),
              "KEY;S1;S2;I1;I2;R1;R2;R3;R4;D1;D2;\r\n"
              "1;Gr\xF6\xDF"
              "e;zwei W\xF6rter;-12;7;1,5;-0,001;1E38;123456789,25;20150307120000;;\r\n"
              "K;;;0;0;0;0;0;0;;;\r\n");

    // Reading back restores the UTF-8 texts and every value, including the 0 date.
    auto back = TXList::CreateFromCsv(file);
    ASSERT_EQ(back->Count(), 2);
    EXPECT_EQ(back->GetString1ById(1), "Größe");
    EXPECT_EQ(back->GetString2ById(1), "zwei Wörter");
    EXPECT_EQ(back->GetInteger1ById(1), -12);
    EXPECT_EQ(back->GetInteger2ById(1), 7);
    EXPECT_EQ(back->GetDouble1ById(1), 1.5);
    EXPECT_EQ(back->GetDouble2ById(1), -0.001);
    EXPECT_EQ(back->GetDouble3ById(1), 1E38);
    EXPECT_EQ(back->GetDouble4ById(1), 123456789.25);
    EXPECT_EQ(back->GetDate1ById(1), dt(2015, 3, 7, 12));
    EXPECT_EQ(back->GetDate2ById(1), 0);
    EXPECT_EQ(back->GetKeyByIndex(1), "K");

    // A path under a missing folder returns a non-empty error text.
    EXPECT_NE(l.ExportAsCsv(tmp.path() + "kein/Ordner.csv"), "");
}

}  // namespace
}  // namespace vq
