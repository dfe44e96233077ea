/*
 * Keeps a process-wide list of every live ReportDataset, in order of creation: each one is added
 * on construction and removed on destruction. A dataset also clears its bound table when that
 * component is removed.
 */
#include "report_dataset.h"

#include <algorithm>

#include "mem_table.h"

namespace report {

namespace {
std::vector<ReportDataset*>& registry() {
    // A function-local static, so the list exists before the first dataset is constructed.
    static std::vector<ReportDataset*> list;
    return list;
}
}  // namespace

ReportDataset::ReportDataset(vq::TComponent* owner) : vq::TComponent(owner) {
    registry().push_back(this);
}

ReportDataset::~ReportDataset() {
    auto& list = registry();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<ReportDataset*>& ReportDataset::all() {
    return registry();
}

void ReportDataset::Notification(vq::TComponent* component, vq::TOperation operation) {
    vq::TComponent::Notification(component, operation);
    if (operation == vq::opRemove && component == table_) table_ = nullptr;
}

}  // namespace report
