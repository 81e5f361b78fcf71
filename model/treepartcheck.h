#pragma once

#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <limits>
#include <unordered_set>

// What a tree part's walk needs of one node record: the fields read before its children.
struct TreeNodeHead
{
    qint32 version = 0;
    qint32 id = 0;
    qint32 xCount = 0;
    qint64 balance = 0;
    qint64 recBalance = 0;
    qint32 childCount = 0;
    bool mayBeRoot = true; // the record has what the root needs besides id 0
};

// Reading the account and envelope parts of the data file, which both store a tree of node
// records in pre-order followed by the next id. The part is first walked as stored, building
// nothing, so a damaged part is refused before anything is built: every count backed by the
// data left, nesting bounded, the root 0, ids unique and below the next id, and the figures
// small enough to add up. Each tree hands in how its own record is laid out.
class TreePartCheck final
{
public:
    // Reads the part into root (root.load) and nextId when the walk finds it readable; otherwise
    // sets the stream's status to ReadCorruptData and builds nothing. readHead(in, head) reads a
    // record's fields up to its child count, readTail(in, head) what the record stores after its
    // children; minRecordBytes is the fewest bytes a record takes. Returns whether it read.
    template <class Node, class ReadHead, class ReadTail>
    static bool readPart(QDataStream& in, Node& root, qint32& nextId, qint64 minRecordBytes,
                         ReadHead readHead, ReadTail readTail)
    {
        const bool readable = isReadable(in, [&](QDataStream& walk) {
            return walkPart(walk, minRecordBytes, readHead, readTail);
        });
        if (!readable) {
            in.setStatus(QDataStream::ReadCorruptData);
            return false;
        }
        root.load(in);
        in >> nextId;
        return true;
    }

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
    template <class ReadHead, class ReadTail>
    static bool walkPart(QDataStream& in, qint64 minRecordBytes, ReadHead& readHead,
                         ReadTail& readTail)
    {
        TreePartCheck check;
        const auto node = [&](int depth, const auto& self) -> bool {
            TreeNodeHead head;
            readHead(in, head);
            if (in.status() != QDataStream::Ok)
                return false;
            if (depth == 0 && (head.id != 0 || !head.mayBeRoot))
                return false;
            if (!check.admitId(head.id) ||
                !check.admitFigures(head.xCount, head.balance, head.recBalance))
                return false;
            if (head.childCount != 0) {
                if (!admitChildren(in, head.childCount, depth, minRecordBytes))
                    return false;
                for (qint32 i = 0; i < head.childCount; ++i) {
                    if (!self(depth + 1, self))
                        return false;
                }
            }
            readTail(in, head);
            return in.status() == QDataStream::Ok;
        };
        return node(0, node) && check.admitNextId(in);
    }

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
