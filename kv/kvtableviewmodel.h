#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <utility>

// Base of flat, sortable tables whose columns are declared as an ordered list of fields
// rather than fixed numbers: column c is the (c+1)-th visible field. The sort state is kept
// as a field id and an order, and every sort runs inside a model reset (beginUpdate /
// endUpdate), so a view keeps its selection by item key across it. A subclass supplies the
// rows (rowCount, data), the item keys (getItemId, getItemRow) and the sort itself (doSort).
// GUI thread only.
class KvTableViewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // One column descriptor.
    struct Field
    {
        int id = 0;          // unique in the list; the subclass's own numbering
        QString title;       // header text
        int type = 0;        // width class; every visible field of one type shares one weight,
                             // and type 0 takes the width the others leave
        bool visible = true; // false: the field exists (it can be the sort field) but has no column
    };

    explicit KvTableViewModel(QObject* parent = nullptr);

    // An index for (row, column); the parent is ignored and the row is not checked.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    // The number of visible fields, whatever the parent.
    int columnCount(const QModelIndex& parent = {}) const override;
    // Always false: the base is read-only.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Horizontal only: the field's title, centred alignment, and the current order as the
    // initial order of a newly clicked column.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Selectable and enabled for an index on a row below rowCount(); none otherwise.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The view's sort request: column -1 (or a column that maps to no field) re-sorts by the
    // current field and order. A request arriving while a sort runs is ignored. Inside an
    // open update it sorts without a reset of its own.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Sorts by a field id; -1 keeps the current field and order. Guarded as sort().
    void sortByField(int fieldId, Qt::SortOrder order);
    // Tells the views that every cell may have changed.
    void redraw();

    // Opens a model reset around a change of rows or fields.
    virtual void beginUpdate();
    // Closes it.
    virtual void endUpdate();
    // The sort column (-1 when there is no sort field or it is hidden) and order.
    virtual std::pair<int, Qt::SortOrder> getSortInfo() const;
    // The key of the item in a row.
    virtual QVariant getItemId(int row) const = 0;
    // The row of the item with that key; -1 when there is none.
    virtual int getItemRow(const QVariant& key) const = 0;
    // The field list itself.
    virtual QList<Field>& getFields();
    // The id of the visible field at a column; -1 out of range.
    virtual int mapColToFieldId(int column) const;
    // The column of the first field with that id; -1 when it is hidden or missing.
    virtual int mapFieldIdToCol(int fieldId) const;
    // A copy of the first field with that id; for an id not in the list a field of that id
    // with an empty title, type 0, hidden.
    virtual Field getField(int fieldId) const;
    // Reorders the rows; the base does nothing.
    virtual void doSort(int fieldId, Qt::SortOrder order);

protected:
    bool sorting = false;  // a sort is running
    bool updating = false; // between beginUpdate and endUpdate
    QList<Field> fields;
    int sortField = -1; // field id; -1 none
    Qt::SortOrder sortOrder = Qt::AscendingOrder;

private:
    // Sorts by the current field and order, inside a reset unless one is open.
    void runSort();
};
