/*
 * Builds the account panel: it creates the tree view and its model, joins them, and wires the tool
 * buttons to the view's commands or to the main window. The panel itself handles only the add
 * button, whose menu leads back to the view's slots.
 */
#include "accountlistwidget.h"

#include "accountlistmodel.h"
#include "accountlistview.h"
#include "mainwindowbase.h"

#include <QMenu>

AccountListWidget::AccountListWidget(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    setObjectName(QStringLiteral("accountListWidget"));
    view = new AccountListView(this);
    model = new AccountListModel(this);
    accountListLayout->addWidget(view);
    view->setModel(model);
    // The view needs its model before rows can be expanded. Tracking starts last, after the sync
    // has set the rows' state.
    model->syncExpandCollapse(view);
    model->trackExpandCollapse(view);

    // The main window must exist before the panel is built, because it is the receiver of the
    // settings and help connections.
    MainWindowBase* window = MainWindowBase::mainWindow;
    connect(buttonAddAccount, &QToolButton::clicked, this, &AccountListWidget::onInsertAccountMenu);
    connect(buttonDelAccount, &QToolButton::clicked, view, &AccountListView::onDeleteAccount);
    connect(buttonWebsite, &QToolButton::clicked, view, &AccountListView::onOpenWebsite);
    connect(buttonActPrintMenu, &QToolButton::clicked, view, &AccountListView::onPrint);
    connect(buttonActConfig, &QToolButton::clicked, window, [window]() { window->settings(1); });
    connect(buttonActHelp, &QToolButton::clicked, window, &MainWindowBase::onActHelp);
}

void AccountListWidget::onInsertAccountMenu()
{
    // The menu lives on the stack: exec blocks until it closes, and the chosen slot runs before
    // the menu goes away.
    QMenu menu;
    menu.addAction(tr("Insert Account"), view, &AccountListView::onInsertAccount);
    menu.addAction(tr("Insert Account Group"), view, &AccountListView::onInsertAccountGroup);
    menu.exec(buttonAddAccount->mapToGlobal(
        QPoint(buttonAddAccount->width() - 1, buttonAddAccount->height() - 1)));
}
