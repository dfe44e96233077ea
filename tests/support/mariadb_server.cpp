/*
 * Locates MariaDB servers for the tests and manages servers and databases on them. The shared test
 * server comes from a key=value connection file named by an environment variable.
 * PrivateMariaDbServer starts a server of its own through a shell script in a temporary folder and
 * reads the same kind of file the script writes. ScratchDatabase creates a uniquely named database
 * and drops it again, and kill and waitGone end a connection from an administrative one and poll
 * the process list.
 */
#include "mariadb_server.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "run_program.h"
#include "test_values.h"

namespace testsupport {

namespace {

std::optional<MariaDbServer> fromFile(const char* file, std::string& why) {
    std::ifstream in(file);
    if (!in) {
        why = std::string("W260_TEST_MARIADB names no readable file: ") + file;
        return std::nullopt;
    }
    MariaDbServer s;
    std::string line;
    while (std::getline(in, line)) {
        // Removing a trailing carriage return lets files with CRLF line ends give clean values.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto eq = line.find('=');
        // Lines without "=" are skipped, and only the first "=" splits, so a value may contain
        // "=". Unknown keys are ignored, and a repeated key keeps its last value.
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "host") s.host = value;
        if (key == "port") s.port = static_cast<unsigned>(std::atoi(value.c_str()));
        if (key == "socket") s.socket = value;
        if (key == "user") s.user = value;
        if (key == "password") s.password = value;
        if (key == "database") s.database = value;
        if (key == "restricted_user") s.restrictedUser = value;
        if (key == "restricted_password") s.restrictedPassword = value;
    }
    // The socket, password, database and restricted account may stay empty. A non-numeric port
    // becomes 0 through atoi and is rejected here.
    if (s.host.empty() || s.port == 0 || s.user.empty()) {
        why = std::string("the MariaDB connection file lacks host, port or user: ") + file;
        return std::nullopt;
    }
    return s;
}

// A program on the search path, or in the system folders that a user's path may leave out.
bool programThere(const std::string& name) {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The appended system folders let a user PATH without /usr/sbin still find mariadbd.
    path += ":/usr/sbin:/sbin";
    std::stringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

}  // namespace

std::optional<MariaDbServer> MariaDbServer::fromEnvironment(std::string& why) {
    const char* file = std::getenv("W260_TEST_MARIADB");
    if (!file || !*file) {
        why = "W260_TEST_MARIADB is not set: no MariaDB test server (./test.sh starts one)";
        return std::nullopt;
    }
    return fromFile(file, why);
}

std::optional<MariaDbServer> MariaDbServer::oldFromEnvironment(std::string& why) {
    const char* file = std::getenv("W260_TEST_MARIADB_OLD");
    if (!file || !*file) {
        why =
            "W260_TEST_MARIADB_OLD is not set: no MariaDB test server with older defaults "
            "(./test.sh starts one)";
        return std::nullopt;
    }
    return fromFile(file, why);
}

std::string MariaDbServer::kill(const std::string& connectionId) const {
    sqldrv::MariaDbConnection admin(settings(""));
    std::string error = admin.open();
    // The KILL is sent only when the admin connection opened, and the wait runs only when the KILL
    // succeeded.
    if (error.empty()) error = admin.execute("KILL CONNECTION " + connectionId);
    return error.empty() ? waitGone(connectionId) : error;
}

std::string MariaDbServer::waitGone(const std::string& connectionId) const {
    sqldrv::MariaDbConnection admin(settings(""));
    std::string error;
    // A failed question is asked again (a busy server may fail one): only the answer counts.
    const bool gone = waitFor(
        [&] {
            error = admin.open();
            sqldrv::ResultSet rs;
            if (error.empty())
                error = admin.query(
                    "SELECT count(*) FROM information_schema.PROCESSLIST WHERE ID=" + connectionId,
                    rs);
            // A query error makes the predicate return false, so waitFor asks again until the 60
            // seconds end; the last error then goes into the message.
            return error.empty() && rs.value(0).asText() == "0";
        },
        std::chrono::seconds(60));
    if (gone) return {};
    return "the server still holds connection " + connectionId +
           (error.empty() ? std::string() : ": " + error);
}

PrivateMariaDbServer::PrivateMariaDbServer(std::string serverOptions, const char* sqlMode)
    : options_(std::move(serverOptions)), sqlMode_(sqlMode) {
    if (!programThere("mariadbd") || !programThere("mariadb-install-db")) {
        skipReason = "mariadbd is not installed: no MariaDB server of the test's own";
        return;
    }
    // dir_ is created only after the program check, so the destructor runs stop only for a server
    // that was started or attempted.
    dir_ = std::make_unique<TempDir>();
    folder_ = dir_->path() + "mariadb";
    error = run("start");
    if (!error.empty()) return;
    std::string why;
    server = fromFile((folder_ + "/connection.env").c_str(), why);
    if (!server) error = why;
}

PrivateMariaDbServer::~PrivateMariaDbServer() {
    if (dir_) run("stop");
}

std::string PrivateMariaDbServer::halt() {
    return run("halt");
}
std::string PrivateMariaDbServer::resume() {
    return run("resume");
}

std::string PrivateMariaDbServer::admin(const std::string& script) const {
    if (!server) return "no server";
    sqldrv::MariaDbSettings s;
    s.unixSocket = server->socket;
    // The administrator logs in through the socket as the user who started the server.
    const passwd* pw = ::getpwuid(::geteuid());
    s.user = pw ? pw->pw_name : "root";
    sqldrv::MariaDbConnection c(s);
    std::string error = c.open();
    // Statements run in order, and the first error, including one from open, stops the rest.
    for (const std::string& sql : sqldrv::MariaDbConnection::splitStatements(script))
        if (error.empty()) error = c.execute(sql);
    return error;
}

std::string PrivateMariaDbServer::run(const std::string& command) {
    std::vector<std::pair<std::string, std::string>> env = {
        {"PATH", std::string(std::getenv("PATH") ? std::getenv("PATH") : "") + ":/usr/sbin:/sbin"},
        {"W260_MARIADB_OPTIONS", options_}};
    if (sqlMode_) env.emplace_back("W260_MARIADB_SQL_MODE", sqlMode_);
    // The script receives the command and the server's folder, with the extended PATH and the
    // server options in its environment.
    const ProgramResult r = runProgram("/bin/bash", {W260_MARIADB_SCRIPT, command, folder_}, env);
    // Only exit code 0 counts as success; any other code is returned together with the script's
    // standard error.
    if (r.exitCode == 0) return {};
    return "scripts/mariadb-test-server.sh " + command + " failed (" + std::to_string(r.exitCode) +
           "): " + r.stderrText;
}

sqldrv::MariaDbSettings MariaDbServer::settings(const std::string& db) const {
    sqldrv::MariaDbSettings out;
    out.host = host;
    out.port = port;
    out.user = user;
    out.password = password;
    out.database = db;
    return out;
}

MariaDbServer MariaDbServer::via(const std::string& viaHost, unsigned viaPort) const {
    MariaDbServer out = *this;
    out.host = viaHost;
    out.port = viaPort;
    return out;
}

std::string MariaDbServer::loginKeys(const std::string& db) const {
    // For example, host h, port 3306 and database d give the lines DBSERVER=h, DBPORT=3306 and
    // DBDATABASE=d, followed by USER and PASSWORD.
    return "DBSERVER=" + host + "\nDBPORT=" + std::to_string(port) + "\nDBDATABASE=" + db +
           "\nUSER=" + user + "\nPASSWORD=" + password + "\n";
}

ScratchDatabase::ScratchDatabase(const MariaDbServer& server) : server_(server) {
    static std::atomic<int> counter{0};
    // The test account may create databases whose names begin with "w260".
    name_ = "w260t_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    sqldrv::MariaDbConnection admin(server_.settings(""));
    error_ = admin.open();
    // A database left behind by an earlier process with the same id is dropped before the create.
    if (error_.empty()) error_ = admin.execute("DROP DATABASE IF EXISTS " + name_);
    if (error_.empty()) error_ = admin.execute("CREATE DATABASE " + name_);
}

ScratchDatabase::~ScratchDatabase() {
    sqldrv::MariaDbConnection admin(server_.settings(""));
    // Cleanup ignores a failed connect or drop, in which case the database remains on the server.
    if (admin.open().empty()) admin.execute("DROP DATABASE IF EXISTS " + name_);
}

}  // namespace testsupport
