#pragma once

#include "brelvolistview.h"

#include <memory>

class AccountListModel;
class QMenu;

// The account tree of the account panel: name, balance and cleared-balance columns; renaming
// in place, dragging accounts between groups, every account command in a context menu, and a
// double click that opens the account's register. Settings under "AccountListView.". Every
// command first gives the view the keyboard focus. Boxes and dialogs run through the Prompter.
class AccountListView final : public BrelvoListView
{
    Q_OBJECT
public:
    explicit AccountListView(QWidget* parent = nullptr);

    void resetColumns() override;

    std::unique_ptr<QMenu> createContextMenu() override;

public slots:
    // Inserts an account at the top of the selected group (or the selected account's group,
    // or the root when nothing is selected), then expands that group and makes it current.
    void onInsertAccount();
    // Inserts a group into the selected group, or beside the selected account.
    void onInsertAccountGroup();
    // Deletes the selection after its checks and one question (see the source).
    void onDeleteAccount();
    // Runs the account balance report over the shared model.
    void onPrint();
    // One property dialog per selected node; the first cancel ends the command.
    void doEditProperties();
    // Opens each selected account's web address ("https://" put in front of one that holds no
    // "http://" or "https://"); accounts without one are skipped.
    void onOpenWebsite();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool isMoneyColumn(int column) const override;

private:
    AccountListModel* accountModel() const;
};
