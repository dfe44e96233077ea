/*
 * Draws a check box from two pictures instead of the widget style. CheckPictureStrip paints a
 * strip of two squares of side g, unchecked on the left and checked on the right, and SetPictures
 * cuts such a strip into the two halves that paintEvent and sizeHint use. A read-only box swallows
 * mouse presses, mouse releases and the Space key, so the user cannot change its state.
 */
#include "GlyphCheckBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace vq {

// Each square gets a margin inside its g by g cell; the tick is placed in fractions of the box, so
// it scales with g.
QPixmap CheckPictureStrip(CheckPicture kind, int g) {
    QPixmap strip(2 * g, g);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing, true);
    QColor fill, border, mark;
    switch (kind) {
        case CheckPicture::Output:
            fill = QColor(0xD4, 0xD0, 0xC8);  // the view-mode colour of the fields
            border = QColor(0x80, 0x80, 0x80);
            mark = QColor(0x40, 0x40, 0x40);
            break;
        case CheckPicture::Input:
            fill = QColor(0xFF, 0xFF, 0xFF);
            border = QColor(0x30, 0x30, 0x30);
            mark = QColor(0x00, 0x80, 0x00);
            break;
        case CheckPicture::Change:
            fill = QColor(0xFF, 0xFF, 0xC0);  // the changed colour of the fields
            border = QColor(0x30, 0x30, 0x30);
            mark = QColor(0x00, 0x00, 0xC0);
            break;
    }
    // Larger pictures, from 20 pixels up, get a wider margin and, below, a thicker tick.
    const qreal m = g >= 20 ? 3 : 1.5;
    for (int k = 0; k < 2; ++k) {
        const QRectF box(k * g + m, m, g - 2 * m, g - 2 * m);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        // The half-pixel inset puts the 1-pixel border on pixel centres, so it is drawn sharp.
        p.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        if (k == 1) {
            QPainterPath tick;
            tick.moveTo(box.left() + box.width() * 0.2, box.top() + box.height() * 0.52);
            tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.75);
            tick.lineTo(box.left() + box.width() * 0.8, box.top() + box.height() * 0.25);
            p.setPen(QPen(mark, g >= 20 ? 2.6 : 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        }
    }
    return strip;
}

GlyphCheckBox::GlyphCheckBox(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
}

// The strip's height gives g and its width is taken to be 2g; a null strip gives null pictures.
void GlyphCheckBox::SetPictures(const QPixmap& strip) {
    const int g = strip.height();
    m_Unchecked = strip.copy(0, 0, g, g);
    m_Checked = strip.copy(g, 0, g, g);
    updateGeometry();
    update();
}

QSize GlyphCheckBox::sizeHint() const {
    // Without pictures the size assumes a 16-pixel picture.
    const int g = m_Checked.isNull() ? 16 : m_Checked.height();
    int w = g + 4;
    if (!text().isEmpty()) w += fontMetrics().horizontalAdvance(text()) + 6;
    return {w, qMax(g, fontMetrics().height()) + 2};
}

void GlyphCheckBox::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    const QPixmap& pm = isChecked() ? m_Checked : m_Unchecked;
    // The picture is centred vertically, and the focus frame is placed around it, not around the
    // text.
    const int y = (height() - pm.height()) / 2;
    p.drawPixmap(2, y, pm);
    if (!text().isEmpty()) {
        const QRect tr(pm.width() + 6, 0, width() - pm.width() - 6, height());
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                 QPalette::WindowText));
        p.drawText(tr, Qt::AlignLeft | Qt::AlignVCenter, text());
    }
    if (hasFocus()) {
        QStyleOptionFocusRect o;
        o.initFrom(this);
        o.rect = QRect(1, y - 1, pm.width() + 2, pm.height() + 2);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, o);
    }
}

void GlyphCheckBox::mousePressEvent(QMouseEvent* e) {
    if (m_bReadOnly) {
        // Accepting the event keeps it from going on to the parent widget.
        e->accept();
        return;
    }
    QAbstractButton::mousePressEvent(e);
}

void GlyphCheckBox::mouseReleaseEvent(QMouseEvent* e) {
    if (m_bReadOnly) {
        e->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(e);
}

void GlyphCheckBox::keyPressEvent(QKeyEvent* e) {
    // Only Space is swallowed; other keys, such as Tab, still reach the button so focus can move.
    if (m_bReadOnly && e->key() == Qt::Key_Space) {
        e->accept();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

}  // namespace vq
