/*
 * Brings a database's schema up to the program's version and checks it. DbCheckVersion reads the
 * stored version from the settings (group DB, code VERSION). For an older database it takes a
 * named lock, reads the version again, runs the DbUpgradeFrom steps in order and checks the
 * indexes before releasing the lock. Each step goes through runStep, which executes its
 * statements, inside a transaction where one starts, and then records the step's version.
 * DbCheckSchema and DbZeichensatzHinweis only read the catalogue and return German texts for the
 * caller to show.
 */
#include "pas_W260_Konvert.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "cmod_TypCodes.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "cprg_VQ_SQX.h"
#include "dab_W260_FLT.h"
#include "dab_W260_MSR.h"
#include "dab_W260_MST.h"
#include "dab_W260_MSV.h"
#include "dab_W260_PSR.h"
#include "dede_VQ_SQX.h"
#include "pas_W260_Abfragen.h"
#include "sql_driver.h"

namespace vq {

namespace {

const char* const kUnit = "pas_W260_Konvert";
const char* const kErrorTitle = "Es ist ein Fehler aufgetreten:";
const char* const kVersionGroup = "DB";
const char* const kVersionCode = "VERSION";
// The name of the lock under which one program at a time upgrades a database.
const char* const kSchemaSperre = "W260 Schema";

using Columns = std::vector<std::pair<std::string, std::string>>;

// "CREATE TABLE t (first type NOT NULL,col type,...,PRIMARY KEY (first)" and the provider's
// table end; the first column is the key.
std::string createTable(TSQX* oSQX, const std::string& sTable, const Columns& columns) {
    // columns must not be empty, since its first entry is the key. With {{"A","INT"},{"B","INT"}}
    // this starts "CREATE TABLE t (A INT NOT NULL,B INT,PRIMARY KEY (A)".
    std::string sql = "CREATE TABLE " + sTable + " (" + columns.front().first + " " +
                      columns.front().second + " NOT NULL";
    for (std::size_t i = 1; i < columns.size(); ++i)
        sql += "," + columns[i].first + " " + columns[i].second;
    sql += ",PRIMARY KEY (" + columns.front().first + ")";
    TSQY* provider = oSQX->SQY();
    // The provider's table end is preferred; oSQX's own is the fallback.
    return sql + (provider ? provider->fCreateTableEnd() : oSQX->fCreateTableEnd());
}

void rollBack(TSQX* oSQX, sqldrv::Connection* transaction) {
    transaction->rollback();
    // The settings cache may hold the version the undone step wrote.
    oSQX->SyiClearCache();
}

// Runs the statements of one step, each on its own, and then writes the step's version.
// Where the engine offers a transaction the step runs inside one: a failure rolls everything
// back, and the step counts as done only once the version has reached the table and the
// transaction is committed, so that a database is never left with the step's tables but the
// old version (the next start would then fail on them for ever).
bool runStep(TSQX* oSQX, const std::string& sFunction, const std::vector<std::string>& statements,
             const std::string& sVersion) {
    if (!oSQX) return false;
    sqldrv::Connection* transaction = oSQX->Connection();
    // A non-empty text from beginTransaction means none was started. The step then runs without
    // one, so statements that ran before a failure stay applied.
    if (transaction && !transaction->beginTransaction().empty()) transaction = nullptr;
    // Another program that started at the same moment may have done the step meanwhile: read
    // past the cache, inside the step's transaction (or under the upgrade's lock).
    oSQX->SyiClearCache();
    // Versions are compared as text. A stored version at or above the step's version means the
    // step is done, and the transaction opened for it is rolled back unused.
    if (oSQX->SyiGetS(kVersionGroup, kVersionCode, "", 0) >= sVersion) {
        if (transaction) rollBack(oSQX, transaction);
        return true;
    }

    // Statements run in the given order, and the first one that fails ends the step.
    for (const std::string& sql : statements) {
        std::string error = oSQX->Execute(sql);
        if (!error.empty()) {
            ShowWarningText(error, kErrorTitle);
            if (transaction) rollBack(oSQX, transaction);
            return false;
        }
    }
    // Without a transaction the step ends as soon as the version is written.
    oSQX->SyiSetS(kVersionGroup, kVersionCode, sVersion, 0);
    if (!transaction) return true;

    // Read back past the cache: only a version that reached the table may end the step.
    oSQX->SyiClearCache();
    std::string error;
    // For example, if version 2.0.4 was written but the read-back still shows 2.0.3, the
    // transaction is not committed.
    if (oSQX->SyiGetS(kVersionGroup, kVersionCode, "", 0) != sVersion)
        error = "Die Datenbank-Version " + sVersion + " konnte nicht gespeichert werden.";
    else
        error = transaction->commit();
    if (error.empty()) return true;
    // Both a failed read-back and a failed commit are shown with the unit and the step's function
    // name.
    ShowWarningText(oSQX->LogFormat(error, kUnit, sFunction), kErrorTitle);
    rollBack(oSQX, transaction);
    return false;
}

}  // namespace

bool DbCheckVersion(TSQX* oSQX) {
    if (!oSQX) return false;
    std::string sVersion = oSQX->SyiGetS(kVersionGroup, kVersionCode, "", 0);
    // Ordinal text comparison, as the stored versions have always been compared.
    if (sVersion < kDbVersionBase) return false;
    if (sVersion < kDbVersionCurrent) {
        // One program upgrades at a time; the version is read again once it may.
        TSQY* provider = oSQX->SQY();
        // With no provider, or with empty lock statements, the upgrade goes ahead without a lock.
        const std::string sperre = provider ? provider->fSperreHolen(kSchemaSperre) : "";
        const std::string frei = provider ? provider->fSperreFrei(kSchemaSperre) : "";
        if (!sperre.empty()) {
            const std::string error = oSQX->QueryOpen(sperre);
            // The lock counts as held only if its query succeeded and returned 1 in the column
            // "sperre".
            const bool gesperrt = error.empty() && oSQX->gI("sperre") == 1;
            oSQX->QueryClose();
            if (!gesperrt) {
                ShowWarningText(
                    error.empty()
                        ? "Ein anderes Programm bringt die Datenbank gerade auf den neuen Stand. "
                          "Bitte starten Sie das Programm in einem Augenblick noch einmal."
                        : error,
                    kErrorTitle);
                // No lock was taken here, so there is nothing to release.
                return false;
            }
        }
        oSQX->SyiClearCache();
        sVersion = oSQX->SyiGetS(kVersionGroup, kVersionCode, "", 0);
        // Another program that held the lock may already have upgraded; then no step runs.
        const bool ok = sVersion >= kDbVersionCurrent || DbUpgradeFrom(oSQX, sVersion);
        // The indexes too, while the lock is held: a program that waited for it finds the
        // database whole, and does not make an index of the upgrade beside this one.
        if (ok) DbIndizesPruefen(oSQX);
        // The lock is released whether the upgrade succeeded or not.
        if (!frei.empty()) {
            oSQX->QueryOpen(frei);
            oSQX->QueryClose();
        }
        return ok;
    }
    // An up-to-date database still has its indexes checked on each start.
    DbIndizesPruefen(oSQX);
    return true;
}

std::string DbIndizesPruefen(TSQX* oSQX) {
    sqldrv::Connection* connection = oSQX ? oSQX->Connection() : nullptr;
    if (!connection) return "Die Datenbank ist nicht verbunden.";
    struct Index {
        const char* tabelle;
        const char* name;
        const char* spalten;
    };
    static const Index kIndizes[] = {
        {"MSR_MasterRegeln", "IX_MSR_Gruppe",
         "MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX_Parent,MSR_MST_IX"},
        {"MST_MasterTexte", "IX_MST_Ebene", "MST_Nr_Struktur,MST_Ebene,MST_Code"},
        {"PSR_ProjektStruktur", "IX_PSR_SEN", "PSR_SEN"},
        {"FLT_Filter", "IX_FLT_Element", "FLT_Code,FLT_ErgebnisCode"},
    };
    std::string erster;
    for (const Index& ix : kIndizes) {
        std::vector<sqldrv::IndexDef> da;
        std::string error = connection->indexes(ix.tabelle, da);
        // An index that begins with these columns serves as well, whatever its name.
        const std::string gesucht = UpperCase(ReplaceAll(ix.spalten, ",", ";"));
        const bool vorhanden = std::any_of(da.begin(), da.end(), [&](const sqldrv::IndexDef& d) {
            return UpperCase(d.columns).rfind(gesucht, 0) == 0;
        });
        // If a table's indexes cannot be read, nothing is created for that table; the remaining
        // tables are still checked.
        if (error.empty() && !vorhanden)
            error = oSQX->Execute("CREATE INDEX " + std::string(ix.name) + " ON " + ix.tabelle +
                                  " (" + ix.spalten + ")");
        // Only the first non-empty error is returned.
        if (erster.empty()) erster = error;
    }
    return erster;
}

bool DbUpgradeFrom(TSQX* oSQX, const std::string& sVersion) {
    bool ok = true;
    // Each step runs only if the stored version is below it, and the chain stops at the first
    // failure. A database at 2.0.4 gets steps 2.0.5 and 2.0.6.
    if (ok && sVersion < "2.0.3") ok = DbUpgradeStep_2_0_3(oSQX);
    if (ok && sVersion < "2.0.4") ok = DbUpgradeStep_2_0_4(oSQX);
    if (ok && sVersion < "2.0.5") ok = DbUpgradeStep_2_0_5(oSQX);
    if (ok && sVersion < "2.0.6") ok = DbUpgradeStep_2_0_6(oSQX);
    return ok;
}

bool DbUpgradeStep_2_0_3(TSQX* oSQX) {
    if (!oSQX) return false;
    // Column types come from the dialect, so the same step creates fitting types on each engine.
    const std::string I = oSQX->tI(), R = oSQX->tR(), D = oSQX->tD(), B = oSQX->tB(),
                      M = oSQX->tM();
    const std::string S20 = oSQX->tS_Length(20), S50 = oSQX->tS_Length(50),
                      S80 = oSQX->tS_Length(80);
    return runStep(oSQX, "DbUpgradeStep_2_0_3",
                   {createTable(oSQX, "FLT_Filter",
                                {{"FLT_ID", I},
                                 {"FLT_Ebene", I},
                                 {"FLT_Code", I},
                                 {"FLT_ErgebnisEbene", I},
                                 {"FLT_ErgebnisCode", I},
                                 {"FLT_FilterEbene", I},
                                 {"FLT_FilterCode", I},
                                 {"FLT_Standkorr", D},
                                 {"FLT_KrzKorr", S20}}),
                    createTable(oSQX, "MSV_Verweise",
                                {{"MSV_ID", I},
                                 {"MSV_ID_Perm", S50},
                                 {"MSV_Deaktiviert", B},
                                 {"MSV_SEN", S80},
                                 {"MSV_Memo", M},
                                 {"MSV_Standkorr", D},
                                 {"MSV_KrzKorr", S20}}),
                    createTable(oSQX, "PSR_ProjektStruktur",
                                {{"PSR_ID", I},
                                 {"PSR_SEN", S80},
                                 {"PSR_Betrag", R},
                                 {"PSR_Standkorr", D},
                                 {"PSR_KrzKorr", S20}})},
                   "2.0.3");
}

bool DbUpgradeStep_2_0_4(TSQX* oSQX) {
    if (!oSQX) return false;
    return runStep(oSQX, "DbUpgradeStep_2_0_4",
                   {"ALTER TABLE FLT_Filter ADD FLT_Wert " + oSQX->tI()}, "2.0.4");
}

bool DbUpgradeStep_2_0_5(TSQX* oSQX) {
    std::vector<std::string> statements;
    for (const char* column :
         {"MSR_Ausnahme_E1", "MSR_Ausnahme_E2", "MSR_Ausnahme_E3", "MSR_Ausnahme_E4"})
        statements.push_back(std::string("ALTER TABLE MSR_MasterRegeln DROP COLUMN ") + column);
    // runStep returns false for a null oSQX, so this step needs no check of its own.
    return runStep(oSQX, "DbUpgradeStep_2_0_5", statements, "2.0.5");
}

bool DbUpgradeStep_2_0_6(TSQX* oSQX) {
    if (!oSQX) return false;
    const std::string I = oSQX->tI(), D = oSQX->tD(), M = oSQX->tM();
    const std::string S20 = oSQX->tS_Length(20), S50 = oSQX->tS_Length(50),
                      S80 = oSQX->tS_Length(80);
    return runStep(oSQX, "DbUpgradeStep_2_0_6",
                   {createTable(oSQX, "SYL_Logging",
                                {{"SYL_ID", I},
                                 {"SYL_Aktion", S20},
                                 {"SYL_ClientProgramm", S20},
                                 {"SYL_ClientVersion", S20},
                                 {"SYL_Standkorr", D},
                                 {"SYL_KrzKorr", S20},
                                 {"SYL_Computer", S50},
                                 {"SYL_MacAdresse", S20},
                                 {"SYL_Tabelle", S50},
                                 {"SYL_Record_ID", I},
                                 {"SYL_Variable", S50},
                                 {"SYL_Wert_Alt", S80},
                                 {"SYL_Wert_Neu", S80},
                                 {"SYL_Memo", M}})},
                   "2.0.6");
}

namespace {

// A planning table and the columns of its table class.
template <class R>
std::pair<std::string, std::vector<std::string>> TabelleDerKlasse(const char* sTable) {
    const auto& cls = R::Class();
    std::vector<std::string> columns;
    // Variables are numbered from 1 to ClassGetVarCount, and each gives its database column name.
    for (int i = 1; i <= cls.ClassGetVarCount(); ++i) columns.push_back(cls.DbNameByNr(i));
    return {sTable, columns};
}

}  // namespace

std::string DbCheckSchema(TSQX* oSQX) {
    sqldrv::Connection* connection = oSQX ? oSQX->Connection() : nullptr;
    if (!connection) return "Die Datenbank ist nicht verbunden.";
    // Five tables take their required columns from their record classes; SYL_Logging lists its
    // columns by hand.
    const std::vector<std::pair<std::string, std::vector<std::string>>> needed = {
        TabelleDerKlasse<TVQRecord_TABLE_MSR_MasterRegeln>("MSR_MasterRegeln"),
        TabelleDerKlasse<TVQRecord_TABLE_MST_MasterTexte>("MST_MasterTexte"),
        TabelleDerKlasse<TVQRecord_TABLE_FLT_Filter>("FLT_Filter"),
        TabelleDerKlasse<TVQRecord_TABLE_MSV_Verweise>("MSV_Verweise"),
        TabelleDerKlasse<TVQRecord_TABLE_PSR_ProjektStruktur>("PSR_ProjektStruktur"),
        {"SYL_Logging",
         {"SYL_ID", "SYL_Aktion", "SYL_ClientProgramm", "SYL_ClientVersion", "SYL_Standkorr",
          "SYL_KrzKorr", "SYL_Computer", "SYL_MacAdresse", "SYL_Tabelle", "SYL_Record_ID",
          "SYL_Wert_Alt", "SYL_Wert_Neu"}},
    };
    std::vector<std::string> tables;
    std::string error = connection->tableNames(tables);
    // A catalogue that cannot be read ends the check at once, before any missing table or column
    // is reported.
    if (!error.empty()) return "Der Katalog der Datenbank ist nicht lesbar: " + error;
    std::string fehlendeTabellen, fehlendeSpalten;
    for (const auto& [table, columns] : needed) {
        // Table and column names are matched with SameText.
        const bool da = std::any_of(tables.begin(), tables.end(),
                                    [&](const std::string& t) { return SameText(t, table); });
        if (!da) {
            fehlendeTabellen += (fehlendeTabellen.empty() ? "" : ", ") + table;
            // The columns of a missing table are not reported as well.
            continue;
        }
        std::vector<sqldrv::Column> stored;
        error = connection->columns(table, stored);
        if (!error.empty()) return "Der Katalog der Datenbank ist nicht lesbar: " + error;
        for (const std::string& column : columns) {
            const bool vorhanden =
                std::any_of(stored.begin(), stored.end(),
                            [&](const sqldrv::Column& c) { return SameText(c.name, column); });
            if (!vorhanden)
                fehlendeSpalten +=
                    (fehlendeSpalten.empty() ? "" : ", ") + column + " (" + table + ")";
        }
    }
    // Otherwise the text lists the gaps, e.g. "…braucht:\r\nSpalten: FLT_Wert (FLT_Filter)".
    if (fehlendeTabellen.empty() && fehlendeSpalten.empty()) return {};
    std::string text = "Der Datenbank fehlt, was das Programm braucht:";
    if (!fehlendeTabellen.empty()) text += "\r\nTabellen: " + fehlendeTabellen;
    if (!fehlendeSpalten.empty()) text += "\r\nSpalten: " + fehlendeSpalten;
    return text;
}

std::string DbZeichensatzHinweis(TSQX* oSQX) {
    if (!oSQX) return {};
    std::vector<std::pair<std::string, std::string>> gelesen;
    // Any error reading the character sets means no hint is given.
    if (!oSQX->TableCharsets({"MSR_MasterRegeln", "MST_MasterTexte", "FLT_Filter", "MSV_Verweise",
                              "PSR_ProjektStruktur", "SYL_Logging"},
                             gelesen)
             .empty())
        return {};
    std::map<std::string, std::set<std::string>> tabellen;  // character set -> tables
    // The std::map and std::set order the hint by character set name and, within each set, by
    // table name.
    for (const auto& [tabelle, zeichensatz] : gelesen) tabellen[zeichensatz].insert(tabelle);
    std::string text;
    for (const auto& [zeichensatz, namen] : tabellen) {
        std::string liste;
        for (const std::string& n : namen) liste += (liste.empty() ? "" : ", ") + n;
        text += (text.empty() ? "" : " ") + std::string("Die Tabellen ") + liste +
                " speichern Texte im Zeichensatz " + zeichensatz + ".";
    }
    // An empty list of tables read gives no hint.
    if (text.empty()) return {};
    return "Hinweis zur Datenbank \"" + oSQX->DbDatabase() + "\": " + text +
           " Texte mit Zeichen, die dieser Zeichensatz nicht kennt, werden beim Speichern "
           "abgelehnt.";
}

}  // namespace vq
