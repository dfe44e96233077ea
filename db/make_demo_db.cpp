// w260_make_demo_db <database file>
// w260_make_demo_db --mysql <connection file>
//
// Makes a new planning database that a first user can open: the base schema of version 2.0.2,
// then the client's own schema upgrade to the current version (the same code the client runs at
// its start), then the demo catalogue.
//
// The first form makes a new database file; an existing file is never touched. The second fills
// an empty database on a MariaDB or MySQL server. The connection file holds one "key=value" per
// line, with the keys of the login file or of the test server's connection file:
//   DBSERVER (or host), DBPORT (or port), socket, DBDATABASE (or database), USER (or user),
//   PASSWORD (or password)
// A database that holds tables already is not touched. The password travels in that file only,
// never on the command line, where every user of the machine could read it.
//
// Messages go to standard error; the exit code is 0 on success, 1 when the database could not
// be made (what this run made is removed again) and 2 for a wrong call.
#include <sys/stat.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Cp1252.h"
#include "TComponent.h"
#include "cmod_fil.h"
#include "cmod_string.h"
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

int usage() {
    std::cerr << "Aufruf: " << kProgram << " <Datenbankdatei>\n"
              << "        " << kProgram << " --mysql <Verbindungsdatei>\n"
              << "Legt eine neue Planungsdatenbank mit dem Demo-Katalog an: eine neue Datei,\n"
              << "oder eine leere Datenbank auf einem MariaDB- oder MySQL-Server, deren\n"
              << "Verbindungsdaten (DBSERVER, DBPORT, DBDATABASE, USER, PASSWORD) in der\n"
              << "Verbindungsdatei stehen.\n";
    return 2;
}

// Runs a whole script. The engine splits it into its statements, so that each gets the
// dialect translation. Where the engine has transactions the script runs in one, and a failure
// leaves nothing of it behind; elsewhere the caller removes what was made.
std::string runScript(vq::TSQX& sqx, const char* script) {
    sqldrv::Connection* connection = sqx.Connection();
    if (!connection)
        return sqx.ErrorText().empty() ? std::string("Keine Verbindung zur Datenbank.")
                                       : sqx.ErrorText();
    const bool transaction = connection->beginTransaction().empty();
    std::string error = connection->executeScript(script);
    if (transaction) {
        if (error.empty()) error = connection->commit();
        if (!error.empty()) connection->rollback();
    }
    return error;
}

// Fills the new, empty database the login component names; the error text, empty on success.
std::string fillDatabase(vq::TSQX& sqx) {
    std::string error = runScript(sqx, w260db::kSchemaScript);
    if (!error.empty()) {
        error = "Das Basis-Schema " + std::string(vq::kDbVersionBase) +
                " konnte nicht angelegt werden: " + error;
    } else if (!vq::DbCheckVersion(&sqx)) {
        error = "Die Aktualisierung der Datenbank ist fehlgeschlagen.";
    } else {
        sqx.SyiClearCache();
        const std::string version = sqx.SyiGetS("DB", "VERSION", "", 0);
        if (version != vq::kDbVersionCurrent)
            error = "Die Datenbank hat die Version \"" + version + "\" statt " +
                    vq::kDbVersionCurrent + ".";
    }
    if (error.empty()) {
        error = runScript(sqx, w260db::kDemoDataScript);
        if (!error.empty()) error = "Die Demo-Daten konnten nicht geladen werden: " + error;
    }
    return error;
}

int makeFile(const std::string& path) {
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
    {
        vq::TComponent owner(nullptr);
        auto* login = new vq::TUserLogin(&owner);
        login->SetDbType("ADOMDB");
        login->SetDbDatabaseFile(path);
        auto* sqx = new vq::TSQX(&owner);
        sqx->SetUserLogin(login);
        error = fillDatabase(*sqx);
        sqx->Fini();
        owner.DestroyComponents();
    }
    if (!error.empty()) {
        std::remove(path.c_str());
        std::cerr << kProgram << ": " << error << "\n";
        return 1;
    }
    std::cout << "Demo-Datenbank angelegt: " << path << " (Version " << vq::kDbVersionCurrent
              << ")\n";
    return 0;
}

