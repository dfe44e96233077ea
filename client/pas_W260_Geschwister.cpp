/*
 * Builds the walk order of the master rules' sibling groups. Hinzufuegen records each rule's
 * level, parent code, running number, MSR_ID and position. Ordnen sorts these records once, keeps
 * only the positions in m_Order and cuts them into one range per (level, parent), found through a
 * packed 64-bit key. Gruppe and Alle then hand out views into m_Order, so the calls must run
 * Clear, Hinzufuegen for each rule, then Ordnen, and a view is stale after the next Clear or
 * Ordnen.
 */
#include "pas_W260_Geschwister.h"

#include <algorithm>
#include <tuple>

namespace vq {

// Level in the high 32 bits, the parent's bits in the low 32. The cast through uint32 keeps a
// negative parent from sign-extending into the level half: level 5, parent 12 gives
// 0x000000050000000C.
std::int64_t TW260Geschwister::GruppenKey(int iEbene, int iParent) {
    // Both numbers whole: every level and parent code names a group of its own.
    return static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(iEbene)) << 32) |
        static_cast<std::uint32_t>(iParent));
}

void TW260Geschwister::Clear() {
    m_Eintraege.clear();
    m_Order.clear();
    m_Index.clear();
    m_Gruppen.clear();
}

void TW260Geschwister::Hinzufuegen(const Regel& oRegel) {
    m_Eintraege.push_back(Eintrag{oRegel.MSR_Ebene(), oRegel.MSR_MST_IX_Parent(), oRegel.MSR_Lfd(),
                                  oRegel.MSR_ID(), static_cast<int>(m_Eintraege.size())});
}

void TW260Geschwister::Ordnen() {
    // The entries are needed for sorting only.
    std::vector<Eintrag> alle;
    alle.swap(m_Eintraege);
    const auto vor = [](const Eintrag& a, const Eintrag& b) {
        // The position comes last, so two rules that agree on level, parent, running number and ID
        // keep their handover order.
        return std::tie(a.iEbene, a.iParent, a.iLfd, a.iId, a.iPos) <
               std::tie(b.iEbene, b.iParent, b.iLfd, b.iId, b.iPos);
    };
    // The rules come from the database mostly in this order already.
    if (!std::is_sorted(alle.begin(), alle.end(), vor)) std::sort(alle.begin(), alle.end(), vor);
    m_Index.clear();
    m_Gruppen.clear();
    m_Order.resize(alle.size());
    for (std::size_t i = 0; i < alle.size(); ++i) {
        const Eintrag& e = alle[i];
        m_Order[i] = e.iPos;
        // A group starts wherever level or parent differs from the entry before; this holds only
        // because the sort put level and parent first.
        if (i == 0 || e.iEbene != alle[i - 1].iEbene || e.iParent != alle[i - 1].iParent) {
            m_Index.add(GruppenKey(e.iEbene, e.iParent), static_cast<int>(m_Gruppen.size()));
            m_Gruppen.push_back(Bereich{static_cast<int>(i), 0});
        }
        // The group begun at i == 0 guarantees back() exists.
        ++m_Gruppen.back().iAnzahl;
    }
}

std::span<const int> TW260Geschwister::Gruppe(int iEbene, int iParent) const {
    const int g = m_Index.find(GruppenKey(iEbene, iParent));
    if (g < 0) return {};
    const Bereich& b = m_Gruppen[static_cast<std::size_t>(g)];
    return std::span<const int>(m_Order).subspan(static_cast<std::size_t>(b.iStart),
                                                 static_cast<std::size_t>(b.iAnzahl));
}

}  // namespace vq
