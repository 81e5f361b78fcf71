#pragma once

#include "reporttable.h"

#include <QList>

class APlanModel;

// The Allocation Plan as its four outputs (print, preview, export and copy) write it: the column
// headings, one line per named row of the grid in the grid's order, and the totals line; all
// ten columns, each cell the grid's display text. A row keeps its place in the grid, so a blank
// row above a named one (a name cleared, a blank row named lower down) is passed over, never
// written. The row numbers are read once, when the rows are made; the texts are read from the
// model when asked.
class APlanRows final : public ReportRows
{
public:
    explicit APlanRows(const APlanModel& model);

    // The named rows.
    int planRowCount() const { return int(m_rows.size()); }
    // The display text of a named row (from 0, in the grid's order) in a grid column.
    QString cell(int planRow, int column) const;

    // The headings.
    QStringList titles() const override;
    // The named rows, then the totals line.
    int rowCount() const override { return planRowCount() + 1; }
    QStringList fields(int row) const override;
    // Every column but the envelope's name holds money.
    bool isMoneyOrDateColumn(int column) const override { return column != 0; }

private:
    const APlanModel& m_model; // not owned
    QList<int> m_rows;         // the grid rows that have a name, in order
};
