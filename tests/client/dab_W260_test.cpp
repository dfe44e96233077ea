/*
 * Checks five planning table classes against one shared table of expectations, then against a live
 * database. The same TableCase list drives every check. In the metadata checks, the list class and
 * the record class must agree on object name, column count and column string, and the typed
 * accessors must answer only for each column's kind. The database tests use the PlanningDb fixture
 * and its statement log. They insert records, read them back through the list classes, compare
 * stored rows with the filled records, and check the exact UPDATE a rule produces.
 */
#include <gtest/gtest.h>

#include "cmod_date.h"
#include "dab_W260_FLT.h"
#include "dab_W260_MSR.h"
#include "dab_W260_MST.h"
#include "dab_W260_MSV.h"
#include "dab_W260_PSR.h"
#include "planning_fixture.h"

namespace vq {
namespace {

// One row of expectations per table; list and record point at the class descriptors, which the
// tests compare by address.
struct TableCase {
    const TVQListClass* list;
    const TVQRecordClass* record;
    const char* objectName;
    int count;
    const char* kinds;  // per column: I integer, S text, R real, D date-time, B Boolean
    // The exact column string both classes must return. MSV_MEMO is typed M here but S in kinds,
    // because the memo is read and written through the text accessors.
    const char* memVars;
    const char* title;
    const char* select;
};

// Built once on first call as a function-local static, so the metadata tests and the database loop
// share one list.
const std::vector<TableCase>& tables() {
    static const std::vector<TableCase> cases = {
        {&TVQList_TABLE_FLT_Filter::Class(), &TVQRecord_TABLE_FLT_Filter::Class(), "FLT_FILTER", 10,
         "IIIIIIIIDS",
         "FLT_ID,I;FLT_EBENE,I;FLT_CODE,I;FLT_ERGEBNISEBENE,I;FLT_ERGEBNISCODE,I;"
         "FLT_FILTEREBENE,I;FLT_FILTERCODE,I;FLT_WERT,I;FLT_STANDKORR,D;FLT_KRZKORR,S20;",
         "Filter-Vorschriften für unsichtbare Elemente (typischerweise in Ebene 5)",
         "SELECT * FROM FLT_Filter"},
        {&TVQList_TABLE_MSR_MasterRegeln::Class(), &TVQRecord_TABLE_MSR_MasterRegeln::Class(),
         "MSR_MASTERREGELN", 12, "IIIIISIIIIDS",
         "MSR_ID,I;MSR_NR_STRUKTUR,I;MSR_EBENE,I;MSR_MST_IX,I;MSR_LFD,I;MSR_TEXT,S80;"
         "MSR_MST_IX_PARENT,I;MSR_IX_KOSTENART,I;MSR_IX_KOSTENART2,I;MSR_MST_ID,I;"
         "MSR_STANDKORR,D;MSR_KRZKORR,S20;",
         "Regeln für die Master-Struktur", "SELECT * FROM MSR_MasterRegeln"},
        {&TVQList_TABLE_MST_MasterTexte::Class(), &TVQRecord_TABLE_MST_MasterTexte::Class(),
         "MST_MASTERTEXTE", 7, "IIIISDS",
         "MST_ID,I;MST_NR_STRUKTUR,I;MST_EBENE,I;MST_CODE,I;MST_TEXT,S80;MST_STANDKORR,D;"
         "MST_KRZKORR,S20;",
         "Texte der Regeln", "SELECT * FROM MST_MasterTexte"},
        {&TVQList_TABLE_MSV_Verweise::Class(), &TVQRecord_TABLE_MSV_Verweise::Class(),
         "MSV_VERWEISE", 7, "ISBSSDS",
         "MSV_ID,I;MSV_ID_PERM,S50;MSV_DEAKTIVIERT,B;MSV_SEN,S80;MSV_MEMO,M;MSV_STANDKORR,D;"
         "MSV_KRZKORR,S20;",
         "Masterstruktur-Verweise", "SELECT * FROM MSV_Verweise"},
        {&TVQList_TABLE_PSR_ProjektStruktur::Class(), &TVQRecord_TABLE_PSR_ProjektStruktur::Class(),
         "PSR_PROJEKTSTRUKTUR", 5, "ISRDS",
         "PSR_ID,I;PSR_SEN,S80;PSR_BETRAG,R;PSR_STANDKORR,D;PSR_KRZKORR,S20;",
         "Projekt-Strukturelement-Regeln", "SELECT * FROM PSR_ProjektStruktur"},
    };
    return cases;
}

TEST(PlanningTableClassesTest, ColumnTablesCaptionsAndSelectHeads) {
    for (const auto& t : tables()) {
        SCOPED_TRACE(t.objectName);
        for (const TVQTableClass* cls : {static_cast<const TVQTableClass*>(t.list),
                                         static_cast<const TVQTableClass*>(t.record)}) {
            EXPECT_EQ(cls->ClassGetObjectName(), t.objectName);
            EXPECT_EQ(cls->ClassGetVarCount(), t.count);
            EXPECT_EQ(cls->ClassGetMemVars(), t.memVars);
            // Columns count from 1, and a number one past the last column must yield an empty
            // name.
            EXPECT_EQ(cls->ClassGetNamByNr(t.count + 1), "");
        }
        // The created list must report the very descriptor it was created from, compared by
        // address.
        auto list = t.list->Create("ADOMDB");
        EXPECT_EQ(&list->ClassType(), t.list);
        EXPECT_EQ(list->GetTitle(), t.title);
        EXPECT_EQ(list->Select(), t.select);
        auto record = t.record->Create();
        EXPECT_EQ(&record->ClassType(), t.record);
        EXPECT_EQ(record->ClassGetObjectName(), t.objectName);
    }
}

// Every column answers to the accessor of its kind only; the others read neutral and write
// nothing, also past the last column.
TEST(PlanningTableClassesTest, TypedAccessFollowsTheColumnKinds) {
    for (const auto& t : tables()) {
        SCOPED_TRACE(t.objectName);
        auto r = t.record->Create();
        // Runs to count+1 so that the position past the last column is covered; its kind '-'
        // matches no accessor.
        for (int i = 1; i <= t.count + 1; ++i) {
            SCOPED_TRACE(i);
            // Every accessor is written, then each is read back. Example: PSR has kinds "ISRDS",
            // so at i=3 only GetVarWertR returns 3.5, while the others give 0, "" or false.
            const char kind = i <= t.count ? t.kinds[i - 1] : '-';
            r->SetVarWertI(i, 1000 + i);
            r->SetVarWertS(i, "T" + std::to_string(i));
            r->SetVarWertR(i, 0.5 + i);
            r->SetVarWertD(i, 40000.5 + i);
            r->SetVarWertB(i, true);
            EXPECT_EQ(r->GetVarWertI(i), kind == 'I' ? 1000 + i : 0);
            EXPECT_EQ(r->GetVarWertS(i), kind == 'S' ? "T" + std::to_string(i) : "");
            EXPECT_EQ(r->GetVarWertR(i), kind == 'R' ? 0.5 + i : 0);
            EXPECT_EQ(r->GetVarWertD(i), kind == 'D' ? 40000.5 + i : 0);
            EXPECT_EQ(r->GetVarWertB(i), kind == 'B');
        }
    }
}

// The named setters and getters must land on the same column numbers as the generic accessors.
TEST(PlanningTableClassesTest, PropertiesAreTheColumns) {
    TVQRecord_TABLE_MSR_MasterRegeln msr;
    msr.SetMSR_Text("Heizung");
    msr.SetMSR_MST_IX_Parent(3);
    // MSR has 12 columns, so column 13 is out of range and this write has no effect.
    msr.SetVarWertI(13, 5);
    // Column 6 is a text column, so its integer read stays 0 even after the text was set.
    EXPECT_EQ(msr.GetVarWertI(6), 0);
    EXPECT_EQ(msr.GetVarWertS(6), "Heizung");
    EXPECT_EQ(msr.GetVarWertI(7), 3);
    msr.SetVarWertI(10, 44);
    EXPECT_EQ(msr.MSR_MST_ID(), 44);
    // The lookup accepts lower case and a trailing blank, and the record and both descriptors all
    // give column 6.
    EXPECT_EQ(msr.GetVarIndex("msr_text "), 6);
    EXPECT_EQ(TVQList_TABLE_MSR_MasterRegeln::Class().ClassGetVarIndex("msr_text "), 6);
    EXPECT_EQ(TVQRecord_TABLE_MSR_MasterRegeln::Class().ClassGetVarIndex("msr_text "), 6);
    // The form control name vqm_EDT_MSR_Text also resolves to column 6.
    EXPECT_EQ(msr.GetVarIndexMask("vqm_EDT_MSR_Text"), 6);

    TVQRecord_TABLE_MSV_Verweise msv;
    msv.SetMSV_Memo("Notiz");
    msv.SetMSV_Deaktiviert(true);
    EXPECT_EQ(msv.GetVarWertS(5), "Notiz");
    EXPECT_TRUE(msv.GetVarWertB(3));

    TVQRecord_TABLE_PSR_ProjektStruktur psr;
    psr.SetVarWertR(3, 12.5);
    psr.SetVarWertS(2, "1.2.3");
    EXPECT_EQ(psr.PSR_Betrag(), 12.5);
    EXPECT_EQ(psr.PSR_SEN(), "1.2.3");

    TVQRecord_TABLE_FLT_Filter flt;
    flt.SetVarWertI(8, 1);
    flt.SetVarWertS(10, "wer");
    EXPECT_EQ(flt.FLT_Wert(), 1);
    EXPECT_EQ(flt.FLT_KrzKorr(), "wer");
}

class PlanningTablesDbTest : public testsupport::PlanningDb {};

TEST_P(PlanningTablesDbTest, RecordsWriteAndReadBackEveryTable) {
    TVQRecord_TABLE_MSR_MasterRegeln msr;
    msr.SetMSR_Nr_Struktur(1);
    msr.SetMSR_Ebene(2);
    msr.SetMSR_MST_IX(12);
    msr.SetMSR_Lfd(7);
    msr.SetMSR_Text("Ventilator 'A'");
    msr.SetMSR_MST_IX_Parent(3);
    msr.SetMSR_IX_Kostenart(300);
    msr.SetMSR_IX_Kostenart2(310);
    msr.SetMSR_MST_ID(55);
    // Returns the new key, 1 then 2. With false, the running number MSR_Lfd becomes the key (1);
    // with true, the record keeps its own 7.
    EXPECT_EQ(msr.InsertIntoTable("MSR_MasterRegeln", *sqx, "mm", nullptr, false), 1);
    EXPECT_EQ(msr.InsertIntoTable("MSR_MasterRegeln", *sqx, "mm", nullptr, true), 2);
    auto statements = log.take();
    // The first insert logs its max(MSR_ID) key query and then its INSERT, so two inserts give
    // four statements.
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_EQ(statements[0], "SELECT max(MSR_ID) AS maxy FROM MSR_MasterRegeln");
    // The single quote in the text comes out doubled in SQL. The prefix stops before the change
    // time, which is compared separately below.
    const std::string head =
        "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_NR_STRUKTUR,MSR_EBENE,MSR_MST_IX,MSR_LFD,"
        "MSR_TEXT,MSR_MST_IX_PARENT,MSR_IX_KOSTENART,MSR_IX_KOSTENART2,MSR_MST_ID,MSR_STANDKORR,"
        "MSR_KRZKORR) VALUES (1,1,2,12,1,'Ventilator ''A''',3,300,310,55,";
    // rfind(head, 0) == 0 is a prefix test: the INSERT must begin with head.
    ASSERT_EQ(statements[1].rfind(head, 0), 0u) << statements[1];

    TVQList_TABLE_MSR_MasterRegeln rules(engine);
    ASSERT_EQ(rules.CreateList(*sqx, "", "ORDER BY MSR_ID", false), "");
    ASSERT_EQ(rules.RecordCount(), 2);
    auto* first = dynamic_cast<TVQRecord_TABLE_MSR_MasterRegeln*>(rules.RecordByIndex(1));
    auto* second = dynamic_cast<TVQRecord_TABLE_MSR_MasterRegeln*>(rules.RecordByIndex(2));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->MSR_ID(), 1);
    EXPECT_EQ(first->MSR_Lfd(), 1);   // a new row gets its key as running number ...
    EXPECT_EQ(second->MSR_Lfd(), 7);  // ... unless the caller keeps its own
    EXPECT_EQ(first->MSR_Text(), "Ventilator 'A'");
    EXPECT_EQ(first->MSR_IX_Kostenart2(), 310);
    EXPECT_EQ(first->MSR_KrzKorr(), "mm");
    // The insert stamps MSR_Standkorr itself; here the stamp is only checked to be above 40000.
    EXPECT_GT(first->MSR_Standkorr(), 40000);
    // The change time went in as the engine's date literal and came back as that moment.
    EXPECT_EQ(statements[1].substr(head.size()), sqx->vD(first->MSR_Standkorr()) + ",'mm')");

