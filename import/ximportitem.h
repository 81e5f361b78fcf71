#pragma once

#include "kvdecimal.h"

#include <QDate>
#include <QString>

// One line of a bank statement as a reader gives it: a plain value. Readers hand out only lines
// with a valid date, and only amounts KvDecimal::isStorable() accepts.
struct XImportItem
{
    QDate date;      // the booking date
    QString checkNo; // the check number as text, empty when none
    QString memo;
    QString payee;       // the bank's description of the counterparty
    KvDecimal amount;    // signed cents: deposits positive, payments negative
    bool cleared = true; // the bank counts it as cleared; every reader says so
};

// The lines of a statement that a reader left out, by reason: lines that hold a transaction
// but could not be read whole. Header rows, blank lines and lines of other kinds (account
// blocks, totals rows shorter than the statement's rows) are not counted.
struct XLeftOut
{
    int dates = 0;          // no date that reads in the chosen order
    int amounts = 0;        // an amount that could not be read
    int noAmount = 0;       // no amount at all: an empty amount cell or no amount tag
    int noAmountColumn = 0; // dated rows of a file with no column of amounts
    int investment = 0;     // records of an investment account (buys, sales, dividends)

    int total() const { return dates + amounts + noAmount + noAmountColumn + investment; }
};
