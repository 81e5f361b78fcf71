/*
 * Holds a working copy of the plan: one item per envelope row plus spare blank rows, and up to
 * MaxTemplates templates whose amounts sit in each item under the template's index. Amounts are
 * kept in the template's own frequency and converted to the view span whenever they are read; an
 * edit is converted back before it is stored. Until save runs, edits touch this copy and leave the
 * document's envelopes and templates alone. Saving first checks that the amounts can be held, then
 * settles which envelope each row stands for, then writes the plan flags and the templates, in
 * that order.
 */
#include "aplanmodel.h"

#include "mainwindowbase.h"
#include "messageboxdialog.h"
#include "prompter.h"
#include "xtemplatenewdialog.h"

#include <QColor>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace {

constexpr auto App = BrelvoSettingsBin::App;
const QString SortFieldKey = u"APlanModel::sortField"_s;
const QString SortOrderKey = u"APlanModel::sortOrder"_s;
const QString TweaksKey = u"APlanModel.showTweaks"_s;
const QString BlankRowKey = u"APLANROW"_s;

// Occurrences per year of a span; Year, and anything outside Day to Month, count once.
double spanFactor(int span)
{
    switch (span) {
    case 0:
        return 365.0;
    case 1:
        return 52.0;
    case 2:
        return 12.0;
    default:
        return 1.0;
    }
}

// The main window must exist for the whole life of a model, because the destructor still writes
// settings through this reference.
BrelvoData& document()
{
    return MainWindowBase::mainWindow->data;
}

// Calls visit(envelope) for the subtree of node in pre-order, node first.
template <typename Visit>
void walk(const Envelope& node, Visit visit)
{
    visit(node);
    for (int row = 0; row < node.getChildCount(); ++row)
        walk(*node.getChildByIndex(row), visit);
}

} // namespace

APlanModel::APlanModel(QObject* parent)
    : KvTableViewModel(parent)
{
    // The stored sort field and order are loaded before init, which ends with a sort.
    getSettings();
    init();
}

APlanModel::~APlanModel()
{
    setSettings();
}

void APlanModel::getSettings()
{
    const BrelvoSettings& settings = document().settings;
    // Without stored values the plan sorts by envelope name, ascending (0 is Qt::AscendingOrder).
    sortField = settings.getSetting(App, SortFieldKey, FieldEnvelope).toInt();
    sortOrder = Qt::SortOrder(settings.getSetting(App, SortOrderKey, 0).toInt());
}

void APlanModel::setSettings()
{
    BrelvoSettings& settings = document().settings;
    settings.setSetting(App, SortFieldKey, sortField);
    settings.setSetting(App, SortOrderKey, int(sortOrder));
}

// Rebuilds fields, templates and rows from the document, dropping whatever was edited since. The
// templates must be loaded before the rows, since every row reads its amounts from them.
void APlanModel::init()
{
    const BrelvoData& data = document();
    beginUpdate();
    items.clear();
    templates.clear();
    fields.clear();

    fields.append({FieldOrder, tr("Order"), TypeOrder, false});
    fields.append({FieldEnvelope, tr("Envelope"), TypeEnvelope, true});
    fields.append({FieldTotal, tr("Total"), TypeAmount, true});
    // Templates past the eighth are left out, and leave the plan at the next save.
    for (const QString& name : data.templateList.getTemplates(true)) {
        if (templates.size() >= MaxTemplates)
            break;
        templates.append(data.templateList.getTemplate(name));
    }
    // All MaxTemplates amount fields are created even when fewer templates exist. Their ids start
    // at 0 and equal the index into templates and into Item::amounts, which doSort relies on.
    for (int k = 0; k < MaxTemplates; ++k)
        fields.append({k, QString(), TypeAmount, true});
    updateTemplateFields();

    int order = 0;
    walk(data.envelopeList.getRoot(), [&](const Envelope& envelope) {
        // This return leaves only the visitor: the children of an envelope outside the plan are
        // still walked and may be in it.
        if (!envelope.isInPlan())
            return;
        Item item;
        item.envelopeId = envelope.getId();
        item.name = envelope.getName();
        // Numbers follow the tree walk from 1, so sorting by FieldOrder restores tree order.
        item.order = ++order;
        for (int k = 0; k < templates.size(); ++k)
            item.amounts[k] = templates.at(k).getEnvelopeTotal(item.envelopeId);
        items.append(item);
    });
    // Blank rows carry on the numbering: after five envelopes they get 6, 7 and so on, which keeps
    // them at the end in tree order.
    for (int j = 1; j <= BlankRows; ++j) {
        Item item;
        item.order = order + j;
        items.append(item);
    }

    sort(-1, Qt::AscendingOrder);
    endUpdate();
}

