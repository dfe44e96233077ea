/*
 * Backs an amount line edit that may be empty. Typed text is checked by InputError on every
 * change, which sets its colour, and is normalised or reverted on editingFinished. SetValue and
 * SetMoney write the text and keep the exact number. m_bExact is set by those setters and cleared
 * by any text change not made under m_bSetting, and it decides whether Value answers the stored
 * number or parses the text. m_sLastValid holds the text a rejected edit falls back to, and the
 * size hints grow to fit both the widest accepted amount and the current text.
 */
#include "NullableCurrencyEdit.h"

#include <QEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>

#include "Betrag.h"
#include "GermanFormat.h"
#include "Money.h"
#include "cmod_string.h"

namespace vq {

NullableCurrencyEdit::NullableCurrencyEdit(QWidget* parent)
    : QLineEdit(parent), m_rNullValue(kNoValueConversion) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The lambda also runs for the setText calls in SetValue and SetMoney; m_bSetting keeps those
    // calls from dropping the exact value they have just stored.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_bSetting) m_bExact = false;
        QPalette pal = palette();
        pal.setColor(QPalette::Text, IsValidInput() ? QColor(Qt::black) : kUngueltig);
        setPalette(pal);
        // A wider text (a larger sum) asks the layout for more room.
        updateGeometry();
    });
    connect(this, &QLineEdit::editingFinished, this, &NullableCurrencyEdit::onFinished);
}

bool NullableCurrencyEdit::ParseGermanAmount(const QString& sText, double& out, int* iDigits,
                                             int* iDecimals) {
    // Blanks of any kind around it, as Qt knows them.
    return vq::ParseGermanAmount(sText.trimmed().toStdString(), out, iDigits, iDecimals);
}

bool NullableCurrencyEdit::ParseAmount(const QString& sText, double& out, int* iDigits,
                                       int* iDecimals) const {
    // Both sides are trimmed so that the suffix may be typed with or without its space: with
    // suffix " €", "1.234,50 €" loses "€" and leaves "1.234,50 ", which the static parser trims
    // again.
    const QString suffix = m_sSuffix.trimmed();
    QString t = sText.trimmed();
    if (!suffix.isEmpty() && t.endsWith(suffix)) t.chop(suffix.size());
    return ParseGermanAmount(t, out, iDigits, iDecimals);
}

void NullableCurrencyEdit::SetSuffix(const QString& v) {
    if (v == m_sSuffix) return;
    // What is shown follows at once.
    const bool shown = !text().trimmed().isEmpty() && (m_bExact || IsValidInput());
    const double value = Value();
    m_sSuffix = v;
    if (shown) SetValue(value);
}

bool NullableCurrencyEdit::inRange(double v) const {
    // Minimum and maximum both 0, as they start, mean no range check at all.
    if (m_rMinimum == 0 && m_rMaximum == 0) return true;
    return v >= m_rMinimum && v <= m_rMaximum;
}

bool NullableCurrencyEdit::IsValidInput() const {
    return InputError().isEmpty();
}

// Checks run in a fixed order (parse, significant digits, decimal places, range) and the first
// failure's message is returned; text longer than 40 characters is quoted cut short with an
// ellipsis.
QString NullableCurrencyEdit::InputError() const {
    const QString t = text().trimmed();
    if (t.isEmpty()) return {};
    // A value written by SetValue is the program's own, exact whatever it shows.
    if (m_bExact) return {};
    const QString shown = t.size() > 40 ? t.left(40) + QStringLiteral("…") : t;
    double v = 0;
    int digits = 0, decimals = 0;
    if (!ParseAmount(t, v, &digits, &decimals))
        return QStringLiteral(
                   "„%1“ ist kein Betrag. Bitte geben Sie den Betrag in der Form "
                   "1.234,56 ein.")
            .arg(shown);
    if (digits > kMaxDigits)
        return QStringLiteral(
                   "Der Betrag „%1“ hat mehr als %2 Stellen und kann nicht genau "
                   "gespeichert werden.")
            .arg(shown)
            .arg(kMaxDigits);
    // A negative m_iDecimals sets no limit on typed decimal places, while formatting then uses 2.
    if (m_iDecimals >= 0 && decimals > m_iDecimals)
        return QStringLiteral("Der Betrag „%1“ hat mehr als %2 Nachkommastellen.")
            .arg(shown)
            .arg(m_iDecimals);
    if (!inRange(v))
        return QStringLiteral("Der Betrag muss zwischen %1 und %2 liegen.")
            .arg(FormatAmount(m_rMinimum), FormatAmount(m_rMaximum));
    return {};
}

