#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "AppLogLine.h"
#include "TAppLog.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "db_fixture.h"
#include "recorders.h"

// The planning tables as a database of schema version 2.0.6 holds them (file-database types),
// for the tests of the table classes and the in-memory tables.
namespace testsupport {

inline const char* const kPlanningSchema[] = {
    "CREATE TABLE MST_MasterTexte (MST_ID INTEGER NOT NULL,MST_Nr_Struktur INTEGER,"
    "MST_Ebene INTEGER,MST_Code INTEGER,MST_Text TEXT(80),MST_Standkorr DATETIME,"
    "MST_KrzKorr TEXT(20),PRIMARY KEY (MST_ID))",
    "CREATE TABLE MSR_MasterRegeln (MSR_ID INTEGER NOT NULL,MSR_Nr_Struktur INTEGER,"
    "MSR_Ebene INTEGER,MSR_MST_IX INTEGER,MSR_Lfd INTEGER,MSR_Text TEXT(80),"
    "MSR_MST_IX_Parent INTEGER,MSR_IX_Kostenart INTEGER,MSR_IX_Kostenart2 INTEGER,"
    "MSR_MST_ID INTEGER,MSR_Standkorr DATETIME,MSR_KrzKorr TEXT(20),PRIMARY KEY (MSR_ID))",
    "CREATE TABLE FLT_Filter (FLT_ID INTEGER NOT NULL,FLT_Ebene INTEGER,FLT_Code INTEGER,"
    "FLT_ErgebnisEbene INTEGER,FLT_ErgebnisCode INTEGER,FLT_FilterEbene INTEGER,"
    "FLT_FilterCode INTEGER,FLT_Standkorr DATETIME,FLT_KrzKorr TEXT(20),PRIMARY KEY (FLT_ID))",
    "ALTER TABLE FLT_Filter ADD FLT_Wert INTEGER",
    "CREATE TABLE MSV_Verweise (MSV_ID INTEGER NOT NULL,MSV_ID_Perm TEXT(50),"
    "MSV_Deaktiviert BIT,MSV_SEN TEXT(80),MSV_Memo LONGTEXT,MSV_Standkorr DATETIME,"
    "MSV_KrzKorr TEXT(20),PRIMARY KEY (MSV_ID))",
    "CREATE TABLE PSR_ProjektStruktur (PSR_ID INTEGER NOT NULL,PSR_SEN TEXT(80),"
    "PSR_Betrag DOUBLE,PSR_Standkorr DATETIME,PSR_KrzKorr TEXT(20),PRIMARY KEY (PSR_ID))",
    "CREATE TABLE SYL_Logging (SYL_ID INTEGER NOT NULL,SYL_Aktion TEXT(20),"
    "SYL_ClientProgramm TEXT(20),SYL_ClientVersion TEXT(20),SYL_Standkorr DATETIME,"
    "SYL_KrzKorr TEXT(20),SYL_Computer TEXT(50),SYL_MacAdresse TEXT(20),SYL_Tabelle TEXT(50),"
    "SYL_Record_ID INTEGER,SYL_Variable TEXT(50),SYL_Wert_Alt TEXT(80),SYL_Wert_Neu TEXT(80),"
    "SYL_Memo LONGTEXT,PRIMARY KEY (SYL_ID))",
};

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

// The fixture database with the planning tables, the user "mm" and a record of the statements
// and message boxes.
class PlanningDb : public DbFixture {
public:
    PlanningDb() {
        for (const char* sql : kPlanningSchema) EXPECT_EQ(sqx->Execute(sql), "") << sql;
        login->SetUserNameCalc(vq::ucFixNameFromHere);
        login->SetUserNameForDbFix("mm");
        sqx->SetAppConnection(&log);
    }
    ~PlanningDb() { sqx->SetAppConnection(nullptr); }

    StatementLog log;
    RecordingNotifier boxes;
};

}  // namespace testsupport