// Must run after every change to templates, or the field titles would no longer match the columns.
// An unused template field gets an empty title.
void APlanModel::updateTemplateFields()
{
    for (Field& field : fields) {
        if (field.id >= 0 && field.id < MaxTemplates)
            field.title = field.id < templates.size() ? templates.at(field.id).name : QString();
    }
}

int APlanModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(items.size());
}

// Turns a grid column into an index into templates, or -1 for the leading columns and those past
// the last template. With three templates, FirstTemplateColumn + 2 gives 2 and FirstTemplateColumn
// + 3 gives -1.
int APlanModel::templateIndex(int column) const
{
    const int k = column - FirstTemplateColumn;
    return k >= 0 && k < templates.size() ? k : -1;
}

QString APlanModel::money(KvDecimal value)
{
    return value.toString(1);
}

// The amount as the view shows it, in the current span. k must be a valid index into templates;
// callers check it through templateIndex or loop over templates.
KvDecimal APlanModel::cell(const Item& item, int k) const
{
    return convert(item.amounts[k], templates.at(k), ToView);
}

KvDecimal APlanModel::rowTotal(const Item& item) const
{
    KvDecimal total;
    // Adds cells already rounded to cents, so the total agrees with the figures visible in the
    // row.
    for (int k = 0; k < templates.size(); ++k)
        total += cell(item, k);
    return total;
}

QVariant APlanModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Cells of unnamed rows and of columns without a template stay empty instead of showing a
        // zero amount.
        if (!isVisible(row, column))
            return {};
        if (column == 0)
            return items.at(row).name;
        if (column == 1)
            return money(getEnvTotal(row));
        return money(getTmpAmount(row, column));
    case Qt::TextAlignmentRole:
        return int(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                               : Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    default:
        return {};
    }
}

bool APlanModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int row = index.row();
    const int column = index.column();
    // Refusing here leaves the item untouched, so the code below can count on an existing row and
    // an editable column.
    if (role != Qt::EditRole || !isEditable(row, column))
        return false;
    if (column == 0)
        setEnvName(row, value.toString());
    else
        setAmount(row, column, KvDecimal(value));
    // A name brings the row's amounts into view, and an amount changes the row's total: the
    // whole row is told.
    emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
    return true;
}

QVariant APlanModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        // The fixed columns are recognised by field id; any other column is looked up as a
        // template and has an empty heading if there is none.
        const int id = mapColToFieldId(section);
        if (id == FieldEnvelope)
            return tr("Envelope");
        if (id == FieldTotal)
            return tr("Total");
        const int k = templateIndex(section);
        return k == -1 ? QString() : templates.at(k).name;
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

Qt::ItemFlags APlanModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isEditable(index.row(), index.column()))
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    // The total column and the amounts of unnamed rows are enabled, but can be neither selected
    // nor edited.
    return Qt::ItemIsEnabled;
}

// A named row is identified by its name, so its key still finds it after a sort. A blank row has
// only its position: row 12 gives "APLANROW:12".
QVariant APlanModel::getItemId(int row) const
{
    if (hasName(row))
        return items.at(row).name;
    return u"%1:%2"_s.arg(BlankRowKey).arg(row);
}

// Reverses getItemId: "APLANROW:12" yields 12, and a name yields the first row that carries it. An
// unknown or empty key gives -1.
int APlanModel::getItemRow(const QVariant& key) const
{
    const QString text = key.toString();
    if (text.contains(BlankRowKey))
        return text.section(u':', 1).toInt();
    for (int row = 0; row < items.size(); ++row) {
        if (!items.at(row).name.isEmpty() && items.at(row).name == text)
            return row;
    }
    return -1;
}

