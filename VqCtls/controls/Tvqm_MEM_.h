#pragma once

#include "TVqm.h"

class QPlainTextEdit;

namespace vq {

// Multi-line text field (memo) with word wrap. Line ends are normalised: the memo answers its
// text with CR LF line ends, as the database keeps them, and compares against the original
// without regard to the line-end form, so a text read from the database never reads as
// modified. Modified only in edit mode. SQL value: the text literal.
class Tvqm_MEM_ : public TVqm {
    Q_OBJECT
public:
    explicit Tvqm_MEM_(QWidget* parent = nullptr);

    void CreateEditors() override;
    void UpdateStateColor() override;
    void SetVqmEditMode(bool Value) override;
    void SetEditorText(const QString& Value) override;
    QString GetEditorText() const override;
    void EditorChange(QObject* Sender) override;
    bool GetVqmModified() const override;
    QString GetVqmText() const override { return GetEditorText(); }
    void SetVqmText(const QString& Value) override;
    bool GetVqmIsPlausiZwang() const override;
    void VqmExecute_ValToOrg() override;
    void VqmExecute_OrgToVal() override;
    QString VqmTextSQL(const std::string& sDbTyp) const override;
    void Loaded() override;

    virtual QString GetVqmValue() const { return GetVqmText(); }
    virtual void SetVqmValue(const QString& v) { SetEditorText(v); }
    QString VqmValue() const { return GetVqmValue(); }
    QString VqmValueOrg() const { return m_sValueOrg; }
    // Every line of the memo ended by a line break.
    QString VqmTextMitTags() const;
    void SetVqmAlignment(Qt::Alignment a);
    QPlainTextEdit* Editor() const { return m_oEdit; }

protected:
    QString m_sValueOrg;
    bool m_bFirstTime = true;
    Qt::Alignment m_oAlignment = Qt::AlignLeft;
    QPlainTextEdit* m_oEdit = nullptr;
};

}  // namespace vq
