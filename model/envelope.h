#pragma once

#include "kvdecimal.h"
#include "treenode.h"

#include <QDataStream>
#include <QList>
#include <QString>
#include <QVariant>

class EnvelopeList;

// Fields of an envelope as the views address them. XCount, Balance and RecBalance are read over
// the envelope's whole subtree; BelowLimit compares the subtree balance with the limit.
enum class EnvelopeField : qint32
{
    Name = 0,
    Limit = 1,
    Description = 2,
    InPlan = 3,
    Watchdog = 4,
    XCount = 5,
    Balance = 6,
    RecBalance = 7,
    BelowLimit = 8,
};

// What an envelopeChanged signal reports; the same codes as AccountChange.
enum class EnvelopeChange : qint32
{
    Property = 0, // a property set through setField, or the expanded state changed
    Name = 1,     // the name set, or the properties replaced as a whole by update()
    Counters = 2, // the envelope's own count or balances followed a transaction change
    Children = 3, // children inserted, moved or removed (sent for the parent)
    Sorted = 4,   // children sorted again (sent for the envelope whose children moved)
};

// The editable properties of an envelope, as the property dialog fills them.
struct EnvelopeInit
{
    QString name;
    KvDecimal limit;
    QString description;
    bool includeInPlan = true;
    bool watchdog = true;
    bool showBalance = true;
    bool showRecBalance = true;
};

// One envelope of the envelope tree. Any envelope may hold transactions and child envelopes;
// every envelope but the root is owned by its parent's children list. An envelope keeps the
// counters of its own transactions only; the balance queries add up the subtree at each call.
// Addressing, the name rule (setName, over every envelope of this tree) and the balances come
// from TreeNode.
class Envelope final : public TreeNode<Envelope>
{
public:
    // Blank texts, limit 0, zero counters, expanded, both show flags on; include in plan and
    // watchdog on for every envelope but the root (id 0).
    Envelope(Envelope* parent, EnvelopeList& list, int id);
    ~Envelope();

    QString getDescription() const { return m_description; }
    KvDecimal getLimit() const { return m_limit; }
    bool isInPlan() const { return m_includeInPlan; }
    bool isWatchdog() const { return m_watchdog; }
    bool isShowBalance() const { return m_showBalance; }
    bool isShowRecBalance() const { return m_showRecBalance; }
    bool isExpanded() const { return m_expanded; }

    // Ancestor ids, the parent first and the root last; empty for the root.
    QList<int> getParents() const;

    // Own transaction count, plus every descendant's when withDescendants.
    int getXCount(bool withDescendants) const
    {
        return withDescendants ? getSubtreeXCount() : m_xCount;
    }

    // This envelope and every envelope below it.
    int getDescendantCount() const;
    // Appends every name of the subtree in pre-order, this envelope first.
    void addChildrenToList(QList<QString>& names) const;

    // Name, limit (double, units), description, the plan and watchdog flags, transaction count
    // (int, subtree), balance and cleared balance (double, units, subtree), or whether the
    // subtree balance is below the limit; an invalid QVariant for any other field.
    QVariant getField(EnvelopeField field) const;
    EnvelopeInit getInit() const;

    // Name (trimmed first; envelopeChanged(id, Name) when accepted, false when refused); limit
    // from the value's text as money (no number gives 0); description; plan and watchdog flags
    // (envelopeChanged(id, Property)). The computed fields return false and change nothing.
    bool setField(EnvelopeField field, const QVariant& value);
    // Applies the name rule to the trimmed init.name; when accepted takes every other property
    // from init and sends envelopeChanged(id, Name). A refused name changes nothing.
    void update(const EnvelopeInit& init);

    // Change the expanded state; envelopeChanged(id, Property) only when it really changes.
    void expand();
    void collapse();

    // Watchdog test: true when the watchdog is on and the subtree balance is below both the limit
    // and the balance seen by the last recorded test. With record, that balance is remembered,
    // whatever the answer, so an envelope warns once per further drop.
    bool shouldAlert(bool record);

    // Puts child at row (envelopeChanged(id, Children)).
    void insertChild(Envelope* child, int row);
    // deleteChild (from TreeNode) takes a child out without destroying it and sends
    // envelopeChanged(id, Children); detachChild takes it out without any signal and returns the
    // number of children left.
    using TreeNode::detachChild;

    // Sorts the children by name, balance or cleared balance; with recursive, every child's
    // children afterwards (their signals come first). Sends envelopeChanged(id, Sorted) when the
    // field is one of these three; any other field leaves everything as it is and sends nothing.
    void sort(EnvelopeField field, Qt::SortOrder order, bool recursive);

    // Destroys every envelope below; name and description empty, limit and counters 0, plan and
    // watchdog off, expanded. The show flags and the watched balance stay.
    void clear();

    // The envelope record of the data file, this envelope and its subtree.
    void save(QDataStream& out) const;
    void load(QDataStream& in);

private:
    friend class EnvelopeList;
    friend class TreeNode<Envelope>;

    using Less = bool (*)(const Envelope*, const Envelope*);

    static constexpr qint32 RecordVersion = 2;

    bool nameTaken(const QString& trimmed) const;
    void announceSorted();
    void announceChildren();
    static Less lessFor(EnvelopeField field, Qt::SortOrder order);
    // Sets the watched balance of this subtree to each envelope's subtree balance.
    void initWatched();

    KvDecimal m_limit;
    QString m_description;
    bool m_includeInPlan;
    bool m_watchdog;
    bool m_showBalance = true;
    bool m_showRecBalance = true;
    bool m_expanded = true;
    KvDecimal m_watchedBalance; // memory only, never stored
    EnvelopeList& m_list;
};

// Orderings of sibling envelopes used by Envelope::sort.
bool sortEnvelopeNameLT(const Envelope* a, const Envelope* b);
bool sortEnvelopeNameGT(const Envelope* a, const Envelope* b);
bool sortEnvelopeBalanceLT(const Envelope* a, const Envelope* b);
bool sortEnvelopeBalanceGT(const Envelope* a, const Envelope* b);
bool sortEnvelopeRecBalanceLT(const Envelope* a, const Envelope* b);
bool sortEnvelopeRecBalanceGT(const Envelope* a, const Envelope* b);