void APlanModel::doSort(int fieldId, Qt::SortOrder order)
{
    // Item::total is not kept up to date by edits or span changes, so it is computed right before
    // the comparison that reads it.
    if (fieldId == FieldTotal)
        fillEnvTotals();
    const bool ascending = order == Qt::AscendingOrder;
    // -1, 0 or 1 as a's key is smaller than, equal to or larger than b's.
    const auto compare = [fieldId](const Item& a, const Item& b) -> int {
        switch (fieldId) {
        case FieldEnvelope:
            return QString::localeAwareCompare(a.name, b.name);
        case FieldOrder:
            return a.order < b.order ? -1 : (a.order > b.order ? 1 : 0);
        case FieldTotal:
            return a.total < b.total ? -1 : (a.total > b.total ? 1 : 0);
        default:
            if (fieldId < 0 || fieldId >= MaxTemplates)
                return 0;
            // Amounts are compared in the template's own frequency. Within one column every amount
            // takes the same conversion factor, so a positive count and period leave the order
            // unchanged.
            return a.amounts[fieldId] < b.amounts[fieldId]
                       ? -1
                       : (a.amounts[fieldId] > b.amounts[fieldId] ? 1 : 0);
        }
    };
    const auto less = [&](const Item& a, const Item& b) {
        // The order numbers already put blank rows where they belong; every other key keeps
        // the named rows ahead of the blank ones in either direction.
        if (fieldId != FieldOrder) {
            const bool aBlank = a.name.isEmpty();
            const bool bBlank = b.name.isEmpty();
            // Two blank rows give false in both directions and so count as equal, which the sort's
            // strict ordering requires.
            if (aBlank || bBlank)
                return !aBlank && bBlank;
        }
        const int c = compare(a, b);
        // Descending tests for greater instead of negating less, so equal rows still compare as
        // equal and the stable sort keeps their previous order.
        return ascending ? c < 0 : c > 0;
    };
    std::stable_sort(items.begin(), items.end(), less);
}

QVariant APlanModel::footerData(int section, Qt::Orientation orientation, int role) const
{
    Q_UNUSED(orientation);
    if (role == Qt::TextAlignmentRole)
        return int(section == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                : Qt::AlignRight | Qt::AlignVCenter);
    // Columns past the last template have an alignment but no text, so the footer draws them
    // empty.
    if (role != Qt::DisplayRole || section < 0 || section >= templates.size() + FirstTemplateColumn)
        return {};
    if (section == 0)
        return tr("Total");
    if (section == 1)
        return money(getTotalTotal());
    return money(getTmpTotal(section));
}

int APlanModel::getActiveItemCount() const
{
    return int(std::count_if(items.cbegin(), items.cend(),
                             [](const Item& item) { return !item.name.isEmpty(); }));
}

// A row out of range counts as zero.
KvDecimal APlanModel::getEnvTotal(int row) const
{
    return rowExists(row) ? rowTotal(items.at(row)) : KvDecimal();
}

KvDecimal APlanModel::getTmpAmount(int row, int column) const
{
    const int k = templateIndex(column);
    if (!rowExists(row) || k == -1)
        return {};
    return cell(items.at(row), k);
}

// Adds the converted cells of the column. Blank rows hold zero amounts and so do not change the
// sum; a column without a template gives zero.
KvDecimal APlanModel::getTmpTotal(int column) const
{
    const int k = templateIndex(column);
    KvDecimal total;
    if (k == -1)
        return total;
    for (const Item& item : items)
        total += cell(item, k);
    return total;
}

// Row totals and column totals add up the same rounded cells, so this figure matches the footer's
// template totals to the cent.
KvDecimal APlanModel::getTotalTotal() const
{
    KvDecimal total;
    for (const Item& item : items)
        total += rowTotal(item);
    return total;
}

bool APlanModel::isVisible(int row, int column) const
{
    return hasName(row) && column >= 0 && column < templates.size() + FirstTemplateColumn;
}

// The name can be edited in a blank row too, which is how a new row is started. Amounts need a
// name first, and the total column is derived and never editable.
bool APlanModel::isEditable(int row, int column) const
{
    if (!rowExists(row) || column < 0 || column == 1 ||
        column >= templates.size() + FirstTemplateColumn)
        return false;
    return column == 0 || hasName(row);
}

