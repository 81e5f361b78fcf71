/*
 * Carries out the commands of the envelope tree and lays out its columns. A command reads the
 * selected ids, then either passes structural changes to the tree model, writes properties to the
 * document's envelope list, or asks the main window's tab view for a register. Inserting and
 * deleting use envelopeModel() without a check, so the model must be set on the view before those
 * commands can run.
 */
#include "envelopelistview.h"

#include "envelopeactivitydialog.h"
#include "envelopelistmodel.h"
#include "envelopepropertiesdialog.h"
#include "envelopesummarydialog.h"
#include "maintabview.h"
#include "mainwindowbase.h"
#include "prompter.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

EnvelopeList& envelopes()
{
    return MainWindowBase::mainWindow->data.envelopeList;
}

// The watchdog column has a fixed width and no weight.
constexpr int WatchdogWidth = 31;

} // namespace

EnvelopeListView::EnvelopeListView(QWidget* parent)
    : BrelvoListView(u"EnvelopeListView"_s, parent)
{
    setUp();
}

EnvelopeListModel* EnvelopeListView::envelopeModel() const
{
    // The cast gives null when no model is set or it is of another type; createContextMenu() then
    // offers no menu.
    return qobject_cast<EnvelopeListModel*>(model());
}

bool EnvelopeListView::isMoneyColumn(int column) const
{
    return column == 2 || column == 3;
}

void EnvelopeListView::getSettings()
{
    BrelvoListView::getSettings();
    // The setting name must stay the same as in setSettings(), or the saved choice is not found
    // again; true is the default.
    displayWatchdogs = MainWindowBase::mainWindow->data.settings
                           .getSetting(BrelvoSettingsBin::App, key("displayWatchdogs"), true)
                           .toBool();
}

void EnvelopeListView::setSettings()
{
    BrelvoListView::setSettings();
    MainWindowBase::mainWindow->data.settings.setSetting(BrelvoSettingsBin::App,
                                                         key("displayWatchdogs"), displayWatchdogs);
}

void EnvelopeListView::resetColumns()
{
    const int width = viewportWidth();
    const double money = moneyWidth(width);
    // Unlike the account view, the money width is cut to whole pixels before it is taken from
    // the name column.
    const int whole = int(money);
    resizing = true;
    // The name column takes what the shown columns leave, and a hidden one counts as 0. With a
    // width of 400 and 80 for money, all columns shown leave 400 - 80 - 80 - 31 = 209, and 240
    // without the watchdogs.
    setColumnWidth(0, width - (displayBalance ? whole : 0) - (displayRecBalance ? whole : 0) -
                          (displayWatchdogs ? WatchdogWidth : 0));
    setColumnWidth(1, WatchdogWidth);
    setColumnWidth(2, whole);
    setColumnWidth(3, whole);
    setColumnHidden(2, !displayBalance);
    setColumnHidden(3, !displayRecBalance);
    setColumnHidden(1, !displayWatchdogs);
    resizing = false;
}

std::unique_ptr<QMenu> EnvelopeListView::createContextMenu()
{
    // The sort entries are named after the current index's column, so without a current index
    // there is nothing to build the menu on.
    if (!currentIndex().isValid() || !envelopeModel())
        return nullptr;
    auto menu = std::make_unique<QMenu>(tr("Menu"), this);
    menu->addAction(tr("&Insert Envelope"), this, &EnvelopeListView::onInsertEnvelope);
    menu->addAction(tr("&Delete Envelope"), this, &EnvelopeListView::onDeleteEnvelope);
    menu->addSeparator();
    QString header = model()->headerData(currentIndex().column(), Qt::Horizontal).toString();
    // The watchdog column sorts by balance.
    if (header == "!"_L1)
        header = tr("Balance");
    menu->addAction(tr("Sort by %0 &Ascending").arg(header), this,
                    &BrelvoListView::doSortAscending);
    menu->addAction(tr("Sort by %0 &Descending").arg(header), this,
                    &BrelvoListView::doSortDescending);
    menu->addSeparator();
    menu->addAction(tr("&Zero Out"), this, &EnvelopeListView::onZeroEnvelopes);
    menu->addSeparator();
    menu->addAction(tr("&Edit Properties"), this, &EnvelopeListView::doEditProperties);
    return menu;
}

