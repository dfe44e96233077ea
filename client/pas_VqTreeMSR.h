#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "BlockStore.h"
#include "DateTime.h"
#include "IntIndex.h"
#include "TextIndex.h"
#include "dab_W260_MSR.h"
#include "pas_XList.h"

namespace vq {

class TSQX;
class TW260;
class TW260Filter;

// One visible rule of the master-rule tree, named by its dotted code (3.12.4).
class TNodeInfo {
public:
    TNodeInfo() = default;

    int NrIcon() const { return m_iNrIcon; }
    void SetNrIcon(int v) { m_iNrIcon = v; }
    const std::string& Code() const { return m_sCode; }
    int PSR_ID() const { return m_iPSR_ID; }
    void SetPSR_ID(int v) { m_iPSR_ID = v; }

    // True when the rule has a first child, visible or not.
    bool HasChildren() const;
    // MSR_Text of the ancestor on level iEbene (the node itself on its own level); "" when none.
    std::string TextProEbene(int iEbene) const;
    // MSR_IX_Kostenart (1) or MSR_IX_Kostenart2 (2) of that ancestor; 0 otherwise.
    int KostenartProEbene(int iEbene, int iKostenart) const;

    TW260* m_oW260 = nullptr;
    const TVQRecord_TABLE_MSR_MasterRegeln* m_oMSR = nullptr;  // held by the tree
    bool Expanded = false;
    bool Marked = false;
    // The node's place in its tree's display order (TW260::NodeAt).
    int Position() const { return m_iPosition; }
    // A plant element that the visibility filter hides, in the tree all the same because
    // TW260::ImmerZeigen keeps it (a project row on it).
    bool Ausgeblendet() const { return m_bAusgeblendet; }

private:
    friend class TW260;
    const TNodeInfo* ancestor(int iEbene) const;

    int m_iNrIcon = 0;
    std::string m_sCode;
    int m_iPSR_ID = 0;
    int m_iPosition = 0;
    bool m_bAusgeblendet = false;
};

// The master rules of structure 1 in memory and the visible tree nodes derived from them in
// display order (a rule, its whole subtree, then its next sibling). Children are found through
// the parent's MSR_MST_IX and a sibling group is read from running number 1 upwards until the
// first gap. The tree-state file (marked node first, then the expanded nodes) is read once.
//
// The visibility filter hides plant elements (level 5) only, each by its own code and the codes
// of its level-4 and level-3 ancestors: a hidden element never takes its parent, the parent's
// siblings or anything else out of the tree. An element that ImmerZeigen names stays in the
// tree although hidden (Ausgeblendet tells so).
//
// Keys of rules hold three digits per number; larger numbers become "*" and share a key, so
// only the first such rule is found. Execute reports the query's error text; nothing throws.
class TW260 {
public:
    TW260();  // CreateEx
    ~TW260();
    TW260(const TW260&) = delete;
    TW260& operator=(const TW260&) = delete;

    bool ProjektStruktur() const { return m_bProjektStruktur; }
    void SetProjektStruktur(bool b) { m_bProjektStruktur = b; }

    std::string Execute();
    TNodeInfo* GetNodeInfo(const std::string& sCode) const;
    TNodeInfo* GetParentNodeInfo(const TNodeInfo* p_oNodeInfo) const;
    TNodeInfo* GetFirstChildNodeInfo(const TNodeInfo* p_oNodeInfo) const;
    TNodeInfo* GetNextNodeInfo(const TNodeInfo* p_oNodeInfo) const;
    TNodeInfo* GetSuchTrefferByLfdNr(int) const { return nullptr; }
    static std::string SortedNodeId(int iEbene, int iVg, int iLfd);
    int CountSuchTreffer() const { return XLSuchTreffer->Count(); }

