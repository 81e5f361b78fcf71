#include "xmanager.h"

#include "modelerror.h"
#include "xfilter.h"
#include "xindex.h"
#include "xitem.h"

#include <QIODevice>
#include <QMetaObject>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include <algorithm>

using namespace Qt::StringLiterals;

qint32 XManager::version = XManager::SaveVersion;

namespace {

// How many wrappers the cache holds before it is retired as a whole, and how many retired
// wrappers wait before the older generation is destroyed. A wrapper thus outlives at least this
// many later ones, far more than any caller holds at once.
constexpr int XItemGeneration = 4096;

} // namespace

XOperationScope::XOperationScope(XManager& store)
    : m_store(store)
{
    if (m_store.m_depth == 0)
        m_store.trimXItems();
    ++m_store.m_depth;
}

XOperationScope::~XOperationScope()
{
    --m_store.m_depth;
}

XManager::XManager(QObject* parent)
    : QObject(parent)
{
}

XManager::~XManager()
{
    qDeleteAll(m_cache);
    qDeleteAll(m_retired);
    qDeleteAll(m_retiredOlder);
}

// ---------------------------------------------------------------------------------------------
// Records and wrappers

XData& XManager::record(int xid)
{
    if (xid < 0 || xid >= getCount())
        throw u"XID out of range"_s;
    return *m_records[std::size_t(xid)];
}

const XData& XManager::getXData(int xid) const
{
    if (xid < 0 || xid >= getCount())
        throw u"XID out of range"_s;
    return *m_records[std::size_t(xid)];
}

XData& XManager::getXData(unsigned key, int xid)
{
    if (key != XItem::getXManagerKey())
        qFatal("Attempt to get non-const XData with bad key.");
    return record(xid);
}

XItem& XManager::getXItem(int xid)
{
    return getXItemPrivate(xid);
}

XItem& XManager::getXItemPrivate(int xid)
{
    if (m_depth == 0)
        trimXItems();
    if (XItem* cached = m_cache.value(xid, nullptr))
        return *cached;
    XItem* item = makeXItem(xid);
    m_cache.insert(xid, item);
    return *item;
}

XItem* XManager::makeXItem(int xid)
{
    const XData& r = getXData(xid);
    switch (r.kind) {
    case XDataType::Xfer:
        return new XXferItem(xid, *this);
    case XDataType::Simple:
        return new XSimpleItem(xid, *this);
    case XDataType::ActMultMom:
        return new XActMultMomItem(xid, *this);
    case XDataType::EnvMultMom:
        return new XEnvMultMomItem(xid, *this);
    case XDataType::ActMultKid:
        return new XActMultKidItem(xid, *this);
    case XDataType::ActMultKidXfer:
        return new XActMultKidXferItem(xid, *this);
    case XDataType::EnvMultKidXfer:
        return new XEnvMultKidXferItem(xid, *this);
    default:
        // A free record, or a kind that only a damaged file can hold: no wrapper for either.
        throw u"Attempt to access unused XItem."_s;
    }
}

void XManager::retireXItem(int xid)
{
    if (XItem* item = m_cache.take(xid))
        retire(item);
}

void XManager::retire(XItem* item)
{
    m_retired.push_back(item);
    // Holders may keep a wrapper until control is back in the event loop.
    if (!m_purgePosted && QCoreApplication::instance()) {
        m_purgePosted = true;
        QMetaObject::invokeMethod(this, &XManager::purgeRetired, Qt::QueuedConnection);
    }
}

void XManager::purgeRetired()
{
    m_purgePosted = false;
    if (m_depth != 0)
        return;
    qDeleteAll(m_retiredOlder);
    m_retiredOlder.clear();
    qDeleteAll(m_retired);
    m_retired.clear();
}

void XManager::trimXItems()
{
    if (m_cache.size() < XItemGeneration && m_retired.size() < std::size_t(XItemGeneration))
        return;
    qDeleteAll(m_retiredOlder);
    m_retiredOlder = std::move(m_retired);
    m_retired.clear();
    if (m_cache.size() >= XItemGeneration) {
        for (XItem* item : std::as_const(m_cache))
            retire(item);
        m_cache.clear();
    }
}

void XManager::clearXItemCache()
{
    qDeleteAll(m_cache);
    m_cache.clear();
}

int XManager::getXid()
{
    if (!m_freeXids.isEmpty())
        return m_freeXids.takeLast();
    const int xid = getCount();
    XData* r = m_records.allocate(m_records.size());
    r->xid = xid;
    return xid;
}

void XManager::noteKid(int splitXid, int kidXid)
{
    m_kids.insert(splitXid, kidXid);
}

