/*
 * Presents the account tree of the main window's data to Qt views in three columns: name, balance
 * and cleared balance. Each index carries the account's id as its internalId, so reads look the
 * account up in the store and no copy of the tree is kept here. Renames, moves, sorting and
 * deletions are handed to the store, and its reloaded and accountChanged signals come back to
 * slots here so that views can follow. The main window must exist before the model is built,
 * because the constructor takes its data from there. The functions from childId to the end answer
 * questions about the tree by id.
 */
#include "accountlistmodel.h"

#include "accountpropertiesdialog.h"
#include "accountselectdialog.h"
#include "mainwindowbase.h"
#include "prompter.h"
#include "xtemplate.h"

#include <QColor>

using namespace Qt::StringLiterals;

AccountListModel::AccountListModel(QObject* parent)
    : BrelvoTreeModel(u"brelvo_mime_accounts"_s, parent)
    , m_data(MainWindowBase::mainWindow->data)
    , m_cash(u":/Images/cash.png"_s)
    , m_group(u":/Images/actgrp.png"_s)
    , m_ecash(u":/Images/ecash.png"_s)
    , m_check(u":/Images/check.png"_s)
    , m_invest(u":/Images/invest.png"_s)
    , m_credit(u":/Images/credit.png"_s)
    , m_savings(u":/Images/savings.png"_s)
{
    MainWindowBase::mainWindow->accountListModel = this;
    connect(&list(), &AccountList::reloaded, this, &AccountListModel::onReloaded);
    connect(&list(), &AccountList::accountChanged, this, &AccountListModel::accountChanged);
}

AccountListModel::~AccountListModel()
{
    // The window may be gone by now, or another model may have registered itself since; only this
    // model's own registration is withdrawn.
    if (MainWindowBase::mainWindow && MainWindowBase::mainWindow->accountListModel == this)
        MainWindowBase::mainWindow->accountListModel = nullptr;
}

AccountList& AccountListModel::list() const
{
    return m_data.accountList;
}

int AccountListModel::columnCount(const QModelIndex&) const
{
    // This count is repeated in the column branches of data() and headerData(), in isSortColumn()
    // and in the field table of sortNodes(); a new column has to be added to all of them.
    return 3;
}

QVariant AccountListModel::data(const QModelIndex& index, int role) const
{
    // An index can outlive its account, so the id is checked before the lookup below is
    // dereferenced.
    if (!index.isValid() || !nodeExists(int(index.internalId())))
        return {};
    const int id = int(index.internalId());
    const Account& account = *list().getAccountById(id);
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column == 0)
            return account.getName();
        if (column == 1)
            return account.getBalance().toString(1);
        if (column == 2)
            return account.getRecBalance().toString(1);
        return {};
    case Qt::DecorationRole:
        if (column == 0)
            return getIcon(id);
        return {};
    case Qt::ForegroundRole:
        // The comparison is strict, so an amount equal to KvDecimal() keeps the view's normal
        // colour.
        if (column == 1 && account.getBalance() < KvDecimal())
            return QColor(Qt::red);
        if (column == 2 && account.getRecBalance() < KvDecimal())
            return QColor(Qt::red);
        return {};
    case Qt::TextAlignmentRole:
        if (column == 0)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        if (column == 1 || column == 2)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

bool AccountListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != 0 ||
        !nodeExists(int(index.internalId())))
        return false;
    Account& account = *list().getAccountById(int(index.internalId()));
    if (account.setField(AccountField::Name, value))
        return true;
    // A refusal is reported only when the text differs from the current name. If "Cash" is edited
    // and left as "Cash", a false from setField ends the edit without a message.
    if (value.toString() != account.getName())
        Prompter::warning(MainWindowBase::mainWindow, tr("Unable to Change Account Name"),
                          tr("You must enter a unique, non-blank Account name."));
    return false;
}

QVariant AccountListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (section) {
        case 0:
            return tr("Account");
        case 1:
            return tr("Balance");
        case 2:
            return tr("Cleared");
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags AccountListModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the space outside all rows; allowing drops there lets an
    // account be dropped on the empty part of the view.
    if (!index.isValid())
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    const int id = int(index.internalId());
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (id != 0)
        result |= Qt::ItemIsDragEnabled;
    if (index.column() == 0)
        result |= Qt::ItemIsEditable;
    // Only groups take drops, since an ordinary account cannot hold children.
    if (nodeExists(id) && list().getAccountById(id)->isGroup())
        result |= Qt::ItemIsDropEnabled;
    return result;
}

bool AccountListModel::nodeExists(int id) const
{
    return list().accountExists(id);
}

const QIcon& AccountListModel::getIcon(int id) const
{
    // An id without an account is treated as a group, so the caller gets a usable icon instead of
    // a null dereference.
    const AccountType type =
        nodeExists(id) ? list().getAccountById(id)->getType() : AccountType::Group;
    switch (type) {
    case AccountType::Checking:
        return m_check;
    case AccountType::Savings:
        return m_savings;
    case AccountType::CreditCard:
        return m_credit;
    case AccountType::Cash:
        return m_cash;
    case AccountType::ECash:
        return m_ecash;
    case AccountType::Investment:
        return m_invest;
    default:
        return m_group;
    }
}

