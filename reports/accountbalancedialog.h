#pragma once

#include "treereportdialog.h"

class AccountListModel;

// The dialog of the account balance report; it will print the balances of the chosen accounts. For
// now it shows the shared tree to choose from and a Close button.
class AccountBalanceDialog final : public TreeReportDialog
{
    Q_OBJECT
public:
    AccountBalanceDialog(AccountListModel* model, QWidget* parent = nullptr);
};
