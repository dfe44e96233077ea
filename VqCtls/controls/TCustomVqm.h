#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace vq {

class TCustomVqm;
class TVQM_;

// Where the caption of a field control sits.
enum TLabelPos { lpLeft, lpTop, lpRight, lpBottom };

// Event of the selection and label buttons: a handler sets DoCancel to suppress the control's
// built-in action.
using TButtonClickEvent = std::function<void(TCustomVqm* Sender, bool& DoCancel)>;
// Plain event; the sender is the control or the inner editor that reported.
using TNotifyEvent = std::function<void(QObject* Sender)>;
// The field manager's change event: a control reports whether anything is changed now.
using TVqmChangeClickEvent = std::function<void(QObject* Sender, bool bIsChanged)>;

// Base of the labelled field controls. A field control is a small compound widget: a caption
// (a label, or a button when Label_Button is set) left of, above, right of or below the inner
// editor that a descendant creates in CreateEditors (plus an optional second editor beside it
// and a third one in the same place, shown instead of the first in view mode), an optional unit
// caption and an optional selection button "..." at the right.
//
// The control is in view mode or edit mode; it keeps an original value (taken by the field
// manager's begin-edit or reset, and by the first value written after creation) and answers
// whether it is modified against it. Its state shows as the background colour of its editors:
// mandatory, changed, output-only and view-mode colours come from its field manager (VQM), else
// from the default state colours. Every user change is reported to the manager, which switches
// Save, Undo and Exit. Nothing here reports errors; texts that are no number read as 0.
//
// Qt has no "loaded" step: the form calls VqmFormComponents::LoadedAll (or Loaded on each
// control) once its controls exist, which applies HeightVqm, the starting colours and the code
// lists. Sizes (Label_Width, Label_Height, HeightVqm) are minimums, so that German captions are
// never cut. Captions and units take their text colour from the palette (grey while disabled),
// so that dark and high-contrast palettes stay legible; the caption is the accessible name of
// the editors, with or without a visible caption label.
class TCustomVqm : public QWidget {
    Q_OBJECT
public:
    explicit TCustomVqm(QWidget* parent = nullptr);
    ~TCustomVqm() override;

    // --- virtual operations of the kit, in the order the kit declares them ---
    virtual void UpdateStateColor();
    virtual void SetVqmEditMode(bool Value);
    virtual int UpdateStateGlyph() { return 0; }
    virtual void SetEditorText(const QString& Value);
    virtual QString GetEditorText() const;
    virtual void EditorClick(QObject* Sender);
    virtual void EditorChange(QObject* Sender);
    virtual void AuswahlButtonClick(QObject* Sender);
    virtual void DoAuswahl() {}
    virtual void LabelButtonClick(QObject* Sender);
    virtual void DoLabelButton() {}
    virtual bool GetVqmModified() const { return false; }
    virtual QString GetVqmText() const { return {}; }
    virtual void SetVqmText(const QString&) {}
    virtual void CreateEditors() = 0;
    virtual void AfterCreateEditors() {}
    virtual void ArrangeParts();
    virtual void SetVqmCodes(const QStringList&) {}
    virtual bool GetVqmIsPlausiZwang() const { return true; }
    virtual void VqmExecute_ValToOrg() = 0;
    virtual void VqmExecute_OrgToVal() = 0;
    virtual void VqmSetNotifyButtons();
    virtual void VqmSetNotifyButtonsAll();
    virtual QString VqmTextSQL(const std::string& sDbTyp) const;
    // The finishing step after the form's controls exist (see VqmFormComponents::LoadedAll).
    virtual void Loaded();

    // The database column: VqmFieldname when set, else the name part after the second "_".
    QString GetVqmCalcFieldName() const;
    // Enables or disables the selection button and the label button.
    void SetEnableButtons(bool Value);

