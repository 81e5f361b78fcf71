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
// A header row (of the rows before the first one holding a numeric date, the last that holds
// header words) settles more:
//  - a column headed with a role's word keeps that role; those columns are assigned first
//    ("Check Number", "CheckNumber", "Check No.", "Check #", "Number" and "Num" name the code);
//  - a debit column and a credit column give each line's amount as its credit less its debit,
//    both read without their signs, an empty cell as 0 (both empty: the line has no amount);
//    then no column takes the amount role, and these two take no role at all. Their names are
//    read in any letter case after leaving aside a bracketed part ("(EUR)", "[$]"), currency
//    signs, the words "Amount" and "Amt", and a currency's ISO code as the first or last word
//    ("GBP"): a debit is named Debit(s), DR, Withdrawal(s), Paid out, Money out, Out,
//    Outflow(s), Spent or Charge(s); a credit Credit(s), CR, Deposit(s), Paid in, Money in,
//    In, Inflow(s), Receipt(s) or Received. So "Debit Amount", "Withdrawals (SGD)" and
//    "Money In GBP" name them, while "Amount (GBP)" and "Credit Card" do not;
//  - a debit column without a credit column that takes the amount role gives every line's
//    amount negative, whatever its sign;
//  - a balance or card or account number column (Balance, Running Balance, RunningBalance,
//    Available Balance, Ledger Balance, Card No., Card Number, Account, Account Number)
//    takes no role;
//  - with a column headed Amount taking the amount role, a column whose every non-empty cell
//    in the dated rows is a word XStatementText::debitCreditSign reads (Debit, DR, D,
//    Withdrawal, Out, "-"; Credit, CR, C, Deposit, In, "+") gives each line's sign: one headed
//    as a type column (Type, Transaction Type, Debit/Credit, DR/CR, Credit/Debit, CR/DR,
//    Credit Debit Indicator, Debit Credit Indicator, Sign) whatever sign the amount cell
//    carries, another (the leftmost) only when no amount of the file is negative. A column
//    that mixes such words with other codes (DEB, BGC, DD, ATM) gives no sign at all.
// Other header words are whole fields in any letter case.
//
// A field is empty when nothing is left of it once cleaned: "" is as empty as an empty field.
// A line whose amount cell is empty is left out and counted as without an amount.
//
// A row is a line of the file, or several: a quoted field may hold line breaks, which read as
// blanks. A quote still open MaxQuoted characters after its mark, or at the end of the file,
// ends there.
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

    // How far a quoted field may reach over line breaks, in characters.
    static constexpr qsizetype MaxQuoted = 64 * 1024;

    // The lines of the file in file order, only those with a valid date and a readable amount
    // (XStatementText::readAmount; an empty amount cell is no amount).
    // Numeric dates are read month first, or day first with dayFirst; today completes dates
    // without a year. A file without a column of amounts gives no lines. Never throws: a file
    // that is not a regular file of at most maxBytes, cannot be read, or is malformed (a
    // non-empty field beyond the first kept row's fields) gives the empty list. leftOut, when
    // given, receives how many rows from the first dated one on were left out and why (empty
    // rows, and a header row repeated there, are not counted).
    std::vector<XImportItem> parse(const QString& path, bool dayFirst,
                                   const QDate& today = QDate::currentDate(),
                                   XLeftOut* leftOut = nullptr,
                                   qint64 maxBytes = XStatementText::MaxFileBytes);
    // The same on the file's bytes.
    std::vector<XImportItem> parseBytes(QByteArray bytes, bool dayFirst,
                                        const QDate& today = QDate::currentDate(),
                                        XLeftOut* leftOut = nullptr);

    // The five scores of a cleaned field at a 0-based column. A rule's non-zero raw value is
    // returned as raw + 10 - column, so columns further left score higher.
    //  date:   10 for a date parseDate reads, 100000 for "DATE" or "POST";
    //  amount: 100000 for "AMOUNT"; else, the text as XStatementText::normalizeAmount gives it
    //          (without its euro, pound or yen sign) without "$" and ",": 30 for a number with
    //          two decimals, 10 for any other plain number;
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
