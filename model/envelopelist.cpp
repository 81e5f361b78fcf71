#include "envelopelist.h"

#include "xdata.h"
#include "xitem.h"

#include <QIODevice>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace {

// The envelope side of a record, as the counters see it.
struct EnvelopeSide
{
    int envelope;
    KvDecimal amount;
    bool cleared; // pending (2) counts as cleared, like cleared (3)
};

EnvelopeSide envelopeSide(const XData& data)
{
    return {data.envelope, data.amount, data.envelopeStatus != 1};
}

} // namespace

EnvelopeList::EnvelopeList()
    : m_root(nullptr, *this, 0)
{
    m_root.setField(EnvelopeField::Name, tr("Envelopes"));
}

EnvelopeList::~EnvelopeList() = default;

void EnvelopeList::clear()
{
    m_root.clear();
    m_root.setField(EnvelopeField::Name, tr("Envelopes"));
    m_nextId = 1;
    emit reloaded();
}

void EnvelopeList::init()
{
    m_root.initWatched();
}

int EnvelopeList::getCount() const
{
    return m_root.getDescendantCount();
}

bool EnvelopeList::envelopeExists(int id) const
{
    return m_root.getDescendantById(id) != nullptr;
}

bool EnvelopeList::envelopeExists(const QString& name) const
{
    return m_root.getDescendantByName(name) != nullptr;
}

const Envelope* EnvelopeList::getEnvelopeById(int id) const
{
    const Envelope* envelope = m_root.getDescendantById(id);
    if (!envelope)
        throw u"Error: Bad Envelope id"_s;
    return envelope;
}

Envelope* EnvelopeList::getEnvelopeById(int id)
{
    return const_cast<Envelope*>(std::as_const(*this).getEnvelopeById(id));
}

const Envelope* EnvelopeList::getEnvelopeByName(const QString& name) const
{
    const Envelope* envelope = m_root.getDescendantByName(name);
    if (!envelope)
        throw u"Error: Bad Envelope name"_s;
    return envelope;
}

Envelope* EnvelopeList::getEnvelopeByName(const QString& name)
{
    return const_cast<Envelope*>(std::as_const(*this).getEnvelopeByName(name));
}

const Envelope* EnvelopeList::getEnvelopeByIndex(int index) const
{
    const Envelope* envelope = index >= 0 ? m_root.getDescendantByIndex(index) : nullptr;
    if (!envelope)
        throw u"Error: Bad Envelope index"_s;
    return envelope;
}

Envelope* EnvelopeList::getEnvelopeByIndex(int index)
{
    return const_cast<Envelope*>(std::as_const(*this).getEnvelopeByIndex(index));
}

const Envelope* EnvelopeList::getEnvelopeByParent(int parentId, int row) const
{
    const Envelope* parent = m_root.getDescendantById(parentId);
    if (!parent)
        throw u"Error: Bad Parent Envelope id"_s;
    const Envelope* child = parent->getChildByIndex(row);
    if (!child)
        throw u"Error: Bad Child Envelope index"_s;
    return child;
}

Envelope* EnvelopeList::getEnvelopeByParent(int parentId, int row)
{
    return const_cast<Envelope*>(std::as_const(*this).getEnvelopeByParent(parentId, row));
}

QList<QString> EnvelopeList::getEnvelopes(bool sorted) const
{
    QStringList names;
    m_root.addChildrenToList(names);
    if (sorted)
        names.sort(Qt::CaseSensitive);
    return names;
}

void EnvelopeList::getMap(QMap<int, QString>& map) const
{
    map.clear();
    auto add = [&map](const Envelope& node, auto& self) -> void {
        map.insert(node.getId(), node.getName());
        for (int row = 0; row < node.getChildCount(); ++row)
            self(*node.getChildByIndex(row), self);
    };
    add(m_root, add);
}

int EnvelopeList::insertEnvelope(int parentId, int row)
{
    Envelope* parent = m_root.getDescendantById(parentId);
    if (!parent)
        throw u"Error: Bad Envelope id"_s;
    const int id = m_nextId++;
    parent->insertChild(new Envelope(parent, *this, id), row);
    emit reloaded();
    return id;
}

