#include "kvdatetools.h"

#include <QCalendar>
#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A two-digit year names the year ending in those digits that is nearest to today's: from
// this many years before today's year to 99 years after that.
constexpr int yearsBack = 50;

// The year of the window windowStart..windowStart + 99 that ends in the same two digits.
int yearInWindow(int year, int windowStart)
{
    return windowStart + ((year - windowStart) % 100 + 100) % 100;
}

// Calls field(letter, position, length) for every run of one pattern letter in a date format,
// skipping quoted literal text.
template <typename Field>
void forEachField(const QString& format, Field field)
{
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            quoted = !quoted;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        if (!quoted)
            field(c, i, run);
        i += run;
    }
}

// True when the format writes the year with exactly two digits ("yy", not "yyyy").
bool hasTwoDigitYear(const QString& format)
{
    bool twoDigits = false;
    forEachField(format, [&](QChar c, qsizetype, qsizetype run) {
        if (c == u'y' && run == 2)
            twoDigits = true;
    });
    return twoDigits;
}

// The format with a two-digit year ("yy") written with four digits instead; the format
// itself when it has none.
QString withFourDigitYear(const QString& format)
{
    QString wide = format;
    qsizetype shift = 0;
    forEachField(format, [&](QChar c, qsizetype position, qsizetype run) {
        if (c == u'y' && run == 2) {
            wide.insert(position + shift, u"yy"_s);
            shift += 2;
        }
    });
    return wide;
}

// The text read in a format as the locale reads it; a two-digit year lands in the window of
// 100 years that begins with windowStart.
QDate readDate(const QLocale& locale, const QString& text, const QString& format, int windowStart)
{
    if (!hasTwoDigitYear(format))
        return locale.toDate(text, format);

    // Qt reads two-digit years in the 1900s; only the two digits are the user's, and the
    // fields are moved into the window's year. A 1900s year has the same leap days as the
    // window's year that ends in the same digits, except 1900, which has no 29 February while
    // 2000 has one.
    const QDate date = locale.toDate(text, format);
    if (date.isValid())
        return QDate(yearInWindow(date.year(), windowStart), date.month(), date.day());

    // So a text refused in the Gregorian 1900s gets a second reading in the Julian calendar,
    // where 1900 has its 29 February like every fourth year; only the fields are kept, and a
    // day the window's year does not have (29 February 2100) stays refused.
    const QCalendar julian(QCalendar::System::Julian);
    const QDate julianDate = locale.toDate(text, format, julian);
    if (!julianDate.isValid())
        return {};
    const QCalendar::YearMonthDay parts = julian.partsFromDate(julianDate);
    return QDate(yearInWindow(parts.year, windowStart), parts.month, parts.day);
}

// Qt reads "yyyy" only as four digits; a one-digit year ("3/4/5") is shorthand for 200x and
// is read as that digit with three zeros in front, which the four-digit step then moves.
QString padOneDigitYear(const QString& cleaned)
{
    const qsizetype slash = cleaned.lastIndexOf(u'/');
    if (slash < 0 || slash != cleaned.size() - 2 || !cleaned.back().isDigit())
        return cleaned;
    return cleaned.left(slash + 1) % "000"_L1 % cleaned.back();
}

} // namespace

QDate KvDateTools::parse(const QString& text)
{
    return parse(text, localeFieldOrder(), QDate::currentDate());
}

QDate KvDateTools::parse(const QString& text, FieldOrder order, const QDate& today)
{
    const QDate date = parseWithoutLocale(text, order, today);
    if (date.isValid())
        return date;
    const QString trimmed = text.trimmed();
    const int windowStart = today.year() - yearsBack;
    const QLocale locale;
    const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    const QDate shortForm = readDate(locale, trimmed, shortFormat, windowStart);
    if (shortForm.isValid())
        return shortForm;
    // A date the short format's two digits would misplace is written with four (fieldText).
    const QString wideFormat = withFourDigitYear(shortFormat);
    if (wideFormat != shortFormat) {
        const QDate wideForm = locale.toDate(trimmed, wideFormat);
        if (wideForm.isValid())
            return wideForm;
    }
    return readDate(locale, trimmed, locale.dateFormat(QLocale::LongFormat), windowStart);
}

