#pragma once

#include "account.h"
#include "xregisterview.h"

#include <QIcon>

#include <functional>

// The register page of an account: its transactions with running balances, the filter
// buttons, the quick filter and the account's balance line. It follows the account tree:
// a new name re-titles the tab and the label, a change of the account rewrites the balance
// line, and the deletion of the account closes the page.
class XAccountView final : public XRegisterView
{
    Q_OBJECT

public:
    // The icon of an account as the account tree shows it. The tree model lives in a layer
    // above the register; the program installs the provider at start-up. Without one the tab
    // icon is left as it is.
    using IconProvider = std::function<QIcon(int accountId)>;
    static IconProvider setIconProvider(IconProvider provider);
    static QIcon iconOf(int accountId);

    XAccountView(int id, XViewFilterMode mode, QWidget* parent = nullptr);

public slots:
    // The register's own account changed: the balance line; with code 1 also the tab text,
    // the tab icon and the name label.
    void accountChanged(qint32 id, AccountChange change);
    // The register's own account is being deleted: the page closes and is deleted.
    void accountDeleted(qint32 id);
};