    // --- properties ---
    bool Auswahl_Visible() const { return m_Auswahl_Visible; }
    void SetAuswahl_Visible(bool v);
    int ColorVqm() const { return m_cVqmColor; }
    void SetColorVqm(int v);
    bool ColorVqmUse() const { return m_bColorVqmUse; }
    void SetColorVqmUse(bool v);
    QString Einheit_Caption() const { return m_Einheit_Caption; }
    void SetEinheit_Caption(const QString& v);
    int HeightVqm() const { return m_iHeightVqm; }
    void SetHeightVqm(int v) { m_iHeightVqm = v; }
    int Label_Width() const { return m_Label_Width; }
    void SetLabel_Width(int v);
    int Label_Height() const { return m_Label_Height; }
    void SetLabel_Height(int v);
    bool Label_AutoSize() const { return m_Label_AutoSize; }
    void SetLabel_AutoSize(bool v);
    TLabelPos Label_Pos() const { return m_Label_Pos; }
    void SetLabel_Pos(TLabelPos v);
    bool Label_Bold() const { return m_Label_Bold; }
    void SetLabel_Bold(bool v);
    bool Label_Button() const { return m_Label_Button; }
    void SetLabel_Button(bool v);
    QString Label_Caption() const { return m_Label_Caption; }
    void SetLabel_Caption(const QString& v);
    QString Text() const { return GetEditorText(); }
    void SetText(const QString& v) { SetEditorText(v); }
    bool VqmModified() const { return GetVqmModified(); }
    bool VqmZwang() const { return m_bVqmZwang; }
    void SetVqmZwang(bool v) { m_bVqmZwang = v; }
    QString VqmParam() const { return m_sVqmParam; }
    void SetVqmParam(const QString& v) { m_sVqmParam = v; }
    QString VqmText() const { return GetVqmText(); }
    void SetVqmTextProp(const QString& v) { SetVqmText(v); }
    bool VqmEditMode() const { return m_bVqmEditMode; }
    bool VqmDoNotUpdate() const { return m_bVqmDoNotUpdate; }
    void SetVqmDoNotUpdate(bool v) { m_bVqmDoNotUpdate = v; }
    bool ReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool v) { m_bReadOnly = v; }
    bool VqmAusgabeFeld() const { return m_bVqmAusgabeFeld; }
    // An output field is shown, never edited: Tab goes past its editors (a click still focuses
    // them, so that their text can be copied).
    void SetVqmAusgabeFeld(bool v);
    // Whether Tab stops at the editors (never for an output field); a field that a form only
    // shows leaves the tab chain so, whatever its colours say.
    bool TabStop() const { return m_bTabStop && !m_bVqmAusgabeFeld; }
    void SetTabStop(bool v);
    // A picture stored with the control for the form's code; not drawn by the kit.
    const QPixmap& Glyph() const { return m_oGlyph; }
    void SetGlyph(const QPixmap& p) { m_oGlyph = p; }
    bool VqmIsUpdateable() const { return m_bVqmIsUpdateable; }
    void SetVqmIsUpdateable(bool v) { m_bVqmIsUpdateable = v; }
    TVQM_* VQM() const;
    void SetVQM(TVQM_* v);
    QString VqmFieldname() const { return m_sVqmFieldname; }
    void SetVqmFieldname(const QString& v) { m_sVqmFieldname = v; }
    int VqmTypeCode() const { return m_iVqmTypeCode; }
    int VqmFieldCode() const { return m_iVqmFieldCode; }
    bool VqmEditable() const { return m_bVqmEditable; }
    void SetVqmEditable(bool v) { m_bVqmEditable = v; }
    bool VqmIsPlausiZwang() const { return GetVqmIsPlausiZwang(); }
    QWidget* EditControl() const { return m_Edit; }
    // The state colour computed last (0x00BBGGRR).
    int StateColorVqm() const { return m_iColor; }
    // Enabled state of the control and its main editor; re-arranges the caption colours.
    void SetEnabled(bool Value);

    // Parts, for the form's code and for tests.
    QLabel* CaptionLabel() const { return m_Label; }
    QPushButton* LabelButton() const { return m_LabelButton; }
    QLabel* EinheitLabel() const { return m_Einheit; }
    QToolButton* AuswahlButton() const { return m_Auswahl; }

    // OnResize is kept for the forms' code; the kit raises it nowhere.
    TNotifyEvent OnClick, OnChange, OnClickUhr, OnChangeUhr, OnResize;
    TButtonClickEvent OnAuswahlClick, OnLabelButtonClick;

protected:
    // Frees the inner editors, lets the descendant create new ones and arranges them; each
    // concrete control calls this at the end of its constructor.
    void RecreateEditors();
    // Colours of the state rule: the manager's, else the default state colours.
    int ColorDisabled() const;
    int ColorEnabled() const;
    int ColorForced() const;
    int ColorChanged() const;
    int ColorChangedDis() const;
    // The starting colour of an editor at load time: ColorVqm with ColorVqmUse (when bUseFixed),
    // else the enabled colour in edit mode and the disabled colour in view mode.
    int LoadedColor(bool bUseFixed) const;
    // Clicks on the inner editors that have no click signal of their own.
    void WatchClicks(QWidget* editor);
    bool eventFilter(QObject* o, QEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool event(QEvent* e) override;

    bool m_bVqmEditable = true;
    QPixmap m_oGlyph;
    QString m_sVqmParam;
    QLabel* m_Label = nullptr;
    QLabel* m_Einheit = nullptr;
    QToolButton* m_Auswahl = nullptr;
    QPushButton* m_LabelButton = nullptr;
    bool m_Label_AutoSize = false;
    bool m_Label_Bold = false;
    bool m_Label_Button = false;
    int m_Label_Height = 13;
    TLabelPos m_Label_Pos = lpLeft;
    int m_Label_Width = 100;
    bool m_Auswahl_Visible = false;
    QString m_Einheit_Caption;
    bool m_Edit_Modified = false;
    QWidget* m_Edit = nullptr;
    QWidget* m_Edit2 = nullptr;
    QWidget* m_Edit3 = nullptr;
    bool m_bVqmZwang = false;
    bool m_bVqmEditMode = false;
    bool m_bReadOnly = false;
    QPointer<TVQM_> m_oVQM;
    bool m_bVqmAusgabeFeld = false;
    bool m_bVqmIsUpdateable = false;
    bool m_bVqmDoNotUpdate = false;
    QString m_sVqmFieldname;
    int m_iVqmTypeCode = 0;
    int m_iVqmFieldCode = 0;
    int m_iHeightVqm = 0;
    QStringList m_lCodes;
    QString m_Label_Caption;
    int m_iColor = 0;
    int m_cVqmColor = 0;
    bool m_bColorVqmUse = false;

private:
    void placeCaption(QWidget* w);
    // The caption names the editors for screen readers, also where no caption label is shown.
    void nameEditors();
    // Output fields and fields without tab stop leave the tab chain; other fields keep their
    // editors' own focus policy.
    void applyOutputFocus();
    Qt::FocusPolicy m_EditFocus[3] = {Qt::StrongFocus, Qt::StrongFocus, Qt::StrongFocus};
    bool m_bTabStop = true;
    QGridLayout* m_Grid = nullptr;
    QHBoxLayout* m_EditRow = nullptr;
    bool m_bArranging = false;
};

}  // namespace vq
