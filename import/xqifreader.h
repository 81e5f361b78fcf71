#pragma once

#include "ximportitem.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <vector>

// Reads a QIF statement: an optional header ("!Type:" or an "!Account" block), then records of
// lines that each begin with a one-letter code, each closed by a line holding "^". The codes D
// (date), M (memo), N (number), P (payee) and T (amount) are read; every other line, split
// lines included, is ignored. An empty line ends a record, and an empty line where a record
// would start ends the file.
class XQIFReader final
{
public:
    // The lines of the records that have an amount and a readable date, in file order.
    // Numeric dates are read month first, or day first with dayFirst; today completes dates
    // without a year. Never throws: a file that is not a regular file of at most
    // XStatementText::MaxFileBytes, or cannot be read, gives the empty list.
    static std::vector<XImportItem> parse(const QString& path, bool dayFirst,
                                          const QDate& today = QDate::currentDate());
    // The same on the file's bytes.
    static std::vector<XImportItem> parseBytes(QByteArray bytes, bool dayFirst,
                                               const QDate& today = QDate::currentDate());

    // Every decimal digit of a line that mentions "check" in any letter case, in order
    // ("Check #10 Main St 5" gives "105"); empty for any other line.
    static QString parseCheckNo(const QString& line);
};
