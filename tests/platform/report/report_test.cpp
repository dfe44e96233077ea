/*
 * Tests the report engine without windows: loading and saving templates, the German error texts
 * for unusable templates and unknown names, and the page layout that prepareReport builds. Most
 * tests take a ReportFixture, load its template, prepare it and walk preparedPages. In that
 * result, pages hold bands, and bands hold items with a column, position, width, text, value and
 * an index into the document's font list. Two tests build their own tables and templates: one uses
 * short pages to check page breaks and the TableGrid made from the prepared pages, and the other
 * uses datasets with different owners.
 */
#include "report.h"

#include <gtest/gtest.h>

#include "report_fixture.h"
#include "table_grid.h"

namespace {

using report::BandType;
using reporttest::kRows;
using reporttest::ReportFixture;

// Matches on the template's left value (Code 0, Text 30, Wert 140), not on the printed x, which
// also carries the page margin and the indent. It returns nullptr when the band holds no such
// item, as happens for a hidden Wert.
const report::PageItem* itemAt(const report::PageBand& band, double column) {
    for (const auto& it : band.items)
        if (it.column == column) return &it;
    return nullptr;
}

// The layout of the fixture: every row printed once, in order, with its group bands around it;
// indentation, bold and visibility follow the row's fields; no band reaches into the page footer.
TEST(ReportPrepare, LaysOutGroupsRowsAndPages) {
    ReportFixture f;
    ASSERT_EQ(f.report.loadFromFile(f.templatePath), "");
    ASSERT_EQ(f.report.prepareReport(), "");
    const auto& doc = f.report.preparedPages();
    ASSERT_GE(doc.pages.size(), 6u);

    int row = 0, headers = 0, footers = 0;
    std::vector<std::string> groupTexts;
    for (const auto& page : doc.pages) {
        // 297 mm page height minus the 10 mm bottom margin minus the 6 mm page footer gives 281.
        // Every other band must end at or above that line, with 1e-6 slack for summed doubles.
        const double footerTop = 297 - 10 - 6;
        for (const auto& band : page.bands) {
            if (band.type != BandType::PageFooter) {
                EXPECT_LE(band.top + band.height, footerTop + 1e-6);
            }
            if (band.type == BandType::GroupHeader) {
                ++headers;
                // With 50 rows per group, headers may only come before rows 0, 50, 100 and so on.
                EXPECT_EQ(row % 50, 0) << "a group header before row " << row;
                groupTexts.push_back(band.items.at(0).text);
            }
            if (band.type == BandType::GroupFooter) {
                ++footers;
                groupTexts.push_back(band.items.at(0).text);
            }
            if (band.type != BandType::MasterData) continue;
            // This mirrors the fixture's MSR_Ebene. Row 2 has level 3, so its text must start at
            // 15 + 30 + 10 = 55 and be 100 wide.
            int level = row % 3 + 1;
            const auto* text = itemAt(band, 30);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->text, "Regel " + std::to_string(row));
            EXPECT_DOUBLE_EQ(text->x, 15 + 30 + (level - 1) * 5.0) << row;
            EXPECT_DOUBLE_EQ(text->w, 110 - (level - 1) * 5.0) << row;
            // The item's font is an index into doc.fonts, and boldIf makes only level-1 rows bold.
            EXPECT_EQ(doc.fonts[static_cast<size_t>(text->font)].bold, level == 1) << row;
            const auto* value = itemAt(band, 140);
            // Odd rows have CALC_PSR false, so their Wert item is left out entirely. Shown values
            // are compared as Variants, not as formatted text.
            EXPECT_EQ(value != nullptr, row % 2 == 0) << row;
            if (value) {
                EXPECT_EQ(value->value, vq::Variant(1.5 * (row + 1)));
            }
            ++row;
        }
    }
    EXPECT_EQ(row, kRows);
    EXPECT_EQ(headers, 6);
    EXPECT_EQ(footers, 6);
    // groupTexts alternates header and footer for each group, so index 1 is group 1's footer and
    // back() is group 6's. The header's COUNT() already shows all 50 rows of its group. The format
    // '#,##0.00' yields German separators, so 1912.5 becomes "1.912,50".
    EXPECT_EQ(groupTexts.front(), "Gruppe 1 mit 50 Zeilen");
    // Rows 1..50 hold 1.5 * (1 + ... + 50) = 1912.5.
    EXPECT_EQ(groupTexts[1], "Summe Gruppe 1: 1.912,50");
    // Rows 251..300: 1.5 * 13775.
    EXPECT_EQ(groupTexts.back(), "Summe Gruppe 6: 20.662,50");

