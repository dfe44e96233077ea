#pragma once

#include <QPixmap>
#include <QString>

#include "TCustomVqm.h"

class QGridLayout;
class QPushButton;

namespace vq {

// The button bar of a work form: Change ("Änd&ern") on top, Save ("&Speichern") with the Exit
// button (a picture) beside it, Undo ("&Rückgängig") below, tied to a field manager (VQM).
// Outside editing only Change shows; Change begins editing (the manager's VqmBeginEdit), Undo
// restores the original values, Exit ends editing; Save only raises OnBtnSpeichernClick, the
// form saves and ends the editing itself. While nothing is changed Exit is enabled and holds
// the cancel role (Escape), Save and Undo are disabled; after a change Save is enabled and the
// default button (Return), Undo holds the cancel role and Exit is disabled. Sizes are minimums
// (101 × 65, 43 without the Change button).
class Tvqm_PAB_ : public TCustomVqm {
    Q_OBJECT
public:
    explicit Tvqm_PAB_(QWidget* parent = nullptr);

    void CreateEditors() override;
    void ArrangeParts() override;
    void VqmExecute_ValToOrg() override {}
    void VqmExecute_OrgToVal() override {}
    void Loaded() override;
    virtual void ArrangeButtons();

    bool BtnEnabled() const { return m_bBtnEnabled; }
    void SetBtnEnabled(bool v);
    bool BtnVisible() const { return m_bBtnVisible; }
    void SetBtnVisible(bool v);
    bool VqmEditModus() const { return m_bVqmEditModus; }
    void SetVqmEditModus(bool v);
    bool VqmNaviModus() const { return m_bVqmNaviModus; }
    void SetVqmNaviModus(bool v);
    bool BtnAendernVisible() const { return m_bBtnAendern; }
    void SetBtnAendernVisible(bool v);
    QString CaptionAendern() const { return m_sCaptionAendern; }
    void SetCaptionAendern(const QString& v) { m_sCaptionAendern = v; }
    QString CaptionRueck() const { return m_sCaptionRueck; }
    void SetCaptionRueck(const QString& v) { m_sCaptionRueck = v; }
    QString CaptionSave() const { return m_sCaptionSave; }
    void SetCaptionSave(const QString& v) { m_sCaptionSave = v; }
    const QPixmap& Bitmap() const { return m_oBitmap; }

    QPushButton* BtnAendern() const { return m_oBtnAendern; }
    QPushButton* BtnSpeichern() const { return m_oBtnSpeichern; }
    QPushButton* BtnRueck() const { return m_oBtnRueck; }
    QPushButton* BtnExit() const { return m_oBtnExit; }

    TNotifyEvent OnBtnAendernClick, OnBtnSpeichernClick, OnBtnRueckClick, OnBtnExitClick;

private:
    void aendernClick();
    void speichernClick();
    void rueckClick();
    void exitClick();

    QPixmap m_oBitmap;
    QPushButton* m_oBtnAendern = nullptr;
    QPushButton* m_oBtnSpeichern = nullptr;
    QPushButton* m_oBtnRueck = nullptr;
    QPushButton* m_oBtnExit = nullptr;
    QGridLayout* m_Buttons = nullptr;
    bool m_bFirstTime = true;
    int m_oBtnColor = 0;
    bool m_bBtnAendern = true;
    bool m_bBtnEnabled = false;
    bool m_bBtnVisible = true;
    bool m_bVqmEditModus = false;
    bool m_bVqmNaviModus = false;
    QString m_sCaptionAendern, m_sCaptionRueck, m_sCaptionSave;
};

}  // namespace vq
