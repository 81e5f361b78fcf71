#pragma once

// The dates every editable date field must give back as it was shown or typed, and the locales
// it is shown in. A short date format with a two-digit year names only the century around
// today, so these lie on both sides of it and far outside it: a field that reads its own text
// back moves them by a hundred years.

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QtTest>

namespace fielddates {

inline const QList<QDate>& dates()
{
    static const QList<QDate> list{QDate(1949, 7, 4), QDate(1960, 1, 5), QDate(1975, 6, 1),
                                   QDate(2024, 2, 29), QDate(2090, 2, 2)};
    return list;
}

inline const QList<QString>& locales()
{
    static const QList<QString> list{QStringLiteral("en_US"), QStringLiteral("de_DE")};
    return list;
}

// Columns "locale" and "date", one row for each pair.
inline void addRows()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("date");
    for (const QString& locale : locales()) {
        for (const QDate& date : dates())
            QTest::addRow("%s %s", qPrintable(locale), qPrintable(date.toString(Qt::ISODate)))
                << locale << date;
    }
}

// What a person types for the date: the default locale's short form with all four digits of
// the year ("1/5/1960", "05.01.1960").
inline QString typed(const QDate& date)
{
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return locale.toString(date, format);
}

} // namespace fielddates
