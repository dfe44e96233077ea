/*
 * Turns formula text into a pattern, with one mark byte per cell reference, plus a list of Ref
 * values, and turns them back into text. Formula::parse runs a Tokenizer once over the text.
 * parsePart reads each end of a reference, and toPart asks RowSpace for a row identity, so
 * inserting or deleting rows needs no rewrite. render replaces the n-th mark with the n-th Ref,
 * looking its row numbers up again. translated moves the relative parts of a copy that shares the
 * pattern.
 */
#include "xlsx_formula.h"

#include <charconv>

namespace sheet::detail {

namespace {

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Characters of names, numbers and references; bytes of non-ASCII letters count as well.
bool isWordChar(char c) {
    // A word ends at any other byte, such as an operator, ':', '!' or '('; callers read that byte
    // to tell ranges, sheet prefixes and function calls apart.
    return isLetter(c) || isDigit(c) || c == '_' || c == '.' || c == '\\' || c == '$' || c == '?' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// One end of a reference as written: "$A$1", "A1", "$1", "1", "$A", "A".
struct PartText {
    int col = 0;
    bool colAbs = false;
    std::int64_t row = 0;
    bool rowAbs = false;
    bool hasCol() const { return col > 0; }
    bool hasRow() const { return row > 0; }
};

// Reads an optional '$', up to three letters, an optional '$' and up to seven digits, and succeeds
// only when they fill w exactly. Each loop may take one step past its limit, so a fourth letter or
// an eighth digit is seen and refused. Examples: "$B$5" gives column 2 and row 5, both absolute;
// in "$5" there are no letters, so the first '$' marks the row; "AB" gives column 1*26+2 = 28 and
// no row. Only the parts present are stored in p.
bool parsePart(std::string_view w, PartText& p) {
    std::size_t i = 0;
    bool abs1 = i < w.size() && w[i] == '$';
    if (abs1) ++i;
    std::size_t letters = 0;
    int col = 0;
    while (i < w.size() && isLetter(w[i]) && letters < 4) {
        // Clearing bit 0x20 upper-cases an ASCII letter, so "ab1" and "AB1" give the same column.
        char c = static_cast<char>(w[i] & ~0x20);
        col = col * 26 + (c - 'A' + 1);
        ++i;
        ++letters;
    }
    if (letters > 3 || col > kMaxCol) return false;
    bool abs2 = false;
    if (letters > 0) {
        p.col = col;
        p.colAbs = abs1;
        abs2 = i < w.size() && w[i] == '$';
        if (abs2) ++i;
    } else {
        abs2 = abs1;
    }
    std::size_t digits = 0;
    std::int64_t row = 0;
    while (i < w.size() && isDigit(w[i]) && digits < 8) {
        row = row * 10 + (w[i] - '0');
        ++i;
        ++digits;
    }
    if (i != w.size() || digits > 7) return false;
    if (digits > 0) {
        // Row 0 and rows past kMaxRow fail, so "A0" stays text.
        if (row < 1 || row > kMaxRow) return false;
        p.row = row;
        p.rowAbs = abs2;
    } else if (abs2 && letters > 0) {
        return false;  // "A$" is no reference
    }
    return letters > 0 || digits > 0;
}

std::size_t wordEnd(std::string_view s, std::size_t i) {
    while (i < s.size() && isWordChar(s[i])) ++i;
    return i;
}

void appendNumber(std::string& out, std::int64_t n) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, res.ptr);
}

// Walks formula text once: texts in quotes, names in brackets and error values are copied as
// they are; cell, range and row-range references (with or without a sheet name) become marks.
class Tokenizer {
public:
    Tokenizer(std::string_view text, int ownSheet, RowSpace& space)
        : s_(text), own_(ownSheet), space_(space) {}

