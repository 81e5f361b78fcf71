#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

// The candidate lines of the splits: pairs of a split's xid and a line's xid. It only collects
// candidates: the store checks each one against the records when it reads them and drops the
// pairs that went stale (a line freed, or its xid given to another record).
//
// A budget keeps a pair per split line for decades, so a pair takes 8 bytes: the pairs lie in
// one array grouped by split, and the few that arrive out of order (a reused xid, a loaded
// file) wait in a short list until they are merged in.
class XKidMap final
{
public:
    // Adds the pair unless it is already there.
    void insert(qint32 split, qint32 kid);

    // Calls keep(kid) for every line of the split, in no particular order, and drops the pairs
    // for which it answers false. keep must not change this map.
    template <typename Keep>
    void visit(qint32 split, Keep keep);

    // The number of pairs held, dropped ones not counted.
    std::size_t size() const { return m_sorted.size() - m_dropped + m_recent.size(); }
    void clear();
    // Room for this many pairs, for a caller that knows how many will come.
    void reserve(std::size_t pairs) { m_sorted.reserve(pairs); }

private:
    static constexpr std::size_t RecentLimit = 512;
    // The kid half of a dropped pair in the array: no record has the xid -1.
    static constexpr quint64 DroppedKid = 0xFFFFFFFFu;

    static quint64 pair(qint32 split, qint32 kid)
    {
        return (quint64(quint32(split)) << 32) | quint32(kid);
    }
    static quint32 splitOf(quint64 p) { return quint32(p >> 32); }
    static qint32 kidOf(quint64 p) { return qint32(quint32(p)); }

    bool contains(quint64 p);
    // The first pair of the split in the array (or where it would go).
    std::vector<quint64>::iterator groupOf(qint32 split);
    void mergeRecent();
    void dropDropped();

    // Grouped by split (the splits ascending); a split's lines in no order. Dropped pairs
    // keep their place, with DroppedKid, until there are many of them.
    std::vector<quint64> m_sorted;
    std::size_t m_dropped = 0;
    // Pairs whose split lies before the array's last split; at most RecentLimit.
    std::vector<quint64> m_recent;
};

template <typename Keep>
void XKidMap::visit(qint32 split, Keep keep)
{
    for (std::size_t i = 0; i < m_recent.size();) {
        const quint64 p = m_recent[i];
        if (splitOf(p) == quint32(split) && !keep(kidOf(p))) {
            m_recent[i] = m_recent.back();
            m_recent.pop_back();
        } else {
            ++i;
        }
    }
    for (auto it = groupOf(split); it != m_sorted.end() && splitOf(*it) == quint32(split); ++it) {
        if (quint32(*it) == DroppedKid || keep(kidOf(*it)))
            continue;
        *it |= DroppedKid;
        ++m_dropped;
    }
    if (m_dropped > 1024 && m_dropped > m_sorted.size() / 4)
        dropDropped();
}
