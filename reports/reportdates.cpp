/*
 * Supplies the reports' current date, pinned or from the system, and date helpers.
 */
#include "reportdates.h"

#include "kvdatetools.h"

namespace {

QDate& pinned()
{
    static QDate date;
    return date;
}

} // namespace

QDate ReportDates::today()
{
    return pinned().isValid() ? pinned() : QDate::currentDate();
}

void ReportDates::setToday(const QDate& date)
{
    pinned() = date;
}

QString ReportDates::format(const QDate& date)
{
    return date.isValid() ? date.toString(KvDateTools::formatShort()) : QString();
}

QDate ReportDates::quarterStart(const QDate& date)
{
    // Integer division groups the months by three: August gives 3 * (7 / 3) + 1 = 7, so July 1.
    return QDate(date.year(), 3 * ((date.month() - 1) / 3) + 1, 1);
}
