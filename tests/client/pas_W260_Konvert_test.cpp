#include "pas_W260_Konvert.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "AppLogLine.h"
#include "TAppLog.h"
#include "cmod_string.h"
#include "anderer_planer.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "engine_fixture.h"
#include "recorders.h"
#include "sql_driver.h"

namespace vq {
namespace {

// Every statement the database component is handed arrives here before it runs.
class StatementLog : public TAppLog {
public:
    std::string LogFormat(const std::string& sText, const std::string& sUnit,
                          const std::string& sFunction) override {
        return FormatAppLogLine(sText, sUnit, sFunction);
    }
    void LogError(const std::string&, bool) override {}
    void LogDebugInfo(const std::string& sText, bool) override {
        statements.push_back(sText);
        if (vorher && sText.rfind(vorherAnweisung, 0) == 0) {
            auto f = std::move(vorher);
            vorher = nullptr;
            f();
        }
    }
    void LogInfo(const std::string&, bool) override {}

    // The statements that change the schema, in order.
    std::vector<std::string> schemaChanges() const {
        std::vector<std::string> out;
        for (const auto& s : statements)
            for (const char* head : {"CREATE ", "ALTER ", "DROP "})
                if (s.rfind(head, 0) == 0) out.push_back(s);
        return out;
    }
    std::vector<std::string> statements;
    // Runs once, just before the first statement that begins with vorherAnweisung.
    std::string vorherAnweisung;
    std::function<void()> vorher;
};

// Declared before the database so that they outlive it.
struct Recorders {
    testsupport::RecordingNotifier notifier;
    StatementLog log;
};

// A new database of each engine; loadBase() puts the base schema script into it.
class SchemaUpgrade : protected Recorders, public testsupport::EngineTest {
protected:
    void SetUp() override { sqx->SetAppConnection(&log); }

    // A statement of the upgrade as the file database gets it, in the engine's dialect: MySQL
    // has the type words VARCHAR(n) and TinyInt; its tables take the server's default engine.
    std::string inDialect(std::string sql) const {
        if (!onServer()) return sql;
        return ReplaceAll(ReplaceAll(sql, " TEXT(", " VARCHAR("), " BIT,", " TinyInt,");
    }

