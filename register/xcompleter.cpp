#include "xcompleter.h"

#include "brelvodata.h"
#include "mainwindowbase.h"
#include "xindex.h"

#include "xsort.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>

#include <algorithm>

namespace {

// Records asked for ahead of the one being read.
constexpr int Ahead = 16;

// The record's payee as far as its first zero unit, in place.
QStringView payeeOf(const XData& record)
{
    int length = 0;
    while (length < XData::TextSize && record.payee[length] != 0)
        ++length;
    return QStringView(record.payee, length);
}

// The list's order: by collation key, then exactly.
int compareEntries(const QCollatorSortKey& aOrder, const QString& a, const QCollatorSortKey& bOrder,
                   const QString& b)
{
    const int byCollation = aOrder.compare(bOrder);
    return byCollation != 0 ? byCollation : QString::compare(a, b, Qt::CaseSensitive);
}

} // namespace

// --- XCompleterItemList ------------------------------------------------------------------

XCompleterItemList::Entry XCompleterItemList::entry(XCompleterItem item) const
{
    // Collation keys compare as the collator does, at the cost of one comparison of bytes,
    // where the collator would weigh both texts letter by letter at every comparison.
    QString key = KvCompleter::key(item.text);
    QCollatorSortKey order = m_collator.sortKey(item.text);
    return Entry{std::move(item), std::move(key), std::move(order)};
}

std::size_t XCompleterItemList::lowerBound(const QCollatorSortKey& order, const QString& text) const
{
    const auto before = [&text](const Entry& entry, const QCollatorSortKey& at) {
        return compareEntries(entry.order, entry.item.text, at, text) < 0;
    };
    return std::size_t(std::lower_bound(m_entries.begin(), m_entries.end(), order, before) -
                       m_entries.begin());
}

bool XCompleterItemList::insert(const XCompleterItem& item)
{
    Entry added = entry(item);
    const std::size_t at = lowerBound(added.order, item.text);
    if (at < m_entries.size() && m_entries[at].item.text == item.text)
        return false;
    m_entries.insert(m_entries.begin() + std::ptrdiff_t(at), std::move(added));
    return true;
}

void XCompleterItemList::assign(std::vector<XCompleterItem> items)
{
    clear();
    m_entries.reserve(items.size());
    for (XCompleterItem& item : items)
        m_entries.push_back(entry(std::move(item)));
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        return compareEntries(a.order, a.item.text, b.order, b.item.text) < 0;
    });
}

int XCompleterItemList::find(const QString& text) const
{
    const std::size_t at = lowerBound(m_collator.sortKey(text), text);
    return at < m_entries.size() && m_entries[at].item.text == text ? m_entries[at].item.xid : -1;
}

void XCompleterItemList::clear()
{
    m_entries.clear();
    m_collator = QCollator();
}

// --- XCompleterFilter --------------------------------------------------------------------

XCompleterFilter::XCompleterFilter(int mode, int id)
    : m_mode(mode)
    , m_id(id)
{
    const int depth = MainWindowBase::mainWindow->data.settings
                          .getSetting(BrelvoSettingsBin::App,
                                      QStringLiteral("XCompleterFilter.autoCompleteDepth"), 12)
                          .toInt();
    m_earliest = QDate::currentDate().addMonths(-depth);
}

bool XCompleterFilter::match(const XData& record) const
{
    if (record.kind == XDataType::Free || record.date < m_earliest)
        return false;
    if (record.kind == XDataType::ActMultKid || record.kind == XDataType::ActMultKidXfer ||
        record.kind == XDataType::EnvMultKidXfer)
        return false;
    switch (m_mode) {
    case XCompleterModel::AccountScope:
        return record.account == m_id;
    case XCompleterModel::EnvelopeScope:
        return record.envelope == m_id;
    default:
        return true;
    }
}

// --- XCompleterModel ---------------------------------------------------------------------

XCompleterModel::XCompleterModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void XCompleterModel::load(int mode, int id)
{
    beginResetModel();
    m_items.clear();
    const XManager& store = MainWindowBase::mainWindow->data.xManager;
    const XCompleterFilter filter(mode, id);
    // One pass over the store keeps, for each payee, the transaction that the store's date
    // order puts first when newest first: the one a walk of the window sorted by date,
    // descending, would meet first. Each record is read once, in store order; texts are
    // compared in place in the records, which stay put while the list is made.
    struct Newest
    {
        qint32 xid;
        qint64 day;
    };
    QHash<QStringView, Newest> newest;
    const int count = store.getCount();
    for (int xid = 0; xid < count; ++xid) {
        if (xid + Ahead < count) {
            // The fields the filter reads can straddle two cache lines: ask for both.
            const char* ahead = reinterpret_cast<const char*>(&store.getXData(xid + Ahead));
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + offsetof(XData, code) - 1);
        }
        const XData& record = store.getXData(xid);
        if (record.deleting || !filter.match(record))
            continue;
        const QStringView payee = payeeOf(record);
        const qint64 day = record.date.toJulianDay();
        const auto found = newest.find(payee);
        if (found == newest.end()) {
            newest.insert(payee, Newest{xid, day});
        } else if (day > found->day ||
                   (day == found->day &&
                    XSort::sortDate::compare(record, store.getXData(found->xid)) > 0)) {
            *found = Newest{xid, day};
        }
    }
    // The texts are distinct already: sorted once, not placed one by one.
    std::vector<XCompleterItem> items;
    items.reserve(std::size_t(newest.size()));
    for (auto it = newest.cbegin(); it != newest.cend(); ++it)
        items.push_back(XCompleterItem{it.value().xid, it.key().toString()});
    m_items.assign(std::move(items));
    endResetModel();
}

QModelIndex XCompleterModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || row >= m_items.size())
        return QModelIndex();
    return createIndex(row, column, quintptr(quint32(m_items.at(row).xid)));
}

int XCompleterModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

QVariant XCompleterModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_items.at(index.row()).text;
    if (role == KvCompleter::KeyRole)
        return m_items.keyAt(index.row());
    return QVariant();
}

// --- XCompleter --------------------------------------------------------------------------

XCompleter::XCompleter(QObject* parent)
    : KvCompleter(parent)
    , m_model(new XCompleterModel(this))
{
    setModel(m_model);
    // The rows stand in locale-aware order, which the keys do not follow (accents and letter
    // case weigh less in it than the letters themselves): the completer searches them row by
    // row, so the first match it offers is the first in the pop-up.
    setSortedByKey(false);
    m_popup = popup();
    connect(this, qOverload<const QString&>(&QCompleter::activated), this, &XCompleter::activated);
}

XCompleter::~XCompleter() = default;

void XCompleter::load(Mode mode, int id)
{
    m_model->load(mode, id);
}

void XCompleter::activated(const QString& text)
{
    m_navigated = false;
    const int xid = m_model->find(text);
    if (xid != -1)
        emit onSelected(xid);
}

bool XCompleter::eventFilter(QObject* object, QEvent* event)
{
    const bool result = KvCompleter::eventFilter(object, event);
    if (object != m_popup || event->type() != QEvent::KeyPress)
        return result;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Escape:
        m_navigated = false;
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        m_navigated = true;
        break;
    case Qt::Key_Tab: {
        const QModelIndex current = m_popup->currentIndex();
        if (current.isValid() && m_navigated) {
            const QString text = current.data(Qt::DisplayRole).toString();
            m_navigated = false;
            const int xid = m_model->find(text);
            if (xid != -1)
                emit onSelected(xid);
        }
        break;
    }
    default:
        break;
    }
    return result;
}
