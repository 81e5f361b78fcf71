/*
 * Shows a table whose column widths are computed from weights, and carries its selection, widths
 * and sort state over resets and new views. The constructor attaches the model, connects the
 * signals and then restores the stored state, which sorts the model. Dragging a column edge
 * changes a weight, stores it and lays the columns out again, with ignoreSectionResizing keeping
 * that layout from counting as another drag. Stored state goes only into the in-memory settings;
 * nothing here calls their save().
 */
#include "kvtableview.h"

#include "kvlogger.h"
#include "kvsettings.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QResizeEvent>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int LogCategory = 7;

// A trace entry; the text is made only when the logger takes the entry.
template <typename Text>
void trace(Text text)
{
    if (Kv::Logger* logger = Kv::Logger::getSLogger())
        logger->log(LogCategory, Kv::Logger::Level::Info, text);
}

void trace(const char* text)
{
    trace([text] { return QString::fromLatin1(text); });
}

} // namespace

KvTableView::KvTableView(KvTableViewModel* model, const QString& viewName,
                         const QMap<int, double>& widths, int defaultSortField,
                         Qt::SortOrder defaultOrder, QWidget* parent)
    : QTableView(parent)
    , model(model)
    , viewName(viewName)
    , widths(widths)
{
    trace("KvTableView::KvTableView()");
    setSortingEnabled(true);
    setWordWrap(false);
    setProperty("showDropIndicator", true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setDragDropOverwriteMode(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::AnyKeyPressed);

    // The style may change the font, so it is applied before the height is measured. The row
    // height comes to the font height plus 4 pixels: 16 gives (0.25 + 1) * 16 = 20.
    ensurePolished();
    const double h = fontMetrics().height();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(int((4.0 / h + 1.0) * h));

    horizontalHeader()->show();
    horizontalHeader()->setTextElideMode(Qt::ElideRight);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setCascadingSectionResizes(false);

    // Comes before the connections, so that the view's own modelReset handling is connected first
    // and clears the selection before onAfterUpdate() restores it.
    setModel(model);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { onBeforeUpdate(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { onAfterUpdate(); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &KvTableView::onSectionResized);
    // Sorting was enabled above, so the view's own handler runs before this one and the model
    // already has its new sort when setSettings() reads it.
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            &KvTableView::onSortIndicatorChanged);

    getSettings(defaultSortField, defaultOrder);
}

void KvTableView::selectFirst(int column)
{
    trace("KvTableView::selectFirst()");
    if (model->rowCount() < 1)
        return;
    const QModelIndex index = model->index(0, column);
    if (index.isValid()) {
        setCurrentIndex(index);
        scrollTo(index, EnsureVisible);
    }
}

void KvTableView::selectLast(int column)
{
    trace("KvTableView::selectLast()");
    const int rows = model->rowCount();
    if (rows < 1)
        return;
    const QModelIndex index = model->index(rows - 1, column);
    if (index.isValid()) {
        setCurrentIndex(index);
        scrollTo(index, EnsureVisible);
    }
}

void KvTableView::selectItem(const QVariant& key, int column)
{
    trace("KvTableView::selectItem()");
    const int row = model->getItemRow(key);
    if (row == -1)
        return;
    const QModelIndex index = model->index(row, column);
    if (index.isValid()) {
        setCurrentIndex(index);
        scrollTo(index, EnsureVisible);
    }
}

std::pair<QVariant, int> KvTableView::getSelection() const
{
    trace("KvTableView::getSelection()");
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return {QVariant(), -1};
    const QModelIndex& first = selected.first();
    return {model->getItemId(first.row()), first.column()};
}

void KvTableView::setIgnoreSectionResizing(bool on)
{
    trace("KvTableView::setIgnoreSectionResizing()");
    ignoreSectionResizing = on;
    if (!on)
        resetColumns();
}

void KvTableView::setFixedWidths(bool on)
{
    trace("KvTableView::setFixedWidths()");
    fixedWidths = on;
}

void KvTableView::resetColumns()
{
    trace("KvTableView::resetColumns()");
    const int viewWidth = viewport()->width();
    const int minimum = horizontalHeader()->minimumSectionSize();
    const QList<KvTableViewModel::Field>& fields = model->getFields();

    // Each visible field adds its type's weight, type 0 included. Example: a viewport of 503, two
    // fields of type 0 and one of type 1 with weight 1 each, and one of type 2 with weight 2 give
    // total 5 and scale 100.6. Types 1 and 2 get 100 and 201 pixels, and each type 0 field gets
    // (503 - 301) / 2 = 101.
    double total = 0.0;
    int fillFields = 0;
    for (const KvTableViewModel::Field& field : fields) {
        if (!field.visible)
            continue;
        total += widths.value(field.type, 0.0);
        fillFields += field.type == 0 ? 1 : 0;
    }
    // Without any weight there is nothing to share out: every weighted column falls to the
    // minimum rather than to a NaN or infinite width.
    const double scale = total > 0.0 ? viewWidth / total : 0.0;

    QMap<int, int> pixels;
    int used = 0;
    for (const KvTableViewModel::Field& field : fields) {
        if (!field.visible || field.type == 0)
            continue;
        int px = int(std::trunc(widths.value(field.type, 0.0) * scale));
        px = std::max(px, minimum);
        pixels[field.type] = px;
        used += px;
    }
    // The remainder includes the pixels lost to truncation above. When minimum widths have used
    // more than the viewport it is negative, and the minimum applies.
    if (fillFields > 0)
        pixels[0] = std::max((viewWidth - used) / fillFields, minimum);

    // setColumnWidth() emits sectionResized at once; without the flag onSectionResized() would
    // take the layout for a drag, change the weights and call back into this method.
    ignoreSectionResizing = true;
    for (const KvTableViewModel::Field& field : fields) {
        if (field.visible && pixels.contains(field.type))
            setColumnWidth(model->mapFieldIdToCol(field.id), pixels.value(field.type));
    }
    ignoreSectionResizing = false;
}

void KvTableView::onBeforeUpdate()
{
    trace("KvTableView::onBeforeUpdate()");
    std::tie(selectionKey, selectionColumn) = getSelection();
}

void KvTableView::onAfterUpdate()
{
    trace("KvTableView::onAfterUpdate()");
    // With nothing selected before the reset the remembered column is -1, which makes the index
    // invalid, so nothing gets selected.
    selectItem(selectionKey, selectionColumn);
}

void KvTableView::onSectionResized(int column, int oldSize, int newSize)
{
    trace([column, oldSize, newSize] {
        return u"KvTableView::onSectionResized() col: %1, old: %2, new: %3"_s.arg(column)
            .arg(oldSize)
            .arg(newSize);
    });
    // A hidden section has size 0, so hiding or showing one is not a drag. The test also keeps the
    // division by oldSize below from dividing by zero.
    if (ignoreSectionResizing || fixedWidths || oldSize == 0 || newSize == 0)
        return;
    const int type = model->getField(model->mapColToFieldId(column)).type;
    // The visible columns of a type have one weight, so the drag is shared among them. Example:
    // weight 2, two such columns and a drag from 100 to 120 pixels give delta 10 and a new weight
    // of 2 + 10 * (2 / 100) = 2.2. The integer division drops fractions of a pixel.
    int count = 0;
    for (const KvTableViewModel::Field& field : model->getFields())
        count += field.visible && field.type == type ? 1 : 0;
    count = std::max(count, 1);
    const int delta = (newSize - oldSize) / count;
    double& weight = widths[type];
    weight = weight + delta * (weight / oldSize);
    setSettings();
    resetColumns();
}

void KvTableView::onSortIndicatorChanged(int column, Qt::SortOrder order)
{
    Q_UNUSED(column);
    Q_UNUSED(order);
    trace("KvTableView::onSortIndicatorChanged()");
    setSettings();
}

void KvTableView::setSettings() const
{
    trace("KvTableView::setSettings()");
    if (viewName.isEmpty())
        return;
    Kv::Settings* settings = Kv::Settings::global();
    if (!settings)
        return;
    for (auto it = widths.cbegin(); it != widths.cend(); ++it)
        settings->setWithKey(u"%1.FieldWidth-%2"_s.arg(viewName).arg(it.key()), it.value());
    // The field id is stored rather than the column, because column numbers shift when fields are
    // hidden or shown. A hidden sort field has no column and is stored as -1.
    const auto [column, order] = model->getSortInfo();
    settings->setWithKey(viewName + u".SortField"_s, model->mapColToFieldId(column));
    settings->setWithKey(viewName + u".SortOrder"_s, int(order));
}

void KvTableView::getSettings(int defaultSortField, Qt::SortOrder defaultOrder)
{
    trace("KvTableView::getSettings()");
    const Kv::Settings* settings = Kv::Settings::global();
    int sortField = defaultSortField;
    int order = int(defaultOrder);
    if (settings) {
        if (!fixedWidths) {
            // Only types already in widths are looked up, each with its present weight as the
            // default. An INI file gives numbers back as text, which the typed get() converts.
            for (auto it = widths.begin(); it != widths.end(); ++it) {
                it.value() = settings->get(Kv::Settings::Setting<double>(
                    u"%1.FieldWidth-%2"_s.arg(viewName).arg(it.key()), it.value()));
            }
        }
        sortField =
            settings->get(Kv::Settings::Setting<int>(viewName + u".SortField"_s, sortField));
        order = settings->get(Kv::Settings::Setting<int>(viewName + u".SortOrder"_s, order));
    }
    // Sets the indicator and sorts the model by it, also when the indicator already stood
    // there (the header starts at column 0, descending), which a plain setSortIndicator would
    // pass over without telling the model.
    sortByColumn(model->mapFieldIdToCol(sortField), Qt::SortOrder(order));
}

void KvTableView::resizeEvent(QResizeEvent* event)
{
    trace("KvTableView::resizeEvent()");
    QTableView::resizeEvent(event);
    if (!ignoreSectionResizing) {
        resetColumns();
        scrollTo(currentIndex(), EnsureVisible);
    }
}

void KvTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    trace("KvTableView::closeEditor()");
    if (hint != QAbstractItemDelegate::EditNextItem &&
        hint != QAbstractItemDelegate::EditPreviousItem) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    // Given the hint itself, the base class would go on to open an editor on the neighbouring
    // cell. NoHint only closes this one, and the move is made below.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    const QModelIndex next = moveCursor(
        hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious, Qt::NoModifier);
    if (next.isValid())
        setCurrentIndex(next);
}
