#pragma once

#include "reportpaging.h"

#include <QList>
#include <QString>
#include <QStringList>

class QTextStream;

// One cell of a printed table: its text and the form weaver's flags for it (1 left, 2 right,
// 4 centred, 0x40 bold, 0x200 shortened with "..." until it fits).
struct ReportCell
{
    QString text;
    int flags = 0;
};

// What every listing copies to the clipboard and writes to a CSV file: a line of column titles
// and one line of fields per report row. The CSV columns may differ from the clipboard's (the
// register listing's do); by default they are the same.
//
// Spreadsheet programs run a cell that begins with "=", "+", "-" or "@" (some also after a
// leading tab or carriage return) as a formula. Names, payees and memos come from the user and
// from bank statements, so every title and every field of a text column goes through
// inertText (inertCell on the clipboard) on its way out; only the columns of money and dates,
// which the program writes itself, are taken as they are (a negative amount keeps its minus).
class ReportRows
{
public:
    virtual ~ReportRows();

    virtual QStringList titles() const = 0;
    virtual int rowCount() const = 0;
    virtual QStringList fields(int row) const = 0;
    virtual QStringList csvTitles() const { return titles(); }
    virtual QStringList csvFields(int row) const { return fields(row); }
    // Whether a column of fields() (of csvFields()) holds money or dates. By default none does:
    // a column a listing does not name is written as text.
    virtual bool isMoneyOrDateColumn(int column) const;
    virtual bool isCsvMoneyOrDateColumn(int column) const { return isMoneyOrDateColumn(column); }

    // The clipboard text: the titles, then every row, each a line of fields separated by one
    // tab and ended by a line feed. Nothing is quoted; text goes through inertCell.
    QString clipboardText() const;
    // Writes the CSV text: the titles, then every row, each field in double quotation marks
    // with every double quotation mark inside it turned into an apostrophe, separated by commas,
    // every line ended by a line feed; text goes through inertText.
    void writeCsv(QTextStream& out) const;

    // Whether a spreadsheet program would run text as a formula: it begins with "=", "+", "-",
    // "@", a tab or a carriage return, and holds more than that one character (a sign or a
    // mark alone has nothing to run, and the register writes "-" for "none").
    static bool runsAsFormula(QStringView text);
    // The text with an apostrophe in front when it would run as a formula: spreadsheet programs
    // take a leading apostrophe as "this cell is text".
    static QString inertText(const QString& text);
    // The same for the clipboard text, where a tab or a line break inside a field starts a new
    // cell: every piece after one is made inert as well, so no cell of the pasted text runs.
    static QString inertCell(const QString& text);

    // One line of the clipboard or the CSV text. A field is text unless moneyOrDate holds true
    // at its index (an empty list: every field is text).
    static QString clipboardLine(const QStringList& fields, const QList<bool>& moneyOrDate = {});
    static QString csvLine(const QStringList& fields, const QList<bool>& moneyOrDate = {});

protected:
    ReportRows() = default;
    ReportRows(const ReportRows&) = default;
    ReportRows& operator=(const ReportRows&) = default;

private:
    // The kinds of the first count columns, asked once per output.
    QList<bool> moneyOrDateColumns(qsizetype count, bool csv) const;
};

// A listing printed as one table on the letter form: the title area, a table of 65 rows (the
// column titles, then 64 report rows a page) and the page footer.
class LetterReport : public ReportRows
{
public:
    virtual QString title() const = 0;
    // One weight per printed column; a column gets the table's width times its weight divided
    // by the sum of the weights.
    virtual QList<int> columnWeights() const = 0;
    // The title cell of a printed column (from 0), and the cell of a report row in it. The
    // printed rows are the clipboard's rows (rowCount()).
    virtual ReportCell headerCell(int column) const = 0;
    virtual ReportCell pageCell(int row, int column) const = 0;

    // The weights of the reports whose first column is a name: the name 275 - 25 k, every
    // other column 25, k the number of columns, so they always add up to 250.
    static QList<int> nameFirstWeights(int columns);

    static constexpr ReportPaging paging() { return ReportPaging::letter(); }
};
