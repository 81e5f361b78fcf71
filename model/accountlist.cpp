#include "accountlist.h"

#include "xdata.h"
#include "xitem.h"

#include <QIODevice>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace {

// The account side of a record, as the counters see it.
struct AccountSide
{
    int account;
    KvDecimal amount;
    bool cleared; // pending (2) counts as cleared, like cleared (3)
};

AccountSide accountSide(const XData& data)
{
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
    return m_root.getDescendantById(id) != nullptr;
}

bool AccountList::accountExists(const QString& name) const
{
    return m_root.getDescendantByName(name) != nullptr;
}

const Account* AccountList::getAccountById(int id) const
{
    const Account* account = m_root.getDescendantById(id);
    if (!account)
        throw u"Bad Account id"_s;
    return account;
}

Account* AccountList::getAccountById(int id)
{
    return const_cast<Account*>(std::as_const(*this).getAccountById(id));
}

const Account* AccountList::getAccountByName(const QString& name) const
{
    const Account* account = m_root.getDescendantByName(name);
    if (!account)
        throw u"Bad Account name"_s;
    return account;
}

Account* AccountList::getAccountByName(const QString& name)
{
    return const_cast<Account*>(std::as_const(*this).getAccountByName(name));
}

const Account* AccountList::getAccountByIndex(int index) const
{
    const Account* account = index >= 0 ? m_root.getDescendantByIndex(index) : nullptr;
    if (!account)
        throw u"Bad Account index"_s;
    return account;
}

Account* AccountList::getAccountByIndex(int index)
{
    return const_cast<Account*>(std::as_const(*this).getAccountByIndex(index));
}

