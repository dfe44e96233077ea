#pragma once

#include <QColor>
#include <QLineEdit>


namespace vq {

class Money;

// An amount editor that can be empty (no value). It takes typed German amounts ("1.234,56",
// "1234,5", "-3"), shows them right-aligned with thousands dots, the set number of decimal
// places and the suffix (" €", say; typed amounts may carry it or not), and answers the null
// value while it is empty. A typed amount is valid only with at most kMaxDigits significant
// digits (what a stored amount and the reports hold exactly) and at most the set number of
// decimal places; InputError says in German what is wrong with any other text. While the text
// is no valid amount it is shown in red; leaving the editor with such a text puts back the text
// it had before (the last one written or accepted), unless RevertInvalid is switched off: then
// the text stays for the form to refuse with InputError. The editor asks for the width of the
// widest amount it accepts, and of a wider one it shows (a sum), so that no digit is cut off.
class NullableCurrencyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NullableCurrencyEdit(QWidget* parent = nullptr);

    // The amount; the null value when empty, the amount before while the text is no amount.
    // A value written by SetValue reads back exactly, also beyond the decimals shown.
    double Value() const;
    // Shows v; the null value (or a no-value mark) empties the editor.
    void SetValue(double v);
    // Shows an amount of money with all its digits (a sum beyond what a double holds to the
    // cent); Value() then answers the nearest double.
    void SetMoney(const Money& v);
    bool IsValidInput() const;
    // Why the text is no valid amount; empty when it is one (or empty).
    QString InputError() const;
    static constexpr int kMaxDigits = 15;
    bool RevertInvalid() const { return m_bRevertInvalid; }
    void SetRevertInvalid(bool b) { m_bRevertInvalid = b; }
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
    // German amount text: thousands "." (optional), decimal ","; false for anything else
    // (vq::ParseGermanAmount, which reads amounts stored as text the same way).
    // iDigits and iDecimals (when given) receive the count of significant digits (zeros at the
    // end of the decimals are none) and of decimal places typed.
    static bool ParseGermanAmount(const QString& sText, double& out, int* iDigits = nullptr,
                                  int* iDecimals = nullptr);
    // The same, with the editor's suffix allowed at the end.
    bool ParseAmount(const QString& sText, double& out, int* iDigits = nullptr,
                     int* iDecimals = nullptr) const;
    // v with thousands dots and iDecimals decimal places ("-1.234,50"); infinity and NaN as
    // "INF", "-INF" and "NAN".
    static QString FormatGermanAmount(double v, int iDecimals);
    static QString FormatGermanAmount(const Money& v, int iDecimals);
    QString FormatAmount(double v) const;
    QString FormatAmount(const Money& v) const;
    // The widest text of an amount the editor accepts: kMaxDigits digits before the point, a
    // minus sign, the decimal places and the suffix ("-999.999.999.999.999,00 €").
    QString WidestAmountText() const;
    // The width the editor needs to show sText whole.
    int WidthForText(const QString& sText) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The colour of a text that is no valid amount.
    static inline const QColor kUngueltig{200, 0, 0};

protected:
    void changeEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    void onFinished();
    // The width for the widest accepted amount and the text shown.
    int neededWidth() const;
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
    bool m_bRevertInvalid = true;
};

}  // namespace vq
