#include "xaccountview.h"

#include "brelvodata.h"
#include "maintabview.h"
#include "mainwindowbase.h"

namespace {

XAccountView::IconProvider& iconProvider()
{
    static XAccountView::IconProvider provider;
    return provider;
}

} // namespace

XAccountView::IconProvider XAccountView::setIconProvider(IconProvider provider)
{
    IconProvider previous = std::move(iconProvider());
    iconProvider() = std::move(provider);
    return previous;
}

QIcon XAccountView::iconOf(int accountId)
{
    const IconProvider& provider = iconProvider();
    return provider ? provider(accountId) : QIcon();
}

XAccountView::XAccountView(int id, XViewFilterMode mode, QWidget* parent)
    : XRegisterView(XViewMode::Account, id, mode, parent)
{
    accountChanged(id, AccountChange::Name);
    AccountList& accounts = MainWindowBase::mainWindow->data.accountList;
    connect(&accounts, &AccountList::accountChanged, this, &XAccountView::accountChanged);
    connect(&accounts, &AccountList::accountDeleted, this, &XAccountView::accountDeleted);
    finishConstruction(mode);
}

void XAccountView::accountChanged(qint32 id, AccountChange change)
{
    if (id != getId())
        return;
    updateBalance();
    const AccountList& accounts = MainWindowBase::mainWindow->data.accountList;
    if (change != AccountChange::Name || !accounts.accountExists(id))
        return;
    const int index = retitle(accounts.getAccountById(id)->getName());
    const QIcon icon = iconOf(id);
    if (index >= 0 && !icon.isNull())
        MainWindowBase::mainWindow->tabView->setTabIcon(index, icon);
}

void XAccountView::accountDeleted(qint32 id)
{
    if (id == getId())
        closePage();
}
