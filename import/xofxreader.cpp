#include "xofxreader.h"

#include "kvdatetools.h"
#include "xstatementtext.h"

#include <QRegularExpression>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView OFX_TAG_XOPEN = u"<STMTTRN>";
constexpr QStringView OFX_TAG_XCLSE = u"</STMTTRN>";
constexpr QStringView OFX_TAG_TTYPE = u"<TRNTYPE>";
constexpr QStringView OFX_TAG_CHKNO = u"<CHECKNUM>";
constexpr QStringView OFX_TAG_XMEMO = u"<MEMO>";
constexpr QStringView OFX_TAG_MONEY = u"<TRNAMT>";
constexpr QStringView OFX_TAG_PAYBL = u"<NAME>";
constexpr QStringView OFX_TAG_XDATE = u"<DTPOSTED>";

// How far into the file a header is looked for.
constexpr qsizetype HeaderBytes = 4096;

// Whether the tag (upper-case ASCII, as the tags above) stands in the text at `at`, in any
// letter case. Only ASCII letters are folded: Unicode case folding would take the Kelvin sign
// for a "K", and upper-casing the text itself would move the positions of non-ASCII payees.
bool isTagAt(QStringView text, qsizetype at, QStringView tag)
{
    if (text.size() - at < tag.size())
        return false;
    for (qsizetype i = 0; i < tag.size(); ++i) {
        const char16_t c = text.at(at + i).unicode();
        const char16_t t = tag.at(i).unicode();
        if (c != t && !(t >= u'A' && t <= u'Z' && c == t + (u'a' - u'A')))
            return false;
    }
    return true;
}

// Where the tag next stands in the text from `from` on, in any letter case; -1 when it does
// not. Every tag starts with "<", so only the places of that character are compared.
qsizetype indexOfTag(QStringView text, QStringView tag, qsizetype from)
{
    for (qsizetype at = text.indexOf(u'<', from); at >= 0; at = text.indexOf(u'<', at + 1)) {
        if (isTagAt(text, at, tag))
            return at;
    }
    return -1;
}

// The encoding a CHARSET value of an OFX 1 header names: the Windows code pages by number,
// anything else by its own name.
QByteArray charsetEncoding(const QByteArray& charset)
{
    bool number = false;
    const int page = charset.toInt(&number);
    if (number)
        return page >= 1250 && page <= 1258 ? "windows-" + charset : QByteArray();
    if (charset.compare("NONE", Qt::CaseInsensitive) == 0)
        return {};
    return charset;
}

} // namespace

std::vector<XImportItem> XOFXReader::parse(const QString& path, const QDate& today,
                                           XLeftOut* leftOut, qint64 maxBytes)
{
    QByteArray bytes = XStatementText::readFile(path, maxBytes);
    return parseBytes(std::move(bytes), today, leftOut);
}

std::vector<XImportItem> XOFXReader::parseBytes(QByteArray bytes, const QDate& today,
                                                XLeftOut* leftOut)
{
    if (leftOut)
        *leftOut = XLeftOut();
    if (bytes.isEmpty())
        return {};
    XLeftOut left;
    try {
        const QString text = XStatementText::decode(bytes, declaredEncoding(bytes));
        bytes = QByteArray(); // the text holds it all now
        XStatementDates dates(false, today);
        std::vector<XImportItem> items;
        qsizetype position = 0;
        for (QString block = captureX(text, position); !block.isEmpty();
             block = captureX(text, position)) {
            XImportItem item;
            const QString type = captureValue(block, OFX_TAG_TTYPE);
            item.checkNo = captureValue(block, OFX_TAG_CHKNO).trimmed();
            item.memo = captureValue(block, OFX_TAG_XMEMO).trimmed();
            const QString amount = captureValue(block, OFX_TAG_MONEY).trimmed();
            const std::optional<KvDecimal> read = XStatementText::readAmount(amount);
            item.amount = read.value_or(KvDecimal());
            item.payee = captureValue(block, OFX_TAG_PAYBL).trimmed();
            if (type.contains("DEBIT"_L1, Qt::CaseInsensitive) && item.amount > KvDecimal())
                item.amount = -item.amount;
            if (item.payee.isEmpty())
                std::swap(item.payee, item.memo);
            const QString posted = captureValue(block, OFX_TAG_XDATE);
            item.date = dates.read(posted);
            if (!item.date.isValid() && posted.size() >= 8) {
                // The OFX form YYYYMMDD, followed by anything (a time, a zone).
                item.date = dates.read(
                    QString(posted.mid(4, 2) % u'/' % posted.mid(6, 2) % u'/' % posted.left(4)));
            }
            if (!item.date.isValid())
                ++left.dates;
            else if (amount.isEmpty())
                ++left.noAmount; // never taken as 0.00: a bank writes that out
            else if (!read)
                ++left.amounts;
            else
                items.push_back(std::move(item));
        }
        if (leftOut)
            *leftOut = left;
        return items;
    } catch (...) {
        // Running out of memory on a hostile file ends this read, not the program.
        return {};
    }
}

