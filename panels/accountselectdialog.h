#pragma once

#include "ui_accountselectdialog.h"

#include <QDialog>

class AccountListModel;

// Picks one account of the shared account tree model, shown by name only. The caller makes the
// dialog, sets the view's current index and the label, runs it and reads the first selected
// index of accountView. A double click on a row accepts. Changes nothing of the document.
class AccountSelectDialog final : public QDialog, public Ui_AccountSelectDialog
{
    Q_OBJECT
public:
    // accountsOnly: a chosen group is refused.
    AccountSelectDialog(AccountListModel* model, bool accountsOnly, QWidget* parent = nullptr);

    // With accountsOnly and a group selected: "Invalid Account", the dialog stays open.
    // Otherwise closes accepted (also with nothing selected).
    void accept() override;

public slots:
    // Opens the help topic "Select_Account".
    void onHelpRequested();

private:
    AccountListModel* m_model; // not owned
    bool accountsOnly;
};
