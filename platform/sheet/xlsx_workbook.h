#pragma once

#include <memory>
#include <string>

#include "Variant.h"

namespace sheet {

// A workbook (.xlsx or .xlsm) opened from a file, edited in memory and saved under a name.
// Parts that no edit touches are written back byte for byte (styles, other sheets, macros,
// drawings, content types); an edited sheet is written anew from its cells. A binary .xls
// workbook is not read.
//
// Rows and columns are 1-based and refer to the active sheet. Inserting or deleting rows moves
// what lies below them: cells, merged ranges, the sheet's dimension, and the rows that formulas
// (of every sheet and of defined names), conditional formats, validations, hyperlinks and page
// breaks name, and the ranges of tables. Not moved: the anchors of drawings, pictures and charts,
// and the cells of notes. Cells take numbers, texts, Booleans and dates (as serial numbers);
// formulas keep their text and are recalculated when the saved workbook is opened.
//
// Errors are returned as German texts, empty for success; nothing throws.
class XlsxWorkbook {
public:
    XlsxWorkbook();
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // Opens the workbook (an open one is closed unsaved first). The active sheet is the one the
    // file was saved with.
    std::string open(const std::string& fileName);
    void close();
    bool isOpen() const;
    const std::string& fileName() const;

    int sheetCount() const;
    std::string sheetName(int sheet) const;
    // 1-based; 0 when no workbook is open.
    int activeSheet() const;
    std::string setActiveSheet(int sheet);

    // The cell's value: Empty for an empty cell, a real for numbers and dates, a text, a Boolean;
    // a formula cell gives the result stored with the file (Empty once its sheet was edited),
    // an error cell its error text ("#N/A").
    vq::Variant cellValue(int row, int col) const;
    // The formula of a cell as it stands now (without "="); empty for a cell without one.
    std::string cellFormula(int row, int col) const;
    // Writes a value; the cell keeps its format. Empty and Null clear the value, a date-time is
    // written as its serial number.
    std::string setCellValue(int row, int col, const vq::Variant& value);

    // Inserts a row at destRow (rows from there on move down) holding a copy of sourceRow
    // (numbered as before the insert): values, formats, row height, merged ranges within the
    // row; relative references of its formulas move by the distance copied.
    std::string insertRowCopy(int sourceRow, int destRow);
    // Deletes count rows from firstRow; what lies below moves up. References into the deleted
    // rows become "#REF!", ranges shrink.
    std::string deleteRows(int firstRow, int count);

    // Saves under fileName (an existing file is overwritten); the workbook stays open.
    std::string saveAs(const std::string& fileName);

private:
    class Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace sheet
