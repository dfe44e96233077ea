#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "DateTime.h"

namespace sheet {

class Biff8Writer;

// One worksheet of a Biff8Writer. Rows and columns are 0-based. A cell written twice keeps the
// last value. Texts come in as UTF-8 and are stored as UTF-16; a text longer than a cell can
// hold (32,767 UTF-16 units) is cut there. A number that is not finite becomes the error value
// #NUM!.
//
// Every setter returns an error text, empty on success. A refused call (a row beyond the
// 65,536 rows or a column beyond the 256 columns a sheet of this format has, a negative index)
// changes nothing, and the workbook remembers the first such text: save() then fails with it
// instead of writing a file with missing cells. Callers that have more rows split them over
// sheets themselves.
class Biff8Sheet {
public:
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxColumns = 256;

    Biff8Sheet(const Biff8Sheet&) = delete;
    Biff8Sheet& operator=(const Biff8Sheet&) = delete;

    // The name as stored (see Biff8Writer::addSheet).
    const std::string& name() const { return name_; }

    std::string setText(int row, int col, const std::string& text, bool bold = false);
    // format: a number format code such as "#,##0.00"; empty or "General" for the standard one.
    std::string setNumber(int row, int col, double value, const std::string& format = {},
                          bool bold = false);
    std::string setBool(int row, int col, bool value, bool bold = false);
    // A date-time as a number with the format "dd.mm.yyyy", or "dd.mm.yyyy hh:mm:ss" with
    // withTime. Both count days from 30.12.1899, so the value goes in unchanged.
    std::string setDate(int row, int col, vq::TDateTime value, bool withTime = false,
                        bool bold = false);
    // Width in characters of the standard font (stored in 1/256 of a character).
    std::string setColumnWidth(int col, double characters);

private:
    friend class Biff8Writer;

    enum class Kind : std::uint8_t { Number, Text, Bool, Error };
    struct Cell {
        std::uint32_t key;  // row * 256 + column, the order of the file
        std::uint16_t xf;
        Kind kind;
        std::uint32_t sst;  // index into the shared strings (Text)
        double number;      // value (Number), 0/1 (Bool), error code (Error)
    };

    Biff8Sheet(Biff8Writer& book, std::string name) : book_(book), name_(std::move(name)) {}
    std::string checkCell(int row, int col);
    void put(int row, int col, Kind kind, std::uint16_t xf, std::uint32_t sst, double number);

    Biff8Writer& book_;
    std::string name_;
    std::vector<Cell> cells_;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> widths_;  // column, width in 1/256
};

// A workbook written as a binary .xls file (BIFF8 records in the "Workbook" stream of a compound
// document). Everything is held in memory until save(); nothing throws. Fonts are Arial 10,
// regular or bold; a number format is given by its code per cell.
class Biff8Writer {
public:
    Biff8Writer() = default;
    ~Biff8Writer();
    Biff8Writer(const Biff8Writer&) = delete;
    Biff8Writer& operator=(const Biff8Writer&) = delete;

    // A new sheet at the end. The name is made valid rather than refused: the characters
    // : \ / ? * [ ] and a leading or trailing "'" become "_", it is cut to 31 characters, an empty
    // name becomes "Tabelle<n>", and a name already taken (letter case ignored) gets " (2)",
    // " (3)", ... The sheet lives as long as the workbook.
    Biff8Sheet& addSheet(const std::string& name);
    int sheetCount() const { return static_cast<int>(sheets_.size()); }
    // The sheet of that 0-based index; nullptr when there is none.
    Biff8Sheet* sheet(int index) {
        return index >= 0 && index < sheetCount() ? sheets_[static_cast<std::size_t>(index)].get()
                                                  : nullptr;
    }

    // Writes the file (beside the target first, then renamed over it, so a failed write leaves
    // no half file). A workbook without sheets gets one empty sheet "Tabelle1". The error text,
    // empty on success; the first refused cell of any sheet is reported here too.
    std::string save(const std::string& path) const;

    // The text of the first refused call, empty when there was none.
    const std::string& firstError() const { return firstError_; }

private:
    friend class Biff8Sheet;

    std::uint16_t xfFor(const std::string& format, bool bold);
    std::uint32_t sharedString(const std::string& text);
    void refuse(const std::string& error);
    std::string buildStream() const;

    std::vector<std::unique_ptr<Biff8Sheet>> sheets_;
    std::vector<std::u16string> strings_;
    std::unordered_map<std::string, std::uint32_t> stringIndex_;
    std::vector<std::u16string> formats_;  // custom number formats, index 164 + position
    std::unordered_map<std::string, std::uint16_t> formatIndex_;
    std::vector<std::pair<std::uint16_t, bool>> xfs_;  // cell formats beyond the standard 16
    std::string firstError_;
};

}  // namespace sheet
