#pragma once

#include <QWidget>

// The account panel of the list area. For now it holds only its title and help button; the
// account tree view and its model take their places inside it.
class AccountListWidget final : public QWidget
{
    Q_OBJECT
public:
    explicit AccountListWidget(QWidget* parent = nullptr);

signals:
    // The panel's help button was pressed; the main window opens the panel's help page.
    void helpRequested();
};
