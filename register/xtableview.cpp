/*
 * Shows one register and turns what the user does in it into changes of the store. Display flags
 * and width weights come from the settings; resetColumns makes pixels of the weights, and a drag
 * is turned back into a weight and saved. Across sorts and refreshes the selection is kept as
 * transaction id and field, since row numbers change. Keys, mouse, context menu and page buttons
 * lead to the same command methods, which read the selection and call the store. Cell editors come
 * from the delegate, and printing works from listings built on demand.
 */
#include "xtableview.h"

#include "autofilldialog.h"
#include "brelvodata.h"
#include "kvlineedit.h"
#include "mainwindowbase.h"
#include "prompter.h"
#include "reportoutput.h"
#include "xcompleter.h"
#include "xitem.h"
#include "xmodel.h"
#include "xsearchreplacedialog.h"
#include "xtablelisting.h"
#include "xviewconfig.h"
#include "xwebsearch.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QtDebug>

#include <cmath>

namespace {

// A local static is created on first use, so a runner can be set at any time, even during
// start-up. Until then it is empty and tests false.
XTableView::ItemDialogRunner& itemDialogRunner()
{
    static XTableView::ItemDialogRunner runner;
    return runner;
}

BrelvoData& document()
{
    return MainWindowBase::mainWindow->data;
}

bool appFlag(const QString& key, bool defaultValue)
{
    return document().settings.getSetting(BrelvoSettingsBin::App, key, defaultValue).toBool();
}

// The keys of the display flags, by column.
const char* const DisplayKeys[XModel::Columns] = {
    "displayCode",    "displayDate",     "displayPyto",    "displayMemo",   "displayType",
    "displayAccount", "displayEnvelope", "displayDetails", "displayActClr", "displayEnvClr",
    "displayPayment", "displayDeposit",  "displayBalance",
};

// The flags a register shows unless its settings say otherwise, by column, for an account
// register and an envelope register.
constexpr bool AccountDefaults[XModel::Columns] = {true, true, true,  false, false, false, false,
                                                   true, true, false, true,  true,  true};
// Differs from the account row only at positions 8 and 9: each kind of register shows the cleared
// status of its own side.
constexpr bool EnvelopeDefaults[XModel::Columns] = {true, true,  true, false, false, false, false,
                                                    true, false, true, true,  true,  true};

// The width weights' keys and defaults, in the order the table writes them back.
struct WeightKey
{
    const char* key;
    double defaultValue;
};

} // namespace

// --- XTableDelegate ----------------------------------------------------------------------

XTableDelegate::XTableDelegate(XTableView* table)
    : QStyledItemDelegate(table)
    , m_table(table)
{
}

// The column decides the editor: a list of names for account, envelope and details, a completer
// over transactions for the payee, and a plain line for the rest. A chosen completion is reported
// to the table, which then acts on it.
QWidget* XTableDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                      const QModelIndex& index) const
{
    BrelvoData& doc = document();
    const bool sorted = appFlag(QStringLiteral("AppSettings.sortAutocompletes"), false);
    const XViewConfig& config = m_table->xModel()->getConfig();
    const bool accountRegister = config.getMode() == XViewMode::Account;

    const auto namesEditor = [&](bool accounts) {
        const QList<QString> names = accounts ? doc.accountList.getAccounts(sorted, false)
                                              : doc.envelopeList.getEnvelopes(sorted);
        auto* editor = new KvLineEdit(names, sorted, true, parent);
        editor->setFocusPopUp(true);
        editor->setMousePopUp(true);
        connect(editor, &KvLineEdit::onCompleterSelected, m_table,
                &XTableView::onCompleterSelected);
        return editor;
    };

    switch (XModel::mapColumn(index.column())) {
    case XDataField::Account:
        return namesEditor(true);
    case XDataField::Envelope:
        return namesEditor(false);
    case XDataField::Details: {
        const int xid = m_table->xModel()->getXid(index.row());
        // A null editor keeps the cell closed. Details can be edited in place just for a simple
        // transaction, where the cell takes a name from the other side: an envelope in an account
        // register, an account in an envelope register.
        if (xid < 0 || doc.xManager.getXData(xid).kind != XDataType::Simple)
            return nullptr;
        return namesEditor(!accountRegister);
    }
    case XDataField::Payee: {
        auto* completer = new XCompleter(parent);
        completer->load(accountRegister ? XCompleterModel::AccountScope
                                        : XCompleterModel::EnvelopeScope,
                        config.getId());
        auto* editor = new KvLineEdit(completer, false, parent);
        completer->setParent(editor); // goes with its editor
        editor->setFocusPopUp(true);
        editor->setMousePopUp(true);
        connect(completer, &XCompleter::onSelected, m_table, &XTableView::onXCompleterSelected);
        return editor;
    }
    default:
        return new KvLineEdit(parent);
    }
}

