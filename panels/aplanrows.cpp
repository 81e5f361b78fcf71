/*
 * Turns the grid into lines of text for output, with the row numbers fixed at construction and the
 * texts fetched on each call. A sort or rename in between would make the two disagree.
 */
#include "aplanrows.h"

#include "aplanmodel.h"

APlanRows::APlanRows(const APlanModel& model)
    : m_model(model)
{
    const QList<APlanModel::Item>& items = model.getItems();
    for (int row = 0; row < items.size(); ++row) {
        if (!items.at(row).name.isEmpty())
            m_rows.append(row);
    }
}

QString APlanRows::cell(int planRow, int column) const
{
    return m_model.data(m_model.index(m_rows.at(planRow), column), Qt::DisplayRole).toString();
}

QStringList APlanRows::titles() const
{
    QStringList result;
    for (int c = 0; c < m_model.columnCount(); ++c)
        result.append(m_model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    return result;
}

QStringList APlanRows::fields(int row) const
{
    QStringList result;
    // With 3 named rows, rows 0 to 2 are theirs and row 3 takes the footer texts.
    const bool totals = row == planRowCount();
    for (int c = 0; c < m_model.columnCount(); ++c)
        result.append(totals ? m_model.footerData(c, Qt::Horizontal, Qt::DisplayRole).toString()
                             : cell(row, c));
    return result;
}
