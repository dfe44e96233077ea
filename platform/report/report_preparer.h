#pragma once

#include <string>

#include "DateTime.h"
#include "expression.h"
#include "page_document.h"
#include "report_template.h"

namespace report {

// Lays a template out over its datasets into pages: the report title, then the rows of the
// master band with group headers and footers around each change of a group's value, then the
// summary; page headers and footers on every page, filled once the page is complete (so that
// they can show the page's sums and the page count). Expressions are compiled first: the first
// one that does not compile, or a dataset the template names that is not there, stops the run
// with a German error text. The pages are laid out twice: first only counted (nothing is
// rendered that the page breaks do not need), then rendered with the page count known, each
// page handed on as soon as it is complete.
class ReportPreparer {
public:
    // Into a page document that holds every page (for the preview and the table outputs);
    // `out` is replaced only on success.
    static std::string prepare(const ReportTemplate& tmpl, const TableResolver& resolve,
                               vq::TDateTime now, PageDocument& out);
    // Page by page into the sink, which then needs to hold no more than one page.
    static std::string prepare(const ReportTemplate& tmpl, const TableResolver& resolve,
                               vq::TDateTime now, PageSink& sink);
};

}  // namespace report
