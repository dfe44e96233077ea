#pragma once

#include <QString>

class QObject;

namespace vq {

// Binding of controls by name alone. A control takes part when its object name reads "vqm_",
// a control code, "_" and the column, in any letter case ("vqm_EDT_Bezeichnung"); the code
// decides what kind of value it carries:
//   0 none, 1 integer, 2 text, 3 real, 4 date (as a day count), 5 Boolean (as 1/0).
// Besides the kit's own field controls the operations serve plain Qt widgets: QLabel, QLineEdit,
// TRadioGroup, QListWidget, QComboBox (with an optional companion combo "vqi_cmb_<column>" on
// the same form holding the codes item for item), NullableCurrencyEdit and checkable buttons
// (QCheckBox, GlyphCheckBox). A plain combo or check box keeps its last pushed integer in the
// dynamic property "Tag". Anything else is left alone (answer 0).

// The text after the second "_"; empty when the name has fewer than two.
QString OdmFieldNameFromControlName(const QString& sName);
// The value kind of a control by its name (0 for names that take no part).
int OdmControlValueKind(const QObject* component);
// Writes the argument of the control's kind; answers the kind written (0: nothing).
int OdmPushValueToControl(QObject* component, int iValue, const QString& sValue, double rValue);
// Reads the control into the output of its kind and answers that kind; the other outputs stay.
int OdmPullValueFromControl(const QObject* component, int& iValue, QString& sValue, double& rValue);

}  // namespace vq
