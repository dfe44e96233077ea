#include "sql_driver.h"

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
    : columns_(std::move(columns)), rows_(std::move(rows)) {
    for (auto& row : rows_) row.resize(columns_.size(), vq::Variant::null());
    first();
}

int ResultSet::findColumn(const std::string& name) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (vq::utf8::equalsNoCase(columns_[i].name, name)) return static_cast<int>(i);
    return -1;
}

void ResultSet::first() {
    pos_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
}

void ResultSet::last() {
    if (rows_.empty()) return first();
    pos_ = recordCount() - 1;
    bof_ = false;
    eof_ = false;
}

void ResultSet::next() {
    if (rows_.empty()) return first();
    bof_ = false;
    if (pos_ < recordCount() - 1)
        ++pos_;
    else
        eof_ = true;
}

void ResultSet::prior() {
    if (rows_.empty()) return first();
    eof_ = false;
    if (pos_ > 0)
        --pos_;
    else
        bof_ = true;
}

void ResultSet::append() {
    rows_.emplace_back(columns_.size(), vq::Variant::null());
    pos_ = recordCount() - 1;
    bof_ = false;
    eof_ = false;
}

void ResultSet::deleteRow() {
    if (pos_ < 0) return;
    rows_.erase(rows_.begin() + pos_);
    if (rows_.empty()) return first();
    if (pos_ >= recordCount()) pos_ = recordCount() - 1;
    bof_ = false;
    eof_ = false;
}

vq::Variant ResultSet::value(int col) const {
    if (pos_ < 0 || col < 0 || col >= static_cast<int>(columns_.size())) return {};
    return rows_[pos_][col];
}

bool ResultSet::setValue(int col, const vq::Variant& v) {
    if (pos_ < 0 || col < 0 || col >= static_cast<int>(columns_.size())) return false;
    rows_[pos_][col] = v;
    return true;
}

bool ResultSet::locate(const std::vector<int>& cols, const std::vector<vq::Variant>& values) {
    if (cols.empty() || cols.size() != values.size()) return false;
    for (int c : cols)
        if (c < 0 || c >= static_cast<int>(columns_.size())) return false;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        bool match = true;
        for (std::size_t i = 0; i < cols.size() && match; ++i)
            match = sameValue(rows_[r][cols[i]], values[i]);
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
