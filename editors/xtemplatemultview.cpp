/*
 * Edits a split's lines in a table whose columns share the viewport by stored weights. Adding or
 * deleting a line works on the dialog's list directly: the open editor is committed, the list
 * changed, the model told through invalidate, and only then the current cell set, because the
 * reset in between moves it. Cell edits go from the delegate's editor to the model's setData
 * instead. Widths set by code and by the user reach the same slot, sectionResized, and m_sizing
 * tells them apart.
 */
#include "xtemplatemultview.h"

#include "kvlineedit.h"
#include "mainwindowbase.h"
#include "xtemplatemultmodel.h"

#include <QHeaderView>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

BrelvoData& document()
{
    return MainWindowBase::mainWindow->data;
}

const char* const WeightNames[4] = {"colWidthType", "colWidthDesc", "colWidthLabel",
                                    "colWidthMoney"};

} // namespace

// --- XTemplateMultDelegate -------------------------------------------------------------------

XTemplateMultDelegate::XTemplateMultDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

// A null result makes the view open no editor; the target column gives it for a blank row and for
// a line type that has no list of names.
QWidget* XTemplateMultDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                             const QModelIndex& index) const
{
    const auto* model = qobject_cast<const XTemplateMultModel*>(index.model());
    if (!model || XTemplateMultModel::columnMap[index.column()] != XTemplateField::Target)
        return new KvLineEdit(parent);
    const QList<XTemplate>& lines = model->getLines();
    if (index.row() >= lines.size())
        return nullptr;
    const BrelvoData& data = document();
    const bool sorted =
        data.settings.getSetting(BrelvoSettingsBin::App, u"AppSettings.sortAutocompletes"_s, false)
            .toBool();
    QList<QString> names;
    switch (lines.at(index.row()).type) {
    case XTemplateType::ActMultKid:
    case XTemplateType::EnvMultKidXfer:
        names = data.envelopeList.getEnvelopes(sorted);
        break;
    case XTemplateType::ActMultKidXfer:
        names = data.accountList.getAccounts(sorted, false);
        break;
    default:
        return nullptr;
    }
    auto* editor = new KvLineEdit(names, sorted, true, parent);
    editor->setFocusPopUp(true);
    editor->setMousePopUp(true);
    return editor;
}

// --- XTemplateMultView -----------------------------------------------------------------------

XTemplateMultView::XTemplateMultView(XTemplateMultModel* model, XTemplateType type, QWidget* parent)
    : QTableView(parent)
    , m_model(model)
    , m_type(type)
{
    const BrelvoSettings& settings = document().settings;
    for (int slot = 0; slot < 4; ++slot) {
        // The initial value in m_weights is the default for a setting not stored yet.
        m_weights[slot] = settings
                              .getSetting(BrelvoSettingsBin::App,
                                          settingsPrefix() + QLatin1StringView(WeightNames[slot]),
                                          m_weights[slot])
                              .toDouble();
    }

    const int sortColumn = XTemplateMultModel::columnOf(model->getSortField());
    if (sortColumn >= 0)
        horizontalHeader()->setSortIndicator(sortColumn, model->getSortOrder());
    else
        horizontalHeader()->setSortIndicatorShown(false);
    // The indicator is set before sorting is switched on, so switching it on re-sorts the
    // lines by what the model read from the settings, not by the header's default.
    setSortingEnabled(true);
    setModel(model);

    const QColor alternate =
        type == XTemplateType::ActMult ? QColor(255, 255, 164) : QColor(128, 255, 128);
    // Comes after setModel, as the header has no sections to hide before it.
    hideColumn(0);
    QPalette pal = palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, Qt::white);
        pal.setColor(group, QPalette::AlternateBase, alternate);
    }
    setPalette(pal);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setDragDropOverwriteMode(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    horizontalHeader()->show();
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setCascadingSectionResizes(false);
    const double h = fontMetrics().height();
    // This is h + 4: a font height of 16 gives 16 * 1.25 = 20.
    verticalHeader()->setDefaultSectionSize(int(std::trunc(h * (4.0 / h + 1.0))));
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            &XTemplateMultView::sectionResized);
    setItemDelegate(new XTemplateMultDelegate(this));
    resizeRowsToContents();
}

QString XTemplateMultView::settingsPrefix() const
{
    return m_type == XTemplateType::ActMult ? u"XTemplateMultViewAct."_s
                                            : u"XTemplateMultViewEnv."_s;
}

int XTemplateMultView::weightSlot(int column)
{
    // Columns 3 and 4, payment and deposit, both land in slot 3 and so share one weight.
    return std::clamp(column, 0, 3);
}

double XTemplateMultView::weight(int column) const
{
    return m_weights[weightSlot(column)];
}

