/*
 * Keeps an account's register page in step with the account list: the constructor fills the page
 * once by calling its own handler, then connects to the list's signals, whose handlers drop the
 * ids of other accounts.
 */
#include "xaccountview.h"

#include "accountlistmodel.h"
#include "brelvodata.h"
#include "maintabview.h"
#include "mainwindowbase.h"

XAccountView::XAccountView(int id, XViewFilterMode mode, QWidget* parent)
    : XRegisterView(XViewMode::Account, id, mode, parent)
    , labelAccountName(labelName)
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
    // The balance line above follows any kind of change, while title and icon wait for a new name
    // and an account that still exists.
    if (change != AccountChange::Name || !accounts.accountExists(id))
        return;
    const int index = retitle(accounts.getAccountById(id)->getName());
    const AccountListModel* model = MainWindowBase::mainWindow->accountListModel;
    if (index >= 0 && model)
        MainWindowBase::mainWindow->tabView->setTabIcon(index, model->getIcon(id));
}

void XAccountView::accountDeleted(qint32 id)
{
    if (id == getId())
        closePage();
}
