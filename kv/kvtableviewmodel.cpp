/*
 * A table model whose columns are the visible entries of an ordered field list, so column numbers
 * shift with visibility while field ids stay. Sorting by column or by field id records the field
 * and order, then runs doSort() inside a model reset. Two flags steer this: sorting drops a sort
 * requested during another, and updating tells that a reset is already open.
 */
#include "kvtableviewmodel.h"

KvTableViewModel::KvTableViewModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

QModelIndex KvTableViewModel::index(int row, int column, const QModelIndex& parent) const
{
    Q_UNUSED(parent);
    return createIndex(row, column);
}

int KvTableViewModel::columnCount(const QModelIndex& parent) const
{
    Q_UNUSED(parent);
    int count = 0;
    for (const Field& field : fields)
        count += field.visible ? 1 : 0;
    return count;
}

bool KvTableViewModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Q_UNUSED(index);
    Q_UNUSED(value);
    Q_UNUSED(role);
    return false;
}

QVariant KvTableViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return getField(mapColToFieldId(section)).title;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    // The header asks for this when a different column is clicked, so that column starts in the
    // order now in use.
    case Qt::InitialSortOrderRole:
        return int(sortOrder);
    default:
        return {};
    }
}

Qt::ItemFlags KvTableViewModel::flags(const QModelIndex& index) const
{
    // The root (an invalid index) has no flags, as item models promise.
    if (index.isValid() && index.row() < rowCount())
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return Qt::NoItemFlags;
}

void KvTableViewModel::sort(int column, Qt::SortOrder order)
{
    const int id = column != -1 ? mapColToFieldId(column) : -1;
    if (sorting)
        return;
    sorting = true;
    // Column -1, or one without a field, keeps the recorded field and order and sorts by them
    // again.
    if (column != -1 && id != -1) {
        sortField = id;
        sortOrder = order;
    }
    runSort();
}

void KvTableViewModel::sortByField(int fieldId, Qt::SortOrder order)
{
    if (sorting)
        return;
    sorting = true;
    if (fieldId != -1) {
        sortField = fieldId;
        sortOrder = order;
    }
    runSort();
}

void KvTableViewModel::runSort()
{
    // A reset that is already open is not nested: whoever began it also ends it.
    if (updating) {
        doSort(sortField, sortOrder);
    } else {
        beginUpdate();
        doSort(sortField, sortOrder);
        endUpdate();
    }
    sorting = false;
}

void KvTableViewModel::redraw()
{
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {});
}

void KvTableViewModel::beginUpdate()
{
    updating = true;
    beginResetModel();
}

void KvTableViewModel::endUpdate()
{
    endResetModel();
    updating = false;
}

std::pair<int, Qt::SortOrder> KvTableViewModel::getSortInfo() const
{
    return {sortField == -1 ? -1 : mapFieldIdToCol(sortField), sortOrder};
}

QList<KvTableViewModel::Field>& KvTableViewModel::getFields()
{
    return fields;
}

int KvTableViewModel::mapColToFieldId(int column) const
{
    if (column < 0)
        return -1;
    // Example: with fields 10, 20 (hidden) and 30, column 1 is field 30, while mapFieldIdToCol(20)
    // gives -1.
    int col = 0;
    for (const Field& field : fields) {
        if (!field.visible)
            continue;
        if (col == column)
            return field.id;
        ++col;
    }
    return -1;
}

int KvTableViewModel::mapFieldIdToCol(int fieldId) const
{
    int col = 0;
    for (const Field& field : fields) {
        if (field.id == fieldId)
            return field.visible ? col : -1;
        col += field.visible ? 1 : 0;
    }
    return -1;
}

KvTableViewModel::Field KvTableViewModel::getField(int fieldId) const
{
    for (const Field& field : fields) {
        if (field.id == fieldId)
            return field;
    }
    // An unknown id yields an invisible field of type 0 with an empty title, so headerData() shows
    // a blank header for a column without a field.
    return Field{fieldId, QString(), 0, false};
}

void KvTableViewModel::doSort(int fieldId, Qt::SortOrder order)
{
    // Row order stays as it is, so a sort that ends here only records its field and order and
    // resets the model.
    Q_UNUSED(fieldId);
    Q_UNUSED(order);
}
