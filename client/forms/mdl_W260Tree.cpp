/*
 * Presents the nodes of a TW260 as a one-column item model without copying them. build walks the
 * node list once and records, for each node position, its parent position, its row and a
 * contiguous range of child positions in m_Children, plus the top-level positions in m_Top. Every
 * index carries its node's position as internal id, so index, parent, rowCount and data answer by
 * array lookups. The arrays are valid only for the tree they were built from, so SetTree rebuilds
 * them inside a model reset, while colour and decoration changes only repaint through
 * AllNodesChanged.
 */
#include "mdl_W260Tree.h"

#include <QColor>

#include "VqmColor.h"
#include "dab_W260_MSR.h"
#include "pas_VqTreeMSR.h"

namespace vq {

namespace {
// Markers stored in m_Parent: a node no walk reached, and a node placed in m_Top.
constexpr int kNotShown = -2;
constexpr int kTopLevel = -1;

// The number of parts of a node's dotted code as TW260::codeParts counts them (every part, at
// most 20; none for an empty code), and in prefixEnd where the code without its last counted
// part ends (0 for one part).
int CodeParts(const std::string& code, int& prefixEnd) {
    prefixEnd = 0;
    if (code.empty()) return 0;
    // For "1.12.3" the dots at 1 and 4 give count 3 and prefixEnd 4, so the parent code is the
    // first four characters "1.12"; for "7" the result is 1 with prefixEnd 0.
    int count = 1;
    // The stop at 20 leaves prefixEnd at the dot after the 19th part, so a longer code is cut
    // where codeParts cuts it.
    for (std::size_t k = 0; k < code.size() && count < 20; ++k)
        if (code[k] == '.') {
            prefixEnd = static_cast<int>(k);
            ++count;
        }
    return count;
}
}  // namespace

TW260TreeModel::TW260TreeModel(QObject* parent) : QAbstractItemModel(parent) {
    // Until SetLevelColors is called every level is painted white.
    m_Colors.fill(0xFFFFFF);
}

TW260TreeModel::~TW260TreeModel() = default;

void TW260TreeModel::SetTree(TW260* oTree) {
    // The reset brackets the pointer swap and the rebuild, so attached views drop their indices
    // into the old arrays before these change.
    beginResetModel();
    m_oTree = oTree;
    build();
    endResetModel();
}

void TW260TreeModel::SetLevelColors(const std::array<int, 5>& aBgr) {
    m_Colors = aBgr;
    AllNodesChanged();
}

void TW260TreeModel::SetDecoration(TDecoration fDecoration) {
    m_fDecoration = std::move(fDecoration);
    AllNodesChanged();
}

// The rows as the structure forms fill their trees, computed once per tree in one pass over the
// node list. The tree's navigation (GetFirstChildNodeInfo, GetNextNodeInfo) looks codes up and
// scans ahead for every step; here the same answers come from two arrays: the number of parts
// of each node's code and the next node with as many parts.
void TW260TreeModel::build() {
    m_Parent.clear();
    m_Row.clear();
    m_ChildStart.clear();
    m_ChildCount.clear();
    m_Children.clear();
    m_Top.clear();
    // Without a tree or without nodes all arrays stay empty: the root has no rows and every index
    // lookup fails.
    if (!m_oTree || m_oTree->NodeCount() == 0) return;

    const int n = m_oTree->NodeCount();
    std::vector<int> parts(static_cast<size_t>(n));
    std::vector<int> prefixEnd(static_cast<size_t>(n));  // end of the code without its last part
    std::vector<int> nextSame(static_cast<size_t>(n), -1);
    for (int i = 0; i < n; ++i) {
        const TNodeInfo* node = m_oTree->NodeAt(i);
        int end = 0;
        parts[static_cast<size_t>(i)] = CodeParts(node->Code(), end);
        prefixEnd[static_cast<size_t>(i)] = end;
    }
    {
        // Walking backwards, last[c] holds the nearest later node with c parts; codes count at
        // most 20 parts, so 64 slots always suffice. E.g. part counts 1,2,2,1 give nextSame
        // 3,2,-1,-1.
        std::vector<int> last(64, -1);
        for (int i = n - 1; i >= 0; --i) {
            const auto c = static_cast<size_t>(parts[static_cast<size_t>(i)]);
            if (c < last.size()) {
                nextSame[static_cast<size_t>(i)] = last[c];
                last[c] = i;
            }
        }
    }
    const auto code = [&](int i) -> const std::string& { return m_oTree->NodeAt(i)->Code(); };
    const auto startsWith = [](const std::string& s, const std::string& p, std::size_t len) {
        // True when s continues the first len characters of p with a dot; "1.20" is not below
        // "1.2", because its character after the prefix is a digit.
        return s.size() > len && s.compare(0, len, p, 0, len) == 0 && s[len] == '.';
    };
    // GetNextNodeInfo: the next node with as many parts, when it has the same parent code.
    const auto nextSibling = [&](int i) {
        const int count = parts[static_cast<size_t>(i)];
        const int j = nextSame[static_cast<size_t>(i)];
        // A node without code has no sibling; a one-part code has no parent prefix, so the next
        // one-part node always follows it.
        if (count == 0 || j < 0) return -1;
        if (count == 1) return j;
        const auto len = static_cast<std::size_t>(prefixEnd[static_cast<size_t>(i)]);
        // Only the very next node with as many parts is tested; when it lies under another parent,
        // the chain ends there, just as GetNextNodeInfo stops at that candidate.
        return startsWith(code(j), code(i), len) ? j : -1;
    };
    // GetFirstChildNodeInfo: the next node, when its code continues this node's code.
    const auto firstChild = [&](int i) {
        if (i + 1 >= n) return -1;
        // Only the directly following node can be a first child, since BuildNodes appends each
        // rule's subtree right after the rule.
        return startsWith(code(i + 1), code(i), code(i).size()) ? i + 1 : -1;
    };

    m_Parent.assign(static_cast<size_t>(n), kNotShown);
    m_Row.assign(static_cast<size_t>(n), 0);
    m_ChildStart.assign(static_cast<size_t>(n), 0);
    m_ChildCount.assign(static_cast<size_t>(n), 0);
    m_Children.reserve(static_cast<size_t>(n));
    // place keeps the first parent a node was reached from; a second arrival leaves its parent and
    // row untouched and does not add it again, which is how a node reached twice is shown once.
    const auto place = [&](int child, int parent, std::vector<int>& into) {
        if (m_Parent[static_cast<size_t>(child)] != kNotShown) return false;
        m_Parent[static_cast<size_t>(child)] = parent;
        m_Row[static_cast<size_t>(child)] = static_cast<int>(into.size());
        into.push_back(child);
        return true;
    };
    // Starting from node 0, nextSibling only moves to later positions, so the chain always ends.
    for (int i = 0; i >= 0; i = nextSibling(i)) place(i, kTopLevel, m_Top);
    // pending is a stack filled in reverse, so nodes are expanded depth first in display order;
    // only newly placed nodes are pushed, so each shown node is expanded once.
    std::vector<int> pending(m_Top.rbegin(), m_Top.rend());
    std::vector<int> kids;
    while (!pending.empty()) {
        const int p = pending.back();
        pending.pop_back();
        // HasChildren asks the tree's rule groups, not the node list; a node failing it gets no
        // children even when the next node's code lies below it.
        if (!m_oTree->NodeAt(p)->HasChildren()) continue;
        kids.clear();
        for (int c = firstChild(p); c >= 0; c = nextSibling(c)) place(c, p, kids);
        // The children of p are appended as one block, so m_ChildStart and m_ChildCount describe a
        // contiguous range of m_Children, and their rows run from 0 to count-1.
        m_ChildStart[static_cast<size_t>(p)] = static_cast<int>(m_Children.size());
        m_ChildCount[static_cast<size_t>(p)] = static_cast<int>(kids.size());
        for (std::size_t k = 0; k < kids.size(); ++k) {
            m_Row[static_cast<size_t>(kids[k])] = static_cast<int>(k);
            m_Children.push_back(kids[k]);
        }
        pending.insert(pending.end(), kids.rbegin(), kids.rend());
    }
}

bool TW260TreeModel::ownIndex(const QModelIndex& index) const {
    // The bound check rejects internal ids beyond the arrays of the current build.
    return index.isValid() && index.model() == this && m_oTree &&
           index.internalId() < m_Parent.size();
}

int TW260TreeModel::posOf(const QModelIndex& index) const {
    return ownIndex(index) ? static_cast<int>(index.internalId()) : -1;
}

TNodeInfo* TW260TreeModel::NodeOf(const QModelIndex& index) const {
    const int pos = posOf(index);
    return pos >= 0 ? m_oTree->NodeAt(pos) : nullptr;
}

// Returns an invalid index for null, for a node whose Position does not lead back to this very
// object in the shown tree, or for a node build never placed.
QModelIndex TW260TreeModel::IndexOf(const TNodeInfo* oNode) const {
    // A node of the tree shown knows its place in it.
    if (!oNode || !m_oTree || oNode->Position() < 0 || oNode->Position() >= m_oTree->NodeCount() ||
        m_oTree->NodeAt(oNode->Position()) != oNode)
        return {};
    const auto pos = static_cast<size_t>(oNode->Position());
    if (pos >= m_Parent.size() || m_Parent[pos] == kNotShown) return {};
    return createIndex(m_Row[pos], 0, static_cast<quintptr>(pos));
}

QModelIndex TW260TreeModel::IndexOfCode(const std::string& sCode) const {
    // Without a tree the index is invalid; an unknown code gives a null node, which IndexOf also
    // turns into an invalid index.
    return m_oTree ? IndexOf(m_oTree->GetNodeInfo(sCode)) : QModelIndex();
}

void TW260TreeModel::NodeChanged(const TNodeInfo* oNode) {
    const QModelIndex index = IndexOf(oNode);
    // A node that is not shown has no index, so its change is not reported.
    if (index.isValid()) emit dataChanged(index, index);
}

void TW260TreeModel::AllNodesChanged() {
    // One range per group of siblings, every column: views and proxies learn of each row.
    const auto rows = [this](const QModelIndex& parent, int count) {
        if (count <= 0) return;
        // columnCount gives 1 for these parents, so each range covers column 0 only.
        const int last = columnCount(parent) - 1;
        emit dataChanged(index(0, 0, parent), index(count - 1, last, parent));
    };
    rows({}, static_cast<int>(m_Top.size()));
    // Leaves and unshown nodes are skipped; each parent index is rebuilt from its stored row and
    // position.
    for (std::size_t pos = 0; pos < m_ChildCount.size(); ++pos)
        if (m_ChildCount[pos] > 0 && m_Parent[pos] != kNotShown)
            rows(createIndex(m_Row[pos], 0, static_cast<quintptr>(pos)), m_ChildCount[pos]);
}

void TW260TreeModel::ForEachIndex(const std::function<bool(const QModelIndex&)>& f) const {
    std::vector<int> pending(m_Top.rbegin(), m_Top.rend());
    while (!pending.empty()) {
        const auto pos = static_cast<size_t>(pending.back());
        pending.pop_back();
        // A false result ends the whole walk, not just this subtree.
        if (!f(createIndex(m_Row[pos], 0, static_cast<quintptr>(pos)))) return;
        const int start = m_ChildStart[pos];
        // Children are pushed last to first, so the first child is popped next.
        for (int k = m_ChildCount[pos] - 1; k >= 0; --k)
            pending.push_back(m_Children[static_cast<size_t>(start + k)]);
    }
}

QModelIndex TW260TreeModel::index(int row, int column, const QModelIndex& parent) const {
    // Only column 0 exists; a negative row or a missing tree gives an invalid index.
    if (column != 0 || row < 0 || !m_oTree) return {};
    if (!parent.isValid()) {
        if (row >= static_cast<int>(m_Top.size())) return {};
        return createIndex(row, 0, static_cast<quintptr>(m_Top[static_cast<size_t>(row)]));
    }
    const int p = posOf(parent);
    // A parent of another model gives posOf -1; a row beyond the parent's child range is rejected
    // before m_Children is read.
    if (p < 0 || row >= m_ChildCount[static_cast<size_t>(p)]) return {};
    const int child = m_Children[static_cast<size_t>(m_ChildStart[static_cast<size_t>(p)] + row)];
    return createIndex(row, 0, static_cast<quintptr>(child));
}

QModelIndex TW260TreeModel::parent(const QModelIndex& child) const {
    const int pos = posOf(child);
    if (pos < 0) return {};
    const int p = m_Parent[static_cast<size_t>(pos)];
    // Top-level nodes store -1 as parent and so report the invisible root.
    if (p < 0) return {};
    return createIndex(m_Row[static_cast<size_t>(p)], 0, static_cast<quintptr>(p));
}

int TW260TreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return static_cast<int>(m_Top.size());
    // Only items in column 0 have children, matching columnCount.
    if (parent.column() != 0) return 0;
    const int p = posOf(parent);
    return p < 0 ? 0 : m_ChildCount[static_cast<size_t>(p)];
}

