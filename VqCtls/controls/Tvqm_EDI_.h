#pragma once

#include "TVqm.h"

class QSpinBox;

namespace vq {

// Integer field with a spin editor. The original value is kept as text; modified: the editor
// text differs from it. SQL value: the decimal number. A mandatory field needs a value above
// 0. VqmIntMinimum/VqmIntMaximum bound the editor (both 0: no bound).
class Tvqm_EDI_ : public TVqm {
    Q_OBJECT
public:
    explicit Tvqm_EDI_(QWidget* parent = nullptr);

    void CreateEditors() override;
    void UpdateStateColor() override;
    void SetVqmEditMode(bool Value) override;
    void SetEditorText(const QString& Value) override;
    QString GetEditorText() const override;
    void EditorChange(QObject* Sender) override;
    void EditorClick(QObject* Sender) override;
    bool GetVqmModified() const override;
    QString GetVqmText() const override { return GetEditorText(); }
    void SetVqmText(const QString& Value) override;
    bool GetVqmIsPlausiZwang() const override { return !m_bVqmZwang || GetVqmValue() > 0; }
    void VqmExecute_ValToOrg() override;
    void VqmExecute_OrgToVal() override;
    QString VqmTextSQL(const std::string& sDbTyp) const override;
    void Loaded() override;

    virtual int GetVqmValue() const;
    virtual int GetVqmValueOrg() const;
    virtual void SetVqmValue(int v);
    virtual void SetVqmValueOrg(int v);
    int VqmValue() const { return GetVqmValue(); }
    int VqmValueOrg() const { return GetVqmValueOrg(); }

    int VqmIntMinimum() const { return m_iVqmIntMinimum; }
    void SetVqmIntMinimum(int v);
    int VqmIntMaximum() const { return m_iVqmIntMaximum; }
    void SetVqmIntMaximum(int v);
    int VqmIntIncrement() const { return m_iVqmIntIncrement; }
    void SetVqmIntIncrement(int v) { m_iVqmIntIncrement = v; }
    void SetVqmAlignment(Qt::Alignment a);
    QSpinBox* Editor() const;

protected:
    void applyRange();
    QString m_sValueOrg;
    bool m_bFirstTime = true;
    Qt::Alignment m_oAlignment = Qt::AlignRight;
    int m_iVqmIntMinimum = 0;
    int m_iVqmIntMaximum = 0;
    int m_iVqmIntIncrement = 1;
};

}  // namespace vq
