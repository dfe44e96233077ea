#pragma once

#include <QLineEdit>

namespace vq {

// An amount editor that can be empty (no value). It takes typed German amounts ("1.234,56",
// "1234,5", "-3"), shows them right-aligned with thousands dots, the set number of decimal
// places and the suffix (" €", say; typed amounts may carry it or not), and answers the null
// value while it is empty. While the text is no amount it is shown
// in red; leaving the editor with such a text puts back the text it had before (the last one
// written or accepted).
class NullableCurrencyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NullableCurrencyEdit(QWidget* parent = nullptr);

    // The amount; the null value when empty, the amount before while the text is no amount.
    // A value written by SetValue reads back exactly, also beyond the decimals shown.
    double Value() const;
    // Shows v; the null value (or a no-value mark) empties the editor.
    void SetValue(double v);
    bool IsValidInput() const;
    double NullValue() const { return m_rNullValue; }
    void SetNullValue(double v) { m_rNullValue = v; }
    int Decimals() const { return m_iDecimals; }
    void SetDecimals(int v) { m_iDecimals = v; }
    double Minimum() const { return m_rMinimum; }
    void SetMinimum(double v) { m_rMinimum = v; }
    double Maximum() const { return m_rMaximum; }
    void SetMaximum(double v) { m_rMaximum = v; }
    // Shown after every amount (empty: none).
    QString Suffix() const { return m_sSuffix; }
    void SetSuffix(const QString& v);
    // German amount text: thousands "." (optional), decimal ","; false for anything else.
    static bool ParseGermanAmount(const QString& sText, double& out);
    // The same, with the editor's suffix allowed at the end.
    bool ParseAmount(const QString& sText, double& out) const;
    // v with thousands dots and iDecimals decimal places ("-1.234,50").
    static QString FormatGermanAmount(double v, int iDecimals);
    QString FormatAmount(double v) const;

protected:
    void focusInEvent(QFocusEvent* e) override;

private:
    void onFinished();
    bool inRange(double v) const;
    double m_rNullValue;
    int m_iDecimals = 2;
    double m_rMinimum = 0;
    double m_rMaximum = 0;
    QString m_sLastValid;
    QString m_sSuffix;
    // A value written by SetValue is kept exactly until the text changes otherwise, so that
    // more decimal places than are shown survive reading back.
    double m_rExact = 0;
    bool m_bExact = false;
    bool m_bSetting = false;
};

}  // namespace vq
