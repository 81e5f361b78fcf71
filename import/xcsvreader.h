#pragma once

#include "ximportitem.h"
#include "xstatementtext.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringView>

#include <vector>

// The running totals of one column of a CSV statement, one per role it may play. Totals are
// 64-bit: a header word scores 100000 a cell, and a file at the size limit holds millions of
// cells.
struct CSVScoreStruct
{
    qint64 date = 0;
    qint64 amount = 0;
    qint64 code = 0;
    qint64 payee = 0;
    qint64 memo = 0;

    CSVScoreStruct& operator+=(const CSVScoreStruct& other)
    {
        date += other.date;
        amount += other.amount;
        code += other.code;
        payee += other.payee;
        memo += other.memo;
        return *this;
    }
};

// Reads a bank's comma-separated statement whose layout is not known beforehand: every column
// is scored for how much it looks like a date, an amount, a check code, a payee and a memo,
// over all rows, and each role goes to the best column. Header words ("DATE", "AMOUNT",
// "DESCRIPTION" ...) score so high that they decide the columns when a header is present.
//
// The file is read twice as text: once to score the columns, once to build the lines from the
// chosen columns; rows are not kept in between. Totals are kept only for columns that can win a
// role (a column far to the right can only with a field longer than its place costs), so memory
// stays a small multiple of the file however many fields a row has.
class XCSVReader final
{
public:
    // The roles, in the order of CSVScoreStruct's totals.
    enum Role
    {
        DateRole = 0,
        AmountRole = 1,
        CodeRole = 2,
        PayeeRole = 3,
        MemoRole = 4,
    };

    // The lines of the file in file order, only those with a valid date. Numeric dates are
    // read month first, or day first with dayFirst; today completes dates without a year.
    // Never throws: a file that is not a regular file of at most XStatementText::MaxFileBytes,
    // cannot be read, or is malformed (a non-empty field beyond the first kept row's fields)
    // gives the empty list.
    std::vector<XImportItem> parse(const QString& path, bool dayFirst,
                                   const QDate& today = QDate::currentDate());
    // The same on the file's bytes.
    std::vector<XImportItem> parseBytes(QByteArray bytes, bool dayFirst,
                                        const QDate& today = QDate::currentDate());

    // The five scores of a cleaned field at a 0-based column. A rule's non-zero raw value is
    // returned as raw + 10 - column, so columns further left score higher.
    //  date:   10 for a date parseDate reads, 100000 for "DATE" or "POST";
    //  amount: 100000 for "AMOUNT"; else, the text as XStatementText::normalizeAmount gives it
    //          without "$" and ",": 30 for a number with two decimals, 10 for any other plain
    //          number;
    //  code:   10 for a text of fewer than 15 characters whose date score is 0;
    //  payee:  100000 for "PAYABLE TO" or "DESCRIPTION", plus the length when both the date and
    //          the amount scores are 0;
    //  memo:   100000 for "MEMO", plus the length on the same condition.
    // Header words compare with the whole field, upper-cased.
    int scoreDate(const QString& field, int column);
    int scoreAmnt(const QString& field, int column);
    int scoreCode(const QString& field, int column);
    int scorePyto(const QString& field, int column);
    int scoreMemo(const QString& field, int column);

    // The column for one role: the highest total (the lowest column on a tie), found only when
    // that total is above 0; then the column's totals for the other roles become 0, so a
    // column plays one role at most. Returns whether one was found, and its column.
    static bool bestScore(std::vector<CSVScoreStruct>& table, int role, int& column);

    // The date of a field made only of digits, "/" and "-", read as
    // XStatementText::readDate reads it with this reader's order and today; any other field
    // gives the invalid date.
    QDate parseDate(const QString& field);

    // The first blank-separated part ("~" and "_" count as blanks) that is a whole number from
    // 1 to 2147483647, in plain decimal ("00417" gives "417"); empty when there is none.
    static QString parseCheckNo(const QString& text);

private:
    // A field's five scores, and the date it reads as.
    struct Scores
    {
        CSVScoreStruct points;
        QDate parsed;
    };
    Scores scoreField(QStringView field, int column);
    QDate parseDate(QStringView field);

    XStatementDates m_dates{false, QDate()};
};
