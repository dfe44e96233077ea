#pragma once

#include <QLineEdit>

#include "DateTime.h"

class QAction;

namespace vq {

// A date editor that can be empty (no date). It takes typed German dates ("24.12.2026",
// "1.2.26"), shows its date as dd.mm.yyyy and offers a calendar (with week numbers) behind its
// button. While the text is no date it is shown in red; leaving the editor with such a text
// puts back the text it had before (the last one written or accepted), so that a typing slip
// never becomes an empty or another date unnoticed.
class NullableDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NullableDateEdit(QWidget* parent = nullptr);

    // The date of the text (day part only); 0 when the text is empty or no date.
    TDateTime Date() const;
    // Writes the date as dd.mm.yyyy; a value that counts as no date empties the editor.
    void SetDate(TDateTime d);
    bool IsEmpty() const { return text().trimmed().isEmpty(); }
    // True when the text is empty or a date.
    bool IsValidInput() const;
    // Reads d.m.yy, d.m.yyyy (two-digit years from 1950 to 2049); false for anything else.
    static bool ParseGermanDate(const QString& sText, TDateTime& out);
    void SetReadOnlyAll(bool bReadOnly);
    QAction* CalendarAction() const { return m_Calendar; }

protected:
    void focusInEvent(QFocusEvent* e) override;

private:
    void showCalendar();
    void onFinished();
    QAction* m_Calendar = nullptr;
    QString m_sLastValid;
};

// A time editor that can be empty; takes "8", "8:30", "08:30:15" and shows hh:nn:ss. Invalid
// text is shown in red and replaced by the text before (last written or accepted) when the
// editor is left.
class NullableTimeEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NullableTimeEdit(QWidget* parent = nullptr);
    bool IsValidInput() const;
    static bool ParseTime(const QString& sText, int& h, int& m, int& s);

protected:
    void focusInEvent(QFocusEvent* e) override;

private:
    void onFinished();
    QString m_sLastValid;
};

}  // namespace vq
