/*
 * Turns a list of texts into a framed column of radio buttons held in an exclusive QButtonGroup,
 * where each button's group id equals its item position. Because of that, ItemIndex and
 * SetItemIndex translate directly between item positions and checked buttons, and every user click
 * is forwarded to OnClick.
 */
#include "TRadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

#include "VqmFormComponents.h"

namespace vq {

TRadioGroup::TRadioGroup(QWidget* parent, bool bRegister) : QGroupBox(parent) {
    m_Layout = new QVBoxLayout(this);
    m_Layout->setContentsMargins(8, 4, 8, 4);
    m_Layout->setSpacing(2);
    m_Group = new QButtonGroup(this);
    m_Group->setExclusive(true);
    connect(m_Group, &QButtonGroup::idClicked, this, [this] {
        if (OnClick) OnClick();
    });
    if (bRegister) VqmFormComponents::Register(this, parent);
}

// Replaces the whole set. Old buttons leave the group before they are deleted, and new ones get
// ids 0..n-1 in item order, so checkedId() is the item index, or -1 when nothing is checked.
void TRadioGroup::SetItems(const QStringList& items) {
    for (QAbstractButton* b : m_Group->buttons()) {
        m_Group->removeButton(b);
        delete b;
    }
    m_Items = items;
    for (int i = 0; i < items.size(); ++i) {
        auto* rb = new QRadioButton(items[i], this);
        m_Group->addButton(rb, i);
        m_Layout->addWidget(rb);
    }
}

int TRadioGroup::ItemIndex() const {
    return m_Group->checkedId();
}

void TRadioGroup::SetItemIndex(int i) {
    // The range check uses m_Items, which SetItems keeps equal in length to the group's buttons,
    // so button(i) exists here.
    if (i >= 0 && i < m_Items.size()) {
        m_Group->button(i)->setChecked(true);
        return;
    }
    // An exclusive group cannot be cleared directly.
    m_Group->setExclusive(false);
    for (QAbstractButton* b : m_Group->buttons()) b->setChecked(false);
    m_Group->setExclusive(true);
}

}  // namespace vq
