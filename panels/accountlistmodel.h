#pragma once

#include "account.h"
#include "brelvotreemodel.h"

#include <QIcon>

class AccountList;
class BrelvoData;

// The document's account tree for Qt's item views, in three columns: 0 name, 1 balance, 2
// cleared balance (each figure the sum over the node's subtree). One instance exists, owned by
// the account panel and shared by every dialog that shows the account tree; while it lives,
// MainWindowBase::mainWindow->accountListModel points to it. It also carries the account
// operations that need both the tree and the views' bookkeeping: inserting an account with its
// starting balance, deleting accounts, sorting, moving by drag and drop (payload format
// "brelvo_mime_accounts"), and the groups' expanded state. Only groups keep an expanded state
// and accept drops. Every dialog and box runs through the Prompter. GUI thread only.
class AccountListModel final : public BrelvoTreeModel
{
    Q_OBJECT
public:
    // Loads the icons and follows the document of MainWindowBase::mainWindow: its account
    // tree's reloaded() resets the model, accountChanged repaints (see BrelvoTreeModel).
    explicit AccountListModel(QObject* parent = nullptr);
    ~AccountListModel() override;

    int columnCount(const QModelIndex& parent = {}) const override;
    // Name (display, edit), type icon, red foreground for a negative figure, alignment.
    QVariant data(const QModelIndex& index, int role) const override;
    // Renames the node in column 0 (edit role). A name the tree refuses shows "Unable to Change
    // Account Name" unless the value is the present name; false then.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Selectable, enabled, draggable but the root, editable in column 0, drop-enabled for
    // groups; an invalid index stands for the root.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool nodeExists(int id) const override;

    // The icon of the node's type (a group's for any type above Investment).
    const QIcon& getIcon(int id) const;

    // Asks for the new node's properties (type preset; a group for AccountType::Group) and
    // inserts it at the top of group parentId; for an account with a starting balance other
    // than 0 books the starting-balance transaction on it and the root envelope. False when the
    // dialog was cancelled; nothing changed then.
    bool insertAccount(int parentId, AccountType type);
    // Deletes the accounts in list order inside one model reset. The tree's refusals are the
    // caller's to avoid (AccountListView checks first).
    void deleteAccounts(const QList<int>& ids);
    // Runs the account selection dialog (groups refused) with node id preselected (nothing
    // when id names no node) and prompt in its label; the chosen account's id, or -1.
    int selectAccount(int id, const QString& prompt);

    QMap<int, int> getAccountIndexes() const { return getNodeRows(); }
    void setAccountIndexes(const QMap<int, int>& rows) { setNodeRows(rows); }

public slots:
    void accountChanged(qint32 id, AccountChange change);

protected:
    int childId(int parentId, int row) const override;
    int childCount(int id) const override;
    int parentIdOf(int id) const override;
    int rowOf(int id) const override;
    QList<NodeRow> preOrder() const override;
    bool acceptsChildren(int id) const override;
    bool isInSubtree(int top, int id) const override;
    void moveNode(int id, int parentId, int row) override;
    bool isSortColumn(int column) const override;
    void sortNodes(int id, int column, Qt::SortOrder order, bool recursive) override;
    std::optional<bool> storedExpanded(int id) const override;
    void storeExpanded(int id, bool expanded) override;

private:
    AccountList& list() const;

    BrelvoData& m_data;
    QIcon m_cash;
    QIcon m_group;
    QIcon m_ecash;
    QIcon m_check;
    QIcon m_invest;
    QIcon m_credit;
    QIcon m_savings;
};
