#pragma once

#include "kvdecimal.h"
#include "reporttable.h"
#include "xfilter.h"

#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QString>

#include <set>
#include <vector>

class AccountList;
class XManager;

// One line of the account balance report: a selected account or group and the sums of the
// counted records of it and of every node below it.
struct AccountBalanceItem
{
    qint32 id = 0;
    QString name;                // the node's name when the report was made
    KvDecimal balance;           // every counted record
    KvDecimal reconciled;        // the counted records whose account status is not 1 (uncleared)
    std::set<int> descendantIds; // every node below the selected one, not its own id
};

// The sums of the records booked on one account itself (not below it).
struct AccountBalanceSums
{
    KvDecimal balance;
    KvDecimal reconciled;
};

// Selects nothing, but adds each record, once, to the own sums of its account: records in use
// that have an account and are dated on or before the as-of date (every date when it is
// invalid). own is indexed by account id; a record whose account lies outside it is passed
// over. The report then rolls the own sums up into its lines, which gives what testing every
// line's subtree for every record would give, in one pass over the store.
class AccountBalanceDialogFilter final : public XFilter
{
public:
    AccountBalanceDialogFilter(const QDate& asOf, std::vector<AccountBalanceSums>& own);
    bool match(const XData& record) const override;

private:
    qint64 m_lastDay; // Julian day of the as-of date; no limit when it was invalid
    std::vector<AccountBalanceSums>& m_own; // not owned
};

// The account balance report: for each selected account or group its balance and its
// reconciled balance over every record, or over the records up to an as-of date. It reads the
// document only while it is refreshed; the title, the columns and the lines then stay as they
// were made. No widgets: the dialog answers the weaver, the clipboard and the export with it.
class AccountBalanceReport final : public LetterReport
{
    Q_DECLARE_TR_FUNCTIONS(AccountBalanceDialog)

public:
    // Column codes, in the order in which shown columns appear.
    enum Column
    {
        AccountColumn = 1,
        BalanceColumn = 2,
        ReconciledColumn = 3,
    };

    // The as-of presets of the dialog's choice box.
    static constexpr int Everything = 0;
    static constexpr int CustomDate = 11;
    // The date of preset entry 1 to 10 ("End of This Month" ... "End of 5 Quarters Ago") on
    // the day today; an invalid date for entries 0 ("Everything"), 11 ("As of Custom Date") and
    // any other.
    static QDate presetDate(int entry, const QDate& today);

    AccountBalanceReport(const AccountList& accounts, const XManager& store);

    // Makes the report anew: one line per selected id that names a node (each once), in the
    // tree's pre-order, whatever the order of the ids; the title with the as-of date when it is
    // valid; the Account column, then Balance and Reconciled when asked for.
    void refresh(const QList<int>& selected, const QDate& asOf, bool balance, bool reconciled);

    const std::vector<AccountBalanceItem>& lines() const { return m_lines; }
    const QList<int>& columns() const { return m_columns; }

    QString title() const override { return m_title; }
    QStringList titles() const override;
    int rowCount() const override { return int(m_lines.size()); }
    QStringList fields(int row) const override;
    // Balance and Reconciled.
    bool isMoneyOrDateColumn(int column) const override;
    QList<int> columnWeights() const override;
    ReportCell headerCell(int column) const override;
    ReportCell pageCell(int row, int column) const override;

private:
    QString columnTitle(int code) const;
    QString text(const AccountBalanceItem& line, int code) const;

    const AccountList& m_accounts; // not owned
    const XManager& m_store;       // not owned
    QString m_title;
    QList<int> m_columns;
    std::vector<AccountBalanceItem> m_lines;
};
