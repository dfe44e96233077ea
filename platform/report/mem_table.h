#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "FieldType.h"
#include "TComponent.h"
#include "Variant.h"

namespace report {

struct MemField {
    std::string name;
    vq::TFieldType type = vq::TFieldType::ftString;
    int size = 0;  // characters of a text field; 0 = no limit
};

// A table held in memory whose fields are defined at run time; the computations fill it and the
// report datasets carry it into the layout. Rows are appended and posted one by one, read with a
// cursor (first/next/eof) and by position. Values are kept in the field's type: a value written
// into a field is converted (text cut to the field size in characters), Null stays Null.
// Field names are looked up without regard to letter case. Moving the cursor or appending posts
// a pending row, as the data-access components of the original platform do. Nothing throws:
// writes to a field that does not exist, or without a current row, return false.
// The rows are kept by column in the field's own type (numbers as numbers, texts one after
// the other in large blocks), so that a million rows take tens of megabytes, not hundreds.
class MemTable : public vq::TComponent {
public:
    explicit MemTable(vq::TComponent* owner = nullptr);
    ~MemTable() override;

    // Field definitions. Changing them empties the table.
    void clearFields();
    // Adds a field; a field of the same name is replaced. Unknown types add nothing.
    void addField(const std::string& name, vq::TFieldType type, int size = 0);
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    const MemField& fieldDef(int i) const { return fields_[static_cast<size_t>(i)]; }
    // Field index by name without regard to case; -1 when there is none.
    int findField(const std::string& name) const;

    // Open and close: closing drops the rows (a memory table keeps nothing while closed).
    void open();
    void close();
    bool active() const { return active_; }
    // Removes every row and keeps the fields.
    void clear();

    // A new row at the end, current and pending until post (or the next move or append).
    void append();
    // Makes the current row pending for changes; cancel restores it.
    bool edit();
    void post();
    void cancel();
    bool editing() const { return state_ != State::Browse; }

    bool setField(int index, const vq::Variant& value);
    bool setField(const std::string& name, const vq::Variant& value);
    // The value in the current row; Empty without a current row or field.
    vq::Variant field(int index) const;
    vq::Variant field(const std::string& name) const;
    // The value by position; Empty out of range.
    vq::Variant valueAt(int row, int index) const;

    int recordCount() const { return rowCount_; }
    // 0-based current row; -1 when the table is empty.
    int recNo() const { return pos_; }
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    void first();
    void last();
    void next();
    void prior();
    // Makes row the current one; false when it is out of range.
    bool moveTo(int row);

private:
    enum class State { Browse, Insert, Edit };
    class Column;
    class TextStore;
    vq::Variant convert(int index, const vq::Variant& value) const;
    void rebuildIndex();
    void removeRows();
    // Stores an already converted value.
    void store(int row, int index, const vq::Variant& value);

    std::vector<MemField> fields_;
    std::unordered_map<std::string, int> byName_;   // upper-cased name -> index
    std::unordered_map<std::string, int> byExact_;  // name as defined -> index
    std::vector<std::unique_ptr<Column>> columns_;  // one per field
    std::unique_ptr<TextStore> texts_;              // the characters of every text value
    int rowCount_ = 0;
    std::vector<vq::Variant> saved_;  // the row before edit, for cancel
    State state_ = State::Browse;
    bool active_ = false;
    int pos_ = -1;
    bool eof_ = true;
    bool bof_ = true;
};

}  // namespace report
