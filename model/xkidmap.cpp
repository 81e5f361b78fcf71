#include "xkidmap.h"

#include <algorithm>

namespace {

// Pairs are ordered by their split alone: a split's few lines are searched one by one.
bool splitLess(quint64 a, quint64 b)
{
    return (a >> 32) < (b >> 32);
}

} // namespace

std::vector<quint64>::iterator XKidMap::groupOf(qint32 split)
{
    return std::lower_bound(m_sorted.begin(), m_sorted.end(), pair(split, 0), splitLess);
}

bool XKidMap::contains(quint64 p)
{
    if (std::find(m_recent.begin(), m_recent.end(), p) != m_recent.end())
        return true;
    // A split after the array's last has no pair there yet: no search.
    if (m_sorted.empty() || splitOf(p) > splitOf(m_sorted.back()))
        return false;
    for (auto it = groupOf(qint32(splitOf(p))); it != m_sorted.end() && splitOf(*it) == splitOf(p);
         ++it) {
        if (*it == p)
            return true;
    }
    return false;
}

void XKidMap::insert(qint32 split, qint32 kid)
{
    const quint64 p = pair(split, kid);
    if (contains(p))
        return;
    // The common case, a split made after every other, goes to the end of the array at once.
    if (m_sorted.empty() || splitOf(p) >= splitOf(m_sorted.back())) {
        m_sorted.push_back(p);
        return;
    }
    m_recent.push_back(p);
    if (m_recent.size() >= RecentLimit)
        mergeRecent();
}

void XKidMap::mergeRecent()
{
    dropDropped();
    std::sort(m_recent.begin(), m_recent.end(), splitLess);
    const std::ptrdiff_t middle = std::ptrdiff_t(m_sorted.size());
    m_sorted.insert(m_sorted.end(), m_recent.begin(), m_recent.end());
    std::inplace_merge(m_sorted.begin(), m_sorted.begin() + middle, m_sorted.end(), splitLess);
    m_recent.clear();
}

void XKidMap::dropDropped()
{
    if (m_dropped == 0)
        return;
    std::erase_if(m_sorted, [](quint64 p) { return quint32(p) == DroppedKid; });
    m_dropped = 0;
}

void XKidMap::clear()
{
    m_sorted.clear();
    m_sorted.shrink_to_fit();
    m_recent.clear();
    m_recent.shrink_to_fit();
    m_dropped = 0;
}
