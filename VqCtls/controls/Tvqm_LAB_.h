#pragma once

#include "TVqm.h"

class QLabel;

namespace vq {

// Output-only text field: a plain label. It never enters edit mode, is never modified and has
// no original value; writes of VqmValue are dropped. SQL value: the text literal.
class Tvqm_LAB_ : public TVqm {
    Q_OBJECT
public:
    explicit Tvqm_LAB_(QWidget* parent = nullptr);

    void CreateEditors() override;
    void SetVqmEditMode(bool Value) override;
    QString GetVqmText() const override { return GetEditorText(); }
    void SetVqmText(const QString& Value) override { SetEditorText(Value); }
    void VqmExecute_ValToOrg() override {}
    void VqmExecute_OrgToVal() override {}
    QString VqmTextSQL(const std::string& sDbTyp) const override;

    QString VqmValue() const { return GetVqmText(); }
    void SetVqmValue(const QString& v) { m_sVqmDummy = v; }
    QString VqmValueOrg() const { return GetVqmText(); }
    void SetVqmAlignment(Qt::Alignment a);
    QLabel* Editor() const;

protected:
    Qt::Alignment m_oAlignment = Qt::AlignLeft;
    QString m_sVqmDummy;
};

}  // namespace vq
