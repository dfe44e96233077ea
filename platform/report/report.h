#pragma once

#include <string>
#include <vector>

#include "TComponent.h"
#include "page_document.h"
#include "report_template.h"

namespace report {

class ExportFilter;
class MemTable;
class ReportDataset;

// The report engine component: loads a template, prepares it over the datasets into a page
// document, shows the preview or the designer, and exports through an export filter.
//
// Datasets are found by the names the template uses: first among those added with
// addDataset, then among the live datasets that share this report's owner, then the most
// recently created live one. Every operation returns an empty text on success, else a German
// error text; nothing throws. A new preparation replaces the previous result. Preview and
// designer are modal and need a display; without one they return an error text, while
// preparing and exporting still work.
class Report : public vq::TComponent {
public:
    explicit Report(vq::TComponent* owner = nullptr);
    ~Report() override;

    std::string loadFromFile(const std::string& path);
    // The file the template was loaded from (the designer saves there).
    const std::string& fileName() const { return fileName_; }
    ReportTemplate& reportTemplate() { return template_; }
    const ReportTemplate& reportTemplate() const { return template_; }

    void addDataset(ReportDataset* dataset);

    std::string prepareReport();
    bool prepared() const { return prepared_; }
    const PageDocument& preparedPages() const { return pages_; }
    void clearPrepared();

    // The preview of the prepared report (prepared first when it is not).
    std::string showPreview();
    // The designer on the loaded template; what the user saves there is kept here too.
    std::string designReport();
    // Exports the prepared report. When none is prepared, it is prepared for the export: into
    // formats written page by page (PDF, HTML) straight into the file, each page written as
    // soon as it is complete and none kept, so that memory does not grow with the report (it
    // stays unprepared afterwards); for the others whole, as prepareReport does.
    std::string exportTo(ExportFilter& filter);

protected:
    void Notification(vq::TComponent* component, vq::TOperation operation) override;

private:
    MemTable* findTable(const std::string& name) const;

    ReportTemplate template_;
    std::string fileName_;
    std::vector<ReportDataset*> datasets_;
    PageDocument pages_;
    bool prepared_ = false;
};

}  // namespace report
