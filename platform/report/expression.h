#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DateTime.h"
#include "Variant.h"

namespace report {

class MemTable;
class Expression;

enum class AggregateKind { Sum, Avg, Min, Max, Count };

// What an expression reads besides fields while it is evaluated; the layout provides it for
// each band it prints. Fields are read from the current row of their table.
class EvalContext {
public:
    virtual ~EvalContext() = default;
    virtual int page() const = 0;
    virtual int totalPages() const = 0;
    // Row number of the master band: within the current group, and over the whole report.
    virtual int line() const = 0;
    virtual int lineOverall() const = 0;
    virtual vq::TDateTime now() const = 0;
    // The aggregate over the rows that belong to the band being printed; inner is null for a
    // plain COUNT.
    virtual vq::Variant aggregate(AggregateKind kind, const Expression* inner) const = 0;
};

// Finds the table behind a dataset name (the templates' "DS1"); nullptr when there is none.
using TableResolver = std::function<MemTable*(const std::string& datasetName)>;

// A compiled expression of the template language (see README.md): field references
// DS1."Field", variables (Page, TotalPages, Line, Date, ...), literals, arithmetic, comparisons,
// and/or/not, a few functions and the aggregates SUM, AVG, MIN, MAX, COUNT. Compilation
// resolves every name and reports the first error as a German text; evaluation never fails
// (a division by zero gives Null).
class Expression {
public:
    Expression();
    ~Expression();
    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;

    // How deep operators, brackets and function calls may be nested; the evaluation goes down as
    // deep, so a deeper expression is refused instead of running out of stack.
    static constexpr int kMaxDepth = 200;

    // Empty text on success, else why the expression cannot be used.
    std::string compile(const std::string& text, const TableResolver& resolve);
    // Checks only the nesting, without resolving any name: the error text when the expression is
    // nested deeper than kMaxDepth, else empty (other faults are left to compile).
    static std::string checkNesting(const std::string& text);
    bool valid() const { return root_ != nullptr; }
    const std::string& text() const { return text_; }
    vq::Variant evaluate(const EvalContext& ctx) const;
    bool usesTotalPages() const { return usesTotalPages_; }

    struct Node;

private:
    friend class ExpressionParser;
    std::unique_ptr<Node> root_;
    std::string text_;
    bool usesTotalPages_ = false;
};

// A text with expressions in square brackets ("Seite [Page] von [TotalPages]"); "[[" stands
// for a literal "[".
class TextExpression {
public:
    std::string compile(const std::string& text, const TableResolver& resolve);
    // Expression::checkNesting for each expression of the text.
    static std::string checkNesting(const std::string& text);
    // The text with each expression's value put in; numbers and dates formatted by `format`.
    std::string render(const EvalContext& ctx, const std::string& format) const;
    // True when the text is exactly one expression, whose value a table cell can take typed.
    bool single() const { return parts_.size() == 1 && parts_[0].isExpr; }
    vq::Variant evaluateSingle(const EvalContext& ctx) const;
    bool constant() const;
    bool usesTotalPages() const;

private:
    struct Part {
        bool isExpr = false;
        std::string literal;
        Expression expr;
    };
    std::vector<Part> parts_;
};

// Compares two values as the template language does: <0, 0 or >0. Texts compare as texts
// unless the other side is a number; amounts of money by their cents; other values as numbers.
int CompareValues(const vq::Variant& a, const vq::Variant& b);

// The display text of a value: numbers by a number picture, date-times by a date pattern;
// without a format the general forms (a time without date as "hh:nn:ss").
std::string FormatValue(const vq::Variant& value, const std::string& format);

}  // namespace report