    const auto& first = doc.pages.front();
    // Page 1 opens with the title. Its bands[1] is the page header, whose item 1 is Stand,
    // StichTag formatted with dd.mm.yyyy.
    EXPECT_EQ(first.bands.front().type, BandType::ReportTitle);
    EXPECT_EQ(first.bands.front().items.at(0).text, "Katalog Müller & Söhne <GmbH>");
    EXPECT_EQ(first.bands[1].items.at(1).text, "24.12.2024");
    const std::string total = std::to_string(doc.pages.size());
    // The final page count is already filled into the footer of the first page.
    EXPECT_EQ(first.bands.back().items.at(0).text, "Seite 1 von " + total);
    EXPECT_EQ(doc.pages.back().bands.back().items.at(0).text, "Seite " + total + " von " + total);
}

// A second preparation replaces the first result instead of adding its pages to it.
TEST(ReportPrepare, PreparingAgainReplacesThePages) {
    ReportFixture f;
    ASSERT_EQ(f.report.loadFromFile(f.templatePath), "");
    ASSERT_EQ(f.report.prepareReport(), "");
    const size_t pages = f.report.preparedPages().pages.size();
    ASSERT_EQ(f.report.prepareReport(), "");
    // Equal page counts, and a last footer that still reads "Seite N von N", show the second run
    // did not append to the first.
    EXPECT_EQ(f.report.preparedPages().pages.size(), pages);
    EXPECT_EQ(f.report.preparedPages().pages.back().bands.back().items.at(0).text,
              "Seite " + std::to_string(pages) + " von " + std::to_string(pages));
}

