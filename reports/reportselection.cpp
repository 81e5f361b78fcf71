/*
 * Carries a tree selection between a view and a stored list of ids. restore decodes the list and
 * walks the tree from the root through select, which marks the wanted rows; selectedIds reads a
 * selection back as an unordered set, and envelopesInTreeOrder gives such a set the order of the
 * envelope list. Everything that needs the document goes through MainWindowBase::mainWindow and
 * does nothing, or returns an empty list, while that is null.
 */
#include "reportselection.h"

#include "brelvotreemodel.h"
#include "mainwindowbase.h"

#include <QItemSelectionModel>
#include <QTreeView>

namespace ReportSelection {

void select(QTreeView* view, const QModelIndex& index, const std::function<bool(int)>& wanted)
{
    if (!index.isValid())
        return;
    // Select only adds to the selection: rows selected before stay selected, so a caller that
    // wants exactly the wanted rows clears it first.
    if (!wanted || wanted(int(index.internalId())))
        view->selectionModel()->select(index,
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QAbstractItemModel* model = view->model();
    const int rows = model->rowCount(index);
    for (int row = 0; row < rows; ++row)
        select(view, model->index(row, 0, index), wanted);
}

void selectFromRoot(QTreeView* view, const std::function<bool(int)>& wanted)
{
    // A view without a model has no selection model either, and select would dereference it.
    if (view->model())
        select(view, view->model()->index(0, 0), wanted);
}

QSet<int> selectedIds(const QTreeView* view)
{
    QSet<int> ids;
    if (!view->selectionModel())
        return ids;
    // The ranges themselves: asking row by row whether it is selected takes a look at every
    // range for every row, which a selection of the whole tree (one range a row) makes slow.
    const QItemSelection selection = view->selectionModel()->selection();
    for (const QItemSelectionRange& range : selection) {
        // A range lies under one parent, so its rows can be counted from top to bottom there. The
        // set absorbs a row that several ranges cover.
        for (int row = range.top(); row <= range.bottom(); ++row)
            ids.insert(int(range.model()->index(row, 0, range.parent()).internalId()));
    }
    return ids;
}

QList<int> envelopesInTreeOrder(const QSet<int>& ids)
{
    QList<int> ordered;
    if (ids.isEmpty() || !MainWindowBase::mainWindow)
        return ordered;
    const QList<Envelope*> all = MainWindowBase::mainWindow->data.envelopeList.getPreOrder();
    for (const Envelope* envelope : all) {
        if (ids.contains(envelope->getId()))
            ordered.append(envelope->getId());
    }
    return ordered;
}

QList<int> planEnvelopes()
{
    QList<int> ids;
    if (!MainWindowBase::mainWindow)
        return ids;
    const QList<Envelope*> all = MainWindowBase::mainWindow->data.envelopeList.getPreOrder();
    for (const Envelope* envelope : all) {
        if (envelope->isInPlan())
            ids.append(envelope->getId());
    }
    return ids;
}

void store(const QString& key, const QList<int>& ids)
{
    if (MainWindowBase* window = MainWindowBase::mainWindow)
        window->data.settings.setSetting(BrelvoSettingsBin::AppFile, key,
                                         BrelvoTreeModel::encodeIds(ids));
}

void restore(QTreeView* view, const QString& key)
{
    const MainWindowBase* window = MainWindowBase::mainWindow;
    if (!window)
        return;
    const QByteArray bytes =
        window->data.settings.getSetting(BrelvoSettingsBin::AppFile, key, QByteArray())
            .toByteArray();
    if (bytes.isEmpty())
        return;
    const QList<int> ids = BrelvoTreeModel::decodeIds(bytes);
    // The walk asks about every node of the tree, so the ids are hashed once rather than searched
    // in the list each time.
    const QSet<int> wanted(ids.cbegin(), ids.cend());
    selectFromRoot(view, [&wanted](int id) { return wanted.contains(id); });
}

} // namespace ReportSelection
