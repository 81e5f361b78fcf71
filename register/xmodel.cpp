/*
 * Presents the transactions of one account or envelope register as a table. m_xIndex holds the
 * listed transaction ids in sort order, each with a running sum, and cell texts are worked out
 * from the store's records when a view asks. Edits go to the store's item, and the store's signals
 * bring the change back to the rows. While the store runs a batch, the handlers note only that the
 * rows are out of date, and batchEnded() then rebuilds them once, carrying the selection over by
 * transaction id.
 */
#include "xmodel.h"

#include "brelvodata.h"
#include "kvdatetools.h"
#include "mainwindowbase.h"
#include "xitem.h"
#include "xnodeindex.h"
#include "xviewconfig.h"

#include <QColor>
#include <QLocale>
#include <QtDebug>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace {

// The field of each column; entry 13 is reached only by field-to-column lookups.
constexpr std::array<XDataField, 14> ColumnMap = {
    XDataField::Code,           XDataField::Date,    XDataField::Payee,
    XDataField::Memo,           XDataField::Kind,    XDataField::Account,
    XDataField::Envelope,       XDataField::Details, XDataField::AccountStatus,
    XDataField::EnvelopeStatus, XDataField::Payment, XDataField::Deposit,
    XDataField::Balance,        XDataField::Amount,
};

// The position of XDataField::Balance in ColumnMap. data() uses it to colour negative balances, so
// it must move when the map's order does.
constexpr int BalanceColumn = 12;

// Codes 3, 2 and 1 read as "X", "*" and blank; another value is shown as its number, so 0 appears
// as "0" and not as an empty cell.
QString statusText(int status)
{
    switch (status) {
    case 3:
        return QStringLiteral("X");
    case 2:
        return QStringLiteral("*");
    case 1:
        return QString();
    default:
        return QString::number(status);
    }
}

Qt::Alignment alignmentOf(XDataField field)
{
    switch (field) {
    case XDataField::Date:
    case XDataField::Kind:
    case XDataField::AccountStatus:
    case XDataField::EnvelopeStatus:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case XDataField::Payment:
    case XDataField::Deposit:
    case XDataField::Balance:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// The money a cell edit names. Typed text that is not money, or is more than one amount can
// be, names none, so the edit is refused rather than stored as 0.00; an empty cell is 0.00, as
// typed money reads it. A value that is not text (a number, money itself) is left for the
// store to take or refuse.
std::optional<KvDecimal> typedAmount(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<QString>())
        return KvDecimal(value);
    const QString text = value.toString();
    if (text.trimmed().isEmpty())
        return KvDecimal();
    return KvDecimal::fromText(text);
}

// An amount of -12.50 gives a payment of 12.50 and, in depositOf(), 0.00; an amount of 0 gives
// 0.00 on both sides. setData() compares edits with these same values, so display and comparison
// must stay in step.
KvDecimal paymentOf(const XData& r)
{
    return r.amount.count() < 0 ? -r.amount : KvDecimal();
}

KvDecimal depositOf(const XData& r)
{
    return r.amount.count() > 0 ? r.amount : KvDecimal();
}

} // namespace

