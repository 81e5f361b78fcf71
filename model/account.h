#pragma once

#include "kvdecimal.h"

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
// the balance queries add up the subtree at each call.
class Account final
{
public:
    // An empty node: blank texts, zero counters, no children; a group starts expanded.
    Account(Account* parent, AccountList& list, int id, AccountType type);
    ~Account();
    Account(const Account&) = delete;
    Account& operator=(const Account&) = delete;

    int getId() const { return m_id; }
    int getFlags() const { return m_flags; }
    QString getName() const { return m_name; }
    QString getURL() const { return m_url; }
    QString getDescription() const { return m_description; }
    AccountType getType() const { return m_type; }
    bool isGroup() const { return m_type == AccountType::Group; }
    bool isExpanded() const { return (m_flags & ExpandedFlag) != 0; }

    int getChildCount() const { return int(m_children.size()); }
    // The child at row, or null when row is outside the children.
    Account* getChildByIndex(int row) const;
    // The parent's id, -1 for the root.
    int getParentId() const;
    // Position among the parent's children: 0 for the root, -1 when the parent does not hold it.
    int getIndex() const;
    // Depth below the root (the root is 0).
    int getLevel() const;

    // Own figures plus those of every descendant, added up at each call.
    KvDecimal getBalance() const;
    KvDecimal getRecBalance() const;
    int getXCount() const;

    // This node and every node below it, each counted only when withGroups or it is no group.
    int getDescendantCount(bool withGroups) const;
    // Adds the id of every node below this one (not this one).
    void getDescendantIds(std::set<int>& ids) const;
    // This node or a node below it with that id; null when none.
    Account* getDescendantById(int id);
    const Account* getDescendantById(int id) const;
    // True for this node's own id and the id of any node below it.
    bool isDescendant(int id) const;
    // The first node in pre-order, this one first, named exactly the trimmed name; null if none.
    Account* getDescendantByName(const QString& name);
    const Account* getDescendantByName(const QString& name) const;
    // The node at pre-order position index, this node being 0. The counter is consumed by the
    // walk, so a caller may pass it on to the next sibling when null comes back.
    Account* getDescendantByIndex(int& index);
    const Account* getDescendantByIndex(int& index) const;
    // Appends the names of this subtree in pre-order; group names only with withGroups.
    void addChildrenToList(QList<QString>& names, bool withGroups) const;

    // Name, type (int), description, balance and cleared balance (double, units), transaction
    // count (int) or web address; an invalid QVariant for any other field.
    QVariant getField(AccountField field) const;
    AccountInit getInit() const;

    // Name rule: a name equal to the current one (after trimming) is accepted unchanged; an empty
    // text, or a trimmed text that names any node of the tree, is refused; otherwise the trimmed
    // text becomes the name. Sends nothing.
    bool setName(const QString& text);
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
    // Takes child out of the children without destroying it; accountChanged(id, Children).
    void deleteChild(Account* child);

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

    static constexpr int ExpandedFlag = 2;
    static constexpr qint32 RecordVersion = 2;

    // Counter updates from the list's transaction slots.
    void addTransaction(KvDecimal amount, bool cleared);
    void removeTransaction(KvDecimal amount, bool cleared);
    void moveCleared(KvDecimal oldAmount, bool oldCleared, KvDecimal newAmount, bool newCleared);

    bool findIndex(int id, int& position) const;

    int m_id;
    qint32 m_flags;
    QString m_name;
    AccountType m_type;
    QString m_description;
    QString m_url;
    qint32 m_xCount = 0;
    KvDecimal m_balance;
    KvDecimal m_recBalance;
    Account* m_parent; // not owned; null for the root
    AccountList& m_list;
    QList<Account*> m_children; // owned
};

// Orderings of sibling accounts used by Account::sort.
bool sortAccountNameLT(const Account* a, const Account* b);
bool sortAccountNameGT(const Account* a, const Account* b);
bool sortAccountBalanceLT(const Account* a, const Account* b);
bool sortAccountBalanceGT(const Account* a, const Account* b);
bool sortAccountRecBalanceLT(const Account* a, const Account* b);
bool sortAccountRecBalanceGT(const Account* a, const Account* b);
