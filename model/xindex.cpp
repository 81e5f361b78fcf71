/*
 * Finds rows in an index of transaction records and sorts lists of templates. The index leaves its
 * filling to the store and only looks up rows here. For templates, sortTemplates picks a
 * comparator by field; the comparators reduce two templates to a negative, zero or positive number
 * in ascending terms, and before() alone applies the direction.
 */
#include "xindex.h"

#include "xmanager.h"
#include "xtemplate.h"

#include <algorithm>

XIndex::XIndex(XManager& store, XSumMode mode, const XFilter& filter, const XSortInfo& sortInfo,
               const XSortContext& context)
{
    store.refreshXIndex(*this, mode, filter, sortInfo, context);
}

std::pair<bool, int> XIndex::indexOf(int xid) const
{
    // From the bottom: registers look up what was just added, which mostly sorts late.
    for (std::size_t row = m_items.size(); row-- > 0;) {
        if (m_items[row].xid == xid)
            return {true, int(row)};
    }
    // Row 0 is also a real row, so a caller must test the bool before using the number.
    return {false, 0};
}

namespace {

template <typename T>
int compare3(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool before(Qt::SortOrder order, int ascendingCompare)
{
    // Equal keys (0) give false in both directions, as std::sort requires. Negating the ascending
    // answer for descending would put two equal templates each before the other.
    return order == Qt::AscendingOrder ? ascendingCompare < 0 : ascendingCompare > 0;
}

} // namespace

bool XTemplateSortName::operator()(const XTemplate& a, const XTemplate& b) const
{
    return before(m_order, a.name.localeAwareCompare(b.name));
}

bool XTemplateSortInPlan::operator()(const XTemplate& a, const XTemplate& b) const
{
    return before(m_order, compare3(a.inPlan, b.inPlan));
}

bool XTemplateSortPyTo::operator()(const XTemplate& a, const XTemplate& b) const
{
    return before(m_order, a.payee.localeAwareCompare(b.payee));
}

bool XTemplateSortMemo::operator()(const XTemplate& a, const XTemplate& b) const
{
    return before(m_order, a.memo.localeAwareCompare(b.memo));
}

XTemplateSortTarget::XTemplateSortTarget(Qt::SortOrder order, const XTemplateSortContext& context)
    : m_order(order)
    , m_accounts(context.accounts)
    , m_envelopes(context.envelopes)
{
}

int XTemplateSortTarget::compare(const XTemplate& a, const XTemplate& b) const
{
    // The higher type first.
    if (const int c = compare3(qint32(b.type), qint32(a.type)))
        return c;
    // Equal ids skip the name lookups. Different ids whose names compare equal, or are both
    // missing from the map, fall through to the envelopes and then to the amount.
    if (a.account != b.account) {
        const int c = m_accounts.value(a.account).localeAwareCompare(m_accounts.value(b.account));
        if (c != 0)
            return c;
    }
    if (a.envelope != b.envelope) {
        const int c =
            m_envelopes.value(a.envelope).localeAwareCompare(m_envelopes.value(b.envelope));
        if (c != 0)
            return c;
    }
    // The larger amount first.
    return compare3(b.amount, a.amount);
}

bool XTemplateSortTarget::operator()(const XTemplate& a, const XTemplate& b) const
{
    // Descending turns round the whole chain, so the lower type and the smaller amount then come
    // first too.
    return before(m_order, compare(a, b));
}

bool XTemplateSortAmount::operator()(const XTemplate& a, const XTemplate& b) const
{
    // Payments: the larger amount first; deposits: the smaller first.
    const int c = compare3(a.amount, b.amount);
    // With amounts 500 and 300, c is 1; for payments it becomes -1, so ascending order puts 500
    // first, while for deposits 300 goes first.
    return before(m_order, m_payment ? -c : c);
}

void sortTemplates(QList<XTemplate>& list, XTemplateField field, Qt::SortOrder order,
                   const XTemplateSortContext& context)
{
    switch (field) {
    case XTemplateField::Name:
        std::sort(list.begin(), list.end(), XTemplateSortName(order));
        break;
    case XTemplateField::InPlan:
        std::sort(list.begin(), list.end(), XTemplateSortInPlan(order));
        break;
    case XTemplateField::Payee:
        std::sort(list.begin(), list.end(), XTemplateSortPyTo(order));
        break;
    case XTemplateField::Memo:
        std::sort(list.begin(), list.end(), XTemplateSortMemo(order));
        break;
    case XTemplateField::Target:
        std::sort(list.begin(), list.end(), XTemplateSortTarget(order, context));
        break;
    case XTemplateField::Payment:
        std::sort(list.begin(), list.end(), XTemplateSortAmount(order, true));
        break;
    case XTemplateField::Deposit:
        std::sort(list.begin(), list.end(), XTemplateSortAmount(order, false));
        break;
    default:
        break;
    }
}
