/*
 * Compiles report expressions into trees and evaluates them. ExpressionParser reads the text by
 * recursive descent into Nodes: constants, resolved field references, page, line and date
 * variables, operators, fixed-arity functions and aggregates. evalNode then walks that tree
 * against an EvalContext, and the mixed-kind rules in arith and CompareValues keep text, whole
 * numbers, money and dates in their kind where they can. TextExpression splits a text into literal
 * pieces and bracketed expressions, compiles each one and renders them through FormatValue.
 * Nesting is capped at Expression::kMaxDepth in both recursion depth and tree height, and
 * checkNesting runs the parser without a resolver only to test that limit.
 */
#include "expression.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "GermanFormat.h"
#include "Utf8.h"
#include "cmod_string.h"
#include "mem_table.h"
#include "number_format.h"

namespace report {

using vq::Variant;
using Kind = vq::Variant::Kind;

namespace {

// Node kinds. Const, Field and Var take no arguments, Neg and Not take one, the binary operators
// two, Func the count its table entry gives, and Agg none but an inner expression.
enum class Op {
    Const,
    Field,
    Var,
    Neg,
    Not,
    Add,
    Sub,
    Mul,
    Div,
    IntDiv,
    Mod,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    And,
    Or,
    Func,
    Agg
};
enum class Var { Page, TotalPages, Line, LineOverall, Date, Time };
enum class Func { Iif, FormatFloat, FormatDateTime, Trim, Upper, Lower, Copy, Length, Round, Str };

struct FuncInfo {
    const char* name;
    Func func;
    int args;
};
// The names are upper case and are compared with the upper-cased identifier; each call must give
// exactly the listed count of arguments. SUM, AVG, MIN, MAX and COUNT are checked before this
// table.
const FuncInfo kFuncs[] = {
    {"IIF", Func::Iif, 3},
    {"FORMATFLOAT", Func::FormatFloat, 2},
    {"FORMATDATETIME", Func::FormatDateTime, 2},
    {"TRIM", Func::Trim, 1},
    {"UPPERCASE", Func::Upper, 1},
    {"LOWERCASE", Func::Lower, 1},
    {"COPY", Func::Copy, 3},
    {"LENGTH", Func::Length, 1},
    {"ROUND", Func::Round, 1},
    {"STR", Func::Str, 1},
};

// ASCII only: a byte outside A-Z, a-z and the underscore cannot start a name.
bool isIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isIdentChar(char c) {
    return isIdentStart(c) || (c >= '0' && c <= '9');
}

}  // namespace

// Which fields matter depends on op: value for Const, table and column for Field, var for Var,
// func and args for Func and the operators, agg and inner for Agg.
struct Expression::Node {
    Op op = Op::Const;
    Variant value;
    const MemTable* table = nullptr;
    int column = -1;
    Var var = Var::Page;
    Func func = Func::Iif;
    AggregateKind agg = AggregateKind::Sum;
    std::vector<std::unique_ptr<Node>> args;
    std::unique_ptr<Expression> inner;
    // Levels from this node down to its deepest leaf.
    int height = 1;
};

namespace {

using Node = Expression::Node;
using NodePtr = std::unique_ptr<Node>;

NodePtr makeNode(Op op) {
    auto n = std::make_unique<Node>();
    n->op = op;
    return n;
}

std::string tooDeepText() {
    return "zu tief verschachtelt (mehr als " + std::to_string(Expression::kMaxDepth) + " Ebenen)";
}

}  // namespace

// Recursive descent over the expression text; the first error stops it. Its recursion and the
// tree it builds are held to Expression::kMaxDepth levels.
class ExpressionParser {
public:
    // Without a resolver (syntaxOnly) names are not looked up; only the form is read.
    ExpressionParser(const std::string& text, const TableResolver& resolve, bool syntaxOnly = false)
        : s_(text), resolve_(resolve), syntaxOnly_(syntaxOnly) {}