// MainWindowBase::mainWindow must be set before a model is made. The constructor sets the default
// item and the connections but lists no transactions; invalidate(true) does that.
XModel::XModel(XViewConfig& config, QObject* parent)
    : QAbstractTableModel(parent)
    , m_config(config)
    , m_document(MainWindowBase::mainWindow->data)
{
    m_defaultItem.type = XTemplateType::Simple;
    if (config.getMode() == XViewMode::Account) {
        m_defaultItem.account = config.getId();
        m_defaultItem.envelope = 0;
    } else {
        // The first account of the tree; a document without accounts has none to offer.
        const QList<QString> names = m_document.accountList.getAccounts(false, false);
        // -1 stands for no account, so first() is not asked of an empty list.
        m_defaultItem.account =
            names.isEmpty() ? -1 : m_document.accountList.getAccountByName(names.first())->getId();
        m_defaultItem.envelope = config.getId();
    }
    m_defaultItem.date = QDate::currentDate();

    XManager& store = m_document.xManager;
    connect(&store, &XManager::xItemChanged, this, &XModel::xItemChanged);
    connect(&store, &XManager::xItemDeleted, this, &XModel::xItemDeleted);
    connect(&store, &XManager::xItemCreated, this, &XModel::xItemCreated);
    connect(&m_document.accountList, &AccountList::accountChanged, this, &XModel::accountChanged);
    connect(&m_document.accountList, &AccountList::accountDeleted, this, &XModel::accountDeleted);
    connect(&m_document.envelopeList, &EnvelopeList::envelopeChanged, this,
            &XModel::envelopeChanged);
    connect(&m_document.envelopeList, &EnvelopeList::envelopeDeleted, this,
            &XModel::envelopeDeleted);
    connect(&store, &XManager::batchEnded, this, &XModel::batchEnded);
}

XModel::~XModel() = default;

// Blank rows get valid indexes too, which is why data(), setData() and flags() compare the row
// with m_xIndex.size() besides testing validity.
QModelIndex XModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= Columns)
        return QModelIndex();
    return createIndex(row, column);
}

int XModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_xIndex.size() + BlankRows;
}

int XModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Columns;
}

XDataField XModel::mapColumn(int column)
{
    return column >= 0 && column < int(ColumnMap.size()) ? ColumnMap[std::size_t(column)]
                                                         : XDataField::None;
}

int XModel::mapXDataField(XDataField field)
{
    for (std::size_t c = 0; c < ColumnMap.size(); ++c) {
        if (ColumnMap[c] == field)
            return int(c);
    }
    return 0;
}

int XModel::getXid(int row) const
{
    // -1 covers blank rows and rows out of range alike; the getters below turn it into an empty
    // text before they touch the store.
    return row >= 0 && row < m_xIndex.size() ? m_xIndex[row].xid : -1;
}

QModelIndex XModel::indexFromId(int xid, int column) const
{
    const auto [found, row] = m_xIndex.indexOf(xid);
    return found ? index(row, column) : QModelIndex();
}

QString XModel::accountName(qint32 id) const
{
    // An id of -1 or one no longer in the list gives an empty text, so the lookup below runs only
    // for an account that exists.
    if (id < 0 || !m_document.accountList.accountExists(id))
        return QString();
    return m_document.accountList.getAccountById(id)->getName();
}

QString XModel::envelopeName(qint32 id) const
{
    if (id < 0 || !m_document.envelopeList.envelopeExists(id))
        return QString();
    return m_document.envelopeList.getEnvelopeById(id)->getName();
}

QString XModel::getAccount(int row) const
{
    const int xid = getXid(row);
    if (xid < 0)
        return QString();
    const qint32 id = m_document.xManager.getXData(xid).account;
    // "-" marks a record that names no account, as opposed to the empty text of a blank row or an
    // unknown id.
    return id == -1 ? QStringLiteral("-") : accountName(id);
}

QString XModel::getEnvelope(int row) const
{
    const int xid = getXid(row);
    if (xid < 0)
        return QString();
    const qint32 id = m_document.xManager.getXData(xid).envelope;
    return id == -1 ? QStringLiteral("-") : envelopeName(id);
}

