#include "xaccountview.h"

#include "accountlistmodel.h"
#include "registerpage.h"

XAccountView::XAccountView(int accountId, XViewFilterMode mode, QWidget* parent)
    : QWidget(parent)
    , m_id(accountId)
{
    setObjectName(QStringLiteral("XAccountView"));
    RegisterPage::build(this, labelAccountName, table, QStringLiteral("labelAccountName"));
    AccountList& accounts = MainWindowBase::mainWindow->data.accountList;
    labelAccountName->setText(accounts.getAccountById(accountId)->getName());
    connect(&accounts, &AccountList::accountChanged, this, &XAccountView::accountChanged);
    connect(&accounts, &AccountList::accountDeleted, this, &XAccountView::accountDeleted);
    setFilterMode(mode);
}

void XAccountView::setFilterMode(XViewFilterMode mode)
{
    RegisterPage::applyFilterMode(mode, m_mode, table);
}

void XAccountView::accountChanged(qint32 id, AccountChange change)
{
    if (id != m_id || change != AccountChange::Name)
        return;
    const QString name = MainWindowBase::mainWindow->data.accountList.getAccountById(id)->getName();
    const AccountListModel* model = MainWindowBase::mainWindow->accountListModel;
    RegisterPage::retitle(this, labelAccountName, name, model ? &model->getIcon(id) : nullptr);
}

void XAccountView::accountDeleted(qint32 id)
{
    if (id != m_id)
        return;
    RegisterPage::closeForDeletion(this);
}