const Account* AccountList::getAccountByParent(int parentId, int row) const
{
    const Account* parent = m_root.getDescendantById(parentId);
    if (!parent)
        throw u"Error: Bad Parent Account id"_s;
    const Account* child = parent->getChildByIndex(row);
    if (!child)
        throw u"Error: Bad Child Account index"_s;
    return child;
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

QList<QString> AccountList::getAccounts(bool sorted, bool withGroups) const
{
    QStringList names;
    m_root.addChildrenToList(names, withGroups);
    if (sorted)
        names.sort(Qt::CaseSensitive);
    return names;
}

void AccountList::getMap(QMap<int, QString>& map) const
{
    map.clear();
    auto add = [&map](const Account& node, auto& self) -> void {
        map.insert(node.getId(), node.getName());
        for (int row = 0; row < node.getChildCount(); ++row)
            self(*node.getChildByIndex(row), self);
    };
    add(m_root, add);
}

int AccountList::insertAccount(int parentId, AccountType type, int row)
{
    Account* parent = m_root.getDescendantById(parentId);
    if (!parent)
        throw u"Bad Account id"_s;
    if (!parent->isGroup())
        throw u"Attempt to insert account to non group parent"_s;
    const int id = m_nextId++;
    parent->insertChild(new Account(parent, *this, id, type), row);
    emit reloaded();
    return id;
}

void AccountList::moveAccount(int id, int newParentId, int row)
{
    Account* account = m_root.getDescendantById(id);
    if (!account)
        throw u"Bad account id"_s;
    if (account->isDescendant(newParentId))
        throw u"Attempt to move parent account onto child"_s;
    if (id == 0)
        throw u"Attempt to move root account"_s;
    Account* newParent = m_root.getDescendantById(newParentId);
    if (!newParent)
        throw u"Bad parent account id"_s;
    if (!newParent->isGroup())
        throw u"Attempt to move account onto non group"_s;

    Account* oldParent = account->m_parent;
    oldParent->m_children.removeOne(account);
    emit accountChanged(oldParent->getId(), AccountChange::Children);
    newParent->insertChild(account, row);
}

void AccountList::deleteAccount(int id)
{
    Account* account = m_root.getDescendantById(id);
    if (!account)
        throw u"Bad account id"_s;
    if (account->getChildCount() > 0)
        throw u"Attempt to delete non-empty group"_s;
    if (id == 0)
        throw u"Attempt to delete root account"_s;
    if (!account->isGroup() && getCount(false) == 1)
        throw u"Attempt to delete last account"_s;

    emit accountDeleted(id);

    Account* parent = account->m_parent;
    parent->m_children.removeOne(account);
    emit accountChanged(parent->getId(), AccountChange::Children);
    delete account;
}

void AccountList::sort(int id, AccountField field, Qt::SortOrder order, bool recursive)
{
    Account* account = m_root.getDescendantById(id);
    if (!account)
        throw u"Bad account id"_s;
    account->sort(field, order, recursive);
}

void AccountList::emitAccountChanged(int id, AccountChange change)
{
    emit accountChanged(id, change);
}

void AccountList::save(QDataStream& out) const
{
    out << PartVersion;
    m_root.save(out);
    out << m_nextId;
}

namespace {

// Nesting far beyond any budget, and far within the stack.
constexpr int MaxDepth = 256;
// The fewest bytes an account record of any version takes on file.
constexpr qint64 MinRecordBytes = 48;
// Node figures are added up over subtrees and with the transactions' amounts: all of them
// together must leave room in 64 bits.
constexpr qint64 MaxMagnitude = qint64(1) << 60;

bool addMagnitude(qint64& total, qint64 value, qint64 limit)
{
    if (value < -limit || value > limit)
        return false;
    total += value < 0 ? -value : value;
    return total <= limit;
}

// Walks the account part as stored, building nothing, to tell whether it may be read: every
// count backed by the data left, nesting bounded, the root the group 0, ids unique and below
// the next id, and the figures small enough to add up.
class AccountPartWalk final
{
public:
    explicit AccountPartWalk(QDataStream& in)
        : m_in(in)
    {
    }

    bool walk()
    {
        qint32 nextId = 0;
        if (!node(0))
            return false;
        m_in >> nextId;
        return m_in.status() == QDataStream::Ok && m_maxId < nextId;
    }

private:
    bool node(int depth)
    {
        qint32 version = 0;
        qint32 id = 0;
        qint32 flags = 0;
        qint32 type = 0;
        qint32 xCount = 0;
        qint32 childCount = 0;
        qint64 balance = 0;
        qint64 recBalance = 0;
        QString text;
        m_in >> version >> id >> flags >> text >> type >> text >> xCount >> balance >> recBalance >>
            childCount;
        if (version >= 2)
            m_in >> text;
        if (m_in.status() != QDataStream::Ok)
            return false;
        if (depth == 0 && (id != 0 || AccountType(type) != AccountType::Group))
            return false;
        if (id < 0 || !m_ids.insert(id).second)
            return false;
        m_maxId = std::max(m_maxId, id);
        if (!addMagnitude(m_counts, xCount, std::numeric_limits<qint32>::max()) ||
            !addMagnitude(m_balances, balance, MaxMagnitude) ||
            !addMagnitude(m_recBalances, recBalance, MaxMagnitude))
            return false;
        if (childCount == 0)
            return true;
        if (childCount < 0 || depth >= MaxDepth ||
            childCount > m_in.device()->bytesAvailable() / MinRecordBytes)
            return false;
        for (qint32 i = 0; i < childCount; ++i) {
            if (!node(depth + 1))
                return false;
        }
        return true;
    }

    QDataStream& m_in;
    std::unordered_set<qint32> m_ids;
    qint32 m_maxId = 0;
    qint64 m_counts = 0;
    qint64 m_balances = 0;
    qint64 m_recBalances = 0;
};

// Whether the account part that follows in the stream may be read. The walk runs inside a
// transaction of the device, which is rolled back, so the real read starts where the walk did.
// Device transactions do not nest: a caller already inside one cannot have the part walked.
bool isReadableAccountPart(QDataStream& in)
{
    QIODevice* device = in.device();
    if (!device || in.status() != QDataStream::Ok || device->isTransactionStarted())
        return false;
    device->startTransaction();
    QDataStream walk(device);
    walk.setVersion(in.version());
    walk.setByteOrder(in.byteOrder());
    const bool readable = AccountPartWalk(walk).walk();
    device->rollbackTransaction();
    return readable;
}

} // namespace

void AccountList::load(QDataStream& in)
{
    qint32 version = 0;
    in >> version;
    if (version > PartVersion)
        throw u"Account version too big"_s;
    clear();
    if (!isReadableAccountPart(in)) {
        in.setStatus(QDataStream::ReadCorruptData);
        emit reloaded();
        return;
    }
    m_root.load(in);
    in >> m_nextId;
    emit reloaded();
}

Account* AccountList::recordAccount(int accountId)
{
    Account* account = m_root.getDescendantById(accountId);
    if (account && account->isGroup())
        throw u"XItem cannot be in Account Group"_s;
    return account;
}

void AccountList::xItemCreated(XItem& item)
{
    const XData& data = item.getXData();
    if (data.kind == XDataType::Free)
        return;
    const AccountSide side = accountSide(data);
    Account* account = recordAccount(side.account);
    if (!account)
        return;
    account->addTransaction(side.amount, side.cleared);
    emit accountChanged(account->getId(), AccountChange::Counters);
}

void AccountList::xItemDeleted(XItem& item)
{
    const XData& data = item.getXData();
    if (data.kind == XDataType::Free)
        return;
    const AccountSide side = accountSide(data);
    Account* account = recordAccount(side.account);
    if (!account)
        return;
    account->removeTransaction(side.amount, side.cleared);
    emit accountChanged(account->getId(), AccountChange::Counters);
}

void AccountList::xItemChanged(XItem& item, const XData& before)
{
    const XData& data = item.getXData();
    if (data.kind == XDataType::Free)
        return;
    const AccountSide was = accountSide(before);
    const AccountSide now = accountSide(data);

    if (was.account != now.account) {
        // The old account is settled and announced before the new one is looked at, so a
        // refusal for the new one leaves the old one already updated.
        if (Account* old = recordAccount(was.account)) {
            old->removeTransaction(was.amount, was.cleared);
            emit accountChanged(old->getId(), AccountChange::Counters);
        }
        if (Account* current = recordAccount(now.account)) {
            current->addTransaction(now.amount, now.cleared);
            emit accountChanged(current->getId(), AccountChange::Counters);
        }
        return;
    }

    if (was.amount == now.amount) {
        if (was.cleared == now.cleared)
            return;
        // Only the clearing state moved: no group test on this path, as a record cannot have
        // been admitted to a group in the first place.
        if (Account* account = m_root.getDescendantById(now.account)) {
            account->moveCleared(was.amount, was.cleared, now.amount, now.cleared);
            emit accountChanged(account->getId(), AccountChange::Counters);
        }
        return;
    }

    if (Account* account = recordAccount(now.account)) {
        account->moveCleared(was.amount, was.cleared, now.amount, now.cleared);
        emit accountChanged(account->getId(), AccountChange::Counters);
    }
}
