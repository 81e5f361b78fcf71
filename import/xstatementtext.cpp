#include "xstatementtext.h"

#include "kvdatetools.h"

#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The signs of the currencies statements write beside their amounts, besides the dollar's,
// which the amount evaluator itself ignores.
bool isCurrencySign(QChar c)
{
    return c == u'\u20ac' || c == u'\u00a3' || c == u'\u00a5'; // euro, pound, yen
}

// The text without a euro, pound or yen sign that stands before the number, after the
// number's own sign if it has one ("£12.50", "-£12.50", "£-12.50"), or after
// the number ("12.50 €"), nor the blanks beside that currency sign. A sign anywhere else
// stays, so that the text is no amount.
QString withoutCurrencySign(QStringView text)
{
    if (!text.isEmpty() && isCurrencySign(text.back()))
        return text.chopped(1).trimmed().toString();
    const qsizetype at = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    if (at < text.size() && isCurrencySign(text.at(at)))
        return text.first(at) % text.sliced(at + 1).trimmed();
    return text.toString();
}

// "12.50", "$1,234.56", ".5": what may stand between parentheses for them to mean a negative
// amount. Arithmetic such as "(1+2)" is left to the evaluator.
bool isPlainUnsigned(QStringView text)
{
    if (text.startsWith(u'$'))
        text = text.sliced(1).trimmed();
    bool digit = false;
    for (const QChar c : text) {
        if (isAsciiDigit(c))
            digit = true;
        else if (c != u',' && c != u'.')
            return false;
    }
    return digit;
}

// The text with its decimal comma as a point and its thousands points dropped, when it is a
// number written that way ("-12,34", "$1.234,56"); nothing otherwise.
std::optional<QString> decimalCommaAsPoint(QStringView text)
{
    const qsizetype comma = text.lastIndexOf(u',');
    if (comma < 0 || text.indexOf(u',') != comma)
        return std::nullopt;
    const qsizetype decimals = text.size() - comma - 1;
    if (decimals < 1 || decimals > 2)
        return std::nullopt;
    for (qsizetype i = comma + 1; i < text.size(); ++i) {
        if (!isAsciiDigit(text.at(i)))
            return std::nullopt;
    }
    // A sign and a dollar sign may come first, in either order.
    qsizetype start = 0;
    bool sign = false;
    bool dollar = false;
    while (start < comma) {
        const QChar c = text.at(start);
        if ((c == u'+' || c == u'-') && !sign)
            sign = true;
        else if (c == u'$' && !dollar)
            dollar = true;
        else
            break;
        ++start;
    }
    if (start == comma || !isAsciiDigit(text.at(start)))
        return std::nullopt;
    QString result = text.first(start).toString();
    for (qsizetype i = start; i < comma; ++i) {
        const QChar c = text.at(i);
        if (isAsciiDigit(c))
            result += c;
        else if (c != u'.')
            return std::nullopt;
    }
    result += u'.';
    result += text.sliced(comma + 1);
    return result;
}

// What a plain number's text ("-12.5", " 1,234.56 ", "$.50") holds, read exactly.
struct PlainNumber
{
    // The cents, for the texts on which KvDecimal's evaluation of the same text is known to
    // give the same cents: less than 10^12 whole units, so the evaluator's doubles stay far
    // from a rounding boundary. Nothing for other texts, which are left to KvDecimal.
    std::optional<qint64> cents;
    // Whether the number has a decimal that is not 0 beyond the cents ("-1.234"): no amount of
    // money a statement can hold, and rounding it would take in an amount it does not say.
    bool beyondCents = false;
};

