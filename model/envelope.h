#pragma once

#include "kvdecimal.h"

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
class Envelope final
{
public:
    // Blank texts, limit 0, zero counters, expanded, both show flags on; include in plan and
    // watchdog on for every envelope but the root (id 0).
    Envelope(Envelope* parent, EnvelopeList& list, int id);
    ~Envelope();
    Envelope(const Envelope&) = delete;
    Envelope& operator=(const Envelope&) = delete;

    int getId() const { return m_id; }
    QString getName() const { return m_name; }
    QString getDescription() const { return m_description; }
    KvDecimal getLimit() const { return m_limit; }
    bool isInPlan() const { return m_includeInPlan; }
    bool isWatchdog() const { return m_watchdog; }
    bool isShowBalance() const { return m_showBalance; }
    bool isShowRecBalance() const { return m_showRecBalance; }
    bool isExpanded() const { return m_expanded; }

    int getChildCount() const { return int(m_children.size()); }
    // The child at row, or null when row is outside the children.
    Envelope* getChildByIndex(int row) const;
    // The parent's id, -1 for the root.
    int getParentId() const;
    // Position among the parent's children: 0 for the root, -1 when the parent does not hold it.
    int getIndex() const;
    // Depth below the root (the root is 0).
    int getLevel() const;
    // Ancestor ids, the parent first and the root last; empty for the root.
    QList<int> getParents() const;

    // Own figures plus those of every descendant, added up at each call.
    KvDecimal getBalance() const;
    KvDecimal getRecBalance() const;
    // Own transaction count, plus every descendant's when withDescendants.
    int getXCount(bool withDescendants) const;

    // This envelope and every envelope below it.
    int getDescendantCount() const;
    // This envelope or one below it with that id; null when none.
    Envelope* getDescendantById(int id);
    const Envelope* getDescendantById(int id) const;
    // True for this envelope's own id and the id of any envelope below it.
    bool isDescendant(int id) const;
    // The first envelope in pre-order, this one first, named exactly the trimmed name.
    Envelope* getDescendantByName(const QString& name);
    const Envelope* getDescendantByName(const QString& name) const;
    // The envelope at pre-order position index, this one being 0; the counter is consumed.
    Envelope* getDescendantByIndex(int& index);
    const Envelope* getDescendantByIndex(int& index) const;
    // Appends every name of the subtree in pre-order, this envelope first.
    void addChildrenToList(QList<QString>& names) const;

    // Name, limit (double, units), description, the plan and watchdog flags, transaction count
    // (int, subtree), balance and cleared balance (double, units, subtree), or whether the
    // subtree balance is below the limit; an invalid QVariant for any other field.
    QVariant getField(EnvelopeField field) const;
    EnvelopeInit getInit() const;

    // The account tree's name rule, over every envelope of this tree. Sends nothing.
    bool setName(const QString& text);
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
    // Takes child out without destroying it (envelopeChanged(id, Children)).
    void deleteChild(Envelope* child);
    // Takes child out without any signal; returns the number of children left.
    int detachChild(Envelope* child);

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

    static constexpr qint32 RecordVersion = 2;

    void addTransaction(KvDecimal amount, bool cleared);
    void removeTransaction(KvDecimal amount, bool cleared);
    void moveCleared(KvDecimal oldAmount, bool oldCleared, KvDecimal newAmount, bool newCleared);
    // Sets the watched balance of this subtree to each envelope's subtree balance.
    void initWatched();
    bool findIndex(int id, int& position) const;

    int m_id;
    QString m_name;
    KvDecimal m_limit;
    QString m_description;
    bool m_includeInPlan;
    bool m_watchdog;
    bool m_showBalance = true;
    bool m_showRecBalance = true;
    qint32 m_xCount = 0;
    KvDecimal m_balance;
    KvDecimal m_recBalance;
    bool m_expanded = true;
    KvDecimal m_watchedBalance; // memory only, never stored
    Envelope* m_parent;         // not owned; null for the root
    EnvelopeList& m_list;
    QList<Envelope*> m_children; // owned
};

// Orderings of sibling envelopes used by Envelope::sort.
bool sortEnvelopeNameLT(const Envelope* a, const Envelope* b);
bool sortEnvelopeNameGT(const Envelope* a, const Envelope* b);
bool sortEnvelopeBalanceLT(const Envelope* a, const Envelope* b);
bool sortEnvelopeBalanceGT(const Envelope* a, const Envelope* b);
bool sortEnvelopeRecBalanceLT(const Envelope* a, const Envelope* b);
bool sortEnvelopeRecBalanceGT(const Envelope* a, const Envelope* b);
