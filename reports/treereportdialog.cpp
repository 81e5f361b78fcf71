/*
 * Builds an application-modal dialog with a read-only tree, in which several whole rows can be
 * selected, above a button box, and leaves joining the view to the model to setUpTreeDialog.
 */
#include "treereportdialog.h"

#include "treedialog.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

TreeReportDialog::TreeReportDialog(BrelvoTreeModel* model, const QString& title, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    view = new BrelvoTreeView(this);
    view->setObjectName(QStringLiteral("reportView"));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setIconSize(QSize(25, 25));
    view->setMinimumSize(350, 400);
    layout->addWidget(view);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    layout->addWidget(buttons);
    // Close has the reject role, so the box reports it through rejected, never accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setUpTreeDialog(this, view, model);
}