void EnvelopeListView::onInsertEnvelope()
{
    setFocus(Qt::OtherFocusReason);
    const QList<int> ids = selectedIdsOrRoot();
    if (ids.isEmpty())
        return;
    // The new envelope always goes below the selected one.
    const int parent = ids.constFirst();
    // When the model reports false, the expanded state and the current row stay as they were.
    if (!envelopeModel()->insertEnvelope(parent))
        return;
    // The index is looked up by id only after the insert, because a model index taken before a
    // structural change may no longer be valid.
    const QModelIndex index = envelopeModel()->getIndexFromId(parent);
    expand(index);
    setCurrentIndex(index);
}

void EnvelopeListView::onDeleteEnvelope()
{
    setFocus(Qt::OtherFocusReason);
    if (!selectionModel()->hasSelection())
        return;
    const QList<int> ids = selectedIds();
    // Id 0 is the root. Its presence refuses the whole deletion: with 0 and 5 selected, 5 stays
    // too.
    if (ids.contains(0)) {
        Prompter::warning(this, tr("Cannot Delete Envelope"),
                          tr("You cannot delete the Root Envelope."));
        return;
    }
    envelopeModel()->deleteEnvelopes(ids);
    envelopeModel()->syncExpandCollapse(this);
}

void EnvelopeListView::onPrint()
{
    setFocus(Qt::OtherFocusReason);
    QMenu menu;
    // doPrintAction() switches on this number and not on the text, so translating the entries
    // changes nothing.
    menu.addAction(tr("Envelope Activity..."))->setData(1);
    menu.addAction(tr("Envelope Summary..."))->setData(2);
    connect(&menu, &QMenu::triggered, this, &EnvelopeListView::doPrintAction);
    // Without a print button the view itself is the anchor. The menu opens at the last pixel
    // inside its lower right corner, (23, 23) for a 24 by 24 button.
    QWidget* anchor = printButton ? static_cast<QWidget*>(printButton) : this;
    menu.exec(anchor->mapToGlobal(QPoint(anchor->width() - 1, anchor->height() - 1)));
}

void EnvelopeListView::doPrintAction(QAction* action)
{
    switch (action->data().toInt()) {
    case 1: {
        EnvelopeActivityDialog dialog(envelopeModel(), this);
        Prompter::exec(dialog);
        break;
    }
    case 2: {
        EnvelopeSummaryDialog dialog(envelopeModel(), this);
        Prompter::exec(dialog);
        break;
    }
    default:
        break;
    }
}

void EnvelopeListView::doEditProperties()
{
    setFocus(Qt::OtherFocusReason);
    // The envelopes are edited one dialog after the other. A cancel ends the round, but those
    // already accepted keep their changes.
    for (int id : selectedIds()) {
        // The dialog fills this local copy; the envelope itself changes only through update()
        // after OK.
        EnvelopeInit init = envelopes().getEnvelopeById(id)->getInit();
        EnvelopePropertiesDialog dialog(init, false, MainWindowBase::mainWindow);
        if (Prompter::exec(dialog) != QDialog::Accepted)
            return;
        envelopes().getEnvelopeById(id)->update(init);
    }
}

void EnvelopeListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    BrelvoListView::mouseDoubleClickEvent(event);
    // With several envelopes selected only the first is opened. Mode 0 keeps the filter of a
    // register that is already open.
    const QList<int> ids = selectedIds();
    if (ids.isEmpty())
        return;
    // Every envelope has a register, the root and bundles included.
    if (MainTabView* tabs = MainWindowBase::mainWindow->tabView)
        tabs->openEnvelopeView(ids.constFirst(), 0);
}
