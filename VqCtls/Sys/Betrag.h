#pragma once

#include <string>

namespace vq {

class Variant;

// An amount as a planner types it into the amount field: optional blanks and sign, digits with
// "." between groups of three if wanted ("1.234.567"), and "," before the decimal places
// ("1.234,56", "1234,5", ",5", "-3"). False for anything else: "1.5", "1.2345", "1,234.56",
// "1,5E3", an empty text. iDigits and iDecimals (when given) receive the count of significant
// digits (leading zeros and zeros at the end of the decimals are none) and of decimal places
// written. The field adds its own limits (digits, decimals, range) on top.
bool ParseGermanAmount(const std::string& sText, double& out, int* iDigits = nullptr,
                       int* iDecimals = nullptr);

// An amount as the database holds it, read the one way every page, sum, change and report of
// the project reads it. A number is the amount it is; no value, and a text that is blank, are 0.
// A text is read as the amount field reads what a planner types (ParseGermanAmount, with the
// field's " €" after it allowed): "8.500,00", "1.042.000,00", "12,50", and so "1.234" is
// 1.234,00 €, as it would be typed. A text the field does not take is read as a number with a
// decimal point or comma, as the program always read it ("42000.25", "12.50", "1,5E3").
// A text that neither reading takes ("abc", "1.234.5", "1,234.56") is no amount: it counts as
// nothing, and whoever shows or sums it says so; it keeps its stored text, so that a change can
// tell it from another one.
class TBetrag {
public:
    TBetrag() = default;
    // An amount (implicit: wherever an amount is given, it is one).
    TBetrag(double rWert) : m_rWert(rWert) {}
    static TBetrag Aus(const Variant& v);
    static TBetrag KeinBetrag(std::string sGespeichert);

    bool IstBetrag() const { return m_bBetrag; }
    // The amount; 0 for no amount.
    double Wert() const { return m_rWert; }
    // The stored text of what is no amount; empty for an amount.
    const std::string& Gespeichert() const { return m_sGespeichert; }

    // Whether this, read in a change, is what the planner saw: an amount within half a cent of
    // the one seen, at the full precision of the stored number (an older row may hold a
    // fraction of a cent); no amount where no amount of the same stored text was seen.
    bool WieGesehen(const TBetrag& oGesehen) const;

private:
    double m_rWert = 0;
    bool m_bBetrag = true;
    std::string m_sGespeichert;
};

}  // namespace vq
