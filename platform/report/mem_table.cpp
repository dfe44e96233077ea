/*
 * Keeps a table of typed fields in memory. MemTable holds the field definitions with two name
 * indexes, one Column per field and a TextStore shared by all text columns. A cursor (pos_, bof_,
 * eof_) and a state (Browse, Insert, Edit) govern writes: append adds a row of Nulls and enters
 * Insert, edit saves the current row for cancel, and setField converts a value to its field's type
 * before storing it at the cursor. Every move posts first. Any change to the fields rebuilds the
 * indexes and discards every row, as close and clear do.
 */
#include "mem_table.h"

#include <cstring>

#include "Utf8.h"

namespace report {

namespace {

using vq::TFieldType;
using vq::Variant;

// The storage class of a field type; every type not listed below is kept as text.
enum class Kind { Text, Integer, Real, Money, Boolean, Date };

Kind kindOf(TFieldType t) {
    switch (t) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftWord:
        case TFieldType::ftAutoInc:
        case TFieldType::ftLargeint:
            return Kind::Integer;
        case TFieldType::ftCurrency:
            return Kind::Money;
        case TFieldType::ftFloat:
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

}  // namespace

// The characters of the text values, one after the other in blocks of a megabyte (a text never
// spans two blocks); long texts are kept on their own. A text is referred to by one number:
// its offset (40 bits) and length (24 bits), or for a long text the top bit and its index.
// Texts replaced by an edit stay where they are until the table is emptied.
class MemTable::TextStore {
public:
    // An empty text gets reference 0, which get reads as length 0 and so as an empty text. Texts
    // of 64 KB or more go to long_. A shorter one starts a new block when it would cross the end
    // of the last one. E.g. 5 bytes with 4 already used in the second block: offset 1048576+4 =
    // 1048580, reference (1048580 << 24) | 5. Lengths below kLong always fit the 24 bits.
    std::uint64_t add(const std::string& s) {
        if (s.empty()) return 0;
        if (s.size() >= kLong) {
            long_.push_back(s);
            return kLongBit | (long_.size() - 1);
        }
        if (blocks_.empty() || used_ + s.size() > kBlock) {
            blocks_.push_back(std::make_unique<char[]>(kBlock));
            used_ = 0;
        }
        const std::uint64_t offset = (blocks_.size() - 1) * kBlock + used_;
        std::memcpy(blocks_.back().get() + used_, s.data(), s.size());
        used_ += s.size();
        return (offset << 24) | s.size();
    }
    // offset / kBlock picks the block and offset % kBlock the place in it; the text comes back as
    // a new string.
    std::string get(std::uint64_t ref) const {
        if (ref & kLongBit) return long_[static_cast<std::size_t>(ref & ~kLongBit)];
        const std::uint64_t offset = ref >> 24;
        const std::size_t length = static_cast<std::size_t>(ref & 0xffffff);
        if (length == 0) return {};
        return std::string(blocks_[offset / kBlock].get() + offset % kBlock, length);
    }

private:
    // kLong is far below kBlock, so any text short enough for a block fits into an empty one.
    static constexpr std::size_t kBlock = 1 << 20;
    static constexpr std::size_t kLong = 1 << 16;
    static constexpr std::uint64_t kLongBit = 1ull << 63;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0;  // in the last block
    std::vector<std::string> long_;
};

// The cells of one field in its type. A column in which no value was ever set holds nothing
// (all its cells are Null); the first value fills it up to the table's row count. Integers
// take 32 bits each until a value needs more; amounts of money 64 bits of cents each until one
// needs more.
class MemTable::Column {
public:
    explicit Column(Kind kind) : kind_(kind) {}

