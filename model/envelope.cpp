/*
 * Applies property edits to an envelope, answers queries over its subtree, and writes and reads
 * the subtree as nested records. Edits go through setField, update, expand or collapse, which
 * change the member first and then report through the owning list, so receivers read the new
 * state. Balances are asked of the tree at each call, and shouldAlert compares them with a
 * remembered value that initWatched sets. save and load recurse in the same field order and must
 * change together.
 */
#include "envelope.h"

#include "envelopelist.h"

using namespace Qt::StringLiterals;

// The id alone decides the two flags, so a child that load builds with the placeholder id -1
// starts with both on until its record is read.
Envelope::Envelope(Envelope* parent, EnvelopeList& list, int id)
    : TreeNode(parent, id)
    , m_includeInPlan(id != 0)
    , m_watchdog(id != 0)
    , m_list(list)
{
}

Envelope::~Envelope() = default;

QList<int> Envelope::getParents() const
{
    QList<int> ids;
    for (const Envelope* node = m_parent; node; node = node->m_parent)
        ids.append(node->m_id);
    return ids;
}

int Envelope::getDescendantCount() const
{
    // Starts at 1 for the envelope itself: a leaf gives 1, a parent of two leaves gives 3.
    int count = 1;
    for (const Envelope* child : m_children)
        count += child->getDescendantCount();
    return count;
}

void Envelope::addChildrenToList(QList<QString>& names) const
{
    names.append(m_name);
    for (const Envelope* child : m_children)
        child->addChildrenToList(names);
}

QVariant Envelope::getField(EnvelopeField field) const
{
    switch (field) {
    case EnvelopeField::Name:
        return m_name;
    case EnvelopeField::Limit:
        return m_limit.toDouble();
    case EnvelopeField::Description:
        return m_description;
    case EnvelopeField::InPlan:
        return m_includeInPlan;
    case EnvelopeField::Watchdog:
        return m_watchdog;
    case EnvelopeField::XCount:
        return getXCount(true);
    case EnvelopeField::Balance:
        return getBalance().toDouble();
    case EnvelopeField::RecBalance:
        return getRecBalance().toDouble();
    case EnvelopeField::BelowLimit:
        return getBalance() < m_limit;
    }
    return {};
}

EnvelopeInit Envelope::getInit() const
{
    return EnvelopeInit{m_name,     m_limit,       m_description,   m_includeInPlan,
                        m_watchdog, m_showBalance, m_showRecBalance};
}

bool Envelope::nameTaken(const QString& trimmed) const
{
    return m_list.envelopeExists(trimmed);
}

bool Envelope::setField(EnvelopeField field, const QVariant& value)
{
    switch (field) {
    case EnvelopeField::Name:
        if (!setName(value.toString().trimmed()))
            return false;
        m_list.emitEnvelopeChanged(m_id, EnvelopeChange::Name);
        return true;
    case EnvelopeField::Limit:
        m_limit = KvDecimal(value.toString());
        break;
    case EnvelopeField::Description:
        m_description = value.toString();
        break;
    case EnvelopeField::InPlan:
        m_includeInPlan = value.toBool();
        break;
    case EnvelopeField::Watchdog:
        m_watchdog = value.toBool();
        break;
    default:
        return false;
    }
    // Reached only by the fields that break out of the switch; Name has already returned with its
    // own code. Sent even when the new value equals the old one, unlike in expand and collapse.
    m_list.emitEnvelopeChanged(m_id, EnvelopeChange::Property);
    return true;
}

void Envelope::update(const EnvelopeInit& init)
{
    // The name comes first because it is the only step that can be refused; assigning anything
    // earlier would leave a half-applied change.
    if (!setName(init.name.trimmed()))
        return;
    m_limit = init.limit;
    m_includeInPlan = init.includeInPlan;
    m_watchdog = init.watchdog;
    m_showBalance = init.showBalance;
    m_showRecBalance = init.showRecBalance;
    m_description = init.description;
    m_list.emitEnvelopeChanged(m_id, EnvelopeChange::Name);
}

void Envelope::expand()
{
    if (m_expanded)
        return;
    m_expanded = true;
    m_list.emitEnvelopeChanged(m_id, EnvelopeChange::Property);
}

void Envelope::collapse()
{
    if (!m_expanded)
        return;
    m_expanded = false;
    m_list.emitEnvelopeChanged(m_id, EnvelopeChange::Property);
}

bool Envelope::shouldAlert(bool record)
{
    const KvDecimal balance = getBalance();
    // With limit 100 and watched balance 80, a balance of 70 alerts; once 70 is recorded, a second
    // test at 70 stays quiet. A recorded rise to 120 raises the mark, so a later fall to 90 alerts
    // again.
    const bool alert = m_watchdog && balance < m_limit && balance < m_watchedBalance;
    if (record)
        m_watchedBalance = balance;
    return alert;
}

