/*
 * Binds components to record columns by their object names. Token number 2 of the name, split on
 * '_', gives a control code through ControlCodeIndex, and actOf folds the codes into one Act each.
 * The three public functions dispatch on that Act and answer a value kind (1 integer, 2 text, 3
 * and 4 floating point, 5 boolean), which VqRecordMask uses to pick the record's typed access.
 * Each act serves the kit's own field control when the component is one, else a plain Qt widget of
 * the matching type; otherwise it touches nothing and, in most acts, still answers its kind.
 */
#include "VqmNameBinding.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QWidget>

#include "NullableCurrencyEdit.h"
#include "TRadioGroup.h"
#include "TVqmCodeCombo.h"
#include "Tvqm_CHK_.h"
#include "Tvqm_EDC_.h"
#include "Tvqm_EDD_.h"
#include "Tvqm_EDI_.h"
#include "Tvqm_EDT_.h"
#include "Tvqm_LAB_.h"
#include "Tvqm_MEM_.h"
#include "Tvqm_RBN_.h"
#include "VqmFormComponents.h"
#include "cmod_TypCodes.h"
#include "cmod_string.h"

namespace vq {
namespace {

// The control code number of a component's name; 0 when the name takes no part.
int codeOf(const QObject* component) {
    // The prefix test ignores letter case because the name is upper-cased first. A non-positive
    // answer from ControlCodeIndex becomes 0, the same as a missing prefix.
    if (!component) return 0;
    const QString name = component->objectName().toUpper();
    if (!name.startsWith("VQM_")) return 0;
    const std::string code = Trim(GetToken(name.toStdString(), 2, '_'));
    const int c = ControlCodeIndex(code);
    return c > 0 ? c : 0;
}

// The codes by what they do; the A.. codes and CMX/CMZ/CHB act as their base code.
enum class Act { None, Lab, Edt, Edi, Edd, Edc, Chk, Cmb, Rbn, Lst, Mem };

// Any number not listed, 0 included, gives Act::None, so the control takes part in no transfer.
Act actOf(int code) {
    switch (code) {
        case 1:
            return Act::Lab;
        case 2:
        case 10:
            return Act::Edt;
        case 3:
        case 11:
            return Act::Edi;
        case 4:
        case 12:
            return Act::Edd;
        case 5:
        case 13:
            return Act::Edc;
        case 6:
        case 14:
        case 24:
            return Act::Chk;
        case 7:
        case 15:
        case 22:
        case 23:
            return Act::Cmb;
        case 8:
        case 16:
            return Act::Rbn;
        case 9:
        case 17:
            return Act::Lst;
        case 18:
        case 19:
            return Act::Mem;
        default:
            return Act::None;
    }
}

// Looks for a combo named "vqi_cmb_" plus the field part, ignoring letter case, within the combo's
// registered form or else its window: "vqm_CMB_country" looks for "vqi_cmb_country". The first
// match in findChildren order wins. The companion's item texts are read as the codes of the
// combo's rows at the same index.
QComboBox* companionOf(const QComboBox* combo) {
    const QString wanted = "vqi_cmb_" + OdmFieldNameFromControlName(combo->objectName());
    QWidget* form = VqmFormComponents::FormOf(combo);
    if (!form) form = combo->window();
    for (QComboBox* c : form->findChildren<QComboBox*>())
        if (c->objectName().compare(wanted, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

}  // namespace

// Answers everything after the second '_', underscores included: "vqm_EDT_first_name" gives
// "first_name". A name with fewer than two '_' gives an empty string.
QString OdmFieldNameFromControlName(const QString& sName) {
    const int first = sName.indexOf('_');
    if (first < 0) return {};
    const int second = sName.indexOf('_', first + 1);
    if (second < 0) return {};
    return sName.mid(second + 1);
}

// Check boxes answer 1 (integer) for code 14 and 5 (boolean) for their other codes; any name
// outside the binding answers 0.
int OdmControlValueKind(const QObject* component) {
    switch (actOf(codeOf(component))) {
        case Act::Lab:
        case Act::Edt:
        case Act::Mem:
            return 2;
        case Act::Edi:
        case Act::Cmb:
        case Act::Rbn:
        case Act::Lst:
            return 1;
        case Act::Edd:
            return 4;
        case Act::Edc:
            return 3;
        case Act::Chk:
            return codeOf(component) == 14 ? 1 : 5;
        default:
            return 0;
    }
}

// Answers the kind of its act whether or not the component matched a class. Memos and act Edd are
// written only when they are kit controls.
int OdmPushValueToControl(QObject* component, int iValue, const QString& sValue, double rValue) {
    switch (actOf(codeOf(component))) {
        case Act::Lab:
            if (auto* c = dynamic_cast<Tvqm_LAB_*>(component))
                c->SetVqmText(sValue);
            else if (auto* l = qobject_cast<QLabel*>(component))
                l->setText(sValue);
            return 2;
        case Act::Edt:
            if (auto* c = dynamic_cast<Tvqm_EDT_*>(component))
                c->SetVqmText(sValue);
            else if (auto* e = qobject_cast<QLineEdit*>(component))
                e->setText(sValue);
            return 2;
        case Act::Mem:
            if (auto* c = dynamic_cast<Tvqm_MEM_*>(component)) c->SetVqmText(sValue);
            return 2;
        case Act::Edi:
            if (auto* c = dynamic_cast<Tvqm_EDI_*>(component))
                c->SetVqmValue(iValue);
            else if (auto* e = qobject_cast<QLineEdit*>(component))
                e->setText(QString::number(iValue));
            return 1;
        case Act::Edd:
            if (auto* c = dynamic_cast<Tvqm_EDD_*>(component)) c->SetVqmValue(rValue);
            return 4;
        case Act::Edc:
            if (auto* c = dynamic_cast<Tvqm_EDC_*>(component))
                c->SetVqmValue(rValue);
            else if (auto* e = qobject_cast<NullableCurrencyEdit*>(component))
                e->SetValue(rValue);
            return 3;
        case Act::Chk:
            // A plain button keeps the raw value in its Tag and is checked for any non-zero value.
            if (auto* c = dynamic_cast<Tvqm_CHK_*>(component)) {
                c->SetVqmValue(iValue != 0);
            } else if (auto* b = qobject_cast<QAbstractButton*>(component)) {
                b->setProperty("Tag", iValue);
                b->setChecked(iValue != 0);
            }
            return 1;
        case Act::Cmb:
            if (auto* c = dynamic_cast<TVqmCodeCombo*>(component)) {
                c->SetVqmValue(iValue);
            } else if (auto* combo = qobject_cast<QComboBox*>(component)) {
                // A plain combo keeps the raw value in its Tag. With a companion, the selected row
                // is the companion item whose text is the number: value 7 with companion items
                // "3","7" selects row 1. The companion is moved only while it is visible. A row
                // past the combo's own count, or no companion at all, leaves the combo with none
                // selected, and an editable combo with empty text.
                combo->setProperty("Tag", iValue);
                int i = -1;
                if (QComboBox* companion = companionOf(combo)) {
                    i = companion->findText(QString::number(iValue));
                    if (companion->isVisible()) {
                        companion->setCurrentIndex(i);
                        if (i < 0 && companion->isEditable()) companion->setEditText(QString());
                    }
                    if (i >= combo->count()) i = -1;
                }
                combo->setCurrentIndex(i);
                if (i < 0 && combo->isEditable()) combo->setEditText(QString());
            }
            return 1;
        case Act::Rbn:
            // Values outside 1..count become 0, and the kit control gets SetVqmValue(0). A plain
            // group gets item index n-1: 3 of five items selects index 2, and 0 selects -1, none.
            if (auto* c = dynamic_cast<Tvqm_RBN_*>(component)) {
                const int n = iValue < 1 || iValue > c->VqmListCount() ? 0 : iValue;
                c->SetVqmValue(n);
            } else if (auto* g = qobject_cast<TRadioGroup*>(component)) {
                const int n = iValue < 1 || iValue > g->Items().size() ? 0 : iValue;
                g->SetItemIndex(n - 1);
            }
            return 1;
        case Act::Lst: {
            // Only a QListWidget takes part; any other component answers 0. The value is a 1-based
            // row: 2 selects row 1, and an out-of-range value clears the selection and leaves no
            // current row.
            auto* list = qobject_cast<QListWidget*>(component);
            if (!list) return 0;
            const int n = iValue < 1 || iValue > list->count() ? 0 : iValue;
            list->clearSelection();
            if (n > 0) {
                list->setCurrentRow(n - 1);
                list->item(n - 1)->setSelected(true);
            } else {
                list->setCurrentRow(-1);
            }
            return 1;
        }
        case Act::None:
            return 0;
    }
    return 0;
}

int OdmPullValueFromControl(const QObject* component, int& iValue, QString& sValue,
                            double& rValue) {
    QObject* o = const_cast<QObject*>(component);
    switch (actOf(codeOf(component))) {
        case Act::Lab:
            if (auto* c = dynamic_cast<Tvqm_LAB_*>(o))
                sValue = c->VqmText();
            else if (auto* l = qobject_cast<QLabel*>(o))
                sValue = l->text();
            return 2;
        case Act::Edt:
            if (auto* c = dynamic_cast<Tvqm_EDT_*>(o))
                sValue = c->VqmText();
            else if (auto* e = qobject_cast<QLineEdit*>(o))
                sValue = e->text();
            return 2;
        case Act::Mem:
            if (auto* c = dynamic_cast<Tvqm_MEM_*>(o)) sValue = c->VqmText();
            return 2;
        case Act::Edi:
            if (auto* c = dynamic_cast<Tvqm_EDI_*>(o))
                iValue = c->VqmValue();
            else if (auto* e = qobject_cast<QLineEdit*>(o))
                iValue = TextToInt(e->text().toStdString(), 0);
            return 1;
        case Act::Edd:
            if (auto* c = dynamic_cast<Tvqm_EDD_*>(o))
                rValue = c->VqmText().isEmpty() ? 0 : c->VqmValue();
            return 4;
        case Act::Edc:
            if (auto* c = dynamic_cast<Tvqm_EDC_*>(o))
                rValue = c->VqmValue();
            else if (auto* e = qobject_cast<NullableCurrencyEdit*>(o))
                rValue = e->Value();
            return 3;
        case Act::Chk:
            if (auto* c = dynamic_cast<Tvqm_CHK_*>(o))
                iValue = c->VqmValue() ? 1 : 0;
            else if (auto* b = qobject_cast<QAbstractButton*>(o))
                iValue = b->isChecked() ? 1 : 0;
            // Every check box answers kind 5 here, code 14 included, while OdmControlValueKind
            // gives that code 1.
            return 5;
        case Act::Cmb:
            if (auto* c = dynamic_cast<TVqmCodeCombo*>(o)) {
                iValue = c->VqmValue();
            } else if (auto* combo = qobject_cast<QComboBox*>(o)) {
                // With a companion, the combo's current row reads the companion's text at that row
                // as the code: row 1 of companion items "3","7" gives 7. No selection, or a row
                // the companion lacks, gives 0. Without a companion, the Tag last pushed comes
                // back, not the shown row.
                if (QComboBox* companion = companionOf(combo)) {
                    // Nothing selected: no code, 0.
                    const int i = combo->currentIndex();
                    iValue = i >= 0 && i < companion->count()
                                 ? TextToInt(companion->itemText(i).toStdString(), 0)
                                 : 0;
                } else {
                    iValue = combo->property("Tag").toInt();
                }
            }
            return 1;
        case Act::Rbn:
            // A plain group answers its index plus one, so no selection gives 0.
            if (auto* c = dynamic_cast<Tvqm_RBN_*>(o))
                iValue = c->VqmValue();
            else if (auto* g = qobject_cast<TRadioGroup*>(o))
                iValue = g->ItemIndex() + 1;
            return 1;
        case Act::Lst:
            // Same 1-based rule: no current row answers 0.
            if (auto* list = qobject_cast<QListWidget*>(o)) iValue = list->currentRow() + 1;
            return 1;
        case Act::None:
            return 0;
    }
    return 0;
}

}  // namespace vq
