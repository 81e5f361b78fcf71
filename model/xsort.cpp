/*
 * Decides which of two transactions goes first in a register, for each field that can be sorted.
 * Each comparator has a compare that gives the ascending three-way result on two records; its
 * operator() fetches the records by xid from the store and lets before() apply the direction.
 * Name-based comparators work on the integer keys of a NameOrder instead of on strings, and hold
 * the Names by reference, so the Names must be built first and outlive them. Ties mostly pass on
 * to sortDate::compare, which ends at the xid.
 */
#include "xsort.h"

#include "xsort_p.h"

#include <algorithm>

namespace XSort {

using namespace detail;

namespace {

// Marks the gaps in m_dense, ids inside the span that have no name. Real ranks count up from 0,
// one for each different name, and stay far below it.
constexpr quint32 MissingRank = 0xffffffffu;

} // namespace

// --- Names ---------------------------------------------------------------------------------

NameOrder::NameOrder(const QMap<int, QString>& names)
{
    struct Entry
    {
        QString name;
        int id;
        bool empty; // the stand-in for ids missing from the map
    };
    std::vector<Entry> entries;
    entries.reserve(std::size_t(names.size()) + 1);
    // The empty name is ranked along with the real ones, so an id without a name sorts exactly
    // where an id named "" would. The 0 is a filler; this entry never gets into ranks.
    entries.push_back({QString(), 0, true});
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        entries.push_back({it.value(), it.key(), false});
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name.localeAwareCompare(b.name) < 0; });

    std::vector<std::pair<int, quint32>> ranks;
    ranks.reserve(std::size_t(names.size()));
    quint32 rank = 0;
    // The rank grows only where the name changes. With 1 "Cash", 2 "Bank" and 3 "Cash" the sorted
    // names are "", "Bank", "Cash", "Cash": m_emptyRank is 0, id 2 gets 1, and ids 1 and 3 both
    // get 2.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0 && entries[i - 1].name.localeAwareCompare(entries[i].name) != 0)
            ++rank;
        if (entries[i].empty)
            m_emptyRank = rank;
        else
            ranks.emplace_back(entries[i].id, rank);
    }
    // Without names both tables stay empty and nameRank answers m_emptyRank, here 0, for any id.
    if (ranks.empty())
        return;
    // Order by id is needed twice: front and back give the span, and nameRank searches m_sparse by
    // halves.
    std::sort(ranks.begin(), ranks.end());
    // Taken in 64 bits, since the distance between two ints can exceed an int.
    const qint64 span = qint64(ranks.back().first) - qint64(ranks.front().first) + 1;
    // A direct table is used while its gaps stay affordable. Three ids allow a span of 76: ids
    // from 10 to 80 span 71 and go to m_dense, ids from 10 to 90 span 81 and go to m_sparse.
    if (span <= qint64(ranks.size()) * 4 + 64) {
        m_first = ranks.front().first;
        m_dense.assign(std::size_t(span), MissingRank);
        for (const auto& [id, r] : ranks)
            m_dense[std::size_t(qint64(id) - m_first)] = r;
    } else {
        m_sparse = std::move(ranks);
    }
}

quint32 NameOrder::nameRank(int id) const
{
    if (!m_dense.empty()) {
        const qint64 at = qint64(id) - m_first;
        if (at >= 0 && at < qint64(m_dense.size()) && m_dense[std::size_t(at)] != MissingRank)
            return m_dense[std::size_t(at)];
        return m_emptyRank;
    }
    const auto it =
        std::lower_bound(m_sparse.begin(), m_sparse.end(), id,
                         [](const std::pair<int, quint32>& e, int v) { return e.first < v; });
    return it != m_sparse.end() && it->first == id ? it->second : m_emptyRank;
}

// The name rank fills the upper 32 bits and the id the lower. Flipping the id's sign bit makes
// unsigned order follow signed order: -1 becomes 0x7fffffff and sorts before 0, which becomes
// 0x80000000.
quint64 NameOrder::key(int id) const
{
    // Ids of equal names go by id, so that two names that compare equal never make the order
    // depend on which record is looked at.
    return (quint64(nameRank(id)) << 32) | quint64(quint32(id) ^ 0x80000000u);
}

Names::Names(const XSortContext& context)
    : mode(context.mode)
    , accounts(context.accounts)
    , envelopes(context.envelopes)
{
}

