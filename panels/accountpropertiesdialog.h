#pragma once

#include "account.h"

#include "ui_accountpropertiesdialog.h"

#include <QDialog>

// Edits the properties of one account node and, for a new account, asks for its starting
// balance. The dialog never touches the document: OK checks the name against the account tree
// of MainWindowBase::mainWindow's document, fills the caller's AccountInit (and startup) and
// closes accepted; the caller applies them. A group shows only the type "Group", no web address
// and no starting balance, and keeps its type. Application modal, fixed size.
class AccountPropertiesDialog final : public QDialog, public Ui_AccountPropertiesDialog
{
    Q_OBJECT
public:
    // Fills the form from init; isNew shows the starting balance (not for a group), preset to
    // "0.00", today and "Starting Balance".
    AccountPropertiesDialog(AccountInit& init, bool isNew, QWidget* parent = nullptr);

    // An empty (blank) name is refused with "Bad Account Name"; so is a name that the tree
    // already holds when the text differs from init's name or the account is new (the text
    // as typed: a blank added after the unchanged name counts as a change). The dialog stays
    // open after a refusal and init is untouched. Otherwise init takes the trimmed name, the
    // description and, unless a group, type, web address and (new account) startup.
    void accept() override;

    // The opening balance of a new account that is not a group, filled by accept.
    AccountStartup startup;

public slots:
    // Opens the help topic "Account_Properties".
    void onHelpRequested();

private:
    AccountInit& m_init;
    bool m_isNew;
};
