#pragma once

#include "TVqm.h"

class QLineEdit;

namespace vq {

// Text field, the control the work forms use most. Its value is the editor text; the first
// text written after creation is the original value. Modified: the text differs from the
// original. SQL value: the text literal. A mandatory field needs a text that is not blank.
// The text as one line: line breaks (CR LF counted once) and tabs become blanks, other control
// characters are left out.
QString EinzeilenText(const QString& sText);

class Tvqm_EDT_ : public TVqm {
    Q_OBJECT
public:
    explicit Tvqm_EDT_(QWidget* parent = nullptr);

    void CreateEditors() override;
    void UpdateStateColor() override;
    void SetVqmEditMode(bool Value) override;
    void EditorChange(QObject* Sender) override;
    bool GetVqmModified() const override;
    QString GetVqmText() const override;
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
    void SetVqmValueOrg(const QString& v) { m_sValueOrg = v; }

    int VqmMaxText() const;
    void SetVqmMaxText(int v);
    QString PasswordChar() const { return m_sPasswordChar; }
    void SetPasswordChar(const QString& v);
    Qt::Alignment VqmAlignment() const { return m_oAlignment; }
    void SetVqmAlignment(Qt::Alignment a);
    QLineEdit* Editor() const;

protected:
    QString m_sValueOrg;
    bool m_bFirstTime = true;
    Qt::Alignment m_oAlignment = Qt::AlignLeft;
    QString m_sPasswordChar;
};

}  // namespace vq
