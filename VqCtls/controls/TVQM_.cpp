/*
 * Coordinates the field controls registered on one form. It finds them through the form's
 * component registry, filters them by the manager their VQM points to, and fans out edit-mode
 * switches, snapshots of original values and change queries to them. Controls report changes back
 * through NotifyChanged, which sets the Save, Undo and Exit buttons and the button bar. The SQL
 * builders walk the same controls, or a table record, and turn values into literals for the linked
 * login's database type. The numbered field list m_lFelder is separate state that only the
 * VqmBuildList calls fill.
 */
#include "TVQM_.h"

#include <QAbstractButton>
#include <QWidget>

#include "DateTime.h"
#include "TRadioGroup.h"
#include "TVqmCodeCombo.h"
#include "Tvqm_PAB_.h"
#include "VqmButtonRoles.h"
#include "VqmFormComponents.h"
#include "cmod_TypCodes.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "dede_VQ_SQX_Utils.h"
#include "dede_VQ_odv.h"

namespace vq {
namespace {

std::string std8(const QString& s) {
    return s.toStdString();
}
QString norm(const QString& s) {
    return s.trimmed().toUpper();
}

void show(QAbstractButton* b, bool bVisible) {
    if (b) b->setVisible(bVisible);
}
void enable(QAbstractButton* b, bool bEnabled) {
    if (b) b->setEnabled(bEnabled);
}

}  // namespace

TVQM_::TVQM_(QWidget* form) : QObject(form) {
    VqmFormComponents::Register(this, form);
}

TVQM_::~TVQM_() = default;

QWidget* TVQM_::form() const {
    // The registry's form wins; the parent widget passed to the constructor is only the fallback.
    QWidget* f = VqmFormComponents::FormOf(this);
    return f ? f : qobject_cast<QWidget*>(parent());
}

// Keeps only registered objects that are field controls, so radio groups and other components are
// skipped here, in registry order.
QList<TCustomVqm*> TVQM_::FormControls() const {
    QList<TCustomVqm*> out;
    auto* list = VqmFormComponents::OwnerOf(form());
    if (!list) return out;
    for (QObject* o : list->Registered())
        if (auto* c = dynamic_cast<TCustomVqm*>(o)) out.append(c);
    return out;
}

// With bAll false only controls whose VQM() is this manager are kept, which lets several managers
// share one form.
QList<TCustomVqm*> TVQM_::Controls(bool bAll) const {
    QList<TCustomVqm*> out;
    for (TCustomVqm* c : FormControls())
        if (bAll || c->VQM() == this) out.append(c);
    return out;
}

Tvqm_PAB_* TVQM_::VqmPAB() const {
    return static_cast<Tvqm_PAB_*>(m_oVqmPAB.data());
}
void TVQM_::SetVqmPAB(Tvqm_PAB_* p) {
    m_oVqmPAB = p;
}

// Each control first copies its current value into its original and only then enters edit mode, so
// later changes are measured against the value shown when editing began. Save starts as the
// default button but disabled, because nothing has changed yet; NotifyChanged enables it on the
// first change.
void TVQM_::VqmBeginEdit(bool bNeu, bool bAll) {
    for (TCustomVqm* c : Controls(bAll)) {
        c->SetEnableButtons(true);
        c->VqmExecute_ValToOrg();
        c->SetVqmEditMode(true);
    }
    m_bNeu = bNeu;
    m_bIsEditing = true;
    for (QAbstractButton* b : {m_oVqmButtonSpeichern.data(), m_oVqmButtonRueck.data(),
                               m_oVqmButtonExit.data(), m_oVqmButtonCxExit.data()})
        show(b, true);
    SetDefaultButton(m_oVqmButtonSpeichern, true);
    enable(m_oVqmButtonSpeichern, false);
    enable(m_oVqmButtonRueck, false);
    // Escape presses the one of them that is enabled: Exit while nothing is changed, Undo after
    // a change.
    SetCancelButton(m_oVqmButtonRueck, true);
    SetCancelButton(m_oVqmButtonExit, true);
    enable(m_oVqmButtonExit, true);
    SetCancelButton(m_oVqmButtonCxExit, true);
    enable(m_oVqmButtonCxExit, true);
    if (Tvqm_PAB_* pab = VqmPAB()) {
        pab->SetBtnEnabled(false);
        pab->SetVqmEditModus(true);
    }
}

// Restores every control's original value and puts the buttons back into the unchanged state of
// VqmBeginEdit: Save and Undo disabled, both Exits enabled, bar buttons enabled again.
void TVQM_::VqmRueckEdit(bool bAll) {
    for (TCustomVqm* c : Controls(bAll)) c->VqmExecute_OrgToVal();
    for (QAbstractButton* b : {m_oVqmButtonSpeichern.data(), m_oVqmButtonRueck.data(),
                               m_oVqmButtonExit.data(), m_oVqmButtonCxExit.data()})
        show(b, true);
    enable(m_oVqmButtonSpeichern, false);
    enable(m_oVqmButtonRueck, false);
    enable(m_oVqmButtonExit, true);
    enable(m_oVqmButtonCxExit, true);
    if (Tvqm_PAB_* pab = VqmPAB()) {
        pab->SetVqmEditModus(true);
        pab->SetBtnEnabled(true);
    }
}

// Unlike VqmEndeEditAll, this resets the editing flag and leaves edit mode only for the manager's
// own controls.
void TVQM_::VqmEndeEdit() {
    m_bIsEditing = false;
    for (TCustomVqm* c : Controls(false)) c->SetVqmEditMode(false);
    for (QAbstractButton* b : {m_oVqmButtonSpeichern.data(), m_oVqmButtonRueck.data(),
                               m_oVqmButtonExit.data(), m_oVqmButtonCxExit.data()})
        show(b, false);
    if (Tvqm_PAB_* pab = VqmPAB()) pab->SetVqmEditModus(false);
}

void TVQM_::VqmEndeEditAll() {
    for (TCustomVqm* c : Controls(true)) c->SetVqmEditMode(false);
    for (QAbstractButton* b : {m_oVqmButtonSpeichern.data(), m_oVqmButtonRueck.data(),
                               m_oVqmButtonExit.data(), m_oVqmButtonCxExit.data()})
        show(b, false);
    if (Tvqm_PAB_* pab = VqmPAB()) pab->SetVqmEditModus(false);
}

void TVQM_::VqmBeginReset(bool bAll) {
    for (TCustomVqm* c : Controls(bAll)) c->VqmExecute_ValToOrg();
}

// bChanged true enables Save and Undo and disables Exit, so Escape reaches Undo. bChanged false
// does the reverse. The second Exit button and the bar only follow when bFull is set.
void TVQM_::NotifyChanged(QObject* Sender, bool bChanged, bool bFull) {
    enable(m_oVqmButtonSpeichern, bChanged);
    enable(m_oVqmButtonRueck, bChanged);
    enable(m_oVqmButtonExit, !bChanged);
    if (bFull) {
        enable(m_oVqmButtonCxExit, !bChanged);
        if (Tvqm_PAB_* pab = VqmPAB()) pab->SetBtnEnabled(!bChanged);
    }
    if (OnVqmChangeClick) OnVqmChangeClick(Sender, bChanged);
}

bool TVQM_::VqmIsChanged() const {
    for (TCustomVqm* c : Controls(false))
        if (c->GetVqmModified()) return true;
    return false;
}

bool TVQM_::VqmIsChangedAll() const {
    for (TCustomVqm* c : Controls(true))
        if (c->GetVqmModified()) return true;
    return false;
}

// Answers true when the manager has no controls at all, and false as soon as one control reports
// false.
bool TVQM_::VqmIsPlausiZwang() const {
    for (TCustomVqm* c : Controls(false))
        if (!c->GetVqmIsPlausiZwang()) return false;
    return true;
}

// Names are compared trimmed and upper-cased, so " name " matches "NAME"; all controls of the form
// are searched and the first match wins.
TCustomVqm* TVQM_::VqmFieldByName(const QString& sFieldName) const {
    const QString key = norm(sFieldName);
    for (TCustomVqm* c : Controls(true))
        if (norm(c->GetVqmCalcFieldName()) == key) return c;
    return nullptr;
}

// Same comparison as VqmFieldByName, but only over the manager's own controls.
bool TVQM_::VqmFieldExists(const QString& sFieldName) const {
    const QString key = norm(sFieldName);
    for (TCustomVqm* c : Controls(false))
        if (norm(c->GetVqmCalcFieldName()) == key) return true;
    return false;
}

bool TVQM_::VqmFieldExistsAll(const QString& sFieldName) const {
    return VqmFieldByName(sFieldName) != nullptr;
}

int TVQM_::VqmBuildList() {
    m_lFelder.clear();
    for (TCustomVqm* c : Controls(false)) m_lFelder.emplace_back(c->GetVqmCalcFieldName(), c);
    return static_cast<int>(m_lFelder.size());
}

int TVQM_::VqmBuildListAll() {
    m_lFelder.clear();
    for (TCustomVqm* c : Controls(true)) m_lFelder.emplace_back(c->GetVqmCalcFieldName(), c);
    return static_cast<int>(m_lFelder.size());
}

// The list is 1-based: iNr 1 gives element 0, and 0 or anything past the count gives nullptr. A
// control deleted since the build also gives nullptr through the QPointer.
TCustomVqm* TVQM_::VqmListFieldByNr(int iNr) const {
    if (iNr < 1 || iNr > static_cast<int>(m_lFelder.size())) return nullptr;
    return m_lFelder[static_cast<std::size_t>(iNr - 1)].second.data();
}

std::string TVQM_::dbType() const {
    return m_oUserLogin ? m_oUserLogin->DbType() : std::string();
}
std::string TVQM_::userName() const {
    return m_oUserLogin ? m_oUserLogin->UserNameForDb() : std::string();
}
// Token 1 of the table name split at '_', trimmed; for "ADR_Kunden" this gives "ADR", which names
// the key column ADR_ID and the stamp columns.
std::string TVQM_::tablePrefix() const {
    return Trim(GetToken(std8(m_sTableName), 1, '_'));
}

std::string TVQM_::VqmDateToString(TDateTime DateValue) const {
    return DateToSQL(DateValue, dbType());
}
std::string TVQM_::VqmBooleanToString(bool BoolValue) const {
    return BooleanToSQL(BoolValue, dbType());
}
std::string TVQM_::VqmDoubleToString(double DoubleValue) const {
    return DoubleToSQL(DoubleValue, dbType());
}
std::string TVQM_::VqmStringToSQL(const std::string& StrValue) const {
    return StringToSQL(StrValue, dbType());
}

// The leading comma lets callers append pieces directly to a SET list.
std::string TVQM_::VqmUpdateModified(const TCustomVqm* vqm) const {
    if (!vqm || !vqm->GetVqmModified()) return {};
    return "," + std8(vqm->GetVqmCalcFieldName()) + "=" + std8(vqm->VqmTextSQL(dbType()));
}

// Builds the SET list with a leading comma per piece and strips the first comma with substr(1).
// For prefix "ADR", row 7 and one changed column Name, it gives "UPDATE ADR_Kunden SET Name='x'
// WHERE ADR_ID=7", plus the two stamps when bMitKorr is set.
int TVQM_::VqmSQLUpdate(std::string& pSQL, int iId, bool bAll, bool bMitKorr) {
    const std::string P = tablePrefix();
    std::string set;
    auto* list = VqmFormComponents::OwnerOf(form());
    const QList<QObject*> components = list ? list->Registered() : QList<QObject*>();
    for (QObject* o : components) {
        // A radio group is written whatever its modified state or manager. mid(8) drops the
        // 8-character "vqm_RBN_" prefix to get the column, and ItemIndex + 1 makes the first item
        // 1 and no selection 0.
        if (auto* rg = qobject_cast<TRadioGroup*>(o)) {
            set += "," + std8(rg->objectName().mid(8)) + "=" + std::to_string(rg->ItemIndex() + 1);
            continue;
        }
        auto* c = dynamic_cast<TCustomVqm*>(o);
        // Registered objects that are neither radio groups nor field controls, and controls of
        // other managers unless bAll, are skipped.
        if (!c || !(bAll || c->VQM() == this)) continue;
        if (c->GetVqmModified() && !c->VqmDoNotUpdate())
            set += "," + std8(c->GetVqmCalcFieldName()) + "=" + std8(c->VqmTextSQL(dbType()));
    }
    // The change stamps alone are no change: nothing to write builds no statement (an UPDATE
    // with an empty SET list cannot run, one with the stamps only would claim a change).
    if (set.empty()) {
        pSQL.clear();
        return 0;
    }
    if (bMitKorr) {
        set += "," + P + "_Standkorr=" + VqmDateToSQL(Now());
        set += "," + P + "_KrzKorr=" + VqmStringToSQL(userName());
    }
    pSQL = "UPDATE " + std8(m_sTableName) + " SET " + set.substr(1) + " WHERE " + P +
           "_ID=" + std::to_string(iId);
    return iId;
}

// Always stamps the change when anything is written. A code combo writes its trimmed displayed
// text as a string literal instead of VqmTextSQL.
int TVQM_::VqmSQLUpdate2(std::string& pSQL, int iId) {
    const std::string P = tablePrefix();
    std::string set;
    for (TCustomVqm* c : Controls(false)) {
        if (!c->GetVqmModified() || c->VqmDoNotUpdate()) continue;
        const std::string col = std8(c->GetVqmCalcFieldName());
        if (dynamic_cast<TVqmCodeCombo*>(c))
            set += "," + col + "=" + VqmStringToSQL(std8(c->GetEditorText().trimmed()));
        else
            set += "," + col + "=" + std8(c->VqmTextSQL(dbType()));
    }
    if (set.empty()) {
        pSQL.clear();
        return 0;
    }
    set += "," + P + "_Standkorr=" + VqmDateToSQL(Now());
    set += "," + P + "_KrzKorr=" + VqmStringToSQL(userName());
    pSQL = "UPDATE " + std8(m_sTableName) + " SET " + set.substr(1) + " WHERE " + P +
           "_ID=" + std::to_string(iId);
    return iId;
}

// Reads the current maximum of the record's first variable, taken as the key column, to derive the
// new key. It then builds the column and value lists only from record variables whose prefix
// matches the table's.
int TVQM_::VqmSQLInsert(std::string& pSQL, const TVQRecord& oRec, TSQX& oSQX, bool) {
    const std::string table = std8(m_sTableName);
    const std::string P = UpperCase(Trim(GetToken(table, 1, '_')));
    oSQX.Init();
    const std::string error =
        oSQX.QueryOpen("SELECT max(" + oRec.GetVarName(1) + ") as maxy FROM " + table);
    if (!error.empty()) {
        oSQX.QueryClose();
        ShowWarningText(error, "Es ist ein Fehler aufgetreten:");
        // No statement: a caller that runs pSQL regardless must not run an earlier one.
        pSQL.clear();
        return 0;
    }
    // For example, a stored maximum of 41 gives the new row the key 42, which is also the return
    // value.
    const int newId = oSQX.gI("maxy") + 1;
    oSQX.QueryClose();

    std::string columns, values;
    for (int i = 1; i <= oRec.GetVarCount(); ++i) {
        const std::string name = oRec.GetVarName(i);
        // The prefix comparison is upper-cased on both sides, so "adr_Name" belongs to table
        // "ADR_Kunden".
        if (UpperCase(Trim(GetToken(name, 1, '_'))) != P) continue;
        const std::string sep = i == 1 ? "" : ",";
        columns += sep + name;
        std::string v;
        // Columns with a role get generated values. Key and running number share the new key, and
        // the change time and user columns get the same stamps as an UPDATE.
        switch (ColumnRole(name)) {
            case kRoleKey:
            case kRoleRunningNumber:
                v = std::to_string(newId);
                break;
            case kRolePermKey:
                v = VqmStringToSQL(NewGuidText());
                break;
            case kRoleChangeTime:
                v = VqmDateToSQL(Now());
                break;
            case kRoleChangeUser:
                v = VqmStringToSQL(userName());
                break;
            default:
                switch (DataTypeIndex(oRec.GetVarType(i))) {
                    case kDtInt:
                        v = std::to_string(oRec.GetVarWertI(i));
                        break;
                    case kDtStr:
                        v = VqmStringToSQL(oRec.GetVarWertS(i));
                        // An empty text turns into NULL instead of an empty literal; memo values
                        // (kDtMem) keep the empty literal.
                        if (Trim(v) == "''") v = "NULL";
                        break;
                    case kDtFlt:
                        v = VqmDoubleToSQL(oRec.GetVarWertR(i));
                        break;
                    case kDtDat:
                        v = VqmDateToSQL(oRec.GetVarWertD(i));
                        break;
                    case kDtChk:
                        v = VqmBooleanToSQL(oRec.GetVarWertB(i));
                        break;
                    case kDtMem:
                        v = VqmStringToSQL(oRec.GetVarWertS(i));
                        break;
                    default:
                        v = "NULL";
                        break;
                }
        }
        values += sep + v;
    }
    pSQL = "INSERT INTO " + table + " (" + columns + ") VALUES (" + values + ")";
    return newId;
}

// A linked login always overrides the manager's own colour; the same rule holds for every colour
// getter below.
int TVQM_::VqmColorEnabled() const {
    return m_oUserLogin ? m_oUserLogin->VqmColorEnabled() : m_oVqmColorEnabled;
}
int TVQM_::VqmColorDisabled() const {
    return m_oUserLogin ? m_oUserLogin->VqmColorDisabled() : m_oVqmColorDisabled;
}
int TVQM_::VqmColorForced() const {
    return m_oUserLogin ? m_oUserLogin->VqmColorForced() : m_oVqmColorForced;
}
int TVQM_::VqmColorChanged() const {
    return m_oUserLogin ? m_oUserLogin->VqmColorChanged() : m_oVqmColorChanged;
}
int TVQM_::VqmColorChangedDis() const {
    return m_oUserLogin ? m_oUserLogin->VqmColorChangedDis() : m_oVqmColorChangedDis;
}
int TVQM_::VqmColorWarning1() const {
    return m_oUserLogin ? m_oUserLogin->VqmColorWarning1() : m_oVqmColorWarning1;
}
int TVQM_::VqmColorWarning2() const {
    return m_oUserLogin ? m_oUserLogin->VqmColorWarning2() : m_oVqmColorWarning2;
}

}  // namespace vq