    // pattern and refs are reached through pointers set here, so they are only valid for this
    // call. Each branch uses up at least one byte, so the loop ends. afterBracket lasts one token
    // only: a sheet name directly after "[...]" counts as another workbook.
    void run(std::string& pattern, std::vector<Ref>& refs) {
        pattern_ = &pattern;
        refs_ = &refs;
        std::size_t i = 0;
        bool afterBracket = false;  // "[1]Sheet!A1" names another workbook
        while (i < s_.size()) {
            char c = s_[i];
            if (c == '"') {
                i = copyQuoted(i, '"');
                afterBracket = false;
            } else if (c == '[') {
                i = copyBracket(i);
                afterBracket = true;
            } else if (c == '#') {
                // Error values such as "#REF!" or "#N/A" are copied whole, so their letters are
                // never read as a column and a trailing '!' never as a sheet prefix.
                std::size_t j = i + 1;
                while (j < s_.size() &&
                       (isLetter(s_[j]) || isDigit(s_[j]) || s_[j] == '/' || s_[j] == '_'))
                    ++j;
                if (j < s_.size() && (s_[j] == '!' || s_[j] == '?')) ++j;
                literal(i, j);
                i = j;
                afterBracket = false;
            } else if (c == '\'') {
                i = quotedSheet(i, afterBracket);
                afterBracket = false;
            } else if (isWordChar(c)) {
                i = word(i, afterBracket);
                afterBracket = false;
            } else {
                pattern_->push_back(c);
                ++i;
                afterBracket = false;
            }
        }
    }

private:
    void literal(std::size_t from, std::size_t to) { pattern_->append(s_.substr(from, to - from)); }

    // A doubled quote inside stands for one quote and does not end the text; an unclosed text is
    // copied to the end of the formula.
    std::size_t copyQuoted(std::size_t i, char q) {
        std::size_t j = i + 1;
        while (j < s_.size()) {
            if (s_[j] == q) {
                if (j + 1 < s_.size() && s_[j + 1] == q) {
                    j += 2;
                    continue;
                }
                ++j;
                break;
            }
            ++j;
        }
        literal(i, j);
        return j;
    }

    // Counts nested brackets from the opening one; an unclosed bracket copies the rest of the
    // formula.
    std::size_t copyBracket(std::size_t i) {
        int depth = 0;
        std::size_t j = i;
        while (j < s_.size()) {
            if (s_[j] == '[') ++depth;
            if (s_[j] == ']' && --depth == 0) {
                ++j;
                break;
            }
            ++j;
        }
        literal(i, j);
        return j;
    }

    // 'Sheet name'!ref
    std::size_t quotedSheet(std::size_t i, bool external) {
        std::string name;
        std::size_t j = i + 1;
        bool closed = false;
        while (j < s_.size()) {
            if (s_[j] == '\'') {
                if (j + 1 < s_.size() && s_[j + 1] == '\'') {
                    name.push_back('\'');
                    j += 2;
                    continue;
                }
                ++j;
                closed = true;
                break;
            }
            name.push_back(s_[j]);
            ++j;
        }
        // Without a closing quote followed by '!', the text read so far is copied as it is.
        if (!closed || j >= s_.size() || s_[j] != '!') {
            literal(i, j);
            return j;
        }
        // A sheet after a workbook bracket is never looked up; -1 makes afterPrefix keep the
        // reference as text.
        int sheet = external ? -1 : space_.sheetIndex(name);
        return afterPrefix(i, j + 1, sheet);
    }

    // A reference after "Sheet!" (prefix from i to j); plain text when none follows.
    std::size_t afterPrefix(std::size_t i, std::size_t j, int sheet) {
        std::size_t end = wordEnd(s_, j);
        std::size_t next = end;
        // An unknown sheet, an empty word after '!' or a word that is no reference copies the
        // prefix and the word as text, e.g. "Other!A1" when no sheet is named Other.
        if (sheet >= 0 && end > j && reference(j, end, sheet, next, i)) return next;
        literal(i, end);
        return end;
    }

