#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

#include "DateTime.h"
#include "TCustomVqm.h"

class QAbstractButton;
class QWidget;

namespace vq {

class TSQX;
class TUserLogin;
class TVQRecord;
class Tvqm_PAB_;

// The field manager of a form: a non-visual object that a work form holds once or several
// times. A field control belongs to the manager its VQM points at. The manager switches its
// controls between view mode and edit mode, takes and restores their original values, answers
// whether anything is changed and whether every mandatory field is filled, drives the form's
// Save, Undo and Exit buttons (visibility, enabled state, default and cancel roles) and the
// button bar, supplies the state colours (its own, or those of the linked login component) and
// builds UPDATE and INSERT statements from the modified controls or from a table record.
//
// Variants ending in All (or with bAll) work on every field control of the form instead of the
// manager's own. Statements are only built, never run; every literal comes from the literal kit
// for the login component's database type, so the statement builders need a linked UserLogin.
// An UPDATE without a single column to write and an INSERT whose key query failed give the
// empty text (the failing query is shown in a warning box "Es ist ein Fehler aufgetreten:").
class TVQM_ : public QObject {
    Q_OBJECT
public:
    // form: the form whose field controls the manager works on.
    explicit TVQM_(QWidget* form);
    ~TVQM_() override;

    void VqmBeginEdit(bool bNeu, bool bAll);
    void VqmBeginEditAll(bool bNeu) { VqmBeginEdit(bNeu, true); }
    void VqmRueckEdit(bool bAll);
    void VqmRueckEditAll() { VqmRueckEdit(true); }
    void VqmEndeEdit();
    void VqmEndeEditAll();
    void VqmBeginReset(bool bAll);
    void VqmBeginResetAll() { VqmBeginReset(true); }

    TCustomVqm* VqmFieldByName(const QString& sFieldName) const;
    bool VqmFieldExists(const QString& sFieldName) const;
    bool VqmFieldExistsAll(const QString& sFieldName) const;
    int VqmBuildList();
    int VqmBuildListAll();
    TCustomVqm* VqmListFieldByNr(int iNr) const;

    std::string VqmDateToString(TDateTime DateValue) const;
    std::string VqmDateToSQL(TDateTime DateValue) const { return VqmDateToString(DateValue); }
    std::string VqmBooleanToString(bool BoolValue) const;
    std::string VqmBooleanToSQL(bool BoolValue) const { return VqmBooleanToString(BoolValue); }
    std::string VqmDoubleToString(double DoubleValue) const;
    std::string VqmDoubleToSQL(double DoubleValue) const { return VqmDoubleToString(DoubleValue); }
    std::string VqmStringToSQL(const std::string& StrValue) const;

    // ",column=literal" of a modified control, else "".
    std::string VqmUpdateModified(const TCustomVqm* vqm) const;
    // UPDATE of row iId of VqmTableName from the modified controls (and the form's plain radio
    // groups); with bMitKorr the change stamps too. Answers iId, or 0 with pSQL "" when no
    // column is to be written.
    int VqmSQLUpdate(std::string& pSQL, int iId, bool bAll, bool bMitKorr);
    // The same for the manager's controls with the change stamps and without radio groups; a
    // code-list control writes its displayed text.
    int VqmSQLUpdate2(std::string& pSQL, int iId);
    int VqmSQLUpdateAll(std::string& SQL, int iId) { return VqmSQLUpdate(SQL, iId, true, true); }
    // INSERT of the table record oRec with a new key (largest stored key + 1, read through
    // oSQX); answers the new key, or 0 with pSQL "" when the key could not be read.
    int VqmSQLInsert(std::string& pSQL, const TVQRecord& oRec, TSQX& oSQX, bool bAll);
    int VqmSQLInsertAll(std::string& pSQL, const TVQRecord& oRec, TSQX& oSQX) {
        return VqmSQLInsert(pSQL, oRec, oSQX, true);
    }

    bool VqmIsChanged() const;
    bool VqmIsChangedAll() const;
    bool VqmIsPlausiZwang() const;
    bool VqmNewRecordModus() const { return m_bNeu; }
    void SetVqmNewRecordModus(bool v) { m_bNeu = v; }
    bool VqmIsEditing() const { return m_bIsEditing; }
    void SetVqmIsEditing(bool v) { m_bIsEditing = v; }

