#include "maintabview.h"

MainTabView::MainTabView(QWidget* parent)
    : QTabWidget(parent)
{
    setObjectName(QStringLiteral("tabView"));
    setMovable(true);
    setTabsClosable(true);
    setIconSize(QSize(25, 25));
    setElideMode(Qt::ElideRight);
    connect(this, &QTabWidget::tabCloseRequested, this, &MainTabView::onCloseTab);
}

void MainTabView::openAccountView(int, XViewFilterMode) {}

void MainTabView::openEnvelopeView(int, XViewFilterMode) {}

void MainTabView::closeAll()
{
    while (count() > 0) {
        QWidget* page = widget(0);
        removeTab(0);
        delete page;
    }
}

void MainTabView::onCloseTab(int index)
{
    QWidget* page = widget(index);
    if (!page)
        return;
    removeTab(index);
    delete page;
    if (count() > 0)
        widget(qMin(index, count() - 1))->setFocus(Qt::OtherFocusReason);
}

void MainTabView::doOpenAccountView()
{
    openAccountView(-1, 0);
}

void MainTabView::doOpenEnvelopeView()
{
    openEnvelopeView(-1, 0);
}
