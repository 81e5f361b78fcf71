#pragma once

#include "account.h"
#include "maintabview.h"

#include <QWidget>

class QLabel;
class QTableView;

// The register page of one account in the tab view. For now it shows the account's name above
// an empty register table; it follows the account tree: a rename re-titles its tab (name padded
// to 10 characters, the account type's icon), and the deletion of its account closes and
// deletes the page.
class XAccountView final : public QWidget
{
    Q_OBJECT
public:
    // Made by MainTabView, which then owns the page as a tab. mode is the first filter.
    XAccountView(int accountId, XViewFilterMode mode, QWidget* parent = nullptr);

    // The register's account.
    int getId() const { return m_id; }
    // Applies a preset filter: 0 all, 2 to 6 a preset (the table then gets the focus); any
    // other value does nothing.
    void setFilterMode(XViewFilterMode mode);
    // The preset last applied.
    XViewFilterMode filterMode() const { return m_mode; }

    QTableView* table = nullptr;        // the register table, child of the page
    QLabel* labelAccountName = nullptr; // child of the page

public slots:
    // A change of the register's own account: on a rename (code 1) the tab and the name label
    // follow.
    void accountChanged(qint32 id, AccountChange change);
    // The register's own account is being deleted: the page closes and is deleted.
    void accountDeleted(qint32 id);

private:
    int m_id;
    XViewFilterMode m_mode = 0;
};
