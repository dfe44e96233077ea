// The print and log forms in the test process, on the demo database; report requests go to the
// real report server, started as a child process from a folder of its own.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "CxTabModel.h"
#include "client_fixture.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_Rpc_Client.h"
#include "cprg_VQ_SQX.h"
#include "dat_W260Client.h"
#include "frm_Drucken.h"
#include "frm_Logging.h"
#include "mem_table.h"
#include "pas_ParamRpc.h"
#include "recorders.h"
#include "run_program.h"
#include "ui_frm_Drucken.h"
#include "ui_frm_Logging.h"

namespace {

using clienttest::Picture;

class PrintAndLogTest : public clienttest::DemoClientTest<> {
protected:
    // The text shown in a grid cell.
    static std::string Cell(QTableView* grid, int row, int column) {
        // Reads through the view's own model, so row 0 is the first row the grid shows; an index
        // outside the model gives an empty string instead of an error.
        return grid->model()->index(row, column).data().toString().toStdString();
    }
    static std::string Header(QTableView* grid, int column) {
        return grid->model()->headerData(column, Qt::Horizontal).toString().toStdString();
    }

};

// The log grid shows twelve captioned columns; columns 12 and 13 exist but stay hidden.
TEST_F(PrintAndLogTest, LogFormListsTheNewestActionFirstAndReloadsOnEveryShowing) {
    // LogNew returns an empty string on success and writes one NEW row for rule 11, with "erste"
    // as the new value.
    ASSERT_EQ(vq::LogNew("MSR_MasterRegeln", 11, "erste"), "");
    vq::TfrmLogging form;
    EXPECT_EQ(form.windowTitle().toStdString(),
              "W260-Servicetool, v.2.0 : Logging der Struktur-Aktionen");
    QTableView* grid = form.ui()->cxGrid1;
    const std::vector<std::string> captions = {
        "Nr.",        "Datum",      "Kürzel",   "Aktion",  "Tabelle",  "Rec.-Nr.",
        "Alter Wert", "Neuer Wert", "Programm", "Version", "Computer", "Mac-Adresse"};
    for (int c = 0; c < static_cast<int>(captions.size()); ++c) {
        EXPECT_EQ(Header(grid, c), captions[static_cast<size_t>(c)]);
        EXPECT_FALSE(grid->isColumnHidden(c));
    }
    EXPECT_TRUE(grid->isColumnHidden(12));
    EXPECT_TRUE(grid->isColumnHidden(13));

    // Showing the form loads the log, so the one row written above is the only row.
    form.show();
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(Cell(grid, 0, 3), "NEW");
    EXPECT_EQ(Cell(grid, 0, 7), "erste");

    // Rows written while the form is shown appear at its next showing, newest first (the first
    // row is made older than the second will be).
    ASSERT_EQ(dat->SQX1->Execute("UPDATE SYL_Logging SET SYL_Standkorr=" +
                                 dat->SQX1->vD(40000.0)),
              "");
    // A DELETE entry written while the form is open is not in the grid until the form is shown
    // again.
    ASSERT_EQ(vq::LogDelete("MST_MasterTexte", 12, "zweite"), "");
    // Calling FormShow directly while the form is already visible leaves the grid at one row; only
    // hiding with Button2 and showing again reloads it.
    form.FormShow();
    EXPECT_EQ(grid->model()->rowCount(), 1);
    QTest::mouseClick(form.ui()->Button2, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    form.show();
    ASSERT_EQ(grid->model()->rowCount(), 2);
    // After the reload the DEL row is first and the older NEW row second, because the UPDATE above
    // gave the first row an older stamp.
    EXPECT_EQ(Cell(grid, 0, 3), "DEL");
    EXPECT_EQ(Cell(grid, 0, 4), "MST_MasterTexte");
    EXPECT_EQ(Cell(grid, 0, 5), "12");
    EXPECT_EQ(Cell(grid, 0, 6), "zweite");
    EXPECT_EQ(Cell(grid, 1, 3), "NEW");
    EXPECT_TRUE(boxes.lines.empty());
    Picture(form, "W260Client-logging.png");
}

TEST_F(PrintAndLogTest, PrintFormListsTheStandardTextsAndAsksTheReportServer) {
    // Requests go to the report server that the fixture starts, not to the one in the login file.
    dat->UserLogin1->SetRepServer(f.ReportServer());
    clienttest::ServerResponses responses;

    vq::TfrmDrucken form;
    EXPECT_EQ(form.windowTitle().toStdString(), "Ausgabe von Berichten");
    form.show();
    QTableView* grid = form.ui()->cxGrid1;
    EXPECT_EQ(Header(grid, 0), "Ebene");
    EXPECT_EQ(Header(grid, 1), "Nr");
    EXPECT_EQ(Header(grid, 2), "Bezeichnung");
    int texts = 0;
    // The grid must hold exactly one row per standard text, so the count is read from the same
    // database.
    dat->SQX1->QueryOpen("SELECT count(*) AS n FROM MST_MasterTexte");
    texts = dat->SQX1->gI("n");
    dat->SQX1->QueryClose();
    ASSERT_GT(texts, 0);
    ASSERT_EQ(grid->model()->rowCount(), texts);
    // Ordered by level, then code.
    for (int r = 1; r < texts; ++r) {
        const auto key = [&](int row) {
            return std::make_pair(std::stoi(Cell(grid, row, 0)), std::stoi(Cell(grid, row, 1)));
        };
        EXPECT_LE(key(r - 1), key(r));
    }

    // Page 2 is shown only for the picture; page 0 is restored before Button1 is clicked.
    form.ui()->PageControl1->setCurrentIndex(2);
    Picture(form, "W260Client-drucken.png");
    form.ui()->PageControl1->setCurrentIndex(0);

    QTest::mouseClick(form.ui()->Button1, Qt::LeftButton);
    responses.Stop();
    // Exactly one server response must have been recorded, and it must carry false.
    ASSERT_EQ(responses.seen, std::vector<bool>{false});
    const vq::TParamRpcResponse& answer = *dat->RpcClient1->ParamRpc()->Pr_Response();
    EXPECT_EQ(answer.Rc_Code(), 0) << answer.Rc_Text();
    const std::string pdf = answer.Rc_FileName();
    ASSERT_TRUE(std::filesystem::exists(pdf)) << pdf;
    // With "-" as the output, pdftotext writes the text to stdout, which must contain the first
    // row's description.
    auto text = testsupport::runProgram("/usr/bin/pdftotext", {pdf, "-"});
    EXPECT_NE(text.stdoutText.find(Cell(grid, 0, 2)), std::string::npos);
    EXPECT_TRUE(boxes.lines.empty());
}

}  // namespace