// Weights of 450, 200 and 150 total 450 + 200 + 2 * 150 = 950. In a viewport 950 wide the target
// gets 200, each money column 150 and the description 950 - 200 - 300 = 450. The description is a
// remainder, not a share, so pixels lost to truncation go to it. The lower bound of 1.0 prevents a
// division by zero.
void XTemplateMultView::resetColumns()
{
    const double w = viewport()->width();
    const double m = horizontalHeader()->minimumSectionSize();
    const double d = m_weights[1];
    const double l = m_weights[2];
    const double y = m_weights[3];
    const double total = std::max(1.0, d + l + 2 * y);
    const int label = int(std::trunc(std::max(m, w * l / total)));
    const int money = int(std::trunc(std::max(m, w * y / total)));
    // setColumnWidth makes the header emit sectionResized; the flag keeps that from changing the
    // weights and calling this method again.
    m_sizing = true;
    setColumnWidth(1, int(std::trunc(w - label - 2.0 * money)));
    setColumnWidth(2, label);
    setColumnWidth(3, money);
    setColumnWidth(4, money);
    m_sizing = false;
}

void XTemplateMultView::sectionResized(int logicalIndex, int oldSize, int newSize)
{
    // A size of 0 comes from hiding or showing a column and would zero the weight or divide by
    // zero.
    if (newSize == 0 || oldSize == 0 || m_sizing)
        return;
    // Dragging the description from 450 to 540 in a viewport 950 wide, with weights 450, 200 and
    // 150, raises its weight to 540 and the total to 1040. The new layout gives the target 182,
    // each money column 137 and the description 494, so the edge does not stay where it was
    // dropped.
    m_weights[weightSlot(logicalIndex)] *= double(newSize) / double(oldSize);
    resetColumns();
    BrelvoSettings& settings = document().settings;
    for (int slot = 0; slot < 4; ++slot) {
        settings.setSetting(BrelvoSettingsBin::App,
                            settingsPrefix() + QLatin1StringView(WeightNames[slot]),
                            m_weights[slot]);
    }
}

void XTemplateMultView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    resetColumns();
    scrollTo(currentIndex());
}

// Runs at every model reset. An empty list still has blank rows, so index (0, 1) is valid; the
// flag test is what keeps a blank row from becoming current.
void XTemplateMultView::reset()
{
    QTableView::reset();
    const QModelIndex first = m_model->index(0, 1);
    if (first.isValid() && (m_model->flags(first) & Qt::ItemIsEnabled))
        setCurrentIndex(first);
}

void XTemplateMultView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (hint != QAbstractItemDelegate::EditNextItem &&
        hint != QAbstractItemDelegate::EditPreviousItem) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    // For these two hints the base class would open an editor on the next cell. NoHint only closes
    // this one, and the move is made below.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    const QModelIndex next = moveCursor(
        hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious, Qt::NoModifier);
    if (next.isValid())
        setCurrentIndex(next);
}

// Does nothing, so a typed key that opens no editor does not move the current cell to a matching
// text.
void XTemplateMultView::keyboardSearch(const QString&) {}

void XTemplateMultView::commitEdit()
{
    if (state() != EditingState)
        return;
    // The view edits one cell at a time, and only the current one.
    QWidget* editor = indexWidget(currentIndex());
    if (!editor)
        return;
    // The commit must come first: closing the editor discards text not yet handed over.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void XTemplateMultView::appendLine(XTemplate line, KvDecimal total)
{
    commitEdit();
    // The new line takes what is missing: for a total of -100 and one line of -60 it gets -40, a
    // payment of 40. If the -60 was still in an open editor, the commitEdit() above is what makes
    // getTotal() count it.
    line.amount = total - m_model->getTotal();
    m_model->getLines().append(line);
    m_model->invalidate(true, false);
    // Set after invalidate, during which reset() made the first line current.
    setCurrentIndex(m_model->index(int(m_model->getLines().size()) - 1, 1));
    setFocus(Qt::OtherFocusReason);
}

void XTemplateMultView::addActItem(KvDecimal total)
{
    const QList<QString> accounts = document().accountList.getAccounts(false, false);
    // A document without accounts has nothing to transfer to.
    if (accounts.isEmpty())
        return;
    XTemplate line;
    line.type = XTemplateType::ActMultKidXfer;
    line.account = document().accountList.getAccountByName(accounts.first())->getId();
    appendLine(line, total);
}

void XTemplateMultView::addEnvItem(KvDecimal total)
{
    XTemplate line;
    line.type = m_type == XTemplateType::ActMult ? XTemplateType::ActMultKid
                                                 : XTemplateType::EnvMultKidXfer;
    line.envelope = document().envelopeList.getRoot().getId();
    appendLine(line, total);
}

void XTemplateMultView::onDelMultItem()
{
    // Commits before the row goes, while the editor's cell still belongs to its own line.
    commitEdit();
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (!selected.isEmpty()) {
        const int row = selected.first().row();
        QList<XTemplate>& lines = m_model->getLines();
        if (row < lines.size()) {
            lines.removeAt(row);
            m_model->invalidate(true, false);
            // Of three lines, deleting row 2 leaves two and picks min(2, 1) = 1; deleting row 0
            // stays on 0, now the next line.
            if (!lines.isEmpty())
                setCurrentIndex(m_model->index(std::min(row, int(lines.size()) - 1), 1));
            else
                setCurrentIndex({});
        }
    }
    setFocus(Qt::OtherFocusReason);
}