void EnvelopeList::moveEnvelope(int id, int newParentId, int row)
{
    Envelope* envelope = m_root.getDescendantById(id);
    if (!envelope)
        throw u"Bad envelope id"_s;
    if (envelope->isDescendant(newParentId))
        throw u"Attempt to move parent envelope onto child"_s;
    if (id == 0)
        throw u"Attempt to move root envelope"_s;
    Envelope* newParent = m_root.getDescendantById(newParentId);
    if (!newParent)
        throw u"Bad Envelope id"_s;

    Envelope* oldParent = envelope->m_parent;
    oldParent->detachChild(envelope);
    envelope->m_parent = newParent;
    newParent->m_children.insert(std::clamp(row, 0, int(newParent->m_children.size())), envelope);
    emit envelopeChanged(newParent->getId(), EnvelopeChange::Children);
    emit envelopeChanged(oldParent->getId(), EnvelopeChange::Children);
}

void EnvelopeList::deleteEnvelope(int id, int heirId)
{
    Envelope* envelope = m_root.getDescendantById(id);
    if (!envelope)
        throw u"Bad envelope id"_s;
    if (envelope->isDescendant(heirId))
        throw u"Attempt to use child in delete"_s;
    if (id == 0)
        throw u"Attempt to delete root envelope"_s;
    // Without this test the children would be refused one by one only after the envelope's
    // transactions had nowhere to go, leaving a half-done deletion behind.
    if (!m_root.getDescendantById(heirId))
        throw u"Bad Envelope id"_s;

    QList<int> childIds;
    childIds.reserve(envelope->getChildCount());
    for (const Envelope* child : std::as_const(envelope->m_children))
        childIds.append(child->getId());
    for (int childId : std::as_const(childIds))
        moveEnvelope(childId, heirId, 0);

    emit envelopeDeleted(id, heirId);

    Envelope* parent = envelope->m_parent;
    parent->detachChild(envelope);
    emit envelopeChanged(parent->getId(), EnvelopeChange::Children);
    delete envelope;
}

void EnvelopeList::sort(int id, EnvelopeField field, Qt::SortOrder order, bool recursive)
{
    Envelope* envelope = m_root.getDescendantById(id);
    if (!envelope)
        throw u"Bad envelope id"_s;
    envelope->sort(field, order, recursive);
}

void EnvelopeList::emitEnvelopeChanged(int id, EnvelopeChange change)
{
    emit envelopeChanged(id, change);
}

void EnvelopeList::save(QDataStream& out) const
{
    out << PartVersion;
    m_root.save(out);
    out << m_nextId;
}

namespace {

// Nesting far beyond any budget, and far within the stack.
constexpr int MaxDepth = 256;
// The fewest bytes an envelope record of any version takes on file.
constexpr qint64 MinRecordBytes = 51;
// Envelope figures are added up over subtrees and with the transactions' amounts: all of them
// together must leave room in 64 bits.
constexpr qint64 MaxMagnitude = qint64(1) << 60;

bool addMagnitude(qint64& total, qint64 value, qint64 limit)
{
    if (value < -limit || value > limit)
        return false;
    total += value < 0 ? -value : value;
    return total <= limit;
}

// Walks the envelope part as stored, building nothing, to tell whether it may be read: every
// count backed by the data left, nesting bounded, the root 0, ids unique and below the next
// id, and the figures small enough to add up.
class EnvelopePartWalk final
{
public:
    explicit EnvelopePartWalk(QDataStream& in)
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
        qint32 xCount = 0;
        qint32 childCount = 0;
        qint64 limit = 0;
        qint64 balance = 0;
        qint64 recBalance = 0;
        bool flag = false;
        QString text;
        m_in >> version >> id >> text >> limit >> text >> flag >> flag >> xCount >> balance >>
            recBalance >> flag >> childCount;
        if (m_in.status() != QDataStream::Ok)
            return false;
        if ((depth == 0 && id != 0) || id < 0 || !m_ids.insert(id).second)
            return false;
        m_maxId = std::max(m_maxId, id);
        if (!addMagnitude(m_counts, xCount, std::numeric_limits<qint32>::max()) ||
            !addMagnitude(m_balances, balance, MaxMagnitude) ||
            !addMagnitude(m_recBalances, recBalance, MaxMagnitude))
            return false;
        if (childCount != 0) {
            if (childCount < 0 || depth >= MaxDepth ||
                childCount > m_in.device()->bytesAvailable() / MinRecordBytes)
                return false;
            for (qint32 i = 0; i < childCount; ++i) {
                if (!node(depth + 1))
                    return false;
            }
        }
        if (version >= 2)
            m_in >> flag >> flag;
        return m_in.status() == QDataStream::Ok;
    }

