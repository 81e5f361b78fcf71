/*
 * Keeps, for each account and envelope id, a list of record xids that may be on it, so that a
 * lookup need not scan the whole store. The first entries() or gather() call scans the store once;
 * from then on the store's signals only append, and nothing is removed when a record leaves.
 * gather() therefore checks each entry against the store and writes the cleaned list back, which
 * makes it a modifying call. A reload drops both sets of lists, and the next request scans again.
 */
#include "xnodeindex.h"

#include "brelvodata.h"
#include "xitem.h"

#include <algorithm>

namespace {

constexpr std::size_t Ahead = 16;

} // namespace

XNodeIndex& XNodeIndex::of(BrelvoData& document)
{
    if (auto* index = document.findChild<XNodeIndex*>(QString(), Qt::FindDirectChildrenOnly))
        return *index;
    // Not a leak: the constructor passes the document as QObject parent, which deletes the index.
    return *new XNodeIndex(document);
}

XNodeIndex::XNodeIndex(BrelvoData& document)
    : QObject(&document)
    , m_document(document)
{
    connect(&document.xManager, &XManager::xItemChanged, this, &XNodeIndex::xItemChanged);
    connect(&document.xManager, &XManager::xItemCreated, this, &XNodeIndex::xItemCreated);
    connect(&document.accountList, &AccountList::reloaded, this, &XNodeIndex::reloaded);
    connect(&document.envelopeList, &EnvelopeList::reloaded, this, &XNodeIndex::reloaded);
}

void XNodeIndex::add(Lists& lists, qint32 node, qint32 xid)
{
    // A negative id means no list to join; cast to size_t it would become a huge index.
    if (node < 0)
        return;
    if (std::size_t(node) >= lists.size())
        lists.resize(std::size_t(node) + 1);
    lists[std::size_t(node)].push_back(xid);
}

void XNodeIndex::build()
{
    // Ids run below getNextId(), so a next id of 5 gives lists 0 to 4; add() grows the vector for
    // a higher one.
    m_accounts.assign(std::size_t(std::max(m_document.accountList.getNextId(), 0)), {});
    m_envelopes.assign(std::size_t(std::max(m_document.envelopeList.getNextId(), 0)), {});
    const XManager& store = m_document.xManager;
    const int count = store.getCount();
    for (int xid = 0; xid < count; ++xid) {
        const XData& record = store.getXData(xid);
        if (record.kind == XDataType::Free)
            continue;
        add(m_accounts, record.account, xid);
        add(m_envelopes, record.envelope, xid);
    }
    m_built = true;
}

void XNodeIndex::reloaded()
{
    m_built = false;
    m_accounts.clear();
    m_envelopes.clear();
}

void XNodeIndex::xItemCreated(XItem& item)
{
    // Before the scan there is nothing to update, as build() will read this record from the store.
    if (!m_built)
        return;
    const XData& record = item.getXData();
    add(m_accounts, record.account, record.xid);
    add(m_envelopes, record.envelope, record.xid);
}

void XNodeIndex::xItemChanged(XItem& item, const XData& before)
{
    if (!m_built)
        return;
    const XData& record = item.getXData();
    // Without this test every edit of another field would append the xid again.
    if (record.account != before.account)
        add(m_accounts, record.account, record.xid);
    if (record.envelope != before.envelope)
        add(m_envelopes, record.envelope, record.xid);
}

std::vector<qint32>* XNodeIndex::listOf(bool accounts, int node)
{
    Lists& lists = accounts ? m_accounts : m_envelopes;
    return node >= 0 && std::size_t(node) < lists.size() ? &lists[std::size_t(node)] : nullptr;
}

std::size_t XNodeIndex::entries(bool accounts, const std::vector<int>& nodes)
{
    if (!m_built)
        build();
    std::size_t total = 0;
    for (const int node : nodes) {
        if (const std::vector<qint32>* list = listOf(accounts, node))
            total += list->size();
    }
    return total;
}

void XNodeIndex::gather(bool accounts, const std::vector<int>& nodes, std::vector<qint32>& xids)
{
    if (!m_built)
        build();
    xids.clear();
    const XManager& store = m_document.xManager;
    for (const int node : nodes) {
        std::vector<qint32>* list = listOf(accounts, node);
        if (!list)
            continue;
        // Keep only the records still on the node, each once; what is left replaces the list.
        if (!std::is_sorted(list->begin(), list->end()))
            std::sort(list->begin(), list->end());
        // A record that left the node and came back is listed twice: 7, 3, 7, 9 sorts to 3, 7, 7,
        // 9 and becomes 3, 7, 9; if 9 has since moved away, 3, 7 is kept.
        list->erase(std::unique(list->begin(), list->end()), list->end());
        const std::size_t n = list->size();
        std::size_t kept = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // The records lie apart in memory: ask for those a little ahead.
            if (i + Ahead < n && (*list)[i + Ahead] < store.getCount())
                __builtin_prefetch(&store.getXData((*list)[i + Ahead]));
            const qint32 xid = (*list)[i];
            if (xid < 0 || xid >= store.getCount())
                continue;
            const XData& r = store.getXData(xid);
            // kept never exceeds i, so writing in place cannot overwrite an unread entry.
            if (r.kind != XDataType::Free && (accounts ? r.account : r.envelope) == node)
                (*list)[kept++] = xid;
        }
        list->resize(kept);
        xids.insert(xids.end(), list->begin(), list->end());
    }
    // Each node's part is ascending, but the parts joined together need not be. A node passed
    // twice would give its xids twice.
    std::sort(xids.begin(), xids.end());
}
