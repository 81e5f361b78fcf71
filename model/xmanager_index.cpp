#include "xmanager.h"

#include "xindex.h"
#include "xitem.h"
#include "xsearchreplace.h"
#include "xsort.h"
#include "xsort_p.h"

#include <QList>

#include <algorithm>

void XManager::refreshXIndex(XIndex& index, XSumMode mode, const XFilter& filter,
                             const XSortInfo& sortInfo, const XSortContext& context,
                             std::size_t expected)
{
    XSort::build(*this, m_records, index.items(), mode, filter, sortInfo, context, expected);
}

void XManager::resortXIndex(XIndex& index, XSumMode mode, const XSortInfo& sortInfo,
                            const XSortContext& context)
{
    XSort::sortAndSum(*this, m_records, index.items(), mode, sortInfo, context);
}

void XManager::resumXIndex(XIndex& index, XSumMode mode, const XSortInfo& sortInfo)
{
    XSort::sum(m_records, index.items(), mode, sortInfo.order);
}

namespace {

// Adds delta to the sums of the rows from row on in summing order: the rows below it when
// ascending, the rows above it when descending, row itself included.
void shiftSums(XIndex& index, int row, qint64 delta, Qt::SortOrder order)
{
    if (delta == 0)
        return;
    const KvDecimal shift = KvDecimal::fromCount(delta);
    if (order == Qt::AscendingOrder) {
        for (int i = row; i < index.size(); ++i)
            index[i].sum += shift;
    } else {
        for (int i = std::min(row, index.size() - 1); i >= 0; --i)
            index[i].sum += shift;
    }
}

template <class Less>
int placeOf(const XIndex& index, const XIndexItem& item, const Less& less)
{
    const auto& items = index.items();
    return int(std::upper_bound(items.begin(), items.end(), item, less) - items.begin());
}

} // namespace

int XManager::placeInXIndex(const XIndex& index, int xid, const XSortInfo& sortInfo,
                            const XSortContext& context) const
{
    getXData(xid); // throws for an xid outside the store
    const XIndexItem item{xid, KvDecimal()};
    const Qt::SortOrder order = sortInfo.order;
    const bool named = sortInfo.field == XDataField::Account ||
                       sortInfo.field == XDataField::Envelope ||
                       sortInfo.field == XDataField::Details;
    const XSort::Names names = named ? XSort::Names(context) : XSort::Names();
    switch (sortInfo.field) {
    case XDataField::Kind:
        return placeOf(index, item, XSort::sortType(order, *this));
    case XDataField::Account:
        return placeOf(index, item, XSort::sortAccount(order, *this, names));
    case XDataField::Envelope:
        return placeOf(index, item, XSort::sortEnvelope(order, *this, names));
    case XDataField::Date:
        return placeOf(index, item, XSort::sortDate(order, *this));
    case XDataField::AccountStatus:
    case XDataField::EnvelopeStatus:
        return placeOf(index, item, XSort::sortX(order, *this, sortInfo.field));
    case XDataField::Amount:
    case XDataField::Payment:
    case XDataField::Deposit:
        return placeOf(index, item, XSort::sortAmount(order, *this, sortInfo.field));
    case XDataField::Code:
        return placeOf(index, item, XSort::sortCode(order, *this));
    case XDataField::Memo:
        return placeOf(index, item, XSort::sortMemo(order, *this));
    case XDataField::Payee:
        return placeOf(index, item, XSort::sortPyTo(order, *this));
    case XDataField::Details:
        return placeOf(index, item, XSort::sortDetails(order, *this, names));
    default:
        return placeOf(index, item,
                       [](const XIndexItem& a, const XIndexItem& b) { return a.xid < b.xid; });
    }
}

void XManager::insertXIndex(XIndex& index, int row, int xid, XSumMode mode,
                            const XSortInfo& sortInfo)
{
    const XData& record = getXData(xid);
    row = std::clamp(row, 0, index.size());
    auto& items = index.items();
    items.insert(items.begin() + row, XIndexItem{xid, KvDecimal()});
    if (!XSort::detail::sums(mode))
        return;
    // The sum of the rows before it in summing order, then its own contribution added to it and
    // to every row after it.
    const Qt::SortOrder order = sortInfo.order;
    KvDecimal previous;
    if (order == Qt::AscendingOrder) {
        if (row > 0)
            previous = index[row - 1].sum;
    } else if (row + 1 < index.size()) {
        previous = index[row + 1].sum;
    }
    index[row].sum = previous;
    shiftSums(index, row, XSort::detail::contribution(record, mode), order);
}

void XManager::removeXIndex(XIndex& index, int row, const XData& summed, XSumMode mode,
                            const XSortInfo& sortInfo)
{
    if (row < 0 || row >= index.size())
        return;
    if (XSort::detail::sums(mode))
        shiftSums(index, row, -XSort::detail::contribution(summed, mode), sortInfo.order);
    auto& items = index.items();
    items.erase(items.begin() + row);
}

void XManager::shiftXIndex(XIndex& index, int row, const XData& before, const XData& after,
                           XSumMode mode, const XSortInfo& sortInfo)
{
    if (row < 0 || row >= index.size() || !XSort::detail::sums(mode))
        return;
    shiftSums(index, row,
              XSort::detail::contribution(after, mode) - XSort::detail::contribution(before, mode),
              sortInfo.order);
}

int XManager::searchReplace(const XIndex& index, const XSearchReplaceData& data)
{
    XSearchReplace engine(data);
    // A copy: every change is announced, and the register owning the index may rebuild it
    // while the run goes on.
    QList<int> xids;
    xids.reserve(index.size());
    for (const XIndexItem& item : index)
        xids.append(item.xid);
    int changed = 0;
    for (const int xid : std::as_const(xids)) {
        // Most records of a large register do not match: test them before making wrappers,
        // which the store would keep for every record searched. A free record still goes to
        // getXItem, which refuses it.
        const XData& record = getXData(xid);
        if (record.kind != XDataType::Free && !engine.mayChange(record))
            continue;
        if (engine.processXItem(*this, getXItem(xid)))
            ++changed;
    }
    return changed;
}
