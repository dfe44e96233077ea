#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vq {

// An index from text keys to positions in a list that its user keeps, one position per key:
// adding a key that is there already keeps the position noted first. The texts stay in the
// list; the index holds a part of each key's hash and its position, and asks the user for the
// key at a position (keyAt) to tell keys of the same hash apart. Open addressing with linear
// probing, at most half full: an entry costs no allocation of its own, so that a million keys
// take two arrays, not a million nodes.
template <class KeyAt>
class TextIndex {
public:
    explicit TextIndex(KeyAt keyAt) : m_KeyAt(std::move(keyAt)) {}

    // The position noted for key; -1 when there is none.
    int find(std::string_view key) const {
        if (m_Used == 0) return -1;
        return m_Slots[slotOf(key, hashOf(key))].pos;
    }

    // Notes pos for key unless the key is there already.
    void add(std::string_view key, int pos) {
        if ((m_Used + 1) * 2 > m_Slots.size()) grow((m_Used + 1) * 2);
        const std::size_t h = hashOf(key);
        Slot& slot = m_Slots[slotOf(key, h)];
        if (slot.pos >= 0) return;
        slot = Slot{static_cast<std::uint32_t>(h), pos};
        ++m_Used;
    }

    // Makes room for n keys at once.
    void reserve(std::size_t n) {
        if (n * 2 > m_Slots.size()) grow(n * 2);
    }

    void clear() {
        m_Slots.clear();
        m_Used = 0;
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        int pos = -1;  // -1: free
    };

    static std::size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

    // The key's slot, or the free one where it would go.
    std::size_t slotOf(std::string_view key, std::size_t h) const {
        const std::size_t mask = m_Slots.size() - 1;
        const auto fragment = static_cast<std::uint32_t>(h);
        std::size_t i = (h >> 7) & mask;
        while (m_Slots[i].pos >= 0 &&
               (m_Slots[i].hash != fragment || m_KeyAt(m_Slots[i].pos) != key))
            i = (i + 1) & mask;
        return i;
    }

    // At least `wanted` slots, a power of two; the keys are filed anew.
    void grow(std::size_t wanted) {
        std::size_t size = m_Slots.empty() ? 16 : m_Slots.size();
        while (size < wanted) size *= 2;
        std::vector<Slot> old = std::move(m_Slots);
        m_Slots.assign(size, Slot{});
        const std::size_t mask = size - 1;
        for (const Slot& slot : old) {
            if (slot.pos < 0) continue;
            // The slot keeps only part of the hash: the home comes from the key again.
            std::size_t i = (hashOf(m_KeyAt(slot.pos)) >> 7) & mask;
            while (m_Slots[i].pos >= 0) i = (i + 1) & mask;
            m_Slots[i] = slot;
        }
    }

    KeyAt m_KeyAt;
    std::vector<Slot> m_Slots;
    std::size_t m_Used = 0;
};

}  // namespace vq
