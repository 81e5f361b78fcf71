#pragma once

#include "kvformweaver.h"

#include "ui_aplandialog.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class APlanFooter;
class APlanModel;
class APlanRows;
class APlanView;
class QAction;
class QMenu;
class QToolButton;

// The window of the Allocation Plan: the plan grid with its totals line, tool buttons to add
// and remove plan templates, restore the envelope order and print, and the choice of the view
// span. OK writes the plan into the document; Cancel drops every change (the grid's sort state
// and column widths are kept all the same). The plan prints on the letter page form through
// a KvFormWeaver (68 envelopes a page under the headings, the totals line at the foot of
// every page), previews through PrintPreviewDialog, exports as CSV and copies to the clipboard
// as tab-separated text. Application modal; every box, file dialog and dialog it opens goes
// through Prompter. Reaches the document and its settings through MainWindowBase::mainWindow.
class APlanDialog final : public QDialog, public Ui_APlanDialog
{
    Q_OBJECT

public:
    // Builds the grid from the document, sized and on the span last stored.
    explicit APlanDialog(QWidget* parent = nullptr);
    ~APlanDialog() override;

    // Saves the plan, stores the size and the span, closes as accepted. A plan the model
    // refuses to save (an amount no transaction can hold) is shown in a warning instead, and
    // the dialog stays open with nothing saved or stored.
    void accept() override;

    // "APlanDialog.size" (a value that is no size gives two thirds of the first screen; either
    // way no larger than the screen leaves) and "APlanDialog.span" (a value outside 0 to 3
    // leaves the span at Month).
    void getSettings();
    void setSettings();

    // The print menu's commands. Print offers the print dialog, then prints the chosen pages;
    // export asks for a file and writes it whole or not at all (a failure is shown and leaves
    // the remembered folder as it was); copy puts the plan on the clipboard.
    void reportPrint();
    void reportPreview();
    void reportExport();
    void reportCopy();

    // What the add menu lists: in name order, each stored account or envelope split not in
    // the plan (data 1, its name), then a separator and "Add New Template..." (data 2). False,
    // with the menu left empty, when no template qualifies.
    bool fillAddMenu(QMenu& menu) const;
    // One entry per plan template in column order (data 1), a separator, "Remove All
    // Templates" (data 2).
    void fillRemoveMenu(QMenu& menu) const;
    // "Print Plan", "Preview Plan", "Export Plan", "Copy Plan to Clipboard" (data 1 to 4).
    void fillPrintMenu(QMenu& menu) const;

    // The plan as the outputs write it: the headings, one line per named row in the grid's
    // order, the totals; every column, each cell its display text. Made when first asked after
    // the grid changed (any change the model announces).
    const APlanRows& planRows() const;

    APlanModel* model() const { return m_model; }
    APlanView* view() const { return m_view; }
    APlanFooter* footer() const { return m_footer; }

public slots:
    // Shows the add menu at the button; with no stored template, or none that qualifies,
    // runs the new-template dialog at once.
    void onAdd();
    // Back to envelope tree order.
    void onUnsort();
    void onRemove();
    void onPrint();
    // data 1: add (remove) the template named by the action's text; data 2: a new template
    // (remove all templates).
    void doAddMenu(QAction* action);
    void doRemoveMenu(QAction* action);
    // data 1 print, 2 preview, 3 export, 4 copy.
    void doPrintAction(QAction* action);
    // The weaver's requests: the page count, the form, the title, table and page footer
    // areas, and each cell of the table.
    void getDocInfo(KvFormWeaver::DocInfo& info);
    void getPageInfo(KvFormWeaver::PageInfo& info);
    void getRectInfo(KvFormWeaver::RectInfo& info);
    void getTableRectInfo(KvFormWeaver::RectInfo& info);
    void onHelpRequested();

private:
    // Opens the menu at the lower right corner of the button.
    void popUp(QMenu& menu, QToolButton* button);

    APlanModel* m_model = nullptr;   // child of the dialog
    APlanView* m_view = nullptr;     // child of the dialog
    APlanFooter* m_footer = nullptr; // child of the dialog
    mutable std::unique_ptr<APlanRows> m_rows;
};
