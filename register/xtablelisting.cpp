/*
 * Turns the current view of a register into text for three outputs: the printed form, the
 * clipboard and the CSV file. Each has its own column list, and the cells are the model's display
 * texts, so they read as on the screen; the exception is the combined CSV amount, which comes from
 * the record. The clipboard columns are fixed at construction and the CSV columns at first use,
 * while the rows are read at each call. A listing holds references, so it must not outlive its
 * table or model.
 */
#include "xtablelisting.h"

#include "brelvodata.h"
#include "mainwindowbase.h"
#include "xmodel.h"
#include "xtableview.h"
#include "xviewconfig.h"

using namespace Qt::StringLiterals;

namespace {

// The table has payment and deposit columns but none for the signed amount. This number marks that
// extra column in the CSV list, and csvFields tests for it.
const int AmountColumn = XModel::mapXDataField(XDataField::Amount);

bool exportFlag(const QString& key, bool fallback)
{
    return MainWindowBase::mainWindow->data.settings
        .getSetting(BrelvoSettingsBin::App, key, fallback)
        .toBool();
}

} // namespace

XTableListing::XTableListing(const XTableView& table, const QList<XDataField>& printFields)
    : m_table(table)
    , m_model(*table.xModel())
    , m_printFields(printFields)
{
    // Taken once: a column shown or hidden later does not change this listing's clipboard columns.
    for (int c = 0; c < XModel::Columns; ++c) {
        if (table.isDisplayed(c))
            m_shown.append(c);
    }
}

QList<XDataField> XTableListing::displayedFields(const XTableView& table)
{
    QList<XDataField> fields;
    for (int c = 0; c < XModel::Columns; ++c) {
        if (table.isDisplayed(c))
            fields.append(XModel::mapColumn(c));
    }
    return fields;
}

QString XTableListing::title() const
{
    const XViewConfig& config = m_model.getConfig();
    const BrelvoData& data = MainWindowBase::mainWindow->data;
    // An account or envelope that is no longer in its list gives an empty title instead of a
    // lookup.
    if (config.getMode() == XViewMode::Account)
        return data.accountList.accountExists(config.getId())
                   ? data.accountList.getAccountById(config.getId())->getName()
                   : QString();
    return data.envelopeList.envelopeExists(config.getId())
               ? data.envelopeList.getEnvelopeById(config.getId())->getName()
               : QString();
}

QList<int> XTableListing::columnWeights() const
{
    QList<int> weights;
    for (const XDataField field : m_printFields)
        weights.append(int(m_table.weightOf(XModel::mapXDataField(field))));
    return weights;
}

ReportCell XTableListing::headerCell(int column) const
{
    const bool envelopeRegister = m_model.getConfig().getMode() == XViewMode::Envelope;
    // value() answers a position past the end with a default field instead of failing, here and in
    // pageCell.
    switch (m_printFields.value(column)) {
    case XDataField::Account:
        return {tr("Account"), 4};
    case XDataField::Envelope:
        return {tr("Envelope"), 4};
    case XDataField::Date:
        return {tr("Date"), 4};
    case XDataField::AccountStatus:
    case XDataField::EnvelopeStatus:
        return {tr("X"), 4};
    case XDataField::Payment:
        return {tr("Payment"), 4};
    case XDataField::Deposit:
        return {tr("Deposit"), 4};
    case XDataField::Code:
        return {tr("Code"), 4};
    case XDataField::Memo:
        return {tr("Memo"), 4};
    case XDataField::Payee:
        return {envelopeRegister ? tr("Payable To/Description") : tr("Payable To"), 4};
    case XDataField::Balance:
        // The heading follows the sum mode, by the same rule as the caption of the page's balance
        // line.
        return {m_model.getConfig().getSumMode() == XSumMode::All ? tr("Balance") : tr("Cleared"),
                4};
    case XDataField::Details:
        return {tr("Details"), 4};
    default:
        return {QString(), 4};
    }
}