void Envelope::insertChild(Envelope* child, int row)
{
    attachChild(child, row);
    announceChildren();
}

Envelope::Less Envelope::lessFor(EnvelopeField field, Qt::SortOrder order)
{
    const bool ascending = order == Qt::AscendingOrder;
    switch (field) {
    case EnvelopeField::Name:
        return ascending ? sortEnvelopeNameLT : sortEnvelopeNameGT;
    case EnvelopeField::Balance:
        return ascending ? sortEnvelopeBalanceLT : sortEnvelopeBalanceGT;
    case EnvelopeField::RecBalance:
        return ascending ? sortEnvelopeRecBalanceLT : sortEnvelopeRecBalanceGT;
    // A field without an ordering gives null, so the result must be tested before it is called.
    default:
        return nullptr;
    }
}

void Envelope::announceSorted()
{
    m_list.emitEnvelopeChanged(m_id, EnvelopeChange::Sorted);
}

void Envelope::announceChildren()
{
    m_list.emitEnvelopeChanged(m_id, EnvelopeChange::Children);
}

void Envelope::sort(EnvelopeField field, Qt::SortOrder order, bool recursive)
{
    sortChildren(field, order, recursive);
}

void Envelope::clear()
{
    // Nothing from here down goes through setField or expand, so the name rule is bypassed and
    // these assignments send no signal.
    clearChildrenAndCounters();
    m_name.clear();
    m_description.clear();
    m_limit = KvDecimal();
    m_includeInPlan = false;
    m_watchdog = false;
    m_expanded = true;
}

void Envelope::initWatched()
{
    // Takes today's balance as the mark, so an envelope already below its limit alerts only after
    // a further drop.
    m_watchedBalance = getBalance();
    for (Envelope* child : std::as_const(m_children))
        child->initWatched();
}

void Envelope::save(QDataStream& out) const
{
    // The casts fix the width of each integer in the file, and amounts go out as whole counts,
    // which load turns back with fromCount.
    out << RecordVersion << qint32(m_id) << m_name << m_limit.count() << m_description
        << m_includeInPlan << m_watchdog << m_xCount << m_balance.count() << m_recBalance.count()
        << m_expanded << qint32(m_children.size());
    for (const Envelope* child : m_children)
        child->save(out);
    // Written after the children, so for a parent with one child the order is parent fields, child
    // fields, child flags, parent flags.
    out << m_showBalance << m_showRecBalance;
}

void Envelope::load(QDataStream& in)
{
    qint32 version = 0;
    qint32 id = 0;
    qint64 limit = 0;
    qint64 balance = 0;
    qint64 recBalance = 0;
    qint32 childCount = 0;
    in >> version >> id >> m_name >> limit >> m_description >> m_includeInPlan >> m_watchdog >>
        m_xCount >> balance >> recBalance >> m_expanded >> childCount;
    // Replaces the placeholder id given at construction; id and name are taken straight from the
    // record, without setName or a signal.
    m_id = id;
    m_name = m_name.trimmed();
    m_limit = KvDecimal::fromCount(limit);
    m_balance = KvDecimal::fromCount(balance);
    m_recBalance = KvDecimal::fromCount(recBalance);
    // A damaged count must not make us build envelopes from a stream that has already run dry.
    for (qint32 i = 0; i < childCount && in.status() == QDataStream::Ok; ++i) {
        // Appended before its record is read, so the parent already owns the child if the stream
        // breaks off halfway. Children already present are kept, so the envelope should be empty
        // beforehand.
        auto* child = new Envelope(this, m_list, -1);
        m_children.append(child);
        child->load(in);
    }
    // Older records carry no show flags: a new child keeps both on, the root what it had.
    if (version >= 2)
        in >> m_showBalance >> m_showRecBalance;
}

bool sortEnvelopeNameLT(const Envelope* a, const Envelope* b)
{
    return a->getName().localeAwareCompare(b->getName()) < 0;
}

bool sortEnvelopeNameGT(const Envelope* a, const Envelope* b)
{
    // A strict comparison of its own, not the negation of the ascending one, which would put equal
    // names before each other and break a sort.
    return a->getName().localeAwareCompare(b->getName()) > 0;
}

bool sortEnvelopeBalanceLT(const Envelope* a, const Envelope* b)
{
    return a->getBalance() < b->getBalance();
}

bool sortEnvelopeBalanceGT(const Envelope* a, const Envelope* b)
{
    return a->getBalance() > b->getBalance();
}

bool sortEnvelopeRecBalanceLT(const Envelope* a, const Envelope* b)
{
    return a->getRecBalance() < b->getRecBalance();
}

bool sortEnvelopeRecBalanceGT(const Envelope* a, const Envelope* b)
{
    return a->getRecBalance() > b->getRecBalance();
}
