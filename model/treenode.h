#pragma once

#include "kvdecimal.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <utility>

// What the nodes of the account tree and of the envelope tree do alike: addressing by id, name,
// pre-order position, parent and row; the name rule; the own counters and their subtree sums;
// sorting of the children. Node is the concrete node class (Account or Envelope), which owns
// everything that differs: its fields, its record on file and its signals. Node provides
//   bool nameTaken(const QString& trimmed) const  - whether any node of its tree has that name,
//   void announceSorted()                         - the tree's "children sorted" signal for it,
//   void announceChildren()                       - the tree's "children changed" signal for it,
//   static Less lessFor(Field field, Qt::SortOrder order) - the sibling ordering for a field,
//                                                   null for a field it does not sort by.
// Every node but the root is owned by its parent's children list.
class TreeRecordFollower;

template <class Node>
class TreeNode
{
public:
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    int getId() const { return m_id; }
    QString getName() const { return m_name; }

    int getChildCount() const { return int(m_children.size()); }
    // The child at row, or null when row is outside the children.
    Node* getChildByIndex(int row) const
    {
        if (row < 0 || row >= m_children.size())
            return nullptr;
        return m_children.at(row);
    }
    // The parent's id, -1 for the root.
    int getParentId() const { return m_parent ? m_parent->m_id : -1; }
    // Position among the parent's children: 0 for the root, -1 when the parent does not hold it.
    int getIndex() const
    {
        if (!m_parent)
            return 0;
        return int(m_parent->m_children.indexOf(&self()));
    }
    // Depth below the root (the root is 0).
    int getLevel() const
    {
        int level = 0;
        for (const Node* node = m_parent; node; node = node->m_parent)
            ++level;
        return level;
    }

    // Own figures plus those of every descendant, added up at each call.
    KvDecimal getBalance() const
    {
        KvDecimal sum = m_balance;
        for (const Node* child : m_children)
            sum += child->getBalance();
        return sum;
    }
    KvDecimal getRecBalance() const
    {
        KvDecimal sum = m_recBalance;
        for (const Node* child : m_children)
            sum += child->getRecBalance();
        return sum;
    }

    // This node or a node below it with that id; null when none.
    const Node* getDescendantById(int id) const
    {
        if (m_id == id)
            return &self();
        for (const Node* child : m_children) {
            if (const Node* found = child->getDescendantById(id))
                return found;
        }
        return nullptr;
    }
    Node* getDescendantById(int id)
    {
        return const_cast<Node*>(std::as_const(*this).getDescendantById(id));
    }
    // True for this node's own id and the id of any node below it.
    bool isDescendant(int id) const { return getDescendantById(id) != nullptr; }
    // The first node in pre-order, this one first, named exactly the trimmed name; null if none.
    const Node* getDescendantByName(const QString& name) const
    {
        const QString wanted = name.trimmed();
        if (m_name == wanted)
            return &self();
        for (const Node* child : m_children) {
            if (const Node* found = child->getDescendantByName(wanted))
                return found;
        }
        return nullptr;
    }
    Node* getDescendantByName(const QString& name)
    {
        return const_cast<Node*>(std::as_const(*this).getDescendantByName(name));
    }
    // The node at pre-order position index, this node being 0. The counter is consumed by the
    // walk, so a caller may pass it on to the next sibling when null comes back.
    const Node* getDescendantByIndex(int& index) const
    {
        if (index == 0)
            return &self();
        --index;
        for (const Node* child : m_children) {
            if (const Node* found = child->getDescendantByIndex(index))
                return found;
        }
        return nullptr;
    }
    Node* getDescendantByIndex(int& index)
    {
        return const_cast<Node*>(std::as_const(*this).getDescendantByIndex(index));
    }

    // Takes child out of the children without destroying it and sends the tree's "children
    // changed" signal for this node.
    void deleteChild(Node* child)
    {
        detachChild(child);
        self().announceChildren();
    }

