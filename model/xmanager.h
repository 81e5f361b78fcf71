#pragma once

#include "kvchunkyvector.h"
#include "kvdecimal.h"
#include "xdata.h"
#include "xkidmap.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <vector>

class XItem;
class XTemplate;
class XIndex;
class XFilter;
struct XSortInfo;
struct XSortContext;
struct XSearchReplaceData;
enum class XSumMode : qint32;

// One line record of a split kept by a rewrite, announced at the end of the rewrite with the
// record as it was before.
struct XDataUpdate
{
    qint32 xid = -1;
    XData before;
};

// The transaction store: owns every transaction record of the open budget, hands out record
// ids (xids) and takes them back, keeps one wrapper per record in use, creates, rewrites and
// deletes transactions, and announces every change of a record through three signals.
//
// Records never move: a record and a reference to it stay valid while the store lives and
// until clear() or load(). Wrappers (XItem&) handed out stay usable at least until control
// returns to the event loop, also after the store has dropped them from its cache.
//
// Failures are thrown as a QString holding an untranslated message, except the write guard,
// which ends the program. Nothing is rolled back after a throw.
class XManager final : public QObject
{
    Q_OBJECT

public:
    // True while accountDeleted removes the transactions of a deleted account.
    bool deletingAccount = false;
    // True while envelopeDeleted moves the transactions of a deleted envelope to its heir.
    bool deletingEnvelope = false;

    // The part version of the data being read, while load() reads the records.
    static qint32 version;
    // The part version save() writes.
    static constexpr qint32 SaveVersion = 6;
    // Records per chunk of the record storage.
    static constexpr std::size_t ChunkCapacity = 65536;

    explicit XManager(QObject* parent = nullptr);
    ~XManager() override;

    // The number of records, free ones included; xids run from 0 to getCount() - 1.
    int getCount() const { return static_cast<int>(m_records.size()); }

    // The record, read-only. Throws "XID out of range".
    const XData& getXData(int xid) const;
    // The record for writing, behind the write guard: a key other than
    // XItem::getXManagerKey() ends the program. Throws "XID out of range".
    XData& getXData(unsigned key, int xid);

    // The record's wrapper, made on first use and cached. Throws "XID out of range", and
    // "Attempt to access unused XItem." for a free record (or a record of an unknown kind).
    XItem& getXItem(int xid);
    // The same; the name used by the store itself and by the data-file reader.
    XItem& getXItemPrivate(int xid);

    // An xid for a new record: the most recently freed one (a zeroed record), else a new
    // record at the end.
    int getXid();

    // Makes the records of a new transaction from a template of type 1 to 4 and announces
    // them (xItemCreated for the main record, then its partner or lines, then the
    // xItemChanged of the final update). Returns the main record's wrapper: side 1 of a
    // transfer, the simple record or the split. The template is not validated here. Throws
    // "Attempt to create invalid XItem type from template." for another type; nothing is made
    // then.
    XItem& createXItem(const XTemplate& t);
    // Rewrites the transaction named by t's xid from an edited template, adding, reusing and
    // deleting records as its shape requires; the main record keeps its xid. Returns the main
    // record's (new) wrapper. Throws "Attempt to update from invalid template type." for a
    // type other than 1 to 4; nothing is rewritten then.
    XItem& updateXItem(const XTemplate& t);

    // Deletes the whole transaction: xItemDeleted for the record while it still holds its
    // data, then for its partner or lines; every record is freed. Throws "Item already
    // deleting." when the record's deletion is already under way.
    void deleteXItem(XItem& item);

    // The sum of the amounts of the records the filter accepts, records being deleted left
    // out.
    KvDecimal getTotal(const XFilter& filter) const;
    // A suggestion for the code of a new check on the account: one more than the largest
    // positive number among the codes of its ten newest numbered records; "1" when none.
    QString nextCheckNo(int accountId);
    // Whether every record in use is valid; kinds other than simple throw their message
    // instead of answering false. True for an empty store.
    bool isValid();

    // Search and replace over the transactions of the index; returns how many changed.
    int searchReplace(const XIndex& index, const XSearchReplaceData& data);

    // Rebuilds the index: the records the filter accepts (records being deleted left out), in
    // xid order, then sorted and summed as resortXIndex does.
    void refreshXIndex(XIndex& index, XSumMode mode, const XFilter& filter,
                       const XSortInfo& sortInfo, const XSortContext& context);
    // Sorts the entries by sortInfo with the register comparators, then re-sums them.
    void resortXIndex(XIndex& index, XSumMode mode, const XSortInfo& sortInfo,
                      const XSortContext& context);
    // Recomputes the running sums in the present order.
    void resumXIndex(XIndex& index, XSumMode mode, const XSortInfo& sortInfo);