    // The whole text must be consumed. After the top-level or-expression only blanks may remain,
    // otherwise the first leftover character is reported with its 1-based position; for "1 2" the
    // parse stops after 1, skips the blank and reports "2" at position 3.
    NodePtr parseAll() {
        NodePtr n = parseOr();
        if (!error_.empty()) return nullptr;
        skipBlanks();
        if (pos_ < s_.size())
            return fail("unerwartetes Zeichen \"" + std::string(1, s_[pos_]) + "\" an Stelle " +
                        std::to_string(pos_ + 1));
        return n;
    }
    const std::string& error() const { return error_; }
    bool tooDeep() const { return tooDeep_; }
    // Set when TOTALPAGES appears anywhere, including inside aggregate arguments, whose flag
    // aggregate merges back in.
    bool usesTotalPages = false;

private:
    // Only the first error is kept, so the null returns of callers unwinding after it cannot
    // replace the real cause.
    NodePtr fail(const std::string& msg) {
        if (error_.empty()) error_ = msg;
        return nullptr;
    }
    // One level deeper for as long as it lives; false (and the error) beyond the limit.
    class Level {
    public:
        // Counts one recursion level for the object's lifetime; the destructor undoes it on every
        // return path, including early error returns.
        explicit Level(ExpressionParser& p) : p_(p) { ++p_.depth_; }
        ~Level() { --p_.depth_; }
        // Levels are counted only in parseOr and in the NOT and sign branches. Every bracket and
        // every function or aggregate argument goes back through parseOr, so each adds one level.
        bool ok() {
            if (p_.depth_ <= Expression::kMaxDepth) return true;
            p_.deep();
            return false;
        }

    private:
        ExpressionParser& p_;
    };
    // tooDeep_ is set only when no other error came first, so checkNesting reports depth only when
    // depth is the actual reason the parse stopped.
    NodePtr deep() {
        if (error_.empty()) tooDeep_ = true;
        return fail(tooDeepText());
    }
    // The node with its arguments hung below it; null when that makes the tree too deep.
    NodePtr withHeight(NodePtr n) {
        // The height is one more than the tallest argument or aggregate argument tree, so "a+b"
        // has height 2. A left-to-right chain like 1+2+3+4 is built in a loop without recursing,
        // yet each step adds a level to the tree; this check is what limits such chains.
        int below = 0;
        for (const auto& a : n->args) below = std::max(below, a->height);
        if (n->inner && n->inner->root_) below = std::max(below, n->inner->root_->height);
        n->height = below + 1;
        if (n->height > Expression::kMaxDepth) return deep();
        return n;
    }
    // Every byte up to and including space counts as blank, so tabs, line breaks and other control
    // characters are skipped too.
    void skipBlanks() {
        while (pos_ < s_.size() && static_cast<unsigned char>(s_[pos_]) <= ' ') ++pos_;
    }
    // Matches literally without a word boundary, so eat("<") would also take the start of "<>";
    // parseCompare therefore tries the two-character operators first.
    bool eat(const char* tok) {
        skipBlanks();
        size_t n = std::strlen(tok);
        if (s_.compare(pos_, n, tok) != 0) return false;
        pos_ += n;
        return true;
    }
    // A keyword operator (and, or, not, div, mod) as a whole word.
    bool eatWord(const char* word) {
        // Compares case-insensitively against the upper-case word and refuses a match followed by
        // an identifier character, so "order" is not read as OR followed by "der".
        skipBlanks();
        size_t n = std::strlen(word), i = 0;
        for (; i < n; ++i)
            if (pos_ + i >= s_.size() ||
                std::toupper(static_cast<unsigned char>(s_[pos_ + i])) != word[i])
                return false;
        if (pos_ + n < s_.size() && isIdentChar(s_[pos_ + n])) return false;
        pos_ += n;
        return true;
    }
    // A null operand means an error is already recorded; the partly built left side is dropped
    // with it.
    NodePtr binary(Op op, NodePtr a, NodePtr b) {
        if (!a || !b) return nullptr;
        auto n = makeNode(op);
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return withHeight(std::move(n));
    }