QString XOFXReader::captureX(QStringView text, qsizetype& position)
{
    if (position < 0 || position >= text.size())
        return {};
    const qsizetype close = indexOfTag(text, OFX_TAG_XCLSE, position);
    if (close < 0) {
        position = text.size();
        return {};
    }
    const qsizetype open = indexOfTag(text.first(close), OFX_TAG_XOPEN, position);
    position = close + OFX_TAG_XCLSE.size();
    if (open < 0)
        return {};
    QString block;
    block.reserve(close - open);
    for (const QChar c : text.sliced(open, close - open)) {
        if (c != u'\r' && c != u'\n')
            block += c;
    }
    return xmlDecode(block);
}

QString XOFXReader::captureValue(QStringView block, QStringView tag)
{
    constexpr QStringView cdataOpen = u"<![CDATA[";
    constexpr QStringView cdataClose = u"]]>";
    const qsizetype at = indexOfTag(block, tag, 0);
    if (at < 0)
        return {};
    QString value;
    qsizetype start = at + tag.size();
    for (;;) {
        qsizetype end = block.indexOf(u'<', start);
        if (end < 0)
            end = block.size();
        value += block.sliced(start, end - start);
        if (!block.sliced(end).startsWith(cdataOpen))
            return value;
        // A CDATA section's text is the value's, "<" included.
        const qsizetype text = end + cdataOpen.size();
        const qsizetype close = block.indexOf(cdataClose, text);
        if (close < 0) {
            // Never closed: its text runs to the next tag, as any value's.
            const qsizetype next = block.indexOf(u'<', text);
            return value + block.sliced(text, (next < 0 ? block.size() : next) - text);
        }
        value += block.sliced(text, close - text);
        start = close + cdataClose.size();
    }
}

QByteArray XOFXReader::declaredEncoding(QByteArrayView bytes)
{
    const QByteArrayView head = bytes.first(std::min(bytes.size(), HeaderBytes));
    const qsizetype firstTag = head.indexOf('<');
    // An OFX 1 header: lines "KEY:VALUE" before the first tag.
    QByteArray encoding;
    QByteArray charset;
    const QByteArray header = head.first(firstTag < 0 ? head.size() : firstTag).toByteArray();
    for (const QByteArray& line : header.split('\n')) {
        const QByteArray entry = line.trimmed();
        const qsizetype colon = entry.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray key = entry.left(colon).trimmed().toUpper();
        const QByteArray value = entry.mid(colon + 1).trimmed();
        if (key == "ENCODING")
            encoding = value;
        else if (key == "CHARSET")
            charset = value;
    }
    if (encoding.compare("UTF-8", Qt::CaseInsensitive) == 0 ||
        encoding.compare("UNICODE", Qt::CaseInsensitive) == 0)
        return "UTF-8";
    if (!charset.isEmpty())
        return charsetEncoding(charset);
    // An XML declaration: <?xml version="1.0" encoding="..."?>.
    const QByteArrayView start = head.trimmed();
    if (start.startsWith("<?xml")) {
        const qsizetype end = start.indexOf("?>");
        static const QRegularExpression declared(uR"(encoding\s*=\s*["']([A-Za-z0-9._:-]+)["'])"_s);
        const QRegularExpressionMatch m =
            declared.match(QString::fromLatin1(start.first(end < 0 ? start.size() : end)));
        if (m.hasMatch())
            return m.captured(1).toLatin1();
    }
    return {};
}
