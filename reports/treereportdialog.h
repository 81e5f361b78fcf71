#pragma once

#include <QDialog>

class BrelvoTreeModel;
class BrelvoTreeView;

// What the account and envelope report dialogs share for now: the shared tree model in a tree
// of their own, names only, with the stored expanded state applied, for choosing what to
// report, and a Close button. Expanding in the dialog writes nothing; the dialog changes
// neither the tree, nor the model's state, nor the document.
class TreeReportDialog : public QDialog
{
    Q_OBJECT
public:
    BrelvoTreeView* view = nullptr; // child of the dialog

protected:
    TreeReportDialog(BrelvoTreeModel* model, const QString& title, QWidget* parent);
};
