#pragma once

#include "xdata.h"

#include <QObject>

#include <vector>

class BrelvoData;
class XItem;

// The records of each account and of each envelope, for the registers: a register of a small
// account or envelope gathers its rows from the lists of its nodes instead of reading every
// record of the store. One per document, made by the first register that asks and kept as the
// document's child.
//
// The lists follow the store's announcements: a created record joins the lists of its account
// and envelope, a changed one joins those of its new account or envelope. Records that left a
// node, were deleted or whose xid now holds another record stay behind until they are read;
// gather() passes over them and drops them. When the trees are reloaded (a new, loaded or
// cleared document, or a node added) the lists are made again from the store when next asked.
// GUI thread only.
class XNodeIndex final : public QObject
{
    Q_OBJECT

public:
    // The document's index, made on first use.
    static XNodeIndex& of(BrelvoData& document);

    // How many entries the lists of these nodes hold, stale ones included: at least the number
    // of records on them. Accounts when accounts is true, envelopes otherwise.
    std::size_t entries(bool accounts, const std::vector<int>& nodes);
    // The xids of the records in use on these nodes, ascending, each once.
    void gather(bool accounts, const std::vector<int>& nodes, std::vector<qint32>& xids);

public slots:
    void xItemChanged(XItem& item, const XData& before);
    void xItemCreated(XItem& item);
    // The trees were rebuilt or grew a node: the lists are made again when next asked.
    void reloaded();

private:
    explicit XNodeIndex(BrelvoData& document);

    using Lists = std::vector<std::vector<qint32>>;
    void build();
    static void add(Lists& lists, qint32 node, qint32 xid);
    std::vector<qint32>* listOf(bool accounts, int node);

    BrelvoData& m_document;
    bool m_built = false;
    Lists m_accounts;  // by account id
    Lists m_envelopes; // by envelope id
};
