#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TComponent.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "mem_table.h"
#include "pas_ParamRpc.h"
#include "recorders.h"
#include "repo_fixture.h"
#include "sql_driver.h"
#include "temp_dir.h"

// The report computations' tests: a copy of the demo database per test with a login and a
// database component as the report server's data module holds them, the row table the
// computations fill, and the recorders for warning boxes and the desktop opener.
namespace rextest {

class RexDb : public ::testing::Test {
protected:
    RexDb() {
        file = tmp.path() + "demo.mdb";
        repotest::CopyFile(repotest::DemoDatabase(), file);
        login = new vq::TUserLogin(&owner);
        login->SetDbType("ADOMDB");
        login->SetDbDatabaseFile(file);
        sqx = new vq::TSQX(&owner);
        sqx->SetUserLogin(login);
    }
    ~RexDb() override { owner.DestroyComponents(); }

    // Runs a ";"-separated script in one transaction, failing the test on an error.
    void exec(const std::string& script) {
        ASSERT_EQ(sqx->Init(), "");
        sqldrv::Connection* c = sqx->Connection();
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->beginTransaction(), "");
        std::string error = c->executeScript(script);
        if (error.empty()) error = c->commit();
        if (!error.empty()) c->rollback();
        ASSERT_EQ(error, "") << script.substr(0, 300);
    }

    // A rule of structure 1 as the catalogue stores it.
    static std::string Rule(int id, int level, int ix, int lfd, int parent, const std::string& text,
                            int kostenart = 30, int kostenart2 = 30) {
        return "INSERT INTO MSR_MasterRegeln (MSR_ID, MSR_Nr_Struktur, MSR_Ebene, MSR_MST_IX, "
               "MSR_Lfd, MSR_Text, MSR_MST_IX_Parent, MSR_IX_Kostenart, MSR_IX_Kostenart2, "
               "MSR_MST_ID) VALUES (" +
               std::to_string(id) + ", 1, " + std::to_string(level) + ", " + std::to_string(ix) +
               ", " + std::to_string(lfd) + ", '" + text + "', " + std::to_string(parent) + ", " +
               std::to_string(kostenart) + ", " + std::to_string(kostenart2) + ", 0);";
    }

    // A row of the project structure.
    static std::string ProjectRow(int id, const std::string& code, double amount) {
        return "INSERT INTO PSR_ProjektStruktur (PSR_ID, PSR_SEN, PSR_Betrag) VALUES (" +
               std::to_string(id) + ", '" + code + "', " + std::to_string(amount) + ");";
    }

    // The values of one field in every row, as texts.
    std::vector<std::string> Column(const std::string& field) const {
        std::vector<std::string> values;
        const int index = rows.findField(field);
        EXPECT_GE(index, 0) << field;
        for (int r = 0; r < rows.recordCount(); ++r)
            values.push_back(rows.valueAt(r, index).asText());
        return values;
    }
    // The row whose CALC_Code is code; -1 when there is none.
    int RowOf(const std::string& code) const {
        const int index = rows.findField("CALC_Code");
        for (int r = 0; r < rows.recordCount(); ++r)
            if (rows.valueAt(r, index).asText() == code) return r;
        return -1;
    }
    vq::Variant Value(int row, const std::string& field) const {
        return rows.valueAt(row, rows.findField(field));
    }

    // The folders of a workbook run: templates from the source tree, output into "out/", and
    // the spreadsheet library of the build found "beside the program".
    std::string PrepareWorkbookRun() {
        const std::string out = tmp.path() + "out/";
        std::filesystem::create_directories(out);
        login->SetDirRepo("$" + std::string(W260_REPORTS_DIR) + "/");
        login->SetDirTemp("$" + out);
        const std::string lib = QEL103_LIBRARY;
        login->SetProgramPath(lib.substr(0, lib.rfind('/') + 1) + "W260Repo");
        return out;
    }

    testsupport::TempDir tmp;
    std::string file;
    vq::TComponent owner{nullptr};
    vq::TUserLogin* login = nullptr;
    vq::TSQX* sqx = nullptr;
    report::MemTable rows;
    testsupport::RecordingNotifier boxes;
    testsupport::RecordingOpener opened;
};

// The reports as a user gets them: the program W260Repo, in a server folder of its own, run on
// requests for reports of the fixture's database, with the templates of the source tree; the
// outputs go into "Ausgabe/".
class RexRun : public RexDb {
protected:
    RexRun() : out(tmp.path() + "Ausgabe/") { std::filesystem::create_directories(out); }

    // Runs W260Repo on a request for the report as this output type; the response. The test
    // fails when the report is not made.
    vq::TParamRpcResponse Ask(const std::string& methode, const std::string& typ,
                              const std::string& user = "") {
        const vq::TParamRpcResponse rc = Answer(methode, typ, user);
        EXPECT_EQ(rc.Rc_Code(), 0) << methode << " " << typ << ": " << rc.Rc_Text();
        EXPECT_TRUE(repotest::FileThere(rc.Rc_FileName())) << rc.Rc_FileName();
        return rc;
    }
    // The same, whatever the answer.
    vq::TParamRpcResponse Answer(const std::string& methode, const std::string& typ,
                                 const std::string& user = "") {
        vq::TParamRpc doc;
        doc.SetPr_Crypted(true);
        doc.SetPr_UserName(user);
        doc.Pr_Request()->SetRq_DbType("ADOMDB");
        doc.Pr_Request()->SetRq_DatabaseFile(file);
        auto& rm = *doc.Pr_Methode();
        rm.SetRm_Methode(methode);
        rm.SetRm_ReportName(methode);
        rm.SetRm_ReportDir(std::string(W260_REPORTS_DIR) + "/");
        rm.SetRm_OutputClientDir(out);
        rm.SetRm_OutputFileType(typ);
        rm.SetRm_ViewerModus("OUTPUT");
        rm.SetRm_TransferTyp("INIFILE");
        const std::string request = tmp.path() + "REPO0001.REP";
        EXPECT_TRUE(doc.SaveIni(request));
        EXPECT_EQ(server.Run({request}).exitCode, 0);
        vq::TParamRpc back;
        EXPECT_TRUE(back.LoadIni(request));
        return *back.Pr_Response();
    }

    repotest::ServerFolder server;
    std::string out;
};

}  // namespace rextest
