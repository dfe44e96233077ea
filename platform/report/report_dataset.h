#pragma once

#include <string>
#include <vector>

#include "TComponent.h"

namespace report {

class MemTable;

// Carries a memory table into the report under the name the templates use ("DS1", "DSProjekt").
// The table is bound at run time and not owned. Every live dataset is known by name, so that a
// report finds the datasets of its data module, or ones created at run time, without being told.
class ReportDataset : public vq::TComponent {
public:
    explicit ReportDataset(vq::TComponent* owner = nullptr);
    ~ReportDataset() override;

    const std::string& userName() const { return userName_; }
    void setUserName(const std::string& name) { userName_ = name; }
    MemTable* dataSet() const { return table_; }
    void setDataSet(MemTable* table) { table_ = table; }

    // The live datasets, oldest first.
    static const std::vector<ReportDataset*>& all();

protected:
    void Notification(vq::TComponent* component, vq::TOperation operation) override;

private:
    std::string userName_;
    MemTable* table_ = nullptr;
};

}  // namespace report
