/*
 * Translates Jet SQL text into SQLite SQL in three steps: it splits the text into tokens, groups
 * the tokens into statements at each ";" token, and rewrites a few statement forms. The token
 * texts, joined, give back the input, except where a Jet date literal or "&" was replaced.
 * Statement records where the significant tokens sit, so a rewrite can test keywords by position.
 * A rewrite either edits single token texts or replaces the whole token list with one Word token
 * holding the new statement. translateStatement applies rewriteIsNull to every statement, then at
 * most one further rewrite chosen by the first keyword.
 */
#include "jet_sql.h"

#include <cstdio>
#include <vector>

#include "DateTime.h"
#include "Utf8.h"

namespace sqldrv {
namespace {

// text is the exact source slice, except for a converted date literal, "&", or a rewritten
// statement held whole in one Word token.
struct Token {
    enum Kind { Space, Comment, Word, Literal, Name, Punct };
    Kind kind;
    std::string text;
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// Bytes from 0x80 up count as word characters, so UTF-8 letters in unquoted names stay in one Word
// token; "3.5" becomes Word, Punct, Word.
bool isWordChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '$' || u >= 0x80;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads 1 to maxDigits digits at s[i]; false when there are none.
bool readNumber(std::string_view s, std::size_t& i, int maxDigits, int& value, int& digits) {
    value = 0;
    digits = 0;
    while (i < s.size() && isDigit(s[i]) && digits < maxDigits) {
        value = value * 10 + (s[i] - '0');
        ++i;
        ++digits;
    }
    // Fails also when digits follow the cap, so "12345" with maxDigits 4 is rejected rather than
    // split.
    return digits > 0 && !(i < s.size() && isDigit(s[i]));
}

// The inside of a Jet date literal (between the "#") as ISO text; empty when it is none.
// Month-first as Jet reads it; a four-digit first number is taken as year-month-day.
std::string isoFromJetDate(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    int a = 0, b = 0, c = 0, da = 0, db = 0, dc = 0;
    if (!readNumber(s, i, 4, a, da)) return {};
    if (i >= s.size() || (s[i] != '-' && s[i] != '/')) return {};
    char sep = s[i++];
    if (!readNumber(s, i, 2, b, db)) return {};
    if (i >= s.size() || s[i] != sep) return {};
    ++i;
    if (!readNumber(s, i, 4, c, dc)) return {};
    int year, month, day;
    // Example: "3/15/2024" reads a=3 (one digit), b=15, c=2024 (four digits), so month 3, day 15,
    // year 2024; "2024-03-15" has four digits first and is taken as year-month-day.
    if (da == 4) {
        if (dc > 2) return {};
        year = a, month = b, day = c;
    } else {
        if (da > 2 || dc != 4) return {};
        month = a, day = b, year = c;
    }
    int hour = 0, minute = 0, second = 0;
    std::size_t afterDate = i;
    while (i < s.size() && isSpace(s[i])) ++i;
    // A time is read only after at least one blank; "3/15/2024 10.30" gives 10:30:00, and anything
    // left over fails the check below.
    if (i < s.size() && i > afterDate) {
        int dh = 0, dn = 0, ds = 0;
        if (!readNumber(s, i, 2, hour, dh)) return {};
        if (i >= s.size() || (s[i] != '.' && s[i] != ':')) return {};
        char tsep = s[i++];
        if (!readNumber(s, i, 2, minute, dn)) return {};
        // Seconds are optional and must use the same separator as hours and minutes.
        if (i < s.size() && s[i] == tsep) {
            ++i;
            if (!readNumber(s, i, 2, second, ds)) return {};
        }
    }
    while (i < s.size() && isSpace(s[i])) ++i;
    if (i != s.size()) return {};
    // check is only used to decide whether the values are accepted; its value is dropped.
    vq::TDateTime check = 0;
    if (!vq::TryEncodeDate(year, month, day, check) ||
        !vq::TryEncodeTime(hour, minute, second, 0, check))
        return {};
    char buf[40];
    // The quotes are part of the output, so the token becomes a SQLite string literal: "3/15/2024
    // 10.30" turns into '2024-03-15 10:30:00'.
    std::snprintf(buf, sizeof buf, "'%04d-%02d-%02d %02d:%02d:%02d'", year, month, day, hour,
                  minute, second);
    return buf;
}

// Reads a quoted piece starting at s[i] up to its closing character (a doubled closing
// character stays inside); an unclosed piece runs to the end.
std::size_t quotedEnd(std::string_view s, std::size_t i, char close) {
    std::size_t j = i + 1;
    while (j < s.size()) {
        if (s[j] == close) {
            // Inside brackets a doubled "]" is no escape: "[a]]" ends after the first "]".
            if (close != ']' && j + 1 < s.size() && s[j + 1] == close) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return s.size();
}

std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        std::size_t j = i + 1;
        Token::Kind kind = Token::Punct;
        std::string text;
        if (isSpace(c)) {
            while (j < s.size() && isSpace(s[j])) ++j;
            kind = Token::Space;
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            while (j < s.size() && s[j] != '\n') ++j;
            kind = Token::Comment;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            std::size_t e = s.find("*/", i + 2);
            j = e == std::string_view::npos ? s.size() : e + 2;
            kind = Token::Comment;
        } else if (c == '\'') {
            j = quotedEnd(s, i, '\'');
            kind = Token::Literal;
        } else if (c == '"' || c == '`' || c == '[') {
            j = quotedEnd(s, i, c == '[' ? ']' : c);
            kind = Token::Name;
        } else if (isWordChar(c)) {
            while (j < s.size() && isWordChar(s[j])) ++j;
            kind = Token::Word;
        } else if (c == '#') {
            std::size_t e = s.find('#', i + 1);
            // The closing "#" must lie within 40 characters. Otherwise, or when the inside is no
            // date, "#" stays a one-character Punct and scanning resumes right after it.
            if (e != std::string_view::npos && e - i <= 40) {
                text = isoFromJetDate(s.substr(i + 1, e - i - 1));
                if (!text.empty()) {
                    j = e + 1;
                    kind = Token::Literal;
                }
            }
        } else if (c == '&') {
            // The two-character text means isPunct never matches this token.
            text = "||";
        }
        // Tokens that were not replaced keep their exact source text, so an untouched statement
        // comes out byte for byte.
        if (text.empty()) text = std::string(s.substr(i, j - i));
        out.push_back({kind, std::move(text)});
        i = j;
    }
    return out;
}

bool isKeyword(const Token& t, std::string_view word) {
    // Only Word tokens match, so a quoted or bracketed keyword never counts.
    return t.kind == Token::Word && vq::utf8::equalsNoCase(t.text, word);
}

bool isPunct(const Token& t, char c) {
    return t.kind == Token::Punct && t.text.size() == 1 && t.text[0] == c;
}

// A name without its quotes or brackets.
std::string unquoted(const Token& t) {
    // Strips the first and last character only; doubled quotes inside stay doubled.
    if (t.kind != Token::Name || t.text.size() < 2) return t.text;
    return t.text.substr(1, t.text.size() - 2);
}

std::string quotedName(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        // Doubles each '"': a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// One statement's tokens, with the positions of its significant ones (no blanks, no comments).
struct Statement {
    std::vector<Token> tokens;
    std::vector<std::size_t> sig;

    // Must run again after tokens are replaced or erased, because sig holds token indexes.
    void index() {
        sig.clear();
        for (std::size_t i = 0; i < tokens.size(); ++i)
            if (tokens[i].kind != Token::Space && tokens[i].kind != Token::Comment)
                sig.push_back(i);
    }
    const Token* at(std::size_t k) const { return k < sig.size() ? &tokens[sig[k]] : nullptr; }
    bool kw(std::size_t k, std::string_view word) const {
        return k < sig.size() && isKeyword(tokens[sig[k]], word);
    }
    bool punct(std::size_t k, char c) const { return k < sig.size() && isPunct(tokens[sig[k]], c); }
    // The significant position of the bracket that closes the one at k; sig.size() when none.
    std::size_t closing(std::size_t k) const {
        // k must be the "(" itself. Brackets inside literals, names and comments are inside their
        // tokens and are not counted.
        int depth = 0;
        for (std::size_t m = k; m < sig.size(); ++m) {
            if (punct(m, '(')) ++depth;
            if (punct(m, ')') && --depth == 0) return m;
        }
        return sig.size();
    }
    // Takes a token index, not a significant position, and keeps blanks and comments.
    std::string textFrom(std::size_t tokenIndex) const {
        std::string out;
        for (std::size_t i = tokenIndex; i < tokens.size(); ++i) out += tokens[i].text;
        return out;
    }
};

// ISNULL(x) is Jet's test for Null; in SQLite ISNULL is a postfix operator only.
void rewriteIsNull(Statement& st) {
    for (std::size_t k = 0; k + 1 < st.sig.size(); ++k) {
        if (!st.kw(k, "ISNULL") || !st.punct(k + 1, '(')) continue;
        std::size_t close = st.closing(k + 1);
        if (close == st.sig.size()) continue;
        // ISNULL(a) becomes "(", "(", "a", ") IS NULL)", which joins to ((a) IS NULL). The token
        // count is unchanged, so sig stays valid and nested calls are still found.
        st.tokens[st.sig[k]] = {Token::Punct, "("};
        st.tokens[st.sig[close]].text = ") IS NULL)";
    }
}

// UPDATE t INNER JOIN x ON c SET s [WHERE w] is Jet's update of a table through a join; SQLite
// names the other table in a FROM: UPDATE t SET s FROM x WHERE (c) [AND (w)].
void rewriteUpdateJoin(Statement& st) {
    // The updated table must be one significant token at position 1.
    if (!st.kw(0, "UPDATE") || !st.kw(2, "INNER") || !st.kw(3, "JOIN")) return;
    std::size_t on = 0, set = 0, where = 0, end = st.sig.size();
    if (st.punct(end - 1, ';')) --end;
    int depth = 0;
    // Only keywords at bracket depth zero count, each taken after the one before, so an ON or
    // WHERE inside a subquery is skipped.
    for (std::size_t k = 4; k < end; ++k) {
        if (st.punct(k, '(')) ++depth;
        if (st.punct(k, ')')) --depth;
        if (depth != 0) continue;
        if (!on && st.kw(k, "ON")) on = k;
        if (on && !set && st.kw(k, "SET")) set = k;
        if (set && !where && st.kw(k, "WHERE")) where = k;
    }
    // SET is only looked for after ON, so set being found implies on was found.
    if (!set) return;
    const auto text = [&](std::size_t from, std::size_t to) {
        std::string out;
        // Positions are significant ones and half-open, so text(4, on) is the join table up to,
        // but not including, ON.
        for (std::size_t i = st.sig[from]; i <= st.sig[to - 1]; ++i) out += st.tokens[i].text;
        return out;
    };
    // Example: "UPDATE t INNER JOIN x ON t.id=x.id SET t.a=x.a WHERE x.b>0;" becomes "UPDATE t SET
    // t.a=x.a FROM x WHERE (t.id=x.id) AND (x.b>0);".
    std::string sql = text(0, 2) + " SET " + text(set + 1, where ? where : end) + " FROM " +
                      text(4, on) + " WHERE (" + text(on + 1, set) + ")";
    if (where) sql += " AND (" + text(where + 1, end) + ")";
    if (end < st.sig.size()) sql += ";";
    st.tokens = {{Token::Word, sql}};
    st.index();
}

// Adds the collation after the type of the column definition whose type word is at k (the
// definition ends before significant position end), unless it names a collation itself.
void collateColumn(Statement& st, std::size_t k, std::size_t end) {
    const Token* type = st.at(k);
    if (!type || type->kind != Token::Word || !isTextTypeName(type->text)) return;
    for (std::size_t m = k; m < end; ++m)
        if (st.kw(m, "COLLATE")) return;
    std::size_t last = k;
    // For a type with arguments the collation follows the ")": "VARCHAR(20) NOT NULL" becomes
    // "VARCHAR(20) COLLATE JETTEXT NOT NULL".
    if (st.punct(k + 1, '(')) {
        last = st.closing(k + 1);
        // An unclosed bracket leaves the definition unchanged.
        if (last >= end) return;
    }
    st.tokens[st.sig[last]].text += std::string(" COLLATE ") + kJetTextCollation;
}

void rewriteCreateTable(Statement& st) {
    std::size_t k = 1;
    if (st.kw(k, "TEMP") || st.kw(k, "TEMPORARY")) ++k;
    if (!st.kw(k, "TABLE")) return;
    std::size_t open = k + 1;
    // CREATE TABLE ... AS SELECT has no column list to rewrite and is left as it is.
    while (open < st.sig.size() && !st.punct(open, '(')) {
        if (st.kw(open, "AS")) return;
        ++open;
    }
    std::size_t close = st.closing(open);
    if (close == st.sig.size()) return;
    std::size_t start = open + 1;
    int depth = 0;
    // Splits the column list at commas of depth zero; the closing ")" ends the last definition.
    // start is the column name and start + 1 its type.
    for (std::size_t m = start; m <= close; ++m) {
        if (st.punct(m, '(')) ++depth;
        if (st.punct(m, ')') && m != close) --depth;
        if (m == close || (depth == 0 && st.punct(m, ','))) {
            bool constraint = st.kw(start, "CONSTRAINT") || st.kw(start, "PRIMARY") ||
                              st.kw(start, "UNIQUE") || st.kw(start, "FOREIGN") ||
                              st.kw(start, "CHECK");
            if (!constraint && start + 1 < m) collateColumn(st, start + 1, m);
            start = m + 1;
        }
    }
}

void rewriteAlterTable(Statement& st) {
    if (!st.kw(1, "TABLE") || !st.kw(3, "ADD")) return;
    const Token& table = *st.at(2);
    std::size_t k = 4;
    // A named constraint skips CONSTRAINT and its name.
    if (st.kw(k, "CONSTRAINT")) k += 2;
    if (st.kw(k, "PRIMARY") && st.kw(k + 1, "KEY") && st.punct(k + 2, '(')) {
        // SQLite cannot add a primary key to a table; a unique index of a known name stands
        // in for it, and the catalogue reports that index as the primary key.
        std::string text = "CREATE UNIQUE INDEX " +
                           quotedName(primaryKeyIndexName(unquoted(table))) + " ON " + table.text +
                           " " + st.textFrom(st.sig[k + 2]);
        st.tokens = {{Token::Word, text}};
        st.index();
        return;
    }
    // With COLUMN the column name is at 5, without it at 4; the type follows the name.
    if (st.kw(4, "COLUMN")) k = 5;
    collateColumn(st, k + 1, st.sig.size());
}

void rewriteDropIndex(Statement& st) {
    if (!st.kw(1, "INDEX") || !st.kw(3, "ON") || st.sig.size() < 5) return;
    // Jet index names belong to their table, SQLite's to the database: the name alone is enough.
    const Token& table = *st.at(4);
    // Jet's PrimaryKey name maps to the index that stands in for that table's primary key.
    if (vq::utf8::equalsNoCase(unquoted(*st.at(2)), "PrimaryKey"))
        st.tokens[st.sig[2]].text = quotedName(primaryKeyIndexName(unquoted(table)));
    // Erases from after the index name through the table token; a following ";" stays.
    st.tokens.erase(st.tokens.begin() + st.sig[2] + 1, st.tokens.begin() + st.sig[4] + 1);
    st.index();
}

std::string translateStatement(std::vector<Token> tokens) {
    Statement st{std::move(tokens), {}};
    st.index();
    // rewriteIsNull keeps the token count, so the positions the later rewrites test still hold.
    rewriteIsNull(st);
    if (st.kw(0, "UPDATE"))
        rewriteUpdateJoin(st);
    else if (st.kw(0, "CREATE"))
        rewriteCreateTable(st);
    else if (st.kw(0, "ALTER"))
        rewriteAlterTable(st);
    else if (st.kw(0, "DROP"))
        rewriteDropIndex(st);
    return st.textFrom(0);
}

}  // namespace

std::string translateJetSql(std::string_view sql) {
    std::string out;
    std::vector<Token> current;
    for (Token& t : tokenize(sql)) {
        // Each ";" stays with its statement. A ";" inside a literal, name or comment is part of
        // that token and never splits.
        bool end = isPunct(t, ';');
        current.push_back(std::move(t));
        if (end) {
            out += translateStatement(std::move(current));
            current.clear();
        }
    }
    // Tokens after the last ";", even blanks alone, form a final statement that usually passes
    // unchanged.
    if (!current.empty()) out += translateStatement(std::move(current));
    return out;
}

std::string primaryKeyIndexName(std::string_view table) {
    // The table name goes in as given; callers quote the whole result with quotedName.
    return "PrimaryKey_" + std::string(table);
}

bool isTextTypeName(std::string_view typeName) {
    static const char* const names[] = {"TEXT",     "VARCHAR",   "CHAR",         "NVARCHAR",
                                        "NCHAR",    "CHARACTER", "ALPHANUMERIC", "STRING",
                                        "VARCHAR2", "LONGTEXT",  "MEMO",         "NOTE",
                                        "LONGCHAR", "NTEXT",     "CLOB",         "MEDIUMTEXT"};
    // Compares whole words, ignoring letter case; in "VARCHAR(20)" the word is VARCHAR because "("
    // is a token of its own.
    for (const char* n : names)
        if (vq::utf8::equalsNoCase(typeName, n)) return true;
    return false;
}

}  // namespace sqldrv
