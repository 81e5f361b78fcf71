#pragma once

#include <QWidget>

// The template list view. For now it offers only the two operations the main window calls.
class XTemplateListView final : public QWidget
{
    Q_OBJECT
public:
    explicit XTemplateListView(QWidget* parent = nullptr);

    // Stores the list's column widths in the application settings; the window calls it as it
    // closes. Nothing to store until the list has columns.
    void setBrelvoSettings();

public slots:
    // Runs the Allocation Plan dialog modally (through Prompter) and destroys it when it
    // returns; the View menu's "View Allocation Plan".
    void onEditAPlan();
};

// The template list panel of the list area: its title, its view and its help button.
class XTemplateListWidget final : public QWidget
{
    Q_OBJECT
public:
    explicit XTemplateListWidget(QWidget* parent = nullptr);

    XTemplateListView* view = nullptr; // child of the panel

signals:
    // The panel's help button was pressed; the main window opens the panel's help page.
    void helpRequested();
};
