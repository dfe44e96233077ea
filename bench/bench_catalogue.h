#pragma once

// The generated catalogue of the benchmark programs: a new database file with the schema and
// about <thousands> * 1000 master rules in five levels, and a database component on it.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "TComponent.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "db_scripts.h"
#include "pas_W260_Konvert.h"
#include "sqlite_connection.h"

namespace bench {

inline std::unique_ptr<vq::TComponent> g_owner;

inline vq::TSQX* openDatabase(const std::string& file) {
    g_owner = std::make_unique<vq::TComponent>(nullptr);
    auto* login = new vq::TUserLogin(g_owner.get());
    login->SetDbType("ADOMDB");
    login->SetDbDatabaseFile(file);
    auto* sqx = new vq::TSQX(g_owner.get());
    sqx->SetUserLogin(login);
    if (!sqx->Init().empty()) return nullptr;
    return sqx;
}

// Children per parent on each level: 9 plant types, 10 areas each, 11 parts each, one part group
// each, and per part group as many plant elements as make the count asked for (100 for
// 100,000 rules). Codes of levels 1 to 4 are unique within their level and stay below 1000.
inline int generateCatalogue(const std::string& file, int thousands) {
    std::remove(file.c_str());
    if (std::string error = sqldrv::SqliteConnection::createDatabaseFile(file); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return -1;
    }
    vq::TSQX* sqx = openDatabase(file);
    if (!sqx || !sqx->Connection()->executeScript(w260db::kSchemaScript).empty() ||
        !vq::DbCheckVersion(sqx)) {
        std::fprintf(stderr, "Schema konnte nicht angelegt werden\n");
        return -1;
    }
    const int fan[] = {0, 9, 10, 11, 1, std::max(1, thousands)};
    sqldrv::Connection* db = sqx->Connection();
    db->beginTransaction();
    int id = 0;
    std::string batch;
    auto add = [&](int level, int ix, int parent, int lfd) {
        ++id;
        batch += "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,"
                 "MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,"
                 "MSR_MST_ID) VALUES (" +
                 std::to_string(id) + ",1," + std::to_string(level) + "," + std::to_string(ix) +
                 "," + std::to_string(lfd) + ",'Regel " + std::to_string(id) + " für Größe'," +
                 std::to_string(parent) + "," + std::to_string(id % 7) + ",0,0);";
        if (batch.size() > 1 << 20) {
            db->executeScript(batch);
            batch.clear();
        }
    };
    std::vector<int> parents{0};
    for (int level = 1; level <= 5; ++level) {
        std::vector<int> next;
        int code = 0;
        for (int parent : parents) {
            for (int k = 1; k <= fan[level]; ++k) {
                // Level-5 codes run within their group; a running number above 999 would end
                // the group in the tree, so long groups keep their codes small.
                const int ix = level < 5 ? ++code : k;
                add(level, ix, parent, k);
                if (level < 5) next.push_back(ix);
            }
        }
        parents = std::move(next);
    }
    db->executeScript(batch);
    db->commit();
    // A few filters, so that the visibility test finds something.
    db->executeScript(
        "INSERT INTO FLT_Filter (FLT_ID,FLT_Ebene,FLT_Code,FLT_ErgebnisEbene,FLT_ErgebnisCode,"
        "FLT_FilterEbene,FLT_FilterCode,FLT_Wert) VALUES (1,4,1,5,3,3,1,1);"
        "INSERT INTO FLT_Filter (FLT_ID,FLT_Ebene,FLT_Code,FLT_ErgebnisEbene,FLT_ErgebnisCode,"
        "FLT_FilterEbene,FLT_FilterCode,FLT_Wert) VALUES (2,4,2,5,7,3,2,1);");
    sqx->Fini();
    g_owner.reset();
    return id;
}

}  // namespace bench
