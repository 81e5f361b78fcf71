#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <string>

// Static date functions. parse() is the one conversion of typed or imported date text into a
// date in the whole program.
//
// "The system locale" here is always the default QLocale (QLocale()), which is the system
// locale unless QLocale::setDefault has replaced it; that is how tests pin a locale.
class KvDateTools final
{
public:
    KvDateTools() = delete;

    // Which way round the numeric forms ("3/4", "3/4/25", "3/4/2025") are read.
    enum class FieldOrder
    {
        MonthFirst,
        DayFirst
    };

    // The date of a free-form text, or an invalid date when no form reads it (an empty text
    // included). Tried in this order, every "-" read as "/" and blanks at both ends ignored:
    //  1. month/day: this year, moved back a year for October to December while today is in
    //     January to March, and forward a year for January to March while today is in October
    //     to December;
    //  2. month/day/two-digit year: the year ending in those digits nearest to today's,
    //     from 50 years before today's year to 49 after it (in 2025: 1975 to 2074);
    //  3. month/day/four-digit year (a year of one digit, or of 0001 to 0009, means 200x);
    //  4. month/day followed by this year (so a 29 February reads in a leap year);
    //  5. "d MMM yyyy", 6. "dd MMM yyyy" (English month abbreviations), 7. "yyyy/MM/dd";
    //  8. the locale's short date format, the same with a four-digit year in place of a
    //     two-digit one (what fieldText writes), 9. the long date format; a two-digit year in
    //     these reads with the same window as step 2.
    // Steps 1 to 4 read the day first instead when localeFieldOrder() is DayFirst, so that
    // every date written in formatShort() reads back as the same date. Never throws.
    static QDate parse(const QString& text);
    // The same with the field order of steps 1 to 4 and "today" given by the caller, for text
    // whose order is known regardless of the locale, and for tests.
    static QDate parse(const QString& text, FieldOrder order, const QDate& today);
    // Steps 1 to 7 alone: the same reading without the locale's own formats, so that a text
    // reads the same whatever the locale (files written elsewhere, such as bank statements).
    static QDate parseWithoutLocale(const QString& text, FieldOrder order, const QDate& today);
    // The variant's own date when QVariant::toDate gives a valid one, else the parse of its
    // text.
    static QDate parse(const QVariant& value);
    // The parse of a zero-terminated UTF-8 text (null gives an invalid date).
    static QDate parse(const char* text);
    // The parse of a UTF-8 text.
    static QDate parse(const std::string& text);

    // DayFirst when the locale's short date format writes a numeric day before a numeric
    // month ("dd/MM/yyyy", "dd.MM.yy"); MonthFirst otherwise, also when the month is written
    // as a name ("d MMM yyyy") or the format starts with the year.
    static FieldOrder localeFieldOrder();

    // The locale's short date format; the program writes dates into fields and registers in
    // it.
    static QString formatShort();

    // The text of a date in a field the user edits, which parse() always reads back as that
    // date: the date in `format` (the locale's short format unless given) when that text reads
    // back, else the same format with a four-digit year (a two-digit year names only the
    // century around today), else "yyyy-MM-dd". Empty for an invalid date.
    static QString fieldText(const QDate& date);
    static QString fieldText(const QDate& date, const QString& format);
    // The date a field holds: `shown`, the date the field was filled with, while its text is
    // still what was written for it (fieldText, or shown in the short format), else the parse
    // of the text. So a date the user did not touch keeps its date even where its text alone
    // would read as another. An invalid `shown` only parses.
    static QDate fieldDate(const QString& text, const QDate& shown);

    // The number of 29 Februaries among the days from `from` to `to`, both included; 0 when
    // `to` is before `from`.
    static int countFeb29ths(const QDate& from, const QDate& to);
    // The number of days that the closed ranges start1..end1 and start2..end2 share; 0 when
    // they do not meet.
    static int getOverlap(const QDate& start1, const QDate& end1, const QDate& start2,
                          const QDate& end2);
};
