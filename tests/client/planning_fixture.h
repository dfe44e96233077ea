#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "AppLogLine.h"
#include "TAppLog.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "dede_VQ_SQX.h"
#include "engine_fixture.h"
#include "recorders.h"

namespace testsupport {

// "CREATE TABLE" of a table with columns given as "name kind,...", the kinds being those of the
// schema upgrade's type builders (I integer, R real, D date-time, B Boolean, M memo, S<n> text
// of n characters). The first column is the key; the table ends as the provider ends tables.
inline std::string planningTable(vq::TSQX& sqx, const std::string& table,
                                 const std::string& columns) {
    std::string sql = "CREATE TABLE " + table + " (";
    std::string key;
    std::size_t from = 0;
    while (from < columns.size()) {
        std::size_t comma = columns.find(',', from);
        if (comma == std::string::npos) comma = columns.size();
        const std::string column = columns.substr(from, comma - from);
        const std::size_t blank = column.find(' ');
        const std::string name = column.substr(0, blank), kind = column.substr(blank + 1);
        std::string type;
        switch (kind[0]) {
            case 'I':
                type = sqx.tI();
                break;
            case 'R':
                type = sqx.tR();
                break;
            case 'D':
                type = sqx.tD();
                break;
            case 'B':
                type = sqx.tB();
                break;
            case 'M':
                type = sqx.tM();
                break;
            default:
                type = sqx.tS_Length(std::stoi(kind.substr(1)));
                break;
        }
        sql += (key.empty() ? "" : ",") + name + " " + type + (key.empty() ? " NOT NULL" : "");
        if (key.empty()) key = name;
        from = comma + 1;
    }
    sql += ",PRIMARY KEY (" + key + ")";
    return sql + (sqx.SQY() ? sqx.SQY()->fCreateTableEnd() : std::string(")"));
}

// The planning tables as a database of schema version 2.0.6 holds them, in the engine's own
// column types, for the tests of the table classes and the in-memory tables.
inline std::vector<std::string> planningSchema(vq::TSQX& sqx) {
    return {
        planningTable(sqx, "MST_MasterTexte",
                      "MST_ID I,MST_Nr_Struktur I,MST_Ebene I,MST_Code I,MST_Text S80,"
                      "MST_Standkorr D,MST_KrzKorr S20"),
        planningTable(sqx, "MSR_MasterRegeln",
                      "MSR_ID I,MSR_Nr_Struktur I,MSR_Ebene I,MSR_MST_IX I,MSR_Lfd I,"
                      "MSR_Text S80,MSR_MST_IX_Parent I,MSR_IX_Kostenart I,MSR_IX_Kostenart2 I,"
                      "MSR_MST_ID I,MSR_Standkorr D,MSR_KrzKorr S20"),
        planningTable(sqx, "FLT_Filter",
                      "FLT_ID I,FLT_Ebene I,FLT_Code I,FLT_ErgebnisEbene I,FLT_ErgebnisCode I,"
                      "FLT_FilterEbene I,FLT_FilterCode I,FLT_Standkorr D,FLT_KrzKorr S20"),
        "ALTER TABLE FLT_Filter ADD FLT_Wert " + sqx.tI(),
        planningTable(sqx, "MSV_Verweise",
                      "MSV_ID I,MSV_ID_Perm S50,MSV_Deaktiviert B,MSV_SEN S80,MSV_Memo M,"
                      "MSV_Standkorr D,MSV_KrzKorr S20"),
        planningTable(sqx, "PSR_ProjektStruktur",
                      "PSR_ID I,PSR_SEN S80,PSR_Betrag R,PSR_Standkorr D,PSR_KrzKorr S20"),
        planningTable(sqx, "SYL_Logging",
                      "SYL_ID I,SYL_Aktion S20,SYL_ClientProgramm S20,SYL_ClientVersion S20,"
                      "SYL_Standkorr D,SYL_KrzKorr S20,SYL_Computer S50,SYL_MacAdresse S20,"
                      "SYL_Tabelle S50,SYL_Record_ID I,SYL_Variable S50,SYL_Wert_Alt S80,"
                      "SYL_Wert_Neu S80,SYL_Memo M"),
    };
}

// Keeps the statements the database component runs (its debug lines that are SQL).
class StatementLog : public vq::TAppLog {
public:
    std::string LogFormat(const std::string& sText, const std::string& sUnit,
                          const std::string& sFunction) override {
        return vq::FormatAppLogLine(sText, sUnit, sFunction);
    }
    void LogError(const std::string&, bool) override {}
    void LogDebugInfo(const std::string& sText, bool) override {
        for (const char* verb : {"SELECT", "INSERT", "UPDATE", "DELETE"})
            if (sText.rfind(verb, 0) == 0) statements.push_back(sText);
    }
    void LogInfo(const std::string&, bool) override {}
    // The statements run since the last call.
    std::vector<std::string> take() { return std::exchange(statements, {}); }

    std::vector<std::string> statements;
};

// A new database of each engine with the planning tables, the user "mm" and a record of the
// statements and message boxes.
class PlanningDb : public EngineTest {
protected:
    void SetUp() override {
        ASSERT_EQ(sqx->Init(), "");
        for (const auto& sql : planningSchema(*sqx)) ASSERT_EQ(sqx->Execute(sql), "") << sql;
        login->SetUserNameCalc(vq::ucFixNameFromHere);
        login->SetUserNameForDbFix("mm");
        sqx->SetAppConnection(&log);
    }
    ~PlanningDb() override {
        if (sqx) sqx->SetAppConnection(nullptr);
    }

    StatementLog log;
    RecordingNotifier boxes;
};

}  // namespace testsupport
