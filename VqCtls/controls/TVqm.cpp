/*
 * Converts the editor text to and from typed values, using the text helpers. Integer and float
 * reads fall back to 0 for text that does not parse, and booleans are written as "1" and "0".
 */
#include "TVqm.h"

#include "cmod_date.h"
#include "cmod_string.h"

namespace vq {

int TVqm::AsInteger() const {
    return TextToInt(GetEditorText().toStdString(), 0);
}
void TVqm::SetAsInteger(int v) {
    SetEditorText(QString::number(v));
}
// Any text other than "" and "0" counts as true, so "nein" or "00" reads as true.
bool TVqm::AsBoolean() const {
    const QString t = GetEditorText();
    return !t.isEmpty() && t != "0";
}
void TVqm::SetAsBoolean(bool v) {
    SetEditorText(v ? "1" : "0");
}
double TVqm::AsFloat() const {
    return TextToFloat(GetEditorText().toStdString(), 0);
}
void TVqm::SetAsFloat(double v) {
    SetEditorText(QString::fromStdString(FloatToText(true, v)));
}
TDateTime TVqm::AsDateTime() const {
    return TextToDateTime(GetEditorText().toStdString());
}
void TVqm::SetAsDateTime(TDateTime v) {
    SetEditorText(QString::fromStdString(DateTimeToText(v)));
}

}  // namespace vq
