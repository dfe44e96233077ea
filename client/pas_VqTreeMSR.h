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
#include "TextIndex.h"
#include "dab_W260_MSR.h"
#include "pas_W260_Geschwister.h"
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
// the parent's MSR_MST_IX; a sibling group holds all its rules in the order of their running
// numbers, rules of one number by MSR_ID (TW260Geschwister), so that a gap or a double left by
// a change cut off half-way, another program or older data hides no rule. The tree-state file
// (marked node first, then the expanded nodes) is read once.
//
// The visibility filter hides plant elements (level 5) only, each by its own code and the codes
// of its level-4 and level-3 ancestors: a hidden element never takes its parent, the parent's
// siblings or anything else out of the tree. An element that ImmerZeigen names stays in the
// tree although hidden (Ausgeblendet tells so).
//
// Execute reports the query's error text; nothing throws.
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
    // The first rule, in walk order, whose sorted node id is sKey (numbers beyond three digits
    // written "*" share an id); nullptr when there is none. Reads every rule: not for loops.
    const TVQRecord_TABLE_MSR_MasterRegeln* RuleByKey(const std::string& sKey) const;
    // The first rule of the group (iEbene, iVg) with running number iLfd (the lowest MSR_ID
    // when the number repeats); nullptr when there is none.
    const TVQRecord_TABLE_MSR_MasterRegeln* RuleAt(int iEbene, int iVg, int iLfd) const;
    // The rules of level iEbene below the parent code iVg in walk order: all of them, whatever
    // their running numbers.
    std::vector<const TVQRecord_TABLE_MSR_MasterRegeln*> Geschwister(int iEbene, int iVg) const;
    // The tree-state file of this tree: the input file with extension "im1" or "ip1". It is
    // read and written only as a regular file of at most kMaxTreeStateBytes; one that is there
    // but cannot be read is left as it is.
    std::string TreeStateFile() const;
    static constexpr long long kMaxTreeStateBytes = 16LL * 1024 * 1024;
    // Writes the tree-state file: line 1 MarkedNode, then the nodes bIsOpen accepts, each
    // node's children before the node (a node's children are the nodes after it whose code
    // continues its code). Returns the error text; nothing is written without a file name.
    std::string WriteTreeState(const std::function<bool(const TNodeInfo&)>& bIsOpen) const;
    // The rule of MSR_ID iId in the group (iEbene, iVg), for a change in memory that follows a
    // change in the database (a move, saved cost types); nullptr when there is none.
    TVQRecord_TABLE_MSR_MasterRegeln* RuleForChange(int iEbene, int iVg, int iId);
    // Orders every rule anew into its group (after running numbers were changed in memory).
    // The nodes stay as they are.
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

    // The parts of a node's dotted code, one per level: every part between the dots, at most
    // 20; none for an empty code. The tree writes each rule's number whole, 0 too: a rule of
    // code 0 is a level of its own (1.0.3 is 3 below the rule 0 below 1).
    static std::vector<std::string> codeParts(const std::string& sCode);

private:
    void BuildNodes(int iEbene, int iVg);
    void ordneRegeln();
    friend class TNodeInfo;

    bool m_bProjektStruktur = false;
    // The walk's codes per level: the decimal text (CodeArray), the number, and the dotted code
    // of the rule last visited on that level.
    std::array<std::string, 21> CodeArray;
    std::array<int, 21> m_Codes{};
    std::array<std::string, 21> m_Dotted;
    // SLDaten: the rules in load order (they never move), and their sibling groups.
    BlockStore<TVQRecord_TABLE_MSR_MasterRegeln> m_Rules;
    TW260Geschwister m_Geschwister;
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
