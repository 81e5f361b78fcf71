#include "xqifreader.h"

#include "xstatementtext.h"

#include <QStringView>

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
// drop out), negative when the amount stands in parentheses.
KvDecimal amountOf(QStringView line)
{
    const QStringView rest = line.sliced(1).trimmed();
    QString kept;
    for (const QChar c : rest) {
        if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u',')
            kept += c;
    }
    if (rest.startsWith(u'(') && rest.endsWith(u')'))
        kept = u'(' % kept % u')';
    return XStatementText::readAmount(kept);
}

} // namespace

std::vector<XImportItem> XQIFReader::parse(const QString& path, bool dayFirst, const QDate& today)
{
    QByteArray bytes = XStatementText::readFile(path);
    return parseBytes(std::move(bytes), dayFirst, today);
}

std::vector<XImportItem> XQIFReader::parseBytes(QByteArray bytes, bool dayFirst, const QDate& today)
{
    try {
        const QString text = XStatementText::decode(bytes);
        bytes = QByteArray(); // the text holds it all now
        XStatementDates dates(dayFirst, today);
        Lines lines(text);

        QStringView line = lines.next();
        while (line.isEmpty() && !lines.atEnd())
            line = lines.next();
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

        std::vector<XImportItem> items;
        while (!line.isEmpty()) {
            XImportItem item;
            bool amountSeen = false;
            bool dateSeen = false;
            while (!line.contains(u'^')) {
                QString code = line.toString();
                code.remove(u'"');
                const QStringView rest =
                    QStringView(code).sliced(std::min<qsizetype>(1, code.size()));
                // A memo or payee line may also mention a check and give its number.
                const auto takeText = [&](QString& text) {
                    if (item.checkNo.isEmpty())
                        item.checkNo = parseCheckNo(code);
                    text = rest.trimmed().toString();
                };
                switch (code.isEmpty() ? 0 : code.front().unicode()) {
                case u'D':
                    item.date = dates.read(rest);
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
                        item.amount = amountOf(code);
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
            if (amountSeen && dateSeen && item.date.isValid())
                items.push_back(std::move(item));
            line = lines.next();
        }
        return items;
    } catch (...) {
        // Running out of memory on a hostile file ends this read, not the program.
        return {};
    }
}

QString XQIFReader::parseCheckNo(const QString& line)
{
    if (!line.contains("check"_L1, Qt::CaseInsensitive))
        return {};
    QString digits;
    for (const QChar c : line) {
        if (c.isDigit())
            digits += c;
    }
    return digits;
}