// Statements carry thousands of plain amounts, and the evaluator is far slower than this.
PlainNumber plainNumber(QStringView text)
{
    // As KvDecimal::clean: one leading "=" goes, and "," and "$" are ignored anywhere.
    if (text.startsWith(u'='))
        text = text.sliced(1);
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto skipIgnored = [&] {
        while (i < n && (text.at(i) == u',' || text.at(i) == u'$'))
            ++i;
    };
    const auto skipBlanks = [&] {
        for (skipIgnored(); i < n && (text.at(i) == u' ' || text.at(i) == u'\t'); skipIgnored())
            ++i;
    };
    skipBlanks();
    bool negative = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
        skipIgnored();
    }
    constexpr qint64 wholeLimit = 1'000'000'000'000LL;
    qint64 whole = 0;
    bool wholeTooLarge = false;
    int wholeDigits = 0;
    for (; i < n && isAsciiDigit(text.at(i)); ++i, skipIgnored()) {
        if (!wholeTooLarge)
            whole = whole * 10 + (text.at(i).unicode() - u'0');
        wholeTooLarge = wholeTooLarge || whole >= wholeLimit;
        ++wholeDigits;
    }
    qint64 cents = 0;
    int decimals = 0;
    bool beyondCents = false;
    if (i < n && text.at(i) == u'.') {
        ++i;
        skipIgnored();
        for (; i < n && isAsciiDigit(text.at(i)); ++i, skipIgnored()) {
            if (++decimals > 2)
                beyondCents = beyondCents || text.at(i) != u'0';
            else
                cents = cents * 10 + (text.at(i).unicode() - u'0');
        }
        if (decimals == 1)
            cents *= 10;
    }
    if (wholeDigits == 0 && decimals == 0)
        return {};
    skipBlanks();
    if (i != n)
        return {};
    if (beyondCents || wholeTooLarge)
        return {std::nullopt, beyondCents};
    const qint64 value = whole * 100 + cents;
    return {negative ? -value : value};
}

bool hasNonAscii(QByteArrayView bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) >= 0x80; });
}

// UTF-16 and UTF-32 text may happen to be valid UTF-8 too; their declaration is believed.
bool isWideEncoding(const QByteArray& name)
{
    const std::optional<QStringConverter::Encoding> known =
        QStringConverter::encodingForName(name.constData());
    return known && *known != QStringConverter::Utf8 && *known != QStringConverter::Latin1 &&
           *known != QStringConverter::System;
}

} // namespace

QByteArray XStatementText::readFile(const QString& path, qint64 maxBytes)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > maxBytes)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The file may have grown since it was looked at: one byte more than the limit tells.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return {};
    return bytes;
}

QString XStatementText::decode(QByteArrayView bytes)
{
    return decode(bytes, QByteArray());
}

QString XStatementText::decode(QByteArrayView bytes, const QByteArray& encoding)
{
    if (const std::optional<QStringConverter::Encoding> marked =
            QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*marked);
        return decoder.decode(bytes);
    }
    const bool utf8 = isUtf8(bytes);
    if (!encoding.isEmpty()) {
        QStringDecoder declared(encoding.constData());
        if (declared.isValid() && !(utf8 && hasNonAscii(bytes) && !isWideEncoding(encoding)))
            return declared.decode(bytes);
    }
    if (utf8)
        return QString::fromUtf8(bytes);
    // Banks that do not write UTF-8 nearly always write the Windows code page of Western
    // Europe and the Americas; Latin-1 stands in should the platform lack it.
    QStringDecoder windows("windows-1252");
    if (!windows.isValid())
        return QString::fromLatin1(bytes);
    return windows.decode(bytes);
}