// Where the server is and which database to fill, read from a connection file.
struct ServerDatabase {
    std::string host, socket, database, user, password;
    int port = 0;
};

// The connection file's values; false with the reason when it cannot be read or lacks the
// database or the user. Read as every configuration file is: a device or a huge file is no
// connection file, and an editor's byte-order mark does not hide the first key.
bool readConnectionFile(const std::string& path, ServerDatabase& out, std::string& why) {
    std::string bytes;
    why = vq::ReadConfigFile(path, bytes);
    if (!why.empty()) return false;
    std::istringstream in(vq::cp1252::decodeFileText(bytes));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = vq::UpperCase(vq::Trim(line.substr(0, eq)));
        // A password may begin or end with blanks; the other values are trimmed.
        const std::string raw = line.substr(eq + 1), value = vq::Trim(raw);
        if (key == "DBSERVER" || key == "HOST") out.host = value;
        if (key == "DBPORT" || key == "PORT") out.port = vq::TextToInt(value, 0);
        if (key == "SOCKET") out.socket = value;
        if (key == "DBDATABASE" || key == "DATABASE") out.database = value;
        if (key == "USER") out.user = value;
        if (key == "PASSWORD") out.password = raw;
    }
    if (out.database.empty() || out.user.empty()) {
        why = "In der Verbindungsdatei " + path + " fehlt DBDATABASE oder USER.";
        return false;
    }
    return true;
}

// Drops the tables of a database that was empty before this run.
void dropTables(sqldrv::Connection& connection) {
    std::vector<std::string> tables;
    if (!connection.tableNames(tables).empty()) return;
    for (const auto& t : tables) connection.execute("DROP TABLE " + t);
}

int makeOnServer(const std::string& connectionFile) {
    ServerDatabase where;
    std::string why;
    if (!readConnectionFile(connectionFile, where, why)) {
        std::cerr << kProgram << ": " << why << "\n";
        return 1;
    }
    vq::TComponent owner(nullptr);
    auto* login = new vq::TUserLogin(&owner);
    login->SetDbType("MYSQL");
    // TCP when a port is named; otherwise the socket, when one is named (the provider reads a
    // server name that begins with "/" as the server's socket).
    login->SetDbServer(where.port > 0 || where.socket.empty() ? where.host : where.socket);
    login->SetDbPort(where.port);
    login->SetDbDatabase(where.database);
    login->SetUser(where.user);
    login->SetPassword(where.password);
    auto* sqx = new vq::TSQX(&owner);
    sqx->SetUserLogin(login);

    const std::string name = "Die Datenbank " + where.database;
    int rc = 0;
    sqldrv::Connection* connection = sqx->Connection();
    std::vector<std::string> tables;
    std::string error = connection ? connection->tableNames(tables) : sqx->ErrorText();
    if (!connection && error.empty()) error = "Keine Verbindung zur Datenbank.";
    if (!error.empty()) {
        std::cerr << kProgram << ": " << name << " ist nicht erreichbar: " << error << "\n";
        rc = 1;
    } else if (!tables.empty()) {
        std::cerr << kProgram << ": " << name
                  << " enthält schon Tabellen; sie wird nicht verändert.\n";
        rc = 1;
    } else {
        error = fillDatabase(*sqx);
        if (!error.empty()) {
            if (sqx->Connection()) dropTables(*sqx->Connection());
            std::cerr << kProgram << ": " << error << "\n";
            rc = 1;
        }
    }
    const std::string hinweis = rc == 0 ? vq::DbZeichensatzHinweis(sqx) : std::string();
    sqx->Fini();
    owner.DestroyComponents();
    if (rc == 0)
        std::cout << "Demo-Datenbank angelegt: " << where.database << " (Version "
                  << vq::kDbVersionCurrent << ")\n";
    if (!hinweis.empty()) std::cout << hinweis << "\n";
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--mysql" && !args[1].empty()) return makeOnServer(args[1]);
    if (args.size() == 1 && !args[0].empty() && args[0].rfind("--", 0) != 0)
        return makeFile(args[0]);
    return usage();
}
