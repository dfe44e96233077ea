#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace vq {

// A list of objects that are only ever appended and then read by position, kept in blocks of
// about 64 KB: an object never moves once it is made (pointers to it stay valid until clear),
// and a million objects take a few thousand allocations instead of a million (or the hundreds
// of thousands of small blocks of a deque), so that loading them costs the same per object
// whatever their number.
template <class T>
class BlockStore {
public:
    static constexpr std::size_t kPerBlock = sizeof(T) >= 65536 ? 1 : 65536 / sizeof(T);

    BlockStore() = default;
    ~BlockStore() { clear(); }
    BlockStore(const BlockStore&) = delete;
    BlockStore& operator=(const BlockStore&) = delete;

    template <class... Args>
    T& emplace_back(Args&&... args) {
        if (m_Size == m_Blocks.size() * kPerBlock)
            m_Blocks.push_back(allocator().allocate(kPerBlock));
        T* at = m_Blocks[m_Size / kPerBlock] + m_Size % kPerBlock;
        ::new (static_cast<void*>(at)) T(std::forward<Args>(args)...);
        ++m_Size;
        return *at;
    }

    T& operator[](std::size_t i) { return m_Blocks[i / kPerBlock][i % kPerBlock]; }
    const T& operator[](std::size_t i) const { return m_Blocks[i / kPerBlock][i % kPerBlock]; }
    std::size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }

    // Frees every object (in the order they were made) and every block.
    void clear() {
        for (std::size_t i = 0; i < m_Size; ++i) (*this)[i].~T();
        for (T* block : m_Blocks) allocator().deallocate(block, kPerBlock);
        m_Blocks.clear();
        m_Size = 0;
    }

    // Reading the objects in order.
    template <class Store, class Value>
    class Iter {
    public:
        Iter(Store* s, std::size_t i) : m_S(s), m_I(i) {}
        Value& operator*() const { return (*m_S)[m_I]; }
        Value* operator->() const { return &(*m_S)[m_I]; }
        Iter& operator++() {
            ++m_I;
            return *this;
        }
        bool operator!=(const Iter& o) const { return m_I != o.m_I; }
        bool operator==(const Iter& o) const { return m_I == o.m_I; }

    private:
        Store* m_S;
        std::size_t m_I;
    };
    using iterator = Iter<BlockStore, T>;
    using const_iterator = Iter<const BlockStore, const T>;
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, m_Size}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_Size}; }

private:
    static std::allocator<T> allocator() { return {}; }

    std::vector<T*> m_Blocks;
    std::size_t m_Size = 0;
};

}  // namespace vq
