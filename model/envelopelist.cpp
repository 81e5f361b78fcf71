/*
 * Keeps a tree of envelopes together with an index from id to envelope, and passes most of the
 * searching, indexing and counting to helpers shared through TreeList. Lookups by id use the
 * index, while lookups by name or overall position start at the root. The index holds plain
 * pointers, so whatever creates or destroys envelopes has to bring it up to date as well.
 * Structural edits finish their checks before they touch the tree. Transaction events reach the
 * counters through three slots, which reduce a record to its envelope side and hand it to
 * TreeRecordFollower.
 */
#include "envelopelist.h"

#include "modelerror.h"
#include "treelist.h"
#include "treepartcheck.h"
#include "xdata.h"
#include "xitem.h"

using namespace Qt::StringLiterals;

namespace {

// The envelope side of a record; pending (2) counts as cleared, like cleared (3).
TreeList::RecordSide envelopeSide(const XData& data)
{
    return {data.envelope, data.amount, data.envelopeStatus != 1};
}

} // namespace

EnvelopeList::EnvelopeList()
    : m_root(nullptr, *this, 0)
{
    // The root is declared before the index and so is constructed first; it can only be entered
    // here, once both members exist.
    TreeList::reindex(m_root, m_byId);
    m_root.setField(EnvelopeField::Name, tr("Envelopes"));
}

EnvelopeList::~EnvelopeList() = default;

void EnvelopeList::clear()
{
    m_root.clear();
    // Until this runs the index still points at the envelopes just destroyed, so no lookup by id
    // may come between the two calls.
    TreeList::reindex(m_root, m_byId);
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
    return TreeList::findById(m_byId, id) != nullptr;
}

bool EnvelopeList::envelopeExists(const QString& name) const
{
    return m_root.getDescendantByName(name) != nullptr;
}

const Envelope* EnvelopeList::getEnvelopeById(int id) const
{
    return TreeList::requireById(m_byId, id, u"Error: Bad Envelope id"_s);
}

Envelope* EnvelopeList::getEnvelopeById(int id)
{
    // Casting const away is sound here because this overload runs on a non-const list, whose
    // envelopes are not const objects.
    return const_cast<Envelope*>(std::as_const(*this).getEnvelopeById(id));
}

const Envelope* EnvelopeList::getEnvelopeByName(const QString& name) const
{
    return TreeList::requireByName(m_root, name, u"Error: Bad Envelope name"_s);
}

Envelope* EnvelopeList::getEnvelopeByName(const QString& name)
{
    return const_cast<Envelope*>(std::as_const(*this).getEnvelopeByName(name));
}

const Envelope* EnvelopeList::getEnvelopeByIndex(int index) const
{
    return TreeList::requireByIndex(m_root, index, u"Error: Bad Envelope index"_s);
}

Envelope* EnvelopeList::getEnvelopeByIndex(int index)
{
    return const_cast<Envelope*>(std::as_const(*this).getEnvelopeByIndex(index));
}

const Envelope* EnvelopeList::getEnvelopeByParent(int parentId, int row) const
{
    return TreeList::requireByParent(m_byId, parentId, row, u"Error: Bad Parent Envelope id"_s,
                                     u"Error: Bad Child Envelope index"_s);
}

Envelope* EnvelopeList::getEnvelopeByParent(int parentId, int row)
{
    return const_cast<Envelope*>(std::as_const(*this).getEnvelopeByParent(parentId, row));
}

QList<Envelope*> EnvelopeList::getPreOrder()
{
    QList<Envelope*> nodes;
    // The index has one entry for each envelope, the root included, so its size is the exact
    // length of the result.
    nodes.reserve(m_byId.size());
    TreeList::appendPreOrder(m_root, nodes);
    return nodes;
}

QList<QString> EnvelopeList::getEnvelopes(bool sorted) const
{
    QStringList names;
    m_root.addChildrenToList(names);
    return TreeList::sortedIf(names, sorted);
}

void EnvelopeList::getMap(QMap<int, QString>& map) const
{
    TreeList::fillMap(m_root, map);
}

int EnvelopeList::insertEnvelope(int parentId, int row)
{
    Envelope* parent = TreeList::findById(m_byId, parentId);
    if (!parent)
        throw u"Error: Bad Envelope id"_s;
    // Taken only after the parent is found, so a refused insert uses up no id. With m_nextId at 5
    // the envelope gets 5 and the next one 6, even if 5 is deleted meanwhile.
    const int id = m_nextId++;
    auto* envelope = new Envelope(parent, *this, id);
    // Indexed before it joins the tree, so a receiver reacting to the insertion can already look
    // the new id up.
    m_byId.insert(id, envelope);
    parent->insertChild(envelope, row);
    emit reloaded();
    return id;
}

void EnvelopeList::moveEnvelope(int id, int newParentId, int row)
{
    Envelope* envelope = TreeList::requireById(m_byId, id, u"Bad envelope id"_s);
    if (envelope->isDescendant(newParentId))
        throw u"Attempt to move parent envelope onto child"_s;
    if (id == 0)
        throw u"Attempt to move root envelope"_s;
    Envelope* newParent = TreeList::findById(m_byId, newParentId);
    if (!newParent)
        throw u"Bad Envelope id"_s;

    // Unlike accounts, the new parent is announced first.
    Envelope* oldParent = envelope->m_parent;
    // Detaching first makes row count without the envelope: with children A, B, C under one
    // parent, moving A to row 2 gives B, C, A. The index needs no update, since the id and the
    // object stay the same.
    oldParent->detachChild(envelope);
    newParent->attachChild(envelope, row);
    emit envelopeChanged(newParent->getId(), EnvelopeChange::Children);
    emit envelopeChanged(oldParent->getId(), EnvelopeChange::Children);
}