    std::size_t word(std::size_t i, bool external) {
        std::size_t end = wordEnd(s_, i);
        // A following '!' makes the word a sheet name (as in "Data!B2"); a following '(' makes it
        // a function name, even one that looks like a cell.
        if (end < s_.size() && s_[end] == '!') {
            int sheet = external ? -1 : space_.sheetIndex(s_.substr(i, end - i));
            return afterPrefix(i, end + 1, sheet);
        }
        if (end < s_.size() && s_[end] == '(') {
            literal(i, end);
            return end;
        }
        std::size_t next = end;
        if (own_ >= 0 && reference(i, end, own_, next, i)) return next;
        literal(i, end);
        return end;
    }

    // Reads a cell, cell range or row range starting with the word [from, end); on success the
    // text from prefixFrom up to the reference goes to the pattern, then the mark.
    bool reference(std::size_t from, std::size_t end, int sheet, std::size_t& next,
                   std::size_t prefixFrom) {
        PartText a;
        if (!parsePart(s_.substr(from, end - from), a)) return false;
        if (end < s_.size() && (s_[end] == '(' || s_[end] == '!')) return false;
        PartText b;
        bool range = false;
        std::size_t stop = end;
        // A second end after ':' is taken only when it has the same shape. "A1:B5" and "3:7"
        // become ranges, while in "A1:B" only A1 becomes a reference and ":B" stays text.
        if (end + 1 < s_.size() && s_[end] == ':') {
            std::size_t end2 = wordEnd(s_, end + 1);
            if (end2 > end + 1 && !(end2 < s_.size() && (s_[end2] == '(' || s_[end2] == '!')) &&
                parsePart(s_.substr(end + 1, end2 - end - 1), b) && b.hasCol() == a.hasCol() &&
                b.hasRow() == a.hasRow()) {
                range = true;
                stop = end2;
            }
        }
        if (!a.hasRow()) return false;            // whole columns do not move with rows
        if (!a.hasCol() && !range) return false;  // a plain number
        // The sheet prefix stays in the pattern; only the reference itself becomes one kRefMark,
        // matched to refs by order.
        literal(prefixFrom, from);
        Ref r;
        r.sheet = sheet;
        r.range = range;
        r.a = toPart(a, sheet);
        if (range) r.b = toPart(b, sheet);
        refs_->push_back(r);
        pattern_->push_back(kRefMark);
        next = stop;
        return true;
    }

    // Stores the row as its identity in that sheet now, so later row changes are followed without
    // touching the formula.
    RefPart toPart(const PartText& t, int sheet) {
        RefPart p;
        p.col = t.col;
        p.colAbs = t.colAbs;
        p.rowAbs = t.rowAbs;
        p.row = space_.rowAt(sheet, t.row);
        return p;
    }

