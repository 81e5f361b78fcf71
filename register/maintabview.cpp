/*
 * Keeps the account and envelope registers as tab pages. Both open methods first settle the id,
 * asking the list model when it is -1, and check that it exists; openView() then reuses a matching
 * page or has a new one made. Closing a tab also deletes its page. With no tab left the widget
 * paints its own background.
 */
#include "maintabview.h"

#include "accountlistmodel.h"
#include "envelopelistmodel.h"
#include "mainwindowbase.h"
#include "xaccountview.h"
#include "xenvelopeview.h"
#include "xtableview.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QTableView>

using namespace Qt::StringLiterals;

MainTabView::MainTabView(QWidget* parent)
    : QTabWidget(parent)
{
    setObjectName(QStringLiteral("tabView"));
    setMovable(true);
    setTabShape(QTabWidget::Rounded);
    setIconSize(QSize(25, 25));
    setElideMode(Qt::ElideRight);
    setTabPosition(QTabWidget::North);
    setTabsClosable(true);
    setDocumentMode(false);
    connect(this, &QTabWidget::tabCloseRequested, this, &MainTabView::onCloseTab);
    connect(this, &QTabWidget::tabBarClicked, this, &MainTabView::onTabBarClicked);
}

QString MainTabView::tabTitle(const QString& name)
{
    // Pads short names to ten characters: "Cash" gets six spaces, while a name of ten or more
    // stays as it is.
    return name.size() <= 9 ? name.leftJustified(10, u' ') : name;
}

// A page matches by type and id together, since an account and an envelope may share a number.
// makePage runs only when no page matches, so an open register is not opened twice.
template <class Page, class Make>
void MainTabView::openView(int id, XViewFilterMode mode, Make makePage)
{
    for (int i = 0; i < count(); ++i) {
        auto* page = qobject_cast<Page*>(widget(i));
        if (!page || page->getId() != id)
            continue;
        // Mode 0 leaves the open register's present filter alone.
        if (mode != 0)
            page->setFilterMode(mode);
        setCurrentIndex(i);
        page->table->setFocus(Qt::OtherFocusReason);
        return;
    }
    makePage();
}

void MainTabView::addPage(QWidget* page, const QIcon& icon, const QString& name, QWidget* focus)
{
    // The page is made current before the focus is set, because a widget on a hidden page cannot
    // take it yet.
    setCurrentIndex(addTab(page, icon, tabTitle(name)));
    focus->setFocus(Qt::OtherFocusReason);
}

void MainTabView::openAccountView(int accountId, XViewFilterMode mode)
{
    MainWindowBase* window = MainWindowBase::mainWindow;
    AccountListModel* model = window->accountListModel;
    // -1 asks the user to pick; a second -1 from the model means that no account was chosen.
    if (accountId == -1) {
        if (!model)
            return;
        accountId = model->selectAccount(
            -1, QCoreApplication::translate("AccountListModel", "Please Select an Account."));
        if (accountId == -1)
            return;
    }
    if (!window->data.accountList.accountExists(accountId))
        return;
    // The lambda may capture locals by reference because openView() calls it, if at all, before
    // returning.
    openView<XAccountView>(accountId, mode, [&]() {
        auto* page = new XAccountView(accountId, mode, this);
        const QString name = window->data.accountList.getAccountById(accountId)->getName();
        addPage(page, model ? model->getIcon(accountId) : QIcon(), name, page->table);
    });
}

void MainTabView::openEnvelopeView(int envelopeId, XViewFilterMode mode)
{
    MainWindowBase* window = MainWindowBase::mainWindow;
    if (envelopeId == -1) {
        EnvelopeListModel* model = window->envelopeListModel;
        if (!model)
            return;
        envelopeId = model->selectEnvelope(
            -1, QCoreApplication::translate("EnvelopeListModel", "Please Select an Envelope."));
        if (envelopeId == -1)
            return;
    }
    // Only -1 asks for an envelope; 0 is the root's id and is looked up here like the others.
    if (!window->data.envelopeList.envelopeExists(envelopeId))
        return;
    openView<XEnvelopeView>(envelopeId, mode, [&]() {
        auto* page = new XEnvelopeView(envelopeId, mode, this);
        const QString name = window->data.envelopeList.getEnvelopeById(envelopeId)->getName();
        addPage(page, QIcon(u":/Images/envelope.png"_s), name, page->table);
    });
}

void MainTabView::closeAll()
{
    // removeTab() takes the page off the bar without deleting it, so each page is deleted by hand.
    while (count() > 0) {
        QWidget* page = widget(0);
        removeTab(0);
        delete page;
    }
}

void MainTabView::onCloseTab(int index)
{
    // The page is fetched before the removal, after which the same index names another tab or
    // none.
    QWidget* page = widget(index);
    if (!page)
        return;
    removeTab(index);
    delete page;
    // The index now names the tab that moved up, or is cut to the last one: closing index 2 of
    // three tabs gives min(2, 1) = 1.
    if (count() > 0)
        widget(qMin(index, count() - 1))->setFocus(Qt::OtherFocusReason);
}

void MainTabView::onTabBarClicked(int index)
{
    // A click on the bar beside the tabs arrives with index -1, for which widget() returns null.
    if (QWidget* page = widget(index))
        page->setFocus(Qt::OtherFocusReason);
}

void MainTabView::doOpenAccountView()
{
    openAccountView(-1, 0);
}

void MainTabView::doOpenEnvelopeView()
{
    openEnvelopeView(-1, 0);
}

void MainTabView::paintEvent(QPaintEvent* event)
{
    // The pages cover the background; the tab widget's own frame would hide it.
    if (count() > 0) {
        QTabWidget::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), QColor(250, 250, 252));
    // Loaded once, at the first paint without tabs; a pixmap needs the running application, so it
    // cannot be a file-level constant.
    static const QPixmap picture(u":/Images/backgnd.png"_s);
    if (!picture.isNull()) {
        // Scales the picture to the full width in proportion: 800 by 600 at a width of 1000 gives
        // a height of 750. The product is taken in 64 bits so that it cannot overflow an int.
        const int height = int(qint64(width()) * picture.height() / picture.width());
        painter.drawPixmap(QRect(0, 0, width(), height), picture);
    }
}

void MainTabView::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the tab with any modifier, while F4 and W need Ctrl and nothing else;
    // Ctrl+Shift+W goes on to the base class.
    const bool close = event->key() == Qt::Key_Escape ||
                       ((event->key() == Qt::Key_F4 || event->key() == Qt::Key_W) &&
                        event->modifiers() == Qt::ControlModifier);
    if (close && count() > 0) {
        onCloseTab(currentIndex());
        event->accept();
        return;
    }
    QTabWidget::keyPressEvent(event);
}

void MainTabView::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (QWidget* page = currentWidget())
        page->setFocus(Qt::OtherFocusReason);
}