ReportCell XTableListing::pageCell(int row, int column) const
{
    const XDataField field = m_printFields.value(column);
    int flags = 0;
    switch (field) {
    case XDataField::Account:
    case XDataField::Envelope:
    case XDataField::Code:
    case XDataField::Memo:
    case XDataField::Payee:
    case XDataField::Details:
        flags = 0x201;
        break;
    case XDataField::Date:
        flags = 0x204;
        break;
    case XDataField::AccountStatus:
    case XDataField::EnvelopeStatus:
        flags = 4;
        break;
    case XDataField::Payment:
    case XDataField::Deposit:
    case XDataField::Balance:
        flags = 2;
        break;
    // Fields not named above, such as Kind, keep flags 0 but still print their text.
    default:
        break;
    }
    return {text(row, XModel::mapXDataField(field)), flags};
}

QString XTableListing::text(int row, int column) const
{
    return m_model.data(m_model.index(row, column), Qt::DisplayRole).toString();
}

int XTableListing::rowCount() const
{
    return m_model.listedCount();
}

QStringList XTableListing::titles() const
{
    QStringList result;
    for (const int c : m_shown)
        result.append(m_model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    return result;
}

QStringList XTableListing::fields(int row) const
{
    QStringList result;
    for (const int c : m_shown)
        result.append(text(row, c));
    return result;
}

bool XTableListing::holdsMoneyOrDate(int modelColumn)
{
    switch (XModel::mapColumn(modelColumn)) {
    case XDataField::Date:
    case XDataField::Amount:
    case XDataField::Payment:
    case XDataField::Deposit:
    case XDataField::Balance:
        return true;
    default:
        return false;
    }
}

// The argument is a position among the shown columns, not a model column. With an account
// register's default columns 0, 1, 2, 7, 8, 10, 11 and 12, position 5 is model column 10, the
// payment, and the answer is true.
bool XTableListing::isMoneyOrDateColumn(int column) const
{
    return column >= 0 && column < m_shown.size() && holdsMoneyOrDate(m_shown.at(column));
}

bool XTableListing::isCsvMoneyOrDateColumn(int column) const
{
    const QList<int>& columns = csvColumns();
    return column >= 0 && column < columns.size() && holdsMoneyOrDate(columns.at(column));
}

// The order is fixed here and does not follow the table. An account register with default columns
// and settings gives code, date, payee, details, account status and Amount. Keeping the result
// makes titles, fields and the money test agree even if a setting changes in between.
const QList<int>& XTableListing::csvColumns() const
{
    if (m_csvColumns)
        return *m_csvColumns;
    QList<int> columns;
    const auto shown = [this](XDataField field) {
        return m_table.isDisplayed(XModel::mapXDataField(field));
    };
    for (const XDataField field :
         {XDataField::Code, XDataField::Date, XDataField::Payee, XDataField::Memo, XDataField::Kind,
          XDataField::Account, XDataField::Envelope, XDataField::Details, XDataField::AccountStatus,
          XDataField::EnvelopeStatus}) {
        if (shown(field))
            columns.append(XModel::mapXDataField(field));
    }
    if (exportFlag(u"Export.CombineAmounts"_s, true)) {
        // Added without asking whether payment or deposit is shown; the separate columns below do
        // ask.
        columns.append(AmountColumn);
    } else {
        for (const XDataField field : {XDataField::Payment, XDataField::Deposit}) {
            if (shown(field))
                columns.append(XModel::mapXDataField(field));
        }
    }
    if (exportFlag(u"Export.RunningTotal"_s, false) && shown(XDataField::Balance))
        columns.append(XModel::mapXDataField(XDataField::Balance));
    m_csvColumns = columns;
    return *m_csvColumns;
}

QStringList XTableListing::csvTitles() const
{
    QStringList result;
    for (const int c : csvColumns())
        result.append(m_model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    return result;
}

QStringList XTableListing::csvFields(int row) const
{
    QStringList result;
    for (const int c : csvColumns()) {
        // The signed amount has no cell in the table, so it is read from the stored record. The
        // row must be a listed one, because its id goes to getXData unchecked.
        if (c == AmountColumn) {
            const XData& record =
                MainWindowBase::mainWindow->data.xManager.getXData(m_model.getXid(row));
            result.append(record.amount.toString(1));
        } else {
            result.append(text(row, c));
        }
    }
    return result;
}
