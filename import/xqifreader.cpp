#include "xqifreader.h"

#include "xstatementtext.h"

#include <QStringView>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The lines of a text, without their ends ("\n" or "\r\n"; a lone "\r" ends nothing). Past
// the last line it gives empty lines, as a text stream at its end does.
class Lines final
{
public:
    explicit Lines(QStringView text)
        : m_text(text)
    {
    }

    QStringView next()
    {
        if (m_at >= m_text.size())
            return {};
        qsizetype end = m_text.indexOf(u'\n', m_at);
        if (end < 0)
            end = m_text.size();
        QStringView line = m_text.sliced(m_at, end - m_at);
        m_at = end + 1;
        if (line.endsWith(u'\r'))
            line.chop(1);
        return line;
    }

    bool atEnd() const { return m_at >= m_text.size(); }

private:
    QStringView m_text;
    qsizetype m_at = 0;
};

// The amount of a T line: its digits, signs, points and commas (currency signs and words
// drop out), negative when the amount stands in parentheses. Nothing when that is no amount,
// and when the line holds a minus sign other than "-", which dropping would turn into a
// deposit.
std::optional<KvDecimal> amountOf(QStringView line)
{
    const QStringView rest = line.sliced(1).trimmed();
    QString kept;
    for (const QChar c : rest) {
        if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u',')
            kept += c;
        else if (c == QChar(0x2212) || c == QChar(0xFE63) || c == QChar(0xFF0D) ||
                 c.category() == QChar::Punctuation_Dash)
            return std::nullopt;
    }
    if (rest.startsWith(u'(') && rest.endsWith(u')'))
        kept = u'(' % kept % u')';
    return XStatementText::readAmount(kept);
}

// A D line's date text as the date reader takes it: a numeric date with its blanks dropped
// and an apostrophe year ("'24", "' 4") written out as 2000 and its digits; any other text
// as it is.
QString dateText(QStringView text)
{
    QString date;
    for (const QChar c : text) {
        if ((c >= u'0' && c <= u'9') || c == u'/' || c == u'-' || c == u'\'')
            date += c;
        else if (!c.isSpace())
            return text.toString();
    }
    const qsizetype apostrophe = date.indexOf(u'\'');
    if (apostrophe < 0)
        return date;
    const QStringView year = QStringView(date).sliced(apostrophe + 1);
    bool number = false;
    const int digits = year.toInt(&number);
    if (!number || year.isEmpty() || year.size() > 2 || year.front() == u'-')
        return date;
    return date.first(apostrophe) % u'/' % QString::number(2000 + digits);
}

} // namespace

std::vector<XImportItem> XQIFReader::parse(const QString& path, bool dayFirst, const QDate& today,
                                           XLeftOut* leftOut, qint64 maxBytes)
{
    QByteArray bytes = XStatementText::readFile(path, maxBytes);
    return parseBytes(std::move(bytes), dayFirst, today, leftOut);
}

std::vector<XImportItem> XQIFReader::parseBytes(QByteArray bytes, bool dayFirst, const QDate& today,
                                                XLeftOut* leftOut)
{
    XLeftOut left;
    try {
        const QString text = XStatementText::decode(bytes);
        bytes = QByteArray(); // the text holds it all now
        XStatementDates dates(dayFirst, today);
        Lines lines(text);
        const auto skipBlank = [&lines](QStringView& line) {
            while (line.isEmpty() && !lines.atEnd())
                line = lines.next();
        };

        QStringView line = lines.next();
        skipBlank(line);
        if (line.contains("!Account"_L1)) {
            // The account block's lines (its D and N lines included) say nothing about the
            // transactions.
            do {
                line = lines.next();
            } while (!line.contains(u'^') && !line.isEmpty());
            line = lines.next();
        } else if (line.contains("!Type:"_L1)) {
            line = lines.next();
        }
        skipBlank(line);

        std::vector<XImportItem> items;
        while (!line.isEmpty()) {
            XImportItem item;
            bool amountSeen = false;
            bool amountRead = false;
            bool dateSeen = false;
            // A header block further on ("!Account", "!Type:") is no transaction.
            const bool header = line.startsWith(u'!');
            while (!line.contains(u'^')) {
                QString code = line.toString();
                code.remove(u'"');
                const QStringView rest =
                    QStringView(code).sliced(std::min<qsizetype>(1, code.size()));
                // A memo or payee line may also mention a check and give its number.
                const auto takeText = [&](QString& text) {
                    text = rest.trimmed().toString();
                    if (item.checkNo.isEmpty())
                        item.checkNo = parseCheckNo(text);
                };
                switch (code.isEmpty() ? 0 : code.front().unicode()) {
                case u'D':
                    item.date = dates.read(dateText(rest));
                    dateSeen = true;
                    break;
                case u'M':
                    takeText(item.memo);
                    break;
                case u'N':
                    item.checkNo = rest.trimmed().toString();
                    if (item.checkNo == "N/A"_L1)
                        item.checkNo.clear();
                    break;
                case u'P':
                    takeText(item.payee);
                    break;
                case u'T':
                    if (!amountSeen) {
                        const std::optional<KvDecimal> amount = amountOf(code);
                        amountRead = amount.has_value();
                        item.amount = amount.value_or(KvDecimal());
                        if (item.amount > KvDecimal() && code.contains("Dr"_L1))
                            item.amount = -item.amount;
                        amountSeen = true;
                    }
                    break;
                default:
                    break;
                }
                line = lines.next();
                if (line.isEmpty())
                    break;
            }
            if (item.payee == item.memo)
                item.memo.clear();
            bool number = false;
            const qulonglong check = item.checkNo.toULongLong(&number, 10);
            if (number && check != 0)
                item.checkNo = QString::number(check);
            if (amountRead && item.date.isValid()) {
                items.push_back(std::move(item));
            } else if ((dateSeen || amountSeen) && !header) {
                if (!item.date.isValid())
                    ++left.dates;
                else
                    ++left.amounts;
            }
            line = lines.next();
            skipBlank(line);
        }
        if (leftOut)
            *leftOut = left;
        return items;
    } catch (...) {
        // Running out of memory on a hostile file ends this read, not the program.
        if (leftOut)
            *leftOut = XLeftOut();
        return {};
    }
}

QString XQIFReader::parseCheckNo(const QString& text)
{
    const qsizetype after = XStatementText::afterCheckWord(text);
    if (after < 0)
        return {};
    QString digits;
    for (const QChar c : QStringView(text).sliced(after)) {
        if (c.isDigit())
            digits += c;
    }
    return digits;
}
