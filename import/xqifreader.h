#pragma once

#include "ximportitem.h"
#include "xstatementtext.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <vector>

// Reads a QIF statement: an optional header ("!Type:" or an "!Account" block), then records of
// lines that each begin with a one-letter code, each closed by a line holding "^". The codes D
// (date), M (memo), N (number), P (payee) and T (amount) are read; every other line, split
// lines included, is ignored. An empty line ends a record; empty lines between records are
// skipped.
//
// Dates are numeric as QIF files write them: blanks inside them are ignored (" 1/ 5/24"), and
// an apostrophe before the year's last digits means 2000 and those ("1/17'24").
class XQIFReader final
{
public:
    // The lines of the records that have a readable amount and date, in file order. Numeric
    // dates are read month first, or day first with dayFirst; today completes dates without a
    // year. leftOut, when given, receives how many records holding a D or T line were left
    // out and why (a header block met later, starting with "!", is not counted). Never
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
