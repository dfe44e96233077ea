#pragma once

#include <QPixmap>

#include "GlyphCheckBox.h"
#include "TVqm.h"

namespace vq {

// Yes/no field: a check box whose picture shows the state (grey in view mode, white in edit
// mode, yellow once changed). Its text is VqmTextForTrue or VqmTextForFalse ("1"/"0"); a written
// text checks it unless it equals VqmTextForFalse apart from letter case. Modified: the checked
// state differs from the original. SQL value: the Boolean literal.
class Tvqm_CHK_ : public TVqm {
    Q_OBJECT
public:
    explicit Tvqm_CHK_(QWidget* parent = nullptr);

    void CreateEditors() override;
    void SetVqmEditMode(bool Value) override;
    int UpdateStateGlyph() override;
    void EditorClick(QObject* Sender) override;
    void EditorChange(QObject* Sender) override;
    bool GetVqmModified() const override;
    QString GetVqmText() const override;
    void SetVqmText(const QString& Value) override;
    QString GetEditorText() const override { return GetVqmText(); }
    void SetEditorText(const QString& Value) override;
    void VqmExecute_ValToOrg() override;
    void VqmExecute_OrgToVal() override { SetVqmValue(m_bValueOrg); }
    QString VqmTextSQL(const std::string& sDbTyp) const override;
    void Loaded() override;

    virtual bool GetVqmValue() const;
    virtual void SetVqmValue(bool b);
    bool VqmValue() const { return GetVqmValue(); }
    bool VqmValueOrg() const { return m_bValueOrg; }
    void SetVqmValueOrg(bool b) { m_bValueOrg = b; }
    QString VqmTextForTrue() const { return m_sTextForTrue; }
    void SetVqmTextForTrue(const QString& v) { m_sTextForTrue = v; }
    QString VqmTextForFalse() const { return m_sTextForFalse; }
    void SetVqmTextForFalse(const QString& v) { m_sTextForFalse = v; }
    const QPixmap& BitmapForOutput() const { return m_oBitmapForOutput; }
    const QPixmap& BitmapForInput() const { return m_oBitmapForInput; }
    const QPixmap& BitmapForChange() const { return m_oBitmapForChange; }
    GlyphCheckBox* CheckBox() const { return qobject_cast<GlyphCheckBox*>(m_Edit); }
    // The picture set shown now.
    CheckPicture ShownPicture() const { return m_Shown; }

protected:
    // Glyph size of the pictures: 24 here, 15 for the control with its caption in the box.
    virtual int glyphSize() const { return 24; }
    void loadPictures();
    void showPicture(CheckPicture kind);

    bool m_bValueOrg = false;
    QString m_sTextForTrue = "1";
    QString m_sTextForFalse = "0";
    QPixmap m_oBitmapForOutput, m_oBitmapForInput, m_oBitmapForChange;
    bool m_bFirstTime = true;
    CheckPicture m_Shown = CheckPicture::Output;
};

}  // namespace vq
