#pragma once

#include "kvdecimal.h"
#include "kvtableviewmodel.h"
#include "xtemplate.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <array>

// The grid of the Allocation Plan: how each income (a template in the plan: an account split
// or an envelope split with a frequency) is divided among the envelopes. One row per envelope
// in the plan, then 100 blank rows for new ones; columns: the envelope's name, the row's total
// and one column per plan template (at most eight; the eight columns always exist and those
// without a template stay empty). Each cell shows what its template puts on the envelope,
// converted to one common frequency, the view span (per day, week, month or year).
//
// The model works on copies of the document's envelopes and templates; nothing of the
// document changes until save(), which the plan dialog runs when the user presses OK. Rows
// are neither added nor removed after init(); every template operation and sort runs inside
// one model reset, so a view keeps its selection by row key (a named row by its name, a
// blank row by its number). Reaches the document and its settings through
// MainWindowBase::mainWindow. GUI thread only.
class APlanModel final : public KvTableViewModel
{
    Q_OBJECT

public:
    // Width classes of the fields.
    static constexpr int TypeEnvelope = 0;
    static constexpr int TypeAmount = 1;
    static constexpr int TypeOrder = 2;
    // Field ids; the template columns are the fields 0 to 7.
    static constexpr int FieldEnvelope = 256;
    static constexpr int FieldTotal = 257;
    static constexpr int FieldOrder = 258; // hidden: a sort field only
    static constexpr int MaxTemplates = 8;
    static constexpr int BlankRows = 100;
    // The column of template 0.
    static constexpr int FirstTemplateColumn = 2;

    // The direction of convert(): 0 turns an amount in the view span into one occurrence of
    // the template; any other value turns one occurrence of the template into the view span.
    enum CVT
    {
        ToTemplate = 0,
        ToView = 1,
    };

    // One row.
    struct Item
    {
        int envelopeId = -1; // -1: not an envelope yet
        QString name;        // as typed; empty: a blank row
        int order = 0;       // its place in the Order sort
        KvDecimal total;     // the row total in the view span, filled before a sort by Total
        // What template k puts on the envelope, in the template's own frequency (one
        // occurrence); 0 past the template count.
        std::array<KvDecimal, MaxTemplates> amounts{};
    };

    // Reads the sort state and builds the grid from the document. The view span starts at
    // Month.
    explicit APlanModel(QObject* parent = nullptr);
    // Writes the sort state.
    ~APlanModel() override;

    // "APlanModel::sortField" (default 256, Envelope) and "APlanModel::sortOrder" (default
    // ascending) in the application settings.
    void getSettings();
    void setSettings();

    // Rebuilds fields, templates and rows from the document: the envelopes in the plan, in
    // tree order, then the blank rows; the first eight templates in the plan, by name. Then
    // sorts by the current sort field inside the same reset.
    void init();

    int rowCount(const QModelIndex& parent = {}) const override;
    // Display and edit: the name, the total, each template's converted amount as money with
    // two decimals and thousands separators; nothing at all for a blank row or a column
    // without template. Left alignment in the name column, right elsewhere; black text.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Edits a name (column 0) or an amount typed in the view span (a template column of a named
    // row); refused (false) for other roles, the Total column, amounts of blank rows and
    // columns without template. An empty name, or one of blanks only, makes the row blank and
    // zeroes its amounts; a blank row that gets a name sorts first in the Order sort. Amount
    // text is read as arithmetic (not arithmetic: 0). Emits dataChanged for the cell.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Horizontal only: "Envelope", "Total", the template's name or empty, as display text and
    // tool tip; centred.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Enabled, selectable and editable for a cell that isEditable; otherwise enabled only.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The row's key: its name, or "APLANROW:<row>" for a blank row.
    QVariant getItemId(int row) const override;
    // A key holding "APLANROW" gives the number after the colon; any other key the row of the
    // first item of exactly that name, -1 when there is none.
    int getItemRow(const QVariant& key) const override;
    // Reorders the rows by field: Envelope by name (locale-aware), Order by the order numbers,
    // Total by the view-span totals, a template column by its stored amounts. Blank rows come
    // after the named ones, in either order, except in the Order sort, where their numbers
    // place them.
    void doSort(int fieldId, Qt::SortOrder order) override;

    // The totals line: "Total", the grand total and each template column's total, for the
    // columns that show something; left alignment in section 0, right elsewhere.
    QVariant footerData(int section, Qt::Orientation orientation, int role) const;

