#pragma once

#include "reporttable.h"
#include "xdata.h"

#include <QCoreApplication>
#include <QList>

#include <optional>

class XModel;
class XTableView;

// The register listing: a register's transactions as its table lists them (the model's rows
// without the blank ones, in the on-screen order, with the on-screen texts), in the columns the
// table shows, for printing on the letter form, the clipboard and a CSV file. It keeps no rows:
// every answer reads the model when asked.
//
// Printed columns: the fields the table collected for the table area (printFields), weighted
// by the table's column weights. Clipboard: the shown columns with the model's titles. CSV:
// of the shown columns code, date, payee, memo, kind, account, envelope, details and both
// statuses, then one signed "Amount" column when "Export.CombineAmounts" (default true) is on,
// else payment and deposit as shown, then the balance when "Export.RunningTotal" (default
// false) is on and the balance is shown.
class XTableListing final : public LetterReport
{
    Q_DECLARE_TR_FUNCTIONS(XTableView)

public:
    XTableListing(const XTableView& table, const QList<XDataField>& printFields);

    // The fields of the columns the table shows, in column order.
    static QList<XDataField> displayedFields(const XTableView& table);

    QString title() const override;
    QList<int> columnWeights() const override;
    ReportCell headerCell(int column) const override;
    ReportCell pageCell(int row, int column) const override;
    QStringList titles() const override;
    int rowCount() const override;
    QStringList fields(int row) const override;
    QStringList csvTitles() const override;
    QStringList csvFields(int row) const override;
    // Date, Payment, Deposit, Balance and the signed Amount.
    bool isMoneyOrDateColumn(int column) const override;
    bool isCsvMoneyOrDateColumn(int column) const override;

private:
    // The model's text of a listed row in a column.
    QString text(int row, int column) const;
    // Whether a model column (or AmountColumn) holds money or dates.
    static bool holdsMoneyOrDate(int modelColumn);
    // The CSV file's model columns, AmountColumn for the signed amount; read from the settings
    // the first time they are needed.
    const QList<int>& csvColumns() const;

    const XTableView& m_table;                      // not owned
    const XModel& m_model;                          // not owned
    QList<XDataField> m_printFields;                // the printed columns
    QList<int> m_shown;                             // the shown model columns, in order
    mutable std::optional<QList<int>> m_csvColumns; // filled by csvColumns()
};
