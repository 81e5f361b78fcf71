/*
 * Keeps a tree view's column weights and expanded state in step with the settings, the header and
 * the model. Settings fill the weights, resetColumns() turns them into pixel widths, and a dragged
 * border flows back through sectionResized() into the weights and the settings. setUp() calls
 * virtual methods, so it has to run from the derived constructor, not from the one here.
 */
#include "brelvolistview.h"

#include "brelvotreemodel.h"
#include "mainwindowbase.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {
constexpr auto App = BrelvoSettingsBin::App;
} // namespace

BrelvoListView::BrelvoListView(const QString& area, QWidget* parent)
    : BrelvoTreeView(parent)
    , m_area(area)
{
}

void BrelvoListView::setUp()
{
    getSettings();
    setAlternatingRowColors(alternateColors);
    resetColumns();
    setAcceptDrops(true);
    setAllColumnsShowFocus(true);
    setAnimated(false);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDragDropOverwriteMode(false);
    setDragEnabled(true);
    setEditTriggers(QAbstractItemView::SelectedClicked);
    setExpandsOnDoubleClick(false);
    setIconSize(QSize(25, 25));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSortingEnabled(false);
    setUniformRowHeights(true);
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header()->setSectionsMovable(false);
    header()->setMinimumSectionSize(31);
    header()->setStretchLastSection(false);
    // The first resetColumns() above runs before this connection, so its resizes cannot change the
    // weights.
    connect(header(), &QHeaderView::sectionResized, this, &BrelvoListView::sectionResized);
    connect(MainWindowBase::mainWindow, &MainWindowBase::updateSettings, this,
            &BrelvoListView::updateSettings);
}

QList<int> BrelvoListView::selectedIds() const
{
    // A selected row contributes one index per column, so its id repeats and has to be reduced to
    // one.
    return BrelvoTreeModel::distinctIds(selectedIndexes());
}

QString BrelvoListView::key(const char* name) const
{
    return m_area + u'.' + QLatin1StringView(name);
}

void BrelvoListView::getSettings()
{
    const BrelvoSettings& s = MainWindowBase::mainWindow->data.settings;
    displayBalance = s.getSetting(App, key("displayBalance"), true).toBool();
    displayRecBalance = s.getSetting(App, key("displayRecBalance"), false).toBool();
    colWidthLabel = s.getSetting(App, key("colWidthLabel"), 600.0).toDouble();
    colWidthMoney = s.getSetting(App, key("colWidthMoney"), 250.0).toDouble();
    alternateColors = s.getSetting(App, key("alternateColors"), false).toBool();
}

void BrelvoListView::setSettings()
{
    BrelvoSettings& s = MainWindowBase::mainWindow->data.settings;
    s.setSetting(App, key("displayBalance"), displayBalance);
    s.setSetting(App, key("displayRecBalance"), displayRecBalance);
    s.setSetting(App, key("colWidthLabel"), colWidthLabel);
    s.setSetting(App, key("colWidthMoney"), colWidthMoney);
    s.setSetting(App, key("alternateColors"), alternateColors);
}

void BrelvoListView::sectionResized(int logicalIndex, int oldSize, int newSize)
{
    // A section being hidden or shown reports a size of 0, which gives no usable ratio; resizing
    // shuts out the signals that resetColumns() causes itself.
    if (newSize == 0 || oldSize == 0 || resizing)
        return;
    // The real quotient: a whole-number one would store a weight of 0 after any narrowing.
    const double factor =
        (displayBalance || displayRecBalance) ? double(newSize) / double(oldSize) : 1.0;
    // Dragging from 200 to 250 pixels gives a factor of 1.25, so a label weight of 600 becomes
    // 750. Both money columns share one weight, so dragging either changes both.
    if (logicalIndex == 0)
        colWidthLabel *= factor;
    else if (isMoneyColumn(logicalIndex))
        colWidthMoney *= factor;
    resetColumns();
    setSettings();
}

void BrelvoListView::updateSettings()
{
    getSettings();
    setAlternatingRowColors(alternateColors);
    resetColumns();
}

BrelvoTreeModel* BrelvoListView::treeModel() const
{
    return qobject_cast<BrelvoTreeModel*>(model());
}

void BrelvoListView::contextMenuEvent(QContextMenuEvent* event)
{
    if (const std::unique_ptr<QMenu> menu = createContextMenu())
        menu->exec(event->globalPos());
    event->accept();
}

int BrelvoListView::viewportWidth() const
{
    // QRect::right() is left + width - 1, hence the added 1.
    const QRect area = viewport()->rect();
    return area.right() - area.left() + 1;
}

double BrelvoListView::moneyWidth(int width) const
{
    // With weights 600 and 250, one money column in 850 pixels gets 250; with both shown, each
    // gets 250 * 850 / 1100, about 193.
    return colWidthMoney * width /
           (colWidthLabel + (displayBalance ? colWidthMoney : 0) +
            (displayRecBalance ? colWidthMoney : 0));
}

QList<int> BrelvoListView::selectedIdsOrRoot()
{
    if (!selectionModel()->hasSelection())
        setCurrentIndex(model()->index(0, 0));
    return selectedIds();
}

void BrelvoListView::doSortAscending()
{
    sortSelected(Qt::AscendingOrder);
}

void BrelvoListView::doSortDescending()
{
    sortSelected(Qt::DescendingOrder);
}

void BrelvoListView::sortSelected(Qt::SortOrder order)
{
    setFocus(Qt::OtherFocusReason);
    const int column = currentIndex().column();
    // The ids are collected once before the first pass, so a sort that disturbs the selection does
    // not change which nodes are handled; column is read beforehand for the same reason.
    for (int id : selectedIds())
        treeModel()->doSort(id, column, order, id == 0);
}

void BrelvoListView::resizeEvent(QResizeEvent* event)
{
    BrelvoTreeView::resizeEvent(event);
    resetColumns();
}

void BrelvoListView::showEvent(QShowEvent* event)
{
    BrelvoTreeView::showEvent(event);
    resetColumns();
}

void BrelvoListView::reset()
{
    BrelvoTreeView::reset();
    // The base reset drops the expanded state, so it is restored only afterwards; the cast gives
    // null while no tree model is set.
    if (BrelvoTreeModel* m = treeModel())
        m->syncExpandCollapse(this);
    sortByColumn(-1, Qt::AscendingOrder);
}
