/*
 * Implements one node of the account tree: its editable properties, its walks over the subtree,
 * its sort orderings and its record in the data file. Edits change the node first and then report
 * through the shared AccountList, so receivers read the new state. The name test, lessFor and the
 * announce methods are hooks for the TreeNode base. The walks, save and load recurse through
 * m_children, a parent before its children, and save and load must agree field by field.
 */
#include "account.h"

#include "accountlist.h"

using namespace Qt::StringLiterals;

Account::Account(Account* parent, AccountList& list, int id, AccountType type)
    : TreeNode(parent, id)
    , m_flags(type == AccountType::Group ? ExpandedFlag : 0)
    , m_type(type)
    , m_list(list)
{
}

Account::~Account() = default;

int Account::getDescendantCount(bool withGroups) const
{
    // A group holding two accounts gives 0 + 1 + 1 = 2 without groups and 3 with them.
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

void Account::addChildrenToList(QList<QString>& names, bool withGroups) const
{
    if (withGroups || !isGroup())
        names.append(m_name);
    for (const Account* child : m_children)
        child->addChildrenToList(names, withGroups);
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

bool Account::nameTaken(const QString& trimmed) const
{
    // Asks the list, so a name counts as taken when any node of the tree has it, this one
    // included.
    return m_list.accountExists(trimmed);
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
    // Goes first because it is the one step that can refuse; the other properties stay untouched
    // until the name is accepted.
    if (!setName(init.name))
        return;
    m_type = init.type;
    m_description = init.description;
    m_url = init.url;
    m_list.emitAccountChanged(m_id, AccountChange::Name);
}

void Account::expand()
{
    // The _s literal makes the thrown object a QString, so callers must catch const QString& and
    // not std::exception.
    if (!isGroup())
        throw u"Attempt to expand non group"_s;
    // Sets this one bit and keeps the others as loaded: with ExpandedFlag 2, flags 5 become 7, and
    // collapse() turns 7 back into 5.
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
    attachChild(child, row);
    announceChildren();
}

Account::Less Account::lessFor(AccountField field, Qt::SortOrder order)
{
    const bool ascending = order == Qt::AscendingOrder;
    switch (field) {
    case AccountField::Name:
        return ascending ? sortAccountNameLT : sortAccountNameGT;
    case AccountField::Balance:
        return ascending ? sortAccountBalanceLT : sortAccountBalanceGT;
    case AccountField::RecBalance:
        return ascending ? sortAccountRecBalanceLT : sortAccountRecBalanceGT;
    default:
        return nullptr;
    }
}

void Account::announceSorted()
{
    m_list.emitAccountChanged(m_id, AccountChange::Sorted);
}

void Account::announceChildren()
{
    m_list.emitAccountChanged(m_id, AccountChange::Children);
}

void Account::sort(AccountField field, Qt::SortOrder order, bool recursive)
{
    sortChildren(field, order, recursive);
}

void Account::clear()
{
    clearChildrenAndCounters();
    m_name.clear();
    m_description.clear();
    m_url.clear();
}

void Account::save(QDataStream& out) const
{
    out << RecordVersion << qint32(m_id) << m_flags << m_name << qint32(m_type) << m_description
        << m_xCount << m_balance.count() << m_recBalance.count() << qint32(m_children.size())
        << m_url;
    // The children follow with no end mark; the count stored above is all that tells load() how
    // many to read.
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
    // Set directly and not through setName: loading tests no name for uniqueness here and sends no
    // signal.
    m_name = m_name.trimmed();
    m_type = AccountType(type);
    m_balance = KvDecimal::fromCount(balance);
    m_recBalance = KvDecimal::fromCount(recBalance);
    // A version 1 record has no web address; reading one would swallow the start of the first
    // child's record.
    if (version >= 2)
        in >> m_url;
    // A damaged count must not make us build nodes from a stream that has already run dry.
    for (qint32 i = 0; i < childCount && in.status() == QDataStream::Ok; ++i) {
        // Id 0 and Checking are placeholders that the child's own load() overwrites. The child is
        // appended before it is read, so it has an owner even when the stream breaks off midway.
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
    // Written as > and not as a negated <: equal names must compare false both ways for a valid
    // sort order.
    return a->getName().localeAwareCompare(b->getName()) > 0;
}

bool sortAccountBalanceLT(const Account* a, const Account* b)
{
    // Each comparison adds up both subtrees anew, so sorting large groups by balance costs many
    // walks.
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