// Gives the index's running sum as it stands, or, when the sum mode is not All, shifts it so that
// the newest row ends on the cleared balance. The index itself keeps the unshifted sums.
KvDecimal XModel::getBalance(int row) const
{
    if (row < 0 || row >= m_xIndex.size())
        return KvDecimal();
    const KvDecimal running = m_xIndex[row].sum;
    if (m_config.getSumMode() == XSumMode::All)
        return running;
    KvDecimal cleared;
    const int id = m_config.getId();
    if (m_config.getMode() == XViewMode::Account) {
        if (m_document.accountList.accountExists(id))
            cleared = m_document.accountList.getAccountById(id)->getRecBalance();
    } else if (m_document.envelopeList.envelopeExists(id)) {
        cleared = m_document.envelopeList.getEnvelopeById(id)->getRecBalance();
    }
    // The newest row shows the cleared balance; older rows show it less what was cleared
    // after them.
    const int newest =
        m_config.getSortInfo().order == Qt::DescendingOrder ? 0 : m_xIndex.size() - 1;
    // With a cleared balance of 100, a newest sum of 70 and an older sum of 50, the newest row
    // shows 70 + 100 - 70 = 100 and the older one 50 + 100 - 70 = 80. The row check at the top
    // guarantees that there is a newest row.
    return running + cleared - m_xIndex[newest].sum;
}

QString XModel::transferText(const XData& record, const XData* counterpart) const
{
    // The sign of this record decides: an amount above 0 comes "from" the counterpart, anything
    // else, 0 included, goes "to" it.
    const QString direction = record.amount.count() > 0 ? tr("from") : tr("to");
    QString name;
    if (counterpart) {
        name = m_config.getMode() == XViewMode::Envelope ? envelopeName(counterpart->envelope)
                                                         : accountName(counterpart->account);
    }
    return tr("Transfer %0 %1").arg(direction, name);
}

QString XModel::getDetails(int row) const
{
    const int xid = getXid(row);
    if (xid < 0)
        return QString();
    const XManager& store = m_document.xManager;
    const XData& r = store.getXData(xid);
    const bool envelopeRegister = m_config.getMode() == XViewMode::Envelope;
    // Turns a stored id into its record, or into nullptr for -1 or an id past the end of the
    // store, so a missing partner leaves the name out of the text and nothing outside the store is
    // read.
    const auto related = [&store](qint32 other) -> const XData* {
        return other >= 0 && other < store.getCount() ? &store.getXData(other) : nullptr;
    };
    switch (r.kind) {
    case XDataType::Free:
        return tr("Unused");
    case XDataType::Xfer: {
        QString text = transferText(r, related(r.partnerXid));
        // The record also names the other side of the register: a transfer that moves money
        // between accounts and envelopes at once.
        if (envelopeRegister ? r.account != -1 : r.envelope != -1)
            text += QStringLiteral("...");
        return text;
    }
    case XDataType::Simple:
        // The register already stands for one side of the record, so the cell names the other: the
        // account in an envelope register, the envelope in an account register.
        return envelopeRegister ? accountName(r.account) : envelopeName(r.envelope);
    case XDataType::ActMultMom:
        return tr("Multiple");
    case XDataType::EnvMultMom:
        return tr("Multiple Transfer");
    case XDataType::ActMultKid: {
        const XData* split = related(r.parentXid);
        return split ? accountName(split->account) : QString();
    }
    case XDataType::ActMultKidXfer:
    case XDataType::EnvMultKidXfer:
        return transferText(r, related(r.parentXid));
    }
    return QString();
}

// row is passed beside the record because Details and Balance are worked out from the index and
// from related records, not from r alone.
QVariant XModel::displayText(const XData& r, int row, int column) const
{
    switch (mapColumn(column)) {
    case XDataField::Code:
        return r.getCode();
    case XDataField::Date:
        return QLocale().toString(r.date.toDate(), KvDateTools::formatShort());
    case XDataField::Payee:
        return r.getPayee();
    case XDataField::Memo:
        return r.getMemo();
    case XDataField::Kind:
        return XItem::kindLetter(r.kind);
    case XDataField::Account:
        return r.account == -1 ? QStringLiteral("-") : accountName(r.account);
    case XDataField::Envelope:
        return r.envelope == -1 ? QStringLiteral("-") : envelopeName(r.envelope);
    case XDataField::Details:
        return getDetails(row);
    case XDataField::AccountStatus:
        return statusText(r.accountStatus);
    case XDataField::EnvelopeStatus:
        return statusText(r.envelopeStatus);
    case XDataField::Payment:
        return paymentOf(r).toString(1);
    case XDataField::Deposit:
        return depositOf(r).toString(1);
    case XDataField::Balance:
        return getBalance(row).toString(1);
    default:
        return QVariant();
    }
}