    void loadBase() {
        std::string script = testsupport::readFile(std::string(W260_DB_DIR) + "/schema-2.0.2.sql");
        ASSERT_FALSE(script.empty());
        ASSERT_NE(sqx->Connection(), nullptr);
        ASSERT_EQ(sqx->Connection()->executeScript(script), "");
    }
    // The stored version, read past the settings cache; "" without a row.
    std::string storedVersion() {
        return scalar("SELECT SYI_Value FROM syi_systemini WHERE SYI_Group=" + sqx->vS("DB") +
                      " AND SYI_Code=" + sqx->vS("VERSION"));
    }
    void setVersion(const std::string& v) {
        exec("UPDATE syi_systemini SET SYI_Value=" + sqx->vS(v) +
             " WHERE SYI_Group=" + sqx->vS("DB") + " AND SYI_Code=" + sqx->vS("VERSION"));
        sqx->SyiClearCache();
    }
    // A new program start: closed connection, empty cache, nothing recorded yet.
    void restart() {
        sqx->Fini();
        sqx->SyiClearCache();
        log.statements.clear();
        notifier.lines.clear();
    }
    std::vector<std::string> tables() {
        std::vector<std::string> out;
        EXPECT_EQ(sqx->Connection()->tableNames(out), "");
        return out;
    }
    bool hasTable(const std::string& t) {
        for (const auto& name : tables())
            if (name == storedName(t)) return true;
        return false;
    }
    // The columns as "name:kind" joined by ",": I integer, R real, D date-time, B Boolean,
    // M memo, S<n> text of n characters.
    std::string columns(const std::string& table) {
        std::vector<sqldrv::Column> cols;
        EXPECT_EQ(sqx->Connection()->columns(table, cols), "") << table;
        std::string out;
        for (const auto& c : cols) {
            std::string kind = "?";
            switch (c.type) {
                case TFieldType::ftInteger:
                    kind = "I";
                    break;
                case TFieldType::ftFloat:
                    kind = "R";
                    break;
                case TFieldType::ftDateTime:
                    kind = "D";
                    break;
                case TFieldType::ftBoolean:
                    kind = "B";
                    break;
                case TFieldType::ftMemo:
                    kind = "M";
                    break;
                case TFieldType::ftString:
                    kind = "S" + std::to_string(c.size);
                    break;
                default:
                    break;
            }
            out += (out.empty() ? "" : ",") + c.name + ":" + kind;
        }
        return out;
    }
    std::map<std::string, std::string> schema() {
        std::map<std::string, std::string> out;
        for (const auto& t : tables()) out[t] = columns(t);
        return out;
    }
};

const char* const kErrorBox = "W|Es ist ein Fehler aufgetreten:|";

TEST_P(SchemaUpgrade, BaseSchemaHoldsWhatTheSystemReadsAtVersion202) {
    loadBase();
    EXPECT_EQ(storedVersion(), "2.0.2");
    // The tables of later versions are the upgrade's to create.
    std::vector<std::string> expected;
    for (const char* t : {"LIX_Listen", "ma_mitarbeiter", "MSR_MasterRegeln", "MST_MasterTexte",
                          "ORG_Organisationseinheiten", "pb_projektbearbeiter",
                          "PRW_Projektbewertungen", "syi_systemini"})
        expected.push_back(storedName(t));
    EXPECT_EQ(tables(), expected);
    EXPECT_EQ(columns("MSR_MasterRegeln"),
              "MSR_ID:I,MSR_Nr_Struktur:I,MSR_Ebene:I,MSR_MST_IX:I,MSR_Lfd:I,MSR_Text:S80,"
              "MSR_MST_IX_Parent:I,MSR_IX_Kostenart:I,MSR_IX_Kostenart2:I,MSR_MST_ID:I,"
              "MSR_Ausnahme_E1:S50,MSR_Ausnahme_E2:S50,MSR_Ausnahme_E3:S50,MSR_Ausnahme_E4:S50,"
              "MSR_Standkorr:D,MSR_KrzKorr:S20");
    EXPECT_EQ(columns("MST_MasterTexte"),
              "MST_ID:I,MST_Nr_Struktur:I,MST_Ebene:I,MST_Code:I,MST_Text:S80,MST_Standkorr:D,"
              "MST_KrzKorr:S20");

    // What the components read from these tables, as they read it.
    const std::string statements[] = {
        "SELECT SYI_ID,SYI_Value,SYI_Memo FROM syi_systemini WHERE (SYI_Group='DB') AND "
        "(SYI_Code='LOGGING') AND (SYI_MA_ID=3)",
        "SELECT * FROM MSR_MasterRegeln WHERE MSR_Nr_Struktur=1 ORDER BY "
        "MSR_Ebene,MSR_MST_IX_Parent,MSR_Lfd",
        "SELECT COUNT(*) as anzy FROM MSR_MasterRegeln WHERE MSR_MST_ID=1",
        "SELECT MAX(MST_Code) AS maxy FROM MST_MasterTexte",
        "SELECT LIX_LIS_Kurzbeschreibung,LIX_LIS_ID,LIX_LIS_Wert FROM LIX_Listen WHERE "
        "LIX_LIV_Kuerzel='KSTLA' ORDER BY LIX_Lfd ASC",
        "SELECT LIX_LIS_ID,LIX_LIS_Wert,LIX_LIS_Kurzbeschreibung,LIX_LIV_Beschriftung FROM "
        "LIX_Listen WHERE UCASE(LIX_LIV_Kuerzel)='KSTLA' ORDER BY LIX_Lfd",
        "SELECT PRW_IstAktuell,PRW_Datum_Stichtag FROM PRW_Projektbewertungen WHERE PRW_ID=1",
        "SELECT ORG_Organisationseinheiten.ORG_Text,ORG_Organisationseinheiten.ORG_Kuerzel,"
        "ma_mitarbeiter.* FROM ma_mitarbeiter LEFT JOIN ORG_Organisationseinheiten ON "
        "ma_mitarbeiter.MA_ORG_ID = ORG_Organisationseinheiten.ORG_ID WHERE "
        "(UCASE(MA_SYU_Login)=UCASE('planer'))",
        "SELECT MA_ID,MA_ORG_ID,MA_MA_ID,MA_SYU_Login,MA_Name,MA_Vorname,MA_Telefon,MA_EMail,"
        "MA_Password,MA_Aktiv,MA_IstGast,MA_IstLeitung,MA_IstQelAdmin,MA_IstSysAdmin,"
        "MA_IstExperte,MA_KSTLA_IX FROM ma_mitarbeiter",
        "SELECT PB_MC_ID FROM pb_projektbearbeiter WHERE (PB_MA_ID=1) AND (PB_MC_ID=7)",
    };
    for (const auto& sql : statements) {
        EXPECT_EQ(sqx->QueryOpen(sql), "") << sql;
        sqx->QueryClose();
    }
}

TEST_P(SchemaUpgrade, FromTheBaseEveryStepRunsOnceAndARestartRunsNone) {
    loadBase();
    ASSERT_TRUE(DbCheckVersion(sqx));
    EXPECT_EQ(notifier.lines, std::vector<std::string>{});
    EXPECT_EQ(storedVersion(), "2.0.6");
    // The statements as the file database gets them, each compared in the engine's dialect.
    const std::vector<std::string> statements = {
        "CREATE TABLE FLT_Filter (FLT_ID INTEGER NOT NULL,FLT_Ebene INTEGER,FLT_Code INTEGER,"
        "FLT_ErgebnisEbene INTEGER,FLT_ErgebnisCode INTEGER,FLT_FilterEbene INTEGER,"
        "FLT_FilterCode INTEGER,FLT_Standkorr DATETIME,FLT_KrzKorr TEXT(20),"
        "PRIMARY KEY (FLT_ID))",
        "CREATE TABLE MSV_Verweise (MSV_ID INTEGER NOT NULL,MSV_ID_Perm TEXT(50),"
        "MSV_Deaktiviert BIT,MSV_SEN TEXT(80),MSV_Memo LONGTEXT,MSV_Standkorr DATETIME,"
        "MSV_KrzKorr TEXT(20),PRIMARY KEY (MSV_ID))",
        "CREATE TABLE PSR_ProjektStruktur (PSR_ID INTEGER NOT NULL,PSR_SEN TEXT(80),"
        "PSR_Betrag DOUBLE,PSR_Standkorr DATETIME,PSR_KrzKorr TEXT(20),PRIMARY KEY (PSR_ID))",
        "ALTER TABLE FLT_Filter ADD FLT_Wert INTEGER",
        "ALTER TABLE MSR_MasterRegeln DROP COLUMN MSR_Ausnahme_E1",
        "ALTER TABLE MSR_MasterRegeln DROP COLUMN MSR_Ausnahme_E2",
        "ALTER TABLE MSR_MasterRegeln DROP COLUMN MSR_Ausnahme_E3",
        "ALTER TABLE MSR_MasterRegeln DROP COLUMN MSR_Ausnahme_E4",
        "CREATE TABLE SYL_Logging (SYL_ID INTEGER NOT NULL,SYL_Aktion TEXT(20),"
        "SYL_ClientProgramm TEXT(20),SYL_ClientVersion TEXT(20),SYL_Standkorr DATETIME,"
        "SYL_KrzKorr TEXT(20),SYL_Computer TEXT(50),SYL_MacAdresse TEXT(20),"
        "SYL_Tabelle TEXT(50),SYL_Record_ID INTEGER,SYL_Variable TEXT(50),"
        "SYL_Wert_Alt TEXT(80),SYL_Wert_Neu TEXT(80),SYL_Memo LONGTEXT,"
        "PRIMARY KEY (SYL_ID))",
        // Then the indexes the changes need on the tables the steps made (the base schema has
        // those of its own tables).
        "CREATE INDEX IX_PSR_SEN ON PSR_ProjektStruktur (PSR_SEN)",
        "CREATE INDEX IX_FLT_Element ON FLT_Filter (FLT_Code,FLT_ErgebnisCode)"};
    std::vector<std::string> expected;
    for (const auto& sql : statements) expected.push_back(inDialect(sql));
    EXPECT_EQ(log.schemaChanges(), expected);

    // The tables as the planning-table classes and the log writers read them.
    EXPECT_EQ(columns("FLT_Filter"),
              "FLT_ID:I,FLT_Ebene:I,FLT_Code:I,FLT_ErgebnisEbene:I,FLT_ErgebnisCode:I,"
              "FLT_FilterEbene:I,FLT_FilterCode:I,FLT_Standkorr:D,FLT_KrzKorr:S20,FLT_Wert:I");
    EXPECT_EQ(columns("MSR_MasterRegeln"),
              "MSR_ID:I,MSR_Nr_Struktur:I,MSR_Ebene:I,MSR_MST_IX:I,MSR_Lfd:I,MSR_Text:S80,"
              "MSR_MST_IX_Parent:I,MSR_IX_Kostenart:I,MSR_IX_Kostenart2:I,MSR_MST_ID:I,"
              "MSR_Standkorr:D,MSR_KrzKorr:S20");
    // MySQL's Boolean type word TinyInt makes an integer column of the server (the provider
    // reads its 0 and 1 as Booleans); the file database has BIT.
    EXPECT_EQ(columns("MSV_Verweise"), std::string("MSV_ID:I,MSV_ID_Perm:S50,MSV_Deaktiviert:") +
                                           (onServer() ? "I" : "B") +
                                           ",MSV_SEN:S80,MSV_Memo:M,MSV_Standkorr:D,"
                                           "MSV_KrzKorr:S20");
    EXPECT_EQ(columns("PSR_ProjektStruktur"),
              "PSR_ID:I,PSR_SEN:S80,PSR_Betrag:R,PSR_Standkorr:D,PSR_KrzKorr:S20");
    sqx->SylLogWert("NEW", "FLT_Filter", 1, "", "", "1:2:3", "");
    EXPECT_EQ(scalar("SELECT SYL_Wert_Neu FROM SYL_Logging WHERE SYL_ID=1"), "1:2:3");

    const auto before = schema();
    restart();
    EXPECT_TRUE(DbCheckVersion(sqx));
    EXPECT_EQ(log.schemaChanges(), std::vector<std::string>{});
    EXPECT_EQ(notifier.lines, std::vector<std::string>{});
    EXPECT_EQ(schema(), before);
    EXPECT_EQ(storedVersion(), "2.0.6");
}

// What the client reads and writes must be there: missing tables and columns are named.
TEST_P(SchemaUpgrade, MissingTablesAndColumnsAreNamed) {
    loadBase();
    EXPECT_NE(DbCheckSchema(sqx).find("Tabellen: FLT_Filter, MSV_Verweise, PSR_ProjektStruktur, "
                                      "SYL_Logging"),
              std::string::npos);
    ASSERT_TRUE(DbCheckVersion(sqx));
    EXPECT_EQ(DbCheckSchema(sqx), "");
    exec("ALTER TABLE MSR_MasterRegeln DROP COLUMN MSR_Text");
    exec("ALTER TABLE PSR_ProjektStruktur DROP COLUMN PSR_Betrag");
    exec("DROP TABLE FLT_Filter");
    EXPECT_EQ(DbCheckSchema(sqx),
              "Der Datenbank fehlt, was das Programm braucht:\r\nTabellen: FLT_Filter\r\n"
              "Spalten: MSR_Text (MSR_MasterRegeln), PSR_Betrag (PSR_ProjektStruktur)");
}

// Which stored versions are taken, upgraded or refused. The versions compare as texts,
// character by character: "2.0.10" sorts below "2.0.2" and is refused, and so is "10.0".
TEST_P(SchemaUpgrade, StoredVersionDecides) {
    struct Case {
        const char* stored;
        bool accepted;
        int schemaChanges;  // statements the upgrade runs
        const char* after;
    } cases[] = {
        {"2.0.4", true, 7, "2.0.6"},  // steps 2.0.5 and 2.0.6, then two missing indexes
        {"2.0.6", true, 0, "2.0.6"}, {"2.1", true, 0, "2.1"},        {"3", true, 0, "3"},
        {"1.9", false, 0, "1.9"},    {"2.0.10", false, 0, "2.0.10"}, {"10.0", false, 0, "10.0"},
        {"", false, 0, ""},          {"2.0.1", false, 0, "2.0.1"},
    };
    loadBase();
    // The real schema of version 2.0.4, on which the 2.0.4 case can run its steps.
    ASSERT_TRUE(DbUpgradeStep_2_0_3(sqx));
    ASSERT_TRUE(DbUpgradeStep_2_0_4(sqx));
    ASSERT_EQ(storedVersion(), "2.0.4");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        setVersion(c.stored);
        restart();
        EXPECT_EQ(DbCheckVersion(sqx), c.accepted);
        EXPECT_EQ(log.schemaChanges().size(), static_cast<std::size_t>(c.schemaChanges));
        EXPECT_EQ(notifier.lines, std::vector<std::string>{});
        EXPECT_EQ(storedVersion(), c.after);
    }
}

TEST_P(SchemaUpgrade, NoSettingToReadIsRefusedWithoutAMessage) {
    // A database file without the settings table.
    EXPECT_FALSE(DbCheckVersion(sqx));
    // A database that is not there.
    restart();
    useMissingDatabase();
    EXPECT_FALSE(DbCheckVersion(sqx));
    // The settings table without the version row.
    restart();
    useOwnDatabase();
    loadBase();
    exec("DELETE FROM syi_systemini");
    EXPECT_FALSE(DbCheckVersion(sqx));

    EXPECT_EQ(log.schemaChanges(), std::vector<std::string>{});
    EXPECT_EQ(notifier.lines, std::vector<std::string>{});
}

// Before, a step that failed half-way kept what it had done, the next start ran it again from
// its first statement, failed on that, and the database stayed refused until mended by hand.
TEST_P(SchemaUpgrade, FailingDropLeavesVersion204Whole) {
    loadBase();
    ASSERT_TRUE(DbUpgradeStep_2_0_3(sqx));
    ASSERT_TRUE(DbUpgradeStep_2_0_4(sqx));
    exec("ALTER TABLE MSR_MasterRegeln DROP COLUMN MSR_Ausnahme_E3");
    restart();

    EXPECT_FALSE(DbCheckVersion(sqx));
    ASSERT_EQ(notifier.lines.size(), 1u);
    EXPECT_EQ(notifier.lines[0].rfind(kErrorBox, 0), 0u) << notifier.lines[0];
    EXPECT_NE(notifier.lines[0].find("MSR_Ausnahme_E3"), std::string::npos);
    EXPECT_EQ(log.schemaChanges().size(), 3u);  // E1, E2, then the failing E3
    EXPECT_EQ(storedVersion(), "2.0.4");
    // On the file database the two columns dropped before the failure are back. A server
    // cannot undo a schema change (it commits each by itself), so there they stay dropped.
    // Step 2.0.6 did not run.
    EXPECT_NE(columns("MSR_MasterRegeln")
                  .find(onServer() ? "MSR_MST_ID:I,MSR_Ausnahme_E4:S50"
                                   : "MSR_MST_ID:I,MSR_Ausnahme_E1:S50,MSR_Ausnahme_E2:S50,"
                                     "MSR_Ausnahme_E4:S50"),
              std::string::npos)
        << columns("MSR_MasterRegeln");
    EXPECT_FALSE(hasTable("SYL_Logging"));
}

TEST_P(SchemaUpgrade, FailingCreateLeavesVersion202AndTheNextStartSucceeds) {
    loadBase();
    // A table left behind by someone else makes the second CREATE of step 2.0.3 fail.
    exec("CREATE TABLE MSV_Verweise (MSV_ID INTEGER NOT NULL, PRIMARY KEY (MSV_ID))");
    restart();

    EXPECT_FALSE(DbCheckVersion(sqx));
    ASSERT_EQ(notifier.lines.size(), 1u);
    EXPECT_EQ(notifier.lines[0].rfind(kErrorBox, 0), 0u) << notifier.lines[0];
    EXPECT_EQ(log.schemaChanges().size(), 2u);
    EXPECT_EQ(storedVersion(), "2.0.2");
    // The file database undoes the step. On a server FLT_Filter stays, the next start fails on
    // it at once, and the database is refused until it is mended by hand.
    EXPECT_EQ(hasTable("FLT_Filter"), onServer());
    exec("DROP TABLE MSV_Verweise");
    if (onServer()) {
        restart();
        EXPECT_FALSE(DbCheckVersion(sqx));
        EXPECT_EQ(log.schemaChanges().size(), 1u);
        EXPECT_EQ(notifier.lines.size(), 1u);
        exec("DROP TABLE FLT_Filter");
    }

    // Once the stray table is gone, the whole upgrade runs as from a clean base.
    restart();
    EXPECT_TRUE(DbCheckVersion(sqx));
    EXPECT_EQ(notifier.lines, std::vector<std::string>{});
    EXPECT_EQ(log.schemaChanges().size(), 11u);
    EXPECT_EQ(storedVersion(), "2.0.6");
}

TEST_P(SchemaUpgrade, StepWithoutSettingsTableIsUndone) {
    // The step's statements succeed, but its version cannot be written: on the file database
    // nothing stays. A server keeps the tables, and the step counts as done, since without a
    // transaction the outcome of the version write is not checked (the warning shows it).
    EXPECT_EQ(DbUpgradeStep_2_0_3(sqx), onServer());
    EXPECT_FALSE(notifier.lines.empty());
    std::vector<std::string> left;
    if (onServer())
        for (const char* t : {"FLT_Filter", "MSV_Verweise", "PSR_ProjektStruktur"})
            left.push_back(storedName(t));
    EXPECT_EQ(tables(), left);
}

// Two planners start the new version on a database of an older one at the same moment: one
// upgrades it, the other waits for that and finds it done; neither is told anything, and every
// step ran once.
TEST_P(SchemaUpgrade, TwoProgramsStartingAtOnceBothFindTheDatabaseUpgraded) {
    loadBase();
    restart();
    StatementLog log2;
    TComponent owner2(nullptr);
    auto* login2 = new TUserLogin(&owner2);
    auto* sqx2 = new TSQX(&owner2);
    sqx2->SetUserLogin(login2);
    sqx2->CloneSQX(sqx);
    sqx2->SetAppConnection(&log2);
    ASSERT_EQ(sqx2->Init(), "");
    testsupport::AndererPlaner anderer;
    bool zweiter = false;
    // The other program starts while the first one is in the middle of the upgrade.
    log.vorherAnweisung = "CREATE TABLE MSV_Verweise";
    log.vorher = [&] { anderer.Starten([&] { zweiter = DbCheckVersion(sqx2); }); };
    EXPECT_TRUE(DbCheckVersion(sqx));
    anderer.Warten();
    EXPECT_TRUE(anderer.HatGewartet());
    EXPECT_TRUE(zweiter);
    EXPECT_EQ(notifier.lines, std::vector<std::string>{});
    EXPECT_EQ(storedVersion(), "2.0.6");
    // The steps' statements ran once (the missing indexes either program may make once it got
    // in). On the server the first program holds the upgrade's lock from its first step to its
    // last; on the database file each step is a write of its own, and the other program, waiting
    // for the file, may get in between two steps and do the next one itself.
    const auto schritte = [](const StatementLog& l) {
        std::size_t n = 0;
        for (const std::string& s : l.schemaChanges())
            if (s.rfind("CREATE INDEX", 0) != 0) ++n;
        return n;
    };
    EXPECT_EQ(schritte(log) + schritte(log2), 9u);
    if (onServer()) {
        EXPECT_EQ(schritte(log2), 0u);
    }
    sqx2->Fini();
}

INSTANTIATE_OVER_ENGINES(SchemaUpgrade);

}  // namespace
}  // namespace vq
