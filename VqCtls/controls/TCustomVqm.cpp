/*
 * Implements the shared layout, state colours and event plumbing of the labelled field controls.
 * The constructor builds a grid whose centre cell holds a row for the editors, the unit label and
 * the selection button; the caption sits beside that cell according to Label_Pos. RecreateEditors
 * lets a descendant create its editors and then places, names and focus-configures them.
 * ArrangeParts creates, updates or deletes the caption, label button, unit and selection button
 * from the properties, and each layout setter calls it again. Editor clicks and changes run the
 * user handlers, mark the control modified and report the change state to the field manager.
 */
#include "TCustomVqm.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "TVQM_.h"
#include "VqmColor.h"
#include "VqmFormComponents.h"
#include "cmod_TypCodes.h"

namespace vq {

TCustomVqm::TCustomVqm(QWidget* parent) : QWidget(parent) {
    m_Grid = new QGridLayout(this);
    m_Grid->setContentsMargins(0, 0, 0, 0);
    m_Grid->setHorizontalSpacing(4);
    m_Grid->setVerticalSpacing(1);
    m_EditRow = new QHBoxLayout;
    m_EditRow->setContentsMargins(0, 0, 0, 0);
    m_EditRow->setSpacing(2);
    // The centre cell (1,1) holds the editor row. Stretching column 1 and row 1 gives all spare
    // room to the editors, so a caption in row 0 or 2 or column 0 or 2 keeps its minimum size.
    m_Grid->addLayout(m_EditRow, 1, 1);
    m_Grid->setColumnStretch(1, 1);
    m_Grid->setRowStretch(1, 1);
    // A height of 21 is the same minimum that Loaded applies when HeightVqm is 0.
    resize(300, 21);
    setMinimumHeight(21);
    // The parent may still be null here; event() registers again on ParentChange once the control
    // is placed.
    VqmFormComponents::Register(this, parent);
}

TCustomVqm::~TCustomVqm() {
    // The editors outlive this part of the object while Qt frees the children: nothing they
    // report from now on may reach the handlers.
    for (QWidget* w : {m_Edit, m_Edit2, m_Edit3}) {
        if (!w) continue;
        w->removeEventFilter(this);
        w->disconnect(this);
        w->blockSignals(true);
    }
}

bool TCustomVqm::event(QEvent* e) {
    // A control created without a parent joins the form it is placed on.
    if (e->type() == QEvent::ParentChange && parentWidget())
        VqmFormComponents::Register(this, parentWidget());
    return QWidget::event(e);
}

void TCustomVqm::RecreateEditors() {
    for (QWidget** w : {&m_Edit, &m_Edit2, &m_Edit3}) {
        // Deleting an editor also takes it out of the row and its parent. Resetting the pointer
        // keeps a stale editor from surviving when CreateEditors leaves that slot unset.
        delete *w;
        *w = nullptr;
    }
    CreateEditors();
    for (QWidget* w : {m_Edit, m_Edit2, m_Edit3}) {
        if (!w) continue;
        w->setParent(this);
        // The second editor gets stretch 0, so it keeps its size hint while the first and third
        // editors share the width.
        m_EditRow->addWidget(w, w == m_Edit2 ? 0 : 1);
    }
    // The third editor starts hidden.
    if (m_Edit3) m_Edit3->hide();
    if (m_Edit) setFocusProxy(m_Edit);
    QWidget* editors[] = {m_Edit, m_Edit2, m_Edit3};
    for (int k = 0; k < 3; ++k)
        if (editors[k]) m_EditFocus[k] = editors[k]->focusPolicy();
    applyOutputFocus();
    // ArrangeParts runs after the editors exist, so a caption label created now gets m_Edit as its
    // buddy.
    ArrangeParts();
    nameEditors();
    AfterCreateEditors();
}

void TCustomVqm::applyOutputFocus() {
    QWidget* editors[] = {m_Edit, m_Edit2, m_Edit3};
    for (int k = 0; k < 3; ++k)
        if (editors[k]) editors[k]->setFocusPolicy(TabStop() ? m_EditFocus[k] : Qt::ClickFocus);
}

void TCustomVqm::SetVqmAusgabeFeld(bool v) {
    m_bVqmAusgabeFeld = v;
    applyOutputFocus();
}

void TCustomVqm::SetTabStop(bool v) {
    m_bTabStop = v;
    applyOutputFocus();
}

void TCustomVqm::nameEditors() {
    QString name = m_Label_Caption;
    // "&&" stands for "&", a single "&" marks the accelerator.
    name.replace("&&", QChar(0x1F)).remove('&').replace(QChar(0x1F), "&");
    name = name.trimmed();
    // An empty caption leaves the editors' current accessible names as they are.
    if (name.isEmpty()) return;
    if (m_Edit) m_Edit->setAccessibleName(name);
    if (m_Edit2) m_Edit2->setAccessibleName(name + " (Uhrzeit)");
    if (m_Edit3) m_Edit3->setAccessibleName(name);
}

void TCustomVqm::placeCaption(QWidget* w) {
    // The widget is removed first, so a change of Label_Pos moves it and never leaves it in two
    // cells.
    m_Grid->removeWidget(w);
    switch (m_Label_Pos) {
        case lpLeft:
            m_Grid->addWidget(w, 1, 0);
            break;
        case lpTop:
            m_Grid->addWidget(w, 0, 1);
            break;
        case lpRight:
            m_Grid->addWidget(w, 1, 2);
            break;
        case lpBottom:
            m_Grid->addWidget(w, 2, 1);
            break;
    }
}

void TCustomVqm::ArrangeParts() {
    // Guards against re-entry while parts are being created, deleted or re-enabled.
    if (m_bArranging) return;
    m_bArranging = true;
    const bool enabled = isEnabled();
    // A width or height below 1 removes the caption entirely, both label and button.
    if (m_Label_Height < 1 || m_Label_Width < 1) {
        delete m_Label;
        m_Label = nullptr;
        delete m_LabelButton;
        m_LabelButton = nullptr;
    } else if (m_Label_Button) {
        delete m_Label;
        m_Label = nullptr;
        if (!m_LabelButton) {
            m_LabelButton = new QPushButton(this);
            connect(m_LabelButton, &QPushButton::clicked, this,
                    [this] { LabelButtonClick(m_LabelButton); });
        }
        m_LabelButton->setEnabled(enabled);
        QFont f = m_LabelButton->font();
        f.setBold(m_Label_Bold);
        m_LabelButton->setFont(f);
        m_LabelButton->setText(m_Label_Caption);
        m_LabelButton->setMinimumSize(0, 0);
        if (m_Label_Pos == lpLeft || m_Label_Pos == lpRight)
            m_LabelButton->setMinimumWidth(m_Label_Width - 4);
        m_LabelButton->setMinimumHeight(m_Label_Height + 6);
        placeCaption(m_LabelButton);
    } else {
        delete m_LabelButton;
        m_LabelButton = nullptr;
        if (!m_Label) {
            m_Label = new QLabel(this);
            if (m_Edit) m_Label->setBuddy(m_Edit);
        }
        m_Label->setEnabled(enabled);
        QFont f = m_Label->font();
        f.setBold(m_Label_Bold);
        m_Label->setFont(f);
        const bool withColon = m_Label_Pos == lpLeft || m_Label_Pos == lpTop;
        // The colon is added only for a left or top caption. Example: "Name" on the left shows
        // "Name : ". An empty caption shows nothing, not a lone colon.
        m_Label->setText(m_Label_Caption.isEmpty()
                             ? QString()
                             : (withColon ? m_Label_Caption + " : " : m_Label_Caption));
        m_Label->setMinimumSize(0, 0);
        switch (m_Label_Pos) {
            case lpLeft:
                m_Label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // With AutoSize the label's width follows its text instead of Label_Width.
                if (!m_Label_AutoSize) m_Label->setMinimumWidth(m_Label_Width);
                break;
            case lpTop:
                m_Label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                m_Label->setMinimumHeight(m_Label_Height);
                break;
            case lpRight:
                m_Label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                if (!m_Label_AutoSize) m_Label->setMinimumWidth(m_Label_Width);
                break;
            case lpBottom:
                m_Label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
                m_Label->setMinimumHeight(m_Label_Height);
                break;
        }
        placeCaption(m_Label);
    }
    // The selection button is the rightmost part, the unit caption left of it.
    if (m_Auswahl_Visible && m_Label_Pos == lpLeft) {
        if (!m_Auswahl) {
            m_Auswahl = new QToolButton(this);
            m_Auswahl->setText("...");
            QFont f = m_Auswahl->font();
            f.setBold(true);
            m_Auswahl->setFont(f);
            m_Auswahl->setMinimumSize(21, 21);
            connect(m_Auswahl, &QToolButton::clicked, this,
                    [this] { AuswahlButtonClick(m_Auswahl); });
        }
        m_Auswahl->setEnabled(enabled);
    } else {
        delete m_Auswahl;
        m_Auswahl = nullptr;
    }
    if (!m_Einheit_Caption.isEmpty() && m_Label_Pos == lpLeft) {
        if (!m_Einheit) m_Einheit = new QLabel(this);
        m_Einheit->setText(m_Einheit_Caption);
        // The minimum width is the unit text's pixel advance plus 4, so the unit text is never
        // cut.
        m_Einheit->setMinimumWidth(m_Einheit->fontMetrics().horizontalAdvance(m_Einheit_Caption) +
                                   4);
        m_Einheit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_Einheit->setEnabled(enabled);
    } else {
        delete m_Einheit;
        m_Einheit = nullptr;
    }
    if (m_Einheit) {
        // Removing and re-adding moves the unit to the end of the row, after the editors. Because
        // the selection button is re-added after it, the button is always the rightmost part.
        m_EditRow->removeWidget(m_Einheit);
        m_EditRow->addWidget(m_Einheit);
    }
    if (m_Auswahl) {
        m_EditRow->removeWidget(m_Auswahl);
        m_EditRow->addWidget(m_Auswahl);
    }
    m_bArranging = false;
}

int TCustomVqm::ColorDisabled() const {
    // When the manager is destroyed, the QPointer turns null and the default state colour for that
    // index is used.
    return m_oVQM ? m_oVQM->VqmColorDisabled() : static_cast<int>(StateColor(1));
}
int TCustomVqm::ColorEnabled() const {
    return m_oVQM ? m_oVQM->VqmColorEnabled() : static_cast<int>(StateColor(2));
}
int TCustomVqm::ColorChanged() const {
    return m_oVQM ? m_oVQM->VqmColorChanged() : static_cast<int>(StateColor(3));
}
int TCustomVqm::ColorChangedDis() const {
    return m_oVQM ? m_oVQM->VqmColorChangedDis() : static_cast<int>(StateColor(4));
}
int TCustomVqm::ColorForced() const {
    return m_oVQM ? m_oVQM->VqmColorForced() : static_cast<int>(StateColor(5));
}

int TCustomVqm::LoadedColor(bool bUseFixed) const {
    if (bUseFixed && m_bColorVqmUse) return m_cVqmColor;
    return m_bVqmEditMode ? ColorEnabled() : ColorDisabled();
}

// The rules are applied in order: a fixed colour wins over everything, then output field, then
// view mode, then mandatory, then normal. Example: a mandatory field in edit mode gets ColorForced
// until it is modified, then ColorChanged. Only m_iColor is stored here.
void TCustomVqm::UpdateStateColor() {
    const bool modified = GetVqmModified();
    int c;
    if (m_bColorVqmUse)
        c = m_cVqmColor;
    else if (m_bVqmAusgabeFeld)
        c = modified ? ColorChangedDis() : ColorDisabled();
    else if (!m_bVqmEditMode)
        c = ColorDisabled();
    else if (m_bVqmZwang)
        c = modified ? ColorChanged() : ColorForced();
    else
        c = modified ? ColorChanged() : ColorEnabled();
    m_iColor = c;
}

void TCustomVqm::SetVqmEditMode(bool Value) {
    m_bVqmEditMode = Value;
    // Read-only follows edit mode; SetReadOnly can change it afterwards on its own.
    m_bReadOnly = !Value;
}

void TCustomVqm::SetEditorText(const QString& Value) {
    // The first matching editor type wins. An editor of none of these types is left unchanged, and
    // GetEditorText returns an empty string for it.
    if (auto* e = qobject_cast<QLineEdit*>(m_Edit))
        e->setText(Value);
    else if (auto* l = qobject_cast<QLabel*>(m_Edit))
        l->setText(Value);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(m_Edit))
        m->setPlainText(Value);
    else if (auto* c = qobject_cast<QComboBox*>(m_Edit))
        c->setEditText(Value);
    else if (auto* b = qobject_cast<QAbstractButton*>(m_Edit))
        b->setText(Value);
}

