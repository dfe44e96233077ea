/*
 * Reads amounts typed in German notation and turns stored database values into TBetrag.
 * ParseGermanAmount trims the text, then reads sign, whole digits, optional dot groups and comma
 * decimals, and rebuilds a dot-decimal string for ParseRealDot. TBetrag::Aus picks a reading by
 * the Variant's kind: no value or blank text is 0, text goes first to ParseGermanAmount and then
 * to TryTextToFloat, and text neither takes becomes KeinBetrag with its stored text. WieGesehen
 * then compares what was read with what was seen.
 */
#include "Betrag.h"

#include <cctype>
#include <string_view>

#include "GermanFormat.h"
#include "Variant.h"
#include "cmod_string.h"

namespace vq {

namespace {

bool Ziffer(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The text without the blanks around it: control characters, " ", and the no-break spaces a
// copied amount may carry (U+00A0, U+202F).
std::string_view OhneRand(std::string_view s) {
    static constexpr std::string_view kLeer[] = {"\xC2\xA0", "\xE2\x80\xAF"};
    // Each pass strips what it can at either end and the loop stops only after a pass that removed
    // nothing, so blanks of both kinds mixed in any order all go.
    for (bool weiter = true; weiter && !s.empty();) {
        weiter = false;
        if (static_cast<unsigned char>(s.front()) <= ' ') {
            s.remove_prefix(1);
            weiter = true;
        } else if (static_cast<unsigned char>(s.back()) <= ' ') {
            s.remove_suffix(1);
            weiter = true;
        }
        for (std::string_view leer : kLeer) {
            if (s.substr(0, leer.size()) == leer) {
                s.remove_prefix(leer.size());
                weiter = true;
            }
            if (s.size() >= leer.size() && s.substr(s.size() - leer.size()) == leer) {
                s.remove_suffix(leer.size());
                weiter = true;
            }
        }
    }
    return s;
}

}  // namespace

bool ParseGermanAmount(const std::string& sText, double& out, int* iDigits, int* iDecimals) {
    const std::string_view t = OhneRand(sText);
    std::size_t i = 0;
    bool negativ = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negativ = t[i++] == '-';
    std::string whole;
    while (i < t.size() && Ziffer(t[i])) whole += t[i++];
    // Groups of three after one to three digits: "1.234.567".
    if (!whole.empty() && whole.size() <= 3) {
        while (i + 3 < t.size() && t[i] == '.' && Ziffer(t[i + 1]) && Ziffer(t[i + 2]) &&
               Ziffer(t[i + 3]) && (i + 4 == t.size() || !Ziffer(t[i + 4]))) {
            whole.append(t.substr(i + 1, 3));
            i += 4;
        }
    }
    std::string frac;
    const bool komma = i < t.size() && t[i] == ',';
    if (komma)
        for (++i; i < t.size() && Ziffer(t[i]);) frac += t[i++];
    // The whole text must be used; a bare sign or a lone "," has no digits and fails, while "5,"
    // is 5 with no decimals.
    if (i != t.size() || (whole.empty() && frac.empty())) return false;
    double v = 0;
    // "1.234,56" arrives here as "1234.56"; an empty side becomes "0", so ",5" is read as "0.5".
    if (!ParseRealDot((whole.empty() ? "0" : whole) + "." + (frac.empty() ? "0" : frac), v))
        return false;
    if (iDecimals) *iDecimals = static_cast<int>(frac.size());
    if (iDigits) {
        // Leading zeros, and zeros at the end of the decimals, hold no digit of the amount: the
        // field shows 999.999.999.999.999 as "999.999.999.999.999,00" and must take that back.
        const std::string digits = whole + frac;
        // Example "0120,50": digits "012050", one closing zero dropped (end 5), one leading zero
        // skipped (lead 1), so 4 digits; zeros of the whole part are never dropped from the end.
        std::size_t end = digits.size();
        while (end > whole.size() && digits[end - 1] == '0') --end;
        std::size_t lead = 0;
        while (lead < end && digits[lead] == '0') ++lead;
        *iDigits = static_cast<int>(end - lead);
    }
    out = negativ ? -v : v;
    return true;
}

// The value stays 0, so sums that take Wert count it as nothing.
TBetrag TBetrag::KeinBetrag(std::string sGespeichert) {
    TBetrag b;
    b.m_bBetrag = false;
    b.m_sGespeichert = std::move(sGespeichert);
    return b;
}

TBetrag TBetrag::Aus(const Variant& v) {
    switch (v.kind()) {
        case Variant::Kind::Empty:
        case Variant::Kind::Null:
            // A default TBetrag is an amount of 0, not KeinBetrag.
            return TBetrag();
        case Variant::Kind::Text: {
            const std::string gespeichert = v.asText();
            std::string_view text = OhneRand(gespeichert);
            if (text.empty()) return TBetrag();
            // The amount field's suffix.
            static constexpr std::string_view kEuro = "\xE2\x82\xAC";
            // The strict ">" leaves a text that is only the suffix as it is, for both readers to
            // try.
            if (text.size() > kEuro.size() && text.substr(text.size() - kEuro.size()) == kEuro)
                text = OhneRand(text.substr(0, text.size() - kEuro.size()));
            double r = 0;
            // The German reading goes first, so "1.234" is 1234; TryTextToFloat sees only what it
            // refuses.
            if (ParseGermanAmount(std::string(text), r) || TryTextToFloat(std::string(text), r))
                return TBetrag(r);
            // The untrimmed stored text is kept, so WieGesehen compares texts exactly as stored.
            return KeinBetrag(gespeichert);
        }
        default:
            return TBetrag(v.asReal());
    }
}

bool TBetrag::WieGesehen(const TBetrag& oGesehen) const {
    if (!m_bBetrag || !oGesehen.m_bBetrag)
        return !m_bBetrag && !oGesehen.m_bBetrag && m_sGespeichert == oGesehen.m_sGespeichert;
    // Inclusive half-cent band: seen 12.50 accepts 12.504 but not 12.506.
    return m_rWert >= oGesehen.m_rWert - 0.005 && m_rWert <= oGesehen.m_rWert + 0.005;
}

}  // namespace vq
