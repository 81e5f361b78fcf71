#pragma once

#include <bit>
#include <cstddef>
#include <stdexcept>
#include <vector>

// Records in large chunks of fixed capacity: a record, once made, never moves for the life of
// the container, so pointers to it stay valid while the container grows. The records' order
// (their index) is their creation order until a record is made somewhere other than at the
// end; from then on a separate vector of record pointers gives the order. Records are never
// removed one by one; they go, chunk by chunk, with the container or with clear().
template <typename T>
class KvChunkyVector
{
public:
    explicit KvChunkyVector(std::size_t chunkCapacity = 65536)
        : m_chunkCapacity(chunkCapacity == 0 ? 1 : chunkCapacity)
        , m_shift(std::has_single_bit(m_chunkCapacity) ? std::countr_zero(m_chunkCapacity) : -1)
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
        ++m_size;
        if (m_inCreationOrder && position + 1 < m_size) {
            // The first record out of creation order: from now on the order needs pointers.
            m_items.reserve(m_size);
            for (std::size_t i = 0; i + 1 < m_size; ++i)
                m_items.push_back(inOrder(i));
            m_inCreationOrder = false;
        }
        if (m_inCreationOrder)
            return record;
        if (position >= m_items.size())
            m_items.push_back(record);
        else
            m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(position), record);
        return record;
    }

    // Room for this many records in the bookkeeping (not the records themselves: chunks are
    // made as they fill).
    void reserve(std::size_t records)
    {
        m_chunks.reserve((records + m_chunkCapacity - 1) / m_chunkCapacity);
        if (!m_inCreationOrder)
            m_items.reserve(records);
    }

    // The number of records.
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    // The record at index i of the order; i must be below size().
    T* operator[](std::size_t i) const { return m_inCreationOrder ? inOrder(i) : m_items[i]; }
    // The same, throwing std::out_of_range for an index not below size().
    T* at(std::size_t i) const
    {
        if (i >= m_size)
            throw std::out_of_range("KvChunkyVector::at");
        return (*this)[i];
    }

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
        m_size = 0;
        m_inCreationOrder = true;
    }

private:
    // The i-th record made. A chunk capacity that is a power of two (the usual case) spares
    // the division on every access. Records are handed out for writing from a const container
    // as the pointer order hands them out: the container's constness is not the records'.
    T* inOrder(std::size_t i) const
    {
        const T* chunk =
            m_shift >= 0 ? m_chunks[i >> m_shift].data() : m_chunks[i / m_chunkCapacity].data();
        const std::size_t offset = m_shift >= 0 ? (i & (m_chunkCapacity - 1)) : i % m_chunkCapacity;
        return const_cast<T*>(chunk + offset);
    }

    std::size_t m_fill = 0;
    std::size_t m_chunkCapacity;
    int m_shift; // log2 of the chunk capacity, -1 when it is not a power of two
    std::size_t m_size = 0;
    // While every record was appended, the order is the creation order and needs no pointer
    // per record: a large store saves 8 bytes a record.
    bool m_inCreationOrder = true;
    std::vector<T*> m_items; // the order, once it is not the creation order
    std::vector<std::vector<T>> m_chunks;
};
