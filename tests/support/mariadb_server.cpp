#include "mariadb_server.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

namespace testsupport {

std::optional<MariaDbServer> MariaDbServer::fromEnvironment(std::string& why) {
    const char* file = std::getenv("W260_TEST_MARIADB");
    if (!file || !*file) {
        why = "W260_TEST_MARIADB is not set: no MariaDB test server (./test.sh starts one)";
        return std::nullopt;
    }
    std::ifstream in(file);
    if (!in) {
        why = std::string("W260_TEST_MARIADB names no readable file: ") + file;
        return std::nullopt;
    }
    MariaDbServer s;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "host") s.host = value;
        if (key == "port") s.port = static_cast<unsigned>(std::atoi(value.c_str()));
        if (key == "socket") s.socket = value;
        if (key == "user") s.user = value;
        if (key == "password") s.password = value;
        if (key == "database") s.database = value;
    }
    if (s.host.empty() || s.port == 0 || s.user.empty()) {
        why = std::string("the MariaDB connection file lacks host, port or user: ") + file;
        return std::nullopt;
    }
    return s;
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

ScratchDatabase::ScratchDatabase(const MariaDbServer& server) : server_(server) {
    static std::atomic<int> counter{0};
    // The test account may create databases whose names begin with "w260".
    name_ = "w260t_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    sqldrv::MariaDbConnection admin(server_.settings(""));
    error_ = admin.open();
    if (error_.empty()) error_ = admin.execute("DROP DATABASE IF EXISTS " + name_);
    if (error_.empty()) error_ = admin.execute("CREATE DATABASE " + name_);
}

ScratchDatabase::~ScratchDatabase() {
    sqldrv::MariaDbConnection admin(server_.settings(""));
    if (admin.open().empty()) admin.execute("DROP DATABASE IF EXISTS " + name_);
}

}  // namespace testsupport