void APlanModel::setEnvName(int row, const QString& name)
{
    if (!rowExists(row))
        return;
    Item& item = items[row];
    // A name of blanks only would make an envelope with an empty name, which no other path
    // allows: it counts as no name.
    const QString text = name.trimmed().isEmpty() ? QString() : name;
    if (text.isEmpty()) {
        // A cleared row moves behind all rows numbered below 1000 in tree order. Its envelopeId
        // stays, because save needs it to take the envelope out of the plan and to drop its lines.
        item.order = 1000;
        item.amounts.fill(KvDecimal());
    } else if (item.name.isEmpty()) {
        // A blank row that gets a name goes ahead of the loaded rows, which are numbered from 1.
        // Renaming a named row leaves its place alone.
        item.order = -1;
    }
    item.name = text;
}

XTemplate APlanModel::getTemplate(int column) const
{
    const int k = templateIndex(column);
    return k == -1 ? XTemplate() : templates.at(k);
}

KvDecimal APlanModel::roundToCents(double units)
{
    // Half a cent is added away from zero and the cast then cuts off the rest: 12.346 becomes
    // 1235.1 and gives 12.35, and -12.346 gives -12.35.
    const double cents = (units > 0 ? units + 0.005 : units - 0.005) * 100.0;
    // NaN and the infinities fail the test as well.
    if (!(std::fabs(cents) < double(KvDecimal::MaxStorable) + 1.0))
        return {};
    return KvDecimal::fromCount(qint64(cents));
}

KvDecimal APlanModel::convert(KvDecimal amount, const XTemplate& t, CVT direction) const
{
    // Both values serve as divisors, count towards the template and period towards the view, so a
    // zero in either gives a zero amount.
    if (t.count == 0 || t.period == 0)
        return {};
    double x = double(amount.count()) / 100.0;
    if (direction != ToTemplate) {
        // Goes through a yearly figure. An amount of 100.00 with count 1, period 2 and span 1,
        // viewed at span 2: 100 * 1 / 2 = 50, times 52 = 2600, divided by 12 = 216.67.
        x = x * t.count / t.period;
        x = x * spanFactor(t.span);
        x = x / spanFactor(span);
    } else {
        x = x * spanFactor(span);
        x = x / spanFactor(t.span);
        // The inverse of the other branch. The cast to double keeps period / count from being cut
        // to a whole number if both are integers.
        x = (double(t.period) / t.count) * x;
    }
    return roundToCents(x);
}

void APlanModel::setAmount(int row, int column, KvDecimal value)
{
    const int k = templateIndex(column);
    if (k == -1 || !hasName(row))
        return;
    const XTemplate& t = templates.at(k);
    // Converting there and back shows what the cell will read after rounding. With count 1, period
    // 2 and span 1, typing 100.00 at span 2 stores 46.15, which reads back as 99.99.
    const KvDecimal stored = convert(value, t, ToTemplate);
    const KvDecimal back = convert(stored, t, ToView);
    if (back != value && MessageBoxDialog::shouldDisplay(TweaksKey)) {
        MessageBoxDialog box(TweaksKey, tr("Altered Amount"),
                             tr("The amount you entered will be altered slightly because the "
                                "frequency of the template doesn't fit perfectly with the "
                                "current frequency of the view.") +
                                 u"\n\n"_s +
                                 tr("It may be easier to change the view frequency to match the "
                                    "template you are editing."),
                             QDialogButtonBox::Ok, MainWindowBase::mainWindow);
        // The box only informs: the converted amount is stored however it is closed.
        Prompter::exec(box);
    }
    items[row].amounts[k] = stored;
}

void APlanModel::newTemplate()
{
    if (templates.size() >= MaxTemplates)
        return;
    QStringList names = document().templateList.getTemplates(false);
    // Templates created here but not yet saved are missing from the document's list, so their
    // names are added to those handed to the dialog.
    for (const XTemplate& t : templates)
        names.append(t.name);
    XTemplateNewDialog dialog(names, false, MainWindowBase::mainWindow);
    if (Prompter::exec(dialog) != QDialog::Accepted)
        return;
    beginUpdate();
    // The items need no change: the slot for this index already holds zeros, because
    // removeTemplate and clear blank the slots they free.
    templates.append(dialog.xTemplate);
    updateTemplateFields();
    endUpdate();
}