// --- XTableView --------------------------------------------------------------------------

XTableView::ItemDialogRunner XTableView::setItemDialogRunner(ItemDialogRunner runner)
{
    // The former runner is handed back, so a caller can install its own for a while and restore
    // the other afterwards.
    ItemDialogRunner previous = std::move(itemDialogRunner());
    itemDialogRunner() = std::move(runner);
    return previous;
}

XTableView::XTableView(XModel* model, QWidget* parent)
    : QTableView(parent)
    , m_xModel(model)
{
    // Payee is ticked for the first search. The record lives as long as the table, so a later
    // search starts from the choices last accepted.
    m_searchData.payee = true;
    // Needs m_xModel to be set, because the prefix of the settings keys depends on the kind of
    // register.
    getSettings();

    const XSortInfo& sortInfo = model->getConfig().getSortInfo();
    // Switching sorting on sorts at once by whatever the header's indicator shows, so it is done
    // before the register's model is attached. The indicator is then set from the configuration,
    // which gives the register its own order.
    setSortingEnabled(true);
    setModel(model);
    horizontalHeader()->setSortIndicator(columnOf(sortInfo.field), sortInfo.order);

    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::AlternateBase,
                     isAccountRegister() ? QColor(255, 255, 164) : QColor(128, 255, 128));
    setPalette(colours);
    setAlternatingRowColors(true);
    setProperty("showDropIndicator", true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setDragDropOverwriteMode(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalHeader()->setVisible(true);
    // resetColumns reads this value back as the least width it gives a column from its weight.
    horizontalHeader()->setMinimumSectionSize(30);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setCascadingSectionResizes(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // Of the built-in triggers only the platform's edit key opens a cell editor. Shift+Enter calls
    // edit itself, and a double click is left free for the dialog and the status toggle.
    setEditTriggers(QAbstractItemView::EditKeyPressed);

    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &XTableView::sectionResized);
    // The two signals bracket a sort: the selection is noted before the rows move and looked up
    // again afterwards.
    connect(model, &XModel::beforeSort, this, &XTableView::onBeforeSort);
    connect(model, &XModel::afterSort, this, &XTableView::onAfterSort);
    connect(model, &XModel::resort, this, &XTableView::setSortIndicator);
    connect(MainWindowBase::mainWindow, &MainWindowBase::updateSettings, this,
            &XTableView::updateSettings);
    setItemDelegate(new XTableDelegate(this));
    // Rows are all one height; the index is still empty here, so this sizes the blank rows.
    resizeRowsToContents();
}

XTableView::~XTableView() = default;

bool XTableView::isAccountRegister() const
{
    return m_xModel->getConfig().getMode() == XViewMode::Account;
}

QString XTableView::settingsPrefix() const
{
    return isAccountRegister() ? QStringLiteral("XActTable.") : QStringLiteral("XEnvTable.");
}

int XTableView::columnOf(XDataField field)
{
    return XModel::mapXDataField(field);
}

// Several columns share a weight: account and envelope, the two statuses, and the three money
// columns. Dragging the payment column therefore resizes deposit and balance too. The column must
// be in range; weightOf, which takes numbers from outside, checks first.
XTableView::Weight XTableView::weightKind(int column)
{
    static constexpr Weight Kinds[XModel::Columns] = {WCode,  WDate,  WPyto,    WMemo,  WType,
                                                      WLabel, WLabel, WDetails, WClear, WClear,
                                                      WMoney, WMoney, WMoney};
    return Kinds[column];
}

bool XTableView::isDisplayed(int column) const
{
    return column >= 0 && column < XModel::Columns && m_display[column];
}

double XTableView::weightOf(int column) const
{
    return column >= 0 && column < XModel::Columns ? m_weight[weightKind(column)] : 0.0;
}

namespace {

// In the order setSettings writes them.
constexpr WeightKey WeightKeys[] = {
    {"colWidthType", 30},  {"colWidthCode", 120},  {"colWidthDate", 140},
    {"colWidthPyto", 360}, {"colWidthMemo", 360},  {"colWidthLabel", 260},
    {"colWidthClear", 30}, {"colWidthMoney", 140}, {"colWidthDetails", 300},
};

} // namespace

void XTableView::getSettings()
{
    const BrelvoSettings& settings = document().settings;
    const QString prefix = settingsPrefix();
    const bool* defaults = isAccountRegister() ? AccountDefaults : EnvelopeDefaults;
    for (int c = 0; c < XModel::Columns; ++c) {
        m_display[c] = settings
                           .getSetting(BrelvoSettingsBin::App,
                                       prefix + QLatin1String(DisplayKeys[c]), defaults[c])
                           .toBool();
    }
    // A register shows its own side's column on request, never the other side's: the details
    // column takes that place.
    if (isAccountRegister())
        m_display[columnOf(XDataField::Envelope)] = false;
    else
        m_display[columnOf(XDataField::Account)] = false;

    // Entry i belongs to WeightKeys[i], and setSettings repeats the list. The three have to be
    // changed together, or a weight would be stored under another column's key.
    const Weight order[] = {WType, WCode, WDate, WPyto, WMemo, WLabel, WClear, WMoney, WDetails};
    for (std::size_t i = 0; i < std::size(WeightKeys); ++i) {
        m_weight[order[i]] =
            settings
                .getSetting(BrelvoSettingsBin::App, prefix + QLatin1String(WeightKeys[i].key),
                            WeightKeys[i].defaultValue)
                .toDouble();
    }
}

// Writes the weights only; the display flags are read by this class but not saved here.
void XTableView::setSettings()
{
    BrelvoSettings& settings = document().settings;
    const QString prefix = settingsPrefix();
    const Weight order[] = {WType, WCode, WDate, WPyto, WMemo, WLabel, WClear, WMoney, WDetails};
    for (std::size_t i = 0; i < std::size(WeightKeys); ++i) {
        settings.setSetting(BrelvoSettingsBin::App, prefix + QLatin1String(WeightKeys[i].key),
                            m_weight[order[i]]);
    }
}

// Shares the viewport's width among the shown columns by weight. An account register with default
// columns has a total weight of 120 + 140 + 360 + 300 + 30 + 3 * 140 = 1370. In 685 pixels each
// weight is halved: code 60, date 70, details 150, each money column 70, and the status column, at
// 15, is raised to the minimum of 30. That uses 520, and the payee gets the remaining 165.
void XTableView::resetColumns()
{
    QHeaderView* header = horizontalHeader();
    double total = 0;
    for (int c = 0; c < XModel::Columns; ++c) {
        if (m_display[c])
            total += m_weight[weightKind(c)];
    }
    // Keeps the division below from hitting zero when no column is shown.
    total = std::max(total, 1.0);
    const int width = viewport()->width();
    const double minimum = header->minimumSectionSize();
    double widths[WeightCount];
    for (int k = 0; k < WeightCount; ++k) {
        const double w = m_weight[k] * width / total;
        widths[k] = w > minimum ? w : minimum;
    }

    // Hiding and resizing sections make the header report sectionResized. Without this flag the
    // table would take its own changes for drags, alter the weights and call itself again.
    m_resizing = true;
    for (int c = 0; c < XModel::Columns; ++c)
        setColumnHidden(c, !m_display[c]);
    // The payee column is set last, from what the others leave. It absorbs the cut fractions and
    // the widths raised to the minimum, and drops to 0 when nothing is left.
    const int payee = columnOf(XDataField::Payee);
    int used = 0;
    for (int c = 0; c < XModel::Columns; ++c) {
        if (c == payee || !m_display[c])
            continue;
        const int section = int(widths[weightKind(c)]);
        header->resizeSection(c, section);
        used += section;
    }
    if (m_display[payee])
        header->resizeSection(payee, std::max(width - used, 0));
    m_resizing = false;
}

void XTableView::sectionResized(int column, int oldSize, int newSize)
{
    // A size of 0 comes from a section being hidden or shown, not from a drag; it would divide by
    // zero or wipe out the weight.
    if (m_resizing || oldSize == 0 || newSize == 0)
        return;
    // Every column of the table has a weight that a drag changes, the details column's too.
    if (column >= 0 && column < XModel::Columns)
        m_weight[weightKind(column)] *= double(newSize) / double(oldSize);
    // A drag scales the weight by the ratio of the widths, and the columns are then shared out
    // anew. Taking code from 60 to 90 turns its weight of 120 into 180; with the total now 1430,
    // the column settles at 86 of 685 pixels. The payee again takes what is left.
    resetColumns();
    setSettings();
}

void XTableView::updateSettings()
{
    getSettings();
    resetColumns();
}

void XTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    resetColumns();
    // New widths and a new height can push the current cell out of sight, so it is brought back.
    scrollTo(currentIndex());
}

