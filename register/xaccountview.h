#pragma once

#include "account.h"
#include "xregisterview.h"

// The register page of an account: its transactions with running balances, the filter
// buttons, the quick filter and the account's balance line. It follows the account tree:
// a new name re-titles the tab and the label, a change of the account rewrites the balance
// line, and the deletion of the account closes the page.
class XAccountView final : public XRegisterView
{
    Q_OBJECT

public:
    XAccountView(int id, XViewFilterMode mode, QWidget* parent = nullptr);

    // The name label of the form.
    QLabel* labelAccountName = nullptr;

public slots:
    // The register's own account changed: the balance line; with code 1 also the tab text,
    // the tab icon (as the account tree shows it) and the name label.
    void accountChanged(qint32 id, AccountChange change);
    // The register's own account is being deleted: the page closes and is deleted.
    void accountDeleted(qint32 id);
};
