/*
 * The constructor only hands the parent widget on to QTreeView.
 */
#include "brelvotreeview.h"

BrelvoTreeView::BrelvoTreeView(QWidget* parent)
    : QTreeView(parent)
{
}