    std::string_view s_;
    int own_;
    RowSpace& space_;
    std::string* pattern_ = nullptr;
    std::vector<Ref>* refs_ = nullptr;
};

void renderPart(std::string& out, const RefPart& p, std::int64_t row) {
    if (p.col > 0) {
        if (p.colAbs) out.push_back('$');
        appendColumnName(out, p.col);
    }
    if (p.rowAbs) out.push_back('$');
    appendNumber(out, row);
}

void renderRef(std::string& out, const Ref& r, RowSpace& space) {
    // rb is only looked up while the start exists; a deleted row's number is 0.
    std::int64_t ra = r.isError() ? 0 : space.rowNumber(r.sheet, r.a.row);
    std::int64_t rb = r.range && ra > 0 ? space.rowNumber(r.sheet, r.b.row) : 0;
    // A range end pushed past the last row stays on the last row, as a start or a single cell
    // so pushed is lost.
    if (rb > kMaxRow) rb = kMaxRow;
    // Example: for A5:A10 with row 10 deleted, ra is 5 and rb is 0, so "#REF!" is written. A start
    // past kMaxRow or an end above the start gives the same.
    if (ra < 1 || ra > kMaxRow || (r.range && (rb < 1 || rb < ra))) {
        out.append("#REF!");
        return;
    }
    renderPart(out, r.a, ra);
    if (r.range) {
        out.push_back(':');
        renderPart(out, r.b, rb);
    }
}

// A relative column pushed outside 1..kMaxCol, or a relative row outside 1..kMaxRow, turns the
// part into an error, which renders as "#REF!". Example: relative B5 with dRow 3 and dCol -1
// becomes column 1 and the identity of row 8. Absolute parts and whole-row columns (col 0) stay as
// they are.
void movePart(RefPart& p, int sheet, std::int64_t dRow, int dCol, RowSpace& space) {
    if (p.row.kind == RowRef::Error) return;
    if (!p.colAbs && p.col > 0 && dCol != 0) {
        int col = p.col + dCol;
        if (col < 1 || col > kMaxCol) {
            p.row.kind = RowRef::Error;
            return;
        }
        p.col = col;
    }
    if (!p.rowAbs && dRow != 0) {
        // A deleted row (number 0) cannot move and becomes an error.
        std::int64_t n = space.rowNumber(sheet, p.row);
        if (n < 1 || n + dRow < 1 || n + dRow > kMaxRow) {
            p.row = RowRef{RowRef::Error, 0, 0};
            return;
        }
        p.row = space.rowAt(sheet, n + dRow);
    }
}

}  // namespace

// The pattern is never longer than the text, since each reference of one or more bytes becomes a
// single mark.
Formula Formula::parse(std::string_view text, int ownSheet, RowSpace& space) {
    Formula f;
    auto pattern = std::make_shared<std::string>();
    pattern->reserve(text.size());
    Tokenizer(text, ownSheet, space).run(*pattern, f.refs_);
    f.pattern_ = std::move(pattern);
    return f;
}

void Formula::render(RowSpace& space, std::string& out) const {
    if (!pattern_) return;
    std::size_t next = 0;
    for (char c : *pattern_) {
        // Marks match refs by order; a mark with no ref left is written as the byte.
        if (c == kRefMark && next < refs_.size())
            renderRef(out, refs_[next++], space);
        else
            out.push_back(c);
    }
}

Formula Formula::translated(std::int64_t dRow, int dCol, RowSpace& space) const {
    Formula f;
    f.pattern_ = pattern_;
    f.refs_ = refs_;
    if (dRow == 0 && dCol == 0) return f;
    for (Ref& r : f.refs_) {
        movePart(r.a, r.sheet, dRow, dCol, space);
        if (r.range) movePart(r.b, r.sheet, dRow, dCol, space);
    }
    return f;
}

bool Formula::hasErrorRef() const {
    for (const Ref& r : refs_)
        if (r.isError()) return true;
    return false;
}

// Works in base 26 without a zero digit: 1 is taken off before each letter, so 26 is "Z" and 27 is
// "AA". Example: 28 gives remainder 1 ('B'), then 1 gives 'A', and the reversed result is "AB".
// Four slots cover kMaxCol; a column of 0 or less writes nothing.
void appendColumnName(std::string& out, int col) {
    char buf[4];
    int n = 0;
    while (col > 0 && n < 4) {
        int rem = (col - 1) % 26;
        buf[n++] = static_cast<char>('A' + rem);
        col = (col - 1) / 26;
    }
    while (n > 0) out.push_back(buf[--n]);
}

std::string cellName(int row, int col) {
    std::string s;
    appendColumnName(s, col);
    appendNumber(s, row);
    return s;
}

// Refuses "$C$12", a lone "C" and a lone "12".
bool parseCellName(std::string_view text, std::int64_t& row, int& col) {
    PartText p;
    if (!parsePart(text, p) || !p.hasCol() || !p.hasRow() || p.colAbs || p.rowAbs) return false;
    row = p.row;
    col = p.col;
    return true;
}

}  // namespace sheet::detail
