/*
 * Turns a place on a printed page into a report row and a row count into pages, both resting on
 * rowsPerTable().
 */
#include "reportpaging.h"

#include <QtGlobal>

#include <algorithm>
#include <climits>

int ReportPaging::rowsPerTable() const
{
    return std::max(1, rows - (header ? 1 : 0));
}

int ReportPaging::pageCount(int n) const
{
    const int perPage = std::max(1, rowsPerPage());
    const int count = std::max(n, 1);
    return count / perPage + (count % perPage != 0 ? 1 : 0);
}

int ReportPaging::rowIndex(int page, int table, int row) const
{
    const int headerRows = header ? 1 : 0;
    if (row <= headerRows)
        return -1;
    // Letter paging, page 2, table 1, row 2: 0 + 64 x 1 = 64. The 64-bit product cannot wrap
    // before the clamp below.
    const qint64 index = qint64(row - headerRows - 1) +
                         qint64(rowsPerTable()) * (qint64(page - 1) * tables + (table - 1));
    return index > qint64(INT_MAX) ? INT_MAX : int(index);
}