XIndex XManager::kidIndex(int splitXid)
{
    // The candidates are checked against the records: a line that was freed, or whose xid now
    // serves another record, is dropped here.
    std::vector<int> kids;
    m_kids.visit(splitXid, [&](int xid) {
        const bool line = xid >= 0 && xid < getCount() && [&] {
            const XData& r = *m_records[std::size_t(xid)];
            return (r.kind == XDataType::ActMultKid || r.kind == XDataType::ActMultKidXfer ||
                    r.kind == XDataType::EnvMultKidXfer) &&
                   r.parentXid == splitXid;
        }();
        if (line)
            kids.push_back(xid);
        return line;
    });
    std::sort(kids.begin(), kids.end());
    XIndex index;
    for (int xid : kids) {
        if (!m_records[std::size_t(xid)]->deleting)
            index.items().push_back(XIndexItem{xid, KvDecimal()});
    }
    return index;
}

void XManager::emitXItemChanged(XItem& item, const XData& before)
{
    emit xItemChanged(item, before);
}

void XManager::emitXItemCreated(XItem& item)
{
    emit xItemCreated(item);
}

// ---------------------------------------------------------------------------------------------
// Deletion

void XManager::deleteXItem(XItem& item)
{
    XOperationScope scope(*this);
    const int xid = item.getXid();
    XData& r = record(xid);
    if (r.deleting)
        throw u"Item already deleting."_s;
    r.deleting = true;
    emit xItemDeleted(item);
    item.clear();
    // A wrapper that was already emptying its record leaves it to that outer clear().
    if (r.kind == XDataType::Free && !r.deleting)
        m_freeXids.append(xid);
    retireXItem(xid);
}

void XManager::accountDeleted(int id)
{
    XOperationScope scope(*this);
    const XIndex index(*this, XSumMode::None, XFilterAccount(id), XSortInfo{}, XSortContext{});
    const QScopedValueRollback<bool> flag(deletingAccount, true);
    for (const XIndexItem& entry : index) {
        const XData& r = getXData(entry.xid);
        // An earlier step may have freed the record, and a new record made meanwhile may have
        // taken its xid.
        if (r.kind == XDataType::Free || r.account != id)
            continue;
        getXItemPrivate(entry.xid).breakActXfer();
        if (r.kind == XDataType::Free || r.deleting)
            continue;
        deleteXItem(getXItemPrivate(entry.xid));
    }
}

void XManager::envelopeDeleted(int id, int newId)
{
    XOperationScope scope(*this);
    const XIndex index(*this, XSumMode::None, XFilterEnvelope(id), XSortInfo{}, XSortContext{});
    if (index.empty())
        return;
    const QScopedValueRollback<bool> flag(deletingEnvelope, true);
    for (const XIndexItem& entry : index)
        getXItemPrivate(entry.xid).setFieldPrivate(XDataField::Envelope, newId);
}

// ---------------------------------------------------------------------------------------------
// Questions over all records

KvDecimal XManager::getTotal(const XFilter& filter) const
{
    KvDecimal total;
    const std::size_t count = m_records.size();
    for (std::size_t i = 0; i < count; ++i) {
        const XData& r = *m_records[i];
        if (!r.deleting && filter.match(r))
            total += r.amount;
    }
    return total;
}

QString XManager::nextCheckNo(int accountId)
{
    const XIndex index(*this, XSumMode::None, XFilterAccount(accountId),
                       XSortInfo{XDataField::Date, Qt::DescendingOrder}, XSortContext{});
    qint64 largest = 0;
    int counted = 0;
    for (const XIndexItem& entry : index) {
        const qint64 number = getXData(entry.xid).getCode().toLongLong(nullptr, 10);
        if (number <= 0)
            continue;
        largest = std::max(largest, number);
        if (++counted == 10)
            break;
    }
    return counted == 0 ? u"1"_s : u"%1"_s.arg(largest + 1);
}