double NullableCurrencyEdit::Value() const {
    if (m_bExact) return m_rExact;
    // While the text is invalid, the last accepted text is read instead, so a half-typed "12,3x"
    // still answers the amount from before.
    const QString t = IsValidInput() ? text() : m_sLastValid;
    double v = 0;
    if (t.trimmed().isEmpty() || !ParseAmount(t, v)) return m_rNullValue;
    return v;
}

QString NullableCurrencyEdit::FormatAmount(double v) const {
    return FormatGermanAmount(v, m_iDecimals) + m_sSuffix;
}

QString NullableCurrencyEdit::FormatAmount(const Money& v) const {
    return FormatGermanAmount(v, m_iDecimals) + m_sSuffix;
}

QString NullableCurrencyEdit::FormatGermanAmount(const Money& v, int iDecimals) {
    std::string whole, fraction;
    // An amount beyond whole cents as its double.
    if (!v.Digits(iDecimals < 0 ? 2 : iDecimals, whole, fraction))
        return FormatGermanAmount(v.ToDouble(), iDecimals);
    QString w = QString::fromStdString(whole.empty() ? std::string("0") : whole);
    // Groups from the right: "1234567" becomes "1234.567" and then "1.234.567"; with three digits
    // or fewer the loop never runs.
    for (auto i = w.size() - 3; i > 0; i -= 3) w.insert(i, '.');
    // A negative amount whose digits are all zero shows without a minus, so no "-0,00" appears.
    const bool zero = w == "0" && fraction.find_first_not_of('0') == std::string::npos;
    QString out = (v.IsNegative() && !zero ? "-" : "") + w;
    if (!fraction.empty()) out += "," + QString::fromStdString(fraction);
    return out;
}

QString NullableCurrencyEdit::WidestAmountText() const {
    QString nines(kMaxDigits, '9');
    for (auto i = nines.size() - 3; i > 0; i -= 3) nines.insert(i, '.');
    const int decimals = m_iDecimals < 0 ? 2 : m_iDecimals;
    // With 2 decimals and suffix " €" this gives "-999.999.999.999.999,00 €".
    return "-" + nines + (decimals > 0 ? "," + QString(decimals, '0') : QString()) + m_sSuffix;
}

int NullableCurrencyEdit::WidthForText(const QString& sText) const {
    // As QLineEdit measures its own size hint, with the text in place of its 17 "x".
    constexpr int kInnerMargin = 2;  // QLineEdit's own space on each side of the text
    const QMargins tm = textMargins();
    const QMargins cm = contentsMargins();
    const int w = fontMetrics().horizontalAdvance(sText) + 1 + 2 * kInnerMargin + tm.left() +
                  tm.right() + cm.left() + cm.right();
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    // The style adds its frame around the measured content; only the width of the result is used.
    return style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(w, height()), this).width();
}

int NullableCurrencyEdit::neededWidth() const {
    // The current text wins when it is wider, as with a sum from SetMoney that has more digits
    // than any accepted amount.
    return std::max(WidthForText(WidestAmountText()), WidthForText(text()));
}

QSize NullableCurrencyEdit::sizeHint() const {
    QSize s = QLineEdit::sizeHint();
    s.setWidth(std::max(s.width(), neededWidth()));
    return s;
}

