#include "mem_table.h"

#include "Utf8.h"

namespace report {

namespace {

using vq::TFieldType;
using vq::Variant;

enum class Kind { Text, Integer, Real, Boolean, Date };

Kind kindOf(TFieldType t) {
    switch (t) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftWord:
        case TFieldType::ftAutoInc:
        case TFieldType::ftLargeint:
            return Kind::Integer;
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency:
        case TFieldType::ftBCD:
        case TFieldType::ftFMTBcd:
            return Kind::Real;
        case TFieldType::ftBoolean:
            return Kind::Boolean;
        case TFieldType::ftDate:
        case TFieldType::ftTime:
        case TFieldType::ftDateTime:
            return Kind::Date;
        default:
            return Kind::Text;
    }
}

const Variant kEmpty;

}  // namespace

MemTable::MemTable(vq::TComponent* owner) : vq::TComponent(owner) {}

void MemTable::clearFields() {
    close();
    fields_.clear();
    byName_.clear();
    byExact_.clear();
}

void MemTable::addField(const std::string& name, vq::TFieldType type, int size) {
    rows_.clear();
    first();
    state_ = State::Browse;
    int existing = findField(name);
    if (existing >= 0) fields_.erase(fields_.begin() + existing);
    if (type != TFieldType::ftUnknown) {
        bool sized = type == TFieldType::ftString || type == TFieldType::ftWideString;
        fields_.push_back({name, type, sized && size > 0 ? size : 0});
    }
    rebuildIndex();
}

void MemTable::rebuildIndex() {
    byName_.clear();
    byExact_.clear();
    for (size_t i = 0; i < fields_.size(); ++i) {
        byName_.emplace(vq::utf8::toUpper(fields_[i].name), static_cast<int>(i));
        byExact_.emplace(fields_[i].name, static_cast<int>(i));
    }
}

int MemTable::findField(const std::string& name) const {
    // Most callers spell a field as it was defined; that needs no case mapping.
    auto exact = byExact_.find(name);
    if (exact != byExact_.end()) return exact->second;
    auto it = byName_.find(vq::utf8::toUpper(name));
    return it == byName_.end() ? -1 : it->second;
}

void MemTable::open() {
    post();
    active_ = true;
    first();
}

void MemTable::close() {
    state_ = State::Browse;
    active_ = false;
    rows_.clear();
    first();
}

void MemTable::clear() {
    state_ = State::Browse;
    rows_.clear();
    first();
}

void MemTable::append() {
    post();
    active_ = true;
    rows_.emplace_back(fields_.size(), Variant::null());
    pos_ = recordCount() - 1;
    eof_ = bof_ = false;
    state_ = State::Insert;
}

bool MemTable::edit() {
    if (state_ != State::Browse) return true;
    if (pos_ < 0 || pos_ >= recordCount()) return false;
    saved_ = rows_[static_cast<size_t>(pos_)];
    state_ = State::Edit;
    return true;
}

void MemTable::post() {
    state_ = State::Browse;
}

void MemTable::cancel() {
    if (state_ == State::Insert) {
        rows_.erase(rows_.begin() + pos_);
        state_ = State::Browse;
        last();
    } else if (state_ == State::Edit) {
        rows_[static_cast<size_t>(pos_)] = std::move(saved_);
        state_ = State::Browse;
    }
}

Variant MemTable::convert(int index, const Variant& value) const {
    if (value.isNull() || value.isEmpty()) return Variant::null();
    const MemField& f = fields_[static_cast<size_t>(index)];
    switch (kindOf(f.type)) {
        case Kind::Integer:
            return Variant(value.asInteger());
        case Kind::Real:
            return Variant(value.asReal());
        case Kind::Boolean:
            return Variant(value.asBoolean());
        case Kind::Date:
            return Variant::fromDateTime(value.asDateTime());
        case Kind::Text:
            if (f.size > 0 && value.kind() == Variant::Kind::Text) {
                std::string t = value.asText();
                if (vq::utf8::length(t) > static_cast<size_t>(f.size))
                    t = vq::utf8::substr(t, 0, static_cast<size_t>(f.size));
                return Variant(std::move(t));
            }
            if (value.kind() == Variant::Kind::Text) return value;
            return convert(index, Variant(value.asText()));
    }
    return value;
}

bool MemTable::setField(int index, const Variant& value) {
    if (index < 0 || index >= fieldCount() || pos_ < 0 || pos_ >= recordCount()) return false;
    if (state_ == State::Browse && !edit()) return false;
    rows_[static_cast<size_t>(pos_)][static_cast<size_t>(index)] = convert(index, value);
    return true;
}

bool MemTable::setField(const std::string& name, const Variant& value) {
    return setField(findField(name), value);
}

Variant MemTable::field(int index) const {
    return valueAt(pos_, index);
}

Variant MemTable::field(const std::string& name) const {
    return valueAt(pos_, findField(name));
}

const Variant& MemTable::valueAt(int row, int index) const {
    if (row < 0 || row >= recordCount() || index < 0 || index >= fieldCount()) return kEmpty;
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(index)];
}

void MemTable::first() {
    post();
    pos_ = rows_.empty() ? -1 : 0;
    eof_ = bof_ = rows_.empty();
}

void MemTable::last() {
    post();
    pos_ = recordCount() - 1;
    eof_ = bof_ = rows_.empty();
}

void MemTable::next() {
    post();
    bof_ = false;
    if (pos_ + 1 < recordCount()) {
        ++pos_;
        eof_ = false;
    } else {
        eof_ = true;
    }
}

void MemTable::prior() {
    post();
    eof_ = false;
    if (pos_ > 0) {
        --pos_;
        bof_ = false;
    } else {
        bof_ = true;
    }
}

bool MemTable::moveTo(int row) {
    if (row < 0 || row >= recordCount()) return false;
    post();
    pos_ = row;
    eof_ = bof_ = false;
    return true;
}

}  // namespace report
