#include "xmanager.h"

#include "xindex.h"
#include "xitem.h"
#include "xsearchreplace.h"
#include "xsort.h"

#include <QList>

void XManager::refreshXIndex(XIndex& index, XSumMode mode, const XFilter& filter,
                             const XSortInfo& sortInfo, const XSortContext& context)
{
    XSort::build(*this, m_records, index.items(), mode, filter, sortInfo, context);
}

void XManager::resortXIndex(XIndex& index, XSumMode mode, const XSortInfo& sortInfo,
                            const XSortContext& context)
{
    XSort::sortAndSum(*this, m_records, index.items(), mode, sortInfo, context);
}

void XManager::resumXIndex(XIndex& index, XSumMode mode, const XSortInfo& sortInfo)
{
    XSort::sum(m_records, index.items(), mode, sortInfo.order);
}

int XManager::searchReplace(const XIndex& index, const XSearchReplaceData& data)
{
    XSearchReplace engine(data);
    // A copy: every change is announced, and the register owning the index may rebuild it
    // while the run goes on.
    QList<int> xids;
    xids.reserve(index.size());
    for (const XIndexItem& item : index)
        xids.append(item.xid);
    int changed = 0;
    for (const int xid : std::as_const(xids)) {
        // Most records of a large register do not match: test them before making wrappers,
        // which the store would keep for every record searched. A free record still goes to
        // getXItem, which refuses it.
        const XData& record = getXData(xid);
        if (record.kind != XDataType::Free && !engine.mayChange(record))
            continue;
        if (engine.processXItem(*this, getXItem(xid)))
            ++changed;
    }
    return changed;
}
