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

class AccountList;
class EnvelopeList;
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
// until clear() or load(). Wrappers (XItem&) handed out stay usable, and stay the one wrapper
// of their record, until control returns to the event loop, however many others are looked up
// meanwhile; also after the store has dropped them from its cache. Back in the event loop the
// store destroys the wrappers it dropped, and lets go of all it holds once they grow many, so
// memory stays bounded; passes over every record read the records, not wrappers.
//
// Once the trees are set, the store holds only what it can keep: every record books on nodes
// of the trees (an account that is no group), every amount a change brings in is storable
// (KvDecimal::isStorable) and the sum of the magnitudes of all amounts stays within
// MaxMagnitude, so every sum over records stays exact in 64 bits and the data file opens again.
//
// Failures are thrown as a QString holding an untranslated message, except the write guard,
// which ends the program. A refused booking or rewrite changes nothing; a failure reported by
// another part while an operation runs is not rolled back.
class XManager final : public QObject
{
    Q_OBJECT

public:
    // True while accountDeleted removes the transactions of a deleted account.
    bool deletingAccount = false;
    // True while envelopeDeleted moves the transactions of a deleted envelope to its heir.
    bool deletingEnvelope = false;

    // Whether a batch of changes runs (XBatchScope). Every record change is still announced
    // as it happens; a receiver that does costly work for each single record (a register's
    // rows) may instead note that it has fallen behind and catch up once on batchEnded().
    bool batching() const { return m_batches > 0; }

    // The part version of the data being read, while load() reads the records.
    static qint32 version;
    // The part version save() writes.
    static constexpr qint32 SaveVersion = 6;
    // Records per chunk of the record storage.
    static constexpr std::size_t ChunkCapacity = 65536;
    // The bound of the sum of the magnitudes of all amounts the store holds (in cents): every
    // subset of them adds up exactly in 64 bits, and the data file refuses more.
    static constexpr qint64 MaxMagnitude = qint64(1) << 60;

    explicit XManager(QObject* parent = nullptr);
    ~XManager() override;

    // The number of records, free ones included; xids run from 0 to getCount() - 1.
    int getCount() const { return static_cast<int>(m_records.size()); }
    // The sum of the magnitudes of the amounts of all records in use, in cents.
    qint64 getMagnitude() const { return m_magnitude; }

    // The trees whose nodes the records name (the document sets them). Until they are set,
    // ids are taken as given.
    void setTrees(const AccountList& accounts, const EnvelopeList& envelopes);

    // The record, read-only. Throws "Transaction number out of range".
    const XData& getXData(int xid) const;
    // The record for writing, behind the write guard: a key other than
    // XItem::getXManagerKey() ends the program. Throws "Transaction number out of range".
    XData& getXData(unsigned key, int xid);

    // The record's wrapper, made on first use and cached. Throws "Transaction number out of
    // range", and "Attempt to use a deleted transaction." for a free record (or a record of an
    // unknown kind).
    XItem& getXItem(int xid);
    // The same; the name used by the store itself and by the data-file reader.
    XItem& getXItemPrivate(int xid);

    // An xid for a new record: the most recently freed one (a zeroed record), else a new
    // record at the end.
    int getXid();

    // Makes the records of a new transaction from a template of type 1 to 4 and announces
    // them (xItemCreated for the main record, then its partner or lines, then the
    // xItemChanged of the final update). Returns the main record's wrapper: side 1 of a
    // transfer, the simple record or the split. The template is not validated here (callers run
    // XTemplate::isValid), but the store refuses what it cannot hold, before anything is made or
    // announced: throws "No transaction can be made from a template of this kind." for another
    // type, and the message of the record's kind (the one XItem::isValid gives, "The
    // transaction is invalid." for a simple record) for a record whose ids
    // its kind needs are unset, that books on a node missing from its tree or on an account group
    // (the root is one), or whose amount, or whose split's total, is not storable, and when the
    // transaction would take the sum of magnitudes beyond MaxMagnitude.
    XItem& createXItem(const XTemplate& t);
    // Rewrites the transaction named by t's xid from an edited template, adding, reusing and
    // deleting records as its shape requires; the main record keeps its xid. Returns the main
    // record's (new) wrapper. Before anything changes it refuses what createXItem refuses (the
    // records the transaction held counted out of the sum of magnitudes) and every record the
    // template names that is not the transaction's own: throws "Transaction number out of
    // range" or "Attempt to use a deleted transaction." for t's xid or a line's; for a transfer
    // already, "Attempt to rewrite a transfer with another partner." unless the partner xid is
    // its partner; for a split line's xid (other than -1, a new line) "Account split line of the
    // wrong kind." or "Envelope split line of the wrong kind." for a record that is no line of
    // the template's kind, "Attempt to read a line of another split." for a line of another
    // split (or of a transaction that is no split of that kind), "Attempt to rewrite a split line
    // twice." for an xid named twice; and "Attempt to update from invalid template type." for a
    // type other than 1 to 4.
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
    // Whether every record in use is valid (XItem::isValid, asked of the records themselves, so
    // no wrapper is made); kinds other than simple throw their message as an
    // InvalidRecordError instead of answering false. True for an empty store.
    bool isValid();

