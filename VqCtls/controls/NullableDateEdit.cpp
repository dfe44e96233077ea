/*
 * Provides a date editor and a time editor built on QLineEdit, both recolouring on every text
 * change and normalising or reverting their text on editingFinished. Dates are kept as TDateTime
 * day counts from 30 Dec 1899, converted by fromQDate and toQDate. m_sLastValid is refreshed by
 * the setters, by accepted edits and on focus-in, and it is what invalid input falls back to. The
 * date editor also offers a calendar pop-up through a trailing line-edit action.
 */
#include "NullableDateEdit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDate>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "cmod_date.h"

namespace vq {
namespace {

// Drawn in code: a framed page with a red top band, a grid of day dots and two rings above it.
QIcon calendarIcon() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(178, 34, 34));
    p.setPen(QColor(90, 90, 90));
    for (int y = 8; y <= 12; y += 2)
        for (int x = 3; x <= 12; x += 3) p.drawPoint(x, y);
    p.setPen(QColor(60, 60, 60));
    p.drawLine(4, 1, 4, 3);
    p.drawLine(11, 1, 11, 3);
    return QIcon(pm);
}

void markValid(QLineEdit* e, bool bValid) {
    QPalette pal = e->palette();
    pal.setColor(QPalette::Text, bValid ? QColor(Qt::black) : QColor(200, 0, 0));
    e->setPalette(pal);
}

TDateTime fromQDate(const QDate& d) {
    // Whole days only: 31.12.1899 gives 1 and 1.1.1900 gives 2; earlier dates give negative
    // counts.
    return static_cast<TDateTime>(QDate(1899, 12, 30).daysTo(d));
}
QDate toQDate(TDateTime d) {
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(d));
}

}  // namespace

NullableDateEdit::NullableDateEdit(QWidget* parent) : QLineEdit(parent) {
    m_Calendar = addAction(calendarIcon(), QLineEdit::TrailingPosition);
    m_Calendar->setToolTip("Kalender");
    connect(m_Calendar, &QAction::triggered, this, &NullableDateEdit::showCalendar);
    connect(this, &QLineEdit::textChanged, this, [this] { markValid(this, IsValidInput()); });
    connect(this, &QLineEdit::editingFinished, this, &NullableDateEdit::onFinished);
}

bool NullableDateEdit::ParseGermanDate(const QString& sText, TDateTime& out) {
    // Day and month take one or two digits, the year two or four; a three-digit year does not
    // match.
    static const QRegularExpression re("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})\\s*$");
    const auto m = re.match(sText);
    if (!m.hasMatch()) return false;
    int y = m.captured(3).toInt();
    // "1.2.49" reads as 2049 and "1.2.50" as 1950.
    if (m.captured(3).size() == 2) y += y < 50 ? 2000 : 1900;
    const QDate d(y, m.captured(2).toInt(), m.captured(1).toInt());
    // QDate rejects impossible days, so "31.2.2026" is refused.
    if (!d.isValid()) return false;
    out = fromQDate(d);
    return true;
}

TDateTime NullableDateEdit::Date() const {
    TDateTime d = 0;
    // Unlike the currency editor, invalid text reads as 0 here, not as the last valid date.
    return ParseGermanDate(text(), d) ? d : 0;
}

void NullableDateEdit::SetDate(TDateTime d) {
    if (!IsDateSet(d)) {
        setText(QString());
    } else {
        setText(toQDate(d).toString("dd.MM.yyyy"));
    }
    m_sLastValid = text();
}

bool NullableDateEdit::IsValidInput() const {
    TDateTime d = 0;
    return IsEmpty() || ParseGermanDate(text(), d);
}

void NullableDateEdit::onFinished() {
    if (!IsValidInput()) {
        // The date editor always reverts; there is no switch to keep invalid text.
        setText(m_sLastValid);
        return;
    }
    TDateTime d = 0;
    if (ParseGermanDate(text(), d)) {
        // Normalises a typed "1.2.26" to "01.02.2026".
        const QString normal = toQDate(d).toString("dd.MM.yyyy");
        if (normal != text()) setText(normal);
    }
    m_sLastValid = text();
}

void NullableDateEdit::SetReadOnlyAll(bool bReadOnly) {
    setReadOnly(bReadOnly);
    // showCalendar also checks isReadOnly, so a read-only editor opens no calendar even when the
    // action is triggered.
    m_Calendar->setEnabled(!bReadOnly);
}

void NullableDateEdit::showCalendar() {
    if (isReadOnly()) return;
    // A Qt::Popup closes on a click outside it, and WA_DeleteOnClose then deletes it, so repeated
    // openings leave no widgets behind.
    auto* popup = new QWidget(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(1, 1, 1, 1);
    auto* cal = new QCalendarWidget(popup);
    cal->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    cal->setFirstDayOfWeek(Qt::Monday);
    cal->setLocale(QLocale(QLocale::German, QLocale::Germany));
    TDateTime current = Date();
    // An empty text gives 0, and a date on or before 30.12.1899 gives 0 or less, so neither
    // preselects a day.
    if (current > 0) cal->setSelectedDate(toQDate(current));
    layout->addWidget(cal);
    connect(cal, &QCalendarWidget::clicked, this, [this, popup](const QDate& d) {
        setText(d.toString("dd.MM.yyyy"));
        m_sLastValid = text();
        // setText alone emits only textChanged; textEdited makes a calendar choice look like
        // typing to listeners.
        emit textEdited(text());
        popup->close();
    });
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
}

NullableTimeEdit::NullableTimeEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] { markValid(this, IsValidInput()); });
    connect(this, &QLineEdit::editingFinished, this, &NullableTimeEdit::onFinished);
}

bool NullableTimeEdit::ParseTime(const QString& sText, int& h, int& m, int& s) {
    static const QRegularExpression re("^\\s*(\\d{1,2})(?::(\\d{1,2}))?(?::(\\d{1,2}))?\\s*$");
    const auto mt = re.match(sText);
    if (!mt.hasMatch()) return false;
    h = mt.captured(1).toInt();
    m = mt.captured(2).isEmpty() ? 0 : mt.captured(2).toInt();
    s = mt.captured(3).isEmpty() ? 0 : mt.captured(3).toInt();
    // "8" gives 8:00:00, while "24:00" and "8:60" are refused.
    return h < 24 && m < 60 && s < 60;
}

bool NullableTimeEdit::IsValidInput() const {
    int h, m, s;
    return text().trimmed().isEmpty() || ParseTime(text(), h, m, s);
}

// An empty text is accepted and also clears the fallback; a valid time is written as hh:mm:ss;
// anything else reverts.
void NullableTimeEdit::onFinished() {
    int h, m, s;
    if (text().trimmed().isEmpty()) {
        m_sLastValid.clear();
    } else if (ParseTime(text(), h, m, s)) {
        const QString normal = QString("%1:%2:%3")
                                   .arg(h, 2, 10, QChar('0'))
                                   .arg(m, 2, 10, QChar('0'))
                                   .arg(s, 2, 10, QChar('0'));
        if (normal != text()) setText(normal);
        m_sLastValid = text();
    } else {
        setText(m_sLastValid);
    }
}

void NullableDateEdit::focusInEvent(QFocusEvent* e) {
    // The text an edit starts from is what a typing slip falls back to.
    if (IsValidInput()) m_sLastValid = text();
    QLineEdit::focusInEvent(e);
}

void NullableTimeEdit::focusInEvent(QFocusEvent* e) {
    // As in the date editor, only valid text becomes the fallback.
    if (IsValidInput()) m_sLastValid = text();
    QLineEdit::focusInEvent(e);
}

}  // namespace vq