int TW260TreeModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() && parent.column() != 0 ? 0 : 1;
}

bool TW260TreeModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QVariant TW260TreeModel::data(const QModelIndex& index, int role) const {
    const TNodeInfo* node = NodeOf(index);
    if (!node) return {};
    // A node without a rule counts as level 0, is painted white and is shown as its code followed
    // by " : ".
    const int level = node->m_oMSR ? node->m_oMSR->MSR_Ebene() : 0;
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(node->Code() + " : " +
                                          (node->m_oMSR ? node->m_oMSR->MSR_Text() : ""));
        case Qt::BackgroundRole:
            // Levels 1 to 5 pick m_Colors[level - 1], e.g. level 3 uses the third stored colour;
            // any other level is white.
            return ColorFromBgr(level >= 1 && level <= 5 ? m_Colors[static_cast<size_t>(level - 1)]
                                                         : 0xFFFFFF);
        case Qt::DecorationRole:
            // Without a decoration callback no decoration is given.
            return m_fDecoration ? m_fDecoration(*node) : QVariant();
        case CodeRole:
            return QString::fromStdString(node->Code());
        case LevelRole:
            return level;
        default:
            return {};
    }
}

Qt::ItemFlags TW260TreeModel::flags(const QModelIndex& index) const {
    if (!ownIndex(index)) return Qt::NoItemFlags;
    const Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Leaves say so, so that expanding everything does not store them as expanded.
    return m_ChildCount[index.internalId()] == 0 ? f | Qt::ItemNeverHasChildren : f;
}

}  // namespace vq
