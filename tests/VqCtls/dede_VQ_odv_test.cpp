/*
 * Tests the table-record framework through a probe table that has one column of every kind (INT,
 * STR, MEM, FLT, DAT, CHK) and one of every role: key, permanent ID, running number, correction
 * stamp and correcting user. The class-side tests need no database; they cover column lookup by
 * name and number, typed access, control-name binding, cloning and comparing. The fixture tests
 * create PRB_Probe in the test database and run insert, update, raw statements, list loading and
 * row comparison, reading each result back through row(). Errors shown to the user are collected
 * as lines in boxes, so each test can check that exactly one, or no, message appeared.
 */
#include "dede_VQ_odv.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cmod_date.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "db_fixture.h"
#include "recorders.h"

namespace vq {
namespace {

// A table class with one column of every type and every role, built the way the planning
// tables are.
class TVQRecord_Probe : public TVQTableRecord<TVQRecord_Probe> {
public:
    // Defined after TVQList_Probe, because the record class is built from the list class, which
    // holds the column table.
    static const TVQRecordClass& Class();
    // The tests rely on this order matching the column table in TVQList_Probe::Class: column
    // number 4 is m_sPRB_Text both here and there.
    static const Fields& FieldTable() {
        static const Fields fields = {
            &TVQRecord_Probe::m_iPRB_ID,        &TVQRecord_Probe::m_sPRB_ID_Perm,
            &TVQRecord_Probe::m_iPRB_Lfd,       &TVQRecord_Probe::m_sPRB_Text,
            &TVQRecord_Probe::m_sPRB_Memo,      &TVQRecord_Probe::m_rPRB_Zahl,
            &TVQRecord_Probe::m_dPRB_Datum,     &TVQRecord_Probe::m_bPRB_Ja,
            &TVQRecord_Probe::m_dPRB_Standkorr, &TVQRecord_Probe::m_sPRB_KrzKorr,
        };
        return fields;
    }