bool XManager::isValid()
{
    const int count = getCount();
    for (int xid = 0; xid < count; ++xid) {
        const XDataType kind = getXData(xid).kind;
        if (kind == XDataType::Free)
            continue;
        if (kind > XDataType::EnvMultKidXfer)
            return false;
        if (!getXItemPrivate(xid).isValid())
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Life cycle and the data file

void XManager::clear()
{
    qDeleteAll(m_cache);
    m_cache.clear();
    qDeleteAll(m_retired);
    m_retired.clear();
    qDeleteAll(m_retiredOlder);
    m_retiredOlder.clear();
    m_freeXids.clear();
    m_kids.clear();
    m_records.clear();
    m_oldSplits = false;
    deletingAccount = false;
    deletingEnvelope = false;
}

void XManager::save(QDataStream& out) const
{
    out << SaveVersion << qint32(getCount());
    for (int xid = 0; xid < getCount(); ++xid)
        m_records[std::size_t(xid)]->save(out);
    out << m_freeXids;
}

void XManager::load(QDataStream& in, bool deferSplitUpdate)
{
    qint32 partVersion = 0;
    qint32 count = 0;
    in >> partVersion;
    if (partVersion > SaveVersion)
        throw NewerPartError(u"XManager version too big"_s);
    in >> count;
    clear();
    m_oldSplits = false;
    // A count is held against the data left before anything is made for it, so a damaged
    // count cannot claim memory the file does not back.
    const qint64 left = in.device() ? in.device()->bytesAvailable() : 0;
    if (in.status() != QDataStream::Ok || count < 0 ||
        qint64(count) > left / XData::fileSize(partVersion)) {
        in.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    bool damaged = false;
    int freeRecords = 0;
    // Amounts are added up in many ways (totals, split sums, tree counters): all of them
    // together must leave room in 64 bits.
    constexpr qint64 MaxMagnitude = qint64(1) << 60;
    qint64 magnitude = 0;
    const auto inStore = [count](qint32 xid) {
        return xid >= -1 && xid < count;
    };
    const QScopedValueRollback<qint32> versionScope(XManager::version, partVersion);
    for (qint32 xid = 0; xid < count && in.status() == QDataStream::Ok; ++xid) {
        XData* r = m_records.allocate(m_records.size());
        r->load(in, partVersion);
        r->xid = xid;
        const qint32 kind = qint32(r->kind);
        if (kind < 0 || kind > qint32(XDataType::EnvMultKidXfer))
            damaged = true;
        // What a free record holds is never read, so only records in use must point inside.
        const qint64 cents = r->amount.count();
        if (cents < -MaxMagnitude || cents > MaxMagnitude ||
            (cents < 0 ? -cents : cents) > MaxMagnitude - magnitude)
            damaged = true;
        else
            magnitude += cents < 0 ? -cents : cents;
        if (r->kind == XDataType::Free)
            ++freeRecords;
        else if (!inStore(r->parentXid) || !inStore(r->partnerXid))
            damaged = true;
        else if (kind >= qint32(XDataType::ActMultKid) && kind <= qint32(XDataType::EnvMultKidXfer))
            noteKid(r->parentXid, xid);
    }
    if (in.status() != QDataStream::Ok)
        return;
    if (partVersion >= 3) {
        // The free list must name every free record once and nothing else: handing out an xid
        // in use would overwrite a transaction.
        quint32 freeCount = 0;
        in >> freeCount;
        if (in.status() != QDataStream::Ok || freeCount != quint32(freeRecords) ||
            qint64(freeCount) > in.device()->bytesAvailable() / 4) {
            in.setStatus(QDataStream::ReadCorruptData);
            return;
        }
        std::vector<bool> listed(std::size_t(count), false);
        m_freeXids.reserve(qsizetype(freeCount));
        for (quint32 i = 0; i < freeCount; ++i) {
            qint32 xid = -1;
            in >> xid;
            if (xid < 0 || xid >= count || listed[std::size_t(xid)] ||
                m_records[std::size_t(xid)]->kind != XDataType::Free) {
                damaged = true;
                break;
            }
            listed[std::size_t(xid)] = true;
            m_freeXids.append(xid);
        }
    } else {
        for (int xid = 0; xid < getCount(); ++xid) {
            if (m_records[std::size_t(xid)]->kind == XDataType::Free)
                m_freeXids.append(xid);
        }
    }
    if (damaged) {
        in.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    if (partVersion <= 4) {
        m_oldSplits = true;
        if (!deferSplitUpdate) {
            // The trees that hear this store's signals still hold the document that was open
            // before; they must not be told of corrections to records they never counted.
            const QSignalBlocker blocker(this);
            updateOldSplits();
        }
    }
}

void XManager::updateOldSplits()
{
    if (!m_oldSplits)
        return;
    m_oldSplits = false;
    // One operation: no wrapper is destroyed while a split walks its lines.
    XOperationScope scope(*this);
    for (int xid = 0; xid < getCount(); ++xid) {
        const XDataType kind = m_records[std::size_t(xid)]->kind;
        if (kind == XDataType::ActMultMom || kind == XDataType::EnvMultMom)
            getXItemPrivate(xid).update();
    }
}

QDataStream& operator<<(QDataStream& out, const XManager& store)
{
    store.save(out);
    return out;
}

QDataStream& operator>>(QDataStream& in, XManager& store)
{
    store.load(in);
    return in;
}
