/*
 * Shows and edits the dialog's line list in place, with no copy of its own, so an accepted edit is
 * in that list at once. A line has one signed amount, negative for a payment and positive for a
 * deposit; the two money columns split it for display and setData joins them again. Code that
 * changes the list through getLines() must call invalidate afterwards, or the view and the
 * announced total fall behind. Sorting reorders the list itself and saves the choice per split
 * type.
 */
#include "xtemplatemultmodel.h"

#include "mainwindowbase.h"

#include <QBrush>

using namespace Qt::StringLiterals;

namespace {

BrelvoData& document()
{
    return MainWindowBase::mainWindow->data;
}

// What the payment and deposit cells of a line show, as values.
KvDecimal shownPayment(const XTemplate& line)
{
    // At most one of the two money cells is not zero: an amount of -12.50 shows 12.50 here and
    // zero as the deposit.
    return line.amount < KvDecimal() ? -line.amount : KvDecimal();
}

KvDecimal shownDeposit(const XTemplate& line)
{
    return line.amount > KvDecimal() ? line.amount : KvDecimal();
}

} // namespace

XTemplateMultModel::XTemplateMultModel(XTemplateType type, QList<XTemplate>& lines, QObject* parent)
    : QAbstractTableModel(parent)
    , m_type(type)
    , m_lines(lines)
{
    const BrelvoSettings& settings = document().settings;
    m_sortField = XTemplateField(
        settings.getSetting(BrelvoSettingsBin::App, settingsPrefix() + u"sortField"_s, 7).toInt());
    // With nothing stored the order is 1, which is Qt::DescendingOrder.
    m_sortOrder = Qt::SortOrder(
        settings.getSetting(BrelvoSettingsBin::App, settingsPrefix() + u"sortOrder"_s, 1).toInt());
}

QString XTemplateMultModel::settingsPrefix() const
{
    return m_type == XTemplateType::ActMult ? u"XTemplateMultModelAct."_s
                                            : u"XTemplateMultModelEnv."_s;
}

int XTemplateMultModel::columnOf(XTemplateField field)
{
    for (int column = 0; column < Columns; ++column) {
        if (columnMap[column] == field)
            return column;
    }
    return -1;
}

int XTemplateMultModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size()) + BlankRows;
}

int XTemplateMultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QModelIndex XTemplateMultModel::index(int row, int column, const QModelIndex& parent) const
{
    // Only real cells: a row or column outside the table would let data, flags and setData
    // read a line that is not there.
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= Columns)
        return {};
    return createIndex(row, column);
}

QString XTemplateMultModel::targetName(const XTemplate& line) const
{
    const BrelvoData& data = document();
    if (line.type == XTemplateType::ActMultKidXfer) {
        // The existence test comes before the lookup, so an id whose account is gone ends in
        // "None" just as -1 does.
        if (line.account != -1 && data.accountList.accountExists(line.account))
            return data.accountList.getAccountById(line.account)->getName();
    } else if (line.envelope != -1 && data.envelopeList.envelopeExists(line.envelope)) {
        return data.envelopeList.getEnvelopeById(line.envelope)->getName();
    }
    return tr("None");
}

QVariant XTemplateMultModel::data(const QModelIndex& index, int role) const
{
    // index() also makes indexes for the blank rows, so a valid index may still lie past the last
    // line.
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const XTemplate& line = m_lines.at(index.row());
    const XTemplateField field = columnMap[index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (field) {
        case XTemplateField::None:
            return line.type == XTemplateType::ActMultKid ? tr("E") : tr("T");
        case XTemplateField::Payee:
            return line.payee;
        case XTemplateField::Target:
            return targetName(line);
        case XTemplateField::Payment:
            return shownPayment(line).toString(1);
        case XTemplateField::Deposit:
            return shownDeposit(line).toString(1);
        default:
            return {};
        }
    case Qt::ForegroundRole:
        return QBrush(Qt::black);
    case Qt::TextAlignmentRole:
        switch (field) {
        case XTemplateField::None:
            return int(Qt::AlignCenter);
        case XTemplateField::Payment:
        case XTemplateField::Deposit:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    default:
        return {};
    }
}

QVariant XTemplateMultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // QHeaderView asks for this when a click picks another column: the new sort then starts in the
    // order last used, not always ascending.
    if (role == Qt::InitialSortOrderRole)
        return int(m_sortOrder);
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= Columns)
        return {};
    const bool account = m_type == XTemplateType::ActMult;
    switch (columnMap[section]) {
    case XTemplateField::None:
        return tr("T");
    case XTemplateField::Payee:
        return tr("Description");
    case XTemplateField::Target: {
        const bool transfers =
            account &&
            document()
                .settings
                .getSetting(BrelvoSettingsBin::App, u"AccountSettings.enableMultActXfer"_s, false)
                .toBool();
        return transfers ? tr("Env/Act") : tr("Envelope");
    }
    case XTemplateField::Payment:
        return account ? tr("Payment") : tr("Out");
    case XTemplateField::Deposit:
        return account ? tr("Deposit") : tr("In");
    default:
        return {};
    }
}

