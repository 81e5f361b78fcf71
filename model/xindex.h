#pragma once

#include "kvdecimal.h"
#include "xdata.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QtCore/qnamespace.h>

#include <utility>
#include <vector>

class XFilter;
class XManager;
class XTemplate;

// What the running sums of an index add up.
enum class XSumMode : qint32
{
    None = 0,            // nothing: the sums stay as they are (0 after a build)
    All = 1,             // every amount
    AccountCleared = 2,  // amounts whose account status is not 1 (pending and cleared)
    EnvelopeCleared = 3, // amounts whose envelope status is not 1
};

// The sort column of an index: a transaction field, and the direction. Fields without a
// comparator (None, Balance) keep the order in which the records were listed.
struct XSortInfo
{
    XDataField field = XDataField::None;
    Qt::SortOrder order = Qt::AscendingOrder;
};

// What the comparators need besides the records: the kind of register (0 an account register,
// any other value an envelope register) and the account and envelope names by id. An id
// missing from a map reads as an empty name.
struct XSortContext
{
    qint32 mode = 0;
    QMap<int, QString> accounts;
    QMap<int, QString> envelopes;
};

// One entry of an index: a record and the running sum of the listed records up to it.
struct XIndexItem
{
    qint32 xid = -1;
    KvDecimal sum;
};

// A filtered, sorted list of transaction records, read by position (row i is entry i). Each
// entry carries the running sum of the listed records alone, with no opening balance. Indexes
// are rebuilt or re-sorted by the store (XManager::refreshXIndex, resortXIndex, resumXIndex),
// never patched record by record.
class XIndex final
{
public:
    XIndex() = default;
    // Builds the index as XManager::refreshXIndex does.
    XIndex(XManager& store, XSumMode mode, const XFilter& filter, const XSortInfo& sortInfo,
           const XSortContext& context);

    // The last row holding xid, searching from the bottom: (true, row), or (false, 0) when no
    // row holds it.
    std::pair<bool, int> indexOf(int xid) const;

    int size() const { return int(m_items.size()); }
    bool empty() const { return m_items.empty(); }
    void clear() { m_items.clear(); }

    // Entries by row; row must lie in 0 to size() - 1.
    const XIndexItem& operator[](int row) const { return m_items[std::size_t(row)]; }
    XIndexItem& operator[](int row) { return m_items[std::size_t(row)]; }
    const XIndexItem& at(int row) const { return m_items.at(std::size_t(row)); }

    std::vector<XIndexItem>::const_iterator begin() const { return m_items.begin(); }
    std::vector<XIndexItem>::const_iterator end() const { return m_items.end(); }
    std::vector<XIndexItem>::iterator begin() { return m_items.begin(); }
    std::vector<XIndexItem>::iterator end() { return m_items.end(); }

    const std::vector<XIndexItem>& items() const { return m_items; }
    std::vector<XIndexItem>& items() { return m_items; }

private:
    std::vector<XIndexItem> m_items;
};

// The sort column of a template list.
enum class XTemplateField : qint32
{
    None = 0,
    Name = 1,
    InPlan = 2,
    Payee = 3,
    Memo = 4,
    Target = 5, // the account or envelope the template books on
    Payment = 6,
    Deposit = 7,
};

// The account and envelope names by id for sorting templates by target.
struct XTemplateSortContext
{
    QMap<int, QString> accounts;
    QMap<int, QString> envelopes;
};

// The template comparators: whether a goes before b. Descending reverses every decision;
// templates equal in the key are equal (neither goes first). Names and texts compare with
// QString::localeAwareCompare.

// By name.
class XTemplateSortName final
{
public:
    explicit XTemplateSortName(Qt::SortOrder order)
        : m_order(order)
    {
    }
    bool operator()(const XTemplate& a, const XTemplate& b) const;

private:
    Qt::SortOrder m_order;
};

// Templates not in the Allocation Plan first.
class XTemplateSortInPlan final
{
public:
    explicit XTemplateSortInPlan(Qt::SortOrder order)
        : m_order(order)
    {
    }
    bool operator()(const XTemplate& a, const XTemplate& b) const;

private:
    Qt::SortOrder m_order;
};

// By side-1 payee.
class XTemplateSortPyTo final
{
public:
    explicit XTemplateSortPyTo(Qt::SortOrder order)
        : m_order(order)
    {
    }
    bool operator()(const XTemplate& a, const XTemplate& b) const;

private:
    Qt::SortOrder m_order;
};

// By side-1 memo.
class XTemplateSortMemo final
{
public:
    explicit XTemplateSortMemo(Qt::SortOrder order)
        : m_order(order)
    {
    }
    bool operator()(const XTemplate& a, const XTemplate& b) const;

private:
    Qt::SortOrder m_order;
};

// The higher template type first; then account names, then envelope names (from the
// context), then the larger amount.
class XTemplateSortTarget final
{
public:
    XTemplateSortTarget(Qt::SortOrder order, const XTemplateSortContext& context);
    bool operator()(const XTemplate& a, const XTemplate& b) const;

private:
    int compare(const XTemplate& a, const XTemplate& b) const;

    Qt::SortOrder m_order;
    QMap<int, QString> m_accounts;
    QMap<int, QString> m_envelopes;
};

// Payments: the larger amount first; deposits: the smaller amount first.
class XTemplateSortAmount final
{
public:
    XTemplateSortAmount(Qt::SortOrder order, bool payment)
        : m_order(order)
        , m_payment(payment)
    {
    }
    bool operator()(const XTemplate& a, const XTemplate& b) const;

private:
    Qt::SortOrder m_order;
    bool m_payment;
};

// Sorts a template list (a split's lines in the transaction editor) in place by field, with an
// unstable sort; any other field leaves the list as it is.
void sortTemplates(QList<XTemplate>& list, XTemplateField field, Qt::SortOrder order,
                   const XTemplateSortContext& context);
