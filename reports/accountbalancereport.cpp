/*
 * Sums records into account balances in two steps. A filter first adds every record it counts to
 * the slot of the record's own account; refresh() then rolls those slots up into one line per
 * selected node, taking in the node's descendants. The output methods read only the title, lines
 * and columns that the last refresh() left, so nothing is shown until it has run. They turn a
 * column position into a column code through m_columns, and the code picks the title and the text.
 */
#include "accountbalancereport.h"

#include "account.h"
#include "accountlist.h"
#include "reportdates.h"
#include "xmanager.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

// An invalid date becomes the largest day number, so the single comparison in match() needs no
// special case. The vector is held by reference and must outlive the filter.
AccountBalanceDialogFilter::AccountBalanceDialogFilter(const QDate& asOf,
                                                       std::vector<AccountBalanceSums>& own)
    : m_lastDay(asOf.isValid() ? asOf.toJulianDay() : std::numeric_limits<qint64>::max())
    , m_own(own)
{
}

bool AccountBalanceDialogFilter::match(const XData& record) const
{
    if (record.kind == XDataType::Free || record.account < 0)
        return false;
    // A record without a date compares before every date, as its QDate would.
    if (record.date.toJulianDay() > m_lastDay)
        return false;
    if (std::size_t(record.account) >= m_own.size())
        return false;
    AccountBalanceSums& sums = m_own[std::size_t(record.account)];
    sums.balance += record.amount;
    // Status 1 keeps an amount out of the second sum only: amounts of 100 with status 1 and 50
    // with status 0 give balance 150 and reconciled 50.
    if (record.accountStatus != 1)
        sums.reconciled += record.amount;
    return false;
}

QDate AccountBalanceReport::presetDate(int entry, const QDate& today)
{
    // Month ends are reached from the first of a month, which copes with every month length: 15
    // February 2024 gives 1 February, then 1 March, then 29 February.
    const QDate month(today.year(), today.month(), 1);
    const QDate quarter = ReportDates::quarterStart(today);
    switch (entry) {
    case 1:
        return month.addMonths(1).addDays(-1);
    case 2:
        return quarter.addMonths(3).addDays(-1);
    case 3:
        return QDate(today.year(), 12, 31);
    case 4:
        return month.addDays(-1);
    case 5:
        return quarter.addDays(-1);
    case 6:
        return QDate(today.year(), 1, 1).addDays(-1);
    case 7:
    case 8:
    case 9:
    case 10:
        // Entry 6 is the zero point of the count. With a quarter starting 1 April 2024, entry 7
        // goes back 3 months to 1 January and gives 31 December 2023; entry 10 goes back 12 and
        // gives 31 March 2023.
        return quarter.addMonths(-3 * (entry - 6)).addDays(-1);
    default:
        return {};
    }
}

AccountBalanceReport::AccountBalanceReport(const AccountList& accounts, const XManager& store)
    : m_accounts(accounts)
    , m_store(store)
{
}

void AccountBalanceReport::refresh(const QList<int>& selected, const QDate& asOf, bool balance,
                                   bool reconciled)
{
    m_title = tr("Account Balance");
    if (asOf.isValid())
        m_title += u" - "_s + ReportDates::format(asOf);

    m_lines.clear();
    std::vector<std::pair<int, int>> order; // pre-order position, id
    for (const int id : std::set<int>(selected.cbegin(), selected.cend())) {
        const int position = m_accounts.getAccountIndex(id);
        if (position >= 0)
            order.emplace_back(position, id);
    }
    // Pairs compare by position first, which puts the lines in tree order. Ids with a negative
    // position were dropped above, before getAccountById() is dereferenced below.
    std::sort(order.begin(), order.end());
    m_lines.reserve(order.size());
    for (const auto& [position, id] : order) {
        const Account& node = *m_accounts.getAccountById(id);
        AccountBalanceItem line;
        line.id = id;
        line.name = node.getName();
        node.getDescendantIds(line.descendantIds);
        m_lines.push_back(std::move(line));
    }

    if (!m_lines.empty()) {
        // Sized so that an account id can serve directly as the index; the minimum of 1 also keeps
        // a negative number from turning into a huge size.
        std::vector<AccountBalanceSums> own(std::size_t(std::max(m_accounts.getNextId(), 1)));
        // The filter is a temporary, but its sums stay behind in own. This pass has to finish
        // before the roll-up below reads them.
        m_store.getTotal(AccountBalanceDialogFilter(asOf, own));
        const auto add = [&own](AccountBalanceItem& line, int id) {
            if (id >= 0 && std::size_t(id) < own.size()) {
                line.balance += own[std::size_t(id)].balance;
                line.reconciled += own[std::size_t(id)].reconciled;
            }
        };
        // Lines may overlap: if a group with 10 of its own and its child with 5 are both selected,
        // the group shows 15 and the child 5, so adding up the lines would count the child twice.
        for (AccountBalanceItem& line : m_lines) {
            add(line, line.id);
            for (const int id : line.descendantIds)
                add(line, id);
        }
    }

    m_columns = {AccountColumn};
    if (balance)
        m_columns.append(BalanceColumn);
    if (reconciled)
        m_columns.append(ReconciledColumn);
}

QString AccountBalanceReport::columnTitle(int code) const
{
    switch (code) {
    case AccountColumn:
        return tr("Account");
    case BalanceColumn:
        return tr("Balance");
    case ReconciledColumn:
        return tr("Reconciled");
    default:
        return {};
    }
}

QString AccountBalanceReport::text(const AccountBalanceItem& line, int code) const
{
    switch (code) {
    case AccountColumn:
        return line.name;
    case BalanceColumn:
        return line.balance.toString(1);
    case ReconciledColumn:
        return line.reconciled.toString(1);
    default:
        return {};
    }
}

QStringList AccountBalanceReport::titles() const
{
    QStringList result;
    for (const int code : m_columns)
        result.append(columnTitle(code));
    return result;
}

QStringList AccountBalanceReport::fields(int row) const
{
    QStringList result;
    const AccountBalanceItem& line = m_lines.at(std::size_t(row));
    for (const int code : m_columns)
        result.append(text(line, code));
    return result;
}

// A position outside the columns falls back to the Account code and so answers false.
bool AccountBalanceReport::isMoneyOrDateColumn(int column) const
{
    return m_columns.value(column, AccountColumn) != AccountColumn;
}

QList<int> AccountBalanceReport::columnWeights() const
{
    return nameFirstWeights(int(m_columns.size()));
}

ReportCell AccountBalanceReport::headerCell(int column) const
{
    return {columnTitle(m_columns.value(column)), 0x204};
}

ReportCell AccountBalanceReport::pageCell(int row, int column) const
{
    const int code = m_columns.value(column);
    return {text(m_lines.at(std::size_t(row)), code), code == AccountColumn ? 0x201 : 2};
}
