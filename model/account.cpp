#include "account.h"

#include "accountlist.h"

#include <algorithm>

using namespace Qt::StringLiterals;

Account::Account(Account* parent, AccountList& list, int id, AccountType type)
    : m_id(id)
    , m_flags(type == AccountType::Group ? ExpandedFlag : 0)
    , m_type(type)
    , m_parent(parent)
    , m_list(list)
{
}

Account::~Account()
{
    qDeleteAll(m_children);
}

Account* Account::getChildByIndex(int row) const
{
    if (row < 0 || row >= m_children.size())
        return nullptr;
    return m_children.at(row);
}

int Account::getParentId() const
{
    return m_parent ? m_parent->m_id : -1;
}

int Account::getIndex() const
{
    if (!m_parent)
        return 0;
    return int(m_parent->m_children.indexOf(this));
}

int Account::getLevel() const
{
    int level = 0;
    for (const Account* node = m_parent; node; node = node->m_parent)
        ++level;
    return level;
}

KvDecimal Account::getBalance() const
{
    KvDecimal sum = m_balance;
    for (const Account* child : m_children)
        sum += child->getBalance();
    return sum;
}

KvDecimal Account::getRecBalance() const
{
    KvDecimal sum = m_recBalance;
    for (const Account* child : m_children)
        sum += child->getRecBalance();
    return sum;
}

int Account::getXCount() const
{
    int count = m_xCount;
    for (const Account* child : m_children)
        count += child->getXCount();
    return count;
}

int Account::getDescendantCount(bool withGroups) const
{
    int count = (withGroups || !isGroup()) ? 1 : 0;
    for (const Account* child : m_children)
        count += child->getDescendantCount(withGroups);
    return count;
}

void Account::getDescendantIds(std::set<int>& ids) const
{
    for (const Account* child : m_children) {
        ids.insert(child->m_id);
        child->getDescendantIds(ids);
    }
}

const Account* Account::getDescendantById(int id) const
{
    if (m_id == id)
        return this;
    for (const Account* child : m_children) {
        if (const Account* found = child->getDescendantById(id))
            return found;
    }
    return nullptr;
}

Account* Account::getDescendantById(int id)
{
    return const_cast<Account*>(std::as_const(*this).getDescendantById(id));
}

bool Account::isDescendant(int id) const
{
    return getDescendantById(id) != nullptr;
}

const Account* Account::getDescendantByName(const QString& name) const
{
    const QString wanted = name.trimmed();
    if (m_name == wanted)
        return this;
    for (const Account* child : m_children) {
        if (const Account* found = child->getDescendantByName(wanted))
            return found;
    }
    return nullptr;
}

Account* Account::getDescendantByName(const QString& name)
{
    return const_cast<Account*>(std::as_const(*this).getDescendantByName(name));
}

const Account* Account::getDescendantByIndex(int& index) const
{
    if (index == 0)
        return this;
    --index;
    for (const Account* child : m_children) {
        if (const Account* found = child->getDescendantByIndex(index))
            return found;
    }
    return nullptr;
}

Account* Account::getDescendantByIndex(int& index)
{
    return const_cast<Account*>(std::as_const(*this).getDescendantByIndex(index));
}

void Account::addChildrenToList(QList<QString>& names, bool withGroups) const
{
    if (withGroups || !isGroup())
        names.append(m_name);
    for (const Account* child : m_children)
        child->addChildrenToList(names, withGroups);
}

bool Account::findIndex(int id, int& position) const
{
    if (m_id == id)
        return true;
    ++position;
    for (const Account* child : m_children) {
        if (child->findIndex(id, position))
            return true;
    }
    return false;
}

QVariant Account::getField(AccountField field) const
{
    switch (field) {
    case AccountField::Name:
        return m_name;
    case AccountField::Type:
        return int(m_type);
    case AccountField::Description:
        return m_description;
    case AccountField::Balance:
        return getBalance().toDouble();
    case AccountField::RecBalance:
        return getRecBalance().toDouble();
    case AccountField::XCount:
        return getXCount();
    case AccountField::URL:
        return m_url;
    }
    return {};
}

AccountInit Account::getInit() const
{
    return AccountInit{m_name, m_type, m_description, m_url};
}

bool Account::setName(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == m_name)
        return true;
    if (text.isEmpty())
        return false;
    if (m_list.accountExists(trimmed))
        return false;
    m_name = trimmed;
    return true;
}

bool Account::setField(AccountField field, const QVariant& value)
{
    switch (field) {
    case AccountField::Name:
        if (!setName(value.toString().trimmed()))
            return false;
        m_list.emitAccountChanged(m_id, AccountChange::Name);
        return true;
    case AccountField::Type:
        m_type = AccountType(value.toInt());
        break;
    case AccountField::Description:
        m_description = value.toString();
        break;
    case AccountField::URL:
        m_url = value.toString();
        break;
    default:
        return false;
    }
    m_list.emitAccountChanged(m_id, AccountChange::Property);
    return true;
}