    // Precedence from loosest to tightest: OR, AND, NOT, comparisons, + and -, then *, /, DIV and
    // MOD, then the unary sign and the primaries.
    NodePtr parseOr() {
        Level level(*this);
        if (!level.ok()) return nullptr;
        NodePtr n = parseAnd();
        while (n && eatWord("OR")) n = binary(Op::Or, std::move(n), parseAnd());
        return n;
    }
    NodePtr parseAnd() {
        NodePtr n = parseNot();
        while (n && eatWord("AND")) n = binary(Op::And, std::move(n), parseNot());
        return n;
    }
    NodePtr parseNot() {
        // NOT binds looser than comparisons, so "not a = b" negates the result of the comparison.
        if (eatWord("NOT")) {
            Level level(*this);
            if (!level.ok()) return nullptr;
            NodePtr a = parseNot();
            if (!a) return nullptr;
            auto n = makeNode(Op::Not);
            n->args.push_back(std::move(a));
            return withHeight(std::move(n));
        }
        return parseCompare();
    }
    NodePtr parseCompare() {
        NodePtr n = parseAdd();
        // Comparisons chain left to right: "a < b < c" compares the boolean result of a < b with
        // c.
        while (n) {
            Op op;
            if (eat("<>"))
                op = Op::Ne;
            else if (eat("<="))
                op = Op::Le;
            else if (eat(">="))
                op = Op::Ge;
            else if (eat("="))
                op = Op::Eq;
            else if (eat("<"))
                op = Op::Lt;
            else if (eat(">"))
                op = Op::Gt;
            else
                break;
            n = binary(op, std::move(n), parseAdd());
        }
        return n;
    }
    NodePtr parseAdd() {
        NodePtr n = parseMul();
        while (n) {
            if (eat("+"))
                n = binary(Op::Add, std::move(n), parseMul());
            else if (eat("-"))
                n = binary(Op::Sub, std::move(n), parseMul());
            else
                break;
        }
        return n;
    }
    NodePtr parseMul() {
        NodePtr n = parseUnary();
        while (n) {
            if (eat("*"))
                n = binary(Op::Mul, std::move(n), parseUnary());
            else if (eat("/"))
                n = binary(Op::Div, std::move(n), parseUnary());
            else if (eatWord("DIV"))
                n = binary(Op::IntDiv, std::move(n), parseUnary());
            else if (eatWord("MOD"))
                n = binary(Op::Mod, std::move(n), parseUnary());
            else
                break;
        }
        return n;
    }
    NodePtr parseUnary() {
        // A leading minus binds tighter than * and /, and "--1" nests two Neg nodes. A leading
        // plus makes no node but still counts a recursion level, so long runs of signs also hit
        // the depth limit.
        if (eat("-")) {
            Level level(*this);
            if (!level.ok()) return nullptr;
            NodePtr a = parseUnary();
            if (!a) return nullptr;
            auto n = makeNode(Op::Neg);
            n->args.push_back(std::move(a));
            return withHeight(std::move(n));
        }
        if (eat("+")) {
            Level level(*this);
            if (!level.ok()) return nullptr;
            return parseUnary();
        }
        return parsePrimary();
    }

