#pragma once

#include "kvtableview.h"

class XTemplateListModel;

// The table of the template list panel and its commands: add, delete, edit and clone a
// template, make a transaction from one, and open the Allocation Plan. Every command but add
// and the plan works on the selected template and does nothing without one. Dialogs and
// boxes go through Prompter. The column weights are read from the application settings when
// the view is made ("XTemplateListView.colWidthName", "XTemplateListView.colWidthInPlan") and
// written by setBrelvoSettings; the list opens in the sort the model read from the settings.
// Reaches the document through MainWindowBase::mainWindow. GUI thread only.
class XTemplateListView final : public KvTableView
{
    Q_OBJECT

public:
    // model is not owned and must outlive the view.
    explicit XTemplateListView(XTemplateListModel* model, QWidget* parent = nullptr);

    // The selected template's name; empty when nothing is selected.
    QString selectedName() const;
    // The row made current after deleting row `row` of `count` rows: the next row, else the
    // one before; -1 when none remains.
    static int rowAfterDelete(int count, int row);

    void getBrelvoSettings();
    // Stores the column weights; the main window calls it as it closes.
    void setBrelvoSettings();

public slots:
    // A new simple template through the template dialog, stored under a free name and made
    // current.
    void onAddItem();
    // Deletes the selected template after "Delete Template"; the next row (or the one before
    // the last) becomes current.
    void onDelItem();
    // The selected template in the template dialog; stored back under its (new) name.
    void onEditItem();
    // Stores a copy of the selected template under a free name and makes it current.
    void onCloneItem();
    // The transaction dialog on a new transaction from the selected template, dated today.
    void onCreateXItem();
    // The Allocation Plan dialog, run modally.
    void onEditAPlan();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyboardSearch(const QString& search) override;

private:
    XTemplateListModel* m_model; // not owned
};
