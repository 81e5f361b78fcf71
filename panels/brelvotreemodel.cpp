/*
 * Answers Qt's item views from a live tree that a subclass exposes by node id through virtual
 * functions. An index carries only row, column and node id, so questions about structure go back
 * to the tree. Drops and sorts share one sequence: layoutAboutToBeChanged, getNodeRows, the change
 * itself, then setNodeRows, which remaps the persistent indexes and ends the layout change.
 * Changes announced by the tree come in through onReloaded and nodeChanged, and the m_busy count
 * decides whether nodeChanged passes them on.
 */
#include "brelvotreemodel.h"

#include "brelvotreeview.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QSet>

#include <algorithm>

BrelvoTreeModel::BrelvoTreeModel(const QString& mimeFormat, QObject* parent)
    : QAbstractItemModel(parent)
    , m_format(mimeFormat)
{
    // Every begin/end pair of the model's own structural signals marks it busy, so a change
    // signal of the tree that arrives in between (the tree announcing what the model is doing
    // itself) is not passed on with indexes of a layout the views do not know yet.
    const auto enter = [this]() {
        // A count rather than a flag, so a pair nested in another does not end the busy state
        // early.
        ++m_busy;
    };
    const auto leave = [this]() {
        --m_busy;
    };
    // Qt calls slots in the order of connection. Connected here, before a view can attach, the
    // count is already up when a view hears a begin signal and already down when it hears the end
    // signal.
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this, enter);
    connect(this, &QAbstractItemModel::modelReset, this, leave);
    connect(this, &QAbstractItemModel::layoutAboutToBeChanged, this, enter);
    connect(this, &QAbstractItemModel::layoutChanged, this, leave);
    connect(this, &QAbstractItemModel::rowsAboutToBeInserted, this, enter);
    connect(this, &QAbstractItemModel::rowsInserted, this, leave);
}

BrelvoTreeModel::~BrelvoTreeModel() = default;

QModelIndex BrelvoTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!parent.isValid())
        return createIndex(row, column, quintptr(0));
    // The child's own id goes into the index, so childId must accept the row; no range check is
    // made here.
    return createIndex(row, column, quintptr(childId(int(parent.internalId()), row)));
}

QModelIndex BrelvoTreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    const int id = int(index.internalId());
    if (id == 0)
        return {};
    // For a child of the root this gives 0 and so the root's index; only the root itself has the
    // invalid index as its parent.
    const int parentId = parentIdOf(id);
    if (parentId < 0)
        return {};
    return createIndex(rowOf(parentId), 0, quintptr(parentId));
}

int BrelvoTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return 1;
    return childCount(int(parent.internalId()));
}

QStringList BrelvoTreeModel::mimeTypes() const
{
    return {m_format};
}

QMimeData* BrelvoTreeModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    // A selected row usually contributes one index per column; distinctIds reduces these to one
    // id, so a node is not moved several times. The caller takes over the returned object.
    data->setData(mimeTypes().constFirst(), encodeIds(distinctIds(indexes)));
    return data;
}

bool BrelvoTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                   int column, const QModelIndex& parent)
{
    Q_UNUSED(column);
    if (!data || !data->hasFormat(m_format) || action != Qt::MoveAction)
        return false;
    const QList<int> ids = decodeIds(data->data(m_format));
    const int target = parent.isValid() ? int(parent.internalId()) : 0;
    // The views refuse drops onto a dragged node or below one before they get here; a payload
    // is still outside input, and a refusal of the tree must not escape from a drop event.
    if (!nodeExists(target) || !acceptsChildren(target))
        return false;
    // The whole payload is checked before the first signal, so a refused drop leaves the tree and
    // the views untouched.
    for (int id : ids) {
        if (id == 0 || !nodeExists(id) || isInSubtree(id, target))
            return false;
    }

    emit layoutAboutToBeChanged();
    // Must run before the first move: these old rows are what setNodeRows later needs to find the
    // persistent indexes.
    const QMap<int, int> rows = getNodeRows();
    for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
        // Taking a node out from above the drop row shifts that row up. With children A to E in
        // rows 0 to 4, dropping A and D at row 3 first moves D to row 3, then lowers the row to 2
        // because A sits in row 0, and moves A to row 2, just before D.
        if (parentIdOf(*it) == target && rowOf(*it) < row)
            --row;
        // A row of -1 never meets the test above and becomes 0 here.
        moveNode(*it, target, std::max(row, 0));
    }
    setNodeRows(rows);
    return true;
}

Qt::DropActions BrelvoTreeModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions BrelvoTreeModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

void BrelvoTreeModel::sort(int column, Qt::SortOrder order)
{
    doSort(0, column, order, true);
}

QModelIndex BrelvoTreeModel::getIndexFromId(int id) const
{
    if (!nodeExists(id))
        return {};
    return indexOfNode(id, 0);
}

QModelIndex BrelvoTreeModel::indexOfNode(int id, int column) const
{
    return createIndex(rowOf(id), column, quintptr(id));
}