Qt::ItemFlags XTemplateMultModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

// The line's type picks the list in which the name is looked up. An unknown name leaves the old
// target, and the false result makes setData announce nothing.
bool XTemplateMultModel::setTarget(XTemplate& line, const QString& name)
{
    const BrelvoData& data = document();
    if (line.type == XTemplateType::ActMultKidXfer) {
        if (!data.accountList.accountExists(name))
            return false;
        line.account = data.accountList.getAccountByName(name)->getId();
        return true;
    }
    if (!data.envelopeList.envelopeExists(name))
        return false;
    line.envelope = data.envelopeList.getEnvelopeByName(name)->getId();
    return true;
}

bool XTemplateMultModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_lines.size())
        return false;
    XTemplate& line = m_lines[index.row()];
    bool changed = false;
    switch (columnMap[index.column()]) {
    case XTemplateField::Payee:
        line.payee = value.toString();
        line.memo = line.payee;
        changed = true;
        break;
    case XTemplateField::Target:
        changed = setTarget(line, value.toString());
        break;
    case XTemplateField::Payment: {
        // Leaving the cell with what it shows is no edit: a deposit line shows "0.00" here,
        // and taking that as a payment of 0 would wipe the line's amount.
        const KvDecimal typed(value.toString());
        // With an amount of 40 this cell shows 0.00; typing 15 makes the amount -15, so the
        // deposit cell falls to zero, while typing -5 makes it 5, a deposit. The second test
        // catches a typed value that gives the amount the line already has, such as -40 here.
        changed = typed != shownPayment(line) && -typed != line.amount;
        if (changed)
            line.amount = -typed;
        break;
    }
    case XTemplateField::Deposit: {
        const KvDecimal typed(value.toString());
        // The mirror case: on an amount of -30 the cell shows 0.00, so leaving it keeps -30, and
        // typing 8 replaces it with 8.
        changed = typed != shownDeposit(line) && typed != line.amount;
        if (changed)
            line.amount = typed;
        break;
    }
    default:
        break;
    }
    // Also sent for an edited description or target, where the sum stays the same.
    if (changed)
        emit updateMultTotal(m_type, getTotal());
    return changed;
}

KvDecimal XTemplateMultModel::getTotal() const
{
    KvDecimal total;
    for (const XTemplate& line : m_lines)
        total += line.amount;
    return total;
}

// Reorders the dialog's list in place. Rows move without any index being updated, so callers wrap
// this in a model reset.
void XTemplateMultModel::sortLines()
{
    XTemplateSortContext context;
    const BrelvoData& data = document();
    data.accountList.getMap(context.accounts);
    data.envelopeList.getMap(context.envelopes);
    XTemplate::sort(m_lines, m_sortField, m_sortOrder, context);
}

void XTemplateMultModel::sort(int column, Qt::SortOrder order)
{
    // The flag drops a call made by a slot that reacts to the reset below, which would otherwise
    // start a second reset inside the first. A column of -1, Qt's value for no sort column, leaves
    // order and settings as they are.
    if (m_sorting || column < 0 || column >= Columns)
        return;
    m_sorting = true;
    // Field and order are set before sortLines(), which reads both.
    m_sortField = columnMap[column];
    m_sortOrder = order;
    beginResetModel();
    sortLines();
    endResetModel();
    BrelvoSettings& settings = document().settings;
    settings.setSetting(BrelvoSettingsBin::App, settingsPrefix() + u"sortField"_s,
                        int(m_sortField));
    settings.setSetting(BrelvoSettingsBin::App, settingsPrefix() + u"sortOrder"_s,
                        int(m_sortOrder));
    m_sorting = false;
}

// For callers that have changed the lines directly, as the view does through getLines(). A reset
// makes the view drop its selection and current cell, so a caller that wants a certain cell
// current must set it afterwards.
void XTemplateMultModel::invalidate(bool reset, bool sort)
{
    if (reset) {
        beginResetModel();
        if (sort)
            sortLines();
        endResetModel();
    }
    emit updateMultTotal(m_type, getTotal());
}
