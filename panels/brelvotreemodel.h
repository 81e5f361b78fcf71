#pragma once

#include <QAbstractItemModel>
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class BrelvoTreeView;

// What the account and the envelope tree models do alike. Neither holds a copy of its tree:
// every question is answered from the live tree of the open document. The internal id of an
// index is the id of the node it shows (the root is 0), so an index stays meaningful for its
// node after the node moves; only its row changes. The top level has exactly one row, the root;
// a node's rows are its children in the tree's order.
//
// Drag and drop moves nodes: the payload, under the model's one MIME format, is a QDataStream
// (default version, big-endian) holding a QList<int> of node ids: a 32-bit count, then each id
// as a 32-bit signed integer. Moves and sorts run as layout changes that keep every persistent
// index on its node.
//
// A change of the tree reaches the views as follows: a node's own figures (code 2) repaint the
// node's row and the rows of its ancestors, whose figures add up its subtree; a property or the
// name (codes 0 and 1) repaint the node's row; children inserted, moved, deleted or sorted
// (codes 3 and 4) send nothing, as what sends them runs inside the model's own signals or just
// before a reload. Nothing is sent while the model is inside its own reset, layout change or
// insertion. GUI thread only.
class BrelvoTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    ~BrelvoTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    // 1 for an invalid parent; otherwise the node's number of children, for any column.
    int rowCount(const QModelIndex& parent = {}) const override;
    QStringList mimeTypes() const override;
    // Null for an empty list; otherwise the payload of the distinct node ids of indexes in order
    // of first appearance.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    // Moves the nodes of the payload under parent (the root for an invalid parent), last to
    // first at row, so they end up side by side in payload order; row -1 (a drop onto a node)
    // puts them at the top. The row is lowered by one for each node that leaves a row above it
    // within the same parent. Refused (false, no signal) for data without the model's format, an
    // action other than a move, and ids that name no node, the root, or a node the target lies
    // in, and a target that cannot take children.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    // doSort(0, column, order, true).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The index of node id in column 0. An id that names no node gives the invalid index.
    QModelIndex getIndexFromId(int id) const;
    // Whether id names a node of the tree.
    virtual bool nodeExists(int id) const = 0;

    // Makes the view show the stored expanded state of every node that carries one, in one
    // pre-order walk.
    void syncExpandCollapse(BrelvoTreeView* view);
    // Connects the view's expanded and collapsed signals to the slots of the same names, so
    // the view writes the nodes' expanded state.
    void trackExpandCollapse(BrelvoTreeView* view);

    // Sorts the children of node id by a column (with recursive, every subtree below too)
    // inside one layout change. A column the tree does not sort by sorts nothing, but the
    // layout change is still sent.
    void doSort(int id, int column, Qt::SortOrder order, bool recursive);

    // Persistent-index bookkeeping around a layout change: every node's id and its row, in one
    // pre-order walk; and, after the change, every node's index in every column moved from its
    // remembered row to its present one, then layoutChanged().
    QMap<int, int> getNodeRows() const;
    void setNodeRows(const QMap<int, int>& rows);

    // The payload bytes of a list of ids, and the ids of a payload.
    static QByteArray encodeIds(const QList<int>& ids);
    static QList<int> decodeIds(const QByteArray& bytes);
    // The distinct node ids of the indexes in order of first appearance; invalid ones skipped.
    static QList<int> distinctIds(const QModelIndexList& indexes);

    // Whether the model is inside its own reset, layout change or row insertion.
    bool isBusy() const { return m_busy > 0; }

public slots:
    // The tree was rebuilt: a model reset, unless the model is inserting a node itself.
    void onReloaded();
    // A view expanded or collapsed the node; nodes without a stored state are passed over.
    void expanded(const QModelIndex& index);
    void collapsed(const QModelIndex& index);

protected:
    // One node as a pre-order walk meets it.
    struct NodeRow
    {
        int id;
        int row;
    };

    BrelvoTreeModel(const QString& mimeFormat, QObject* parent);

    // Repaints what a change of node id with code `code` touches (see the class comment).
    void nodeChanged(int id, int code);
    // The index of node id in a column, its row looked up in the tree.
    QModelIndex indexOfNode(int id, int column) const;

    // Set while the model inserts a node itself; onReloaded then does nothing.
    bool inserting = false;

    // The tree, by node id. childId throws the tree's refusal for a row outside the children.
    virtual int childId(int parentId, int row) const = 0;
    virtual int childCount(int id) const = 0;
    // -1 for the root.
    virtual int parentIdOf(int id) const = 0;
    virtual int rowOf(int id) const = 0;
    virtual QList<NodeRow> preOrder() const = 0;
    // Whether the node can take children, and whether node id lies in the subtree of node top
    // (top itself included).
    virtual bool acceptsChildren(int id) const = 0;
    virtual bool isInSubtree(int top, int id) const = 0;
    virtual void moveNode(int id, int parentId, int row) = 0;
    // Whether the tree sorts by a column, and the sort doSort asks for such a column.
    virtual bool isSortColumn(int column) const = 0;
    virtual void sortNodes(int id, int column, Qt::SortOrder order, bool recursive) = 0;
    // The stored expanded flag of a node that carries one; nothing for a node that does not.
    virtual std::optional<bool> storedExpanded(int id) const = 0;
    virtual void storeExpanded(int id, bool expanded) = 0;

    // Every node below and including root in pre-order with its row, in one walk.
    template <class Node>
    static QList<NodeRow> walk(const Node& root)
    {
        QList<NodeRow> nodes;
        const auto add = [&nodes](const Node& node, int row, const auto& self) -> void {
            nodes.append(NodeRow{node.getId(), row});
            for (int r = 0; r < node.getChildCount(); ++r)
                self(*node.getChildByIndex(r), r, self);
        };
        add(root, 0, add);
        return nodes;
    }

private:
    void setExpanded(const QModelIndex& index, bool expanded);
    void emitRowChanged(int id);

    QString m_format;
    int m_busy = 0;
};
