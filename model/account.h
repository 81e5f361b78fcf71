#pragma once

#include "kvdecimal.h"
#include "treenode.h"

#include <QDataStream>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <set>

class AccountList;

// Kind of an account node. The values are stored in the data file and follow the order of the
// property dialog's list; only Group carries behaviour in the model.
enum class AccountType : qint32
{
    Checking = 0,
    Savings = 1,
    CreditCard = 2,
    Cash = 3,
    ECash = 4,
    Investment = 5,
    Group = 6,
};

// Fields of an account node as the views address them. Balance, RecBalance and XCount are read
// over the node's whole subtree.
enum class AccountField : qint32
{
    Name = 0,
    Type = 1,
    Description = 2,
    Balance = 3,
    RecBalance = 4,
    XCount = 5,
    URL = 6,
};

// What an accountChanged signal reports.
enum class AccountChange : qint32
{
    Property = 0, // type, description or web address set, or the expanded state set
    Name = 1,     // the name set, or the properties replaced as a whole by update()
    Counters = 2, // the node's own count or balances followed a transaction change
    Children = 3, // children inserted, moved or removed (sent for the parent)
    Sorted = 4,   // children sorted again (sent for the node whose children moved)
};

// The editable properties of an account, as the property dialog fills them.
struct AccountInit
{
    QString name;
    AccountType type = AccountType::Checking;
    QString description;
    QString url;
};

// The opening balance the property dialog collects for a new account; the account tree model
// turns it into a transaction.
struct AccountStartup
{
    KvDecimal balance;
    QDate date;
    QString note;
};

// One node of the account tree: the root, a group or an account. Every node but the root is
// owned by its parent's children list. A node keeps the counters of its own transactions only;
// the balance queries add up the subtree at each call. Addressing, the name rule (setName, over
// every node of the tree) and the balances come from TreeNode.
class Account final : public TreeNode<Account>
{
public:
    // An empty node: blank texts, zero counters, no children; a group starts expanded.
    Account(Account* parent, AccountList& list, int id, AccountType type);
    ~Account();

    int getFlags() const { return m_flags; }
    QString getURL() const { return m_url; }
    QString getDescription() const { return m_description; }
    AccountType getType() const { return m_type; }
    bool isGroup() const { return m_type == AccountType::Group; }
    bool isExpanded() const { return (m_flags & ExpandedFlag) != 0; }

    // Own transaction count plus every descendant's, added up at each call.
    int getXCount() const { return getSubtreeXCount(); }

    // This node and every node below it, each counted only when withGroups or it is no group.
    int getDescendantCount(bool withGroups) const;
    // Adds the id of every node below this one (not this one).
    void getDescendantIds(std::set<int>& ids) const;
    // Appends the names of this subtree in pre-order; group names only with withGroups.
    void addChildrenToList(QList<QString>& names, bool withGroups) const;

    // Name, type (int), description, balance and cleared balance (double, units), transaction
    // count (int) or web address; an invalid QVariant for any other field.
    QVariant getField(AccountField field) const;
    AccountInit getInit() const;

    // Sets name (trimmed first; accountChanged(id, Name) when accepted), type (unchecked),
    // description or web address (accountChanged(id, Property)). Returns false and changes
    // nothing for a refused name and for the computed fields.
    bool setField(AccountField field, const QVariant& value);
    // Applies the name rule to init.name as given; when accepted also takes type, description
    // and web address and sends accountChanged(id, Name). A refused name changes nothing.
    void update(const AccountInit& init);

    // Set or clear the expanded flag of a group and send accountChanged(id, Property) even when
    // nothing changed. Throw "Attempt to expand non group" / "Attempt to collapse non group".
    void expand();
    void collapse();

    // Puts child at row under this group and sends accountChanged(id, Children).
    // Throws "Attempt to insert child account on non group".
    void insertChild(Account* child, int row);
    // deleteChild (from TreeNode) takes a child out without destroying it and sends
    // accountChanged(id, Children).

    // Sorts the children by name, balance or cleared balance; with recursive, every child's
    // children afterwards (their signals come first). Sends accountChanged(id, Sorted) when the
    // field is one of these three; any other field leaves everything as it is and sends nothing.
    void sort(AccountField field, Qt::SortOrder order, bool recursive);

    // Destroys every node below; texts empty and counters 0. Id, flags and type stay.
    void clear();

    // The node record of the data file, this node and its subtree.
    void save(QDataStream& out) const;
    void load(QDataStream& in);

private:
    friend class AccountList;
    friend class TreeNode<Account>;

    using Less = bool (*)(const Account*, const Account*);

    static constexpr int ExpandedFlag = 2;
    static constexpr qint32 RecordVersion = 2;

    bool nameTaken(const QString& trimmed) const;
    void announceSorted();
    void announceChildren();
    static Less lessFor(AccountField field, Qt::SortOrder order);

    qint32 m_flags;
    AccountType m_type;
    QString m_description;
    QString m_url;
    AccountList& m_list;
};

// Orderings of sibling accounts used by Account::sort.
bool sortAccountNameLT(const Account* a, const Account* b);
bool sortAccountNameGT(const Account* a, const Account* b);
bool sortAccountBalanceLT(const Account* a, const Account* b);
bool sortAccountBalanceGT(const Account* a, const Account* b);
bool sortAccountRecBalanceLT(const Account* a, const Account* b);
bool sortAccountRecBalanceGT(const Account* a, const Account* b);
