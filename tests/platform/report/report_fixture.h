/*
 * Sets up the shared data for the report tests: a 300-row in-memory table registered as DS1 and a
 * one-row header table registered as DSProjekt, both added to one Report. It also writes the
 * fixture template into a temporary directory. Tests then load templatePath, or an edited copy of
 * kFixtureTemplate, and prepare, preview or export. The template's field references resolve only
 * because the constructor creates these fields and registers the datasets under exactly these user
 * names.
 */
#pragma once

#include <memory>
#include <string>

#include "mem_table.h"
#include "report.h"
#include "report_dataset.h"
#include "temp_dir.h"

namespace reporttest {

// A catalogue-like report over 300 rows in six groups of 50: a title from the header table, a
// page header, group headers and footers with counts and sums, a master band with indentation,
// bold and visibility by field values, page footers with the page count and a summary.
// CALC_Wert of row i (0-based) is 1.5 * (i + 1); it shows only on rows with an even i.
inline const char* kFixtureTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="Fixture">
  <page width="210" height="297" left="15" top="10" right="10" bottom="10"/>
  <band type="ReportTitle" height="12">
    <text name="Titel" left="0" top="0" width="185" height="8" size="14" bold="true">Katalog [DSProjekt."Betreiber"]</text>
  </band>
  <band type="PageHeader" height="8">
    <text name="Kopf" left="0" top="0" width="120" height="6">Größe &amp; Maß &lt;&amp;&gt;</text>
    <text name="Stand" left="120" top="0" width="65" height="6" align="right" format="dd.mm.yyyy">[DSProjekt."StichTag"]</text>
    <line left="0" top="7" width="185" height="0" lineWidth="0.3"/>
  </band>
  <band type="GroupHeader" name="GH1" height="7" condition='DS1."Gruppe"'>
    <text name="GruppeText" left="0" top="1" width="185" height="5.5" bold="true" fill="#e8eef8">Gruppe [DS1."Gruppe"] mit [COUNT()] Zeilen</text>
  </band>
  <band type="MasterData" name="MasterData1" height="5" dataset="DS1">
    <text name="Code" left="0" top="0" width="30" height="5">[DS1."CALC_Code"]</text>
    <text name="Text" left="30" top="0" width="110" height="5" indent='(DS1."MSR_Ebene" - 1) * 5' boldIf='DS1."MSR_Ebene" = 1'>[DS1."MSR_Text"]</text>
    <text name="Wert" left="140" top="0" width="45" height="5" align="right" format="#,##0.00" visible='DS1."CALC_PSR"'>[DS1."CALC_Wert"]</text>
  </band>
  <band type="GroupFooter" group="GH1" height="6">
    <text name="GruppeSumme" left="85" top="0" width="100" height="5" align="right" frame="top">Summe Gruppe [DS1."Gruppe"]: [FormatFloat('#,##0.00', SUM(DS1."CALC_Wert"))]</text>
  </band>
  <band type="PageFooter" height="6">
    <text name="Fuss" left="0" top="1" width="185" height="5" align="center" size="8">Seite [Page] von [TotalPages]</text>
  </band>
  <band type="Summary" height="8">
    <text name="Gesamt" left="85" top="1" width="100" height="6" align="right" bold="true" format="#,##0.00">Gesamt [SUM(DS1."CALC_Wert")]</text>
  </band>
</report>
)";

// Shared with the tests, which count printed rows against it; at 50 rows per group, 300 rows make
// groups 1 to 6.
inline constexpr int kRows = 300;

// Members are destroyed in reverse order of declaration, so report goes before the datasets it
// holds pointers to, and they go before the tables they point at, with dir last.
struct ReportFixture {
    testsupport::TempDir dir;
    report::MemTable rows;
    report::MemTable header;
    report::ReportDataset ds1;
    report::ReportDataset dsProjekt;
    report::Report report;
    std::string templatePath;

    ReportFixture() {
        rows.addField("Gruppe", vq::TFieldType::ftInteger);
        rows.addField("MSR_Ebene", vq::TFieldType::ftInteger);
        rows.addField("CALC_Code", vq::TFieldType::ftString, 50);
        rows.addField("MSR_Text", vq::TFieldType::ftString, 80);
        rows.addField("CALC_Wert", vq::TFieldType::ftFloat);
        rows.addField("CALC_PSR", vq::TFieldType::ftBoolean);
        rows.open();
        // Row i gets group i / 50 + 1, level i % 3 + 1, code "group.position", value 1.5 * (i + 1)
        // and a flag that is true on even i. For example, i = 52 gives group 2, level 2, code
        // "2.3", value 79.5 and a true flag.
        for (int i = 0; i < kRows; ++i) {
            rows.append();
            rows.setField("Gruppe", i / 50 + 1);
            rows.setField("MSR_Ebene", i % 3 + 1);
            rows.setField("CALC_Code",
                          std::to_string(i / 50 + 1) + "." + std::to_string(i % 50 + 1));
            rows.setField("MSR_Text", "Regel " + std::to_string(i));
            rows.setField("CALC_Wert", 1.5 * (i + 1));
            rows.setField("CALC_PSR", i % 2 == 0);
            rows.post();
        }
        header.addField("Betreiber", vq::TFieldType::ftString, 80);
        header.addField("StichTag", vq::TFieldType::ftDateTime);
        header.open();
        header.append();
        // The ampersand and angle brackets test that a field value reaches the title text
        // unchanged, with no markup escaping or decoding.
        header.setField("Betreiber", "Müller & Söhne <GmbH>");
        header.setField("StichTag", vq::Variant::fromDateTime(45650.0));
        header.post();
        // These user names are the prefixes the template uses in references such as DS1."Gruppe"
        // and DSProjekt."Betreiber".
        ds1.setUserName("DS1");
        ds1.setDataSet(&rows);
        dsProjekt.setUserName("DSProjekt");
        dsProjekt.setDataSet(&header);
        report.addDataset(&ds1);
        report.addDataset(&dsProjekt);
        // The file is written in lower case, as fixture.fr3; another test loads it under an
        // upper-case name.
        templatePath = dir.write("fixture.fr3", kFixtureTemplate);
    }
};

}  // namespace reporttest
