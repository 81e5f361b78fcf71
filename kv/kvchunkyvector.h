#pragma once

#include <cstddef>
#include <vector>

// Records in large chunks of fixed capacity: a record, once made, never moves for the life of
// the container, so pointers to it stay valid while the container grows. A separate vector of
// record pointers gives the records their order and index. Records are never removed one by
// one; they go, chunk by chunk, with the container or with clear().
template <typename T>
class KvChunkyVector
{
public:
    explicit KvChunkyVector(std::size_t chunkCapacity = 65536)
        : m_chunkCapacity(chunkCapacity == 0 ? 1 : chunkCapacity)
    {
    }
    virtual ~KvChunkyVector() = default;

    // Pointers into the chunks would dangle in a copy.
    KvChunkyVector(const KvChunkyVector&) = delete;
    KvChunkyVector& operator=(const KvChunkyVector&) = delete;

    // Makes one value-initialised record at the end of the last chunk (starting a new chunk
    // when the last one is full), inserts its pointer into the order at position
    // (0 <= position <= size(); size() appends) and returns it.
    T* allocate(std::size_t position)
    {
        if (m_chunks.empty() || m_fill == m_chunkCapacity) {
            m_chunks.emplace_back();
            m_chunks.back().reserve(m_chunkCapacity);
            m_fill = 0;
        }
        std::vector<T>& chunk = m_chunks.back();
        // Within the reserved storage: nothing already made moves.
        chunk.emplace_back();
        T* record = chunk.data() + m_fill;
        ++m_fill;
        if (position >= m_items.size())
            m_items.push_back(record);
        else
            m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(position), record);
        return record;
    }

    // The number of records.
    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }

    // The record at index i of the order; i must be below size().
    T* operator[](std::size_t i) const { return m_items[i]; }
    T* at(std::size_t i) const { return m_items.at(i); }

    std::size_t chunkCapacity() const { return m_chunkCapacity; }
    std::size_t chunkCount() const { return m_chunks.size(); }

    // Destroys every record and chunk; the chunk capacity stays.
    void clear()
    {
        m_items.clear();
        m_items.shrink_to_fit();
        m_chunks.clear();
        m_chunks.shrink_to_fit();
        m_fill = 0;
    }

private:
    std::size_t m_fill = 0;
    std::size_t m_chunkCapacity;
    std::vector<T*> m_items;
    std::vector<std::vector<T>> m_chunks;
};
