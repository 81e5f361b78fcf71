#pragma once

#include "account.h"
#include "envelope.h"
#include "kvdecimal.h"
#include "xdata.h"
#include "xindex.h"
#include "xtemplate.h"

#include <QAbstractTableModel>
#include <QVariant>

#include <vector>

class BrelvoData;
class XItem;
class XViewConfig;

// The rows of one register: the transactions its XViewConfig accepts, in the configured order,
// with running balances, followed by BlankRows empty rows (enabled, neither selectable nor
// editable). Each row is named by its transaction's xid in the index; cells are read from the
// store at every request, nothing is cached. The model follows the store and both trees:
// - a created transaction adds the row of each record announced, one row per xItemCreated;
// - a deleted one removes each announced record's row;
// - a change that keeps a record listed shifts the running sums after its row by the change of
//   its contribution and repaints; the rows are not sorted again until the next rebuild or sort;
// - a change that lets a record in or out inserts or removes that record's row alone;
// - the envelope tree's changes of shape, and the deletion of any account or envelope, rebuild.
// While the store deletes an account's transactions, or moves a deleted envelope's to its heir,
// the record signals are ignored; the tree's deletion signal that follows rebuilds.
// Inside a batch of the store (XBatchScope, an import) a record signal that concerns the
// register only marks it as behind: until the batch ends the rows stay as last announced, and
// XManager::batchEnded brings them up to date at once: rebuilt, sorted and summed afresh, and
// announced as a new layout of the rows, the persistent indexes (current cell, selection)
// following their transactions; those on a transaction that left the register or was deleted
// become invalid, and those on blank rows stay on the same blank row.
//
// Rows change only by what the model announces, so views keep their selection and scroll
// position. Reaches the document through MainWindowBase::mainWindow. GUI thread only.
class XModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int BlankRows = 100;
    static constexpr int Columns = 13;

    // Builds the default transaction and connects the store's and trees' signals; the index
    // stays empty until the first invalidate(true).
    explicit XModel(XViewConfig& config, QObject* parent = nullptr);
    ~XModel() override;

    // An index for rows 0 to rowCount() - 1 and columns 0 to 12; an invalid one otherwise.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    // Listed transactions plus BlankRows.
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // In-place edit of a listed cell (edit role only). Account and envelope names must exist;
    // a date must read as one, and the text the cell was shown in keeps its date; a payment or
    // deposit must read as money (an empty text is 0.00), and one equal to what the cell shows
    // changes nothing; everything else goes to XItem::setField. False when the edit was
    // refused; the store's refusal of a value is logged, never thrown out of the view.
    // The edit role of a date cell is KvDateTools::fieldText of the date; every other edit
    // text is the display text.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Sorts by the column's field (the kind letter and balance columns keep the order), then
    // emits resort with the column and order really in force.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The row of a listed transaction in that column, or an invalid index.
    QModelIndex indexFromId(int xid, int column) const;
    // The field of a column (0 to 13); None outside.
    static XDataField mapColumn(int column);
    // The first column (of the 14 entries) holding the field; 0 when none does.
    static int mapXDataField(XDataField field);

    // With rebuild, the rows are built again from the configuration inside a model reset;
    // without, every listed cell is announced as changed.
    void invalidate(bool rebuild);

    // The number of listed transactions.
    int listedCount() const { return m_xIndex.size(); }
    // The xid of a listed row; -1 for any other row.
    int getXid(int row) const;
    const XIndex& getXIndex() const { return m_xIndex; }
    XViewConfig& getConfig() const { return m_config; }
    // The register's default transaction, from which new transactions start.
    const XTemplate& getDefaultItem() const { return m_defaultItem; }

    // The texts of a listed row's account, envelope and details columns, and its balance (the
    // running sum, or in a cleared sum mode the cleared balance reached at that row).
    QString getAccount(int row) const;
    QString getEnvelope(int row) const;
    KvDecimal getBalance(int row) const;
    QString getDetails(int row) const;
    // Set the record's account or envelope by name; false when no node has that name.
    bool setAccount(XItem& item, const QVariant& value);
    bool setEnvelope(XItem& item, const QVariant& value);

signals:
    // The sort in force after a sort request, for the header's indicator.
    void resort(int column, Qt::SortOrder order);
    // Around a sort that reorders the rows, so the view can keep its selection.
    void beforeSort();
    void afterSort();

public slots:
    void xItemChanged(XItem& item, const XData& before);
    void xItemDeleted(XItem& item);
    void xItemCreated(XItem& item);
    void accountChanged(qint32 id, AccountChange change);
    void accountDeleted(qint32 id);
    void envelopeChanged(qint32 id, EnvelopeChange change);
    void envelopeDeleted(qint32 id, qint32 heirId);
    void batchEnded();

private:
    XSortContext sortContext() const;
    // Fills the index from the configuration: the same rows, order and sums as
    // XManager::refreshXIndex over the whole store gives.
    void build();
    // build(), the index's spare room given back; the register is up to date afterwards.
    void rebuildIndex();
    // Rebuilds as one layout change that keeps the persistent indexes on their transactions.
    void catchUp();
    // Whether the record belongs to the register now (records being deleted never do).
    bool accepts(const XData& record) const;
    // Adds the record's own row at its place and announces it.
    void insertRow(int xid);
    // Removes a listed row, whose record was summed as summed, and announces it.
    void removeListedRow(int row, const XData& summed);
    QString accountName(qint32 id) const;
    QString envelopeName(qint32 id) const;
    QVariant displayText(const XData& record, int row, int column) const;
    QString transferText(const XData& record, const XData* counterpart) const;

    XTemplate m_defaultItem;
    bool m_sorting = false;
    XViewConfig& m_config;
    BrelvoData& m_document;
    XIndex m_xIndex;
    // A change inside the running batch of the store concerned the rows.
    bool m_behind = false;
    // The xids deleted during the running batch: one may come back as another transaction
    // before the batch ends, and a row kept on it must not follow that one.
    std::vector<qint32> m_goneXids;
};