QVariant XModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_xIndex.size())
        return QVariant();
    const int row = index.row();
    const XData& r = m_document.xManager.getXData(m_xIndex[row].xid);
    switch (role) {
    case Qt::DisplayRole:
        return displayText(r, row, index.column());
    case Qt::EditRole:
        // The editor shows a date in a form that reads back as that date: a two-digit year
        // outside the century around today is written with four digits.
        if (mapColumn(index.column()) == XDataField::Date)
            return KvDateTools::fieldText(r.date);
        return displayText(r, row, index.column());
    case Qt::ToolTipRole:
        if (mapColumn(index.column()) == XDataField::Date)
            return QLocale().toString(r.date.toDate(), QLocale::LongFormat);
        // Reached for columns other than Date: the memo serves as the hint across the row, and a
        // zero first unit means an empty memo, which gives no tooltip.
        if (r.memo[0] != 0)
            return r.getMemo();
        return QVariant();
    case Qt::TextAlignmentRole: {
        const XDataField field = mapColumn(index.column());
        if (field == XDataField::Amount)
            return QVariant();
        return int(alignmentOf(field));
    }
    case Qt::ForegroundRole: {
        // A row dated after today is grey, today's own is not. In the Balance column a negative
        // balance overrides this: magenta for a future date, red otherwise.
        const bool future = r.date > QDate::currentDate();
        if (index.column() == BalanceColumn && getBalance(row).count() < 0)
            return future ? QColor(255, 0, 255) : QColor(255, 0, 0);
        return future ? QColor(153, 153, 153) : QColor(Qt::black);
    }
    default:
        return QVariant();
    }
}

bool XModel::setAccount(XItem& item, const QVariant& value)
{
    const QString name = value.toString();
    if (!m_document.accountList.accountExists(name))
        return false;
    item.setField(XDataField::Account, m_document.accountList.getAccountByName(name)->getId());
    return true;
}

bool XModel::setEnvelope(XItem& item, const QVariant& value)
{
    const QString name = value.toString();
    if (!m_document.envelopeList.envelopeExists(name))
        return false;
    item.setField(XDataField::Envelope, m_document.envelopeList.getEnvelopeByName(name)->getId());
    return true;
}

// Turns an edited cell into a change of the store's item and leaves m_xIndex alone: rows and sums
// follow when the store reports the change to xItemChanged(). For dates and amounts, true is also
// returned when the edit left the shown value as it was.
bool XModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_xIndex.size())
        return false;
    const XDataField field = mapColumn(index.column());
    try {
        // Looked up once by id. From here on the code goes by item, because a stored change can
        // take away the row that index names.
        XItem& item = m_document.xManager.getXItem(m_xIndex[index.row()].xid);
        // The field test of flags() again, since setData() can be called without an editor having
        // been offered.
        if (!item.canSetField(field))
            return false;
        switch (field) {
        case XDataField::Account:
            return setAccount(item, value);
        case XDataField::Envelope:
            return setEnvelope(item, value);
        case XDataField::Details:
            if (m_config.getMode() == XViewMode::Envelope)
                setAccount(item, value);
            else
                setEnvelope(item, value);
            return false;
        case XDataField::Date: {
            // The cell's own text, left as it was, keeps the date whatever it reads as today;
            // a text that reads as no date would leave the transaction without one.
            const QDate shown = item.getXData().date;
            // A QDate is taken as it is; text is read with the shown date at hand, so an untouched
            // cell gives back the same date and ends at the comparison below without a write to
            // the store.
            const QDate date = value.metaType() == QMetaType::fromType<QDate>()
                                   ? value.toDate()
                                   : KvDateTools::fieldDate(value.toString(), shown);
            if (!date.isValid())
                return false;
            if (date != shown)
                item.setField(field, date);
            return true;
        }
        case XDataField::Payment:
        case XDataField::Deposit: {
            const std::optional<KvDecimal> amount = typedAmount(value);
            if (!amount)
                return false;
            // The other side's cell of a row shows 0.00; leaving it as shown must not make
            // the amount 0.
            const XData& r = item.getXData();
            const KvDecimal shown = field == XDataField::Payment ? paymentOf(r) : depositOf(r);
            // For a payment of 12.50 the Deposit cell shows 0.00: closing its editor with 0.00
            // ends here, while 0 typed into the Payment cell differs from 12.50 and is stored.
            if (*amount == shown)
                return true;
            // The store gets the value as it was entered; the parsed amount served only the checks
            // above.
            item.setField(field, value);
            return true;
        }
        default:
            item.setField(field, value);
            return true;
        }
    } catch (const QString& message) {
        // A value the store cannot hold (a date that does not read, an amount beyond the
        // largest) is refused; the cell keeps what it had.
        qWarning().noquote() << "Register edit refused:" << message;
        return false;
    }
}