QSize NullableCurrencyEdit::minimumSizeHint() const {
    QSize s = QLineEdit::minimumSizeHint();
    s.setWidth(std::max(s.width(), neededWidth()));
    return s;
}

QString NullableCurrencyEdit::FormatGermanAmount(double v, int iDecimals) {
    // Infinity and NaN (a sum beyond every number) as the reports write them.
    if (!std::isfinite(v)) return QString::fromStdString(FormatFloatGeneral(v, ','));
    // Cents as the sums and the reports take them: 2.675 (stored a little below) shows as 2,68.
    const Money cents = Money::FromDouble(v);
    const int places = iDecimals < 0 ? 2 : iDecimals;
    // Only up to two places and a Money that reports itself exact take the cent path; other values
    // are formatted from the double below.
    if (places <= 2 && cents.Exact()) return FormatGermanAmount(cents, places);
    const QString plain = QString::number(std::fabs(v), 'f', iDecimals < 0 ? 2 : iDecimals);
    QString whole = plain.section('.', 0, 0);
    const QString frac = plain.section('.', 1, 1);
    for (int i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, '.');
    // The sign is added by hand in front of the grouped digits of the absolute value, and it is
    // dropped when the rounded text reads as zero.
    QString out = (v < 0 && plain.toDouble() != 0 ? "-" : "") + whole;
    if (!frac.isEmpty()) out += "," + frac;
    return out;
}

void NullableCurrencyEdit::SetValue(double v) {
    // Either the configured null value or a no-value mark empties the text and leaves m_bExact
    // false, so Value then answers m_rNullValue.
    const bool none = v == m_rNullValue || IsNoValue(v);
    // m_bSetting must be set before setText, since setText fires the textChanged lambda
    // synchronously.
    m_bSetting = true;
    m_bExact = !none;
    m_rExact = v;
    setText(none ? QString() : FormatAmount(v));
    m_bSetting = false;
    // This is taken after setText, so the fallback is the text as formatted.
    m_sLastValid = text();
}

void NullableCurrencyEdit::SetMoney(const Money& v) {
    m_bSetting = true;
    m_bExact = true;
    // Value answers this nearest double, while the text keeps every digit the Money yields.
    m_rExact = v.ToDouble();
    setText(FormatAmount(v));
    m_bSetting = false;
    m_sLastValid = text();
}

void NullableCurrencyEdit::onFinished() {
    if (!IsValidInput()) {
        // With reverting switched off, both the invalid text and m_sLastValid stay as they are.
        if (m_bRevertInvalid) setText(m_sLastValid);
        return;
    }
    double v = 0;
    // Only typed text is normalised: with 2 decimals and suffix " €", "1234,5" becomes "1.234,50
    // €"; a written exact value keeps its text.
    if (!m_bExact && ParseAmount(text(), v)) {
        const QString normal = FormatAmount(v);
        if (normal != text()) setText(normal);
    }
    m_sLastValid = text();
}

void NullableCurrencyEdit::changeEvent(QEvent* e) {
    QLineEdit::changeEvent(e);
    // The field control colours the editor after each change by its state (changed, edit
    // mode), text colour included: a text that is no amount stays red all the same.
    if (e->type() != QEvent::PaletteChange || IsValidInput()) return;
    // Without this check, the setPalette below would raise another PaletteChange and come back
    // here again.
    if (palette().color(QPalette::Active, QPalette::Text) == kUngueltig &&
        palette().color(QPalette::Inactive, QPalette::Text) == kUngueltig)
        return;
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::Text, kUngueltig);
    setPalette(pal);
}

void NullableCurrencyEdit::focusInEvent(QFocusEvent* e) {
    // The text an edit starts from is what a typing slip falls back to.
    if (IsValidInput()) m_sLastValid = text();
    QLineEdit::focusInEvent(e);
}

}  // namespace vq
