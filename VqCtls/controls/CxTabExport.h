#pragma once

#include <QString>
#include <string>
#include <vector>

#include "FieldType.h"

class QTableView;

namespace vq {

class TCxTabModel;

// One exported column: the model column, its caption and its width in the grid (pixels).
struct TCxTabExportColumn {
    int column = 0;
    QString caption;
    int widthPx = 0;
};

// The columns a grid shows, in the order it shows them (hidden columns left out).
std::vector<TCxTabExportColumn> GridExportColumns(const QTableView& grid);

// Writes every row of the model in its present order (sorted, filtered) with a caption row
// into path, as a spreadsheet ("xls": binary workbook, more than 65,535 rows continue on further
// sheets; "xlsx"), an HTML table ("html") or tab-separated text in UTF-8 with CR LF line ends
// ("txt"). Spreadsheet cells keep their type: numbers, dates and Booleans as such, missing
// values as empty cells. An existing file is replaced. Answers the error text, empty on success.
std::string ExportGridTable(const TCxTabModel& model, const std::vector<TCxTabExportColumn>& cols,
                            const std::string& path, const std::string& ext);

}  // namespace vq
