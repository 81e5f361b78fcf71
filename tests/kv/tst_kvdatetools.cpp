/*
 * Pins how dates are read from text and written back, in a given field order and in that of the
 * default locale. The parsing tests take rows of a text and the expected date, many with a day to
 * treat as today, and an invalid QDate stands for a text that must be refused. The default QLocale
 * is the shared state: localeFieldOrder, formatShort and fieldText follow it, so a test sets it
 * before calling them. The last two pairs of tests count leap days and the days two ranges share.
 */
#include "../fielddates.h"
#include "kvdatetools.h"

#include <QLocale>
#include <QtTest>

#include <string>

using namespace Qt::StringLiterals;

using Order = KvDateTools::FieldOrder;

Q_DECLARE_METATYPE(KvDateTools::FieldOrder)

class TestKvDateTools : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each row, so a locale set by one row doesn't carry over into the next.
    void init() { QLocale::setDefault(QLocale::c()); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    void parseMonthFirst_data();
    void parseMonthFirst();
    void parseDayFirst_data();
    void parseDayFirst();
    void localeFieldOrder_data();
    void localeFieldOrder();
    void parseFollowsLocale_data();
    void parseFollowsLocale();
    void twoDigitYearNearestToday_data();
    void twoDigitYearNearestToday();
    void roundTrip_data();
    void roundTrip();
    void roundTripEveryLocale();
    void fieldTextReadsBack_data();
    void fieldTextReadsBack();
    void fieldTextReadsBackInEveryLocale();
    void fieldDate_data();
    void fieldDate();
    void parseOtherInputs();
    void countFeb29ths_data();
    void countFeb29ths();
    void getOverlap_data();
    void getOverlap();
};

// Rows for the month-first order. A text without a year gets the year that brings it near today,
// which may be last or next year: 11/30 read on 15 February 2025 would be nine months ahead in
// 2025, so it means 2024.
void TestKvDateTools::parseMonthFirst_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("expected");

    const QDate feb15(2025, 2, 15);
    const QDate jun15(2025, 6, 15);
    const QDate nov10(2025, 11, 10);

    QTest::newRow("Nov date in Feb is last year") << u"11/30"_s << feb15 << QDate(2024, 11, 30);
    QTest::newRow("Feb date in Feb is this year") << u"2/20"_s << feb15 << QDate(2025, 2, 20);
    QTest::newRow("Jan date in Nov is next year") << u"1/5"_s << nov10 << QDate(2026, 1, 5);
    QTest::newRow("Dec date in Nov is this year") << u"12/5"_s << nov10 << QDate(2025, 12, 5);
    QTest::newRow("no roll in June") << u"12/25"_s << jun15 << QDate(2025, 12, 25);
    QTest::newRow("blanks around") << u" 12/25 "_s << jun15 << QDate(2025, 12, 25);
    QTest::newRow("dashes, two-digit year") << u"3-4-25"_s << jun15 << QDate(2025, 3, 4);
    // Seen from 2025, 75 means 1975 while 49 and 50 both fall in the 2000s, so the split isn't at
    // 50.
    QTest::newRow("two-digit year 75") << u"3/4/75"_s << jun15 << QDate(1975, 3, 4);
    QTest::newRow("two-digit year 49") << u"12/31/49"_s << jun15 << QDate(2049, 12, 31);
    QTest::newRow("two-digit year 50") << u"1/1/50"_s << jun15 << QDate(2050, 1, 1);
    QTest::newRow("leap day of 2000, two digits") << u"2/29/00"_s << jun15 << QDate(2000, 2, 29);
    QTest::newRow("four-digit year") << u"3/4/2025"_s << jun15 << QDate(2025, 3, 4);
    QTest::newRow("one-digit year") << u"3/4/5"_s << jun15 << QDate(2005, 3, 4);
    // Leading zeros don't make it the year 5: it reads like the one-digit 5 above.
    QTest::newRow("year 0005") << u"3/4/0005"_s << jun15 << QDate(2005, 3, 4);
    QTest::newRow("2/29 in a leap year") << u"2/29"_s << QDate(2024, 6, 1) << QDate(2024, 2, 29);
    // 2025 has no 29 February, and the date is refused rather than moved to a neighbouring day or
    // to a leap year.
    QTest::newRow("2/29 in a common year") << u"2/29"_s << jun15 << QDate();
    QTest::newRow("day month-name year") << u"5 Jan 2025"_s << jun15 << QDate(2025, 1, 5);
    QTest::newRow("two-digit day month-name") << u"05 Jan 2025"_s << jun15 << QDate(2025, 1, 5);
    QTest::newRow("year first") << u"2025-01-05"_s << jun15 << QDate(2025, 1, 5);
    // The fields aren't swapped to rescue a text, so 13 isn't taken for the day.
    QTest::newRow("month 13") << u"13/1/2025"_s << jun15 << QDate();
    QTest::newRow("word") << u"hello"_s << jun15 << QDate();
    QTest::newRow("empty") << QString() << jun15 << QDate();
}

