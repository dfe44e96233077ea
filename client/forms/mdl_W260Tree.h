#pragma once

#include <QAbstractItemModel>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace vq {

class TNodeInfo;
class TW260;

// The master-rule tree (TW260) as an item model for a tree view: one row per visible node,
// shown as "code : text" on the colour of the rule's level. The model holds no item per rule,
// only a few numbers per node; the view asks for the rows it paints.
//
// The rows follow the structure forms' way of filling their trees: the top-level rows are the
// first node and its next siblings (GetNextNodeInfo), the children of a node with HasChildren
// its first child (GetFirstChildNodeInfo) and that child's next siblings. A node reached twice
// is shown once; a node reached never is not shown.
//
// The model does not own the tree. SetTree must be called again (nullptr or the new tree)
// before the tree it shows is freed: it resets the model, so that no index, selection or
// expanded state of a view points into the freed tree.
class TW260TreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // Further data roles: the node's dotted code (text) and its rule's level (integer).
    enum Roles { CodeRole = Qt::UserRole + 1, LevelRole };
    // Supplies the decoration (an icon, pixmap or colour) of a node; an empty variant for none.
    using TDecoration = std::function<QVariant(const TNodeInfo& oNode)>;

    explicit TW260TreeModel(QObject* parent = nullptr);
    ~TW260TreeModel() override;

    // Shows oTree (nullptr: nothing) and resets the model.
    void SetTree(TW260* oTree);
    TW260* Tree() const { return m_oTree; }

    // Background colours of the levels 1 to 5, in the stored form 0x00BBGGRR; other levels
    // are white.
    void SetLevelColors(const std::array<int, 5>& aBgr);
    void SetDecoration(TDecoration fDecoration);

    // The node of an index (nullptr for the root or an index of another model) and back.
    TNodeInfo* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const TNodeInfo* oNode) const;
    // The index of the node with that dotted code; invalid when it has no node or is not shown.
    QModelIndex IndexOfCode(const std::string& sCode) const;

    // Tells the views that a node's text, colour or decoration changed, or every node's.
    void NodeChanged(const TNodeInfo* oNode);
    void AllNodesChanged();

    // The shown nodes in display order (each node before its children); f returns false to stop.
    void ForEachIndex(const std::function<bool(const QModelIndex&)>& f) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void build();
    // Position (in the tree's node list) of the node an index stands for; -1 for the root.
    int posOf(const QModelIndex& index) const;
    bool ownIndex(const QModelIndex& index) const;

    TW260* m_oTree = nullptr;
    std::array<int, 5> m_Colors{};
    TDecoration m_fDecoration;
    // Per node position: parent position (-1 top level, -2 not shown), row under the parent,
    // and its children as a range of m_Children.
    std::vector<int> m_Parent;
    std::vector<int> m_Row;
    std::vector<int> m_ChildStart;
    std::vector<int> m_ChildCount;
    std::vector<int> m_Children;
    std::vector<int> m_Top;
};

}  // namespace vq
