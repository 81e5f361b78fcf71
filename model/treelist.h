#pragma once

#include "kvdecimal.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Lookups and counter upkeep that the account list and the envelope list do alike over their
// trees of TreeNode. Each list keeps its own public names, error texts and signals and hands
// them in here.
namespace TreeList {

// The id index of a tree: every node of the tree by its id, so lookups by id do not walk the
// tree. Each list keeps one and updates it wherever nodes come and go.
template <class Node>
using IdIndex = QHash<int, Node*>;

// Adds node and every node below it to the index.
template <class Node>
void indexSubtree(Node& node, IdIndex<Node>& index)
{
    index.insert(node.getId(), &node);
    for (int row = 0; row < node.getChildCount(); ++row)
        indexSubtree(*node.getChildByIndex(row), index);
}

// Takes node and every node below it out of the index.
template <class Node>
void unindexSubtree(const Node& node, IdIndex<Node>& index)
{
    index.remove(node.getId());
    for (int row = 0; row < node.getChildCount(); ++row)
        unindexSubtree(*node.getChildByIndex(row), index);
}

// The index of the whole tree below root, rebuilt.
template <class Node>
void reindex(Node& root, IdIndex<Node>& index)
{
    index.clear();
    indexSubtree(root, index);
}

// The node with that id, or null; one hash lookup.
template <class Node>
Node* findById(const IdIndex<Node>& index, int id)
{
    return index.value(id, nullptr);
}

// Appends node and every node below it in pre-order (the node first, then each child's
// subtree in row order).
template <class Node>
void appendPreOrder(Node& node, QList<Node*>& out)
{
    out.append(&node);
    for (int row = 0; row < node.getChildCount(); ++row)
        appendPreOrder(*node.getChildByIndex(row), out);
}

// The node with that id; throws error when there is none.
template <class Node>
Node* requireById(const IdIndex<Node>& index, int id, const QString& error)
{
    Node* node = findById(index, id);
    if (!node)
        throw error;
    return node;
}

// The first node in pre-order named the trimmed name; throws error when there is none.
template <class Node>
const Node* requireByName(const Node& root, const QString& name, const QString& error)
{
    const Node* node = root.getDescendantByName(name);
    if (!node)
        throw error;
    return node;
}

// The node at pre-order position index (0 is the root); throws error when there is none.
template <class Node>
const Node* requireByIndex(const Node& root, int index, const QString& error)
{
    const Node* node = index >= 0 ? root.getDescendantByIndex(index) : nullptr;
    if (!node)
        throw error;
    return node;
}

// The child at row under parentId; throws parentError for no such parent, childError for no such
// row.
template <class Node>
Node* requireByParent(const IdIndex<Node>& index, int parentId, int row, const QString& parentError,
                      const QString& childError)
{
    const Node* parent = findById(index, parentId);
    if (!parent)
        throw parentError;
    Node* child = parent->getChildByIndex(row);
    if (!child)
        throw childError;
    return child;
}

// Sorts names case-sensitively when sorted is true; returns them.
inline QList<QString> sortedIf(QStringList names, bool sorted)
{
    if (sorted)
        names.sort(Qt::CaseSensitive);
    return names;
}

// Replaces the map's content by id -> name for every node of root's tree, root included.
template <class Node>
void fillMap(const Node& root, QMap<int, QString>& map)
{
    map.clear();
    auto add = [&map](const Node& node, auto& self) -> void {
        map.insert(node.getId(), node.getName());
        for (int row = 0; row < node.getChildCount(); ++row)
            self(*node.getChildByIndex(row), self);
    };
    add(root, add);
}

// One side (account or envelope) of a record, as a tree's counters see it.
struct RecordSide
{
    int node;
    KvDecimal amount;
    bool cleared; // pending counts as cleared, like cleared
};

} // namespace TreeList

// Keeps a tree's own counts and balances in step with the transaction store. find(id) gives the
// node a record side names, or null to ignore it (and may throw to refuse it); announce(id) sends
// the tree's "counters changed" signal for a node that was updated.
class TreeRecordFollower final
{
public:
    template <class Find, class Announce>
    static void added(const TreeList::RecordSide& side, Find find, Announce announce)
    {
        if (auto* node = find(side.node)) {
            node->addTransaction(side.amount, side.cleared);
            announce(node->getId());
        }
    }

    template <class Find, class Announce>
    static void removed(const TreeList::RecordSide& side, Find find, Announce announce)
    {
        if (auto* node = find(side.node)) {
            node->removeTransaction(side.amount, side.cleared);
            announce(node->getId());
        }
    }

    // A record changed from was to now. A change of node settles and announces the old node
    // before the new one is looked at, so a refusal for the new one leaves the old one already
    // updated. When only the clearing state moved, findCleared is used instead of find.
    template <class Find, class FindCleared, class Announce>
    static void changed(const TreeList::RecordSide& was, const TreeList::RecordSide& now, Find find,
                        FindCleared findCleared, Announce announce)
    {
        if (was.node != now.node) {
            removed(was, find, announce);
            added(now, find, announce);
            return;
        }
        if (was.amount == now.amount && was.cleared == now.cleared)
            return;
        auto* node = was.amount == now.amount ? findCleared(now.node) : find(now.node);
        if (node) {
            node->moveCleared(was.amount, was.cleared, now.amount, now.cleared);
            announce(node->getId());
        }
    }
};
