#pragma once

#include <QGroupBox>
#include <QStringList>
#include <functional>

class QButtonGroup;
class QVBoxLayout;

namespace vq {

// A framed group of radio buttons, one per item, at most one selected (ItemIndex, -1 for
// none). Placed on a form under a name "vqm_RBN_<column>" it is a plain radio group: the field
// manager's UPDATE always writes its ItemIndex + 1 into that column, and name binding pushes
// and pulls it. The code-list radio field uses one as its inner editor (not registered then).
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget* parent = nullptr, bool bRegister = true);

    QStringList Items() const { return m_Items; }
    void SetItems(const QStringList& items);
    int ItemIndex() const;
    // Selects item i; an index outside the items selects none.
    void SetItemIndex(int i);
    QString Caption() const { return title(); }
    void SetCaption(const QString& s) { setTitle(s); }

    // Raised when the user selects an item.
    std::function<void()> OnClick;

private:
    QStringList m_Items;
    QButtonGroup* m_Group = nullptr;
    QVBoxLayout* m_Layout = nullptr;
};

}  // namespace vq
