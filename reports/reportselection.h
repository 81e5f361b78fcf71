#pragma once

#include <QByteArray>
#include <QList>
#include <QModelIndex>
#include <QSet>
#include <QString>

#include <functional>

class QTreeView;

// The selection trees of the report dialogs and what they keep of them. A report dialog shows
// the one shared tree model, names only, in its own BrelvoTreeView; every index's internal id is
// its node's id and the model's one top-level row is the root (id 0). The dialogs never write
// the nodes' expanded flags. GUI thread only.
namespace ReportSelection {

// Selects index when wanted accepts its id (every id when wanted is empty), then does the same
// for each of its child rows in column 0, recursively, expanded or not.
void select(QTreeView* view, const QModelIndex& index, const std::function<bool(int)>& wanted);
// The same from the model's top-level row (the root).
void selectFromRoot(QTreeView* view, const std::function<bool(int)>& wanted);
// The ids of the selected rows, each once.
QSet<int> selectedIds(const QTreeView* view);

// The envelopes of ids in the envelope tree's pre-order (the root first), each once; ids that
// name no envelope are left out.
QList<int> envelopesInTreeOrder(const QSet<int>& ids);
// The ids of the envelopes whose include-in-plan flag is set, in pre-order.
QList<int> planEnvelopes();

// A dialog's stored selection: a QDataStream holding a QList<int>, kept per data file under
// key. restore selects the stored ids from the root (ids no longer in the tree select
// nothing); an absent or empty value selects nothing.
void store(const QString& key, const QList<int>& ids);
void restore(QTreeView* view, const QString& key);

} // namespace ReportSelection