int kindRank(XDataType kind)
{
    switch (kind) {
    case XDataType::Free:
        return 1;
    case XDataType::Simple:
        return 2;
    case XDataType::ActMultKid:
        return 3;
    case XDataType::ActMultMom:
        return 4;
    case XDataType::EnvMultMom:
        return 5;
    case XDataType::Xfer:
    case XDataType::ActMultKidXfer:
    case XDataType::EnvMultKidXfer:
        return 6;
    }
    return 7; // only a damaged record has another kind
}

// --- Comparators -----------------------------------------------------------------------

const XData& Comparator::record(int xid) const
{
    return m_store.getXData(xid);
}

// The day and the sign of the amount are compared as one number, before the code. With equal
// codes, amounts of one day run 5.00, 20.00, 0.00, -20.00, -5.00, as the smaller amount leads
// within a sign.
int sortDate::compare(const XData& a, const XData& b)
{
    if (const int c = compare3(daySignKey(a), daySignKey(b)))
        return c;
    if (const int c = compareText(a.code, b.code, 0, XData::CodeSize))
        return c;
    if (const int c = compare3(a.amount.count(), b.amount.count()))
        return c;
    return compare3(a.xid, b.xid);
}

bool sortDate::operator()(const XIndexItem& a, const XIndexItem& b) const
{
    return before(compare(record(a.xid), record(b.xid)));
}

// Uses the day without the sign, so unlike in sortDate a payment of -5.00 goes before a deposit of
// 5.00 with the same code and date.
int sortCode::compare(const XData& a, const XData& b)
{
    if (const int c = compareText(a.code, b.code, 0, XData::CodeSize))
        return c;
    if (const int c = compare3(dayKey(a.date), dayKey(b.date)))
        return c;
    if (const int c = compare3(a.amount.count(), b.amount.count()))
        return c;
    return compare3(a.xid, b.xid);
}

bool sortCode::operator()(const XIndexItem& a, const XIndexItem& b) const
{
    return before(compare(record(a.xid), record(b.xid)));
}

int sortType::compare(const XData& a, const XData& b)
{
    if (const int c = compare3(kindRank(a.kind), kindRank(b.kind)))
        return c;
    return sortDate::compare(a, b);
}

bool sortType::operator()(const XIndexItem& a, const XIndexItem& b) const
{
    return before(compare(record(a.xid), record(b.xid)));
}

int sortAccount::compare(const XData& a, const XData& b) const
{
    // The key contains the id, so equal keys mean the same account and two accounts of one name
    // never mix. A split line whose parent link leads nowhere counts as account -1.
    const quint64 ka = m_names.accounts.key(shownAccount(m_store, a));
    const quint64 kb = m_names.accounts.key(shownAccount(m_store, b));
    if (const int c = compare3(ka, kb))
        return c;
    return sortDate::compare(a, b);
}

bool sortAccount::operator()(const XIndexItem& a, const XIndexItem& b) const
{
    return before(compare(record(a.xid), record(b.xid)));
}

int sortEnvelope::compare(const XData& a, const XData& b) const
{
    const quint64 ka = m_names.envelopes.key(a.envelope);
    const quint64 kb = m_names.envelopes.key(b.envelope);
    if (const int c = compare3(ka, kb))
        return c;
    // Only Xfer itself counts here; the split lines that are transfers rank with the other kinds.
    const bool xa = a.kind == XDataType::Xfer;
    const bool xb = b.kind == XDataType::Xfer;
    if (xa != xb)
        return xa ? -1 : 1;
    return sortDate::compare(a, b);
}

bool sortEnvelope::operator()(const XIndexItem& a, const XIndexItem& b) const
{
    return before(compare(record(a.xid), record(b.xid)));
}

int sortX::compare(const XData& a, const XData& b) const
{
    const bool account = m_field == XDataField::AccountStatus;
    const qint32 sa = account ? a.accountStatus : a.envelopeStatus;
    const qint32 sb = account ? b.accountStatus : b.envelopeStatus;
    // The arguments are swapped to put the higher status first in ascending order.
    if (const int c = compare3(sb, sa))
        return c;
    return sortDate::compare(a, b);
}

bool sortX::operator()(const XIndexItem& a, const XIndexItem& b) const
{
    return before(compare(record(a.xid), record(b.xid)));
}

