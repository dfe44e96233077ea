// w260_make_demo_db <database file>
//
// Makes a new planning database file that a first user can open: the base schema of version
// 2.0.2, then the client's own schema upgrade to the current version (the same code the client
// runs at its start), then the demo catalogue. An existing file is never touched. Messages go to
// standard error; the exit code is 0 on success, 1 when the database could not be made (a file
// made by this run is removed again) and 2 for a wrong call.
#include <sys/stat.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "TComponent.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "db_scripts.h"
#include "pas_W260_Konvert.h"
#include "sql_driver.h"
#include "sqlite_connection.h"

namespace {

const char* const kProgram = "w260_make_demo_db";

bool pathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Runs a whole script in one transaction. The engine splits it into its statements, so that
// each gets the dialect translation; a failure leaves nothing of the script behind.
std::string runScript(vq::TSQX& sqx, const char* script) {
    sqldrv::Connection* connection = sqx.Connection();
    if (!connection)
        return sqx.ErrorText().empty() ? std::string("Keine Verbindung zur Datenbank.")
                                       : sqx.ErrorText();
    std::string error = connection->beginTransaction();
    if (!error.empty()) return error;
    error = connection->executeScript(script);
    if (error.empty()) error = connection->commit();
    if (!error.empty()) connection->rollback();
    return error;
}

// Fills the new, empty file; the error text, empty on success.
std::string fillDatabase(const std::string& path) {
    vq::TComponent owner(nullptr);
    auto* login = new vq::TUserLogin(&owner);
    login->SetDbType("ADOMDB");
    login->SetDbDatabaseFile(path);
    auto* sqx = new vq::TSQX(&owner);
    sqx->SetUserLogin(login);

    std::string error = runScript(*sqx, w260db::kSchemaScript);
    if (!error.empty()) {
        error = "Das Basis-Schema " + std::string(vq::kDbVersionBase) +
                " konnte nicht angelegt werden: " + error;
    } else if (!vq::DbCheckVersion(sqx)) {
        error = "Die Aktualisierung der Datenbank ist fehlgeschlagen.";
    } else {
        sqx->SyiClearCache();
        const std::string version = sqx->SyiGetS("DB", "VERSION", "", 0);
        if (version != vq::kDbVersionCurrent)
            error = "Die Datenbank hat die Version \"" + version + "\" statt " +
                    vq::kDbVersionCurrent + ".";
    }
    if (error.empty()) {
        error = runScript(*sqx, w260db::kDemoDataScript);
        if (!error.empty()) error = "Die Demo-Daten konnten nicht geladen werden: " + error;
    }
    sqx->Fini();
    owner.DestroyComponents();
    return error;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]).empty()) {
        std::cerr << "Aufruf: " << kProgram << " <Datenbankdatei>\n"
                  << "Legt eine neue Planungsdatenbank mit dem Demo-Katalog an.\n";
        return 2;
    }
    const std::string path = argv[1];
    if (pathExists(path)) {
        std::cerr << kProgram << ": Die Datei " << path
                  << " gibt es schon; sie wird nicht überschrieben.\n";
        return 1;
    }
    std::string error = sqldrv::SqliteConnection::createDatabaseFile(path);
    if (!error.empty()) {
        std::cerr << kProgram << ": Die Datei " << path
                  << " konnte nicht angelegt werden: " << error << "\n";
        return 1;
    }
    error = fillDatabase(path);
    if (!error.empty()) {
        std::remove(path.c_str());
        std::cerr << kProgram << ": " << error << "\n";
        return 1;
    }
    std::cout << "Demo-Datenbank angelegt: " << path << " (Version " << vq::kDbVersionCurrent
              << ")\n";
    return 0;
}