    // Once filled, null_ has one entry per table row; before that get answers Null for every row.
    bool filled() const { return !null_.empty(); }
    // A column that holds nothing needs no growing, since all its rows read as Null anyway.
    void pushNull() {
        if (!filled()) return;
        null_.push_back(true);
        resize(null_.size());
    }
    void popBack() {
        if (!filled()) return;
        null_.pop_back();
        resize(null_.size());
    }
    // rows is the table's row count, so the first non-null value sizes every cell vector for all
    // rows at once, with each other row marked Null. A Null or empty value only marks the row, and
    // on an unfilled column it does nothing.
    void set(std::size_t row, std::size_t rows, const Variant& v, TextStore& texts) {
        if (v.isNull() || v.isEmpty()) {
            if (filled()) null_[row] = true;
            return;
        }
        if (!filled()) {
            null_.assign(rows, true);
            resize(rows);
        }
        null_[row] = false;
        switch (kind_) {
            case Kind::Integer: {
                const std::int64_t n = v.asInteger();
                // E.g. 3000000000 exceeds INT32_MAX: every value so far is copied into
                // wideValues_, and swapping with an empty vector frees narrow_'s memory. From then
                // on every integer is stored 64 bits wide.
                if (!wide_ && n >= INT32_MIN && n <= INT32_MAX) {
                    narrow_[row] = static_cast<std::int32_t>(n);
                } else {
                    if (!wide_) {
                        wideValues_.assign(narrow_.begin(), narrow_.end());
                        std::vector<std::int32_t>().swap(narrow_);
                        wide_ = true;
                    }
                    wideValues_[row] = n;
                }
                break;
            }
            case Kind::Real:
                real_[row] = v.asReal();
                break;
            case Kind::Money: {
                const vq::Money m = v.asMoney();
                const vq::Money::Cents c = m.CentsValue();
                // While narrow, exact amounts are kept as int64 cents in wideValues_; the range
                // check is there because Cents may hold more than 64 bits. The first amount that
                // is inexact or out of range turns all stored cents into Money values in money_.
                if (!wide_ && m.Exact() && c >= INT64_MIN && c <= INT64_MAX) {
                    wideValues_[row] = static_cast<std::int64_t>(c);
                } else {
                    if (!wide_) {
                        money_.reserve(wideValues_.size());
                        for (std::int64_t cents : wideValues_)
                            money_.push_back(vq::Money::FromCents(cents));
                        std::vector<std::int64_t>().swap(wideValues_);
                        wide_ = true;
                    }
                    money_[row] = m;
                }
                break;
            }
            case Kind::Date:
                // A date is kept as a double in real_, like a real number; get turns it back into
                // a date-time value.
                real_[row] = v.asDateTime();
                break;
            case Kind::Boolean:
                flag_[row] = v.asBoolean() ? 1 : 0;
                break;
            case Kind::Text:
                text_[row] = texts.add(v.asText());
                break;
        }
    }
    // Gives Null for an unfilled column or a Null row, whatever the vectors hold there.
    Variant get(std::size_t row, const TextStore& texts) const {
        if (!filled() || null_[row]) return Variant::null();
        switch (kind_) {
            case Kind::Integer:
                return Variant(wide_ ? wideValues_[row] : std::int64_t{narrow_[row]});
            case Kind::Real:
                return Variant(real_[row]);
            case Kind::Money:
                return Variant(wide_ ? money_[row] : vq::Money::FromCents(wideValues_[row]));
            case Kind::Date:
                return Variant::fromDateTime(real_[row]);
            case Kind::Boolean:
                return Variant(flag_[row] != 0);
            case Kind::Text:
                return Variant(texts.get(text_[row]));
        }
        return Variant::null();
    }

private:
    // Resizes only the vector that holds this column's values at its current width.
    void resize(std::size_t n) {
        switch (kind_) {
            case Kind::Integer:
                if (wide_) {
                    wideValues_.resize(n);
                } else {
                    narrow_.resize(n);
                }
                break;
            case Kind::Real:
            case Kind::Date:
                real_.resize(n);
                break;
            case Kind::Money:
                if (wide_) {
                    money_.resize(n);
                } else {
                    wideValues_.resize(n);
                }
                break;
            case Kind::Boolean:
                flag_.resize(n);
                break;
            case Kind::Text:
                text_.resize(n);
                break;
        }
    }