void TestKvDateTools::parseMonthFirst()
{
    QFETCH(QString, text);
    QFETCH(QDate, today);
    QFETCH(QDate, expected);
    QCOMPARE(KvDateTools::parse(text, Order::MonthFirst, today), expected);
}

// The same kinds of text with the day first: 3/4 is now 3 April. The order governs numeric texts
// that end in the year or leave it out; texts that begin with the year or name the month read the
// same in both orders.
void TestKvDateTools::parseDayFirst_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("expected");

    const QDate feb15(2025, 2, 15);
    const QDate jun15(2025, 6, 15);

    QTest::newRow("day then month") << u"3/4"_s << jun15 << QDate(2025, 4, 3);
    QTest::newRow("Nov date in Feb is last year") << u"30/11"_s << feb15 << QDate(2024, 11, 30);
    QTest::newRow("dashes, two-digit year") << u"4-3-25"_s << jun15 << QDate(2025, 3, 4);
    QTest::newRow("two-digit year 99") << u"31/12/99"_s << jun15 << QDate(1999, 12, 31);
    QTest::newRow("four-digit year") << u"31/12/1999"_s << jun15 << QDate(1999, 12, 31);
    QTest::newRow("one-digit year") << u"4/3/5"_s << jun15 << QDate(2005, 3, 4);
    QTest::newRow("29/2 in a leap year") << u"29/2"_s << QDate(2024, 6, 1) << QDate(2024, 2, 29);
    QTest::newRow("month-first text refused") << u"12/31/2025"_s << jun15 << QDate();
    QTest::newRow("year first unchanged") << u"2025-01-05"_s << jun15 << QDate(2025, 1, 5);
    QTest::newRow("month name unchanged") << u"5 Jan 2025"_s << jun15 << QDate(2025, 1, 5);
}

void TestKvDateTools::parseDayFirst()
{
    QFETCH(QString, text);
    QFETCH(QDate, today);
    QFETCH(QDate, expected);
    QCOMPARE(KvDateTools::parse(text, Order::DayFirst, today), expected);
}

void TestKvDateTools::localeFieldOrder_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<Order>("expected");

    // The C locale writes the day before a month name, as in 5 Jan 2025, yet numeric texts are to
    // be read month first.
    QTest::newRow("C: month name") << u"C"_s << Order::MonthFirst;
    QTest::newRow("en_US") << u"en_US"_s << Order::MonthFirst;
    QTest::newRow("en_GB") << u"en_GB"_s << Order::DayFirst;
    QTest::newRow("de_DE") << u"de_DE"_s << Order::DayFirst;
    QTest::newRow("nl_NL: dashes") << u"nl_NL"_s << Order::DayFirst;
    // The year comes first here, and month-first is expected since the month still precedes the
    // day.
    QTest::newRow("ja_JP: year first") << u"ja_JP"_s << Order::MonthFirst;
}

void TestKvDateTools::localeFieldOrder()
{
    QFETCH(QString, locale);
    QFETCH(Order, expected);
    // localeFieldOrder takes no argument and looks at the default locale, so that must be set
    // first.
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(KvDateTools::localeFieldOrder(), expected);
}

void TestKvDateTools::parseFollowsLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");

    QTest::newRow("en_US numeric") << u"en_US"_s << u"3/4/2025"_s << QDate(2025, 3, 4);
    QTest::newRow("en_GB numeric") << u"en_GB"_s << u"3/4/2025"_s << QDate(2025, 4, 3);
    QTest::newRow("de_DE numeric") << u"de_DE"_s << u"3-4-2025"_s << QDate(2025, 4, 3);
    QTest::newRow("de_DE short, year 24") << u"de_DE"_s << u"01.03.24"_s << QDate(2024, 3, 1);
    QTest::newRow("de_DE short, four-digit year")
        << u"de_DE"_s << u"01.06.1975"_s << QDate(1975, 6, 1);
    QTest::newRow("de_DE short, year 00 leap day")
        << u"de_DE"_s << u"29.02.00"_s << QDate(2000, 2, 29);
    QTest::newRow("de_DE long") << u"de_DE"_s << u"Freitag, 1. März 2024"_s << QDate(2024, 3, 1);
    QTest::newRow("en_US long") << u"en_US"_s << u"Friday, March 1, 2024"_s << QDate(2024, 3, 1);
    // Read from the other end this would be 24 February 2029, a valid date too, so the row tells
    // the two orders apart.
    QTest::newRow("ko_KR short, year first") << u"ko_KR"_s << u"24. 2. 29."_s << QDate(2024, 2, 29);
}

