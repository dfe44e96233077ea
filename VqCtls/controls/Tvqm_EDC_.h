#pragma once

#include "TVqm.h"

namespace vq {

class Money;

class NullableCurrencyEdit;

// Amount field on a nullable amount editor (German input "1.234,56"; empty = no value). The
// original is kept as number and text; modified: the value differs from the original number by
// more than 0.000001, or, in edit mode, the editor holds a text that is no valid amount. SQL
// value: the number literal, "NULL" while the value equals
// VqmDblNullValue (the no-value mark 1.23456E40 unless set otherwise), which is also what an
// empty editor answers. A mandatory field needs an absolute value of at least 0.001.
class Tvqm_EDC_ : public TVqm {
    Q_OBJECT
public:
    explicit Tvqm_EDC_(QWidget* parent = nullptr);

    void CreateEditors() override;
    void UpdateStateColor() override;
    void SetVqmEditMode(bool Value) override;
    void EditorChange(QObject* Sender) override;
    bool GetVqmModified() const override;
    QString GetVqmText() const override { return GetEditorText(); }
    void SetVqmText(const QString& Value) override;
    bool GetVqmIsPlausiZwang() const override;
    void VqmExecute_ValToOrg() override;
    void VqmExecute_OrgToVal() override;
    QString VqmTextSQL(const std::string& sDbTyp) const override;
    void Loaded() override;

    virtual double GetVqmValue() const;
    virtual double GetVqmValueOrg() const { return m_rValueOrg; }
    virtual void SetVqmValue(double v);
    // Shows an amount of money with all its digits (a sum); the value is then its nearest
    // double.
    void SetVqmMoney(const Money& v);
    virtual void SetVqmValueOrg(double v) { m_rValueOrg = v; }
    double VqmValue() const { return GetVqmValue(); }
    double VqmValueOrg() const { return GetVqmValueOrg(); }

    double VqmDblNullValue() const { return m_rNullValue; }
    void SetVqmDblNullValue(double v);
    double VqmDblMinimum() const { return m_rVqmDblMinimum; }
    void SetVqmDblMinimum(double v);
    double VqmDblMaximum() const { return m_rVqmDblMaximum; }
    void SetVqmDblMaximum(double v);
    int VqmDblDecimals() const;
    void SetVqmDblDecimals(int v);
    QString VqmDblDisplayFormat() const { return m_sDisplayFormat; }
    // Display format as the system writes it (",0.00 €;-,0.00 €;#"): its first section gives
    // the decimal places (the zeros after the point) and the suffix shown after the amount.
    void SetVqmDblDisplayFormat(const QString& v);
    NullableCurrencyEdit* Editor() const;

protected:
    double textToNumber(const QString& s) const;
    double m_rNullValue;
    double m_rValueOrg = 0;
    QString m_sValueOrg;
    bool m_bFirstTime = true;
    Qt::Alignment m_oAlignment = Qt::AlignRight;
    double m_rVqmDblMinimum = 0;
    double m_rVqmDblMaximum = 0;
    QString m_sDisplayFormat;
};

}  // namespace vq