// Adds a template already in the document, with amounts as stored there. Edits made before the
// same template was removed from the grid do not come back.
void APlanModel::addTemplate(const QString& name)
{
    const XTemplateList& list = document().templateList;
    if (templates.size() >= MaxTemplates || !list.exists(name))
        return;
    beginUpdate();
    const XTemplate t = list.getTemplate(name);
    const int k = int(templates.size());
    templates.append(t);
    // A row without an envelope has nothing stored to look up and starts at zero.
    for (Item& item : items)
        item.amounts[k] = item.envelopeId == -1 ? KvDecimal() : t.getEnvelopeTotal(item.envelopeId);
    updateTemplateFields();
    endUpdate();
}

// Takes the column out of the working copy; the document's template keeps its lines and loses its
// plan flag at the next save. An unknown name changes nothing.
void APlanModel::removeTemplate(const QString& name)
{
    const auto found = std::find_if(templates.cbegin(), templates.cend(),
                                    [&name](const XTemplate& t) { return t.name == name; });
    if (found == templates.cend())
        return;
    const int k = int(found - templates.cbegin());
    beginUpdate();
    for (Item& item : items) {
        // Closes the gap so that amounts stay aligned with templates: removing index 1 from A, B,
        // C leaves A, C and a zeroed last slot.
        std::move(item.amounts.begin() + k + 1, item.amounts.end(), item.amounts.begin() + k);
        item.amounts.back() = KvDecimal();
    }
    templates.removeAt(k);
    updateTemplateFields();
    endUpdate();
}

void APlanModel::clear()
{
    beginUpdate();
    templates.clear();
    // Only the amounts go. The rows keep their names and envelopes, ready for other templates.
    for (Item& item : items)
        item.amounts.fill(KvDecimal());
    updateTemplateFields();
    endUpdate();
}

QList<XTemplate> APlanModel::keptLines(const XTemplate& t) const
{
    // The grid shows what a template puts on the envelopes its rows stand for, as
    // getEnvelopeTotal reads it; every other line is not the plan's to drop. A row that was
    // cleared still stands for its envelope: the user emptied that line.
    std::set<int> shown;
    for (const Item& item : items) {
        if (item.envelopeId != -1)
            shown.insert(item.envelopeId);
    }
    // An account split keeps its lines in actLines, every other type in envLines; saveTemplates
    // makes the same choice.
    const bool accountSplit = t.type == XTemplateType::ActMult;
    QList<XTemplate> kept;
    for (const XTemplate& line : accountSplit ? t.actLines : t.envLines) {
        // In an account split only ActMultKid lines can belong to the grid, so lines of other
        // types are kept even if their envelope has a row.
        const bool inGrid = (!accountSplit || line.type == XTemplateType::ActMultKid) &&
                            shown.count(line.envelope) != 0;
        if (!inGrid)
            kept.append(line);
    }
    return kept;
}