    QString VqmMaskenName() const { return m_sMaskName; }
    void SetVqmMaskenName(const QString& v) { m_sMaskName = v; }
    QString VqmTableName() const { return m_sTableName; }
    void SetVqmTableName(const QString& v) { m_sTableName = v; }
    TUserLogin* UserLogin() const { return m_oUserLogin; }
    void SetUserLogin(TUserLogin* v) { m_oUserLogin = v; }
    QAbstractButton* VqmButtonSpeichern() const { return m_oVqmButtonSpeichern; }
    void SetVqmButtonSpeichern(QAbstractButton* b) { m_oVqmButtonSpeichern = b; }
    QAbstractButton* VqmButtonRueck() const { return m_oVqmButtonRueck; }
    void SetVqmButtonRueck(QAbstractButton* b) { m_oVqmButtonRueck = b; }
    QAbstractButton* VqmButtonExit() const { return m_oVqmButtonExit; }
    void SetVqmButtonExit(QAbstractButton* b) { m_oVqmButtonExit = b; }
    QAbstractButton* VqmButtonCxExit() const { return m_oVqmButtonCxExit; }
    void SetVqmButtonCxExit(QAbstractButton* b) { m_oVqmButtonCxExit = b; }
    Tvqm_PAB_* VqmPAB() const;
    void SetVqmPAB(Tvqm_PAB_* p);

    // State colours (0x00BBGGRR): the linked login component's, else the manager's own.
    int VqmColorEnabled() const;
    int VqmColorDisabled() const;
    int VqmColorForced() const;
    int VqmColorChanged() const;
    int VqmColorChangedDis() const;
    int VqmColorWarning1() const;
    int VqmColorWarning2() const;
    void SetVqmColorEnabled(int c) { m_oVqmColorEnabled = c; }
    void SetVqmColorDisabled(int c) { m_oVqmColorDisabled = c; }
    void SetVqmColorForced(int c) { m_oVqmColorForced = c; }
    void SetVqmColorChanged(int c) { m_oVqmColorChanged = c; }
    void SetVqmColorChangedDis(int c) { m_oVqmColorChangedDis = c; }
    void SetVqmColorWarning1(int c) { m_oVqmColorWarning1 = c; }
    void SetVqmColorWarning2(int c) { m_oVqmColorWarning2 = c; }

    TVqmChangeClickEvent OnVqmChangeClick;

    // The field controls of the form in creation order, and the manager's own among them.
    QList<TCustomVqm*> FormControls() const;
    QList<TCustomVqm*> Controls(bool bAll) const;
    // A control reports a change: buttons and bar follow, then OnVqmChangeClick. bFull also
    // switches the second Exit button and the button bar.
    void NotifyChanged(QObject* Sender, bool bChanged, bool bFull);

private:
    std::string dbType() const;
    std::string userName() const;
    std::string tablePrefix() const;
    QWidget* form() const;

    bool m_bNeu = false;
    bool m_bIsEditing = false;
    QString m_sMaskName;
    QString m_sTableName;
    std::vector<std::pair<QString, QPointer<TCustomVqm>>> m_lFelder;
    TUserLogin* m_oUserLogin = nullptr;
    QPointer<QAbstractButton> m_oVqmButtonSpeichern;
    QPointer<QAbstractButton> m_oVqmButtonRueck;
    QPointer<QAbstractButton> m_oVqmButtonExit;
    QPointer<QAbstractButton> m_oVqmButtonCxExit;
    QPointer<TCustomVqm> m_oVqmPAB;
    int m_oVqmColorEnabled = 16119285;
    int m_oVqmColorDisabled = 13160660;
    int m_oVqmColorForced = 16047780;
    int m_oVqmColorChanged = 12648447;
    int m_oVqmColorChangedDis = 8446176;
    int m_oVqmColorWarning1 = 16711680;
    int m_oVqmColorWarning2 = 16711680;
};

}  // namespace vq
