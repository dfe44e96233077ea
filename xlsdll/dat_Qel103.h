#pragma once

#include <memory>
#include <string>

#include "xlsx_workbook.h"

namespace vq {

class TXlsDll;

// The library's data module: the workbook engine that the workbook objects work on, and the
// service object behind the exports. It exists between XlsDllInit and XlsDllFini; while it and
// its service object exist the library is "ready".
class TDatQel103 {
public:
    TDatQel103();
    ~TDatQel103();
    TDatQel103(const TDatQel103&) = delete;
    TDatQel103& operator=(const TDatQel103&) = delete;

    // The workbook engine; overwriting an existing output file is allowed.
    sheet::XlsxWorkbook FlexCelImport1;
    std::string m_sSapModus;
    std::unique_ptr<TXlsDll> m_oXlsDll;
};

// The one data module of the library, or nullptr.
extern TDatQel103* DatQel103;

}  // namespace vq
