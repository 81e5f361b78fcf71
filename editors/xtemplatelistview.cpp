/*
 * Shows the stored templates as a table and runs the user's actions on the selected one. A
 * selection is carried as the template's name rather than its row, because each change reported by
 * the list makes the model rebuild its rows. Editing and creating work on a copy, which goes back
 * to the list when the dialog is accepted. onCreateXItem instead passes its copy to XItemDialog,
 * which makes a transaction from it. Column widths are read from and written to the application
 * settings by field id.
 */
#include "xtemplatelistview.h"

#include "aplandialog.h"
#include "mainwindowbase.h"
#include "prompter.h"
#include "xitemdialog.h"
#include "xtemplatedialog.h"
#include "xtemplatelistmodel.h"

#include <QHeaderView>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

namespace {

BrelvoData& document()
{
    return MainWindowBase::mainWindow->data;
}

const QString NameWidthKey = u"XTemplateListView.colWidthName"_s;
const QString InPlanWidthKey = u"XTemplateListView.colWidthInPlan"_s;

} // namespace

XTemplateListView::XTemplateListView(XTemplateListModel* model, QWidget* parent)
    // The stored sort is the view's default, so the list opens as the user left it.
    : KvTableView(model, QString(), {}, model->getSortField(), model->getSortOrder(), parent)
    , m_model(model)
{
    getBrelvoSettings();
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragDropOverwriteMode(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Together with the model's flags this rules out editing in the cell, leaving a double click
    // free to open the dialog.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    resetColumns();
}

void XTemplateListView::getBrelvoSettings()
{
    const BrelvoSettings& settings = document().settings;
    widths[XTemplateListModel::TypeName] =
        settings.getSetting(BrelvoSettingsBin::App, NameWidthKey, 100.0).toDouble();
    widths[XTemplateListModel::TypeInPlan] =
        settings.getSetting(BrelvoSettingsBin::App, InPlanWidthKey, 20.0).toDouble();
}

void XTemplateListView::setBrelvoSettings()
{
    BrelvoSettings& settings = document().settings;
    settings.setSetting(BrelvoSettingsBin::App, NameWidthKey,
                        widths.value(XTemplateListModel::TypeName));
    settings.setSetting(BrelvoSettingsBin::App, InPlanWidthKey,
                        widths.value(XTemplateListModel::TypeInPlan));
}

QString XTemplateListView::selectedName() const
{
    // With nothing selected the name is expected to be empty, which the actions below take as
    // their signal to do nothing.
    return getSelection().first.toString();
}

// Gives the row to select next, numbered as before the removal, or -1 for none. With 5 rows,
// deleting row 2 gives 3 and deleting the last row, 4, gives 3. With a single row the result is 0,
// the deleted row itself, and so becomes -1.
int XTemplateListView::rowAfterDelete(int count, int row)
{
    if (count <= 0)
        return -1;
    const int next = row + 1 < count ? row + 1 : std::max(count - 2, 0);
    return next == row ? -1 : next;
}

void XTemplateListView::onAddItem()
{
    XTemplate t;
    t.type = XTemplateType::Simple;
    XTemplateDialog dialog(t, this);
    // create returns the name the template is stored under, and that name is the one to select.
    if (Prompter::exec(dialog) == QDialog::Accepted)
        t.name = document().templateList.create(t);
    selectItem(t.name, 0);
}

void XTemplateListView::onDelItem()
{
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    if (Prompter::warning(nullptr, tr("Delete Template"),
                          tr("Are you sure you want to delete the selected Template?"),
                          QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const int row = rowAfterDelete(m_model->rowCount(), m_model->getItemRow(name));
    // The neighbour's name is fetched before the removal, while the row still refers to the old
    // list; afterwards the same number could mean another template.
    const QString next = row == -1 ? QString() : m_model->getItemId(row).toString();
    document().templateList.remove(name);
    if (next.isEmpty())
        clearSelection();
    else
        selectItem(next, 0);
}

void XTemplateListView::onEditItem()
{
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    XTemplate t = document().templateList.getTemplate(name);
    XTemplateDialog dialog(t, this);
    // The dialog may have changed t.name, so the stored template is addressed by the name it had
    // before.
    if (Prompter::exec(dialog) == QDialog::Accepted)
        document().templateList.update(name, t);
}

void XTemplateListView::onCloneItem()
{
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    XTemplateList& templates = document().templateList;
    selectItem(templates.create(templates.getTemplate(name)), 0);
}

void XTemplateListView::onCreateXItem()
{
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    XTemplate t = document().templateList.getTemplate(name);
    const QDate today = QDate::currentDate();
    // Both dates are set on the copy, so the stored template keeps its own.
    t.date = today;
    t.date2 = today;
    XItemDialog dialog(t, this);
    Prompter::exec(dialog);
}

void XTemplateListView::onEditAPlan()
{
    APlanDialog dialog(this);
    Prompter::exec(dialog);
}

void XTemplateListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class handles the event first; the edit then goes by the selection, not by the
    // mouse position.
    KvTableView::mouseDoubleClickEvent(event);
    onEditItem();
}

// The empty body turns off the jump to a matching row that Qt's item views make when the user
// types.
void XTemplateListView::keyboardSearch(const QString&) {}