QString TCustomVqm::GetEditorText() const {
    if (auto* e = qobject_cast<QLineEdit*>(m_Edit)) return e->text();
    if (auto* l = qobject_cast<QLabel*>(m_Edit)) return l->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(m_Edit)) return m->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(m_Edit)) return c->currentText();
    if (auto* b = qobject_cast<QAbstractButton*>(m_Edit)) return b->text();
    return {};
}

void TCustomVqm::EditorClick(QObject*) {
    if (OnClick) OnClick(this);
    // The user handler runs before the control is marked modified and before the manager is
    // notified.
    m_Edit_Modified = true;
    VqmSetNotifyButtons();
}

void TCustomVqm::EditorChange(QObject*) {
    if (OnChange) OnChange(this);
    m_Edit_Modified = true;
    VqmSetNotifyButtons();
}

void TCustomVqm::AuswahlButtonClick(QObject*) {
    // Without a handler, even the built-in DoAuswahl never runs.
    if (!OnAuswahlClick) return;
    bool DoCancel = false;
    OnAuswahlClick(this, DoCancel);
    if (!DoCancel) DoAuswahl();
}

void TCustomVqm::LabelButtonClick(QObject*) {
    if (!OnLabelButtonClick) return;
    bool DoCancel = false;
    OnLabelButtonClick(this, DoCancel);
    if (!DoCancel) DoLabelButton();
}

