#pragma once

#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <limits>
#include <unordered_set>

// Checks shared by the account and envelope parts of the data file, which both store a tree of
// node records in pre-order followed by the next id. A tree's walk reads its own record layout
// and asks these for the verdicts, so a damaged part is refused before anything is built.
class TreePartCheck final
{
public:
    // Nesting far beyond any budget, and far within the stack.
    static constexpr int MaxDepth = 256;
    // Node figures are added up over subtrees and with the transactions' amounts: all of them
    // together must leave room in 64 bits.
    static constexpr qint64 MaxMagnitude = qint64(1) << 60;

    // Records id: false when it is below 0 or was seen before.
    bool admitId(qint32 id)
    {
        if (id < 0 || !m_ids.insert(id).second)
            return false;
        m_maxId = std::max(m_maxId, id);
        return true;
    }

    // Adds a node's stored figures to the running totals: false when one of them, or a total,
    // leaves the room the sums need.
    bool admitFigures(qint32 xCount, qint64 balance, qint64 recBalance)
    {
        return addMagnitude(m_counts, xCount, std::numeric_limits<qint32>::max()) &&
               addMagnitude(m_balances, balance, MaxMagnitude) &&
               addMagnitude(m_recBalances, recBalance, MaxMagnitude);
    }

    // Whether a node at depth may announce childCount (not 0) children: not negative, not nested
    // too deep, and each child backed by at least minRecordBytes of the data left.
    static bool admitChildren(QDataStream& in, qint32 childCount, int depth, qint64 minRecordBytes)
    {
        return childCount >= 0 && depth < MaxDepth &&
               childCount <= in.device()->bytesAvailable() / minRecordBytes;
    }

    // Reads the stored next id after the nodes: every id seen must lie below it.
    bool admitNextId(QDataStream& in) const
    {
        qint32 nextId = 0;
        in >> nextId;
        return in.status() == QDataStream::Ok && m_maxId < nextId;
    }

    // Whether the part that follows in the stream passes walk(QDataStream&). The walk runs inside
    // a transaction of the device, which is rolled back, so the real read starts where the walk
    // did. Device transactions do not nest: a caller already inside one cannot have the part
    // walked.
    template <class Walk>
    static bool isReadable(QDataStream& in, Walk walk)
    {
        QIODevice* device = in.device();
        if (!device || in.status() != QDataStream::Ok || device->isTransactionStarted())
            return false;
        device->startTransaction();
        QDataStream stream(device);
        stream.setVersion(in.version());
        stream.setByteOrder(in.byteOrder());
        const bool readable = walk(stream);
        device->rollbackTransaction();
        return readable;
    }

private:
    static bool addMagnitude(qint64& total, qint64 value, qint64 limit)
    {
        if (value < -limit || value > limit)
            return false;
        total += value < 0 ? -value : value;
        return total <= limit;
    }

    std::unordered_set<qint32> m_ids;
    qint32 m_maxId = 0;
    qint64 m_counts = 0;
    qint64 m_balances = 0;
    qint64 m_recBalances = 0;
};