    // The rows with a name.
    int getActiveItemCount() const;
    // The row total in the view span: the sum of its rounded converted cells.
    KvDecimal getEnvTotal(int row) const;
    // The converted amount of template column - 2 in a row; 0 for a column without template.
    KvDecimal getTmpAmount(int row, int column) const;
    // The sum of a template column's converted cells; 0 for a column without template.
    KvDecimal getTmpTotal(int column) const;
    // The sum of all row totals.
    KvDecimal getTotalTotal() const;
    // A cell shows something: the row exists and has a name, the column has a template (or is
    // the name or Total column).
    bool isVisible(int row, int column) const;
    // A cell takes edits: the name column of any row; a template column of a named row.
    bool isEditable(int row, int column) const;
    // The name part of setData, without the change notification.
    void setEnvName(int row, const QString& name);
    // A copy of the plan's template of a template column; an empty template for a column
    // without one.
    XTemplate getTemplate(int column) const;
    // The frequency conversion, rounded with roundToCents; a frequency of 0 occurrences or 0
    // periods gives 0.
    KvDecimal convert(KvDecimal amount, const XTemplate& t, CVT direction) const;
    // Stores an amount typed in the view span as one occurrence of the column's template. When
    // the amount does not survive the way back to the view span, the silenceable "Altered
    // Amount" notice is shown first (through Prompter); the rounded value is stored whatever
    // the answer. Nothing for a row without name or a column without template.
    void setAmount(int row, int column, KvDecimal value);

    // Runs the new-template dialog (no amount; the names of the stored and the plan's own
    // templates refused) and appends its template to the plan; nothing with eight templates.
    void newTemplate();
    // Appends a copy of the stored template of that name, each row taking what the template
    // puts on its envelope; nothing with eight templates or when no template has that name.
    void addTemplate(const QString& name);
    // Takes the first plan template of that name out of the plan; the columns after it move
    // one place left with their amounts. Nothing when no plan template has that name.
    void removeTemplate(const QString& name);
    // Empties the plan's templates and zeroes every amount; names and orders stay.
    void clear();

    // Writes the plan into the document: renames and creates envelopes as the rows name them;
    // an envelope is in the plan exactly when a named row ends on it; stored templates in the
    // plan but no longer among its templates leave it; each plan template gets one allocation
    // line per envelope with a non-zero sum (type 5 "Allocation" on the account side of an
    // account split, type 7 "Transfer" for an envelope split), keeps as they are the lines
    // the grid does not show (an account split's transfers to other accounts, and the lines
    // on an envelope none of the rows stood for: one out of the plan, or the root), and its
    // amount becomes the sum of all its lines. A row that ends on such an envelope adds its
    // line beside the kept one. A template the list does not hold is created.
    //
    // A plan whose templates could not be booked is refused before anything is written: when a
    // line (what a template puts on one envelope, rows ending on one envelope added up) or a
    // template's amount would pass KvDecimal::MaxStorable, save writes nothing, returns false
    // and, when refusal is given, sets it to a message that names the income and the envelope
    // (for an amount, the envelope whose line takes it past, in the grid's order).
    bool save(QString* refusal = nullptr);

    // total := getEnvTotal(row) for every row.
    void fillEnvTotals();
    // The view span: 0 Day, 1 Week, 2 Month, 3 Year.
    int getSpan() const { return span; }
    // The plan's templates, in column order.
    const QList<XTemplate>& getTemplates() const { return templates; }
    // The rows, in display order.
    const QList<Item>& getItems() const { return items; }

    // Rounds an amount in whole units to cents, halves away from zero. A result beyond the
    // largest single amount the program takes in (KvDecimal::MaxStorable) is 0, so that
    // every figure of the grid adds up without overflow and every amount the plan writes can
    // be booked.
    static KvDecimal roundToCents(double units);

public slots:
    // Takes span when it is 0 to 3 (other values leave it), then redraws.
    void updateSpan(int span);

private:
    // The template index of a column (column - 2) when it has a template; -1 otherwise.
    int templateIndex(int column) const;
    bool rowExists(int row) const { return row >= 0 && row < items.size(); }
    bool hasName(int row) const { return rowExists(row) && !items.at(row).name.isEmpty(); }
    // A cell's converted amount as shown.
    KvDecimal cell(const Item& item, int k) const;
    KvDecimal rowTotal(const Item& item) const;
    static QString money(KvDecimal value);
    // Gives the template fields the names of the plan's templates, empty past them.
    void updateTemplateFields();
    // The lines of a plan template that save keeps as they are, read before the rows are
    // saved: those the grid does not show.
    QList<XTemplate> keptLines(const XTemplate& t) const;
    // The message that refuses the save; empty when every line and amount can be booked.
    // kept[k]: keptLines of template k.
    QString unbookable(const QList<QList<XTemplate>>& kept) const;
    // Save, step by step: each named row ends on an envelope (renamed, found by name or made);
    // then the plan flags; then the templates.
    void saveRows();
    void savePlanFlags(const QList<int>& before);
    void saveTemplates(const QList<QList<XTemplate>>& kept);

    int span = 2;
    QList<Item> items;
    QList<XTemplate> templates;
};
