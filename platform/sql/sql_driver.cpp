#include "sql_driver.h"

#include <algorithm>
#include <cmath>

#include "GermanFormat.h"
#include "Utf8.h"

// The cursor follows the data sets of the original platform: BOF is set by loading, by First
// and by a Prior that finds no earlier row; EOF by an empty result and by a Next that finds no
// later row. A Next past the end and a Prior before the start keep the row that was current.
namespace sqldrv {
namespace {

using Kind = vq::Variant::Kind;

bool isNumber(Kind k) {
    return k == Kind::Integer || k == Kind::Real || k == Kind::Boolean;
}

// A search value as number: numbers as they are, texts only when they are a number.
bool numberOf(const vq::Variant& v, double& out) {
    if (isNumber(v.kind()) || v.kind() == Kind::DateTime) {
        out = v.asReal();
        return true;
    }
    if (v.kind() != Kind::Text) return false;
    std::string t = vq::utf8::trim(v.asText());
    for (auto& c : t)
        if (c == ',') c = '.';
    return vq::ParseRealDot(t, out);
}

// Compares a stored value with a search value the way a locate does: converted to the type of
// the stored value; texts exactly.
bool sameValue(const vq::Variant& stored, const vq::Variant& wanted) {
    if (stored.isNull() || stored.isEmpty() || wanted.isNull() || wanted.isEmpty())
        return (stored.isNull() || stored.isEmpty()) == (wanted.isNull() || wanted.isEmpty());
    switch (stored.kind()) {
        case Kind::Text:
            return stored.asText() == wanted.asText();
        case Kind::Boolean:
            return stored.asBoolean() == wanted.asBoolean();
        case Kind::DateTime: {
            if (wanted.kind() == Kind::Text) return stored.asText() == wanted.asText();
            return std::fabs(stored.asDateTime() - wanted.asReal()) < 0.5 / 86400000.0;
        }
        default: {
            double n = 0;
            return numberOf(wanted, n) && n == stored.asReal();
        }
    }
}

}  // namespace

ResultSet::ResultSet(std::vector<Column> columns, std::vector<std::vector<vq::Variant>> rows)
    : columns_(std::move(columns)) {
    for (auto& row : rows) {
        vq::Variant* cells = rowAt(addRow());
        for (std::size_t c = 0; c < row.size() && c < columns_.size(); ++c)
            cells[c] = std::move(row[c]);
    }
    first();
}

ResultSet ResultSet::Streaming(std::vector<Column> columns, std::unique_ptr<RowSource> source,
                               bool readOnce) {
    ResultSet rs;
    rs.columns_ = std::move(columns);
    rs.source_ = std::move(source);
    rs.readOnce_ = readOnce;
    rs.first();
    return rs;
}

ResultSet::ResultSet(const ResultSet& other)
    : columns_(other.columns_),
      held_(other.held_),
      pos_(other.pos_),
      eof_(other.eof_),
      bof_(other.bof_) {
    other.fetchAll();
    error_ = other.error_;
    // Rows the other result let go of stay gone, under the same row numbers.
    blocks_.resize(static_cast<std::size_t>(held_ / kBlockRows));
    count_ = held_;
    for (int r = held_; r < other.count_; ++r) {
        vq::Variant* cells = rowAt(addRow());
        std::copy(other.rowAt(r), other.rowAt(r) + columns_.size(), cells);
    }
}

ResultSet& ResultSet::operator=(const ResultSet& other) {
    if (this != &other) *this = ResultSet(other);
    return *this;
}

int ResultSet::addRow(bool nulls) const {
    if (count_ % kBlockRows == 0) {
        if (spare_) {
            // A block let go of in a result read once: its values are overwritten row by row.
            blocks_.push_back(std::move(spare_));
        } else {
            const std::size_t n =
                static_cast<std::size_t>(kBlockRows) * std::max<std::size_t>(columns_.size(), 1);
            blocks_.push_back(std::make_unique<vq::Variant[]>(n));
        }
    }
    if (nulls) {
        vq::Variant* cells = rowAt(count_);
        for (std::size_t c = 0; c < columns_.size(); ++c) cells[c] = vq::Variant::null();
    }
    return count_++;
}

bool ResultSet::have(int index) const {
    while (count_ <= index && source_) {
        const int row = addRow(false);
        if (!source_->fetch(rowAt(row))) {
            --count_;
            error_ = source_->error();
            source_.reset();
            break;
        }
    }
    return index >= 0 && count_ > index;
}

void ResultSet::fetchAll() const {
    while (source_) have(count_);
}

void ResultSet::releaseBehind() {
    if (!readOnce_) return;
    while (held_ + kBlockRows <= pos_) {
        spare_ = std::move(blocks_[static_cast<std::size_t>(held_ / kBlockRows)]);
        held_ += kBlockRows;
    }
}

int ResultSet::findColumn(const std::string& name) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (vq::utf8::equalsNoCase(columns_[i].name, name)) return static_cast<int>(i);
    return -1;
}

void ResultSet::first() {
    const bool any = have(held_);
    pos_ = any ? held_ : -1;
    bof_ = true;
    eof_ = !any;
}

void ResultSet::last() {
    fetchAll();
    if (count_ == 0) return first();
    pos_ = count_ - 1;
    bof_ = false;
    eof_ = false;
}

void ResultSet::next() {
    if (!have(held_)) return first();
    bof_ = false;
    if (have(pos_ + 1)) {
        ++pos_;
        releaseBehind();
    } else {
        eof_ = true;
    }
}

void ResultSet::prior() {
    if (!have(held_)) return first();
    eof_ = false;
    if (pos_ > held_)
        --pos_;
    else
        bof_ = true;
}

void ResultSet::append() {
    fetchAll();
    pos_ = addRow();
    bof_ = false;
    eof_ = false;
}

void ResultSet::deleteRow() {
    if (pos_ < 0) return;
    fetchAll();
    // The rows behind move up by one.
    for (int r = pos_; r + 1 < count_; ++r)
        std::move(rowAt(r + 1), rowAt(r + 1) + columns_.size(), rowAt(r));
    --count_;
    if (count_ % kBlockRows == 0) blocks_.pop_back();
    if (count_ <= held_) return first();
    if (pos_ >= count_) pos_ = count_ - 1;
    bof_ = false;
    eof_ = false;
}

vq::Variant ResultSet::value(int col) const {
    if (pos_ < 0 || col < 0 || col >= static_cast<int>(columns_.size())) return {};
    return at(pos_, col);
}

bool ResultSet::setValue(int col, const vq::Variant& v) {
    if (pos_ < 0 || col < 0 || col >= static_cast<int>(columns_.size())) return false;
    at(pos_, col) = v;
    return true;
}

bool ResultSet::locate(const std::vector<int>& cols, const std::vector<vq::Variant>& values) {
    if (cols.empty() || cols.size() != values.size()) return false;
    for (int c : cols)
        if (c < 0 || c >= static_cast<int>(columns_.size())) return false;
    for (std::size_t r = static_cast<std::size_t>(held_); have(static_cast<int>(r)); ++r) {
        bool match = true;
        for (std::size_t i = 0; i < cols.size() && match; ++i)
            match = sameValue(at(static_cast<int>(r), cols[i]), values[i]);
        if (match) {
            pos_ = static_cast<int>(r);
            bof_ = false;
            eof_ = false;
            return true;
        }
    }
    return false;
}

}  // namespace sqldrv