void EnvelopeList::deleteEnvelope(int id, int heirId)
{
    Envelope* envelope = TreeList::requireById(m_byId, id, u"Bad envelope id"_s);
    if (envelope->isDescendant(heirId))
        throw u"Attempt to use child in delete"_s;
    if (id == 0)
        throw u"Attempt to delete root envelope"_s;
    // Without this test the children would be refused one by one only after the envelope's
    // transactions had nowhere to go, leaving a half-done deletion behind.
    if (!TreeList::findById(m_byId, heirId))
        throw u"Bad Envelope id"_s;

    // The ids are copied first because each move below takes a child out of m_children, which
    // would upset a loop running over that list.
    QList<int> childIds;
    childIds.reserve(envelope->getChildCount());
    for (const Envelope* child : std::as_const(envelope->m_children))
        childIds.append(child->getId());
    for (int childId : std::as_const(childIds))
        moveEnvelope(childId, heirId, 0);

    // Receivers must run directly, not queued: moving a transaction to the heir comes back through
    // xItemChanged, which has to find the old envelope by id to adjust its counters.
    emit envelopeDeleted(id, heirId);
    // Has to precede destroy(), as it needs the living envelope to know which entries to drop.
    TreeList::unindexSubtree(*envelope, m_byId);
    Envelope::destroy(envelope);
}

void EnvelopeList::sort(int id, EnvelopeField field, Qt::SortOrder order, bool recursive)
{
    TreeList::requireById(m_byId, id, u"Bad envelope id"_s)->sort(field, order, recursive);
}

void EnvelopeList::emitEnvelopeChanged(int id, EnvelopeChange change)
{
    emit envelopeChanged(id, change);
}

void EnvelopeList::save(QDataStream& out) const
{
    out << PartVersion;
    m_root.save(out);
    // Storing the next id, rather than deriving it from the highest id present, keeps ids of
    // deleted envelopes from being given out again after a reload.
    out << m_nextId;
}

namespace {

// The fewest bytes an envelope record of any version takes on file.
constexpr qint64 MinRecordBytes = 51;

// The fields of an envelope record before its children.
void readEnvelopeHead(QDataStream& in, TreeNodeHead& head)
{
    // limit, flag and text only move the stream past fields that the head does not keep; each is
    // overwritten by the next field of its type.
    qint64 limit = 0;
    bool flag = false;
    QString text;
    in >> head.version >> head.id >> text >> limit >> text >> flag >> flag >> head.xCount >>
        head.balance >> head.recBalance >> flag >> head.childCount;
}

// The show flags stand after the children.
void readEnvelopeTail(QDataStream& in, const TreeNodeHead& head)
{
    // Records below version 2 lack these two flags, and reading them anyway would swallow the
    // first bytes of whatever follows.
    bool flag = false;
    if (head.version >= 2)
        in >> flag >> flag;
}

} // namespace

void EnvelopeList::load(QDataStream& in)
{
    qint32 version = 0;
    in >> version;
    if (version > PartVersion)
        throw NewerPartError(u"Envelope version too big"_s);
    clear();
    if (TreePartCheck::readPart(in, m_root, m_nextId, MinRecordBytes, readEnvelopeHead,
                                readEnvelopeTail))
        init();
    // Envelopes read from the stream bypass insertEnvelope(), so they are entered here in one go,
    // before reloaded() lets views look them up. It runs after a failed read too, so the index
    // matches the tree either way.
    TreeList::reindex(m_root, m_byId);
    emit reloaded();
}

Envelope* EnvelopeList::recordEnvelope(int envelopeId)
{
    // Returns null for an id without an envelope, such as -1, instead of throwing as
    // getEnvelopeById() does.
    return TreeList::findById(m_byId, envelopeId);
}

void EnvelopeList::xItemCreated(XItem& item)
{
    const XData& data = item.getXData();
    if (data.kind == XDataType::Free)
        return;
    TreeRecordFollower::added(
        envelopeSide(data), [this](int id) { return recordEnvelope(id); },
        [this](int id) { emit envelopeChanged(id, EnvelopeChange::Counters); });
}

void EnvelopeList::xItemDeleted(XItem& item)
{
    const XData& data = item.getXData();
    if (data.kind == XDataType::Free)
        return;
    TreeRecordFollower::removed(
        envelopeSide(data), [this](int id) { return recordEnvelope(id); },
        [this](int id) { emit envelopeChanged(id, EnvelopeChange::Counters); });
}

void EnvelopeList::xItemChanged(XItem& item, const XData& before)
{
    const XData& data = item.getXData();
    if (data.kind == XDataType::Free)
        return;
    const auto find = [this](int id) {
        return recordEnvelope(id);
    };
    // Both sides use the same lookup because old and new envelope live in one index. If a record
    // of 500 goes from envelope 3 to 4, before names 3 and data names 4.
    TreeRecordFollower::changed(
        envelopeSide(before), envelopeSide(data), find, find,
        [this](int id) { emit envelopeChanged(id, EnvelopeChange::Counters); });
}
