#pragma once

#include <QTreeView>

// The one tree-view type of the program: every tree of accounts or envelopes (the list panels,
// the selection and deletion dialogs, the report dialogs) is a BrelvoTreeView, which the tree
// models' syncExpandCollapse and trackExpandCollapse take. It adds nothing to QTreeView.
class BrelvoTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit BrelvoTreeView(QWidget* parent = nullptr);
};