void TestKvDateTools::parseFollowsLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(KvDateTools::parse(text), expected);
}

// A two-digit year is the year ending in those digits nearest to today's: from 50 years
// before today's year to 49 after.
void TestKvDateTools::twoDigitYearNearestToday_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("expected");

    const QDate jun15(2025, 6, 15);
    // 51 could be 1951, 74 years back, or 2051, 26 ahead; the nearer one wins.
    QTest::newRow("en_US short form, 2051")
        << u"en_US"_s << u"6/1/51"_s << jun15 << QDate(2051, 6, 1);
    QTest::newRow("de_DE short form, 2051")
        << u"de_DE"_s << u"01.06.51"_s << jun15 << QDate(2051, 6, 1);
    QTest::newRow("numeric step, month first")
        << u"C"_s << u"6/1/51"_s << jun15 << QDate(2051, 6, 1);
    QTest::newRow("numeric step, day first")
        << u"en_GB"_s << u"1/6/51"_s << jun15 << QDate(2051, 6, 1);
    QTest::newRow("49 years ahead") << u"en_US"_s << u"12/31/74"_s << jun15 << QDate(2074, 12, 31);
    // 1975 and 2075 are both 50 years from 2025; the tie goes to the past. The years are compared,
    // not the days, so 31 December 2074 in the row above is still 49 ahead.
    QTest::newRow("50 years back") << u"en_US"_s << u"1/1/75"_s << jun15 << QDate(1975, 1, 1);
    // From 2080 the window runs from 2030 to 2129, so 29 can't be 2029, which is 51 years back.
    QTest::newRow("the window moves with today")
        << u"en_US"_s << u"6/1/29"_s << QDate(2080, 1, 1) << QDate(2129, 6, 1);
    QTest::newRow("the same text long ago")
        << u"en_US"_s << u"6/1/51"_s << QDate(1990, 1, 1) << QDate(1951, 6, 1);
    QTest::newRow("leap day of 2000") << u"de_DE"_s << u"29.02.00"_s << jun15 << QDate(2000, 2, 29);
    // From 2080, 00 means 2100. The century isn't changed to make the day valid, so the text is
    // refused instead of read as 2000.
    QTest::newRow("2100 has no leap day")
        << u"de_DE"_s << u"29.02.00"_s << QDate(2080, 1, 1) << QDate();
}

void TestKvDateTools::twoDigitYearNearestToday()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QDate, today);
    QFETCH(QDate, expected);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(KvDateTools::parse(text, KvDateTools::localeFieldOrder(), today), expected);
}

// Round trips are read against a pinned today; the window of two-digit years runs from 1975
// to 2074 around it.
static const QDate roundTripToday(2025, 6, 15);

// Dates to write and read back. Each lies in a year from 1975 to 2074, since a two-digit year
// outside that window would read back in another century. 4 March and 3 April 2025 are a pair that
// a swap of day and month would turn into each other.
static const QList<QDate>& roundTripDates()
{
    static const QList<QDate> dates{
        QDate(2024, 2, 29), QDate(1999, 12, 31), QDate(2000, 1, 1),   QDate(2000, 2, 29),
        QDate(2049, 1, 1),  QDate(2049, 12, 31), QDate(2051, 6, 1),   QDate(1975, 1, 1),
        QDate(1976, 6, 15), QDate(2074, 6, 15),  QDate(2074, 12, 31), QDate(2025, 3, 4),
        QDate(2025, 4, 3),  QDate(2025, 11, 12), QDate(1987, 10, 1),
    };
    return dates;
}

static QDate readBack(const QString& shown)
{
    return KvDateTools::parse(shown, KvDateTools::localeFieldOrder(), roundTripToday);
}

void TestKvDateTools::roundTrip_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("date");

    for (const QString& locale : {u"C"_s, u"en_US"_s, u"en_GB"_s, u"de_DE"_s}) {
        // The ISO form keeps the row names the same whatever the default locale is.
        for (const QDate& date : roundTripDates())
            QTest::addRow("%s %s", qPrintable(locale), qPrintable(date.toString(Qt::ISODate)))
                << locale << date;
    }
}