    // Empties the store for a new or loaded file: no records, no free xids, no wrappers, both
    // flags false. No signal.
    void clear();
    // Drops every cached wrapper; the records stay.
    void clearXItemCache();

    // Send the signals of the same names; used by the wrappers.
    void emitXItemChanged(XItem& item, const XData& before);
    void emitXItemCreated(XItem& item);

    // The transaction store part of the data file. load() replaces the whole store; the
    // records' transient flags are cleared. Throws "XManager version too big" for a part
    // version above SaveVersion, before anything changes. A damaged part (a record count
    // beyond the data left, a kind outside 0 to 7, a parent or partner xid outside the store,
    // a free list that disagrees with the free records, amounts too large to add up) sets the
    // stream's status to ReadCorruptData and leaves what was read so far.
    //
    // Older parts (version 4 and below) did not keep split totals in line with their lines.
    // By default load() brings them up to date at once without announcing the changes (the
    // trees of the document that was open before must not hear of them). With deferSplitUpdate
    // it leaves that to updateOldSplits(), for a caller that first loads the trees from the
    // same file and wants them to follow the corrections.
    void save(QDataStream& out) const;
    void load(QDataStream& in, bool deferSplitUpdate = false);
    // Whether the last load() deferred the update of an old part's splits.
    bool hasOldSplits() const { return m_oldSplits; }
    // Brings every split of an old part in line with its lines (XItem::update), each change
    // announced with xItemChanged as usual. Nothing when no update is pending.
    void updateOldSplits();

signals:
    // A record changed; before is a copy of it as it was before this change.
    void xItemChanged(XItem& item, const XData& before);
    // A record is being deleted: it is flagged deleting but still holds all its data.
    void xItemDeleted(XItem& item);
    // A record was added.
    void xItemCreated(XItem& item);

public slots:
    // The account is about to leave the tree: its transactions are deleted, after the money
    // that crossed to other accounts has been left there (XItem::breakActXfer).
    void accountDeleted(int id);
    // The envelope is about to leave the tree: its records move to the heir newId, each
    // announced with xItemChanged.
    void envelopeDeleted(int id, int newId);

private:
    XItem& createXfer(const XTemplate& t);
    XItem& createSimple(const XTemplate& t);
    XItem& createActMMom(const XTemplate& t);
    XItem& createEnvMMom(const XTemplate& t);
    XItem& updateXfer(const XTemplate& t);
    XItem& updateSimple(const XTemplate& t);
    XItem& updateActMMom(const XTemplate& t);
    XItem& updateEnvMMom(const XTemplate& t);

    friend class XOperationScope;
    friend class XActMultMomItem;
    friend class XEnvMultMomItem;

    XData& record(int xid);
    XItem* makeXItem(int xid);
    // Checks t's xid before a rewrite changes anything: the record must be in use.
    void checkRewriteTarget(int xid);
    // The xids of the split's lines, in xid order, records being deleted left out.
    XIndex kidIndex(int splitXid);
    void noteKid(int splitXid, int kidXid);
    // Drops the wrapper of xid from the cache; it stays alive (retired) for its holders.
    void retireXItem(int xid);
    void retire(XItem* item);
    void purgeRetired();
    // Between operations only: retires the cache when it has grown large and destroys the
    // wrappers retired a whole generation ago, so memory stays bounded without an event loop.
    void trimXItems();

    KvChunkyVector<XData> m_records{ChunkCapacity};
    QList<int> m_freeXids;
    QMap<int, XItem*> m_cache;
    // Wrappers out of the cache that callers may still hold; destroyed once control is back
    // in the event loop, or when a later generation of them is retired meanwhile.
    std::vector<XItem*> m_retired;
    std::vector<XItem*> m_retiredOlder;
    bool m_purgePosted = false;
    int m_depth = 0; // nesting of running operations
    // Candidate lines by split xid; stale pairs are skipped (and dropped) when read.
    XKidMap m_kids;
    // The splits of the part last loaded still wait for their update.
    bool m_oldSplits = false;
};

// Marks a running store operation (a change, creation, rewrite or deletion with everything it
// sets off). Wrappers are destroyed only while no operation runs, so a wrapper in use on the
// stack is never destroyed under it.
class XOperationScope final
{
public:
    explicit XOperationScope(XManager& store);
    ~XOperationScope();
    XOperationScope(const XOperationScope&) = delete;
    XOperationScope& operator=(const XOperationScope&) = delete;

private:
    XManager& m_store;
};

// The transaction store part of the data file: the same bytes as XManager::save and load.
QDataStream& operator<<(QDataStream& out, const XManager& store);
QDataStream& operator>>(QDataStream& in, XManager& store);
