/*
 * Implements a combo box whose list items are checked and cleared instead of chosen. The items
 * live in an owned QStandardItemModel: each keeps its long text for the list and its short text
 * under kShortRole. ShownText joins the short texts of the checked rows, and paintEvent draws that
 * text in place of the current item. The box filters the events of its popup view and viewport, so
 * clicks and the space bar toggle rows through SetChecked. SetChecked repaints, sends screen
 * readers the new value and emits CheckedChanged.
 */
#include "TCheckComboBox.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStylePainter>

namespace vq {

namespace {
// The short text gets a role of its own beside the display text, so one item can show one text in
// the list and another in the box.
constexpr int kShortRole = Qt::UserRole + 1;

// What screen readers learn of the box: its name and, as its value, the text it shows (the
// checked levels), not the text of an item of its list.
class TCheckComboBoxAccessible : public QAccessibleWidget {
public:
    explicit TCheckComboBoxAccessible(TCheckComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}
    QString text(QAccessible::Text t) const override {
        const auto* box = static_cast<const TCheckComboBox*>(widget());
        if (t == QAccessible::Value) return box->ShownText();
        if (t == QAccessible::Name) return box->accessibleName();
        return QAccessibleWidget::text(t);
    }
};

// Factory for QAccessible::installFactory. Only the key with this class's name gets the custom
// interface. Any other key returns nullptr, so Qt falls back to its own interfaces.
QAccessibleInterface* accessibleFor(const QString& key, QObject* object) {
    if (key == QLatin1String("vq::TCheckComboBox"))
        if (auto* box = qobject_cast<TCheckComboBox*>(object))
            return new TCheckComboBoxAccessible(box);
    return nullptr;
}
}  // namespace

TCheckComboBox::TCheckComboBox(QWidget* parent)
    : QComboBox(parent), m_pModel(new QStandardItemModel(this)) {
    // The function-local static installs the factory once per program, however many boxes are
    // built. The comma expression yields true only to initialise the static.
    static const bool installed = (QAccessible::installFactory(accessibleFor), true);
    Q_UNUSED(installed);
    setModel(m_pModel);
    // Mouse events arrive at the viewport, but key presses go to the view itself, so both need the
    // filter.
    view()->viewport()->installEventFilter(this);
    view()->installEventFilter(this);
}

void TCheckComboBox::AddCheckItem(const QString& sText, const QString& sShort) {
    auto* item = new QStandardItem(sText);
    // Each item is enabled and user-checkable but not selectable, and it starts unchecked.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setData(Qt::Unchecked, Qt::CheckStateRole);
    item->setData(sShort, kShortRole);
    m_pModel->appendRow(item);
    update();
}

bool TCheckComboBox::Checked(int index) const {
    const QStandardItem* item = m_pModel->item(index);
    return item && item->checkState() == Qt::Checked;
}

void TCheckComboBox::SetChecked(int index, bool bChecked) {
    QStandardItem* item = m_pModel->item(index);
    // An index out of range gives a null item, and an unchanged state returns early. In both cases
    // no repaint, accessibility event or CheckedChanged signal happens.
    if (!item || Checked(index) == bChecked) return;
    item->setCheckState(bChecked ? Qt::Checked : Qt::Unchecked);
    update();
    // The value event carries the box's new shown text, not the text of the toggled item.
    QAccessibleValueChangeEvent changed(this, ShownText());
    QAccessible::updateAccessibility(&changed);
    emit CheckedChanged();
}

int TCheckComboBox::CheckedCount() const {
    int n = 0;
    for (int i = 0; i < m_pModel->rowCount(); ++i) n += Checked(i) ? 1 : 0;
    return n;
}

void TCheckComboBox::SetDelimiter(const QString& s) {
    m_sDelimiter = s;
    update();
}

void TCheckComboBox::SetEmptyText(const QString& s) {
    m_sEmptyText = s;
    update();
}

QString TCheckComboBox::ShownText() const {
    QStringList parts;
    for (int i = 0; i < m_pModel->rowCount(); ++i)
        if (Checked(i)) parts << m_pModel->item(i)->data(kShortRole).toString();
    // Example: with the rows short-named "A", "B" and "C", checking A and C under the default
    // delimiter "," gives "A,C". With none checked the box shows EmptyText, which stays empty
    // until it is set.
    return parts.isEmpty() ? m_sEmptyText : parts.join(m_sDelimiter);
}

void TCheckComboBox::toggle(int index) {
    SetChecked(index, !Checked(index));
}

void TCheckComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // The current text is replaced by the checked short names, and the icon is cleared, so
    // QComboBox's own current item never shows in the box.
    opt.currentText = ShownText();
    opt.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

void TCheckComboBox::showPopup() {
    // The flag is cleared each time the list opens, so a press from before the list opened cannot
    // make the opening release toggle an item.
    m_bGedrueckt = false;
    QComboBox::showPopup();
}

// A click or the space bar in the open list toggles the item and keeps the list open. Only a
// click that began in the list counts: the release of the click that opened the list lands in
// it too, and must not check the item under the pointer.
bool TCheckComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view()->viewport() && event->type() == QEvent::MouseButtonPress) {
        m_bGedrueckt = true;
    }
    if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* e = static_cast<QMouseEvent*>(event);
        const QModelIndex index = view()->indexAt(e->position().toPoint());
        if (index.isValid() && m_bGedrueckt) toggle(index.row());
        m_bGedrueckt = false;
        // Every release in the list is consumed, also one outside an item, so QComboBox never
        // treats it as a choice and the list stays open.
        return true;
    }
    if (watched == view() && event->type() == QEvent::KeyPress) {
        const auto* e = static_cast<QKeyEvent*>(event);
        if (e->key() == Qt::Key_Space) {
            // With no current index the row is -1; SetChecked finds no item for it and does
            // nothing.
            toggle(view()->currentIndex().row());
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

}  // namespace vq
