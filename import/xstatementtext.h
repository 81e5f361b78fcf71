#pragma once

#include "kvdecimal.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringView>

// What the three statement readers share: taking a file in, turning its bytes into text, and
// reading the amounts and dates they find. Statement files come from outside, so every
// function here accepts any input and never throws.
class XStatementText final
{
public:
    XStatementText() = delete;

    // The largest statement file read, in bytes.
    static constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;

    // The bytes of a regular file of at most MaxFileBytes; an empty array for anything else
    // (a folder, a device, a pipe, a missing, unreadable or larger file).
    static QByteArray readFile(const QString& path);

    // The text of a statement's bytes: by its byte-order mark when it has one (which is
    // dropped), else as UTF-8 when the bytes are valid UTF-8, else as Windows-1252.
    static QString decode(QByteArrayView bytes);
    // The same, but a file without a byte-order mark is read in the named encoding when one is
    // given and known; an unknown name falls back to the rule above.
    static QString decode(QByteArrayView bytes, const QByteArray& encoding);

    // Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates, code points
    // beyond U+10FFFF or cut sequences).
    static bool isUtf8(QByteArrayView bytes);

    // The amount of a statement field, in cents. The text is trimmed; then
    //  - an amount in parentheses, "(12.50)" or "($1,234.56)", is negative;
    //  - a comma followed by one or two digits that end the number, with no point after it, is
    //    the decimal mark, and points before it group thousands: "-12,34" is -12.34 and
    //    "1.234,56" is 1234.56, while "1,234" and "1,234.56" keep their meaning;
    //  - anything else is read as KvDecimal reads typed money (arithmetic allowed).
    // An amount that KvDecimal::isStorable() refuses, and any text that is no amount, is 0.
    static KvDecimal readAmount(QStringView text);

    // The text readAmount evaluates: trimmed, parentheses turned into a leading minus sign and a
    // decimal comma into a point (thousands points dropped); other text trimmed only.
    static QString normalizeAmount(QStringView text);

    // A numeric date read month first, whatever the system locale's order, with "today" for
    // the forms without a year. With dayFirst, a text of three parts separated by "/" or "-" is
    // tried first with its first two parts swapped; a text that gives no date that way is read
    // as written.
    static QDate readDate(QStringView text, bool dayFirst, const QDate& today);
};

// The text with the XML character entities of statements resolved, in this order: "&amp;",
// "&apos;", "&quot;", "&lt;", "&gt;" (case-sensitive). Resolving "&amp;" first turns an
// encoded "&amp;lt;" into "<".
QString xmlDecode(const QString& text);

// Reads the dates of one statement: readDate with one file's settings, remembering the dates
// of texts seen before, since a statement repeats its dates line after line.
class XStatementDates final
{
public:
    XStatementDates(bool dayFirst, const QDate& today);

    QDate read(QStringView text);

    bool dayFirst() const { return m_dayFirst; }
    const QDate& today() const { return m_today; }

private:
    bool m_dayFirst;
    QDate m_today;
    QHash<QString, QDate> m_seen;
};