    // Name rule: a name equal to the current one (after trimming) is accepted unchanged; an empty
    // text, or a trimmed text that names any node of the tree, is refused; otherwise the trimmed
    // text becomes the name. Sends nothing.
    bool setName(const QString& text)
    {
        const QString trimmed = text.trimmed();
        if (trimmed == m_name)
            return true;
        if (text.isEmpty())
            return false;
        if (self().nameTaken(trimmed))
            return false;
        m_name = trimmed;
        return true;
    }

protected:
    // Drives the counter updates below from the lists' transaction slots.
    friend class TreeRecordFollower;

    TreeNode(Node* parent, int id)
        : m_id(id)
        , m_parent(parent)
    {
    }
    ~TreeNode() { qDeleteAll(m_children); }

    // Takes child out of the children without any signal; returns the number of children left.
    // The one way a node leaves its parent, for a move as for a deletion.
    int detachChild(Node* child)
    {
        m_children.removeOne(child);
        return int(m_children.size());
    }
    // Puts child at row under this node without any signal. Callers pass valid rows; a stray one
    // lands at the nearest end rather than corrupting the list.
    void attachChild(Node* child, int row)
    {
        child->m_parent = &self();
        m_children.insert(std::clamp(row, 0, int(m_children.size())), child);
    }

    // Takes node out of its parent's children (the parent announces the change) and destroys it
    // with its subtree. Not for the root.
    static void destroy(Node* node)
    {
        node->m_parent->deleteChild(node);
        delete node;
    }

    // Own transaction count, plus every descendant's.
    int getSubtreeXCount() const
    {
        int count = m_xCount;
        for (const Node* child : m_children)
            count += child->getSubtreeXCount();
        return count;
    }

    // Advances position over the pre-order walk up to node id; false when id is not in this
    // subtree (position then counts the whole subtree).
    bool findIndex(int id, int& position) const
    {
        if (m_id == id)
            return true;
        ++position;
        for (const Node* child : m_children) {
            if (child->findIndex(id, position))
                return true;
        }
        return false;
    }

    // Sorts the children by Node::lessFor(field, order); with recursive, every child's children
    // afterwards, so their signals come first. Announces the sort only for a field with an
    // ordering; any other field leaves everything as it is.
    template <class Field>
    void sortChildren(Field field, Qt::SortOrder order, bool recursive)
    {
        const auto less = Node::lessFor(field, order);
        if (less)
            std::sort(m_children.begin(), m_children.end(), less);
        if (recursive) {
            for (Node* child : std::as_const(m_children))
                static_cast<TreeNode*>(child)->sortChildren(field, order, true);
        }
        if (less)
            self().announceSorted();
    }

    // Destroys every node below and zeroes the own counters.
    void clearChildrenAndCounters()
    {
        qDeleteAll(m_children);
        m_children.clear();
        m_xCount = 0;
        m_balance = KvDecimal();
        m_recBalance = KvDecimal();
    }

    // Counter updates from the list's transaction slots.
    void addTransaction(KvDecimal amount, bool cleared)
    {
        m_balance += amount;
        if (cleared)
            m_recBalance += amount;
        ++m_xCount;
    }
    void removeTransaction(KvDecimal amount, bool cleared)
    {
        m_balance -= amount;
        if (cleared)
            m_recBalance -= amount;
        --m_xCount;
    }
    void moveCleared(KvDecimal oldAmount, bool oldCleared, KvDecimal newAmount, bool newCleared)
    {
        m_balance += newAmount - oldAmount;
        if (oldCleared)
            m_recBalance -= oldAmount;
        if (newCleared)
            m_recBalance += newAmount;
    }

    int m_id;
    QString m_name;
    qint32 m_xCount = 0;
    KvDecimal m_balance;
    KvDecimal m_recBalance;
    Node* m_parent;          // not owned; null for the root
    QList<Node*> m_children; // owned

private:
    const Node& self() const { return static_cast<const Node&>(*this); }
    Node& self() { return static_cast<Node&>(*this); }
};
