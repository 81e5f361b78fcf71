/*
 * Shows the shared account tree for picking a node and, when asked to, refuses a group before it
 * closes. The choice stays in the view's selection, where the caller reads it after the dialog has
 * run.
 */
#include "accountselectdialog.h"

#include "accountlistmodel.h"
#include "mainwindowbase.h"
#include "prompter.h"
#include "treedialog.h"

AccountSelectDialog::AccountSelectDialog(AccountListModel* model, bool accountsOnly,
                                         QWidget* parent)
    : QDialog(parent)
    , m_model(model)
    , accountsOnly(accountsOnly)
{
    setupUi(this);
    connect(buttonBox, &QDialogButtonBox::helpRequested, this,
            &AccountSelectDialog::onHelpRequested);
    // Comes after setupUi, which creates accountView.
    setUpTreeDialog(this, accountView, model);
}

void AccountSelectDialog::accept()
{
    const QModelIndexList selected = accountView->selectionModel()->selectedIndexes();
    if (accountsOnly && !selected.isEmpty()) {
        // The model keeps the node id in the index's internal id, so no lookup by row is needed.
        // nodeExists is asked first because getAccountById's result is used at once.
        const int id = int(selected.constFirst().internalId());
        if (m_model->nodeExists(id) &&
            MainWindowBase::mainWindow->data.accountList.getAccountById(id)->isGroup()) {
            Prompter::warning(this, tr("Invalid Account"),
                              tr("You have selected an Account Group. You must select an "
                                 "Account."));
            return;
        }
    }
    QDialog::accept();
}

void AccountSelectDialog::onHelpRequested()
{
    MainWindowBase::mainWindow->openHelpTopic(tr("Select_Account"));
}