    TVQRecord_TABLE_MSV_Verweise msv;
    msv.SetMSV_Deaktiviert(true);
    msv.SetMSV_SEN("3.12.4");
    // The 3000-character memo ending in a quote checks that long text and quote escaping survive
    // the round trip.
    msv.SetMSV_Memo(std::string(3000, 'x') + "'");
    ASSERT_EQ(msv.InsertIntoTable("MSV_Verweise", *sqx, "mm", nullptr, false), 1);
    TVQList_TABLE_MSV_Verweise refs(engine);
    ASSERT_EQ(refs.CreateList(*sqx, "", "", false), "");
    ASSERT_EQ(refs.RecordCount(), 1);
    auto* ref = dynamic_cast<TVQRecord_TABLE_MSV_Verweise*>(refs.RecordByIndex(1));
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->MSV_ID_Perm().size(), 38u);  // a new GUID text
    EXPECT_TRUE(ref->MSV_Deaktiviert());
    EXPECT_EQ(ref->MSV_SEN(), "3.12.4");
    EXPECT_EQ(ref->MSV_Memo(), msv.MSV_Memo());

    TVQRecord_TABLE_PSR_ProjektStruktur psr;
    psr.SetPSR_SEN("1.2");
    psr.SetPSR_Betrag(1234.56);
    ASSERT_EQ(psr.InsertIntoTable("PSR_ProjektStruktur", *sqx, "mm", nullptr, false), 1);
    TVQRecord_TABLE_FLT_Filter flt;
    flt.SetFLT_Code(12);
    flt.SetFLT_Wert(1);
    ASSERT_EQ(flt.InsertIntoTable("FLT_Filter", *sqx, "mm", nullptr, false), 1);
    TVQRecord_TABLE_MST_MasterTexte mst;
    mst.SetMST_Text("Heizung");
    mst.SetMST_Code(4);
    ASSERT_EQ(mst.InsertIntoTable("MST_MasterTexte", *sqx, "mm", nullptr, false), 1);