    Kind kind_;
    std::vector<bool> null_;  // empty while the column holds no value
    std::vector<std::int32_t> narrow_;
    // Integers: once a value did not fit 32 bits, all are kept in wideValues_. Money: the cents
    // in wideValues_ until an amount does not fit 64 bits; then all are kept in money_.
    bool wide_ = false;
    std::vector<std::int64_t> wideValues_;
    std::vector<vq::Money> money_;
    std::vector<double> real_;
    std::vector<std::uint8_t> flag_;
    std::vector<std::uint64_t> text_;
};

// The columns are made only when fields are defined (rebuildIndex, then removeRows).
MemTable::MemTable(vq::TComponent* owner)
    : vq::TComponent(owner), texts_(std::make_unique<TextStore>()) {}

MemTable::~MemTable() = default;

// close already discards the rows; rebuildIndex then drops the columns, since removeRows builds
// one column per remaining field and none remain.
void MemTable::clearFields() {
    close();
    fields_.clear();
    rebuildIndex();
}

// Each new column holds nothing, and the new TextStore drops every stored text, including those
// left behind by edits.
void MemTable::removeRows() {
    rowCount_ = 0;
    columns_.clear();
    for (const MemField& f : fields_) columns_.push_back(std::make_unique<Column>(kindOf(f.type)));
    texts_ = std::make_unique<TextStore>();
    saved_.clear();
}

// A field of the same name is removed and appended at the end, so its index changes; ftUnknown
// only removes it. A size is kept only for the two string types and only when positive. Setting
// rowCount_ to 0 first lets first() leave the cursor at -1 with bof_ and eof_ set.
void MemTable::addField(const std::string& name, vq::TFieldType type, int size) {
    rowCount_ = 0;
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

// emplace keeps the first field on a duplicate key. The upper-case index serves case-insensitive
// lookups. Ending in removeRows means every change to the fields empties the table.
void MemTable::rebuildIndex() {
    byName_.clear();
    byExact_.clear();
    for (size_t i = 0; i < fields_.size(); ++i) {
        byName_.emplace(vq::utf8::toUpper(fields_[i].name), static_cast<int>(i));
        byExact_.emplace(fields_[i].name, static_cast<int>(i));
    }
    removeRows();
}

// Gives -1 when neither index knows the name; setField(name) then returns false, and field(name)
// gives an empty Variant.
int MemTable::findField(const std::string& name) const {
    // Most callers spell a field as it was defined; that needs no case mapping.
    auto exact = byExact_.find(name);
    if (exact != byExact_.end()) return exact->second;
    auto it = byName_.find(vq::utf8::toUpper(name));
    return it == byName_.end() ? -1 : it->second;
}

// Ends any Insert or Edit and keeps the rows; the cursor goes to the first one.
void MemTable::open() {
    post();
    active_ = true;
    first();
}

void MemTable::close() {
    state_ = State::Browse;
    active_ = false;
    removeRows();
    first();
}

void MemTable::clear() {
    state_ = State::Browse;
    removeRows();
    first();
}

// post first keeps the values of a pending insert or edit. The new row reads as Null in every
// column until a value is set; the cursor moves onto it.
void MemTable::append() {
    post();
    active_ = true;
    for (auto& c : columns_) c->pushNull();
    ++rowCount_;
    pos_ = recordCount() - 1;
    eof_ = bof_ = false;
    state_ = State::Insert;
}

// In Insert or Edit it returns true without saving the row again, so cancel restores the values
// from when editing began. Without a current row, e.g. an empty table, it returns false.
bool MemTable::edit() {
    if (state_ != State::Browse) return true;
    if (pos_ < 0 || pos_ >= recordCount()) return false;
    saved_.clear();
    for (int i = 0; i < fieldCount(); ++i) saved_.push_back(valueAt(pos_, i));
    state_ = State::Edit;
    return true;
}

// setField has already stored the values, so posting only leaves Insert or Edit.
void MemTable::post() {
    state_ = State::Browse;
}

// Edit writes the saved values back through store; they were read from the columns, so they need
// no convert.
void MemTable::cancel() {
    if (state_ == State::Insert) {
        // The new row is the last one: a move or another append would have posted it.
        for (auto& c : columns_) c->popBack();
        --rowCount_;
        state_ = State::Browse;
        last();
    } else if (state_ == State::Edit) {
        for (int i = 0; i < fieldCount(); ++i) store(pos_, i, saved_[static_cast<size_t>(i)]);
        saved_.clear();
        state_ = State::Browse;
    }
}

// A Null or empty value stays Null. A text field with a size keeps at most that many UTF-8
// characters, e.g. size 3 turns "Straße" into "Str". A non-text value for a text field is first
// made a text, and the recursive call applies the size.
Variant MemTable::convert(int index, const Variant& value) const {
    if (value.isNull() || value.isEmpty()) return Variant::null();
    const MemField& f = fields_[static_cast<size_t>(index)];
    switch (kindOf(f.type)) {
        case Kind::Integer:
            return Variant(value.asInteger());
        case Kind::Real:
            return Variant(value.asReal());
        case Kind::Money:
            return Variant(value.asMoney());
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

// Needs a valid field and a current row. In Browse it starts an edit first, so cancel can restore
// the row.
bool MemTable::setField(int index, const Variant& value) {
    if (index < 0 || index >= fieldCount() || pos_ < 0 || pos_ >= recordCount()) return false;
    if (state_ == State::Browse && !edit()) return false;
    store(pos_, index, convert(index, value));
    return true;
}

// The row count goes along so that a column's first value can fill it for every row.
void MemTable::store(int row, int index, const Variant& value) {
    columns_[static_cast<size_t>(index)]->set(static_cast<size_t>(row),
                                              static_cast<size_t>(rowCount_), value, *texts_);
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

// Out of range gives a default-constructed Variant rather than Variant::null().
Variant MemTable::valueAt(int row, int index) const {
    if (row < 0 || row >= recordCount() || index < 0 || index >= fieldCount()) return Variant();
    return columns_[static_cast<size_t>(index)]->get(static_cast<size_t>(row), *texts_);
}

// On an empty table the cursor is -1 and both bof_ and eof_ are set.
void MemTable::first() {
    post();
    pos_ = rowCount_ == 0 ? -1 : 0;
    eof_ = bof_ = rowCount_ == 0;
}

// An empty table gives pos_ -1, since recordCount() is 0.
void MemTable::last() {
    post();
    pos_ = recordCount() - 1;
    eof_ = bof_ = rowCount_ == 0;
}

// On the last row the cursor stays and only eof_ is set.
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

// On the first row the cursor stays and only bof_ is set.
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

// A row out of range returns false without posting, so a pending insert or edit stays open.
bool MemTable::moveTo(int row) {
    if (row < 0 || row >= recordCount()) return false;
    post();
    pos_ = row;
    eof_ = bof_ = false;
    return true;
}

}  // namespace report