int sortAmount::compare(const XData& a, const XData& b) const
{
    const int c = compare3(a.amount.count(), b.amount.count());
    // Only the amount is reversed for Payment: -5.00 then goes before -20.00, while equal amounts
    // still follow sortDate in its usual direction.
    if (c != 0)
        return m_field == XDataField::Payment ? -c : c;
    return sortDate::compare(a, b);
}

bool sortAmount::operator()(const XIndexItem& a, const XIndexItem& b) const
{
    return before(compare(record(a.xid), record(b.xid)));
}

int sortMemo::compare(const XData& a, const XData& b)
{
    // A zero unit is the smallest, so "Rent" goes before "Rent May". Units behind a terminator are
    // compared too.
    if (const int c = compareText(a.memo, b.memo, 0, XData::TextSize))
        return c;
    return sortDate::compare(a, b);
}

bool sortMemo::operator()(const XIndexItem& a, const XIndexItem& b) const
{
    return before(compare(record(a.xid), record(b.xid)));
}

int sortPyTo::compare(const XData& a, const XData& b)
{
    if (const int c = compareText(a.payee, b.payee, 0, XData::TextSize))
        return c;
    return sortDate::compare(a, b);
}

bool sortPyTo::operator()(const XIndexItem& a, const XIndexItem& b) const
{
    return before(compare(record(a.xid), record(b.xid)));
}

int sortDetails::compare(const XData& a, const XData& b) const
{
    const int ra = kindRank(a.kind);
    const int rb = kindRank(b.kind);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    const bool envelopeRegister = m_names.mode != 0;
    if (isTransferKind(a.kind) && isTransferKind(b.kind)) {
        // A damaged link gives no counterpart; id -1 stands in, so that the record still has a
        // definite place.
        const XData* ca = counterpart(m_store, a);
        const XData* cb = counterpart(m_store, b);
        const quint64 ka = envelopeRegister ? m_names.envelopes.key(ca ? ca->envelope : -1)
                                            : m_names.accounts.key(ca ? ca->account : -1);
        const quint64 kb = envelopeRegister ? m_names.envelopes.key(cb ? cb->envelope : -1)
                                            : m_names.accounts.key(cb ? cb->account : -1);
        if (const int c = compare3(ka, kb))
            return c;
        return sortDate::compare(a, b);
    }
    // Rank 7 can cover different unknown kinds, so the switch on a.kind below would not speak for
    // both records.
    if (ra == 7)
        return sortDate::compare(a, b);
    // Same rank outside the transfers means the same kind.
    switch (a.kind) {
    case XDataType::Simple:
        if (envelopeRegister) {
            if (const int c =
                    compare3(m_names.accounts.key(a.account), m_names.accounts.key(b.account)))
                return c;
        } else {
            if (const int c =
                    compare3(m_names.envelopes.key(a.envelope), m_names.envelopes.key(b.envelope)))
                return c;
        }
        return sortDate::compare(a, b);
    case XDataType::ActMultMom:
        // A 0 makes the two records equal in both directions, which leaves their relative order to
        // the caller.
        return envelopeRegister ? 0 : sortDate::compare(a, b);
    case XDataType::ActMultKid:
        if (!envelopeRegister)
            return 0;
        if (const int c =
                compare3(m_names.envelopes.key(a.envelope), m_names.envelopes.key(b.envelope)))
            return c;
        return sortDate::compare(a, b);
    case XDataType::EnvMultMom:
        return envelopeRegister ? sortDate::compare(a, b) : 0;
    // Just Free arrives here: transfers and unknown kinds have returned above.
    default:
        return 0;
    }
}

bool sortDetails::operator()(const XIndexItem& a, const XIndexItem& b) const
{
    return before(compare(record(a.xid), record(b.xid)));
}

// --- Sorting and sums ------------------------------------------------------------------

bool hasComparator(XDataField field)
{
    // These are the fields for which XManager::placeInXIndex picks a comparator. The two lists
    // must stay in step, or a row would be inserted by a different order than the index was sorted
    // by.
    switch (field) {
    case XDataField::Kind:
    case XDataField::Account:
    case XDataField::Envelope:
    case XDataField::Date:
    case XDataField::AccountStatus:
    case XDataField::EnvelopeStatus:
    case XDataField::Amount:
    case XDataField::Payment:
    case XDataField::Deposit:
    case XDataField::Code:
    case XDataField::Memo:
    case XDataField::Payee:
    case XDataField::Details:
        return true;
    default:
        return false;
    }
}

} // namespace XSort
