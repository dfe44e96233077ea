#pragma once

#include <QComboBox>
#include <QString>

class QStandardItemModel;

namespace vq {

// A combo box whose items are checked and cleared in its list instead of chosen: the list stays
// open while items are clicked (or toggled with the space bar), and the box shows the short
// names of the checked items joined by the separator, or EmptyText when none is checked.
class TCheckComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TCheckComboBox(QWidget* parent = nullptr);

    // Adds an item with its long text (in the list) and its short text (in the box).
    void AddCheckItem(const QString& sText, const QString& sShort);
    bool Checked(int index) const;
    void SetChecked(int index, bool bChecked);
    int CheckedCount() const;
    QString Delimiter() const { return m_sDelimiter; }
    void SetDelimiter(const QString& s);
    QString EmptyText() const { return m_sEmptyText; }
    void SetEmptyText(const QString& s);
    // The text the box shows.
    QString ShownText() const;
    void showPopup() override;

signals:
    void CheckedChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggle(int index);
    QStandardItemModel* m_pModel = nullptr;
    QString m_sDelimiter = QStringLiteral(",");
    QString m_sEmptyText;
    bool m_bGedrueckt = false;  // a mouse button went down in the open list
};

}  // namespace vq