void BrelvoTreeModel::syncExpandCollapse(BrelvoTreeView* view)
{
    for (const NodeRow& node : preOrder()) {
        const std::optional<bool> expanded = storedExpanded(node.id);
        if (!expanded)
            continue;
        // The walk already supplies the row, so no lookup in the tree is needed. If the view is
        // also tracked, its signal at most writes back the value just read.
        const QModelIndex index = createIndex(node.row, 0, quintptr(node.id));
        if (*expanded)
            view->expand(index);
        else
            view->collapse(index);
    }
}

void BrelvoTreeModel::trackExpandCollapse(BrelvoTreeView* view)
{
    // The slots read the internal id as a node id without checking the model, so the view must
    // show this model.
    connect(view, &QTreeView::expanded, this, &BrelvoTreeModel::expanded);
    connect(view, &QTreeView::collapsed, this, &BrelvoTreeModel::collapsed);
}

void BrelvoTreeModel::doSort(int id, int column, Qt::SortOrder order, bool recursive)
{
    emit layoutAboutToBeChanged();
    // A column the tree does not sort by moves nothing (every view reset asks for column -1):
    // the persistent indexes stay where they are.
    if (!isSortColumn(column)) {
        // Needed on this path too: without it the busy count would stay up and nodeChanged would
        // send nothing from then on.
        emit layoutChanged();
        return;
    }
    const QMap<int, int> rows = getNodeRows();
    sortNodes(id, column, order, recursive);
    setNodeRows(rows);
}

QMap<int, int> BrelvoTreeModel::getNodeRows() const
{
    // Keyed by id because ids survive a move or sort while rows do not.
    QMap<int, int> rows;
    for (const NodeRow& node : preOrder())
        rows.insert(node.id, node.row);
    return rows;
}

void BrelvoTreeModel::setNodeRows(const QMap<int, int>& rows)
{
    const QList<NodeRow> nodes = preOrder();
    const int columns = columnCount(QModelIndex());
    QModelIndexList from;
    QModelIndexList to;
    from.reserve(nodes.size() * columns);
    to.reserve(nodes.size() * columns);
    for (const NodeRow& node : nodes) {
        // Qt finds a persistent index by row, column and internal id together, so the old row has
        // to be rebuilt exactly. If node 7 goes from row 2 to row 0 in a model of four columns,
        // (2, c, 7) is mapped to (0, c, 7) for c from 0 to 3.
        const int oldRow = rows.value(node.id, 0);
        for (int c = 0; c < columns; ++c) {
            from.append(createIndex(oldRow, c, quintptr(node.id)));
            to.append(createIndex(node.row, c, quintptr(node.id)));
        }
    }
    changePersistentIndexList(from, to);
    // Closes the layout change that the caller opened; calling this without a preceding
    // layoutAboutToBeChanged would unbalance the busy count.
    emit layoutChanged();
}

QByteArray BrelvoTreeModel::encodeIds(const QList<int>& ids)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << ids;
    return bytes;
}

QList<int> BrelvoTreeModel::decodeIds(const QByteArray& bytes)
{
    QList<int> ids;
    QDataStream in(bytes);
    in >> ids;
    // A payload that breaks off early gives no ids at all instead of the part read so far.
    if (in.status() != QDataStream::Ok)
        return {};
    return ids;
}

QList<int> BrelvoTreeModel::distinctIds(const QModelIndexList& indexes)
{
    QList<int> ids;
    QSet<int> seen;
    for (const QModelIndex& index : indexes) {
        if (!index.isValid())
            continue;
        const int id = int(index.internalId());
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    return ids;
}

void BrelvoTreeModel::onReloaded()
{
    // A reset here would fall between beginInsertRows and endInsertRows, which Qt does not allow.
    if (inserting)
        return;
    beginResetModel();
    endResetModel();
}

void BrelvoTreeModel::expanded(const QModelIndex& index)
{
    setExpanded(index, true);
}

void BrelvoTreeModel::collapsed(const QModelIndex& index)
{
    setExpanded(index, false);
}

void BrelvoTreeModel::setExpanded(const QModelIndex& index, bool expanded)
{
    // QTreeView's own "*" key expands every node below a group, accounts included: only nodes
    // that keep a state take one.
    const int id = index.isValid() ? int(index.internalId()) : 0;
    if (nodeExists(id) && storedExpanded(id))
        storeExpanded(id, expanded);
}

void BrelvoTreeModel::nodeChanged(int id, int code)
{
    if (isBusy() || !nodeExists(id))
        return;
    switch (code) {
    case 0:
    case 1:
        emitRowChanged(id);
        break;
    case 2:
        // Climbs from the node to the root and stops at the root's parent id of -1.
        for (int node = id; node >= 0; node = parentIdOf(node))
            emitRowChanged(node);
        break;
    default:
        break;
    }
}

void BrelvoTreeModel::emitRowChanged(int id)
{
    const int row = rowOf(id);
    // Both corners share row and parent, as dataChanged requires, and no roles are named, so views
    // refresh all of them.
    emit dataChanged(createIndex(row, 0, quintptr(id)),
                     createIndex(row, columnCount(QModelIndex()) - 1, quintptr(id)));
}
