#pragma once

#include "TVqmCodeList.h"

namespace vq {

class TRadioGroup;

// Code-list field as a radio group: one radio button per entry. The value is the code of the
// selected entry, the text its text; modified: another entry is selected than the original.
// Writing a value whose code is in no entry leaves the selection as it is.
class Tvqm_RBN_ : public TVqmCodeList {
    Q_OBJECT
public:
    explicit Tvqm_RBN_(QWidget* parent = nullptr);

    void CreateEditors() override;
    void UpdateStateColor() override;
    void SetVqmEditMode(bool Value) override;
    void EditorChange(QObject* Sender) override;
    bool GetVqmModified() const override;
    QString GetVqmText() const override;
    void SetVqmText(const QString& Value) override;
    void VqmExecute_ValToOrg() override;
    void VqmExecute_OrgToVal() override;
    void Loaded() override;
    void SetVqmValue(int v) override;
    QString GetEditorText() const override { return GetVqmText(); }
    void SetEditorText(const QString&) override {}

    void RebuildItems() override;
    void AddItem(const QString& sText) override;
    int ItemCount() const override;
    int SelectedIndex() const override;
    void SelectIndex(int i) override;

    QString VqmValueOrg() const { return m_sValueOrg; }
    TRadioGroup* Group() const;
};

}  // namespace vq