QVariant XModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A header asks for this role to learn the direction of the first click on a column, so a
    // newly chosen column starts in the order now in force.
    if (role == Qt::InitialSortOrderRole)
        return int(m_config.getSortInfo().order);
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    const bool envelopeRegister = m_config.getMode() == XViewMode::Envelope;
    switch (mapColumn(section)) {
    case XDataField::Code:
        return tr("Code");
    case XDataField::Date:
        return tr("Date");
    case XDataField::Payee:
        return envelopeRegister ? tr("Payable To/Description") : tr("Payable To");
    case XDataField::Memo:
        return tr("Memo");
    case XDataField::Kind:
        return tr("T");
    case XDataField::Account:
        return tr("Account");
    case XDataField::Envelope:
        return tr("Envelope");
    case XDataField::Details:
        return envelopeRegister ? tr("Account/Transfer") : tr("Envelope/Transfer");
    case XDataField::AccountStatus:
    case XDataField::EnvelopeStatus:
        return tr("X");
    case XDataField::Payment:
        return tr("Payment");
    case XDataField::Deposit:
        return tr("Deposit");
    case XDataField::Balance:
        return m_config.getSumMode() == XSumMode::All ? tr("Balance") : tr("Cleared");
    case XDataField::Amount:
        return QStringLiteral("Amount");
    default:
        return QVariant();
    }
}

Qt::ItemFlags XModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Blank rows are enabled but can be neither selected nor edited.
    if (index.row() >= m_xIndex.size())
        return Qt::ItemIsEnabled;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Within a batch of the store a row stays until the batch ends, also when its transaction
    // was deleted meanwhile; such a row has nothing to edit.
    const int xid = m_xIndex[index.row()].xid;
    if (m_document.xManager.getXData(xid).kind == XDataType::Free)
        return result;
    // Read from the settings at the time of the call, so switching the lock takes effect without a
    // model reset.
    const bool locked =
        m_document.settings
            .getSetting(BrelvoSettingsBin::App, QStringLiteral("XModel.locked"), false)
            .toBool();
    if (!locked && m_document.xManager.getXItem(xid).canSetField(mapColumn(index.column())))
        result |= Qt::ItemIsEditable;
    return result;
}

// This runs for single row insertions as well as for full sorts, so the name maps stay empty
// unless the order compares names.
XSortContext XModel::sortContext() const
{
    XSortContext context;
    context.mode = qint32(m_config.getMode());
    // Only the account, envelope and details orders compare names.
    const XDataField field = m_config.getSortInfo().field;
    if (field == XDataField::Account || field == XDataField::Envelope ||
        field == XDataField::Details) {
        m_document.accountList.getMap(context.accounts);
        m_document.envelopeList.getMap(context.envelopes);
    }
    return context;
}

