/*
 * Keeps the account tree together with m_byId, an index from id to node, and reports changes by
 * signal. Lookups by id use the index; those by name or position walk from the root. The index
 * must match the tree when receivers run, so inserting and deleting update it and clear() and
 * load() rebuild it. The xItem slots carry transaction changes into the counters of the nodes.
 */
#include "accountlist.h"

#include "modelerror.h"
#include "treelist.h"
#include "treepartcheck.h"
#include "xdata.h"
#include "xitem.h"

using namespace Qt::StringLiterals;

namespace {

// The account side of a record; pending (2) counts as cleared, like cleared (3).
TreeList::RecordSide accountSide(const XData& data)
{
    // Any status but 1 counts as cleared: an amount of 5 gives {account, 5, false} with status 1
    // and {account, 5, true} with 2 or 3.
    return {data.account, data.amount, data.accountStatus != 1};
}

} // namespace

AccountList::AccountList()
    : m_root(nullptr, *this, 0, AccountType::Group)
{
    clear();
}

AccountList::~AccountList() = default;

void AccountList::clear()
{
    m_root.clear();
    // Comes before setField and expand, which send signals: a receiver looking up an id would
    // otherwise find a pointer to a destroyed node.
    TreeList::reindex(m_root, m_byId);
    m_root.setField(AccountField::Name, tr("Accounts"));
    m_root.expand();
    m_nextId = 1;
    emit reloaded();
}

int AccountList::getCount(bool withGroups) const
{
    return m_root.getDescendantCount(withGroups);
}

bool AccountList::accountExists(int id) const
{
    return TreeList::findById(m_byId, id) != nullptr;
}

bool AccountList::accountExists(const QString& name) const
{
    return m_root.getDescendantByName(name) != nullptr;
}

const Account* AccountList::getAccountById(int id) const
{
    return TreeList::requireById(m_byId, id, u"Bad Account id"_s);
}

Account* AccountList::getAccountById(int id)
{
    return const_cast<Account*>(std::as_const(*this).getAccountById(id));
}

const Account* AccountList::getAccountByName(const QString& name) const
{
    return TreeList::requireByName(m_root, name, u"Bad Account name"_s);
}

Account* AccountList::getAccountByName(const QString& name)
{
    return const_cast<Account*>(std::as_const(*this).getAccountByName(name));
}

const Account* AccountList::getAccountByIndex(int index) const
{
    return TreeList::requireByIndex(m_root, index, u"Bad Account index"_s);
}

Account* AccountList::getAccountByIndex(int index)
{
    return const_cast<Account*>(std::as_const(*this).getAccountByIndex(index));
}

const Account* AccountList::getAccountByParent(int parentId, int row) const
{
    return TreeList::requireByParent(m_byId, parentId, row, u"Error: Bad Parent Account id"_s,
                                     u"Error: Bad Child Account index"_s);
}

Account* AccountList::getAccountByParent(int parentId, int row)
{
    return const_cast<Account*>(std::as_const(*this).getAccountByParent(parentId, row));
}

int AccountList::getAccountIndex(int id) const
{
    int position = 0;
    return m_root.findIndex(id, position) ? position : -1;
}

QList<Account*> AccountList::getPreOrder()
{
    QList<Account*> nodes;
    nodes.reserve(m_byId.size());
    TreeList::appendPreOrder(m_root, nodes);
    return nodes;
}

QList<QString> AccountList::getAccounts(bool sorted, bool withGroups) const
{
    QStringList names;
    m_root.addChildrenToList(names, withGroups);
    return TreeList::sortedIf(names, sorted);
}

void AccountList::getMap(QMap<int, QString>& map) const
{
    TreeList::fillMap(m_root, map);
}

int AccountList::insertAccount(int parentId, AccountType type, int row)
{
    Account* parent = TreeList::findById(m_byId, parentId);
    if (!parent)
        throw u"Bad Account id"_s;
    if (!parent->isGroup())
        throw u"Attempt to insert account to non group parent"_s;
    const int id = m_nextId++;
    auto* account = new Account(parent, *this, id, type);
    // Indexed before insertChild, because its Children signal may make a receiver look up the new
    // id.
    m_byId.insert(id, account);
    parent->insertChild(account, row);
    emit reloaded();
    return id;
}

void AccountList::moveAccount(int id, int newParentId, int row)
{
    Account* account = TreeList::requireById(m_byId, id, u"Bad account id"_s);
    if (account->isDescendant(newParentId))
        throw u"Attempt to move parent account onto child"_s;
    if (id == 0)
        throw u"Attempt to move root account"_s;
    Account* newParent = TreeList::findById(m_byId, newParentId);
    if (!newParent)
        throw u"Bad parent account id"_s;
    if (!newParent->isGroup())
        throw u"Attempt to move account onto non group"_s;

    // Between these two calls no node owns the account, so every test must come before them. The
    // index needs no change, as the node stays the same object. Moving A from A, B, C to row 1 of
    // the same group gives B, A, C.
    account->m_parent->deleteChild(account);
    newParent->insertChild(account, row);
}