    // The visible nodes in display order.
    int NodeCount() const { return static_cast<int>(m_Nodes.size()); }
    TNodeInfo* NodeAt(int i) const { return &m_Nodes[static_cast<std::size_t>(i)]; }
    // The rule stored under a sorted node id (the first one when several share it).
    const TVQRecord_TABLE_MSR_MasterRegeln* RuleByKey(const std::string& sKey) const;
    // The rule stored under SortedNodeId(iEbene, iVg, iLfd), found without the text key.
    const TVQRecord_TABLE_MSR_MasterRegeln* RuleAt(int iEbene, int iVg, int iLfd) const;
    // The tree-state file of this tree: the input file with extension "im1" or "ip1". It is
    // read and written only as a regular file of at most kMaxTreeStateBytes; one that is there
    // but cannot be read is left as it is.
    std::string TreeStateFile() const;
    static constexpr long long kMaxTreeStateBytes = 16LL * 1024 * 1024;
    // Writes the tree-state file: line 1 MarkedNode, then the nodes bIsOpen accepts, each
    // node's children before the node (a node's children are the nodes after it whose code
    // continues its code). Returns the error text; nothing is written without a file name.
    std::string WriteTreeState(const std::function<bool(const TNodeInfo&)>& bIsOpen) const;
    // The rule under SortedNodeId(iEbene, iVg, iLfd) for a change in memory that follows a
    // change in the database (a move, saved cost types); nullptr when there is none.
    TVQRecord_TABLE_MSR_MasterRegeln* RuleAtForChange(int iEbene, int iVg, int iLfd);
    // Files every rule anew under the key of its level, parent code and running number, in load
    // order (after running numbers were changed in memory). The nodes stay as they are.
    void RekeyRules();

    TSQX* SQX = nullptr;
    TDateTime PrintDate = 0;
    std::vector<std::string> SLExpanded;
    std::string MarkedNode;
    int MaxEbene = 0;
    int StrukturNr = 0;
    int LfdZeile = 0;
    std::unique_ptr<TXList> XLSuchTreffer;
    TW260Filter* m_oW260Filter = nullptr;
    // Set before Execute where hidden elements must stay in reach: true for the dotted code of
    // a plant element that the tree shows although the filter hides it.
    std::function<bool(const std::string& sCode)> ImmerZeigen;

    // The parts of a dotted code: at most 20, ending before the first empty, non-numeric or 0.
    static std::vector<std::string> codeParts(const std::string& sCode);

private:
    void BuildNodes(int iEbene, int iVg);
    friend class TNodeInfo;

    bool m_bProjektStruktur = false;
    // The walk's codes per level: the decimal text (CodeArray), the number, and the dotted code
    // of the rule last visited on that level.
    std::array<std::string, 21> CodeArray;
    std::array<int, 21> m_Codes{};
    std::array<std::string, 21> m_Dotted;
    // SLDaten: the rules in load order (they never move), and the position of the first rule
    // of each key. A key is held as its three numbers, which are equal exactly when the texts
    // are: the level and the parent code name a sibling group (m_GroupIndex), and the group
    // holds the position per running number. Rules come sorted by these numbers, so that
    // filing and looking them up stays within a few places of memory however many there are.
    BlockStore<TVQRecord_TABLE_MSR_MasterRegeln> m_Rules;
    IntIndex<std::int64_t> m_GroupIndex;
    std::vector<std::vector<int>> m_Groups;
    // Files the rule at pos under its key (the first rule of a key stays).
    void fileRule(std::size_t pos);
    // SLZubehoer: the visible nodes in display order (they never move; the const lookups hand
    // them out for the forms to change their state), and the position of each code, keyed by
    // the node's own code text.
    mutable BlockStore<TNodeInfo> m_Nodes;
    struct NodeCode {
        const BlockStore<TNodeInfo>* nodes;
        std::string_view operator()(int pos) const {
            return (*nodes)[static_cast<std::size_t>(pos)].Code();
        }
    };
    TextIndex<NodeCode> m_NodeIndex{NodeCode{&m_Nodes}};
    std::unordered_set<std::string> m_Expanded;
};

}  // namespace vq
