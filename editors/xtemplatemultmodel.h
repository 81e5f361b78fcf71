#pragma once

#include "kvdecimal.h"
#include "xindex.h"
#include "xtemplate.h"

#include <QAbstractTableModel>
#include <QList>

// The lines of one split in the transaction and template dialogs: a table over a line list
// that the dialog owns (and that outlives the model). An account split (type ActMult) holds
// envelope lines (ActMultKid) and account transfer lines (ActMultKidXfer); an envelope split
// (type EnvMult) holds envelope transfer lines (EnvMultKidXfer). The rows are the lines
// followed by BlankRows blank rows that have no value and no flags.
//
// Columns: 0 the kind letter ("E" an envelope line, "T" a transfer line), 1 the description
// (payee), 2 the target (the line's envelope, or account for a transfer line; "None" for -1),
// 3 the payment (the magnitude of a negative amount, else "0.00") and 4 the deposit (a
// positive amount, else "0.00"). Columns 1 to 4 of a line are editable.
//
// After every change of the lines' amounts (an edit, invalidate) updateMultTotal announces
// their sum. The sort field and order are read from the application settings when the model
// is made ("XTemplateMultModelAct." or "XTemplateMultModelEnv." with "sortField" and
// "sortOrder") and written after every sort. Reaches the document through
// MainWindowBase::mainWindow. GUI thread only.
class XTemplateMultModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int BlankRows = 25;
    static constexpr int Columns = 5;
    // The field of each column.
    static constexpr XTemplateField columnMap[Columns] = {
        XTemplateField::None, XTemplateField::Payee, XTemplateField::Target,
        XTemplateField::Payment, XTemplateField::Deposit};

    XTemplateMultModel(XTemplateType type, QList<XTemplate>& lines, QObject* parent = nullptr);

    // The lines plus BlankRows.
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // An index for rows 0 to rowCount() - 1 and columns 0 to 4; an invalid one otherwise.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    // Display and edit roles: the cell's text; foreground: black; alignment: centred for the
    // kind, left for texts, right for money, always vertically centred. Nothing for a blank
    // row.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The horizontal headers; for the initial-sort-order role the model's sort order.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // None for a blank row; column 0 selectable and enabled; 1 to 4 editable too.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Edits a line's cell (edit role only): the description sets payee and memo; the target
    // takes a name of an account (transfer line) or envelope (other lines) and refuses any
    // other text; the payment becomes the negated amount, the deposit the amount, read as
    // KvDecimal. A payment or deposit equal to what its cell shows changes nothing. True and
    // updateMultTotal when the line changed; false, with nothing announced, otherwise.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Sorts the lines by the column's field inside a model reset and stores field and order.
    // Ignored while a sort runs.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // With reset: a model reset, inside which the lines are sorted by the current field and
    // order when sort is set too. Then, in every case, updateMultTotal.
    void invalidate(bool reset, bool sort);

    XTemplateType getType() const { return m_type; }
    QList<XTemplate>& getLines() const { return m_lines; }
    XTemplateField getSortField() const { return m_sortField; }
    Qt::SortOrder getSortOrder() const { return m_sortOrder; }
    // The sum of the lines' amounts.
    KvDecimal getTotal() const;
    // The column showing a field; -1 for a field no column shows.
    static int columnOf(XTemplateField field);
    // The settings prefix of a split type's model ("XTemplateMultModelAct." or "...Env.").
    QString settingsPrefix() const;

signals:
    // The lines' sum, after every change of the lines.
    void updateMultTotal(XTemplateType type, KvDecimal total);

private:
    // The target text of a line: its account's or envelope's name, "None" for -1.
    QString targetName(const XTemplate& line) const;
    bool setTarget(XTemplate& line, const QString& name);
    void sortLines();

    XTemplateType m_type;
    QList<XTemplate>& m_lines; // not owned: the dialog's
    XTemplateField m_sortField = XTemplateField::Deposit;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    bool m_sorting = false;
};
