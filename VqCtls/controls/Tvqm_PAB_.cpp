/*
 * Button bar that drives editing through a field manager, with Change, Save, Undo and a
 * picture-only Exit button laid out in a grid. Change raises its event, enters edit mode through
 * SetVqmEditModus (which shows Save, Exit and Undo) and calls the manager's VqmBeginEdit. Undo has
 * the manager restore the values, Exit leaves edit mode and calls VqmEndeEdit, and Save only
 * raises its event. SetBtnEnabled(true) gives the unchanged state with Exit active; false gives
 * the changed state with Save and Undo active. Loaded builds the Exit icon, applies caption
 * overrides and hides every button except Change.
 */
#include "Tvqm_PAB_.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "TVQM_.h"
#include "VqmButtonRoles.h"
#include "VqmColor.h"

namespace vq {
namespace {

// The Exit picture: two 21 × 21 glyphs side by side (enabled, disabled), an open door with an
// arrow pointing out of it.
QPixmap exitStrip() {
    // Two 21-pixel glyphs side by side: the enabled one at x 0, the disabled one at x 21.
    QPixmap strip(42, 21);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing, true);
    for (int k = 0; k < 2; ++k) {
        const int x = k * 21;
        // Pass k 0 draws in full colour and pass k 1 in greys, for the disabled state.
        const QColor frame = k == 0 ? QColor(0x50, 0x50, 0x50) : QColor(0xA0, 0xA0, 0xA0);
        const QColor door = k == 0 ? QColor(0xB0, 0x70, 0x30) : QColor(0xC8, 0xC8, 0xC8);
        const QColor arrow = k == 0 ? QColor(0xC0, 0x10, 0x10) : QColor(0xA0, 0xA0, 0xA0);
        p.setPen(QPen(frame, 1.2));
        p.setBrush(Qt::NoBrush);
        // The frame first, then the door leaf as a slanted polygon so it looks opened.
        p.drawRect(QRectF(x + 3.5, 2.5, 9, 16));
        QPolygonF leaf;
        leaf << QPointF(x + 3.5, 2.5) << QPointF(x + 9.5, 5) << QPointF(x + 9.5, 20)
             << QPointF(x + 3.5, 18.5);
        p.setBrush(door);
        p.drawPolygon(leaf);
        p.setPen(QPen(arrow, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The arrow shaft, then two head strokes that meet its tip at x + 18.5.
        p.drawLine(QPointF(x + 11, 10.5), QPointF(x + 18.5, 10.5));
        p.drawLine(QPointF(x + 15.5, 7.5), QPointF(x + 18.5, 10.5));
        p.drawLine(QPointF(x + 15.5, 13.5), QPointF(x + 18.5, 10.5));
    }
    return strip;
}

}  // namespace

Tvqm_PAB_::Tvqm_PAB_(QWidget* parent) : TCustomVqm(parent) {
    m_iVqmTypeCode = 0;
    m_iVqmFieldCode = 0;
    RecreateEditors();
    // ArrangeButtons needs the grid and buttons, so it must run after RecreateEditors has built
    // them.
    m_bBtnAendern = true;
    m_bFirstTime = true;
    ArrangeButtons();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Tvqm_PAB_::CreateEditors() {
    auto* panel = new QWidget(this);
    m_Buttons = new QGridLayout(panel);
    m_Buttons->setContentsMargins(0, 0, 0, 0);
    m_Buttons->setSpacing(1);
    // The buttons keep their places from the top, also while some of them are hidden.
    m_Buttons->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The & marks each button's mnemonic letter.
    m_oBtnAendern = new QPushButton("Änd&ern", panel);
    m_oBtnSpeichern = new QPushButton("&Speichern", panel);
    m_oBtnExit = new QPushButton(panel);
    m_oBtnRueck = new QPushButton("&Rückgängig", panel);
    for (QPushButton* b : {m_oBtnAendern, m_oBtnSpeichern, m_oBtnExit, m_oBtnRueck}) {
        // With autoDefault off, Return goes only to the button named by SetDefaultButton.
        b->setAutoDefault(false);
        b->setMinimumHeight(21);
    }
    m_oBtnAendern->setMinimumWidth(101);
    m_oBtnSpeichern->setMinimumWidth(79);
    m_oBtnRueck->setMinimumWidth(101);
    m_oBtnExit->setFixedWidth(21);
    m_oBtnExit->setMinimumHeight(21);
    m_oBtnExit->setAccessibleName("Bearbeitung beenden");
    m_oBtnExit->setIconSize(QSize(21, 21));
    m_oBtnExit->setFlat(true);
    m_oBtnExit->setStyleSheet("QPushButton { border: 1px solid #a0a0a0; padding: 0px; }");
    // Change spans both columns of row 0, Save and Exit share row 1, and Undo spans row 2.
    m_Buttons->addWidget(m_oBtnAendern, 0, 0, 1, 2);
    m_Buttons->addWidget(m_oBtnSpeichern, 1, 0);
    m_Buttons->addWidget(m_oBtnExit, 1, 1);
    m_Buttons->addWidget(m_oBtnRueck, 2, 0, 1, 2);
    SetDefaultButton(m_oBtnSpeichern, true);
    SetCancelButton(m_oBtnExit, true);
    connect(m_oBtnAendern, &QPushButton::clicked, this, &Tvqm_PAB_::aendernClick);
    connect(m_oBtnSpeichern, &QPushButton::clicked, this, &Tvqm_PAB_::speichernClick);
    connect(m_oBtnRueck, &QPushButton::clicked, this, &Tvqm_PAB_::rueckClick);
    connect(m_oBtnExit, &QPushButton::clicked, this, &Tvqm_PAB_::exitClick);
    m_oBtnColor = ButtonFaceBgr();
    m_Edit = panel;
}

void Tvqm_PAB_::ArrangeParts() {
    // The bar has no caption, unit or selection button.
    delete m_Label;
    m_Label = nullptr;
}

void Tvqm_PAB_::ArrangeButtons() {
    // The Change row adds 22 pixels (a 21-pixel button plus 1 of spacing); two rows give 21 + 1 +
    // 21 = 43, and 65 with Change.
    const int offset = m_bBtnAendern ? 22 : 0;
    setMinimumSize(101, offset + 43);
    m_oBtnAendern->setVisible(m_bBtnAendern);
    if (m_bBtnAendern) {
        // Taking the button out and adding it again puts it back into row 0 across both columns.
        m_Buttons->removeWidget(m_oBtnAendern);
        m_Buttons->addWidget(m_oBtnAendern, 0, 0, 1, 2);
    }
}

void Tvqm_PAB_::Loaded() {
    TCustomVqm::Loaded();
    // The left half of the strip becomes the normal icon and the right half the disabled one.
    m_oBitmap = exitStrip();
    QIcon icon;
    icon.addPixmap(m_oBitmap.copy(0, 0, 21, 21), QIcon::Normal);
    icon.addPixmap(m_oBitmap.copy(21, 0, 21, 21), QIcon::Disabled);
    m_oBtnExit->setIcon(icon);
    // Blank captions keep the built-in texts.
    if (!m_sCaptionAendern.trimmed().isEmpty()) m_oBtnAendern->setText(m_sCaptionAendern);
    if (!m_sCaptionRueck.trimmed().isEmpty()) m_oBtnRueck->setText(m_sCaptionRueck);
    if (!m_sCaptionSave.trimmed().isEmpty()) m_oBtnSpeichern->setText(m_sCaptionSave);
    ArrangeButtons();
    // Outside editing only Change is shown.
    SetBtnVisible(false);
}

void Tvqm_PAB_::SetBtnEnabled(bool v) {
    m_bBtnEnabled = v;
    // v true means nothing has changed yet: Exit is enabled and cancels. v false enables Save as
    // default button and Undo as cancel button.
    m_oBtnSpeichern->setEnabled(!v);
    SetDefaultButton(m_oBtnSpeichern, !v);
    m_oBtnExit->setEnabled(v);
    SetCancelButton(m_oBtnExit, v);
    m_oBtnRueck->setEnabled(!v);
    SetCancelButton(m_oBtnRueck, !v);
}

void Tvqm_PAB_::SetBtnVisible(bool v) {
    m_bBtnVisible = v;
    m_oBtnSpeichern->setVisible(v);
    m_oBtnExit->setVisible(v);
    m_oBtnRueck->setVisible(v);
}

void Tvqm_PAB_::SetVqmEditModus(bool v) {
    m_bVqmEditModus = v;
    // Change stays disabled while editing.
    m_oBtnAendern->setEnabled(!v);
    SetBtnVisible(v);
    SetBtnEnabled(v);
}

void Tvqm_PAB_::SetVqmNaviModus(bool v) {
    m_bVqmNaviModus = v;
    m_oBtnAendern->setEnabled(v);
    // Entering navigation mode hides the edit buttons; leaving it does not show them again.
    if (v) SetBtnVisible(false);
}

void Tvqm_PAB_::SetBtnAendernVisible(bool v) {
    m_bBtnAendern = v;
    ArrangeButtons();
}

void Tvqm_PAB_::aendernClick() {
    if (OnBtnAendernClick) OnBtnAendernClick(m_oBtnAendern);
    // SetBtnEnabled(true) is applied again after VqmBeginEdit, so the bar ends in the unchanged
    // state once the manager has run.
    SetVqmEditModus(true);
    if (TVQM_* m = VQM()) m->VqmBeginEdit(false, false);
    SetBtnEnabled(true);
}

void Tvqm_PAB_::speichernClick() {
    if (OnBtnSpeichernClick) OnBtnSpeichernClick(m_oBtnSpeichern);
}

void Tvqm_PAB_::rueckClick() {
    // The manager restores the values before the handler sees the click, then the bar returns to
    // the unchanged state.
    if (TVQM_* m = VQM()) m->VqmRueckEdit(false);
    if (OnBtnRueckClick) OnBtnRueckClick(m_oBtnRueck);
    SetBtnEnabled(true);
}

void Tvqm_PAB_::exitClick() {
    // Edit mode is switched off first, hiding Save, Exit and Undo, then the manager ends editing,
    // and only then is the handler called.
    SetVqmEditModus(false);
    if (TVQM_* m = VQM()) m->VqmEndeEdit();
    if (OnBtnExitClick) OnBtnExitClick(m_oBtnExit);
}

}  // namespace vq