// Returns the message for the first template that cannot be saved, or an empty string. It writes
// nothing, and has to group the amounts as saveTemplates will after the rows have moved.
QString APlanModel::unbookable(const QList<QList<XTemplate>>& kept) const
{
    const EnvelopeList& envelopes = document().envelopeList;
    const QString largest = money(KvDecimal::fromCount(KvDecimal::MaxStorable));
    for (int k = 0; k < templates.size(); ++k) {
        const XTemplate& t = templates.at(k);
        // Each line, keyed by the name its envelope carries once the rows are saved: a named
        // row ends on the envelope of its (trimmed) name, whatever it stood for before, and a
        // row without a name keeps its envelope, which nothing renames. The lines keep the
        // order in which the grid first shows their envelope.
        QStringList order;
        QHash<QString, KvDecimal> lines;
        for (const Item& item : items) {
            QString key = item.name.trimmed();
            if (key.isEmpty() && envelopes.envelopeExists(item.envelopeId))
                key = envelopes.getEnvelopeById(item.envelopeId)->getName();
            if (key.isEmpty())
                continue;
            // Rows that share a name end on one envelope, so their amounts are judged together:
            // 30.00 and 20.00 count as one line of 50.00.
            auto line = lines.find(key);
            if (line == lines.end()) {
                order.append(key);
                line = lines.insert(key, KvDecimal());
            }
            *line += item.amounts[k];
        }
        for (const QString& key : std::as_const(order)) {
            if (!lines.value(key).isStorable())
                return tr("The plan cannot be saved: the income \"%1\" would put more than %2 "
                          "(the largest amount a transaction can hold) in the envelope \"%3\".")
                    .arg(t.name, largest, key);
        }

        // The lines kept as they are count in the amount too. Every line is storable now, so
        // none of the sums below can overflow.
        KvDecimal keptTotal;
        for (const XTemplate& line : kept.at(k))
            keptTotal += line.amount;
        KvDecimal total = keptTotal;
        for (const QString& key : std::as_const(order))
            total += lines.value(key);
        // With no line from the grid there is no envelope to name, so a large total made up of
        // kept lines alone is let through.
        if (total.isStorable() || order.isEmpty())
            continue;
        // Named: the envelope whose line first takes the running amount past the largest.
        KvDecimal running = keptTotal;
        QString past = order.constLast();
        for (const QString& key : std::as_const(order)) {
            running += lines.value(key);
            if (!running.isStorable()) {
                past = key;
                break;
            }
        }
        return tr("The plan cannot be saved: the income \"%1\" would come to more than %2 (the "
                  "largest amount a transaction can hold) with its line for the envelope \"%3\".")
            .arg(t.name, largest, past);
    }
    return {};
}

bool APlanModel::save(QString* refusal)
{
    // Read before the rows move onto other envelopes.
    QList<QList<XTemplate>> kept;
    for (const XTemplate& t : std::as_const(templates))
        kept.append(keptLines(t));
    // The check comes before the first write, so a refused save leaves the document as it was.
    const QString problem = unbookable(kept);
    if (!problem.isEmpty()) {
        if (refusal)
            *refusal = problem;
        return false;
    }
    // Remembers which envelopes the rows stood for, cleared rows included. After saveRows a row
    // may point elsewhere, and savePlanFlags could not tell which envelopes left the plan.
    QList<int> before;
    for (const Item& item : items) {
        if (item.envelopeId != -1)
            before.append(item.envelopeId);
    }
    // Must come first: it gives each named row its final envelopeId, by which the next two steps
    // file flags and amounts.
    saveRows();
    savePlanFlags(before);
    saveTemplates(kept);
    return true;
}

void APlanModel::saveRows()
{
    EnvelopeList& envelopes = document().envelopeList;
    // Renames onto names no envelope has come first, repeated while one frees a name another
    // row wants, so that what a name finds does not depend on the order of the rows: a row
    // renamed away gives its old name up to a new row, and a chain of renames (Food to Fun,
    // Fun to Travel) renames every envelope in it. Each envelope is renamed at most once.
    std::set<int> renamed;
    // Tracing Food to Fun, Fun to Travel: the first pass skips Food because Fun is taken and
    // renames Fun to Travel; at the latest the next pass finds Fun free and renames Food. Each
    // repeat needs a new rename, so the loop ends.
    for (bool again = true; again;) {
        again = false;
        for (const Item& item : std::as_const(items)) {
            if (item.name.isEmpty() || item.envelopeId == -1 || renamed.count(item.envelopeId) ||
                envelopes.envelopeExists(item.name))
                continue;
            envelopes.getEnvelopeById(item.envelopeId)->setField(EnvelopeField::Name, item.name);
            renamed.insert(item.envelopeId);
            again = true;
        }
    }
    for (Item& item : items) {
        if (item.name.isEmpty())
            continue;
        // A name that exists decides the envelope, whatever the row stood for before. When two
        // rows swap names, no envelope is renamed: the rows trade envelopes and their amounts go
        // along.
        if (envelopes.envelopeExists(item.name)) {
            item.envelopeId = envelopes.getEnvelopeByName(item.name)->getId();
        } else if (item.envelopeId != -1) {
            envelopes.getEnvelopeById(item.envelopeId)->setField(EnvelopeField::Name, item.name);
        } else {
            const int id = envelopes.insertEnvelope(0, 0);
            envelopes.getEnvelopeById(id)->setField(EnvelopeField::Name, item.name);
            // Recording the id lets the flags and templates reach the new envelope. A later row
            // with the same name finds it through the branch above instead of creating another.
            item.envelopeId = id;
        }
    }
}