void Account::update(const AccountInit& init)
{
    if (!setName(init.name))
        return;
    m_type = init.type;
    m_description = init.description;
    m_url = init.url;
    m_list.emitAccountChanged(m_id, AccountChange::Name);
}

void Account::expand()
{
    if (!isGroup())
        throw u"Attempt to expand non group"_s;
    m_flags |= ExpandedFlag;
    m_list.emitAccountChanged(m_id, AccountChange::Property);
}

void Account::collapse()
{
    if (!isGroup())
        throw u"Attempt to collapse non group"_s;
    m_flags &= ~ExpandedFlag;
    m_list.emitAccountChanged(m_id, AccountChange::Property);
}

void Account::insertChild(Account* child, int row)
{
    if (!isGroup())
        throw u"Attempt to insert child account on non group"_s;
    child->m_parent = this;
    // Callers pass valid rows; a stray one lands at the nearest end rather than corrupting the
    // list.
    m_children.insert(std::clamp(row, 0, int(m_children.size())), child);
    m_list.emitAccountChanged(m_id, AccountChange::Children);
}

void Account::deleteChild(Account* child)
{
    m_children.removeOne(child);
    m_list.emitAccountChanged(m_id, AccountChange::Children);
}

void Account::sort(AccountField field, Qt::SortOrder order, bool recursive)
{
    const bool ascending = order == Qt::AscendingOrder;
    bool (*less)(const Account*, const Account*) = nullptr;
    switch (field) {
    case AccountField::Name:
        less = ascending ? sortAccountNameLT : sortAccountNameGT;
        break;
    case AccountField::Balance:
        less = ascending ? sortAccountBalanceLT : sortAccountBalanceGT;
        break;
    case AccountField::RecBalance:
        less = ascending ? sortAccountRecBalanceLT : sortAccountRecBalanceGT;
        break;
    default:
        break;
    }
    if (less)
        std::sort(m_children.begin(), m_children.end(), less);
    if (recursive) {
        for (Account* child : std::as_const(m_children))
            child->sort(field, order, true);
    }
    if (less)
        m_list.emitAccountChanged(m_id, AccountChange::Sorted);
}

void Account::clear()
{
    qDeleteAll(m_children);
    m_children.clear();
    m_name.clear();
    m_description.clear();
    m_url.clear();
    m_xCount = 0;
    m_balance = KvDecimal();
    m_recBalance = KvDecimal();
}

void Account::addTransaction(KvDecimal amount, bool cleared)
{
    m_balance += amount;
    if (cleared)
        m_recBalance += amount;
    ++m_xCount;
}

void Account::removeTransaction(KvDecimal amount, bool cleared)
{
    m_balance -= amount;
    if (cleared)
        m_recBalance -= amount;
    --m_xCount;
}

void Account::moveCleared(KvDecimal oldAmount, bool oldCleared, KvDecimal newAmount,
                          bool newCleared)
{
    m_balance += newAmount - oldAmount;
    if (oldCleared)
        m_recBalance -= oldAmount;
    if (newCleared)
        m_recBalance += newAmount;
}

void Account::save(QDataStream& out) const
{
    out << RecordVersion << qint32(m_id) << m_flags << m_name << qint32(m_type) << m_description
        << m_xCount << m_balance.count() << m_recBalance.count() << qint32(m_children.size())
        << m_url;
    for (const Account* child : m_children)
        child->save(out);
}

void Account::load(QDataStream& in)
{
    qint32 version = 0;
    qint32 id = 0;
    qint32 type = 0;
    qint64 balance = 0;
    qint64 recBalance = 0;
    qint32 childCount = 0;
    in >> version >> id >> m_flags >> m_name >> type >> m_description >> m_xCount >> balance >>
        recBalance >> childCount;
    m_id = id;
    m_name = m_name.trimmed();
    m_type = AccountType(type);
    m_balance = KvDecimal::fromCount(balance);
    m_recBalance = KvDecimal::fromCount(recBalance);
    if (version >= 2)
        in >> m_url;
    // A damaged count must not make us build nodes from a stream that has already run dry.
    for (qint32 i = 0; i < childCount && in.status() == QDataStream::Ok; ++i) {
        auto* child = new Account(this, m_list, 0, AccountType::Checking);
        m_children.append(child);
        child->load(in);
    }
}

bool sortAccountNameLT(const Account* a, const Account* b)
{
    return a->getName().localeAwareCompare(b->getName()) < 0;
}

bool sortAccountNameGT(const Account* a, const Account* b)
{
    return a->getName().localeAwareCompare(b->getName()) > 0;
}

bool sortAccountBalanceLT(const Account* a, const Account* b)
{
    return a->getBalance().toDouble() < b->getBalance().toDouble();
}

bool sortAccountBalanceGT(const Account* a, const Account* b)
{
    return a->getBalance().toDouble() > b->getBalance().toDouble();
}

bool sortAccountRecBalanceLT(const Account* a, const Account* b)
{
    return a->getRecBalance().toDouble() < b->getRecBalance().toDouble();
}

bool sortAccountRecBalanceGT(const Account* a, const Account* b)
{
    return a->getRecBalance().toDouble() > b->getRecBalance().toDouble();
}