    // Each table reads back what was written: the stored row equals a record filled from it.
    for (const auto& t : tables()) {
        SCOPED_TRACE(t.objectName);
        auto list = t.list->Create(engine);
        // Empties the log, so that the list's own query is the first statement taken after it.
        log.take();
        ASSERT_EQ(list->CreateList(*sqx, "", "", false), "");
        // With empty filter and order arguments, the logged statement is the select text followed
        // by " \r\n" twice.
        EXPECT_EQ(log.take().at(0), std::string(t.select) + " \r\n \r\n");
        ASSERT_GE(list->RecordCount(), 1);
        ASSERT_EQ(sqx->QueryOpen(t.select), "");
        // Compares the list's first record with the open query's current row; false means every
        // column read back unchanged.
        EXPECT_FALSE(list->RecordByIndex(1)->IsChangedFromRecord(*sqx));
        sqx->QueryClose();
    }
    auto psrList = TVQList_TABLE_PSR_ProjektStruktur::Class().Create(engine);
    ASSERT_EQ(psrList->CreateList(*sqx, "", "", false), "");
    EXPECT_EQ(psrList->RecordByIndex(1)->GetVarWertR(3), 1234.56);
    // No message box may have been raised anywhere in this run.
    EXPECT_TRUE(boxes.lines.empty());
}

