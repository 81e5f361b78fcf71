#pragma once

#include "kvchunkyvector.h"
#include "xdata.h"
#include "xindex.h"

#include <QMap>
#include <QString>

#include <vector>

class XFilter;
class XManager;

// The register comparators and the sorting of indexes. Each comparator answers whether entry a
// goes before entry b; a descending comparator reverses every decision, and an entry is never
// before itself. Every comparator is a strict weak ordering, and all but sortDetails order any
// two different records (the last tie-break is the xid), so std::sort with them is well
// defined. Kept in a namespace of their own: other parts of the program have comparators of the
// same names.
namespace XSort {

// The rank of each account or envelope id for one sort: ids ordered by name
// (QString::localeAwareCompare), ids of equal names by id. Built once per sort so that no
// comparison looks a name up or compares two names.
class NameOrder final
{
public:
    NameOrder() = default;
    // An id missing from names reads as the empty name.
    explicit NameOrder(const QMap<int, QString>& names);

    // A key whose unsigned order is the order of (name, id).
    quint64 key(int id) const;

private:
    quint32 nameRank(int id) const;

    quint32 m_emptyRank = 0;
    int m_first = 0;                               // the id of m_dense[0]
    std::vector<quint32> m_dense;                  // name rank by id - m_first, if named
    std::vector<std::pair<int, quint32>> m_sparse; // (id, name rank) by id, when ids are sparse
};

// What the name-based comparators need of an XSortContext, prepared once per sort.
struct Names
{
    Names() = default;
    explicit Names(const XSortContext& context);

    qint32 mode = 0; // 0 an account register, otherwise an envelope register
    NameOrder accounts;
    NameOrder envelopes;
};

// The rank of a record kind in the kind and details orders: free, simple, account-split line to
// an envelope, account split, envelope split, then the three transfer kinds tied.
int kindRank(XDataType kind);

// The common part of every comparator: the direction and the store's records.
class Comparator
{
public:
    Comparator(Qt::SortOrder order, const XManager& store)
        : m_order(order)
        , m_store(store)
    {
    }

protected:
    const XData& record(int xid) const;
    bool before(int ascendingCompare) const
    {
        return m_order == Qt::AscendingOrder ? ascendingCompare < 0 : ascendingCompare > 0;
    }