void XModel::sort(int column, Qt::SortOrder order)
{
    // The resort signal below may lead a listener to call sort() again; m_sorting makes that inner
    // call return at once and so breaks the loop.
    if (m_sorting)
        return;
    m_sorting = true;
    const XDataField field = mapColumn(column);
    // Kind and Balance are refused as sort columns, and the configuration then keeps its previous
    // order. A running balance is itself a result of the row order.
    if (field != XDataField::Kind && field != XDataField::Balance) {
        emit beforeSort();
        m_config.setSortInfo(XSortInfo{field, order});
        // The sum mode goes along because the running sums depend on the order of the rows and
        // have to be made anew with it.
        m_document.xManager.resortXIndex(m_xIndex, m_config.getSumMode(), m_config.getSortInfo(),
                                         sortContext());
        // The reorder is announced as changed data, not as moved rows, so persistent indexes keep
        // their row numbers; beforeSort and afterSort bracket it for listeners that must carry a
        // transaction across.
        invalidate(false);
        emit afterSort();
    }
    const XSortInfo& info = m_config.getSortInfo();
    // Sent for a refused column too, with the order still in force, so a header that has already
    // moved its arrow can put it back.
    emit resort(mapXDataField(info.field), info.order);
    m_sorting = false;
}

// With rebuild, the list is made anew inside a model reset, which discards the selection and
// persistent indexes. Without it the rows stay and the listed cells are reported as changed; an
// empty list has no last row to name and sends nothing.
void XModel::invalidate(bool rebuild)
{
    if (rebuild) {
        beginResetModel();
        rebuildIndex();
        endResetModel();
        return;
    }
    if (!m_xIndex.empty())
        emit dataChanged(index(0, 0), index(m_xIndex.size() - 1, Columns - 1));
}

// Fills m_xIndex with the matching transactions, sorted and summed, by one of two routes. It sends
// no model signals, so the caller has to wrap it in a reset or a layout change.
void XModel::build()
{
    m_config.prepare();
    XManager& store = m_document.xManager;
    const bool accounts = m_config.getMode() == XViewMode::Account;
    const std::vector<int> nodes = m_config.memberNodes();
    XNodeIndex& nodeIndex = XNodeIndex::of(m_document);
    // A register of a few nodes reads only their records; a large one reads the whole store
    // in order, which costs less than gathering a good part of it.
    const std::size_t entries = nodeIndex.entries(accounts, nodes);
    // The limit is an eighth of the store: with 100,000 records, 12,500 entries take the full pass
    // and 12,499 the gathered one. An empty store takes the full pass, as 0 >= 0.
    if (entries * 8 >= std::size_t(store.getCount())) {
        store.refreshXIndex(m_xIndex, m_config.getSumMode(), m_config, m_config.getSortInfo(),
                            sortContext(), entries);
        return;
    }
    std::vector<qint32> xids;
    nodeIndex.gather(accounts, nodes, xids);
    std::vector<XIndexItem>& items = m_xIndex.items();
    items.clear();
    for (const qint32 xid : xids) {
        const XData& record = store.getXData(xid);
        // The same test as accepts(), so a rebuild and single updates list the same transactions.
        // The zero sum is a placeholder until resortXIndex() below orders the items.
        if (!record.deleting && m_config.match(record))
            items.push_back(XIndexItem{xid, KvDecimal()});
    }
    store.resortXIndex(m_xIndex, m_config.getSumMode(), m_config.getSortInfo(), sortContext());
}

void XModel::rebuildIndex()
{
    build();
    // The index grew by doubling; a register of a million rows keeps what it uses.
    std::vector<XIndexItem>& items = m_xIndex.items();
    // With 1,000 rows a capacity above 1,125 is trimmed, while 1,100 is kept: so small a surplus
    // is not worth copying the list.
    if (items.capacity() > items.size() + items.size() / 8)
        items.shrink_to_fit();
    // The new index already reflects the batch so far, so a rebuild in the middle of a batch also
    // settles what was noted; a later change sets m_behind again.
    m_behind = false;
    m_goneXids.clear();
}

