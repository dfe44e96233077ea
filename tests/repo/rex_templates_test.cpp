/*
 * Each test builds a computation closure with Computation, hands it to Render, and then checks the
 * text of the PDF with repotest::InOrder. Render first runs the closure so that the fixture's rows
 * are filled. It then builds the header row into header through QebErzeugeKopf and binds rows and
 * header to the report engine. It leaves the page count in pages for the test to read afterwards.
 * The tests depend on the fixture's copy of the demo database and on the templates under
 * W260_REPORTS_DIR.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DateTime.h"
#include "pdf_export.h"
#include "report.h"
#include "report_dataset.h"
#include "rex_QEB81.h"
#include "rex_QEB91.h"
#include "rex_QEB94.h"
#include "rex_fixture.h"

// The report templates of the three computations, prepared over the rows the computations make
// from the demo database and the header row, and written as PDF; the text is read back with
// pdftotext. With W260_REX_PDF_DIR set, the PDFs are also copied there to be looked at.
namespace vq {
namespace {

using rextest::RexDb;

class RexTemplates : public RexDb {
protected:
    // Fills the rows with the computation, the header row, prepares the template and exports
    // it; the text of the PDF.
    std::string Render(const std::string& name, const std::function<std::string()>& compute) {
        // The computation must fill rows before the datasets are bound and the report is prepared.
        // A non-empty result is an error text: it fails the test, but rendering still goes on.
        EXPECT_EQ(compute(), "");
        TRpcSrv* srv = new TRpcSrv(&owner);
        srv->SetUserLogin(login);
        srv->SetPr_UserName("mm");
        TRpcReport* action = new TRpcReport(&owner);
        action->SetRpcSrv(srv);
        action->SetSQX(sqx);
        // A fixed key date rather than Now(), so that the header's "Stichtag: 17.05.2024" can be
        // checked word for word.
        TDateTime stichtag = 0;
        EXPECT_TRUE(TryEncodeDate(2024, 5, 17, stichtag));
        QebErzeugeKopf(*action, *sqx, &header, stichtag);

        // The rows go to the template as the dataset named DS1, and the header row as the dataset
        // named DSProjekt.
        report::ReportDataset ds1;
        ds1.setUserName("DS1");
        ds1.setDataSet(&rows);
        report::ReportDataset dsProjekt;
        dsProjekt.setUserName("DSProjekt");
        dsProjekt.setDataSet(&header);
        report::Report engine;
        engine.addDataset(&ds1);
        engine.addDataset(&dsProjekt);
        EXPECT_EQ(engine.loadFromFile(std::string(W260_REPORTS_DIR) + "/" + name + ".fr3"), "");
        EXPECT_EQ(engine.prepareReport(), "");
        report::PdfExport pdf;
        const std::string file = tmp.path() + name + ".pdf";
        pdf.setFileName(file);
        EXPECT_EQ(engine.exportTo(pdf), "");
        // Kept in pages so that the tests can compare the footer's "Seite 1 von N" with the real
        // number of prepared pages.
        pages = static_cast<int>(engine.preparedPages().pages.size());
        if (const char* keep = std::getenv("W260_REX_PDF_DIR"))
            repotest::CopyFile(file, std::string(keep) + "/" + name + ".pdf");
        return repotest::PdfText(file);
    }

    template <class Calc>
    std::function<std::string()> Computation() {
        // The closure captures this, so it writes into the fixture's rows through the fixture's
        // sqx. MaxEbene 5 is the same value the Qeb94 tests' Run uses.
        return [this] {
            Calc calc;
            calc.PrintDate = Now();
            calc.SQX = sqx;
            calc.MemTable = &rows;
            calc.MaxEbene = 5;
            return calc.Execute();
        };
    }

    report::MemTable header;
    int pages = 0;
};

TEST_F(RexTemplates, CatalogueTemplatePrintsTheIndentedTree) {
    const std::string text = Render("QEB91", Computation<rex_QEB91::TW260>());
    EXPECT_GE(pages, 2);
    EXPECT_TRUE(repotest::InOrder(
        text, {"Abwasserverband Musterstadt", "Stichtag: 17.05.2024", "Technische Planung",
               "Datenbank: demo", "Katalog der Kostenregeln", "Code", "Bezeichnung", "Kostenart",
               "1 ", "Kläranlage", "30", "1.1 ", "Mechanische Reinigung", "1.1.1.2.5",
               "Rechen mit Rechengutpresse", "Seite 1 von " + std::to_string(pages)}));
    // The last rule's code and the closing count, which must equal rows.recordCount(), come before
    // the footer of the last page.
    EXPECT_TRUE(
        repotest::InOrder(text, {"2.5.10.1.16", "Rohrverlegung",
                                 "Aufgeführte Regeln: " + std::to_string(rows.recordCount()),
                                 "Seite " + std::to_string(pages) + " von"}));
    // The trailing blank keeps longer codes that begin with the same digits from counting as this
    // code.
    EXPECT_EQ(text.find("1.1.1.2.6 "), std::string::npos);
}

TEST_F(RexTemplates, RulesByLevelTemplateGroupsTheLevels) {
    const std::string text = Render("QEB94", Computation<rex_QEB94::TW260>());
    EXPECT_TRUE(repotest::InOrder(
        text, {"Abwasserverband Musterstadt", "Kostenregeln nach Ebenen",
               "Ebene 2: Anlagen-Bereich unter Anlagen-Typ", "Anlagen-Typ (übergeordnet)",
               "Kläranlage", "Mechanische Reinigung", "30", "30", "5 Regeln der Ebene 2",
               "Ebene 3: Anlagen-Teil unter Anlagen-Bereich",
               "Ebene 4:", "Ebene 5:", "Regeln insgesamt: 57"}));
    // Only the footer's page count is checked here, not its place in the order.
    EXPECT_NE(text.find("Seite 1 von " + std::to_string(pages)), std::string::npos);
}

TEST_F(RexTemplates, ProjectTemplatePrintsTheAmountsAndTheirTotal) {
    const std::string text = Render("QEB81", Computation<rex_QEB81::TW260>());
    EXPECT_TRUE(repotest::InOrder(
        text, {"Abwasserverband Musterstadt", "Projektkosten nach Kostenregeln", "Betrag", "1 ",
               "Kläranlage", "1.053.400,00 €", "1.2 ", "Biologische Reinigung", "888.400,00 €",
               "2.4.7.2.8", "Tauchmotorpumpe", "54.000,00 €", "Gesamtkosten des Projekts",
               "1.107.400,00 €", "25 Positionen", "Seite 1 von 1"}));
    // Rules outside the project are not printed.
    EXPECT_EQ(text.find("Schlammbehandlung"), std::string::npos);
}

}  // namespace
}  // namespace vq