    // Search and replace over the transactions of the index; returns how many changed.
    int searchReplace(const XIndex& index, const XSearchReplaceData& data);

    // Rebuilds the index: the records the filter accepts (records being deleted left out), in
    // xid order, then sorted and summed as resortXIndex does. expected, a guess at how many
    // records the filter accepts, only saves the index's working arrays from regrowing.
    void refreshXIndex(XIndex& index, XSumMode mode, const XFilter& filter,
                       const XSortInfo& sortInfo, const XSortContext& context,
                       std::size_t expected = 0);
    // Sorts the entries by sortInfo with the register comparators, then re-sums them.
    void resortXIndex(XIndex& index, XSumMode mode, const XSortInfo& sortInfo,
                      const XSortContext& context);
    // Recomputes the running sums in the present order.
    void resumXIndex(XIndex& index, XSumMode mode, const XSortInfo& sortInfo);

    // Single-entry changes of a summed index, for a register that follows the store one
    // announced record at a time. Sums run in display order from the first row when ascending
    // and from the last when descending, as resumXIndex makes them; each of these keeps them
    // equal to what resumXIndex would give for the records as announced so far.
    //
    // The row where sortInfo puts xid among the present entries, found by binary search (so an
    // index whose rows were left unsorted after a change gets some row in between); a field
    // without a comparator places it by xid. Throws "Transaction number out of range".
    int placeInXIndex(const XIndex& index, int xid, const XSortInfo& sortInfo,
                      const XSortContext& context) const;
    // Inserts xid at row (0 to size), the running sums following its contribution.
    void insertXIndex(XIndex& index, int row, int xid, XSumMode mode, const XSortInfo& sortInfo);
    // Removes the entry at row, whose record contributed as summed (the record as it was when
    // last announced); the running sums follow.
    void removeXIndex(XIndex& index, int row, const XData& summed, XSumMode mode,
                      const XSortInfo& sortInfo);
    // The record at row changed from before to after: the sums from that row on (in summing
    // order) shift by the change of its contribution.
    void shiftXIndex(XIndex& index, int row, const XData& before, const XData& after, XSumMode mode,
                     const XSortInfo& sortInfo);

    // Empties the store for a new or loaded file: no records, no free xids, no wrappers, both
    // flags false, the trees kept. No signal.
    void clear();
    // Drops every cached wrapper; the records stay.
    void clearXItemCache();

    // Send the signals of the same names; used by the wrappers. Every announcement of the store
    // goes through these (and the deletion's), which keep the sum of magnitudes in step.
    void emitXItemChanged(XItem& item, const XData& before);
    void emitXItemCreated(XItem& item);

    // The transaction store part of the data file. load() replaces the whole store; the
    // records' transient flags are cleared. Throws "Transaction version too big" for a part
    // version above SaveVersion, before anything changes (as a NewerPartError). A damaged part
    // (a record count beyond the data left, a kind outside 0 to 7, a parent or partner xid
    // outside the store, a free list that disagrees with the free records, magnitudes adding up
    // beyond MaxMagnitude) sets the stream's status to ReadCorruptData and leaves what was read
    // so far.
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
    // The outermost batch ended, normally or by an exception passing through its scope:
    // receivers that put work off during it catch up now. Receivers must not throw.
    void batchEnded();

public slots:
    // The account is about to leave the tree: its transactions are deleted, after the money
    // that crossed to other accounts has been left there (XItem::breakActXfer).
    void accountDeleted(int id);
    // The envelope is about to leave the tree: its records move to the heir newId, each
    // announced with xItemChanged.
    void envelopeDeleted(int id, int newId);

private:
    friend class XOperationScope;
    friend class XBatchScope;
    friend class XItem;
    friend class XActMultMomItem;
    friend class XEnvMultMomItem;