    Qt::SortOrder m_order;
    const XManager& m_store;
};

// Valid dates before invalid ones, the earlier date first; on one date deposits, then amounts of
// 0, then payments; then codes (upper-cased units over the whole field); then the smaller
// amount; then the smaller xid. The tie-break of most other comparators.
class sortDate final : public Comparator
{
public:
    using Comparator::Comparator;
    bool operator()(const XIndexItem& a, const XIndexItem& b) const;
    // The ascending order as a three-way result (< 0: a first, 0: the same record).
    static int compare(const XData& a, const XData& b);
};

// Codes first; then valid dates before invalid ones, the earlier date, the smaller amount and
// the smaller xid.
class sortCode final : public Comparator
{
public:
    using Comparator::Comparator;
    bool operator()(const XIndexItem& a, const XIndexItem& b) const;
    static int compare(const XData& a, const XData& b);
};

// The kind rank (kindRank), then sortDate.
class sortType final : public Comparator
{
public:
    using Comparator::Comparator;
    bool operator()(const XIndexItem& a, const XIndexItem& b) const;
    static int compare(const XData& a, const XData& b);
};

// The account (a split line's split's account) by name, then by id; one account: sortDate.
class sortAccount final : public Comparator
{
public:
    sortAccount(Qt::SortOrder order, const XManager& store, const Names& names)
        : Comparator(order, store)
        , m_names(names)
    {
    }
    bool operator()(const XIndexItem& a, const XIndexItem& b) const;
    int compare(const XData& a, const XData& b) const;

private:
    const Names& m_names;
};

// The record's own envelope by name, then by id; one envelope: transfer sides first, then
// sortDate.
class sortEnvelope final : public Comparator
{
public:
    sortEnvelope(Qt::SortOrder order, const XManager& store, const Names& names)
        : Comparator(order, store)
        , m_names(names)
    {
    }
    bool operator()(const XIndexItem& a, const XIndexItem& b) const;
    int compare(const XData& a, const XData& b) const;

private:
    const Names& m_names;
};

// The status of one side (field AccountStatus or EnvelopeStatus), the higher first (cleared,
// pending, uncleared); then sortDate.
class sortX final : public Comparator
{
public:
    sortX(Qt::SortOrder order, const XManager& store, XDataField field)
        : Comparator(order, store)
        , m_field(field)
    {
    }
    bool operator()(const XIndexItem& a, const XIndexItem& b) const;
    int compare(const XData& a, const XData& b) const;

private:
    XDataField m_field;
};

// Amount and Deposit: the smaller amount first; Payment: the larger first. Then sortDate.
class sortAmount final : public Comparator
{
public:
    sortAmount(Qt::SortOrder order, const XManager& store, XDataField field)
        : Comparator(order, store)
        , m_field(field)
    {
    }
    bool operator()(const XIndexItem& a, const XIndexItem& b) const;
    int compare(const XData& a, const XData& b) const;

private:
    XDataField m_field;
};

// The memo (upper-cased units over the whole field), then sortDate.
class sortMemo final : public Comparator
{
public:
    using Comparator::Comparator;
    bool operator()(const XIndexItem& a, const XIndexItem& b) const;
    static int compare(const XData& a, const XData& b);
};

// The payee (upper-cased units over the whole field), then sortDate.
class sortPyTo final : public Comparator
{
public:
    using Comparator::Comparator;
    bool operator()(const XIndexItem& a, const XIndexItem& b) const;
    static int compare(const XData& a, const XData& b);
};

// The details column (where the money comes from or goes to): the kind rank first. Transfer
// kinds by their counterpart's (partner's or split's) envelope in an envelope register or
// account in an account register, then sortDate. Within one other kind: in an account
// register simple transactions by envelope and account splits by date; in an envelope register
// simple transactions by account, account-split lines by envelope and envelope splits by date;
// records of any other kind are equal.
class sortDetails final : public Comparator
{
public:
    sortDetails(Qt::SortOrder order, const XManager& store, const Names& names)
        : Comparator(order, store)
        , m_names(names)
    {
    }
    bool operator()(const XIndexItem& a, const XIndexItem& b) const;
    int compare(const XData& a, const XData& b) const;

private:
    const Names& m_names;
};

// Whether field has a comparator (fields None and Balance, and unknown fields, have none).
bool hasComparator(XDataField field);

// Sorts the entries by sortInfo with the comparator of its field (the order among records
// that the comparator finds equal is free) and fills the running sums as
// XManager::resumXIndex does. A field without a comparator keeps the order and only sums.
// Each record is read once, in xid order, to make a compact sort key; records are read again
// only to compare codes longer than four units that agree in their first four. records are
// the store's own. Throws "Transaction number out of range" for an entry naming no record.
void sortAndSum(const XManager& store, const KvChunkyVector<XData>& records,
                std::vector<XIndexItem>& items, XSumMode mode, const XSortInfo& sortInfo,
                const XSortContext& context);

// Fills items with the records the filter accepts (records being deleted left out), sorted by
// sortInfo and summed as sortAndSum does; the records are read in one pass, in xid order.
// records are the store's own; expected is a guess at how many the filter accepts.
void build(const XManager& store, const KvChunkyVector<XData>& records,
           std::vector<XIndexItem>& items, XSumMode mode, const XFilter& filter,
           const XSortInfo& sortInfo, const XSortContext& context, std::size_t expected = 0);

// The running sums in the present order, as XManager::resumXIndex describes.
// Throws "Transaction number out of range" for an entry naming no record.
void sum(const KvChunkyVector<XData>& records, std::vector<XIndexItem>& items, XSumMode mode,
         Qt::SortOrder order);

} // namespace XSort
