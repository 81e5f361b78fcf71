#include "xmanager.h"

#include "accountlist.h"
#include "envelopelist.h"
#include "modelerror.h"
#include "xfilter.h"
#include "xindex.h"
#include "xitem.h"
#include "xitem_p.h"

#include <QIODevice>
#include <QMetaObject>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include <algorithm>

using namespace Qt::StringLiterals;

qint32 XManager::version = XManager::SaveVersion;

namespace {

// How many wrappers the cache may keep across returns to the event loop; beyond it, the next
// return to the event loop destroys them all.
constexpr int XItemCacheLimit = 4096;

} // namespace

XOperationScope::XOperationScope(XManager& store)
    : m_store(store)
{
    ++m_store.m_depth;
}

XOperationScope::~XOperationScope()
{
    // A purge that came while this operation ran a nested event loop waited for its end.
    if (--m_store.m_depth == 0 &&
        (!m_store.m_retired.empty() || m_store.m_cache.size() >= XItemCacheLimit))
        m_store.schedulePurge();
}

XBatchScope::XBatchScope(XManager& store)
    : m_store(store)
{
    ++m_store.m_batches;
}

XBatchScope::~XBatchScope()
{
    if (--m_store.m_batches == 0)
        emit m_store.batchEnded();
}

XManager::XManager(QObject* parent)
    : QObject(parent)
{
}

XManager::~XManager()
{
    qDeleteAll(m_cache);
    qDeleteAll(m_retired);
}

void XManager::setTrees(const AccountList& accounts, const EnvelopeList& envelopes)
{
    m_accounts = &accounts;
    m_envelopes = &envelopes;
}

// ---------------------------------------------------------------------------------------------
// Records and wrappers

XData& XManager::record(int xid)
{
    if (xid < 0 || xid >= getCount())
        throw u"Transaction number out of range"_s;
    return *m_records[std::size_t(xid)];
}

const XData& XManager::getXData(int xid) const
{
    if (xid < 0 || xid >= getCount())
        throw u"Transaction number out of range"_s;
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
    if (XItem* cached = m_cache.value(xid, nullptr))
        return *cached;
    XItem* item = makeXItem(xid);
    m_cache.insert(xid, item);
    if (m_cache.size() >= XItemCacheLimit)
        schedulePurge();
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
        throw u"Attempt to use a deleted transaction."_s;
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
    schedulePurge();
}

void XManager::schedulePurge()
{
    // Holders may keep a wrapper until control is back in the event loop. Without an
    // application there is no event loop: wrappers then live until clear() or the end.
    if (!m_purgePosted && QCoreApplication::instance()) {
        m_purgePosted = true;
        QMetaObject::invokeMethod(this, &XManager::purgeXItems, Qt::QueuedConnection);
    }
}

void XManager::purgeXItems()
{
    m_purgePosted = false;
    if (m_depth != 0)
        return;
    qDeleteAll(m_retired);
    m_retired.clear();
    if (m_cache.size() >= XItemCacheLimit) {
        qDeleteAll(m_cache);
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

const XData& XManager::lineOf(int splitXid, XDataType splitKind, int xid) const
{
    const XData& line = getXData(xid);
    if (line.kind == XDataType::Free)
        throw u"Attempt to use a deleted transaction."_s;
    if (!XItemDetail::isLineOf(splitKind, line.kind))
        throw splitKind == XDataType::ActMultMom ? u"Account split line of the wrong kind."_s
                                                 : u"Envelope split line of the wrong kind."_s;
    if (line.parentXid != splitXid)
        throw u"Attempt to read a line of another split."_s;
    return line;
}

KvDecimal XManager::lineTotal(int splitXid)
{
    KvDecimal total;
    for (const XIndexItem& entry : kidIndex(splitXid))
        total += XItemDetail::shareOfSplit(getXData(entry.xid));
    return total;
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
    m_magnitude +=
        XItemDetail::magnitude(item.getXData().amount) - XItemDetail::magnitude(before.amount);
    emit xItemChanged(item, before);
}

void XManager::emitXItemCreated(XItem& item)
{
    m_magnitude += XItemDetail::magnitude(item.getXData().amount);
    emit xItemCreated(item);
}

void XManager::emitXItemDeleted(XItem& item)
{
    // The record still holds its amount; the deletion then empties it unannounced.
    m_magnitude -= XItemDetail::magnitude(item.getXData().amount);
    emit xItemDeleted(item);
}

bool XManager::booksOnNodes(qint32 account, qint32 envelope) const
{
    if (!m_accounts || !m_envelopes)
        return true;
    if (account != -1 &&
        (!m_accounts->accountExists(account) || m_accounts->getAccountById(account)->isGroup()))
        return false;
    return envelope == -1 || m_envelopes->envelopeExists(envelope);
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
    emitXItemDeleted(item);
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
        const XData& r = *m_records[std::size_t(xid)];
        if (r.kind != XDataType::Free && !isValidRecord(r))
            return false;
    }
    return true;
}

bool XManager::isValidRecord(const XData& r)
{
    const auto invalid = [&r] {
        return InvalidRecordError(XItemDetail::invalidMessage(r.kind));
    };
    switch (r.kind) {
    case XDataType::Simple:
        return XItemDetail::hasItsIds(r);
    case XDataType::Xfer:
        if (!XItemDetail::hasItsIds(r) || getXData(r.partnerXid).amount != -r.amount)
            throw invalid();
        return true;
    case XDataType::ActMultMom:
    case XDataType::EnvMultMom: {
        if (!XItemDetail::hasItsIds(r))
            throw invalid();
        // A line that is not valid names itself before its split.
        KvDecimal sum;
        for (const XIndexItem& entry : kidIndex(r.xid)) {
            const XData& line = getXData(entry.xid);
            if (!XItemDetail::isLineOf(r.kind, line.kind))
                throw invalid();
            isValidRecord(line);
            sum += XItemDetail::shareOfSplit(line);
        }
        if (sum != r.amount)
            throw invalid();
        return true;
    }
    case XDataType::ActMultKid:
    case XDataType::ActMultKidXfer:
    case XDataType::EnvMultKidXfer:
        if (!XItemDetail::hasItsIds(r))
            throw invalid();
        return true;
    default:
        // A kind that only a damaged file can hold.
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Life cycle and the data file

void XManager::clear()
{
    qDeleteAll(m_cache);
    m_cache.clear();
    qDeleteAll(m_retired);
    m_retired.clear();
    m_freeXids.clear();
    m_magnitude = 0;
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
        throw NewerPartError(u"Transaction version too big"_s);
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
    // together must leave room in 64 bits, as the store keeps them while it runs.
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
    m_magnitude = magnitude;
    if (partVersion <= 4) {
        m_oldSplits = true;
        if (!deferSplitUpdate) {
            // The trees that hear this store's signals still hold the document that was open
            // before; they must not be told of corrections to records they never counted.
            const QSignalBlocker blocker(this);
            updateOldSplits();
            // Split totals brought in line may add up to more than the store can keep.
            if (m_magnitude > MaxMagnitude)
                in.setStatus(QDataStream::ReadCorruptData);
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
