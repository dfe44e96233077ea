#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

namespace vq {

// An index from integer keys to positions in a list that its user keeps, one position per key:
// adding a key that is there already keeps the position noted first. Positions are 0 or more.
//
// While keys of up to 32 bits fill at least half of the range between the smallest and the
// largest (ids counted from 1, as tables give them), the position of each key sits in an array
// at the key's offset in that range. Other keys go to a hash table: open addressing with linear
// probing, at most half full. Either way an entry costs no allocation of its own.
template <class Key>
class IntIndex {
    static_assert(std::is_integral_v<Key>);

public:
    // The position noted for key; -1 when there is none.
    int find(Key key) const {
        if (m_Used == 0) return -1;
        if (m_Dense) {
            const int* at = denseAt(key);
            return at ? *at : -1;
        }
        return m_Slots[slotOf(key)].pos;
    }

    // Notes pos for key unless the key is there already.
    void add(Key key, int pos) {
        if (m_Dense && makeRoom(key)) {
            int& at = m_Pos[static_cast<std::size_t>(offset(key))];
            if (at >= 0) return;
            at = pos;
            ++m_Used;
            return;
        }
        if ((m_Used + 1) * 2 > m_Slots.size()) grow();
        Slot& slot = m_Slots[slotOf(key)];
        if (slot.pos >= 0) return;
        slot = Slot{key, pos};
        ++m_Used;
    }

    // Changes the position of a key that is there.
    void set(Key key, int pos) {
        if (m_Used == 0) return;
        if (m_Dense) {
            if (int* at = denseAt(key); at && *at >= 0) *at = pos;
            return;
        }
        Slot& slot = m_Slots[slotOf(key)];
        if (slot.pos >= 0) slot.pos = pos;
    }

    void erase(Key key) {
        if (m_Used == 0) return;
        if (m_Dense) {
            if (int* at = denseAt(key); at && *at >= 0) {
                *at = -1;
                --m_Used;
            }
            return;
        }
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
        m_Pos.clear();
        m_Dense = kMayBeDense;
        m_Used = 0;
    }

    // Moves every position behind pos up by one (the entry at pos left the list).
    void closeGap(int pos) {
        for (int& at : m_Pos)
            if (at > pos) --at;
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

    // The key's offset in the dense range (wide enough for any two keys).
    std::int64_t offset(Key key) const {
        return static_cast<std::int64_t>(key) - static_cast<std::int64_t>(m_Lo);
    }

    int* denseAt(Key key) {
        const std::int64_t o = offset(key);
        return o >= 0 && o < static_cast<std::int64_t>(m_Pos.size())
                   ? &m_Pos[static_cast<std::size_t>(o)]
                   : nullptr;
    }
    const int* denseAt(Key key) const { return const_cast<IntIndex*>(this)->denseAt(key); }

    // Widens the dense range to hold key; false (and the positions moved to the hash table)
    // when the range would be less than half full.
    bool makeRoom(Key key) {
        if (m_Pos.empty()) {
            m_Lo = key;
            m_Pos.reserve(16);
            m_Pos.push_back(-1);
            return true;
        }
        const std::int64_t o = offset(key);
        if (o >= 0 && o < static_cast<std::int64_t>(m_Pos.size())) return true;
        const std::int64_t size = static_cast<std::int64_t>(m_Pos.size());
        // Widening downwards moves the array: it takes room for as many keys again below, so
        // that keys that come in falling order do not move it each time.
        std::int64_t lead = 0;
        if (o < 0) {
            const std::int64_t room =
                static_cast<std::int64_t>(m_Lo) - std::numeric_limits<Key>::min();
            lead = std::min(std::max(-o, size), room);
        }
        const std::int64_t wanted = o < 0 ? size + lead : o + 1;
        if (wanted > 2 * static_cast<std::int64_t>(m_Used + 1) + 64) {
            toHash();
            return false;
        }
        if (o < 0) {
            m_Pos.insert(m_Pos.begin(), static_cast<std::size_t>(lead), -1);
            m_Lo = static_cast<Key>(static_cast<std::int64_t>(m_Lo) - lead);
        } else {
            m_Pos.resize(static_cast<std::size_t>(wanted), -1);
        }
        return true;
    }

    void toHash() {
        std::vector<int> pos = std::move(m_Pos);
        m_Pos.clear();
        m_Dense = false;
        m_Slots.assign(16, Slot{});
        while (m_Used * 2 > m_Slots.size()) m_Slots.resize(m_Slots.size() * 2);
        for (std::size_t i = 0; i < pos.size(); ++i)
            if (pos[i] >= 0) {
                const Key key = static_cast<Key>(static_cast<std::int64_t>(m_Lo) +
                                                 static_cast<std::int64_t>(i));
                m_Slots[slotOf(key)] = Slot{key, pos[i]};
            }
    }

    void grow() {
        std::vector<Slot> old = std::move(m_Slots);
        m_Slots.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        for (const Slot& slot : old)
            if (slot.pos >= 0) m_Slots[slotOf(slot.key)] = slot;
    }

    // Offsets of keys narrower than 64 bits always fit into 64 bits.
    static constexpr bool kMayBeDense = sizeof(Key) < sizeof(std::int64_t);

    bool m_Dense = kMayBeDense;
    Key m_Lo = 0;               // dense: the key of m_Pos[0]
    std::vector<int> m_Pos;     // dense: the position per key offset, -1 for none
    std::vector<Slot> m_Slots;  // hashed
    std::size_t m_Used = 0;
};

}  // namespace vq
