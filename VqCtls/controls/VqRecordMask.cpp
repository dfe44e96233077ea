/*
 * Moves values between a TVQRecord and the name-bound controls of a form or frame. componentsOf
 * collects the controls in form order, and columnOf maps each object name to a column, where 0
 * means unbound. The value kind from VqmNameBinding picks the record's typed access: 1 integer, 2
 * text, 3 through GetVarWertR, 4 through GetVarWertD, 5 boolean. The public functions are thin
 * wrappers that differ only in trimming and in whether one field is compared.
 */
#include "VqRecordMask.h"

#include <QWidget>

#include "VqmFormComponents.h"
#include "VqmNameBinding.h"
#include "cmod_string.h"
#include "dede_VQ_odv.h"

namespace vq {
namespace {

// The components of w in its form's order: w's own list when it keeps one, else those of the
// list it belongs to that lie inside w.
QList<QObject*> componentsOf(QWidget* w) {
    // When w is the form itself, every component counts; otherwise only w's descendants do.
    // Finding the list may attach a new one to w's top-level widget. A null w, or no list, gives
    // nothing.
    QList<QObject*> out;
    if (!w) return out;
    auto* list = VqmFormComponents::OwnerOf(w);
    if (!list) return out;
    for (QObject* o : list->Components()) {
        auto* ow = qobject_cast<QWidget*>(o);
        if (list->Form() == w || (ow && w->isAncestorOf(ow))) out.append(o);
    }
    return out;
}

// GetVarIndexMask answers 0 for a name bound to no column. Only PushIntoMask trims; pull and
// compare use the name as it is.
int columnOf(const TVQRecord& rec, const QObject* o, bool bTrim) {
    std::string name = o->objectName().toStdString();
    if (bTrim) name = Trim(name);
    return rec.GetVarIndexMask(name);
}

void push(const TVQRecord& rec, QWidget* w, bool bTrim) {
    for (QObject* o : componentsOf(w)) {
        const int col = columnOf(rec, o, bTrim);
        if (col == 0) continue;
        int i = 0;
        QString s;
        double r = 0;
        // The kind picks the typed getter, and the other two out-values stay at 0 or empty. An
        // unknown kind still pushes those zeros, which OdmPushValueToControl ignores for a control
        // of no act.
        switch (OdmControlValueKind(o)) {
            case 1:
                i = rec.GetVarWertI(col);
                break;
            case 2:
                s = QString::fromStdString(rec.GetVarWertS(col));
                break;
            case 3:
                r = rec.GetVarWertR(col);
                break;
            case 4:
                r = rec.GetVarWertD(col);
                break;
            case 5:
                i = rec.GetVarWertB(col) ? 1 : 0;
                break;
            default:
                break;
        }
        OdmPushValueToControl(o, i, s, r);
    }
}

void pull(TVQRecord& rec, QWidget* w) {
    for (QObject* o : componentsOf(w)) {
        const int col = columnOf(rec, o, false);
        if (col == 0) continue;
        int i = 0;
        QString s;
        double r = 0;
        // The kind the control answers picks the setter, so the column is written in the control's
        // type.
        switch (OdmPullValueFromControl(o, i, s, r)) {
            case 1:
                rec.SetVarWertI(col, i);
                break;
            case 2:
                rec.SetVarWertS(col, s.toStdString());
                break;
            case 3:
                rec.SetVarWertR(col, r);
                break;
            case 4:
                rec.SetVarWertD(col, r);
                break;
            case 5:
                rec.SetVarWertB(col, i != 0);
                break;
            default:
                break;
        }
    }
}

// Texts compare exactly, except for the form of their line ends: a memo answers its text with
// CR LF line ends, as the database keeps them, whatever form the record holds.
bool sameText(const std::string& a, const QString& b) {
    // CR LF is replaced before a lone CR, so "a\r\nb", "a\nb" and "a\rb" all compare equal, and CR
    // LF never turns into two line ends.
    const auto lf = [](QString t) { return t.replace("\r\n", "\n").replace('\r', '\n'); };
    return lf(QString::fromStdString(a)) == lf(b);
}

// With bOneField only the controls whose field part names column onlyIndex count; an index
// that names no column (0, negative or beyond the last) matches no control.
bool changed(const TVQRecord& rec, QWidget* w, bool bOneField, int onlyIndex) {
    // The column's name and each control's field part (after the second '_') are compared
    // upper-cased, so "vqm_EDT_name" counts for a column NAME. An empty column name ends the
    // search with false.
    const std::string onlyName = bOneField ? UpperCase(rec.GetVarName(onlyIndex)) : "";
    if (bOneField && onlyName.empty()) return false;
    for (QObject* o : componentsOf(w)) {
        const int col = columnOf(rec, o, false);
        if (col == 0) continue;
        if (bOneField &&
            UpperCase(OdmFieldNameFromControlName(o->objectName()).toStdString()) != onlyName)
            continue;
        int i = 0;
        QString s;
        double r = 0;
        // The first difference answers true; numbers compare exactly, with no tolerance.
        switch (OdmPullValueFromControl(o, i, s, r)) {
            case 1:
                if (rec.GetVarWertI(col) != i) return true;
                break;
            case 2:
                if (!sameText(rec.GetVarWertS(col), s)) return true;
                break;
            case 3:
                if (rec.GetVarWertR(col) != r) return true;
                break;
            case 4:
                if (rec.GetVarWertD(col) != r) return true;
                break;
            case 5:
                if (rec.GetVarWertB(col) != (i != 0)) return true;
                break;
            default:
                break;
        }
    }
    return false;
}

}  // namespace

// The mask push is the only variant that trims control names.
void PushIntoMask(const TVQRecord& rec, QWidget* form) {
    push(rec, form, true);
}
void PushIntoFrame(const TVQRecord& rec, QWidget* frame) {
    push(rec, frame, false);
}
void PullFromMask(TVQRecord& rec, QWidget* form) {
    pull(rec, form);
}
void PullFromFrame(TVQRecord& rec, QWidget* frame) {
    pull(rec, frame);
}
// Index 0 is ignored here because bOneField is false.
bool ChangeInMask(const TVQRecord& rec, QWidget* form) {
    return changed(rec, form, false, 0);
}
bool ChangeInFrame(const TVQRecord& rec, QWidget* frame) {
    return changed(rec, frame, false, 0);
}
bool ChangeInMaskField(const TVQRecord& rec, QWidget* form, int Index) {
    return changed(rec, form, true, Index);
}
bool ChangeInFrameField(const TVQRecord& rec, QWidget* frame, int Index) {
    return changed(rec, frame, true, Index);
}

}  // namespace vq
