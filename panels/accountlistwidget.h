#pragma once

#include "ui_accountlistwidget.h"

#include <QWidget>

class AccountListModel;
class AccountListView;

// The account panel of the list area: a row of tool buttons (add, delete, web site, print,
// settings, help) above the account tree view, and the owner of the program's one account tree
// model. The settings and help buttons reach MainWindowBase::mainWindow.
class AccountListWidget final : public QWidget, public Ui_AccountListWidget
{
    Q_OBJECT
public:
    explicit AccountListWidget(QWidget* parent = nullptr);

    AccountListView* view = nullptr;   // child of the panel
    AccountListModel* model = nullptr; // child of the panel

public slots:
    // The add button's menu: "Insert Account" or "Insert Account Group", at the button's
    // bottom-right corner.
    void onInsertAccountMenu();
};