void TestKvDateTools::roundTrip()
{
    QFETCH(QString, locale);
    QFETCH(QDate, date);
    QLocale::setDefault(QLocale(locale));
    // QDate::toString with a format string writes English names in Qt 6, whatever the locale, so
    // this checks the order and separators of the fields. fieldTextReadsBack compares with
    // QLocale's own, localised text.
    const QString shown = date.toString(KvDateTools::formatShort());
    QCOMPARE(readBack(shown), date);
}

// Every locale Qt knows must read back what it writes, not only the pinned ones.
void TestKvDateTools::roundTripEveryLocale()
{
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // An empty list would let the loops below pass without having read a single date.
    QVERIFY(!locales.isEmpty());
    for (const QLocale& locale : locales) {
        QLocale::setDefault(locale);
        for (const QDate& date : roundTripDates()) {
            const QString shown = date.toString(KvDateTools::formatShort());
            const QDate read = readBack(shown);
            // There are no data rows here, so the message itself has to name the locale, its
            // format and both dates.
            if (read != date)
                QFAIL(qPrintable(u"%1 (%2) writes %3 as \"%4\", reads %5"_s.arg(
                    locale.name(), KvDateTools::formatShort(), date.toString(Qt::ISODate), shown,
                    read.toString(Qt::ISODate))));
        }
    }
}

void TestKvDateTools::fieldTextReadsBack_data()
{
    fielddates::addRows();
}

// A field's text reads back as its date, in the locale's short form, with four digits of the
// year where two would name another century.
void TestKvDateTools::fieldTextReadsBack()
{
    QFETCH(QString, locale);
    QFETCH(QDate, date);
    QLocale::setDefault(QLocale(locale));
    const QString text = KvDateTools::fieldText(date);
    QCOMPARE(KvDateTools::parse(text), date);
    const QString shortText = QLocale().toString(date, KvDateTools::formatShort());
    // A text other than the short form is allowed, but it then has to be the one fielddates::typed
    // gives. For 1960, seen from 2025, two digits would name 2060, so the year is written out.
    if (text != shortText)
        QCOMPARE(text, fielddates::typed(date));
    QCOMPARE(KvDateTools::fieldText(date, KvDateTools::formatShort()), text);
    QCOMPARE(KvDateTools::fieldText(QDate()), QString());
}

void TestKvDateTools::fieldTextReadsBackInEveryLocale()
{
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    for (const QLocale& locale : locales) {
        QLocale::setDefault(locale);
        for (const QDate& date : fielddates::dates()) {
            const QString text = KvDateTools::fieldText(date);
            const QDate read = KvDateTools::parse(text);
            if (read != date)
                QFAIL(qPrintable(u"%1 (%2) shows %3 as \"%4\", reads %5"_s.arg(
                    locale.name(), KvDateTools::formatShort(), date.toString(Qt::ISODate), text,
                    read.toString(Qt::ISODate))));
        }
    }
}

// Here text is what stands in a field and shown is the date the field was filled with. A text that
// still means the shown date keeps it: 1/5/60 stays 1960, although 60 seen from 2025 would by
// itself be 2060.
void TestKvDateTools::fieldDate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<QDate>("expected");

    const QDate old(1960, 1, 5);
    QTest::newRow("short text of an old date kept") << u"en_US"_s << u"1/5/60"_s << old << old;
    QTest::newRow("its four-digit text kept") << u"en_US"_s << u"1/5/1960"_s << old << old;
    QTest::newRow("blanks around kept") << u"en_US"_s << u" 1/5/60 "_s << old << old;
    QTest::newRow("de_DE short text kept") << u"de_DE"_s << u"05.01.60"_s << old << old;
    QTest::newRow("de_DE four-digit text kept") << u"de_DE"_s << u"05.01.1960"_s << old << old;
    QTest::newRow("another date typed") << u"en_US"_s << u"1/6/1960"_s << old << QDate(1960, 1, 6);
    QTest::newRow("de_DE another date typed")
        << u"de_DE"_s << u"06.01.1960"_s << old << QDate(1960, 1, 6);
    // Emptying the field, or typing something unreadable, gives no date; the shown one isn't kept.
    QTest::newRow("emptied") << u"en_US"_s << QString() << old << QDate();
    QTest::newRow("unreadable") << u"en_US"_s << u"soon"_s << old << QDate();
    QTest::newRow("nothing shown: parsed")
        << u"en_US"_s << u"2/29/24"_s << QDate() << QDate(2024, 2, 29);
}