void TCustomVqm::VqmSetNotifyButtons() {
    TVQM_* m = m_oVQM.data();
    if (!m) return;
    const bool changed = m->VqmIsChanged();
    // The last argument is true here for a single-control report and false in the all-controls
    // variant.
    m->NotifyChanged(this, changed, true);
}

void TCustomVqm::VqmSetNotifyButtonsAll() {
    TVQM_* m = m_oVQM.data();
    if (!m) return;
    const bool changed = m->VqmIsChangedAll();
    m->NotifyChanged(this, changed, false);
}

// The database type is ignored; the base text serves as the SQL text.
QString TCustomVqm::VqmTextSQL(const std::string&) const {
    return GetVqmText();
}

void TCustomVqm::Loaded() {
    // A negative HeightVqm leaves the minimum height as it is.
    if (m_iHeightVqm > 0)
        setMinimumHeight(m_iHeightVqm);
    else if (m_iHeightVqm == 0)
        setMinimumHeight(21);
}

QString TCustomVqm::GetVqmCalcFieldName() const {
    // Example: the object name "ab_cd_ef" gives "ef", and "a_b_c_d" gives "c_d". A name with fewer
    // than two underscores gives an empty string.
    if (!m_sVqmFieldname.trimmed().isEmpty()) return m_sVqmFieldname;
    const QString name = objectName();
    const int first = name.indexOf('_');
    if (first < 0) return {};
    const int second = name.indexOf('_', first + 1);
    if (second < 0) return {};
    return name.mid(second + 1);
}

