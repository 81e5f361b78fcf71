#pragma once

#include "account.h"
#include "treelist.h"

#include "xdata.h"

#include <QMap>
#include <QObject>

class XItem;

// The account tree of the open budget. The root (id 0, a group named "Accounts") is held by value;
// groups and accounts of six kinds hang below it to any depth. Nodes are addressed by id, by
// name, by pre-order position (root 0, groups counted) or by parent id and row. Names are unique
// over the whole tree. Every refusal throws a QString naming the fault and leaves the tree as it
// was.
class AccountList final : public QObject
{
    Q_OBJECT

public:
    // A tree holding only the root; runs clear().
    AccountList();
    ~AccountList() override;

    // Destroys every node below the root, names the root "Accounts" (accountChanged(0, Name)),
    // expands it (accountChanged(0, Property)), restarts ids at 1 and sends reloaded().
    void clear();

    // Number of nodes, the root included; groups (and so the root) only with withGroups.
    int getCount(bool withGroups) const;
    bool accountExists(int id) const;
    // True when any node is named exactly the trimmed name.
    bool accountExists(const QString& name) const;

    // Throws "Bad Account id".
    Account* getAccountById(int id);
    const Account* getAccountById(int id) const;
    // The first match in pre-order; throws "Bad Account name".
    Account* getAccountByName(const QString& name);
    const Account* getAccountByName(const QString& name) const;
    // The node at that pre-order position (0 is the root); throws "Bad Account index".
    Account* getAccountByIndex(int index);
    const Account* getAccountByIndex(int index) const;
    // Throws "Error: Bad Parent Account id" or "Error: Bad Child Account index".
    Account* getAccountByParent(int parentId, int row);
    const Account* getAccountByParent(int parentId, int row) const;
    // Pre-order position of the node, or -1.
    int getAccountIndex(int id) const;
    const Account& getRoot() const { return m_root; }
    // Every node in pre-order, the root first; one walk of the tree.
    QList<Account*> getPreOrder();

    // Names in pre-order, group names (the root's too) only with withGroups; sorted
    // case-sensitively when sorted is true.
    QList<QString> getAccounts(bool sorted, bool withGroups) const;
    // Replaces the map's content by id -> name for every node, root and groups included.
    void getMap(QMap<int, QString>& map) const;

    // Creates an unnamed node of that type at row under group parentId and returns its id
    // (never given out before in this file). Sends accountChanged(parentId, Children), then
    // reloaded(). Throws "Bad Account id" or "Attempt to insert account to non group parent".
    int insertAccount(int parentId, AccountType type, int row);
    // Moves node id with its subtree to row under group newParentId, the row counted without the
    // node. Sends accountChanged(old parent, Children) then accountChanged(new parent, Children).
    // Throws "Bad account id", "Attempt to move parent account onto child", "Attempt to move root
    // account", "Bad parent account id" or "Attempt to move account onto non group".
    void moveAccount(int id, int newParentId, int row);
    // Sends accountDeleted(id) while the node is still in the tree (its transactions go away
    // then), removes it (accountChanged(parent, Children)) and destroys it. Throws "Bad account
    // id", "Attempt to delete non-empty group", "Attempt to delete root account" or "Attempt to
    // delete last account".
    void deleteAccount(int id);
    // Account::sort on node id; throws "Bad account id".
    void sort(int id, AccountField field, Qt::SortOrder order, bool recursive);

    void emitAccountChanged(int id, AccountChange change);

    // The account part of the data file. load() throws "Account version too big" for a part
    // written by a newer program, before anything changes; otherwise it clears the tree, reads
    // the nodes and the next id as stored (counters included) and sends reloaded(). A damaged
    // part (a root that is not the group 0, an id below 0, used twice or not below the next
    // id, a count or nesting beyond the data, figures too large to add up) is not read: the
    // stream's status becomes ReadCorruptData and the tree stays cleared.
    void save(QDataStream& out) const;
    void load(QDataStream& in);
    // The id the next new node will take; every id in the tree is below it.
    qint32 getNextId() const { return m_nextId; }

signals:
    // The tree was rebuilt or grew a node; views reset.
    void reloaded();
    void accountChanged(qint32 id, AccountChange change);
    // Node id is about to go; it is still in the tree while receivers run.
    void accountDeleted(qint32 id);

public slots:
    // Follow the transaction store: each keeps the own count, balance and cleared balance of the
    // record's account and sends accountChanged(account, Counters). Records of kind 0 and
    // records whose account names no node are ignored. A record on a group throws
    // "A transaction cannot be in an account group".
    void xItemChanged(XItem& item, const XData& before);
    void xItemDeleted(XItem& item);
    void xItemCreated(XItem& item);

private:
    static constexpr qint32 PartVersion = 2;

    // The node a record's account names, or null when it names none; throws for a group.
    Account* recordAccount(int accountId);

    Account m_root;
    qint32 m_nextId = 1;
    // Every node by id, so lookups by id do not walk the tree.
    TreeList::IdIndex<Account> m_byId;
};
