#pragma once

#include "TVqmCodeList.h"

class QComboBox;
class QLineEdit;

namespace vq {

// The combo side shared by the three code-list combo fields. The value is the code of the
// selected entry (0 when none is selected); modified: another entry is selected than the
// original, or the displayed text differs from the original entry's text (an editable list).
// With a view-mode box (Tvqm_CMX_, Tvqm_CMZ_) the field shows a read-only text box instead of
// the combo outside edit mode, and the combo only while editing.
class TVqmCodeCombo : public TVqmCodeList {
    Q_OBJECT
public:
    TVqmCodeCombo(QWidget* parent, bool bViewBox);

    void CreateEditors() override;
    void UpdateStateColor() override;
    void SetVqmEditMode(bool Value) override;
    void EditorChange(QObject* Sender) override;
    bool GetVqmModified() const override;
    void SetVqmText(const QString& Value) override;
    void VqmExecute_ValToOrg() override;
    void VqmExecute_OrgToVal() override;
    void Loaded() override;
    void SetVqmValue(int v) override;
    QString GetEditorText() const override;
    void SetEditorText(const QString& Value) override;

    void RebuildItems() override;
    void AddItem(const QString& sText) override;
    int ItemCount() const override;
    int SelectedIndex() const override;
    void SelectIndex(int i) override;

    bool VqmNoTextEditing() const { return m_bNoTextEditing; }
    void SetVqmNoTextEditing(bool v) { m_bNoTextEditing = v; }
    QString VqmListname() const { return m_sListname; }
    void SetVqmListname(const QString& v) { m_sListname = v; }
    bool VqmListLoaded() const { return m_bListLoaded; }
    QComboBox* Combo() const;
    // The read-only text box of view mode; nullptr for the plain combo field.
    QLineEdit* ViewBox() const;

protected:
    // Clears the combo's displayed text (and the view-mode box's).
    void clearTexts();
    void setTexts(const QString& s);
    bool m_bViewBox;
    bool m_bNoTextEditing = false;
    QString m_sListname;
    bool m_bListLoaded = false;
    bool m_bSilent = false;
};

}  // namespace vq
