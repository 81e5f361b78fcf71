#pragma once

#include "kvcompleter.h"
#include "xfilter.h"

#include <QAbstractListModel>
#include <QCollator>
#include <QDate>
#include <QString>

#include <vector>

class QAbstractItemView;
class XCompleterModel;

// One payee offered by the completer: its text and the newest transaction that carries it.
struct XCompleterItem
{
    qint32 xid = -1;
    QString text;
};

// The distinct payees of a completion list, each text (compared exactly) at most once, in
// locale-aware alphabetical order: that of QString::localeAwareCompare for the default locale in
// force when the list was made or last emptied, texts the collation finds equal (such as "K" and
// the Kelvin sign) in the order of their exact comparison. Both lookups are binary searches over
// collation keys made once per item.
class XCompleterItemList final
{
public:
    // Inserts the item at its place unless an item of exactly that text is there; false then.
    bool insert(const XCompleterItem& item);
    // Replaces the list with items of distinct texts, sorted once.
    void assign(std::vector<XCompleterItem> items);
    // The xid of the item whose text equals text exactly; -1 when none does.
    int find(const QString& text) const;
    // Empties the list, which then follows the default locale in force.
    void clear();

    int size() const { return int(m_entries.size()); }
    const XCompleterItem& at(int row) const { return m_entries.at(std::size_t(row)).item; }
    // The completion key of a row's text (KvCompleter::key), made once when it was added.
    const QString& keyAt(int row) const { return m_entries.at(std::size_t(row)).key; }

private:
    struct Entry
    {
        XCompleterItem item;
        QString key;
        QCollatorSortKey order; // the text's collation key
    };
    Entry entry(XCompleterItem item) const;
    // The first row that does not go before the text of that collation key.
    std::size_t lowerBound(const QCollatorSortKey& order, const QString& text) const;

    QCollator m_collator;
    std::vector<Entry> m_entries;
};

// The completer's list model: one row per payee, in the list's locale-aware order, the display
// and edit roles its text, KvCompleter::KeyRole its key; an index's internal id is its item's
// xid.
class XCompleterModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    // The scope of a completion list: the transactions of one account, of one envelope, or (any
    // other value) all transactions.
    enum Mode
    {
        AccountScope = 0,
        EnvelopeScope = 1,
        AllScope = 2,
    };

    explicit XCompleterModel(QObject* parent = nullptr);

    // Refills the list inside a model reset: the payees of the whole transactions (split lines
    // left out) of the scope dated within the window of "XCompleterFilter.autoCompleteDepth"
    // months back from today, each with the id of its newest transaction (the first in the
    // store's date order, descending).
    void load(int mode, int id);
    // The xid of the payee text (exact), -1 when it is not in the list.
    int find(const QString& text) const { return m_items.find(text); }
    const XCompleterItemList& items() const { return m_items; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    XCompleterItemList m_items;
};

// The payee completer: offers the payees of recent earlier transactions of its scope and names
// the chosen one's newest transaction with onSelected. Its list is filled by load() and does not
// follow later changes of the store. Reaches the document through MainWindowBase::mainWindow.
class XCompleter final : public KvCompleter
{
    Q_OBJECT

public:
    using Mode = int;

    explicit XCompleter(QObject* parent = nullptr);
    ~XCompleter() override;

    // Fills the list for the scope (XCompleterModel::Mode) and the account or envelope id.
    void load(Mode mode, int id);
    XCompleterModel* listModel() const { return m_model; }

signals:
    // The user picked the payee of transaction xid: once per choice, by the mouse, Return or
    // Enter, or by moving through the pop-up with the arrow keys and leaving it with Tab.
    void onSelected(int xid);

public slots:
    // QCompleter's own activation.
    void activated(const QString& text);

protected:
    // QCompleter's filter on its pop-up, watching the arrow keys, Escape and Tab.
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    bool m_navigated = false;
    QAbstractItemView* m_popup = nullptr; // the completer's own pop-up
    XCompleterModel* m_model = nullptr;   // owned as a child
};

// The transactions that supply payees: dated on or after the earliest date of the window
// (today less "XCompleterFilter.autoCompleteDepth" months, read when the filter is made, default
// 12), no split lines, and in the scope.
class XCompleterFilter final : public XFilter
{
public:
    XCompleterFilter(int mode, int id);
    bool match(const XData& record) const override;

    QDate earliest() const { return m_earliest; }

private:
    QDate m_earliest;
    int m_mode;
    qint32 m_id;
};