// Rebuilds after a batch without a model reset, so that the selection survives: persistent indexes
// are turned into transaction ids, the index is remade, and the ids are looked up to find their
// new rows. The ids must be taken before rebuildIndex(), which replaces the rows and empties
// m_goneXids.
void XModel::catchUp()
{
    // Only the rows change. With this hint the column header leaves its sections alone, and
    // the selection follows its rows instead of asking every selected cell's flags of rows
    // whose transactions may be gone.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Asked for after the signal above, because selection models and views may create persistent
    // indexes in answer to it.
    const QModelIndexList kept = persistentIndexList();
    const int oldListed = m_xIndex.size();
    std::vector<qint32> keptXids;
    keptXids.reserve(std::size_t(kept.size()));
    for (const QModelIndex& index : kept)
        keptXids.push_back(index.row() < oldListed ? m_xIndex[index.row()].xid : -1);
    std::sort(m_goneXids.begin(), m_goneXids.end());
    // An id deleted in the batch is not followed even if the new index lists it again, so a
    // selection cannot pass to another transaction that took over the id.
    const auto gone = [this](qint32 xid) {
        return std::binary_search(m_goneXids.begin(), m_goneXids.end(), xid);
    };
    std::vector<std::pair<qint32, int>> rows; // (xid, its new row), by xid
    for (const qint32 xid : keptXids) {
        if (xid >= 0 && !gone(xid))
            rows.emplace_back(xid, -1);
    }
    std::sort(rows.begin(), rows.end());
    // Several selected cells of one row bring the same id; one entry for it is enough and keeps
    // the lookups below unambiguous.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

    rebuildIndex();

    // One pass over the new rows finds every kept transaction.
    if (!rows.empty()) {
        for (int row = 0; row < m_xIndex.size(); ++row) {
            const qint32 xid = m_xIndex[row].xid;
            // -1 is the smallest second value in the vector, so the search lands on the id's entry
            // whether or not its row is filled in. Writing the row keeps the vector sorted, since
            // the ids are distinct.
            const auto it = std::lower_bound(rows.begin(), rows.end(), std::pair{xid, -1});
            if (it != rows.end() && it->first == xid)
                it->second = row;
        }
    }
    QModelIndexList moved;
    moved.reserve(kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const QModelIndex& old = kept[i];
        int row = -1;
        // If 10 rows were listed and 8 are now, old row 10, the first blank one, becomes 8 + 10 -
        // 10 = 8, again the first blank one.
        if (old.row() >= oldListed) {
            // The blank rows follow the listed ones.
            row = m_xIndex.size() + old.row() - oldListed;
        } else {
            const qint32 xid = keptXids[std::size_t(i)];
            const auto it = std::lower_bound(rows.begin(), rows.end(), std::pair{xid, -1});
            if (it != rows.end() && it->first == xid)
                row = it->second;
        }
        // A transaction that was deleted or no longer matches still has row -1 and gets an invalid
        // index, which drops it from the selection.
        moved.append(row >= 0 ? index(row, old.column()) : QModelIndex());
    }
    // Must come before layoutChanged, at which views and selection models read the moved indexes.
    changePersistentIndexList(kept, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool XModel::accepts(const XData& record) const
{
    return !record.deleting && m_config.match(record);
}

void XModel::insertRow(int xid)
{
    const XSortInfo& info = m_config.getSortInfo();
    XManager& store = m_document.xManager;
    // The place is found first because beginInsertRows() needs it while the index is still
    // unchanged. The final repaint covers the whole list, as the new amount alters the sums of
    // other rows.
    const int row = store.placeInXIndex(m_xIndex, xid, info, sortContext());
    beginInsertRows(QModelIndex(), row, row);
    store.insertXIndex(m_xIndex, row, xid, m_config.getSumMode(), info);
    endInsertRows();
    invalidate(false);
}

// summed is the record as the sums counted it: the current one for a deletion, the earlier state
// for a change that takes it out of the register. After a change from 10 to 25, the new state
// would take out 25 where 10 had been added.
void XModel::removeListedRow(int row, const XData& summed)
{
    beginRemoveRows(QModelIndex(), row, row);
    m_document.xManager.removeXIndex(m_xIndex, row, summed, m_config.getSumMode(),
                                     m_config.getSortInfo());
    endRemoveRows();
    invalidate(false);
}

void XModel::xItemCreated(XItem& item)
{
    const XData& record = item.getXData();
    if (!accepts(record))
        return;
    if (m_document.xManager.batching()) {
        m_behind = true;
        return;
    }
    // A rebuild may have listed the transaction already; a second insertion would count its amount
    // twice.
    if (!m_xIndex.indexOf(record.xid).first)
        insertRow(record.xid);
}

void XModel::xItemDeleted(XItem& item)
{
    // While an account is being deleted the rows stay as they are; accountDeleted() then rebuilds
    // the list once, in place of many single removals.
    if (m_document.xManager.deletingAccount)
        return;
    const XData& record = item.getXData();
    if (m_document.xManager.batching()) {
        // The record is flagged deleting already; the configuration says whether it is listed.
        m_behind = m_behind || m_config.match(record);
        // Kept for catchUp(), which must not follow this id to a new row.
        m_goneXids.push_back(record.xid);
        return;
    }
    const auto [listed, row] = m_xIndex.indexOf(record.xid);
    if (listed)
        removeListedRow(row, record);
}

// Weighs two states: isIn says whether the record belongs in the list now, listed whether it has a
// row. Both together keep the row, isIn alone inserts one, listed alone removes it, and neither
// leaves the list as it is.
void XModel::xItemChanged(XItem& item, const XData& before)
{
    // The list is rebuilt by envelopeDeleted() once the envelope is gone, so the single changes on
    // the way there are passed over.
    if (m_document.xManager.deletingEnvelope)
        return;
    const XData& record = item.getXData();
    const bool isIn = accepts(record);
    if (m_document.xManager.batching()) {
        // before matters for a record that has left the register: it no longer matches, yet its
        // row has to go.
        m_behind = m_behind || isIn || m_config.match(before);
        return;
    }
    const auto [listed, row] = m_xIndex.indexOf(record.xid);
    if (isIn && listed) {
        // Kept (or listed already): the sums after it follow the change of its contribution.
        m_document.xManager.shiftXIndex(m_xIndex, row, before, record, m_config.getSumMode(),
                                        m_config.getSortInfo());
        invalidate(false);
    } else if (isIn) {
        insertRow(record.xid);
    } else if (listed) {
        removeListedRow(row, before);
    }
}

void XModel::accountChanged(qint32, AccountChange change)
{
    // The id is not checked, since transfers and splits can show the name of another account in
    // this register. Names are looked up at display time, so a repaint is enough.
    if (change == AccountChange::Name && !m_xIndex.empty())
        invalidate(false);
}

void XModel::accountDeleted(qint32)
{
    // Catches up on the deletions that xItemDeleted() passed over while deletingAccount was set.
    invalidate(true);
}

void XModel::envelopeChanged(qint32, EnvelopeChange change)
{
    // Changed children can alter which envelopes the register covers, and with them its rows; a
    // new name alters only texts.
    if (change == EnvelopeChange::Children)
        invalidate(true);
    else if (change == EnvelopeChange::Name && !m_xIndex.empty())
        invalidate(false);
}

void XModel::envelopeDeleted(qint32, qint32)
{
    // Brings in the changes that xItemChanged() passed over while deletingEnvelope was set, such
    // as transactions handed to the heir.
    invalidate(true);
}

void XModel::batchEnded()
{
    // A batch that touched nothing of this register causes no rebuild; the gone ids are cleared
    // even so, or they would count against rows in the next batch.
    if (m_behind)
        catchUp();
    m_goneXids.clear();
}