void APlanModel::savePlanFlags(const QList<int>& before)
{
    // Deciding each envelope's flag only once every row has found its envelope keeps a later
    // row (a rename onto another row's envelope, a swap of two names, a cleared row) from
    // undoing what an earlier one set.
    std::set<int> inPlan;
    // Cleared rows still carry an envelopeId but no name, so they are left out here and their
    // envelopes lose the flag below.
    for (const Item& item : items) {
        if (!item.name.isEmpty() && item.envelopeId != -1)
            inPlan.insert(item.envelopeId);
    }
    // Only envelopes the rows stood for before or stand for now are considered; if a row moves
    // from envelope 5 to 7, 5 is cleared and 7 is set.
    std::set<int> touched(before.cbegin(), before.cend());
    touched.insert(inPlan.cbegin(), inPlan.cend());
    EnvelopeList& envelopes = document().envelopeList;
    for (const int id : touched) {
        Envelope* envelope = envelopes.getEnvelopeById(id);
        const bool wanted = inPlan.count(id) != 0;
        // Writing only on a difference spares envelopes whose flag is already right a needless
        // setField.
        if (envelope->isInPlan() != wanted)
            envelope->setField(EnvelopeField::InPlan, wanted);
    }
}

void APlanModel::saveTemplates(const QList<QList<XTemplate>>& kept)
{
    XTemplateList& list = document().templateList;
    QStringList planNames;
    for (const XTemplate& t : templates)
        planNames.append(t.name);
    for (const QString& name : list.getTemplates(false)) {
        XTemplate stored = list.getTemplate(name);
        // A template taken off the grid stays in the document with its lines and amount; only its
        // plan flag is cleared.
        if (stored.inPlan && !planNames.contains(name)) {
            stored.inPlan = false;
            list.update(name, stored);
        }
    }

    for (int k = 0; k < templates.size(); ++k) {
        // Works on the model's own entry by reference, so the working copy matches what is stored
        // afterwards.
        XTemplate& t = templates[k];
        std::map<int, KvDecimal> sums; // by envelope id, ascending
        for (const Item& item : items) {
            // Rows that ended on the same envelope merge into one sum, which gives the template a
            // single grid line per envelope.
            if (item.envelopeId != -1)
                sums[item.envelopeId] += item.amounts[k];
        }

        const bool accountSplit = t.type == XTemplateType::ActMult;
        t.actLines.clear();
        t.envLines.clear();
        (accountSplit ? t.actLines : t.envLines) = kept.at(k);
        t.inPlan = true;
        // The template's amount is rebuilt from its lines: 25.00 in kept lines plus sums of 100.00
        // and 50.00 gives 175.00.
        t.amount = KvDecimal();
        for (const XTemplate& line : kept.at(k))
            t.amount += line.amount;

        for (const auto& [envelopeId, sum] : sums) {
            // A zero sum gets no line, so emptying a cell removes the envelope's line from the
            // template. Negative sums are written.
            if (sum == KvDecimal())
                continue;
            XTemplate line;
            line.type = accountSplit ? XTemplateType::ActMultKid : XTemplateType::EnvMultKidXfer;
            line.payee = accountSplit ? tr("Allocation") : tr("Transfer");
            line.envelope = envelopeId;
            line.amount = sum;
            t.amount += sum;
            (accountSplit ? t.actLines : t.envLines).append(line);
        }

        // Templates made through newTemplate are not in the document's list until this point and
        // have to be created instead of updated.
        if (list.exists(t.name))
            list.update(t.name, t);
        else
            list.create(t);
    }
}

// Fills the totals for the span in force at the time of the call; doSort calls it before sorting
// by total.
void APlanModel::fillEnvTotals()
{
    for (Item& item : items)
        item.total = rowTotal(item);
}

// Changes only the frequency in which amounts are shown; the stored amounts stay as they are, so
// switching spans back and forth loses no cents. A span outside 0 to 3 keeps the current one, and
// the grid is redrawn either way.
void APlanModel::updateSpan(int newSpan)
{
    if (newSpan >= 0 && newSpan <= 3)
        span = newSpan;
    redraw();
}