TEST_P(PlanningTablesDbTest, UpdateOfARuleStampsItAndSkipsTheRoles) {
    // Seeds row 17 with MSR_Lfd 2, so the test can show that the update leaves that column alone.
    ASSERT_EQ(sqx->Execute("INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Lfd,MSR_Text) "
                           "VALUES (17,2,'alt')"),
              "");
    TVQRecord_TABLE_MSR_MasterRegeln msr;
    msr.SetMSR_Text("Heizung");
    msr.SetMSR_Lfd(9);
    log.take();
    // The update returns the key 17. Of the named columns, only MSR_Text is written from the
    // record. MSR_ID stays in the WHERE clause, MSR_Lfd is skipped, MSR_Standkorr gets a fresh
    // stamp, and MSR_KrzKorr is added with "mm".
    EXPECT_EQ(msr.UpdateTable("MSR_MasterRegeln", *sqx, "mm", 17,
                              {"MSR_ID", "MSR_Text", "MSR_Lfd", "MSR_Standkorr"}),
              17);
    auto statements = log.take();
    ASSERT_EQ(statements.size(), 1u);
    ASSERT_EQ(sqx->QueryOpen("SELECT * FROM MSR_MasterRegeln WHERE MSR_ID=17"), "");
    EXPECT_EQ(sqx->gI("MSR_Lfd"), 2);
    EXPECT_EQ(sqx->gS("MSR_Text"), "Heizung");
    // The expected stamp is rebuilt from the stored value through vD, so the check does not depend
    // on the clock.
    EXPECT_EQ(statements[0], "UPDATE MSR_MasterRegeln SET MSR_Text='Heizung',MSR_Standkorr=" +
                                 sqx->vD(sqx->gD("MSR_Standkorr")) +
                                 ",MSR_KrzKorr='mm' WHERE MSR_ID=17");
    sqx->QueryClose();
}

INSTANTIATE_OVER_ENGINES(PlanningTablesDbTest);

}  // namespace
}  // namespace vq