void AccountList::deleteAccount(int id)
{
    Account* account = TreeList::requireById(m_byId, id, u"Bad account id"_s);
    if (account->getChildCount() > 0)
        throw u"Attempt to delete non-empty group"_s;
    if (id == 0)
        throw u"Attempt to delete root account"_s;
    // Groups are left out of the count: with two accounts and an empty group, one account can go,
    // but the second is then refused.
    if (!account->isGroup() && getCount(false) == 1)
        throw u"Attempt to delete last account"_s;

    // The transaction store drops the account's records during this signal, and their removal
    // comes back through xItemDeleted, which looks the node up by id. The node must therefore
    // leave the index only afterwards, and before it is destroyed.
    emit accountDeleted(id);
    TreeList::unindexSubtree(*account, m_byId);
    Account::destroy(account);
}

void AccountList::sort(int id, AccountField field, Qt::SortOrder order, bool recursive)
{
    TreeList::requireById(m_byId, id, u"Bad account id"_s)->sort(field, order, recursive);
}

void AccountList::emitAccountChanged(int id, AccountChange change)
{
    emit accountChanged(id, change);
}

void AccountList::save(QDataStream& out) const
{
    out << PartVersion;
    m_root.save(out);
    // Stored and not derived from the highest id in the tree: a deleted node may have had a higher
    // one, which must not be given out again.
    out << m_nextId;
}

namespace {

// The fewest bytes an account record of any version takes on file.
constexpr qint64 MinRecordBytes = 48;

// The fields of an account record before its children; the root must be a group.
void readAccountHead(QDataStream& in, TreeNodeHead& head)
{
    // Must read the same fields in the same order as Account::load; flags and texts are read only
    // to move the stream on. A version 1 record with empty texts has eight 4-byte values and two
    // 8-byte counts, which makes the 48 of MinRecordBytes.
    qint32 flags = 0;
    qint32 type = 0;
    QString text;
    in >> head.version >> head.id >> flags >> text >> type >> text >> head.xCount >> head.balance >>
        head.recBalance >> head.childCount;
    if (head.version >= 2)
        in >> text;
    head.mayBeRoot = AccountType(type) == AccountType::Group;
}

} // namespace

void AccountList::load(QDataStream& in)
{
    qint32 version = 0;
    in >> version;
    if (version > PartVersion)
        throw NewerPartError(u"Account version too big"_s);
    clear();
    // The web address stands before the children: nothing follows them.
    TreePartCheck::readPart(in, m_root, m_nextId, MinRecordBytes, readAccountHead,
                            [](QDataStream&, const TreeNodeHead&) {});
    // Account::load appends nodes without indexing them, so their ids can be looked up only from
    // here on. After a damaged part this indexes the root alone.
    TreeList::reindex(m_root, m_byId);
    emit reloaded();
}

Account* AccountList::recordAccount(int accountId)
{
    // Finding nothing is no error: a record may name no account, as with -1, and null then lets it
    // be passed over.
    Account* account = TreeList::findById(m_byId, accountId);
    if (account && account->isGroup())
        throw u"A transaction cannot be in an account group"_s;
    return account;
}

void AccountList::xItemCreated(XItem& item)
{
    const XData& data = item.getXData();
    if (data.kind == XDataType::Free)
        return;
    TreeRecordFollower::added(
        accountSide(data), [this](int id) { return recordAccount(id); },
        [this](int id) { emit accountChanged(id, AccountChange::Counters); });
}

void AccountList::xItemDeleted(XItem& item)
{
    const XData& data = item.getXData();
    if (data.kind == XDataType::Free)
        return;
    TreeRecordFollower::removed(
        accountSide(data), [this](int id) { return recordAccount(id); },
        [this](int id) { emit accountChanged(id, AccountChange::Counters); });
}

void AccountList::xItemChanged(XItem& item, const XData& before)
{
    // The item already holds the new values, so the old side has to come from before: when a
    // record of 40 moves from account 1 to account 2, the first loses 40 and the second gains it.
    const XData& data = item.getXData();
    if (data.kind == XDataType::Free)
        return;
    // When only the clearing state moved there is no group test, as a record cannot have been
    // admitted to a group in the first place.
    TreeRecordFollower::changed(
        accountSide(before), accountSide(data), [this](int id) { return recordAccount(id); },
        [this](int id) { return TreeList::findById(m_byId, id); },
        [this](int id) { emit accountChanged(id, AccountChange::Counters); });
}
