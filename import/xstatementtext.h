#pragma once

#include "kvdecimal.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>

// What the three statement readers share: taking a file in, turning its bytes into text, and
// reading the amounts and dates they find. Statement files come from outside, so every
// function here accepts any input and never throws.
class XStatementText final
{
public:
    XStatementText() = delete;

    // The largest statement file read, in bytes.
    static constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;

    // The bytes of a regular file of at most maxBytes; an empty array for anything else (a
    // folder, a device, a pipe, a missing, unreadable or larger file). The limit is a parameter
    // so that tests can prove what happens at and past it without writing files of the full
    // size.
    static QByteArray readFile(const QString& path, qint64 maxBytes = MaxFileBytes);

    // The text of a statement's bytes: by its byte-order mark when it has one (which is
    // dropped), else as UTF-8 when the bytes are valid UTF-8, else as Windows-1252.
    static QString decode(QByteArrayView bytes);
    // The same, but a file without a byte-order mark is read in the named encoding when one is
    // given and known; an unknown name falls back to the rule above. Bytes that are valid
    // UTF-8 and hold non-ASCII text are read as UTF-8 whatever other encoding is named:
    // statements are often converted to UTF-8 with their header left as it was, while text in
    // a single-byte code page is practically never valid UTF-8.
    static QString decode(QByteArrayView bytes, const QByteArray& encoding);

    // Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates, code points
    // beyond U+10FFFF or cut sequences).
    static bool isUtf8(QByteArrayView bytes);

    // The amount of a statement field, in cents. The text is trimmed; then
    //  - a euro, pound or yen sign is read as a dollar sign is, before the number (after its
    //    sign, if any) or after it: "£12.50", "-£12.50", "£-12.50", "12.50 €" and
    //    "1.234,56 €" are amounts, "12£50" is none;
    //  - an amount in parentheses, "(12.50)", "($1,234.56)" or "(£12.50)", is negative;
    //  - a comma followed by one or two digits that end the number, with no point after it, is
    //    the decimal mark, and points before it group thousands: "-12,34" is -12.34 and
    //    "1.234,56" is 1234.56, while "1,234" and "1,234.56" keep their meaning;
    //  - anything else is read as KvDecimal reads typed money (arithmetic allowed).
    // Nothing for a text that is no amount ("12.50-", "12.50 DR", "1 234,56", a minus sign
    // other than "-", an empty text), for a number with a decimal beyond the cents that is not
    // 0 ("-1.234"; "-1.230" is -1.23), and for an amount KvDecimal::isStorable() refuses: a
    // statement line is never taken in with an amount it does not hold.
    static std::optional<KvDecimal> readAmount(QStringView text);

    // The text readAmount evaluates: trimmed, its euro, pound or yen sign dropped, parentheses
    // turned into a leading minus sign and a decimal comma into a point (thousands points
    // dropped); other text trimmed only.
    static QString normalizeAmount(QStringView text);

    // A numeric date read month first, whatever the system locale's order, with "today" for
    // the forms without a year. With dayFirst, a text of three parts separated by "/" or "-" is
    // tried first with its first two parts swapped; a text that gives no date that way is read
    // as written.
    // Never consults the locale, so a file reads alike on every system: a text that no
    // month-first (or day-first) form reads is no date.
    static QDate readDate(QStringView text, bool dayFirst, const QDate& today);

    // Whether a word marks a line as a debit (-1: "Debit", "DR", "D", "Withdrawal", "Out",
    // "-") or a credit (+1: "Credit", "CR", "C", "Deposit", "In", "+"), in any letter case; 0
    // for any other text. The text is a whole word, already trimmed.
    static int debitCreditSign(QStringView word);

    // Where the text after the first whole word "CHECK" (any letter case; no letter or digit
    // right before or after it) starts, or -1 when there is none: "CHECK 1234" and
    // "PAID BY CHECK" have the word, "CHECKCARD 0115" and "PAYCHECK" do not. A check number
    // is taken from a payee or memo only after that word.
    static qsizetype afterCheckWord(QStringView text);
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
