#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace vq {

// A hash index from integer keys to positions in a list that its user keeps: open addressing
// with linear probing in one table at most half full, so that an entry costs no allocation of
// its own and a lookup reads one or two neighbouring slots. One position per key: adding a key
// that is there already keeps the position noted first. Positions are 0 or more.
template <class Key>
class IntIndex {
    static_assert(std::is_integral_v<Key>);

public:
    // The position noted for key; -1 when there is none.
    int find(Key key) const {
        if (m_Used == 0) return -1;
        return m_Slots[slotOf(key)].pos;
    }

    // Notes pos for key unless the key is there already.
    void add(Key key, int pos) {
        if ((m_Used + 1) * 2 > m_Slots.size()) grow();
        Slot& slot = m_Slots[slotOf(key)];
        if (slot.pos >= 0) return;
        slot = Slot{key, pos};
        ++m_Used;
    }

    // Changes the position of a key that is there.
    void set(Key key, int pos) {
        if (m_Used == 0) return;
        Slot& slot = m_Slots[slotOf(key)];
        if (slot.pos >= 0) slot.pos = pos;
    }

    void erase(Key key) {
        if (m_Used == 0) return;
        const std::size_t mask = m_Slots.size() - 1;
        std::size_t gap = slotOf(key);
        if (m_Slots[gap].pos < 0) return;
        // Later slots of the same probe run move into the gap, so that no lookup stops short.
        for (std::size_t j = (gap + 1) & mask; m_Slots[j].pos >= 0; j = (j + 1) & mask) {
            const std::size_t want = home(m_Slots[j].key);
            const bool between = gap <= j ? (gap < want && want <= j) : (gap < want || want <= j);
            if (!between) {
                m_Slots[gap] = m_Slots[j];
                gap = j;
            }
        }
        m_Slots[gap] = Slot{};
        --m_Used;
    }

    void clear() {
        m_Slots.clear();
        m_Used = 0;
    }

    // Moves every position behind pos up by one (the entry at pos left the list).
    void closeGap(int pos) {
        for (Slot& slot : m_Slots)
            if (slot.pos > pos) --slot.pos;
    }

private:
    struct Slot {
        Key key = 0;
        int pos = -1;  // -1: free
    };

    std::size_t home(Key key) const {
        // Fibonacci hashing: keys that follow each other spread over the table.
        const std::uint64_t h = static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ULL;
        return static_cast<std::size_t>(h >> 32) & (m_Slots.size() - 1);
    }

    // The key's slot, or the free one where it would go.
    std::size_t slotOf(Key key) const {
        const std::size_t mask = m_Slots.size() - 1;
        std::size_t i = home(key);
        while (m_Slots[i].pos >= 0 && m_Slots[i].key != key) i = (i + 1) & mask;
        return i;
    }

    void grow() {
        std::vector<Slot> old = std::move(m_Slots);
        m_Slots.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        for (const Slot& slot : old)
            if (slot.pos >= 0) m_Slots[slotOf(slot.key)] = slot;
    }

    std::vector<Slot> m_Slots;
    std::size_t m_Used = 0;
};

}  // namespace vq
