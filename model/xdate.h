#pragma once

#include <QDate>
#include <QtGlobal>

#include <compare>
#include <limits>

// A transaction record's date in four bytes: its Julian day, 0 for no date, the same number the
// data file stores. It converts to and from QDate implicitly and orders as QDate does (no date
// before every date). A QDate whose Julian day lies outside 1 to 2^32 - 1 (before 4713 BC, or
// millions of years ahead) cannot be stored in the file either and becomes no date.
class XDate final
{
public:
    constexpr XDate() = default;
    XDate(const QDate& date)
        : m_day(dayOf(date))
    {
    }

    // 0 gives no date.
    static constexpr XDate fromJulianDay(quint32 day)
    {
        XDate d;
        d.m_day = day;
        return d;
    }

    QDate toDate() const { return m_day == 0 ? QDate() : QDate::fromJulianDay(m_day); }
    operator QDate() const { return toDate(); }

    constexpr bool isValid() const { return m_day != 0; }
    constexpr bool isNull() const { return m_day == 0; }
    // As QDate::toJulianDay: the day number, or QDate's own null day for no date.
    qint64 toJulianDay() const { return m_day == 0 ? QDate().toJulianDay() : qint64(m_day); }
    // The number the data file stores: the Julian day, 0 for no date.
    constexpr quint32 storedDay() const { return m_day; }

    friend constexpr bool operator==(XDate, XDate) = default;
    friend constexpr std::strong_ordering operator<=>(XDate, XDate) = default;
    // Exact matches for a QDate operand, so neither side has to be converted (which would be
    // ambiguous) and a QDate that cannot be stored still compares as itself.
    friend bool operator==(XDate a, const QDate& b) { return a.toJulianDay() == b.toJulianDay(); }
    friend std::strong_ordering operator<=>(XDate a, const QDate& b)
    {
        return a.toJulianDay() <=> b.toJulianDay();
    }

private:
    static quint32 dayOf(const QDate& date)
    {
        if (!date.isValid())
            return 0;
        const qint64 day = date.toJulianDay();
        return day >= 1 && day <= qint64(std::numeric_limits<quint32>::max()) ? quint32(day) : 0;
    }

    quint32 m_day = 0;
};