QDate KvDateTools::parseWithoutLocale(const QString& text, FieldOrder order, const QDate& today)
{
    const bool dayFirst = order == FieldOrder::DayFirst;
    const int windowStart = today.year() - yearsBack;
    const auto read = [windowStart](const QString& value, const QString& format) {
        return readDate(QLocale::c(), value, format, windowStart);
    };
    const QString trimmed = text.trimmed();
    const QString cleaned = QString(trimmed).replace(u'-', u'/');

    // A month and day without a year: the nearest such date around the turn of the year, so
    // that in January a December date means last December and in December a January date
    // means next January. Read against Qt's default year 1900, a 29 February never matches
    // here; the step that appends this year takes it.
    QDate date = read(cleaned, dayFirst ? u"d/M"_s : u"M/d"_s);
    if (date.isValid()) {
        int year = today.year();
        if (today.month() <= 3 && date.month() >= 10)
            --year;
        else if (today.month() >= 10 && date.month() <= 3)
            ++year;
        return QDate(year, date.month(), date.day());
    }

    date = read(cleaned, dayFirst ? u"d/M/yy"_s : u"M/d/yy"_s);
    if (date.isValid())
        return date;

    date = read(padOneDigitYear(cleaned), dayFirst ? u"d/M/yyyy"_s : u"M/d/yyyy"_s);
    if (date.isValid())
        return date.year() <= 9 ? date.addYears(2000) : date;

    const QString withYear =
        QString(trimmed % u'/' % QString::number(today.year())).replace(u'-', u'/');
    date = read(withYear, dayFirst ? u"d/M/yyyy"_s : u"M/d/yyyy"_s);
    if (date.isValid())
        return date;

    date = read(trimmed, u"d MMM yyyy"_s);
    if (date.isValid())
        return date;
    date = read(trimmed, u"dd MMM yyyy"_s);
    if (date.isValid())
        return date;
    return read(cleaned, u"yyyy/MM/dd"_s);
}

QDate KvDateTools::parse(const QVariant& value)
{
    const QDate date = value.toDate();
    return date.isValid() ? date : parse(value.toString());
}

QDate KvDateTools::parse(const char* text)
{
    return text ? parse(QString::fromUtf8(text)) : QDate();
}

QDate KvDateTools::parse(const std::string& text)
{
    return parse(QString::fromStdString(text));
}

KvDateTools::FieldOrder KvDateTools::localeFieldOrder()
{
    qsizetype day = -1;
    qsizetype month = -1;
    bool monthIsName = false;
    forEachField(formatShort(), [&](QChar c, qsizetype position, qsizetype run) {
        if (c == u'd' && run <= 2 && day < 0) // "ddd" and "dddd" are weekday names
            day = position;
        else if (c == u'M' && month < 0) {
            month = position;
            monthIsName = run > 2;
        }
    });
    // A locale that spells the month out ("d MMM yyyy") writes no numeric order of its own,
    // so the month-first reading stays.
    if (day < 0 || month < 0 || monthIsName)
        return FieldOrder::MonthFirst;
    return day < month ? FieldOrder::DayFirst : FieldOrder::MonthFirst;
}

QString KvDateTools::formatShort()
{
    return QLocale().dateFormat(QLocale::ShortFormat);
}

QString KvDateTools::fieldText(const QDate& date)
{
    return fieldText(date, formatShort());
}

QString KvDateTools::fieldText(const QDate& date, const QString& format)
{
    if (!date.isValid())
        return QString();
    const QLocale locale;
    const QString text = locale.toString(date, format);
    if (parse(text) == date)
        return text;
    const QString wideFormat = withFourDigitYear(format);
    if (wideFormat != format) {
        const QString wide = locale.toString(date, wideFormat);
        if (parse(wide) == date)
            return wide;
    }
    // No locale form reads back (a year before 1000, a format without a year): the one form
    // every reading takes.
    return date.toString(Qt::ISODate);
}

QDate KvDateTools::fieldDate(const QString& text, const QDate& shown)
{
    if (shown.isValid()) {
        const QString trimmed = text.trimmed();
        if (trimmed == fieldText(shown) || trimmed == QLocale().toString(shown, formatShort()))
            return shown;
    }
    return parse(text);
}

int KvDateTools::countFeb29ths(const QDate& from, const QDate& to)
{
    // One look per year rather than per day: the ranges can span decades.
    if (!from.isValid() || !to.isValid() || to < from)
        return 0;
    int count = 0;
    for (int year = from.year(); year <= to.year(); ++year) {
        if (!QDate::isLeapYear(year))
            continue;
        const QDate leapDay(year, 2, 29);
        if (leapDay >= from && leapDay <= to)
            ++count;
    }
    return count;
}

int KvDateTools::getOverlap(const QDate& start1, const QDate& end1, const QDate& start2,
                            const QDate& end2)
{
    const QDate start = std::max(start1, start2);
    const QDate end = std::min(end1, end2);
    if (end < start)
        return 0;
    return int(start.daysTo(end) + 1);
}
