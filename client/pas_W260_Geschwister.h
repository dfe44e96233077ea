#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "IntIndex.h"
#include "dab_W260_MSR.h"

namespace vq {

// The sibling groups of the master rules: the rules of one level below one parent code
// (MSR_MST_IX_Parent). A group holds every one of its rules, in the order of their running
// numbers (MSR_Lfd) and, where a number repeats, of their MSR_ID. Running numbers are stored by
// every program that writes the catalogue and are not always 1, 2, 3 …: a change cut off
// half-way on a table without transactions leaves a gap or a double, older data may start at 0.
// None of that takes a rule out of a walk; where the numbers do run 1, 2, 3 … the order is
// theirs. Parent codes and running numbers count in full, whatever their width.
//
// The caller keeps the rules at positions 0, 1, 2 … in any order, hands each over once with
// Hinzufuegen (in position order) and then calls Ordnen; a group is then one range of
// positions. To order anew (after running numbers changed), Clear and hand all rules over
// again. Nothing throws.
class TW260Geschwister {
public:
    using Regel = TVQRecord_TABLE_MSR_MasterRegeln;

    // Forgets all rules and groups.
    void Clear();
    // The rule at the next position (0 for the first call after Clear).
    void Hinzufuegen(const Regel& oRegel);
    // Sorts the rules handed over since Clear into their groups.
    void Ordnen();

    // The positions of the rules of the group (level, parent code) in walk order; empty when
    // the group has no rule.
    std::span<const int> Gruppe(int iEbene, int iParent) const;
    // The positions of all rules by level, parent code, running number and MSR_ID: the groups
    // one after the other.
    std::span<const int> Alle() const { return m_Order; }

private:
    struct Eintrag {
        int iEbene, iParent, iLfd, iId, iPos;
    };
    static std::int64_t GruppenKey(int iEbene, int iParent);

    std::vector<Eintrag> m_Eintraege;  // until Ordnen
    std::vector<int> m_Order;
    // Group key -> number of the group; per group its first place in m_Order and its size.
    IntIndex<std::int64_t> m_Index;
    struct Bereich {
        int iStart, iAnzahl;
    };
    std::vector<Bereich> m_Gruppen;
};

}  // namespace vq
