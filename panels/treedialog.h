#pragma once

#include "brelvotreemodel.h"
#include "brelvotreeview.h"

#include <QDialog>

// What the selection and deletion dialogs do alike when they open: the view shows the shared
// model with only the name column and the stored expanded state, applied once (the dialogs do
// not track their views, so expanding in a dialog writes nothing), and the dialog drops the
// context-help button and keeps a fixed size.
inline void setUpTreeDialog(QDialog* dialog, BrelvoTreeView* view, BrelvoTreeModel* model)
{
    view->setModel(model);
    for (int column = 1; column < model->columnCount(); ++column)
        view->setColumnHidden(column, true);
    model->syncExpandCollapse(view);
    dialog->setWindowFlags((dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint) |
                           Qt::MSWindowsFixedSizeDialogHint);
}
