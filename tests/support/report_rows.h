#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

// The texts of report outputs as independent readers see them (report_rows.py beside this
// file: pdftotext, xlrd, openpyxl, Python's XML and HTML parsers and a small RTF reader), so
// that the formats of one report can be compared with each other and with what a reader looks
// for.
namespace testsupport {

// One row of an output: the texts that stand side by side, from the left; amounts and number
// cells as plain numbers ("1234.5"), dates as TT.MM.JJJJ.
using ReportRow = std::vector<std::string>;

// The rows of a PDF, RTF, HTML, XLS, XML or XLSX file; the test fails when it cannot be read.
inline std::vector<ReportRow> readReportRows(const std::string& file) {
    const ProgramResult r = runProgram("/usr/bin/python3", {W260_REPORT_ROWS_SCRIPT, file});
    EXPECT_EQ(r.exitCode, 0) << file << ": " << r.stderrText;
    std::vector<ReportRow> rows;
    std::istringstream in(r.stdoutText);
    for (std::string line; std::getline(in, line);) {
        ReportRow& row = rows.emplace_back();
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) row.push_back(cell);
    }
    return rows;
}

inline std::string joinRow(const ReportRow& row) {
    std::string text;
    for (const auto& cell : row) text += (text.empty() ? "" : " | ") + cell;
    return text;
}

// True when each expected row is found in a row below the one the expected row before is found
// in, its cells in that row in their order (other cells may stand between them); otherwise the
// failure names the first one missing and shows the rows.
inline ::testing::AssertionResult rowsInOrder(const std::vector<ReportRow>& rows,
                                              const std::vector<ReportRow>& expected) {
    size_t at = 0;
    for (const ReportRow& want : expected) {
        for (; at < rows.size(); ++at) {
            size_t cell = 0;
            for (const auto& text : rows[at])
                if (cell < want.size() && text == want[cell]) ++cell;
            if (cell == want.size()) break;
        }
        if (at == rows.size()) {
            auto failure = ::testing::AssertionFailure()
                           << "row \"" << joinRow(want) << "\" not found (in order) in:\n";
            for (const auto& row : rows) failure << joinRow(row) << "\n";
            return failure;
        }
        ++at;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace testsupport