void TCustomVqm::SetEnableButtons(bool Value) {
    if (m_Auswahl) m_Auswahl->setEnabled(Value);
    if (m_LabelButton) m_LabelButton->setEnabled(Value);
}

TVQM_* TCustomVqm::VQM() const {
    return m_oVQM.data();
}
void TCustomVqm::SetVQM(TVQM_* v) {
    m_oVQM = v;
}

void TCustomVqm::SetEnabled(bool Value) {
    // Returning early on an unchanged value avoids an EnabledChange and a pointless rearrangement.
    if (isEnabled() == Value) return;
    setEnabled(Value);
}

void TCustomVqm::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange) {
        // Only the main editor follows the control's enabled state here. ArrangeParts then gives
        // the caption, unit and buttons the new state.
        if (m_Edit) m_Edit->setEnabled(isEnabled());
        ArrangeParts();
    }
    QWidget::changeEvent(e);
}

void TCustomVqm::WatchClicks(QWidget* editor) {
    if (editor) editor->installEventFilter(this);
}

bool TCustomVqm::eventFilter(QObject* o, QEvent* e) {
    // A mouse release on any of the three editors counts as a click; the event is still passed on,
    // not consumed.
    if (e->type() == QEvent::MouseButtonRelease && (o == m_Edit || o == m_Edit2 || o == m_Edit3))
        EditorClick(o);
    return QWidget::eventFilter(o, e);
}

// Each generated setter ignores an unchanged value and otherwise rebuilds the parts with
// ArrangeParts.
#define VQM_REARRANGE_SETTER(Name, Type, Field) \
    void TCustomVqm::Set##Name(Type v) {        \
        if (Field == v) return;                 \
        Field = v;                              \
        ArrangeParts();                         \
    }
VQM_REARRANGE_SETTER(Auswahl_Visible, bool, m_Auswahl_Visible)
VQM_REARRANGE_SETTER(Label_Width, int, m_Label_Width)
VQM_REARRANGE_SETTER(Label_Height, int, m_Label_Height)
VQM_REARRANGE_SETTER(Label_AutoSize, bool, m_Label_AutoSize)
VQM_REARRANGE_SETTER(Label_Pos, TLabelPos, m_Label_Pos)
VQM_REARRANGE_SETTER(Label_Bold, bool, m_Label_Bold)
VQM_REARRANGE_SETTER(Label_Button, bool, m_Label_Button)
VQM_REARRANGE_SETTER(Einheit_Caption, const QString&, m_Einheit_Caption)

#undef VQM_REARRANGE_SETTER

void TCustomVqm::SetLabel_Caption(const QString& v) {
    if (m_Label_Caption == v) return;
    m_Label_Caption = v;
    ArrangeParts();
    // A new caption also renames the editors for screen readers.
    nameEditors();
}

void TCustomVqm::SetColorVqm(int v) {
    m_cVqmColor = v;
    // The state colour is recomputed at once, because a fixed colour takes precedence over all
    // other rules.
    UpdateStateColor();
}

void TCustomVqm::SetColorVqmUse(bool v) {
    m_bColorVqmUse = v;
    UpdateStateColor();
}

}  // namespace vq