void XTableView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // Selecting an entry on a hidden page still moves the current cell, but not the scroll
    // position.
    if (!isVisible())
        return;
    QTableView::scrollTo(index, hint);
}

// Left empty so that typing letters does not make the selection jump to a matching cell.
void XTableView::keyboardSearch(const QString&) {}

// Moving the indicator is what sorts: the header reports the change and the view, having sorting
// enabled, sorts the model by it. An indicator that already stands there causes no new sort.
void XTableView::setSortIndicator(int column, Qt::SortOrder order)
{
    horizontalHeader()->setSortIndicator(column, order);
}

// --- Selection ---------------------------------------------------------------------------

QModelIndex XTableView::getSelectedIndex() const
{
    if (!selectionModel())
        return QModelIndex();
    // Normally one cell, but a whole row while editXItem has switched to selecting rows; the first
    // index then stands for that row.
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QModelIndex() : selected.first();
}

int XTableView::getSelectedRow() const
{
    const QModelIndex index = getSelectedIndex();
    return index.isValid() ? index.row() : -1;
}

XDataField XTableView::getSelectedField() const
{
    const QModelIndex index = getSelectedIndex();
    // With nothing selected the answer is Code, so callers have a column to work with even when
    // there is no transaction.
    return index.isValid() ? XModel::mapColumn(index.column()) : XDataField::Code;
}