    bool readQuoted(char q, std::string& out) {
        // pos_ is on the opening quote; a doubled quote stands for itself.
        ++pos_;
        // Returns false at the end of the text without a closing quote; for the input 'it''s' out
        // becomes it's.
        while (pos_ < s_.size()) {
            if (s_[pos_] == q) {
                if (pos_ + 1 < s_.size() && s_[pos_ + 1] == q) {
                    out += q;
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                return true;
            }
            out += s_[pos_++];
        }
        return false;
    }
    std::string readIdent() {
        size_t start = pos_;
        while (pos_ < s_.size() && isIdentChar(s_[pos_])) ++pos_;
        // One trailing '#' belongs to the name, so PAGE#, TOTALPAGES# and LINE# are read as single
        // identifiers. Callers check the first character themselves.
        if (pos_ < s_.size() && s_[pos_] == '#') ++pos_;
        return s_.substr(start, pos_ - start);
    }

    NodePtr fieldRef(const std::string& dataset) {
        // pos_ is after the ".": the field name in double quotes, or a plain name.
        skipBlanks();
        std::string field;
        if (pos_ < s_.size() && s_[pos_] == '"') {
            if (!readQuoted('"', field)) return fail("nicht abgeschlossener Feldname");
        } else if (pos_ < s_.size() && isIdentStart(s_[pos_])) {
            field = readIdent();
        } else {
            return fail("Feldname nach \"" + dataset + ".\" erwartet");
        }
        // In syntax-only mode the field node stays unresolved; checkNesting only looks at whether
        // the parse ran into the depth limit and discards the tree.
        if (syntaxOnly_) return makeNode(Op::Field);
        // The resolver maps the data source name to its table. The node keeps that pointer and the
        // column index, and evaluation reads the table's current record through them.
        MemTable* table = resolve_ ? resolve_(dataset) : nullptr;
        if (!table) return fail("unbekannte Datenquelle \"" + dataset + "\"");
        int col = table->findField(field);
        if (col < 0)
            return fail("unbekanntes Feld \"" + field + "\" in der Datenquelle \"" + dataset +
                        "\"");
        auto n = makeNode(Op::Field);
        n->table = table;
        n->column = col;
        return n;
    }

    bool expect(const char* tok) {
        if (eat(tok)) return true;
        fail(std::string("\"") + tok + "\" erwartet");
        return false;
    }

    NodePtr aggregate(AggregateKind kind) {
        auto n = makeNode(Op::Agg);
        n->agg = kind;
        skipBlanks();
        // Empty parentheses are accepted only for COUNT, which then has no inner expression.
        if (eat(")")) {
            if (kind != AggregateKind::Count)
                return fail("Argument für die Summenfunktion erwartet");
            return n;
        }
        // COUNT(BandName) counts the band's rows; the band name itself is not needed.
        size_t save = pos_;
        // This backtracks: a name directly followed by ')' is taken as a band name, otherwise pos_
        // is reset and the name is read as the start of an expression, as in COUNT(x + 1).
        if (kind == AggregateKind::Count && pos_ < s_.size() && isIdentStart(s_[pos_])) {
            readIdent();
            if (eat(")")) return n;
            pos_ = save;
        }
        // The argument is an expression of its own, evaluated per row by the layout.
        size_t start = pos_;
        // The argument's own TOTALPAGES use is collected separately for the inner expression, then
        // OR-ed into the outer flag so the enclosing expression reports it as well.
        const bool outerUsesTotalPages = usesTotalPages;
        usesTotalPages = false;
        NodePtr arg = parseOr();
        if (!arg) return nullptr;
        auto expr = std::make_unique<Expression>();
        // The inner expression keeps the argument's source text, from its first non-blank
        // character up to where parsing stopped.
        expr->text_ = s_.substr(start, pos_ - start);
        expr->usesTotalPages_ = usesTotalPages;
        expr->root_ = std::move(arg);
        usesTotalPages = outerUsesTotalPages || usesTotalPages;
        n->inner = std::move(expr);
        if (!(n = withHeight(std::move(n)))) return nullptr;
        // A band name as second argument, as other report engines write it, is accepted.
        if (eat(",")) {
            skipBlanks();
            if (pos_ >= s_.size() || !isIdentStart(s_[pos_])) return fail("Bandname erwartet");
            readIdent();
        }
        if (!expect(")")) return nullptr;
        return n;
    }

    NodePtr parsePrimary() {
        skipBlanks();
        if (pos_ >= s_.size()) return fail("unerwartetes Ende des Ausdrucks");
        char c = s_[pos_];
        if (c == '(') {
            ++pos_;
            NodePtr n = parseOr();
            if (!n || !expect(")")) return nullptr;
            return n;
        }
        if (c == '\'') {
            std::string t;
            if (!readQuoted('\'', t)) return fail("nicht abgeschlossener Text");
            auto n = makeNode(Op::Const);
            n->value = Variant(t);
            return n;
        }
        // A number is made of digits and dots only: the sign comes from the unary operators and
        // there is no exponent. Without a dot ParseInt32 is tried first, and a whole number it
        // rejects is tried again as a real.
        if (c >= '0' && c <= '9') {
            size_t start = pos_;
            bool real = false;
            while (pos_ < s_.size() && ((s_[pos_] >= '0' && s_[pos_] <= '9') || s_[pos_] == '.')) {
                if (s_[pos_] == '.') real = true;
                ++pos_;
            }
            std::string num = s_.substr(start, pos_ - start);
            auto n = makeNode(Op::Const);
            double d = 0;
            int i = 0;
            if (!real && vq::ParseInt32(num, i))
                n->value = Variant(i);
            else if (vq::ParseRealDot(num, d))
                n->value = Variant(d);
            else
                return fail("ungültige Zahl \"" + num + "\"");
            return n;
        }
        // In primary position '<' can only start a bracketed field reference; '<' as a comparison
        // is taken by parseCompare after a complete operand.
        if (c == '<') {
            // <DS1."Field">, the bracketed form of a field reference.
            ++pos_;
            skipBlanks();
            if (pos_ >= s_.size() || !isIdentStart(s_[pos_]))
                return fail("Datenquelle nach \"<\" erwartet");
            std::string ds = readIdent();
            if (!expect(".")) return nullptr;
            NodePtr n = fieldRef(ds);
            if (!n || !expect(">")) return nullptr;
            return n;
        }
        if (!isIdentStart(c))
            return fail("unerwartetes Zeichen \"" + std::string(1, c) + "\" an Stelle " +
                        std::to_string(pos_ + 1));
        std::string name = readIdent();
        // Keywords, functions and variables are matched through the upper-cased copy; error texts
        // keep the name as it was written.
        std::string upper = vq::utf8::toUpper(name);
        skipBlanks();
        // A name followed by '.' is always a data source, so a field reference wins over a
        // variable or function of the same name.
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            return fieldRef(name);
        }
        // Arguments are full or-expressions separated by commas. The count is checked only after
        // all are read, so IIF(a, b) ends with the wrong-count error.
        if (pos_ < s_.size() && s_[pos_] == '(') {
            ++pos_;
            if (upper == "SUM") return aggregate(AggregateKind::Sum);
            if (upper == "AVG") return aggregate(AggregateKind::Avg);
            if (upper == "MIN") return aggregate(AggregateKind::Min);
            if (upper == "MAX") return aggregate(AggregateKind::Max);
            if (upper == "COUNT") return aggregate(AggregateKind::Count);
            for (const auto& f : kFuncs) {
                if (upper != f.name) continue;
                auto n = makeNode(Op::Func);
                n->func = f.func;
                if (!eat(")")) {
                    do {
                        NodePtr a = parseOr();
                        if (!a) return nullptr;
                        n->args.push_back(std::move(a));
                    } while (eat(","));
                    if (!expect(")")) return nullptr;
                }
                if (static_cast<int>(n->args.size()) != f.args)
                    return fail("falsche Anzahl Argumente für \"" + name + "\"");
                return withHeight(std::move(n));
            }
            return fail("unbekannte Funktion \"" + name + "\"");
        }
        auto n = makeNode(Op::Var);
        // TRUE and FALSE become boolean constants; the other names map to context variables. PAGE#
        // and TOTALPAGES# are aliases of their plain forms, while LINE# is a separate counter
        // (lineOverall).
        if (upper == "TRUE" || upper == "FALSE") {
            n->op = Op::Const;
            n->value = Variant(upper == "TRUE");
        } else if (upper == "PAGE" || upper == "PAGE#") {
            n->var = Var::Page;
        } else if (upper == "TOTALPAGES" || upper == "TOTALPAGES#") {
            n->var = Var::TotalPages;
            usesTotalPages = true;
        } else if (upper == "LINE") {
            n->var = Var::Line;
        } else if (upper == "LINE#") {
            n->var = Var::LineOverall;
        } else if (upper == "DATE") {
            n->var = Var::Date;
        } else if (upper == "TIME") {
            n->var = Var::Time;
        } else {
            return fail("unbekannter Name \"" + name + "\"");
        }
        return n;
    }

