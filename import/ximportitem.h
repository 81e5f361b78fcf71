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
