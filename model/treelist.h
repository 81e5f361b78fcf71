#pragma once

#include "kvdecimal.h"

#include <QMap>
#include <QString>
#include <QStringList>

// Lookups and counter upkeep that the account list and the envelope list do alike over their
// trees of TreeNode. Each list keeps its own public names, error texts and signals and hands
// them in here.
namespace TreeList {

// The node with that id in root's tree; throws error when there is none.
template <class Node>
const Node* requireById(const Node& root, int id, const QString& error)
{
    const Node* node = root.getDescendantById(id);
    if (!node)
        throw error;
    return node;
}

template <class Node>
Node* requireById(Node& root, int id, const QString& error)
{
    Node* node = root.getDescendantById(id);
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
const Node* requireByParent(const Node& root, int parentId, int row, const QString& parentError,
                            const QString& childError)
{
    const Node* parent = root.getDescendantById(parentId);
    if (!parent)
        throw parentError;
    const Node* child = parent->getChildByIndex(row);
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