    // createXItem and updateXItem; with checked false without the refusals of a booking (for a
    // kind keeping what an account being deleted held, XItem::createKept).
    XItem& buildXItem(const XTemplate& t, bool checked);
    XItem& rebuildXItem(const XTemplate& t, bool checked);
    XItem& createXfer(const XTemplate& t);
    XItem& createSimple(const XTemplate& t);
    XItem& createActMMom(const XTemplate& t);
    XItem& createEnvMMom(const XTemplate& t);
    XItem& updateXfer(const XTemplate& t);
    XItem& updateSimple(const XTemplate& t);
    XItem& updateActMMom(const XTemplate& t);
    XItem& updateEnvMMom(const XTemplate& t);

    XData& record(int xid);
    XItem* makeXItem(int xid);
    // Throws unless every record t names belongs to the transaction t's xid names (see
    // updateXItem); nothing is taken or freed before.
    void checkRewriteTarget(const XTemplate& t);
    // Throws the message of the offending record's kind unless the store can hold the records
    // t makes, in place of records whose magnitudes add up to replaced (see createXItem).
    void checkBooking(const XTemplate& t, qint64 replaced) const;
    // Whether account (unless -1) is a node of the account tree and no group, and envelope
    // (unless -1) a node of the envelope tree; true until the trees are set.
    bool booksOnNodes(qint32 account, qint32 envelope) const;
    // Whether the sum of magnitudes may grow by growth (which may be negative).
    bool admitsGrowth(qint64 growth) const { return growth <= MaxMagnitude - m_magnitude; }
    // XItem::isValid of the record, asked of the record alone.
    bool isValidRecord(const XData& record);
    // The line xid of the split splitXid of splitKind (XItem's getKidItem): throws "Transaction
    // number out of range", "Attempt to use a deleted transaction.", "Account split line of the
    // wrong kind." or "Envelope split line of the wrong kind.", "Attempt to read a line of
    // another split.".
    const XData& lineOf(int splitXid, XDataType splitKind, int xid) const;
    // What the split's lines add up to as parts of its amount.
    KvDecimal lineTotal(int splitXid);
    // The xids of the split's lines, in xid order, records being deleted left out.
    XIndex kidIndex(int splitXid);
    void noteKid(int splitXid, int kidXid);
    // Sends xItemDeleted, the sum of magnitudes following.
    void emitXItemDeleted(XItem& item);
    // Drops the wrapper of xid from the cache; it stays alive (retired) for its holders.
    void retireXItem(int xid);
    void retire(XItem* item);
    // Asks for purgeXItems once control is back in the event loop, unless already asked.
    void schedulePurge();
    // In the event loop, outside any operation: destroys the retired wrappers, and the cached
    // ones when they have grown many. Inside an operation (a nested event loop) it waits for
    // the operation's end.
    void purgeXItems();

    KvChunkyVector<XData> m_records{ChunkCapacity};
    QList<int> m_freeXids;
    QMap<int, XItem*> m_cache;
    // Wrappers out of the cache that callers may still hold; destroyed once control is back
    // in the event loop.
    std::vector<XItem*> m_retired;
    bool m_purgePosted = false;
    int m_depth = 0;                           // nesting of running operations
    int m_batches = 0;                         // nesting of open batches
    const AccountList* m_accounts = nullptr;   // not owned
    const EnvelopeList* m_envelopes = nullptr; // not owned
    qint64 m_magnitude = 0;
    // Candidate lines by split xid; stale pairs are skipped (and dropped) when read.
    XKidMap m_kids;
    // The splits of the part last loaded still wait for their update.
    bool m_oldSplits = false;
};

// Marks a running store operation (a change, creation, rewrite or deletion with everything it
// sets off). Wrappers are destroyed only in the event loop while no operation runs, so a
// wrapper in use on the stack is never destroyed under it.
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

// Makes the changes made while it lives one batch of the store (see XManager::batching): an
// import that changes thousands of records lets the registers follow it once, at its end.
// Batches nest; the outermost scope's end sends XManager::batchEnded, also when an exception
// leaves it.
class XBatchScope final
{
public:
    explicit XBatchScope(XManager& store);
    ~XBatchScope();
    XBatchScope(const XBatchScope&) = delete;
    XBatchScope& operator=(const XBatchScope&) = delete;

private:
    XManager& m_store;
};

// The transaction store part of the data file: the same bytes as XManager::save and load.
QDataStream& operator<<(QDataStream& out, const XManager& store);
QDataStream& operator>>(QDataStream& in, XManager& store);
