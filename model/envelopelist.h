#pragma once

#include "envelope.h"
#include "treelist.h"

#include "xdata.h"

#include <QMap>
#include <QObject>

class XItem;

// The envelope tree of the open budget. The root (id 0, named "Envelopes") is held by value;
// envelopes nest to any depth and any envelope may hold transactions. Addressing, the name rule,
// the counters and the change codes are those of the account tree. Every refusal throws a
// QString naming the fault and leaves the tree as it was.
class EnvelopeList final : public QObject
{
    Q_OBJECT

public:
    // A tree holding only the root, named "Envelopes"; next id 1. Sends no reloaded().
    EnvelopeList();
    ~EnvelopeList() override;

    // Destroys every envelope below the root, names the root "Envelopes" (envelopeChanged(0,
    // Name)), restarts ids at 1 and sends reloaded().
    void clear();
    // Sets every envelope's watched balance to its subtree balance; run after loading, so the
    // watchdog warns only about drops that happen from now on.
    void init();

    // Number of envelopes, the root included.
    int getCount() const;
    bool envelopeExists(int id) const;
    // True when any envelope is named exactly the trimmed name.
    bool envelopeExists(const QString& name) const;

    // Throws "Error: Bad Envelope id".
    Envelope* getEnvelopeById(int id);
    const Envelope* getEnvelopeById(int id) const;
    // The first match in pre-order; throws "Error: Bad Envelope name".
    Envelope* getEnvelopeByName(const QString& name);
    const Envelope* getEnvelopeByName(const QString& name) const;
    // The envelope at that pre-order position (0 is the root); throws "Error: Bad Envelope
    // index".
    Envelope* getEnvelopeByIndex(int index);
    const Envelope* getEnvelopeByIndex(int index) const;
    // Throws "Error: Bad Parent Envelope id" or "Error: Bad Child Envelope index".
    Envelope* getEnvelopeByParent(int parentId, int row);
    const Envelope* getEnvelopeByParent(int parentId, int row) const;
    const Envelope& getRoot() const { return m_root; }
    // Every envelope in pre-order, the root first; one walk of the tree.
    QList<Envelope*> getPreOrder();

    // Every name in pre-order, the root's first; sorted case-sensitively when sorted is true.
    QList<QString> getEnvelopes(bool sorted) const;
    // Replaces the map's content by id -> name for every envelope, the root included.
    void getMap(QMap<int, QString>& map) const;

    // Creates an unnamed envelope at row under parentId and returns its id (never given out
    // before in this file). Sends envelopeChanged(parentId, Children), then reloaded().
    // Throws "Error: Bad Envelope id".
    int insertEnvelope(int parentId, int row);
    // Moves envelope id with its subtree to row under newParentId, the row counted without the
    // envelope. Sends envelopeChanged(new parent, Children), then envelopeChanged(old parent,
    // Children). Throws "Bad envelope id", "Attempt to move parent envelope onto child",
    // "Attempt to move root envelope" or "Bad Envelope id" (no such new parent).
    void moveEnvelope(int id, int newParentId, int row);
    // Deletes envelope id in favour of heirId: its children move to the front of the heir's
    // children (so they end there in reverse order), envelopeDeleted(id, heirId) is sent while
    // the envelope is still in the tree (its transactions move to the heir then), and the
    // envelope is removed (envelopeChanged(parent, Children)) and destroyed. Throws "Bad envelope
    // id", "Attempt to use child in delete" (the heir lies in the deleted subtree), "Attempt to
    // delete root envelope" or "Bad Envelope id" (no such heir), all before anything changes.
    void deleteEnvelope(int id, int heirId);
    // Envelope::sort on envelope id; throws "Bad envelope id".
    void sort(int id, EnvelopeField field, Qt::SortOrder order, bool recursive);

    void emitEnvelopeChanged(int id, EnvelopeChange change);

    // The envelope part of the data file. load() throws "Envelope version too big" for a part
    // written by a newer program, before anything changes; otherwise it clears the tree, reads
    // the envelopes and the next id as stored (counters included), runs init() and sends
    // reloaded(). A damaged part (a root other than 0, an id below 0, used twice or not below
    // the next id, a count or nesting beyond the data, figures too large to add up) is not
    // read: the stream's status becomes ReadCorruptData and the tree stays cleared.
    void save(QDataStream& out) const;
    void load(QDataStream& in);
    // The id the next new envelope will take; every id in the tree is below it.
    qint32 getNextId() const { return m_nextId; }

signals:
    // The tree was rebuilt or grew an envelope; views reset.
    void reloaded();
    void envelopeChanged(qint32 id, EnvelopeChange change);
    // Envelope id is about to go in favour of newId; it is still in the tree while receivers
    // run, and its children already stand under newId.
    void envelopeDeleted(qint32 id, qint32 newId);

public slots:
    // Follow the transaction store: each keeps the own count, balance and cleared balance of the
    // record's envelope and sends envelopeChanged(envelope, Counters). Records of kind 0 and
    // records whose envelope names no envelope (-1 for account-only records) are ignored.
    void xItemChanged(XItem& item, const XData& before);
    void xItemDeleted(XItem& item);
    void xItemCreated(XItem& item);

private:
    static constexpr qint32 PartVersion = 2;

    Envelope* recordEnvelope(int envelopeId);

    Envelope m_root;
    qint32 m_nextId = 1;
    // Every envelope by id, so lookups by id do not walk the tree.
    TreeList::IdIndex<Envelope> m_byId;
};