int XTableView::getSelectedItem() const
{
    // Passes on row -1 when nothing is selected; callers test the result against -1 before they
    // touch the store.
    return m_xModel->getXid(getSelectedRow());
}

void XTableView::makeCurrent(const QModelIndex& index)
{
    if (index.isValid())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

// An id that is not in the list, for example because a filter leaves it out, changes neither the
// selection nor the scroll position.
void XTableView::selectItem(int xid, XDataField field, ScrollHint hint)
{
    const QModelIndex index = m_xModel->indexFromId(xid, columnOf(field));
    if (!index.isValid())
        return;
    makeCurrent(index);
    scrollTo(index, hint);
}

void XTableView::selectFirst(XDataField field)
{
    if (m_xModel->listedCount() > 0)
        selectItem(m_xModel->getXid(0), field, PositionAtTop);
}

void XTableView::selectLast(XDataField field)
{
    const int count = m_xModel->listedCount();
    if (count > 0)
        selectItem(m_xModel->getXid(count - 1), field, PositionAtBottom);
}

// Stays in the selected row and moves to the given field. editXItem uses it to shrink a selected
// row back to one cell.
void XTableView::reselect(XDataField field)
{
    const int row = getSelectedRow();
    if (row < 0)
        return;
    const QModelIndex index = m_xModel->index(row, columnOf(field));
    makeCurrent(index);
    scrollTo(index);
}

void XTableView::onBeforeSort()
{
    // A sort renumbers the rows, so the id and the field are kept rather than an index.
    m_savedXid = getSelectedItem();
    m_savedField = getSelectedField();
}

void XTableView::onAfterSort()
{
    selectItem(m_savedXid, m_savedField, PositionAtCenter);
}

// --- Commands ----------------------------------------------------------------------------

void XTableView::editXItem(int xid, XDataField field, XTemplateType type)
{
    // The whole row is marked while the runner is at work. The switch back to single cells further
    // down does not shrink an existing selection by itself, which is why reselect follows it.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    XTemplate tmpl = m_xModel->getDefaultItem();
    // An id of -1 asks for a new transaction of the given type. For an existing one the type
    // argument is not used, and its row is made current instead.
    if (xid == -1) {
        tmpl.type = type;
        if (m_xModel->listedCount() > 0)
            reselect(field);
    } else {
        const QModelIndex index = m_xModel->indexFromId(xid, columnOf(field));
        if (index.isValid()) {
            makeCurrent(index);
            scrollTo(index);
        }
    }
    // With no runner set nothing opens, and the call changes just the selection.
    if (const ItemDialogRunner& runner = itemDialogRunner())
        runner(xid, tmpl, *this, field);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    reselect(field);
}

void XTableView::deleteXItem()
{
    if (getSelectedItem() == -1)
        return;
    if (Prompter::warning(this, tr("Confirm Delete"),
                          tr("Are you sure you would like to delete the selected transaction?"),
                          QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // The box ran an event loop: read the selection again.
    const int row = getSelectedRow();
    // The id is taken from the row just read, not from before the question, because the list may
    // have changed or lost its selection while the box was open.
    const int xid = m_xModel->getXid(row);
    const XDataField field = getSelectedField();
    if (xid == -1)
        return;
    XManager& store = document().xManager;
    store.deleteXItem(store.getXItem(xid));
    // Counted after the deletion, to keep the selection near its old place. Deleting row 3 of 10
    // selects row 3 again, now the next transaction; deleting the last, row 9, gives min(9, 8) =
    // 8. An emptied list gets no selection.
    const int count = m_xModel->listedCount();
    if (count > 0)
        makeCurrent(m_xModel->index(std::min(row, count - 1), columnOf(field)));
}

void XTableView::toggleCleared()
{
    const int xid = getSelectedItem();
    if (xid == -1)
        return;
    const XDataField field =
        isAccountRegister() ? XDataField::AccountStatus : XDataField::EnvelopeStatus;
    XItem& item = document().xManager.getXItem(xid);
    // Status 1 becomes 2, and any other value goes back to 1, so a status other than these two
    // needs two toggles to reach 2.
    item.setField(field, item.getField(field).toInt() == 1 ? 2 : 1);
}

void XTableView::onSearchReplace()
{
    XSearchReplaceDialog::run(this, m_searchData, document().xManager, m_xModel->getXIndex());
}

void XTableView::onRefresh()
{
    // Both are read before the rebuild, after which the old row may hold another transaction or
    // none.
    const int xid = getSelectedItem();
    const XDataField field = getSelectedField();
    m_xModel->invalidate(true);
    selectItem(xid, field);
}

void XTableView::onSearchWWW()
{
    const int xid = getSelectedItem();
    if (xid == -1)
        return;
    BrelvoData& doc = document();
    const QUrl url = XWebSearch::address(doc.settings, doc.xManager.getXData(xid).getPayee());
    // An address that is not valid opens nothing, and the user gets no message.
    if (url.isValid())
        Prompter::openUrl(url);
}

void XTableView::getDocInfo(KvFormWeaver::DocInfo& info)
{
    ReportOutput::letterDocInfo(info, XTableListing(*this, m_printFields));
}

void XTableView::getPageInfo(KvFormWeaver::PageInfo& info)
{
    ReportOutput::letterPageInfo(info);
}

void XTableView::getRectInfo(KvFormWeaver::RectInfo& info)
{
    // Area 2 is where the printed columns are collected; the other areas work with the fields
    // collected last.
    if (info.area == 2)
        getTableInfo(info);
    else
        ReportOutput::letterRectInfo(info, XTableListing(*this, m_printFields));
}

void XTableView::getTableInfo(KvFormWeaver::RectInfo& info)
{
    // getTableRectInfo relies on this assignment: the table area has to be asked for before its
    // cells, or they would be laid out with the columns of an earlier run. The list then stays
    // fixed while the cells are produced.
    m_printFields = XTableListing::displayedFields(*this);
    ReportOutput::letterRectInfo(info, XTableListing(*this, m_printFields));
}

void XTableView::getTableRectInfo(KvFormWeaver::RectInfo& info)
{
    ReportOutput::letterTableRectInfo(info, XTableListing(*this, m_printFields));
}

void XTableView::doPrintAction(QAction* action)
{
    ReportOutput::runPrintMenuEntry(this, action->data().toInt());
}

void XTableView::reportPrint()
{
    ReportOutput::print(this, QPageLayout::Portrait);
}

void XTableView::reportPreview()
{
    ReportOutput::preview(this, QPageLayout::Portrait);
}

void XTableView::reportExport()
{
    // The lambda passed on refers to this local listing, so it may be called only until the method
    // returns.
    const XTableListing listing(*this, XTableListing::displayedFields(*this));
    ReportOutput::exportCsv(this, QStringLiteral("XTableView"), QStringLiteral("/ledger.csv"),
                            [&listing]() -> const ReportRows& { return listing; });
}

void XTableView::reportCopy()
{
    ReportOutput::copy(XTableListing(*this, XTableListing::displayedFields(*this)));
}

void XTableView::onCompleterSelected()
{
    // Taking the focus out of the cell editor makes the delegate commit its text and close it.
    setFocus(Qt::OtherFocusReason);
}

// Refills the selected transaction after the pattern of the one picked in the payee completer.
// Option 3 copies the payee and nothing else. Option 1 keeps the selected amount and scales the
// pattern's lines to it, and any other value goes on with the pattern's own amounts. A missing
// selection or picking the selected transaction itself changes nothing.
void XTableView::onXCompleterSelected(int xid)
{
    const int selected = getSelectedItem();
    if (selected == -1 || xid == selected)
        return;
    BrelvoData& doc = document();
    XManager& store = doc.xManager;
    const int option = AutoFillDialog::getOption(this);
    if (option == 3) {
        const QString payee = store.getXData(xid).getPayee();
        store.getXItem(selected).setField(XDataField::Payee, payee);
        setFocus(Qt::OtherFocusReason);
        return;
    }

    // t starts as a copy of the picked transaction and c as one of the selected. Because t takes
    // over c's ids, the update at the end rewrites the selected transaction and leaves the picked
    // one alone.
    XTemplate t(store.getXItem(xid));
    t.clearParticulars();
    XTemplate c(store.getXItem(selected));
    t.xid = c.xid;
    t.partnerXid = c.partnerXid;
    // The selected transaction's date is kept and used for both sides; without a valid one,
    // today's date is taken.
    const QDate date = c.date.isValid() ? c.date : QDate::currentDate();
    t.date = date;
    t.date2 = date;
    // A code typed into the selected transaction wins; an empty one leaves whatever t holds after
    // clearParticulars.
    if (!c.code.isEmpty())
        t.code = c.code;
    if (!c.code2.isEmpty())
        t.code2 = c.code2;
    // Status, import signature and post date belong to the selected entry itself, not to the
    // pattern, so they are carried over for both sides.
    t.accountStatus = c.accountStatus;
    t.envelopeStatus = c.envelopeStatus;
    t.accountStatus2 = c.accountStatus2;
    t.envelopeStatus2 = c.envelopeStatus2;
    t.importSignature = c.importSignature;
    t.importSignature2 = c.importSignature2;
    t.postDate = c.postDate;
    t.postDate2 = c.postDate2;
    const XViewConfig& config = m_xModel->getConfig();
    // This register's own account or envelope replaces the pattern's, which keeps the transaction
    // in the register being edited.
    if (config.getMode() == XViewMode::Account)
        t.account = config.getId();
    else
        t.envelope = config.getId();

    if (option == 1) {
        // The ratio of selected to picked amount: 10.00 against 100.00 gives 0.1. A picked amount
        // of zero gives 0 rather than a division by zero. A selected amount of zero counts as not
        // entered yet, so the picked amount is used at ratio 1.
        double ratio = t.amount.count() == 0 ? 0.0 : double(c.amount.count()) / t.amount.count();
        if (c.amount.count() == 0) {
            c.amount = t.amount;
            ratio = 1.0;
        }
        t.amount = c.amount;
        // The two lists are scaled separately, and each has to add up to the whole amount by
        // itself.
        for (QList<XTemplate>* lines : {&t.actLines, &t.envLines}) {
            if (lines->isEmpty())
                continue;
            KvDecimal total;
            for (XTemplate& line : *lines) {
                // Rounds to whole cents, halves away from zero. Lines of 33.33, 33.33 and 33.34 at
                // ratio 0.1 become 3.33 each, together 9.99; the first line then receives the
                // missing 0.01 and ends at 3.34.
                const double value = line.amount.toDouble() * ratio;
                line.amount = KvDecimal::fromCount(
                    qint64(std::trunc((value + (value < 0 ? -0.005 : 0.005)) * 100.0)));
                total += line.amount;
            }
            // What the rounding lost goes to the first line.
            (*lines)[0].amount += t.amount - total;
        }
    }

    // Option 1 has made the two amounts equal, so this concerns the other options. A status other
    // than 1 on either account side is enough: both go back to 1, along with the lines of type
    // ActMultKidXfer.
    if (t.amount != c.amount && (c.accountStatus != 1 || c.accountStatus2 != 1)) {
        Prompter::warning(this, tr("Transaction Cleared."),
                          tr("You are changing the amount. This will unclear the transaction "
                             "and any related transactions."),
                          QMessageBox::Close);
        t.accountStatus = 1;
        t.accountStatus2 = 1;
        for (XTemplate& line : t.actLines) {
            if (line.type == XTemplateType::ActMultKidXfer)
                line.accountStatus = 1;
        }
    }

    // Checked before the store is touched, so a rejected template changes nothing. Of the messages
    // only the first is shown.
    const XTemplateValidation validation = t.isValid(doc.accountList, doc.envelopeList);
    if (!validation.ok) {
        Prompter::warning(this, tr("Transaction Error"), validation.messages.value(0));
        setFocus(Qt::OtherFocusReason);
        return;
    }
    // The store reports a refusal by throwing a QString. It has to be caught here, since this is a
    // slot and an exception must not travel through Qt's signal delivery.
    try {
        store.updateXItem(t);
    } catch (const QString& message) {
        Prompter::warning(this, tr("Transaction Error"), message);
    }
    setFocus(Qt::OtherFocusReason);
}

// --- Events ------------------------------------------------------------------------------

void XTableView::keyPressEvent(QKeyEvent* event)
{
    const int xid = getSelectedItem();
    const XDataField field = getSelectedField();
    // Masking the keypad flag lets keypad Enter, Home, End, Insert and Delete count like the main
    // keys. The comparisons below are exact, so Ctrl+Shift with one of these keys falls through to
    // the base class.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool none = modifiers == Qt::NoModifier;
    const bool ctrl = modifiers == Qt::ControlModifier;
    const bool shift = modifiers == Qt::ShiftModifier;
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;

    if (enter && none) {
        // MoveNext skips hidden columns and goes on in the next row after the last column.
        const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
        if (next.isValid())
            makeCurrent(next);
    } else if (key == Qt::Key_F5 && none) {
        onRefresh();
    } else if (enter && shift) {
        const QModelIndex selected = getSelectedIndex();
        if (selected.isValid())
            edit(selected);
    } else if (enter && ctrl) {
        // With no transaction selected xid is -1, so this opens a new one just as Ctrl+Insert
        // does.
        editXItem(xid, field, XTemplateType::Simple);
    } else if (key == Qt::Key_Insert && ctrl) {
        editXItem(-1, field, XTemplateType::Simple);
    } else if (key == Qt::Key_Delete && ctrl) {
        deleteXItem();
    } else if (key == Qt::Key_Home && ctrl) {
        // Ctrl+Home goes to the code column, whereas Ctrl+End below stays in the selected field.
        if (m_xModel->listedCount() > 0)
            selectItem(m_xModel->getXid(0), XDataField::Code, PositionAtTop);
    } else if (key == Qt::Key_End && ctrl) {
        const int count = m_xModel->listedCount();
        if (count > 0)
            selectItem(m_xModel->getXid(count - 1), field, PositionAtBottom);
    } else if (key == Qt::Key_H && ctrl) {
        onSearchReplace();
    } else if (key == Qt::Key_X && ctrl) {
        toggleCleared();
        // Read after the toggle, since the change may have moved the entry. From a status column
        // the cursor then steps down one row, so repeated Ctrl+X works through a list; it stops at
        // the last listed row and does not enter the blank ones.
        const QModelIndex current = currentIndex();
        const XDataField at = XModel::mapColumn(current.column());
        if (current.isValid() &&
            (at == XDataField::AccountStatus || at == XDataField::EnvelopeStatus) &&
            current.row() + 1 < m_xModel->listedCount())
            makeCurrent(m_xModel->index(current.row() + 1, current.column()));
    } else {
        // The base class decides for itself whether it accepts the event, hence the return before
        // the accept below.
        QTableView::keyPressEvent(event);
        return;
    }
    event->accept();
}

void XTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class goes first, and the selection is read after it.
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const int xid = getSelectedItem();
    const XDataField field = getSelectedField();
    // A double click on a blank row has xid -1 and so opens a new simple transaction.
    if (xid != -1 && (field == XDataField::AccountStatus || field == XDataField::EnvelopeStatus))
        toggleCleared();
    else
        editXItem(xid, field, XTemplateType::Simple);
}

// The numbers are the cases of doContextMenu, so both must change together. Delete and toggle are
// offered just when a transaction is selected, and the multiple entry depends on the kind of
// register: 5 for accounts, 6 for envelopes.
void XTableView::fillContextMenu(QMenu& menu)
{
    const auto add = [&menu](const QString& text, int number) {
        menu.addAction(text)->setData(number);
    };
    if (getSelectedItem() != -1) {
        add(tr("Delete"), 1);
        add(tr("Toggle Cleared"), 2);
        menu.addSeparator();
    }
    add(tr("Insert New Simple"), 3);
    add(tr("Insert New Transfer"), 4);
    if (isAccountRegister())
        add(tr("Insert New Multiple"), 5);
    else
        add(tr("Insert New Multiple Transfer"), 6);
}

void XTableView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    fillContextMenu(menu);
    connect(&menu, &QMenu::triggered, this, &XTableView::doContextMenu);
    menu.exec(event->globalPos());
    event->accept();
}

void XTableView::doContextMenu(QAction* action)
{
    if (!action)
        return;
    switch (action->data().toInt()) {
    case 1:
        deleteXItem();
        break;
    case 2:
        toggleCleared();
        break;
    case 3:
        editXItem(-1, XDataField::Code, XTemplateType::Simple);
        break;
    case 4:
        editXItem(-1, XDataField::Code, XTemplateType::Transfer);
        break;
    case 5:
        editXItem(-1, XDataField::Code, XTemplateType::ActMult);
        break;
    case 6:
        editXItem(-1, XDataField::Code, XTemplateType::EnvMult);
        break;
    // An action without a known number, such as one whose data is not set and reads as 0, does
    // nothing.
    default:
        break;
    }
}

void XTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Hints other than next and previous keep the standard behaviour, and the current cell is not
    // moved here.
    if (hint != QAbstractItemDelegate::EditNextItem &&
        hint != QAbstractItemDelegate::EditPreviousItem) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    // Tab and Backtab close the editor and move on without opening the next one.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    // Worked out only after the editor has closed, so the move starts from the cell that was
    // edited.
    const QModelIndex next = moveCursor(
        hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious, Qt::NoModifier);
    if (next.isValid())
        makeCurrent(next);
}
