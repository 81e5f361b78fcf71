#pragma once

#include "kvtableviewmodel.h"

#include <QMap>
#include <QString>
#include <QTableView>
#include <QVariant>

#include <utility>

class QResizeEvent;

// A table view over a KvTableViewModel. Column widths are weights per field type spread over
// the viewport (type 0 takes what the others leave), and a user's drag changes the weight of
// the dragged column's type. The selected item survives a model reset by its key: the view
// remembers it on modelAboutToBeReset and selects it again, wherever its row now is, on
// modelReset. Tab and Backtab in an open editor move the current cell without opening the
// next editor. With a view name, the weights and sort state are kept in the process-wide
// Kv::Settings when one is installed. Every operation logs a trace (category 7, level 4)
// through the process-wide logger. GUI thread only.
class KvTableView : public QTableView
{
    Q_OBJECT
public:
    // model is not owned and must outlive the view. viewName prefixes the settings keys
    // (empty: nothing is written); widths are the initial weights by field type; the default
    // sort applies when no stored one is found.
    KvTableView(KvTableViewModel* model, const QString& viewName, const QMap<int, double>& widths,
                int defaultSortField, Qt::SortOrder defaultOrder, QWidget* parent = nullptr);

    // Makes the first (last) row's cell in column current and scrolls to it; nothing on an
    // empty model or an invalid column.
    void selectFirst(int column);
    void selectLast(int column);
    // Makes the cell of the item with key in column current and scrolls to it; nothing when
    // the model has no such item.
    void selectItem(const QVariant& key, int column);
    // The key and column of the first selected cell; a null key and -1 when none is selected.
    std::pair<QVariant, int> getSelection() const;
    // While on, header resizes neither change weights nor re-lay the columns, and resizing the
    // view does not re-lay them; switching it off lays them out.
    void setIgnoreSectionResizing(bool on);
    // While on, header resizes do not change weights and getSettings reads no weights.
    void setFixedWidths(bool on);
    // Lays out the column widths from the weights: each visible field of a type other than 0
    // gets its weight's share of the viewport width (at least the header's minimum section
    // size), and the fields of type 0 share what is left. Without a visible field of type 0
    // the remainder stays unassigned.
    void resetColumns();

public slots:
    // Remembers the selection before a model reset.
    virtual void onBeforeUpdate();
    // Selects the remembered item again after it.
    virtual void onAfterUpdate();
    // Turns a user's drag of a column edge into a change of that column type's weight.
    void onSectionResized(int column, int oldSize, int newSize);
    // Stores the sort state; the sort itself reaches the model through the view.
    void onSortIndicatorChanged(int column, Qt::SortOrder order);

public:
    // Writes the weights and the sort state to the process-wide settings (nothing without a
    // view name or without process-wide settings).
    virtual void setSettings() const;
    // Reads them back (the defaults without process-wide settings) and sets the sort
    // indicator, which sorts the model.
    virtual void getSettings(int defaultSortField, Qt::SortOrder defaultOrder);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

    KvTableViewModel* model; // not owned
    QString viewName;
    QVariant selectionKey;
    int selectionColumn = 0;
    bool ignoreSectionResizing = false;
    bool fixedWidths = false;
    QMap<int, double> widths; // weight by field type
};
