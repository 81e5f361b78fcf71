#pragma once

#include <QDate>
#include <QString>

// The dates of the reports and listings: today's date, which the date presets and the page
// footers use and tests pin, and the one way they write a date (the short format of the
// default locale, which KvDateTools::parse reads back).
class ReportDates final
{
public:
    ReportDates() = delete;

    // The pinned date, or the system's date when none is pinned.
    static QDate today();
    // Pins today's date; an invalid date returns to the system's.
    static void setToday(const QDate& date);

    // The date in KvDateTools::formatShort(); empty for an invalid date.
    static QString format(const QDate& date);
    // The first day of the date's quarter.
    static QDate quarterStart(const QDate& date);
};