bool XStatementText::isUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        char32_t min = 0;
        char32_t code = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            min = 0x80;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            min = 0x800;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            min = 0x10000;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > n)
            return false;
        for (int k = 1; k < length; ++k) {
            const unsigned char next = p[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

QString XStatementText::normalizeAmount(QStringView text)
{
    // A currency sign may stand outside the parentheses or inside them: "£(12.50)",
    // "(£12.50)".
    QString t = withoutCurrencySign(text.trimmed());
    bool negative = false;
    if (t.size() >= 2 && t.front() == u'(' && t.back() == u')') {
        const QString inner = withoutCurrencySign(QStringView(t).sliced(1, t.size() - 2).trimmed());
        if (isPlainUnsigned(inner)) {
            negative = true;
            t = inner;
        }
    }
    QString result = decimalCommaAsPoint(t).value_or(t);
    if (negative)
        result.prepend(u'-');
    return result;
}

std::optional<KvDecimal> XStatementText::readAmount(QStringView text)
{
    const QString normal = normalizeAmount(text);
    const PlainNumber plain = plainNumber(normal);
    if (plain.beyondCents)
        return std::nullopt;
    if (plain.cents) {
        const KvDecimal value = KvDecimal::fromCount(*plain.cents);
        return value.isStorable() ? std::optional(value) : std::nullopt;
    }
    // Not the text constructor: it reads what it cannot evaluate, and what does not fit, as 0,
    // and a statement's 0.00 must be written as such.
    return KvDecimal::fromText(normal);
}

QDate XStatementText::readDate(QStringView text, bool dayFirst, const QDate& today)
{
    constexpr auto monthFirst = KvDateTools::FieldOrder::MonthFirst;
    const QString trimmed = text.trimmed().toString();
    if (dayFirst) {
        QList<QStringView> parts;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= trimmed.size() && parts.size() <= 3; ++i) {
            if (i == trimmed.size() || trimmed.at(i) == u'/' || trimmed.at(i) == u'-') {
                parts.append(QStringView(trimmed).sliced(start, i - start));
                start = i + 1;
            }
        }
        if (parts.size() == 3) {
            const QString swapped = parts.at(1) % u'/' % parts.at(0) % u'/' % parts.at(2);
            const QDate date = KvDateTools::parseWithoutLocale(swapped, monthFirst, today);
            if (date.isValid())
                return date;
        }
    }
    return KvDateTools::parseWithoutLocale(trimmed, monthFirst, today);
}

int XStatementText::debitCreditSign(QStringView word)
{
    static constexpr QLatin1StringView debits[] = {"DEBIT"_L1,      "DR"_L1,  "D"_L1,
                                                   "WITHDRAWAL"_L1, "OUT"_L1, "-"_L1};
    static constexpr QLatin1StringView credits[] = {"CREDIT"_L1,  "CR"_L1, "C"_L1,
                                                    "DEPOSIT"_L1, "IN"_L1, "+"_L1};
    // Most words are none of these; comparing the sizes first keeps the check cheap enough to
    // ask of every cell of a statement.
    const auto among = [word](const auto& words) {
        return std::any_of(std::begin(words), std::end(words), [word](QLatin1StringView w) {
            return word.size() == w.size() && word.compare(w, Qt::CaseInsensitive) == 0;
        });
    };
    if (among(debits))
        return -1;
    if (among(credits))
        return 1;
    return 0;
}

qsizetype XStatementText::afterCheckWord(QStringView text)
{
    constexpr QLatin1StringView word("CHECK");
    for (qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(word, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + word.size();
        const bool joinedBefore = at > 0 && text.at(at - 1).isLetterOrNumber();
        const bool joinedAfter = end < text.size() && text.at(end).isLetterOrNumber();
        if (!joinedBefore && !joinedAfter)
            return end;
    }
    return -1;
}

QString xmlDecode(const QString& text)
{
    if (!text.contains(u'&'))
        return text;
    QString result = text;
    result.replace(u"&amp;"_s, u"&"_s);
    result.replace(u"&apos;"_s, u"'"_s);
    result.replace(u"&quot;"_s, u"\""_s);
    result.replace(u"&lt;"_s, u"<"_s);
    result.replace(u"&gt;"_s, u">"_s);
    return result;
}

XStatementDates::XStatementDates(bool dayFirst, const QDate& today)
    : m_dayFirst(dayFirst)
    , m_today(today)
{
}

QDate XStatementDates::read(QStringView text)
{
    // A statement has few distinct dates; a file of all different texts only refills this.
    constexpr qsizetype limit = 4096;
    const QString key = text.toString();
    const auto found = m_seen.constFind(key);
    if (found != m_seen.constEnd())
        return *found;
    if (m_seen.size() >= limit)
        m_seen.clear();
    const QDate date = XStatementText::readDate(text, m_dayFirst, m_today);
    m_seen.insert(key, date);
    return date;
}