bool AccountListModel::insertAccount(int parentId, AccountType type)
{
    AccountInit init;
    init.name = type == AccountType::Group ? tr("New Account Group") : tr("New Account");
    init.type = type;
    AccountPropertiesDialog dialog(init, true, MainWindowBase::mainWindow);
    if (Prompter::exec(dialog) != QDialog::Accepted)
        return false;

    // Nothing has been announced or stored up to here, so cancelling the dialog leaves both the
    // tree and the views as they were.
    const QModelIndex parent = indexOfNode(parentId, 0);
    inserting = true;
    // Row 0 here must match the position 0 given to the store's insertAccount, or views would map
    // their rows to the wrong accounts.
    beginInsertRows(parent, 0, 0);
    const int newId = list().insertAccount(parentId, init.type, 0);
    // The account is filled in before endInsertRows, so views first read the new row with its
    // final name and properties.
    list().getAccountById(newId)->update(init);
    endInsertRows();
    inserting = false;

    // A starting balance is booked as an ordinary one-account transaction on envelope 0, once the
    // account exists and has an id. A balance of 250.00 gives one Simple transaction of 250.00; a
    // balance equal to KvDecimal() gives none.
    if (dialog.startup.balance != KvDecimal()) {
        XTemplate t;
        t.type = XTemplateType::Simple;
        t.account = newId;
        t.envelope = 0;
        t.date = dialog.startup.date;
        t.amount = dialog.startup.balance;
        t.code = tr("start");
        t.payee = dialog.startup.note;
        // The account stays; a balance the store cannot hold (typed arithmetic can reach far
        // beyond any amount) is refused with the store's message rather than ending the
        // program from a menu command.
        try {
            m_data.xManager.createXItem(t);
        } catch (const QString& message) {
            Prompter::warning(MainWindowBase::mainWindow, tr("Starting Balance"), message);
        }
    }
    return true;
}

void AccountListModel::deleteAccounts(const QList<int>& ids)
{
    // The ids may lie under different parents, so one reset replaces separate row removals. Views
    // lose their selection and every index they hold.
    beginResetModel();
    for (int id : ids)
        list().deleteAccount(id);
    endResetModel();
}

int AccountListModel::selectAccount(int id, const QString& prompt)
{
    AccountSelectDialog dialog(this, true, MainWindowBase::mainWindow);
    // An id that names no node (the View menu asks with -1) preselects nothing.
    const QModelIndex current = getIndexFromId(id);
    if (current.isValid())
        dialog.accountView->setCurrentIndex(current);
    dialog.label->setText(prompt);
    if (Prompter::exec(dialog) != QDialog::Accepted)
        return -1;
    const QModelIndexList selected = dialog.accountView->selectionModel()->selectedIndexes();
    // Cancelling and accepting without a selection both give -1, so callers cannot tell them
    // apart.
    if (selected.isEmpty())
        return -1;
    // A selected row can yield one index per column, but all of them carry the same id, so the
    // first is enough.
    return int(selected.constFirst().internalId());
}

void AccountListModel::accountChanged(qint32 id, AccountChange change)
{
    nodeChanged(id, int(change));
}

// The row must be below childCount(parentId), because the result is dereferenced unchecked.
int AccountListModel::childId(int parentId, int row) const
{
    return list().getAccountByParent(parentId, row)->getId();
}

// A missing id counts as having no children, whereas parentIdOf, rowOf and acceptsChildren require
// an existing one.
int AccountListModel::childCount(int id) const
{
    return nodeExists(id) ? list().getAccountById(id)->getChildCount() : 0;
}

int AccountListModel::parentIdOf(int id) const
{
    return list().getAccountById(id)->getParentId();
}

int AccountListModel::rowOf(int id) const
{
    return list().getAccountById(id)->getIndex();
}

QList<BrelvoTreeModel::NodeRow> AccountListModel::preOrder() const
{
    return walk(list().getRoot());
}

bool AccountListModel::acceptsChildren(int id) const
{
    return list().getAccountById(id)->isGroup();
}

bool AccountListModel::isInSubtree(int top, int id) const
{
    return list().getAccountById(top)->isDescendant(id);
}

void AccountListModel::moveNode(int id, int parentId, int row)
{
    list().moveAccount(id, parentId, row);
}

bool AccountListModel::isSortColumn(int column) const
{
    return column >= 0 && column < 3;
}

void AccountListModel::sortNodes(int id, int column, Qt::SortOrder order, bool recursive)
{
    // The order follows the columns of data(): column 2 sorts by RecBalance. The range test below
    // keeps -1 or 3 from reading outside the table.
    static constexpr AccountField fields[] = {AccountField::Name, AccountField::Balance,
                                              AccountField::RecBalance};
    if (isSortColumn(column))
        list().sort(id, fields[column], order, recursive);
}

std::optional<bool> AccountListModel::storedExpanded(int id) const
{
    const Account& account = *list().getAccountById(id);
    // An account that is no group has no expansion state, which is different from a collapsed
    // group's false.
    if (!account.isGroup())
        return std::nullopt;
    return account.isExpanded();
}

void AccountListModel::storeExpanded(int id, bool expanded)
{
    Account& account = *list().getAccountById(id);
    if (expanded)
        account.expand();
    else
        account.collapse();
}