    QDataStream& m_in;
    std::unordered_set<qint32> m_ids;
    qint32 m_maxId = 0;
    qint64 m_counts = 0;
    qint64 m_balances = 0;
    qint64 m_recBalances = 0;
};

// Whether the envelope part that follows in the stream may be read. The walk runs inside a
// transaction of the device, which is rolled back, so the real read starts where the walk did.
// Device transactions do not nest: a caller already inside one cannot have the part walked.
bool isReadableEnvelopePart(QDataStream& in)
{
    QIODevice* device = in.device();
    if (!device || in.status() != QDataStream::Ok || device->isTransactionStarted())
        return false;
    device->startTransaction();
    QDataStream walk(device);
    walk.setVersion(in.version());
    walk.setByteOrder(in.byteOrder());
    const bool readable = EnvelopePartWalk(walk).walk();
    device->rollbackTransaction();
    return readable;
}

} // namespace

void EnvelopeList::load(QDataStream& in)
{
    qint32 version = 0;
    in >> version;
    if (version > PartVersion)
        throw u"Envelope version too big"_s;
    clear();
    if (!isReadableEnvelopePart(in)) {
        in.setStatus(QDataStream::ReadCorruptData);
        emit reloaded();
        return;
    }
    m_root.load(in);
    in >> m_nextId;
    init();
    emit reloaded();
}

Envelope* EnvelopeList::recordEnvelope(int envelopeId)
{
    return m_root.getDescendantById(envelopeId);
}

void EnvelopeList::xItemCreated(XItem& item)
{
    const XData& data = item.getXData();
    if (data.kind == XDataType::Free)
        return;
    const EnvelopeSide side = envelopeSide(data);
    Envelope* envelope = recordEnvelope(side.envelope);
    if (!envelope)
        return;
    envelope->addTransaction(side.amount, side.cleared);
    emit envelopeChanged(envelope->getId(), EnvelopeChange::Counters);
}

void EnvelopeList::xItemDeleted(XItem& item)
{
    const XData& data = item.getXData();
    if (data.kind == XDataType::Free)
        return;
    const EnvelopeSide side = envelopeSide(data);
    Envelope* envelope = recordEnvelope(side.envelope);
    if (!envelope)
        return;
    envelope->removeTransaction(side.amount, side.cleared);
    emit envelopeChanged(envelope->getId(), EnvelopeChange::Counters);
}

void EnvelopeList::xItemChanged(XItem& item, const XData& before)
{
    const XData& data = item.getXData();
    if (data.kind == XDataType::Free)
        return;
    const EnvelopeSide was = envelopeSide(before);
    const EnvelopeSide now = envelopeSide(data);

    if (was.envelope != now.envelope) {
        if (Envelope* old = recordEnvelope(was.envelope)) {
            old->removeTransaction(was.amount, was.cleared);
            emit envelopeChanged(old->getId(), EnvelopeChange::Counters);
        }
        if (Envelope* current = recordEnvelope(now.envelope)) {
            current->addTransaction(now.amount, now.cleared);
            emit envelopeChanged(current->getId(), EnvelopeChange::Counters);
        }
        return;
    }
    if (was.amount == now.amount && was.cleared == now.cleared)
        return;
    if (Envelope* envelope = recordEnvelope(now.envelope)) {
        envelope->moveCleared(was.amount, was.cleared, now.amount, now.cleared);
        emit envelopeChanged(envelope->getId(), EnvelopeChange::Counters);
    }
}
