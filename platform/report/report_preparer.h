#pragma once

#include <string>

#include "DateTime.h"
#include "expression.h"
#include "page_document.h"
#include "report_template.h"

namespace report {

// Lays a template out over its datasets into a page document: the report title, then the rows
// of the master band with group headers and footers around each change of a group's value, then
// the summary; page headers and footers on every page, filled once the page is complete (so that
// they can show the page's sums and the page count). Expressions are compiled first: the first
// one that does not compile, or a dataset the template names that is not there, stops the run
// with a German error text; otherwise the result is empty and `out` holds the new document.
class ReportPreparer {
public:
    static std::string prepare(const ReportTemplate& tmpl, const TableResolver& resolve,
                               vq::TDateTime now, PageDocument& out);
};

}  // namespace report