void TestKvDateTools::fieldDate()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QDate, shown);
    QFETCH(QDate, expected);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(KvDateTools::fieldDate(text, shown), expected);
}

void TestKvDateTools::parseOtherInputs()
{
    QLocale::setDefault(QLocale(u"en_US"_s));
    const QDate march4(2025, 3, 4);

    QCOMPARE(KvDateTools::parse(QVariant(march4)), march4);
    // The time of day is dropped, even a minute before midnight.
    QCOMPARE(KvDateTools::parse(QVariant(QDateTime(march4, QTime(23, 59)))), march4);
    QCOMPARE(KvDateTools::parse(QVariant(u"3/4/2025"_s)), march4);
    QCOMPARE(KvDateTools::parse(QVariant()), QDate());

    QCOMPARE(KvDateTools::parse("3/4/2025"), march4);
    // The cast gives the null a type, so that the call goes to the const char* form; null must
    // give an invalid date, not a crash.
    QCOMPARE(KvDateTools::parse(static_cast<const char*>(nullptr)), QDate());
    QCOMPARE(KvDateTools::parse(std::string("3/4/2025")), march4);

    // The byte forms are UTF-8: a month name outside ASCII must survive.
    QLocale::setDefault(QLocale(u"de_DE"_s));
    // The ä takes two bytes in UTF-8; read as Latin-1 they would be two characters and März would
    // not be recognised.
    QCOMPARE(KvDateTools::parse("Dienstag, 4. März 2025"), march4);
    QCOMPARE(KvDateTools::parse(std::string("Dienstag, 4. März 2025")), march4);
}

// Both ends count: from 29 February 2024 to 29 February 2028 there are two. Years divisible by 100
// have a leap day when 400 divides them too, hence none in 1900 and one in 2000. A reversed range
// gives 0, not a negative count.
void TestKvDateTools::countFeb29ths_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("expected");

    QTest::newRow("2024 to 2028") << QDate(2024, 1, 1) << QDate(2028, 12, 31) << 2;
    QTest::newRow("both ends on leap days") << QDate(2024, 2, 29) << QDate(2028, 2, 29) << 2;
    QTest::newRow("just misses both") << QDate(2024, 3, 1) << QDate(2028, 2, 28) << 0;
    QTest::newRow("1900 has none") << QDate(1900, 1, 1) << QDate(1900, 12, 31) << 0;
    QTest::newRow("2000 has one") << QDate(2000, 1, 1) << QDate(2000, 12, 31) << 1;
    QTest::newRow("reversed") << QDate(2028, 12, 31) << QDate(2024, 1, 1) << 0;
}

void TestKvDateTools::countFeb29ths()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, expected);
    QCOMPARE(KvDateTools::countFeb29ths(from, to), expected);
}

// Overlap is counted in days with both ends included: 1 to 10 March and 5 to 20 March share 5 to
// 10, which is 10 - 5 + 1 = 6 days. Ranges that meet on one day share 1, adjoining ones 0, and
// swapping the two ranges changes nothing.
void TestKvDateTools::getOverlap_data()
{
    QTest::addColumn<QDate>("start1");
    QTest::addColumn<QDate>("end1");
    QTest::addColumn<QDate>("start2");
    QTest::addColumn<QDate>("end2");
    QTest::addColumn<int>("expected");

    const auto march = [](int day) {
        return QDate(2025, 3, day);
    };
    QTest::newRow("partial") << march(1) << march(10) << march(5) << march(20) << 6;
    QTest::newRow("apart") << march(1) << march(4) << march(5) << march(20) << 0;
    QTest::newRow("touching on one day") << march(1) << march(5) << march(5) << march(20) << 1;
    QTest::newRow("one inside the other") << march(1) << march(31) << march(5) << march(7) << 3;
    QTest::newRow("second first") << march(5) << march(20) << march(1) << march(10) << 6;
}

void TestKvDateTools::getOverlap()
{
    QFETCH(QDate, start1);
    QFETCH(QDate, end1);
    QFETCH(QDate, start2);
    QFETCH(QDate, end2);
    QFETCH(int, expected);
    QCOMPARE(KvDateTools::getOverlap(start1, end1, start2, end2), expected);
}

QTEST_GUILESS_MAIN(TestKvDateTools)
#include "tst_kvdatetools.moc"