// Templates that cannot be used give German texts that say what is wrong and where.
TEST(ReportTemplate, UnreadableTemplatesGiveClearTexts) {
    testsupport::TempDir dir;
    struct Case {
        const char* content;  // nullptr: no file
        std::vector<std::string> parts;
    } cases[] = {
        {nullptr, {"wurde nicht gefunden"}},
        {"", {"kann nicht gelesen werden"}},
        {"\x01\x02binär", {"kann nicht gelesen werden"}},
        {"<foo/>", {"Wurzelelement"}},
        {"<report><band type=\"MasterData\" dataset=\"DS1\">",
         {"kann nicht gelesen werden", "Zeile 1"}},
        {"<report>\n<page width=\"210\"/>\n<band type=\"MasterData\" dataset=\"DS1\" "
         "heigth=\"5\"/></report>",
         {"Unbekanntes Attribut \"heigth\"", "Zeile 3"}},
        {"<report><band type=\"MasterData\" dataset=\"DS1\"><text left=\"abc\"/></band></report>",
         {"Ungültiger Wert \"abc\" für \"left\""}},
        {"<report><band type=\"Kopf\"/></report>", {"Unbekannter Bandtyp \"Kopf\""}},
        {"<report><band type=\"MasterData\"/></report>", {"Datenband ohne \"dataset\""}},
        {"<report><band type=\"MasterData\" dataset=\"DS1\"><bild/></band></report>",
         {"Unbekanntes Element <bild>"}},
        {"<report><page left=\"200\"/></report>", {"kleiner als ihre Ränder"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string path = dir.path() + "t" + std::to_string(n++) + ".fr3";
        // The path is built for every case, but the file is written only when content is set, so
        // the nullptr case checks a missing file. n - 1 is the same number the path used.
        if (c.content) dir.write("t" + std::to_string(n - 1) + ".fr3", c.content);
        report::Report r;
        std::string err = r.loadFromFile(path);
        // Every message names the template path in quotes, in addition to the case's own parts,
        // all of which must appear.
        EXPECT_NE(err.find("Die Berichtsvorlage \"" + path + "\""), std::string::npos) << err;
        for (const auto& part : c.parts) EXPECT_NE(err.find(part), std::string::npos) << err;
        // After a failed load, preparing also returns an error text instead of an empty one.
        EXPECT_NE(r.prepareReport(), "");
    }
}

TEST(ReportTemplate, FindsTheFileWithoutRegardToCaseAndSavesWhatItRead) {
    ReportFixture f;
    std::string upper = f.dir.path() + "FIXTURE.FR3";
    // fixture.fr3 exists only in lower case, so this name is found only by a case-blind lookup.
    // The fixture template has seven bands.
    ASSERT_EQ(f.report.loadFromFile(upper), "");
    ASSERT_EQ(f.report.reportTemplate().bands.size(), 7u);
    // What is saved reads back the same.
    std::string copy = f.dir.path() + "copy.fr3";
    ASSERT_EQ(f.report.reportTemplate().saveToFile(copy), "");
    report::ReportTemplate again;
    ASSERT_EQ(again.loadFromFile(copy), "");
    // toText is the comparison, so any attribute lost or changed in the save-and-load round trip
    // shows up here.
    EXPECT_EQ(again.toText(), f.report.reportTemplate().toText());
    // bands[3] is MasterData1 and objects[1] is its Text item. The indent stays as the expression
    // string; it is not evaluated at load.
    const auto& text = again.bands[3].objects[1];
    EXPECT_EQ(text.indent, "(DS1.\"MSR_Ebene\" - 1) * 5");
    // Entities in the file come back as plain characters once it is read.
    EXPECT_EQ(again.bands[1].objects[0].text, "Größe & Maß <&>");
}

// Names the datasets do not have stop the preparation with a text naming band and object.
TEST(ReportPrepare, UnknownNamesStopThePreparation) {
    ReportFixture f;
    struct Case {
        std::string from, to, part;
    } cases[] = {
        {R"([DS1."MSR_Text"])", R"([DS1."MSR_Txt"])",
         "unbekanntes Feld \"MSR_Txt\" in der Datenquelle \"DS1\" (Objekt \"Text\", Band "
         "\"MasterData1\")"},
        {"dataset=\"DS1\"", "dataset=\"DS7\"", "Die Datenquelle \"DS7\" ist nicht vorhanden."},
        {"group=\"GH1\"", "group=\"GH2\"", "gehört zu keinem Gruppenkopf"},
    };
    // The same fixture serves each case. Each edit replaces the first occurrence of one spot in
    // the template text. The edited template still loads, because the names are checked only while
    // preparing.
    for (const auto& c : cases) {
        std::string text = reporttest::kFixtureTemplate;
        text.replace(text.find(c.from), c.from.size(), c.to);
        std::string path = f.dir.write("bad.fr3", text);
        ASSERT_EQ(f.report.loadFromFile(path), "");
        std::string err = f.report.prepareReport();
        EXPECT_NE(err.find(c.part), std::string::npos) << err;
        // A failed preparation leaves no prepared result behind.
        EXPECT_FALSE(f.report.prepared());
    }
}

// The page count in a band other than the page header and footer is known at once too.
TEST(ReportPrepare, PageCountInTheBody) {
    ReportFixture f;
    std::string text = reporttest::kFixtureTemplate;
    std::string from = "Katalog [DSProjekt.\"Betreiber\"]";
    // The title is the first band of page 1, yet it must show both the final page count and all
    // 300 rows.
    text.replace(text.find(from), from.size(), "[TotalPages] Seiten, [COUNT()] Zeilen");
    ASSERT_EQ(f.report.loadFromFile(f.dir.write("total.fr3", text)), "");
    ASSERT_EQ(f.report.prepareReport(), "");
    const auto& doc = f.report.preparedPages();
    EXPECT_EQ(doc.pages[0].bands[0].items[0].text,
              std::to_string(doc.pages.size()) + " Seiten, 300 Zeilen");
}

// Short pages (66 mm of body) and groups of 11, 30 and 5 rows. The first group's last row fits on
// page 1, its footer does not: both go to page 2. A group that continues on a new page starts it
// with its heading again; the spreadsheet table has each heading, the page header and the page
// footer once, and a title above a subtitle in two rows.
TEST(ReportPrepare, GroupsKeepTheirFooterAndRepeatTheirHeading) {
    report::MemTable rows;
    rows.addField("Gruppe", vq::TFieldType::ftInteger);
    rows.addField("Text", vq::TFieldType::ftString, 20);
    rows.open();
    int n = 0;
    // Groups of 11, 30 and 5 rows give n = 46 and texts "Zeile 1" to "Zeile 46".
    for (int group : {1, 2, 3})
        for (int i = 0; i < (group == 1 ? 11 : group == 2 ? 30 : 5); ++i) {
            rows.append();
            rows.setField("Gruppe", group);
            rows.setField("Text", "Zeile " + std::to_string(++n));
            rows.post();
        }
    report::ReportDataset ds;
    ds.setUserName("DS1");
    ds.setDataSet(&rows);
    report::Report rep;
    rep.addDataset(&ds);
    ASSERT_EQ(rep.reportTemplate().loadFromText(R"(<report name="Kurz">
  <page width="100" height="100" left="10" top="10" right="10" bottom="10"/>
  <band type="PageHeader" height="8">
    <text left="0" top="0" width="50" height="4">Titel</text>
    <text left="50" top="0" width="30" height="4">Stand</text>
    <text left="0" top="4" width="50" height="4">Untertitel</text>
  </band>
  <band type="GroupHeader" name="G" height="7" condition='DS1."Gruppe"' reprintOnNewPage="true">
    <text left="0" top="0" width="80" height="7">Gruppe [DS1."Gruppe"]</text>
  </band>
  <band type="MasterData" height="5" dataset="DS1">
    <text left="0" top="0" width="80" height="5">[DS1."Text"]</text>
  </band>
  <band type="GroupFooter" group="G" height="6">
    <text left="0" top="0" width="80" height="6">[COUNT()] Zeilen</text>
  </band>
  <band type="PageFooter" height="6">
    <text left="0" top="0" width="80" height="6">Seite [Page]</text>
  </band>
</report>)"),
              "");
    ASSERT_EQ(rep.prepareReport(), "");
    const auto& doc = rep.preparedPages();
    ASSERT_GE(doc.pages.size(), 3u);

    auto text = [](const report::PageBand& b) { return b.items.at(0).text; };
    auto body = [](const report::Page& p) {
        std::vector<const report::PageBand*> bands;
        for (const auto& b : p.bands)
            if (b.type != BandType::PageHeader && b.type != BandType::PageFooter)
                bands.push_back(&b);
        return bands;
    };
    const auto first = body(doc.pages[0]);
    const auto second = body(doc.pages[1]);
    // A 100 mm page minus 20 mm of margins, 8 mm of page header and 6 mm of page footer leaves 66
    // mm. Page 1 holds heading 7 plus rows 1 to 10 at 5 each, which is 57. Row 11 would make 62,
    // and its footer would then reach 68, so both move to page 2 behind the reprinted heading.
    EXPECT_EQ(text(*first.back()), "Zeile 10");
    ASSERT_GE(second.size(), 4u);
    EXPECT_EQ(text(*second[0]), "Gruppe 1");
    // repeated marks a heading printed again because of reprintOnNewPage. Group 2 starting on this
    // page is its first printing, so it is not marked.
    EXPECT_TRUE(second[0]->repeated);
    EXPECT_EQ(text(*second[1]), "Zeile 11");
    EXPECT_EQ(text(*second[2]), "11 Zeilen");
    EXPECT_EQ(text(*second[3]), "Gruppe 2");
    EXPECT_FALSE(second[3]->repeated);

    int repeated = 0;
    for (size_t p = 0; p < doc.pages.size(); ++p) {
        const auto bands = body(doc.pages[p]);
        ASSERT_FALSE(bands.empty());
        // Every page after the first begins with a heading; a heading never ends a page, a
        // footer always follows a row of its group on the same page.
        if (p > 0) {
            EXPECT_EQ(bands.front()->type, BandType::GroupHeader) << p;
        }
        EXPECT_NE(bands.back()->type, BandType::GroupHeader) << p;
        for (size_t i = 0; i < bands.size(); ++i) {
            if (bands[i]->repeated) ++repeated;
            if (bands[i]->type == BandType::GroupFooter) {
                // A footer can neither open a page body nor follow anything other than a row of
                // data.
                ASSERT_GT(i, 0u) << p;
                EXPECT_EQ(bands[i - 1]->type, BandType::MasterData) << p;
            }
        }
    }
    EXPECT_GE(repeated, 2);

    const report::TableGrid grid = report::TableGrid::build(doc);
    std::vector<std::string> lines;
    for (const auto& row : grid.rows) {
        std::string line;
        for (const auto& c : row.cells) line += std::to_string(c.column) + ":" + c.text + " ";
        lines.push_back(line);
    }
    // Expected lines are 2 page-header lines (Titel with Stand, then Untertitel), 3 headings, 46
    // rows, 3 footers and 1 page footer, 55 in total. Reprinted headings and the headers and
    // footers of later pages add no lines.
    ASSERT_EQ(lines.size(), 2 + 3 + n + 3 + 1u);
    EXPECT_EQ(lines[0], "0:Titel 1:Stand ");
    EXPECT_EQ(lines[1], "0:Untertitel ");
    EXPECT_EQ(lines[2], "0:Gruppe 1 ");
    EXPECT_EQ(lines[3], "0:Zeile 1 ");
    // Index 14 is 2 header lines plus group 1's heading plus its 11 rows, so this is group 1's
    // footer.
    EXPECT_EQ(lines[14], "0:11 Zeilen ");
    EXPECT_EQ(lines[15], "0:Gruppe 2 ");
    // The single page-footer line keeps the text of the last page.
    EXPECT_EQ(lines.back(), "0:Seite " + std::to_string(doc.pages.size()) + " ");
}

// Datasets are found by name among the live ones, preferring the report's own data module.
TEST(ReportPrepare, FindsDatasetsOfItsOwnerByName) {
    // Both tables hold live datasets whose names differ only in case. One is owned by module, the
    // other by other, and the report is owned by module. The result "eigene" shows that the report
    // took the dataset of its own owner.
    vq::TComponent module(nullptr);
    vq::TComponent other(nullptr);
    report::MemTable mine, theirs;
    for (auto* t : {&mine, &theirs}) {
        t->addField("Name", vq::TFieldType::ftString, 20);
        t->open();
        t->append();
        t->post();
    }
    mine.setField("Name", "eigene");
    theirs.setField("Name", "fremde");
    auto* dsMine = new report::ReportDataset(&module);
    dsMine->setUserName("DX1");
    dsMine->setDataSet(&mine);
    auto* dsTheirs = new report::ReportDataset(&other);
    dsTheirs->setUserName("dx1");
    dsTheirs->setDataSet(&theirs);
    auto* rep = new report::Report(&module);
    ASSERT_EQ(rep->reportTemplate().loadFromText(
                  "<report><band type=\"ReportTitle\"><text>[DX1.\"Name\"]</text></band></report>"),
              "");
    ASSERT_EQ(rep->prepareReport(), "");
    EXPECT_EQ(rep->preparedPages().pages[0].bands[0].items[0].text, "eigene");
}

}  // namespace
