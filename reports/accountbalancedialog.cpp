#include "accountbalancedialog.h"

#include "accountlistmodel.h"

AccountBalanceDialog::AccountBalanceDialog(AccountListModel* model, QWidget* parent)
    : TreeReportDialog(model, tr("Account Balances"), parent)
{
}