    int m_iPRB_ID = 0;
    std::string m_sPRB_ID_Perm;
    int m_iPRB_Lfd = 0;
    std::string m_sPRB_Text;
    std::string m_sPRB_Memo;
    double m_rPRB_Zahl = 0;
    TDateTime m_dPRB_Datum = 0;
    bool m_bPRB_Ja = false;
    // The stamp and the user are left empty by probe() and filled by InsertIntoTable and
    // UpdateTable, as the database tests show.
    TDateTime m_dPRB_Standkorr = 0;
    std::string m_sPRB_KrzKorr;
};

class TVQList_Probe : public TVQList {
public:
    // CreateList appends the WHERE and ORDER BY parts to this base select, separated by CR LF, as
    // the SQL() checks show.
    explicit TVQList_Probe(const std::string& dbTyp) : TVQList(dbTyp) {
        m_sSelect = "SELECT * FROM PRB_Probe";
    }
    static const TVQListClass& Class() {
        // Each column gives its name, kind code and size text. The STR sizes cut texts on insert:
        // PRB_Text to 10 characters and PRB_KrzKorr to 20. The lambda lets the class create a list
        // for any database type name.
        static const TVQListClass cls("PRB_PROBE",
                                      {{"PRB_ID", "INT", "0"},
                                       {"PRB_ID_Perm", "STR", "50"},
                                       {"PRB_Lfd", "INT", "0"},
                                       {"PRB_Text", "STR", "10"},
                                       {"PRB_Memo", "MEM", "0"},
                                       {"PRB_Zahl", "FLT", "0"},
                                       {"PRB_Datum", "DAT", "0"},
                                       {"PRB_Ja", "CHK", "0"},
                                       {"PRB_Standkorr", "DAT", "0"},
                                       {"PRB_KrzKorr", "STR", "20"}},
                                      [](const std::string& t) -> std::unique_ptr<TVQList> {
                                          return std::make_unique<TVQList_Probe>(t);
                                      });
        return cls;
    }
    const TVQListClass& ClassType() const override { return Class(); }
    std::string CreateList(TSQX& oSQX, const std::string& w, const std::string& o,
                           bool bNurSQL) override {
        // LoadRecords uses the record class to create one probe record per result row.
        return LoadRecords(oSQX, w, o, bNurSQL, TVQRecord_Probe::Class());
    }
};

const TVQRecordClass& TVQRecord_Probe::Class() {
    // The static is built on first use and links the record class to its list class; ListClass()
    // returns that same object.
    static const TVQRecordClass cls(TVQList_Probe::Class(), []() -> std::unique_ptr<TVQRecord> {
        return std::make_unique<TVQRecord_Probe>();
    });
    return cls;
}

// The DDL uses the access dialect's type names, matching the ADOMDB type names checked in the SQL
// provider test.
const char* const kProbeTable =
    "CREATE TABLE PRB_Probe (PRB_ID INTEGER NOT NULL PRIMARY KEY, PRB_ID_Perm TEXT(50), "
    "PRB_Lfd INTEGER, PRB_Text TEXT(10), PRB_Memo LONGTEXT, PRB_Zahl DOUBLE, "
    "PRB_Datum DATETIME, PRB_Ja BIT, PRB_Standkorr DATETIME, PRB_KrzKorr TEXT(20))";

// The result of TryEncodeDateTime is ignored; out is preset to 0 so the helper always returns a
// defined value.
TDateTime dt(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    TDateTime out = 0;
    TryEncodeDateTime(DateParts{y, m, d, h, n, s, 0}, out);
    return out;
}

// Every ordinary column is set. The key, the permanent ID, the stamp and the user stay at their
// defaults so that the insert can fill them. The running number 42 only survives when bNoAutoLfd
// is set.
std::unique_ptr<TVQRecord_Probe> probe(const std::string& text) {
    auto r = std::make_unique<TVQRecord_Probe>();
    r->m_sPRB_Text = text;
    r->m_sPRB_Memo = "Notiz 'eins'";
    r->m_rPRB_Zahl = 2.5;
    r->m_dPRB_Datum = dt(2015, 3, 7, 14, 5, 9);
    r->m_bPRB_Ja = true;
    r->m_iPRB_Lfd = 42;
    return r;
}

// --- class side -------------------------------------------------------------------------------

TEST(TVQTableClassTest, BaseClassesHaveNoColumns) {
    // Both base classes answer as a class with no table: empty name, zero columns, index 0 for any
    // name, and null name and type lists.
    for (const TVQTableClass* cls : {static_cast<const TVQTableClass*>(&TVQRecord::Class()),
                                     static_cast<const TVQTableClass*>(&TVQList::Class())}) {
        EXPECT_EQ(cls->ClassGetObjectName(), "");
        EXPECT_EQ(cls->ClassGetVarCount(), 0);
        EXPECT_EQ(cls->ClassGetVarIndex("X"), 0);
        EXPECT_EQ(cls->ClassGetNamByNr(1), "");
        EXPECT_EQ(cls->ClassGetSLNam(), nullptr);  // no list, not an empty one
        EXPECT_EQ(cls->ClassGetSLTyp(), nullptr);
        EXPECT_EQ(cls->ClassGetMemVars(), "");
    }
    // A plain record binds no control and reads 0 for any column, yet IsTrue answers true.
    TVQRecord base;
    EXPECT_TRUE(base.IsTrue());
    EXPECT_EQ(base.GetVarWertI(1), 0);
    EXPECT_EQ(base.GetVarIndexMask("vqm_EDT_X"), 0);
    TVQList list("ADOMDB");
    EXPECT_EQ(list.GetTitle(), "");
    EXPECT_EQ(list.Select(), "");
}

TEST(TVQTableClassTest, ColumnTableAnsweredAlikeByRecordListAndObject) {
    TVQRecord_Probe rec;
    TVQList_Probe list("ADOMDB");
    EXPECT_EQ(rec.ClassGetObjectName(), "PRB_PROBE");
    EXPECT_EQ(TVQRecord_Probe::Class().ClassGetObjectName(), "PRB_PROBE");
    EXPECT_EQ(list.ClassGetVarCount(), 10);
    EXPECT_EQ(rec.GetVarCount(), 10);
    // Names come back upper case. Sizes are parsed from the size text, so column 5 (MEM, size "0")
    // gives 0.
    EXPECT_EQ(rec.GetVarName(2), "PRB_ID_PERM");  // upper case
    EXPECT_EQ(rec.GetVarType(7), "DAT");
    EXPECT_EQ(rec.GetVarSize(4), 10);
    EXPECT_EQ(rec.GetVarSize(5), 0);
    // Column numbers start at 1, so 0, 11 and -1 all lie outside the ten columns.
    for (int outside : {0, 11, -1}) {
        EXPECT_EQ(rec.ClassGetNamByNr(outside), "");
        EXPECT_EQ(rec.ClassGetTypByNr(outside), "");
        EXPECT_EQ(rec.ClassGetSizByNr(outside), "");
    }
    // Names are matched without regard to case and surrounding blanks.
    EXPECT_EQ(rec.GetVarIndex(" prb_text "), 4);
    EXPECT_EQ(list.ClassGetVarIndex("PRB_KRZKORR"), 10);
    EXPECT_EQ(rec.GetVarIndex("PRB_Nichts"), 0);
    EXPECT_EQ(rec.GetVarIndex(""), 0);
    auto names = rec.ClassGetSLNam();
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->size(), 10u);
    EXPECT_EQ(names->at(9), "PRB_KRZKORR");
    EXPECT_EQ(rec.ClassGetSLSiz()->at(3), "10");
    // Each entry is NAME,code. The codes are I, S plus the size, M, R, D and B for INT, STR, MEM,
    // FLT, DAT and CHK, and every entry ends with a semicolon.
    EXPECT_EQ(rec.ClassGetMemVars(),
              "PRB_ID,I;PRB_ID_PERM,S50;PRB_LFD,I;PRB_TEXT,S10;PRB_MEMO,M;PRB_ZAHL,R;"
              "PRB_DATUM,D;PRB_JA,B;PRB_STANDKORR,D;PRB_KRZKORR,S20;");
    // A record made through the class reference is of the table's class.
    auto made = TVQRecord_Probe::Class().Create();
    EXPECT_NE(dynamic_cast<TVQRecord_Probe*>(made.get()), nullptr);
    EXPECT_EQ(&TVQRecord_Probe::Class().ListClass(), &TVQList_Probe::Class());
    EXPECT_NE(dynamic_cast<TVQList_Probe*>(TVQList_Probe::Class().Create("ADOMDB").get()), nullptr);
}

TEST(TVQRecordTest, TypedAccessKeepsToTheColumnKind) {
    TVQRecord_Probe r;
    // Each setter only writes when the column at that number has the matching kind; the memo is
    // accepted as a string column.
    r.SetVarWertI(1, 7);
    r.SetVarWertS(4, "Heizung");
    r.SetVarWertS(5, "Memo");
    r.SetVarWertR(6, 1.5);
    r.SetVarWertD(7, 40000.25);
    r.SetVarWertB(8, true);
    EXPECT_EQ(r.m_iPRB_ID, 7);
    EXPECT_EQ(r.GetVarWertS(4), "Heizung");
    EXPECT_EQ(r.GetVarWertS(5), "Memo");  // the memo counts as text
    EXPECT_EQ(r.GetVarWertR(6), 1.5);
    EXPECT_EQ(r.GetVarWertD(7), 40000.25);
    EXPECT_TRUE(r.GetVarWertB(8));

    // Another kind or a number outside the table reads neutral and writes nothing.
    EXPECT_EQ(r.GetVarWertI(4), 0);
    EXPECT_EQ(r.GetVarWertS(1), "");
    EXPECT_EQ(r.GetVarWertR(7), 0);  // a date is no real ...
    EXPECT_EQ(r.GetVarWertD(6), 0);  // ... and a real no date
    EXPECT_FALSE(r.GetVarWertB(1));
    EXPECT_EQ(r.GetVarWertI(11), 0);
    EXPECT_EQ(r.GetVarWertI(0), 0);
    // These writes name the wrong kind or a number outside the table, so the checks below find
    // every field unchanged.
    r.SetVarWertI(4, 5);
    r.SetVarWertI(11, 5);
    r.SetVarWertR(7, 1.0);
    r.SetVarWertD(6, 1.0);
    r.SetVarWertS(1, "x");
    EXPECT_EQ(r.m_sPRB_Text, "Heizung");
    EXPECT_EQ(r.m_dPRB_Datum, 40000.25);
    EXPECT_EQ(r.m_rPRB_Zahl, 1.5);
    EXPECT_EQ(r.m_iPRB_ID, 7);
}

// A name binds when it starts with vqm_ in any case, then a known tag such as EDT, EDC or CHK, an
// underscore and an existing column name. Any leading character, an unknown tag, an empty or
// unknown column, or a missing underscore gives 0.
TEST(TVQRecordTest, ControlNamesBindToColumns) {
    TVQRecord_Probe r;
    struct Case {
        const char* name;
        int column;
    } cases[] = {
        {"vqm_EDT_PRB_Text", 4},   {"VQM_EDC_prb_zahl", 6},
        {"vqm_CHK_PRB_Ja", 8},     {"Button1", 0},
        {"vqm_XYZ_PRB_Text", 0},   {"VQM_EDT_", 0},
        {"vqm_EDT_PRB_Nichts", 0}, {"VQM_EDT", 0},
        {"xvqm_EDT_PRB_Text", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(r.GetVarIndexMask(c.name), c.column) << c.name;
}

TEST(TVQRecordTest, CloneAndCompareCoverEveryColumn) {
    auto a = probe("Text");
    TVQRecord_Probe b;
    // A default record differs from the filled probe, and the same comparison is false right after
    // CloneFromRecord. One changed flag, a record of another class, or null each count as changed.
    EXPECT_TRUE(b.IsChangedFromObject(a.get()));
    b.CloneFromRecord(*a);
    EXPECT_FALSE(b.IsChangedFromObject(a.get()));
    EXPECT_EQ(b.m_sPRB_Memo, a->m_sPRB_Memo);
    EXPECT_EQ(b.m_dPRB_Datum, a->m_dPRB_Datum);
    EXPECT_TRUE(b.m_bPRB_Ja);
    b.m_bPRB_Ja = false;
    EXPECT_TRUE(b.IsChangedFromObject(a.get()));
    TVQRecord other;
    EXPECT_TRUE(b.IsChangedFromObject(&other));
    EXPECT_TRUE(b.IsChangedFromObject(nullptr));
}

// --- statements -------------------------------------------------------------------------------

class TVQRecordDbTest : public ::testing::Test, public testsupport::DbFixture {
protected:
    void SetUp() override {
        // Each test starts with the probe table and a login whose user name is fixed to mm.
        ASSERT_EQ(sqx->Execute(kProbeTable), "");
        login->SetUserNameCalc(ucFixNameFromHere);
        login->SetUserNameForDbFix("mm");
    }
    // The stored row with that key.
    std::unique_ptr<TVQRecord_Probe> row(int id) {
        // The query is closed on both paths, so the shared sqx is free for the next statement. A
        // missing key answers null.
        auto r = std::make_unique<TVQRecord_Probe>();
        EXPECT_EQ(sqx->QueryOpen("SELECT * FROM PRB_Probe WHERE PRB_ID=" + std::to_string(id)), "");
        if (sqx->Eof()) {
            sqx->QueryClose();
            return nullptr;
        }
        r->FillFromDbRecord(*sqx);
        sqx->QueryClose();
        return r;
    }
    testsupport::RecordingNotifier boxes;
};

TEST_F(TVQRecordDbTest, InsertFillsTheRolesAndTheValues) {
    const TDateTime before = Now();
    auto r = probe("O'Neil");
    // The table is empty, so there is no maximum and the new key is 1.
    EXPECT_EQ(r->InsertIntoTable("PRB_Probe", *sqx, "mm", nullptr, false), 1);  // empty table
    auto stored = row(1);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->m_iPRB_Lfd, 1);  // the running number follows the key
    // The permanent ID was empty in the record and is generated by the insert.
    EXPECT_EQ(stored->m_sPRB_ID_Perm.size(), 38u);
    EXPECT_EQ(stored->m_sPRB_ID_Perm.front(), '{');
    EXPECT_EQ(stored->m_sPRB_Text, "O'Neil");
    EXPECT_EQ(stored->m_sPRB_Memo, "Notiz 'eins'");
    EXPECT_EQ(stored->m_rPRB_Zahl, 2.5);
    EXPECT_EQ(DateToStamp(stored->m_dPRB_Datum), "20150307140509");
    EXPECT_TRUE(stored->m_bPRB_Ja);
    // The stored stamp may lose fractions of a second, so the start time is floored to whole
    // seconds (14:05:09.7 becomes 14:05:09) before comparing.
    EXPECT_GE(stored->m_dPRB_Standkorr, std::floor(before * 86400) / 86400);
    EXPECT_EQ(stored->m_sPRB_KrzKorr, "mm");

    // The next key is the largest plus one; with bNoAutoLfd the record keeps its own number.
    ASSERT_EQ(sqx->Execute("INSERT INTO PRB_Probe (PRB_ID) VALUES (7)"), "");
    // The largest key is now 7, so the new key is 8. With bNoAutoLfd true, the running number
    // stays at the record's 42.
    EXPECT_EQ(r->InsertIntoTable("PRB_Probe", *sqx, "mm", nullptr, true), 8);
    EXPECT_EQ(row(8)->m_iPRB_Lfd, 42);
    // Each insert generates a fresh permanent ID.
    EXPECT_NE(row(8)->m_sPRB_ID_Perm, row(1)->m_sPRB_ID_Perm);
    EXPECT_TRUE(boxes.lines.empty());
}

TEST_F(TVQRecordDbTest, InsertCutsLongTextsToTheirColumns) {
    // A long user name (such as a computer name) and a long text fit their columns.
    const std::string user = "Ä-" + std::string(30, 'u');
    // Letters such as ö count as one character, so "Größenangabe über zehn" keeps its first ten,
    // "Größenanga". The user "Ä-" plus 30 u keeps "Ä-" plus 18 u.
    auto r = probe("Größenangabe über zehn");
    const int id = r->InsertIntoTable("PRB_Probe", *sqx, user, nullptr, false);
    ASSERT_EQ(id, 1);
    auto stored = row(id);
    EXPECT_EQ(stored->m_sPRB_Text, "Größenanga");
    EXPECT_EQ(StrLength(stored->m_sPRB_KrzKorr), 20);
    EXPECT_EQ(stored->m_sPRB_KrzKorr, StrLeft(user, 20));
    // The memo has no size and is not cut.
    r->m_sPRB_Memo = std::string(5000, 'm');
    ASSERT_EQ(r->InsertIntoTable("PRB_Probe", *sqx, user, nullptr, false), 2);
    EXPECT_EQ(row(2)->m_sPRB_Memo.size(), 5000u);
}

TEST_F(TVQRecordDbTest, InsertLeavesOutExcludedColumns) {
    auto r = probe("Text");
    // Excluded names match regardless of case, and their columns stay NULL in the stored row.
    const TStringList exclude = {"PRB_MEMO", "prb_zahl"};
    ASSERT_EQ(r->InsertIntoTable("PRB_Probe", *sqx, "mm", &exclude, false), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM PRB_Probe WHERE PRB_Memo IS NULL AND PRB_Zahl IS NULL"),
              "1");
    EXPECT_EQ(row(1)->m_sPRB_Text, "Text");
}

TEST_F(TVQRecordDbTest, FailedMaximumGivesNoKeyAndWritesNothing) {
    // The key column name comes from the table prefix: PRX_Fehlt gives max(PRX_ID). When that
    // query fails the insert answers 0 rather than falling back to key 1, and one message starting
    // with the failed statement is shown.
    auto r = probe("Text");
    // No such table: the maximum cannot be read, so no key 1 may be used.
    EXPECT_EQ(r->InsertIntoTable("PRX_Fehlt", *sqx, "mm", nullptr, false), 0);
    ASSERT_EQ(boxes.lines.size(), 1u);
    EXPECT_EQ(boxes.lines[0].rfind(
                  "W||SQL-Fehler(\"SELECT max(PRX_ID) AS maxy FROM PRX_Fehlt\"):\r\n", 0),
              0u)
        << boxes.lines[0];
    // A key column that does not exist: the query fails as well.
    ASSERT_EQ(sqx->Execute("CREATE TABLE PRY_Ohne (PRY_Nr INTEGER)"), "");
    // PRY_Ohne has no PRY_ID, so the maximum query fails and no row is written.
    EXPECT_EQ(r->InsertIntoTable("PRY_Ohne", *sqx, "mm", nullptr, false), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM PRY_Ohne"), "0");
}

TEST_F(TVQRecordDbTest, FailedInsertIsShownAndAnswersZero) {
    auto r = probe("Text");
    ASSERT_EQ(sqx->Execute("CREATE TABLE PRZ_Klein (PRZ_ID INTEGER NOT NULL PRIMARY KEY)"), "");
    // The key query succeeds, but the insert names the probe columns, which PRZ_Klein lacks. The
    // statement fails, is shown once and answers 0.
    EXPECT_EQ(r->InsertIntoTable("PRZ_Klein", *sqx, "mm", nullptr, false), 0);
    ASSERT_EQ(boxes.lines.size(), 1u);
    EXPECT_NE(boxes.lines[0].find("W||SQL-Fehler(\"INSERT INTO PRZ_Klein (PRB_ID,PRB_ID_PERM,"),
              std::string::npos)
        << boxes.lines[0];
    EXPECT_NE(boxes.lines[0].find("\"):\r\n"), std::string::npos);
}

TEST_F(TVQRecordDbTest, UpdateWritesOrdinaryColumnsAndStamps) {
    auto r = probe("alt");
    ASSERT_EQ(r->InsertIntoTable("PRB_Probe", *sqx, "aa", nullptr, false), 1);
    ASSERT_EQ(sqx->Execute("UPDATE PRB_Probe SET PRB_Standkorr=#1-1-2000 00.00.00#"), "");
    r->m_iPRB_ID = 99;
    r->m_iPRB_Lfd = 99;
    r->m_sPRB_Text = "Heizung";
    r->m_rPRB_Zahl = 9.75;
    // Key, running number and stamps are never written from the list of names.
    const TStringList vars = {"PRB_ID",     "PRB_Lfd",  "PRB_Standkorr",
                              " prb_text ", "PRB_Zahl", "PRB_Nichts"};
    // Key, running number and stamp names are skipped, and so are unknown names. A listed name is
    // trimmed but keeps its spelling, as prb_text in the failing statement below shows. The stamp
    // and the user are appended afterwards.
    EXPECT_EQ(r->UpdateTable("PRB_Probe", *sqx, "mm", 1, vars), 1);
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines[0];
    auto stored = row(1);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->m_sPRB_Text, "Heizung");
    EXPECT_EQ(stored->m_rPRB_Zahl, 9.75);
    EXPECT_EQ(stored->m_iPRB_Lfd, 1);
    EXPECT_EQ(stored->m_sPRB_KrzKorr, "mm");
    EXPECT_GT(stored->m_dPRB_Standkorr, dt(2020, 1, 1));

    // With nothing to write the stamps still go in.
    EXPECT_EQ(r->UpdateTable("PRB_Probe", *sqx, std::string(25, 'z'), 1, {"PRB_ID"}), 1);
    // The 25-character user is cut to the 20 of PRB_KrzKorr, even when only stamps are written.
    EXPECT_EQ(row(1)->m_sPRB_KrzKorr, std::string(20, 'z'));

    // A failing statement is shown and answers 0.
    EXPECT_EQ(r->UpdateTable("PRB_Fehlt", *sqx, "mm", 1, vars), 0);
    // The shown statement lists the named columns first and then the stamp, which confirms the
    // order in which UpdateTable assembles them.
    ASSERT_EQ(boxes.lines.size(), 1u);
    EXPECT_EQ(boxes.lines[0].rfind("W||SQL-Fehler(\"UPDATE PRB_Fehlt SET prb_text='Heizung',"
                                   "PRB_Zahl=9.75,PRB_Standkorr=#",
                                   0),
              0u)
        << boxes.lines[0];
}

TEST_F(TVQRecordDbTest, RawStatementsWriteEveryColumnAsItIs) {
    // The raw statements write every column exactly as the record holds it: key 5, the given
    // permanent ID and user, and a zero stamp. No generated values are added.
    auto r = probe("ein langer Text");
    r->m_iPRB_ID = 5;
    r->m_sPRB_ID_Perm = "perm";
    r->m_sPRB_KrzKorr = "wer";
    // The raw insert answers 0 here, not the key as InsertIntoTable does.
    EXPECT_EQ(r->InsertIntoTableRaw("PRB_Probe", *sqx), 0);
    auto stored = row(5);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->m_sPRB_Text, "ein langer");
    EXPECT_EQ(stored->m_iPRB_Lfd, 42);
    EXPECT_EQ(stored->m_sPRB_ID_Perm, "perm");
    EXPECT_EQ(stored->m_dPRB_Standkorr, 0);

    r->m_sPRB_Text = "neu";
    r->m_iPRB_Lfd = 3;
    EXPECT_EQ(r->UpdateTableRaw("PRB_Probe", "PRB_ID", 5, *sqx), "");
    EXPECT_EQ(row(5)->m_sPRB_Text, "neu");
    EXPECT_EQ(row(5)->m_iPRB_Lfd, 3);
    // An unknown key column makes the raw update return its error text, starting with the
    // statement, instead of showing a message.
    const std::string error = r->UpdateTableRaw("PRB_Probe", "PRB_Fehlt", 5, *sqx);
    EXPECT_EQ(error.rfind("SQL-Fehler(\"UPDATE PRB_Probe SET PRB_ID=5,", 0), 0u) << error;
    EXPECT_TRUE(boxes.lines.empty());  // the raw update answers its error, it shows nothing
    TVQRecord base;
    // A plain record has no columns to write and answers a fixed error text.
    EXPECT_EQ(base.UpdateTableRaw("PRB_Probe", "PRB_ID", 5, *sqx), "Fehler beim Update des Satzes");
}

// --- list -------------------------------------------------------------------------------------

TEST_F(TVQRecordDbTest, ListLoadsOneRecordPerRow) {
    // Three inserts into the empty table give keys 1, 2 and 3 for texts a, b and c.
    for (const char* text : {"a", "b", "c"})
        ASSERT_GT(probe(text)->InsertIntoTable("PRB_Probe", *sqx, "mm", nullptr, false), 0);
    TVQList_Probe list("ADOMDB");
    // Before loading, SQL() joins the select with an empty WHERE and an empty ORDER BY.
    EXPECT_EQ(list.SQL(), "SELECT * FROM PRB_Probe \r\n \r\n");
    EXPECT_EQ(list.CreateList(*sqx, "WHERE (PRB_ID>1)", "ORDER BY PRB_ID DESC", false), "");
    EXPECT_EQ(list.SQL(), "SELECT * FROM PRB_Probe \r\nWHERE (PRB_ID>1) \r\nORDER BY PRB_ID DESC");
    EXPECT_EQ(list.Where(), "WHERE (PRB_ID>1)");
    ASSERT_EQ(list.RecordCount(), 2);
    // Keys above 1 in descending order give rows 3 and 2. Indexes start at 1, so index 1 is text
    // c, and 0 and 3 are outside.
    auto* first = dynamic_cast<TVQRecord_Probe*>(list.RecordByIndex(1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_sPRB_Text, "c");
    EXPECT_EQ(list.RecordByIndex(3), nullptr);
    EXPECT_EQ(list.RecordByIndex(0), nullptr);

    // Reloading replaces the records.
    EXPECT_EQ(list.CreateList(*sqx, "", "ORDER BY PRB_ID", false), "");
    // A reload with no filter clears the old records first, leaving exactly the three rows.
    ASSERT_EQ(list.RecordCount(), 3);
    EXPECT_EQ(list.RecordByIndex(3)->GetVarWertS(4), "c");

    // A query that fails keeps the records held so far and answers the error.
    list.SetSelect("SELECT * FROM PRB_Fehlt");
    // The failed select answers its error without showing a message and leaves the three loaded
    // records in place.
    EXPECT_NE(list.CreateList(*sqx, "", "", false), "");
    EXPECT_EQ(list.RecordCount(), 3);
    EXPECT_TRUE(boxes.lines.empty());

    // Deleting keeps the keys of the others.
    list.DeleteRecord(2);
    // DeleteRecord takes a list index; removing index 2 leaves keys 1 and 3, and the remaining
    // records shift down.
    ASSERT_EQ(list.RecordCount(), 2);
    EXPECT_EQ(list.GetKeyByIndex(1), "1");
    EXPECT_EQ(list.GetKeyByIndex(2), "3");
    EXPECT_EQ(list.RecordByIndex(2)->GetVarWertS(4), "c");
    // An index outside the list is ignored.
    list.DeleteRecord(5);
    EXPECT_EQ(list.RecordCount(), 2);
    list.ClearList();
    EXPECT_EQ(list.RecordCount(), 0);
}

TEST_F(TVQRecordDbTest, SqlModeLeavesTheQueryOpen) {
    ASSERT_GT(probe("a")->InsertIntoTable("PRB_Probe", *sqx, "mm", nullptr, false), 0);
    TVQList_Probe list("ADOMDB");
    // With bNurSQL true, CreateList only opens the query on sqx and builds no records. The cursor
    // stays on the first row, so the caller must close it.
    EXPECT_EQ(list.CreateList(*sqx, "", "", true), "");
    EXPECT_EQ(list.RecordCount(), 0);
    ASSERT_FALSE(sqx->Eof());
    EXPECT_EQ(sqx->gS("PRB_Text"), "a");
    sqx->QueryClose();
}

TEST_F(TVQRecordDbTest, RecordComparesWithTheCurrentRow) {
    auto r = probe("a");
    ASSERT_EQ(r->InsertIntoTable("PRB_Probe", *sqx, "mm", nullptr, false), 1);
    auto stored = row(1);
    ASSERT_EQ(sqx->QueryOpen("SELECT * FROM PRB_Probe"), "");
    // IsChangedFromRecord compares the record with the current row of sqx; changing one column is
    // enough to report a difference.
    EXPECT_FALSE(stored->IsChangedFromRecord(*sqx));
    stored->m_rPRB_Zahl = 2.25;
    EXPECT_TRUE(stored->IsChangedFromRecord(*sqx));
    sqx->QueryClose();
}

}  // namespace
}  // namespace vq
