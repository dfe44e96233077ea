/*
 * Runs the report component. It holds the template and its file name, the datasets added by hand,
 * and the last prepared page document with a flag saying whether it is kept. Preview and
 * whole-document export prepare on demand when nothing is kept. Export to a page-by-page filter
 * instead streams pages into the filter and keeps none. Every method reports failure as a returned
 * text.
 */
#include "report.h"

#include <algorithm>

#include "DateTime.h"
#include "Utf8.h"
#include "designer_dialog.h"
#include "export_filter.h"
#include "gui_environment.h"
#include "mem_table.h"
#include "preview_dialog.h"
#include "report_dataset.h"
#include "report_preparer.h"

namespace report {

Report::Report(vq::TComponent* owner) : vq::TComponent(owner) {}

Report::~Report() = default;

std::string Report::loadFromFile(const std::string& path) {
    // The old result is dropped before loading, even when the load then fails; a failed load keeps
    // the old template.
    clearPrepared();
    ReportTemplate t;
    std::string err = t.loadFromFile(path);
    if (!err.empty()) return err;
    template_ = std::move(t);
    fileName_ = path;
    return {};
}

void Report::addDataset(ReportDataset* dataset) {
    // Null and already added datasets are ignored.
    if (dataset && std::find(datasets_.begin(), datasets_.end(), dataset) == datasets_.end())
        datasets_.push_back(dataset);
}

void Report::Notification(vq::TComponent* component, vq::TOperation operation) {
    vq::TComponent::Notification(component, operation);
    // A removed component is dropped from the added datasets, so findTable never walks a destroyed
    // one.
    if (operation == vq::opRemove)
        datasets_.erase(std::remove(datasets_.begin(), datasets_.end(), component),
                        datasets_.end());
}

MemTable* Report::findTable(const std::string& name) const {
    auto named = [&](const ReportDataset* d) {
        return vq::utf8::equalsNoCase(d->userName(), name);
    };
    // Added datasets come first; the first whose name matches, ignoring case, wins.
    for (const ReportDataset* d : datasets_)
        if (named(d)) return d->dataSet();
    const auto& live = ReportDataset::all();
    const ReportDataset* found = nullptr;
    for (const ReportDataset* d : live)
        if (named(d) && (!found || found->Owner() != Owner() || d->Owner() == Owner())) found = d;
    return found ? found->dataSet() : nullptr;
}

void Report::clearPrepared() {
    pages_ = PageDocument();
    prepared_ = false;
}

std::string Report::prepareReport() {
    std::string err = EnsurePaintingApplication();
    if (!err.empty()) return err;
    // The old result is cleared first, so a failed preparation leaves none kept.
    clearPrepared();
    err = ReportPreparer::prepare(
        template_, [this](const std::string& n) { return findTable(n); }, vq::Now(), pages_);
    prepared_ = err.empty();
    return err;
}

std::string Report::showPreview() {
    std::string err = EnsureWindowApplication("Die Vorschau");
    if (!err.empty()) return err;
    if (!prepared_ && !(err = prepareReport()).empty()) return err;
    PreviewDialog dialog(pages_);
    dialog.exec();
    return {};
}

std::string Report::designReport() {
    std::string err = EnsureWindowApplication("Der Berichtsdesigner");
    if (!err.empty()) return err;
    DesignerDialog dialog(template_, fileName_);
    dialog.exec();
    if (dialog.saved()) {
        template_ = dialog.reportTemplate();
        fileName_ = dialog.fileName();
    }
    return {};
}

std::string Report::exportTo(ExportFilter& filter) {
    // The callback given to exportPages prepares straight into the filter's sink. pages_ stays
    // empty and prepared_ stays false.
    if (!prepared_ && filter.writesPageByPage()) {
        std::string err = EnsurePaintingApplication();
        if (!err.empty()) return err;
        clearPrepared();
        return filter.exportPages([this](PageSink& sink) {
            return ReportPreparer::prepare(
                template_, [this](const std::string& n) { return findTable(n); }, vq::Now(), sink);
        });
    }
    std::string err;
    if (!prepared_ && !(err = prepareReport()).empty()) return err;
    return filter.exportDocument(pages_);
}

}  // namespace report