    const std::string& s_;
    const TableResolver& resolve_;
    const bool syntaxOnly_;
    size_t pos_ = 0;
    int depth_ = 0;
    bool tooDeep_ = false;
    std::string error_;
};

namespace {

// Null and Empty count as whole numbers, so a blank operand keeps integer arithmetic integral
// instead of forcing a real result.
bool isIntegral(Kind k) {
    return k == Kind::Integer || k == Kind::Null || k == Kind::Empty;
}
bool isBlank(Kind k) {
    return k == Kind::Null || k == Kind::Empty;
}

// What an amount of money is added to or compared with as money (a real taken to the cent).
bool isMoneyPartner(Kind k) {
    return k == Kind::Money || k == Kind::Real || isIntegral(k);
}

}  // namespace

// Picks one domain for both sides: text when one side is text and the other is text or blank (or
// both are blank), money when either side is money and neither is text, else reals. A text
// compared with a number therefore falls through to asReal on both sides.
int CompareValues(const Variant& a, const Variant& b) {
    Kind ka = a.kind(), kb = b.kind();
    bool textual = (ka == Kind::Text && (kb == Kind::Text || isBlank(kb))) ||
                   (kb == Kind::Text && isBlank(ka)) || (isBlank(ka) && isBlank(kb));
    if (textual) {
        std::string x = a.asText(), y = b.asText();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Amounts compare by their cents, also with a real (taken to the cent).
    if ((ka == Kind::Money && kb != Kind::Text) || (kb == Kind::Money && ka != Kind::Text)) {
        const vq::Money x = a.asMoney(), y = b.asMoney();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    double x = a.asReal(), y = b.asReal();
    return x < y ? -1 : (x > y ? 1 : 0);
}

namespace {

// The rules are tried in order: + with any text concatenates the asText forms ('a' + 1 gives
// "a1"), then DIV and MOD, then money, then whole numbers, then reals.
Variant arith(Op op, const Variant& a, const Variant& b) {
    Kind ka = a.kind(), kb = b.kind();
    if (op == Op::Add && (ka == Kind::Text || kb == Kind::Text))
        return Variant(a.asText() + b.asText());
    // Both operands are taken as integers even when they are reals; a zero divisor gives Null
    // instead of dividing, so 7 div 2 is 3 and 7 mod 0 is Null.
    if (op == Op::IntDiv || op == Op::Mod) {
        std::int64_t y = b.asInteger();
        if (y == 0) return Variant::null();
        std::int64_t x = a.asInteger();
        return Variant(op == Op::IntDiv ? x / y : x % y);
    }
    // Amounts added and subtracted, and multiplied by whole numbers, stay exact to the cent.
    if ((ka == Kind::Money || kb == Kind::Money) && isMoneyPartner(ka) && isMoneyPartner(kb)) {
        // Money times money, or money divided by anything, finds no case here and falls through to
        // the real path, giving a Real.
        if (op == Op::Add) return Variant(a.asMoney() + b.asMoney());
        if (op == Op::Sub) return Variant(a.asMoney() - b.asMoney());
        if (op == Op::Mul && ka == Kind::Money && isIntegral(kb))
            return Variant(a.asMoney().Times(b.asInteger()));
        if (op == Op::Mul && kb == Kind::Money && isIntegral(ka))
            return Variant(b.asMoney().Times(a.asInteger()));
    }
    // Div is excluded so 7 / 2 gives 3.5, not 3; +, - and * of whole numbers stay 64-bit integers.
    if (op != Op::Div && isIntegral(ka) && isIntegral(kb)) {
        std::int64_t x = a.asInteger(), y = b.asInteger();
        return Variant(op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y);
    }
    double x = a.asReal(), y = b.asReal();
    double r = 0;
    switch (op) {
        case Op::Add:
            r = x + y;
            break;
        case Op::Sub:
            r = x - y;
            break;
        case Op::Mul:
            r = x * y;
            break;
        // Only Div reaches this case; a zero divisor gives Null.
        default:
            if (y == 0) return Variant::null();
            r = x / y;
    }
    // A date plus or minus days stays a date.
    if ((op == Op::Add || op == Op::Sub) && ka == Kind::DateTime && kb != Kind::DateTime)
        return Variant::fromDateTime(r);
    // A date minus a date is not caught by the case above and gives a plain real difference.
    return Variant(r);
}

// Evaluates recursively. And and Or go through C++ && and ||, so the right side is not evaluated
// when the left side already decides; Iif evaluates only the branch it returns.
Variant evalNode(const Node& n, const EvalContext& ctx) {
    switch (n.op) {
        case Op::Const:
            return n.value;
        case Op::Field:
            // The field is read from the table's current record when the expression is evaluated,
            // not when it is compiled.
            return n.table->valueAt(n.table->recNo(), n.column);
        case Op::Var:
            switch (n.var) {
                case Var::Page:
                    return Variant(ctx.page());
                case Var::TotalPages:
                    return Variant(ctx.totalPages());
                case Var::Line:
                    return Variant(ctx.line());
                case Var::LineOverall:
                    return Variant(ctx.lineOverall());
                case Var::Date:
                    // DATE is the whole-day part of now and TIME the fraction of the day; for now
                    // = 45000.75 they give 45000 and 0.75.
                    return Variant::fromDateTime(std::floor(ctx.now()));
                case Var::Time:
                    return Variant::fromDateTime(ctx.now() - std::floor(ctx.now()));
            }
            return {};
        case Op::Neg: {
            Variant v = evalNode(*n.args[0], ctx);
            // Negation keeps Integer and Money as they are; any other kind becomes a real, so
            // negating a date gives a plain number.
            if (v.kind() == Kind::Integer) return Variant(-v.asInteger());
            if (v.kind() == Kind::Money) return Variant(-v.asMoney());
            return Variant(-v.asReal());
        }
        case Op::Not:
            return Variant(!evalNode(*n.args[0], ctx).asBoolean());
        case Op::And:
            return Variant(evalNode(*n.args[0], ctx).asBoolean() &&
                           evalNode(*n.args[1], ctx).asBoolean());
        case Op::Or:
            return Variant(evalNode(*n.args[0], ctx).asBoolean() ||
                           evalNode(*n.args[1], ctx).asBoolean());
        case Op::Eq:
        case Op::Ne:
        case Op::Lt:
        case Op::Gt:
        case Op::Le:
        case Op::Ge: {
            int c = CompareValues(evalNode(*n.args[0], ctx), evalNode(*n.args[1], ctx));
            bool r = n.op == Op::Eq   ? c == 0
                     : n.op == Op::Ne ? c != 0
                     : n.op == Op::Lt ? c < 0
                     : n.op == Op::Gt ? c > 0
                     : n.op == Op::Le ? c <= 0
                                      : c >= 0;
            return Variant(r);
        }
        case Op::Add:
        case Op::Sub:
        case Op::Mul:
        case Op::Div:
        case Op::IntDiv:
        case Op::Mod:
            return arith(n.op, evalNode(*n.args[0], ctx), evalNode(*n.args[1], ctx));
        case Op::Agg:
            // The context computes the aggregate from the inner expression; evalNode does not walk
            // any rows itself.
            return ctx.aggregate(n.agg, n.inner.get());
        case Op::Func: {
            auto arg = [&](size_t i) { return evalNode(*n.args[i], ctx); };
            switch (n.func) {
                case Func::Iif:
                    return arg(0).asBoolean() ? arg(1) : arg(2);
                case Func::FormatFloat: {
                    // The format text comes first and the value second; a money value goes to the
                    // money overload of FormatNumber so its cents are not passed through a double.
                    const Variant x = arg(1);
                    if (x.kind() == Kind::Money)
                        return Variant(FormatNumber(arg(0).asText(), x.asMoney()));
                    return Variant(FormatNumber(arg(0).asText(), x.asReal()));
                }
                case Func::FormatDateTime:
                    return Variant(vq::FormatDateTime(arg(0).asText(), arg(1).asDateTime()));
                case Func::Trim:
                    return Variant(vq::utf8::trim(arg(0).asText()));
                case Func::Upper:
                    return Variant(vq::utf8::toUpper(arg(0).asText()));
                case Func::Lower:
                    return Variant(vq::utf8::toLower(arg(0).asText()));
                case Func::Copy:
                    return Variant(vq::StrMid(arg(0).asText(), static_cast<int>(arg(1).asInteger()),
                                              static_cast<int>(arg(2).asInteger())));
                case Func::Length:
                    return Variant(vq::StrLength(arg(0).asText()));
                case Func::Round: {
                    const Variant x = arg(0);
                    // Money is converted with asInteger. Reals round half away from zero through
                    // llround, so 2.5 gives 3 and -2.5 gives -3.
                    if (x.kind() == Kind::Money) return Variant(x.asInteger());
                    return Variant(static_cast<std::int64_t>(std::llround(x.asReal())));
                }
                case Func::Str:
                    return Variant(arg(0).asText());
            }
            return {};
        }
    }
    return {};
}

}  // namespace

Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

namespace {

// The expression as an error text names it; a very long one by its beginning.
std::string shownExpression(const std::string& text) {
    // A text up to 200 bytes is shown whole. A longer one is cut at 100 bytes, moved back over
    // UTF-8 continuation bytes (10xxxxxx) so no character is split, and ends with an ellipsis.
    constexpr std::size_t kShown = 100;
    if (text.size() <= 2 * kShown) return text;
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "…";
}

}  // namespace

// text_ keeps the source even on failure. root_ then stays null and evaluate returns an empty
// Variant; usesTotalPages_ is copied from the parser before success is checked.
std::string Expression::compile(const std::string& text, const TableResolver& resolve) {
    text_ = text;
    ExpressionParser p(text_, resolve);
    root_ = p.parseAll();
    usesTotalPages_ = p.usesTotalPages;
    if (!root_) {
        std::string why = p.error().empty() ? "leerer Ausdruck" : p.error();
        return "Fehler im Ausdruck \"" + shownExpression(text) + "\": " + why;
    }
    return {};
}

// Reports only the depth limit. Any other syntax error gives an empty result here and is left for
// compile to report with its full message.
std::string Expression::checkNesting(const std::string& text) {
    ExpressionParser p(text, TableResolver(), true);
    (void)p.parseAll();
    if (!p.tooDeep()) return {};
    return "Der Ausdruck \"" + shownExpression(text) + "\" ist " + tooDeepText();
}

Variant Expression::evaluate(const EvalContext& ctx) const {
    return root_ ? evalNode(*root_, ctx) : Variant();
}

namespace {

// Walks a text with expressions in square brackets: each literal piece and each expression in
// order; stops at the first error of a callback, or when a "]" is missing.
template <class Literal, class Expr>
std::string splitText(const std::string& text, Literal onLiteral, Expr onExpression) {
    // "[[" stands for a literal '[', and a ']' outside an expression stays literal text. For "Page
    // [PAGE] of [[x]" this gives the literal "Page ", the expression PAGE, then the literal " of
    // [x]".
    std::string literal;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c != '[') {
            literal += c;
            ++i;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '[') {
            literal += '[';
            i += 2;
            continue;
        }
        // The closing bracket is the first "]" outside quotes.
        size_t j = i + 1;
        char quote = 0;
        // Quotes inside the brackets are skipped, so a ']' inside ['a]b'] does not end the
        // expression. Both single and double quotes are tracked because the parser uses single
        // quotes for text and double quotes for field names.
        for (; j < text.size(); ++j) {
            if (quote) {
                if (text[j] == quote) quote = 0;
            } else if (text[j] == '\'' || text[j] == '"') {
                quote = text[j];
            } else if (text[j] == ']') {
                break;
            }
        }
        // checkNesting recognises this error by its leading words, so those leading words and this
        // one are bound together.
        if (j >= text.size())
            return "Fehler im Text \"" + shownExpression(text) + "\": \"]\" fehlt";
        if (!literal.empty()) {
            onLiteral(literal);
            literal.clear();
        }
        std::string err = onExpression(text.substr(i + 1, j - i - 1));
        if (!err.empty()) return err;
        i = j + 1;
    }
    if (!literal.empty()) onLiteral(literal);
    return {};
}

}  // namespace

std::string TextExpression::compile(const std::string& text, const TableResolver& resolve) {
    // parts_ is cleared first and stops growing at the first failing expression, so after an error
    // it holds only the parts before that expression.
    parts_.clear();
    return splitText(
        text,
        [this](const std::string& literal) {
            parts_.push_back({false, literal, {}});
        },
        [&](const std::string& expression) {
            Part p;
            p.isExpr = true;
            std::string err = p.expr.compile(expression, resolve);
            if (err.empty()) parts_.push_back(std::move(p));
            return err;
        });
}

std::string TextExpression::checkNesting(const std::string& text) {
    // Only nesting errors from the expressions are passed on; the literal pieces are ignored.
    std::string err = splitText(
        text, [](const std::string&) {},
        [](const std::string& expression) { return Expression::checkNesting(expression); });
    // A missing bracket is left to compile.
    return err.rfind("Fehler im Text", 0) == 0 ? std::string() : err;
}

std::string TextExpression::render(const EvalContext& ctx, const std::string& format) const {
    std::string out;
    // Every expression part is formatted with the same format; literal pieces are copied
    // unchanged.
    for (const auto& p : parts_)
        out += p.isExpr ? FormatValue(p.expr.evaluate(ctx), format) : p.literal;
    return out;
}

Variant TextExpression::evaluateSingle(const EvalContext& ctx) const {
    // Gives the one expression's value with its kind kept, instead of formatting it to text as
    // render does.
    return single() ? parts_[0].expr.evaluate(ctx) : Variant();
}

// Also true for an empty text, which has no parts at all.
bool TextExpression::constant() const {
    for (const auto& p : parts_)
        if (p.isExpr) return false;
    return true;
}

bool TextExpression::usesTotalPages() const {
    for (const auto& p : parts_)
        if (p.isExpr && p.expr.usesTotalPages()) return true;
    return false;
}

// Integers and reals without a format use asText, while money always goes through FormatNumber,
// even with an empty format. A date-time without a format that lies in [0, 1), such as the TIME
// variable, is shown as hh:nn:ss, and other dates use asText.
std::string FormatValue(const Variant& value, const std::string& format) {
    switch (value.kind()) {
        case Kind::Integer:
        case Kind::Real:
            return format.empty() ? value.asText() : FormatNumber(format, value.asReal());
        case Kind::Money:
            return FormatNumber(format, value.asMoney());
        case Kind::DateTime: {
            vq::TDateTime d = value.asDateTime();
            if (!format.empty()) return vq::FormatDateTime(format, d);
            if (d >= 0 && d < 1) return vq::FormatDateTime("hh:nn:ss", d);
            return value.asText();
        }
        default:
            return value.asText();
    }
}

}  // namespace report
