#pragma once

#include <QEvent>
#include <QObject>
#include <QSplitter>

namespace vq {

// Keeps the first pane of a splitter (the tree of a structure form) at the width the planner
// left it: the other pane takes every change of the splitter's own width, and a width set
// while the form is not laid out yet (the splitter still narrower) is set again once it is.
// Breite answers the pane's width as it is to be stored.
class TSplitterBreite : public QObject {
public:
    explicit TSplitterBreite(QSplitter* splitter) : QObject(splitter), m_pSplitter(splitter) {
        splitter->setStretchFactor(0, 0);
        splitter->setStretchFactor(1, 1);
        splitter->installEventFilter(this);
        // A width the planner chose by hand is the one that stays.
        connect(splitter, &QSplitter::splitterMoved, this, [this] { m_iOffen = 0; });
    }

    // Gives the first pane the width (nothing for 0 or less).
    void Setzen(int iBreite) {
        m_iOffen = iBreite > 0 ? iBreite : 0;
        Anwenden();
    }
    int Breite() const {
        if (m_iOffen > 0) return m_iOffen;
        const QList<int> sizes = m_pSplitter->sizes();
        return sizes.isEmpty() ? 0 : sizes.front();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_pSplitter && event->type() == QEvent::Resize) Anwenden();
        return QObject::eventFilter(watched, event);
    }

private:
    void Anwenden() {
        if (m_iOffen <= 0) return;
        const int gesamt = m_pSplitter->width() - m_pSplitter->handleWidth();
        if (gesamt <= m_iOffen) return;  // not laid out yet: the next resize sets it
        m_pSplitter->setSizes({m_iOffen, gesamt - m_iOffen});
        m_iOffen = 0;
    }

    QSplitter* m_pSplitter;
    int m_iOffen = 0;  // the width still to be set
};

}  // namespace vq
