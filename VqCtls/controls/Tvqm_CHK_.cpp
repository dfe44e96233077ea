/*
 * Runs a yes/no field on a check box with three picture strips (view, input, changed), loaded each
 * time the editor is created. The first written text checks or clears the box and also becomes the
 * original state. Modified compares the box against that original, and UpdateStateGlyph picks the
 * picture from edit mode, modification and the output-field flag. Clicks reach OnClick only in
 * edit mode, while toggles always reach OnChange.
 */
#include "Tvqm_CHK_.h"

#include "cmod_TypCodes.h"
#include "dede_VQ_SQX_Utils.h"

namespace vq {

Tvqm_CHK_::Tvqm_CHK_(QWidget* parent) : TVqm(parent) {
    m_iVqmTypeCode = kDtChk;
    m_iVqmFieldCode = ControlCodeIndex("CHK");
    RecreateEditors();
}

void Tvqm_CHK_::loadPictures() {
    m_oBitmapForOutput = CheckPictureStrip(CheckPicture::Output, glyphSize());
    m_oBitmapForInput = CheckPictureStrip(CheckPicture::Input, glyphSize());
    m_oBitmapForChange = CheckPictureStrip(CheckPicture::Change, glyphSize());
}

void Tvqm_CHK_::CreateEditors() {
    loadPictures();
    auto* c = new GlyphCheckBox(this);
    c->SetPictures(m_oBitmapForOutput);
    connect(c, &GlyphCheckBox::clicked, this, [this, c] { EditorClick(c); });
    connect(c, &GlyphCheckBox::toggled, this, [this, c] { EditorChange(c); });
    m_Edit = c;
    // A recreated editor takes the next written text as its original again.
    m_bFirstTime = true;
}

void Tvqm_CHK_::showPicture(CheckPicture kind) {
    m_Shown = kind;
    if (auto* c = CheckBox()) {
        c->SetPictures(kind == CheckPicture::Output  ? m_oBitmapForOutput
                       : kind == CheckPicture::Input ? m_oBitmapForInput
                                                     : m_oBitmapForChange);
    }
}

// In view mode the picture is Output. In edit mode a changed value shows Change; an unchanged
// output field stays on Output and an unchanged input field shows Input. The method always returns
// 0.
int Tvqm_CHK_::UpdateStateGlyph() {
    if (!m_bVqmEditMode)
        showPicture(CheckPicture::Output);
    else if (GetVqmModified())
        showPicture(CheckPicture::Change);
    else
        showPicture(m_bVqmAusgabeFeld ? CheckPicture::Output : CheckPicture::Input);
    return 0;
}

void Tvqm_CHK_::SetVqmEditMode(bool Value) {
    TCustomVqm::SetVqmEditMode(Value);
    if (auto* c = CheckBox()) {
        // Output fields stay read-only even in edit mode.
        const bool ro = m_bVqmAusgabeFeld || !Value;
        c->SetReadOnly(ro);
        SetEnableButtons(Value);
        // This resets the picture without looking at modification, so a changed value only shows
        // Change at the next UpdateStateGlyph.
        showPicture(Value && !ro ? CheckPicture::Input : CheckPicture::Output);
        UpdateStateColor();
    }
}

void Tvqm_CHK_::EditorClick(QObject* Sender) {
    if (!m_bVqmEditMode) return;
    if (OnClick) OnClick(Sender);
    UpdateStateGlyph();
    VqmSetNotifyButtons();
}

void Tvqm_CHK_::EditorChange(QObject* Sender) {
    if (OnChange) OnChange(Sender);
    VqmSetNotifyButtons();
}

bool Tvqm_CHK_::GetVqmValue() const {
    return CheckBox() && CheckBox()->isChecked();
}

void Tvqm_CHK_::SetVqmValue(bool b) {
    // The picture is refreshed both before and after setChecked, which may emit toggled and so run
    // EditorChange.
    UpdateStateGlyph();
    if (auto* c = CheckBox()) c->setChecked(b);
    UpdateStateGlyph();
}

bool Tvqm_CHK_::GetVqmModified() const {
    return GetVqmValue() != m_bValueOrg;
}

QString Tvqm_CHK_::GetVqmText() const {
    return GetVqmValue() ? m_sTextForTrue : m_sTextForFalse;
}

void Tvqm_CHK_::SetEditorText(const QString& Value) {
    // Only the false text unchecks the box. With "1"/"0", the texts "1", "yes" and "" all check
    // it, and only "0" clears it.
    if (auto* c = CheckBox()) c->setChecked(Value.toUpper() != m_sTextForFalse.toUpper());
}

void Tvqm_CHK_::SetVqmText(const QString& Value) {
    SetEditorText(Value);
    // Only the first write sets the original, so later writes can show up as modified.
    if (m_bFirstTime) {
        m_bValueOrg = GetVqmValue();
        m_bFirstTime = false;
    }
    UpdateStateGlyph();
}

void Tvqm_CHK_::VqmExecute_ValToOrg() {
    m_bValueOrg = GetVqmValue();
    UpdateStateGlyph();
}

QString Tvqm_CHK_::VqmTextSQL(const std::string& sDbTyp) const {
    return QString::fromStdString(BooleanToSQL(GetVqmValue(), sDbTyp));
}

void Tvqm_CHK_::Loaded() {
    TVqm::Loaded();
    // The starting picture after loading ignores modification and the output-field flag.
    showPicture(m_bVqmEditMode ? CheckPicture::Input : CheckPicture::Output);
}

}  // namespace vq
