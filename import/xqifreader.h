#pragma once

#include "ximportitem.h"
#include "xstatementtext.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <vector>

// Reads a QIF statement: records of lines that each begin with a one-letter code, each closed
// by a line holding "^", in lists that header lines open. The codes D (date), M (memo),
// N (number), P (payee) and T (amount) are read; every other line, split lines included, is
// ignored. An empty line ends a record; empty lines between records are skipped. Lines end
// with "\n", "\r\n", or in a file without a line feed, "\r".
//
// The header in force (any letter case) says what the records are: after "!Type:Bank",
// "!Type:Cash", "!Type:CCard", "!Type:Oth A", "!Type:Oth L", a type of any other name, or no
// header at all, they are transactions. "!Type:Invst" records (buys, sales, dividends) are no
// bank lines. Category, class, memorized, security and price lists ("!Type:Cat",
// "!Type:Class", "!Type:Memorized", "!Type:Security", "!Type:Prices", "!Type:Invitem") and
// the account record after "!Account" (every record up to the next header while
// "!Option:AutoSwitch" is in force) are no transactions at all. A header line also ends a
// record it interrupts.
//
// Dates are numeric as QIF files write them: blanks inside them are ignored (" 1/ 5/24"), and
// an apostrophe before the year's last two digits means 2000 and those ("1/17'24"), before
// four digits that year ("2/10'2020"). A debit or credit word in a T line ("12.50 DR",
// "12.50 CR") makes its amount negative or positive, whatever sign it is written with.
class XQIFReader final
{
public:
    // The lines of the records that have a readable amount and date, in file order. Numeric
    // dates are read month first, or day first with dayFirst; today completes dates without a
    // year. leftOut, when given, receives how many records holding a D or T line were left
    // out and why: a record of transactions without a readable date, without a T line or with
    // an empty one, or with an amount that does not read, and the records of investment
    // lists. Records of the other lists are not counted. Never
    // throws: a file that is not a regular file of at most maxBytes, or cannot be read, gives
    // the empty list.
    static std::vector<XImportItem> parse(const QString& path, bool dayFirst,
                                          const QDate& today = QDate::currentDate(),
                                          XLeftOut* leftOut = nullptr,
                                          qint64 maxBytes = XStatementText::MaxFileBytes);
    // The same on the file's bytes.
    static std::vector<XImportItem> parseBytes(QByteArray bytes, bool dayFirst,
                                               const QDate& today = QDate::currentDate(),
                                               XLeftOut* leftOut = nullptr);

    // Every decimal digit after the whole word "CHECK" (any letter case) of a memo or payee
    // text, in order ("Check #10 Main St 5" gives "105"); empty for a text without the word
    // ("CHECKCARD 0115" gives nothing).
    static QString parseCheckNo(const QString& text);
};
