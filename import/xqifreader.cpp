#include "xqifreader.h"

#include "xstatementtext.h"

#include <QStringView>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The lines of a text, without their ends. A text holding a line feed ends its lines with
// "\n" or "\r\n" (a lone "\r" ends nothing there); a text without one, as old Macintosh
// programs write, ends them with "\r". Past the last line it gives empty lines, as a text
// stream at its end does.
class Lines final
{
public:
    explicit Lines(QStringView text)
        : m_text(text)
        , m_end(text.contains(u'\n') ? u'\n' : u'\r')
    {
    }

    QStringView next()
    {
        if (m_at >= m_text.size())
            return {};
        qsizetype end = m_text.indexOf(m_end, m_at);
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
    QChar m_end;
    qsizetype m_at = 0;
};

// What the records after a header are.
enum class List
{
    Transactions, // the lines of a bank, cash, card or other asset or liability account
    Investment,   // buys, sales and dividends: no bank lines
    Accounts,     // the account a list belongs to (or, with AutoSwitch, many accounts)
    Other,        // categories, classes, memorized payees, securities, prices
};

// The list a "!Type:" header opens, by the name after the colon. A name not known as any
// other list is read as transactions, as a file without a header is.
List listNamed(QStringView name)
{
    QString key;
    for (const QChar c : name) {
        if (!c.isSpace())
            key += c.toLower();
    }
    if (key == "invst"_L1)
        return List::Investment;
    for (const char* other : {"cat", "class", "memorized", "prices", "security", "invitem"}) {
        if (key == QLatin1StringView(other))
            return List::Other;
    }
    return List::Transactions;
}

// Which list the file is in, as its header lines ("!Type:Bank", "!Account",
// "!Option:AutoSwitch") say.
class Headers final
{
public:
    static bool isHeader(QStringView line) { return line.trimmed().startsWith(u'!'); }

    void read(QStringView line)
    {
        const QStringView header = line.trimmed();
        constexpr QLatin1StringView type("!Type:");
        if (header.startsWith(type, Qt::CaseInsensitive)) {
            m_list = listNamed(header.sliced(type.size()));
        } else if (header.startsWith("!Account"_L1, Qt::CaseInsensitive)) {
            m_list = List::Accounts;
        } else if (header.compare("!Option:AutoSwitch"_L1, Qt::CaseInsensitive) == 0) {
            m_autoSwitch = true;
        } else if (header.compare("!Clear:AutoSwitch"_L1, Qt::CaseInsensitive) == 0) {
            m_autoSwitch = false;
            if (m_list == List::Accounts)
                m_list = List::Transactions;
        }
    }

    List list() const { return m_list; }

    // A record of the list is read. Without AutoSwitch an "!Account" header introduces the
    // one account that the transactions after it belong to.
    void recordRead()
    {
        if (m_list == List::Accounts && !m_autoSwitch)
            m_list = List::Transactions;
    }

private:
    List m_list = List::Transactions;
    bool m_autoSwitch = false;
};

// The amount of a T line: its digits, signs, points and commas (currency signs and words
// drop out), negative when the amount stands in parentheses. A debit or credit word in the
// line ("12.50 DR", "12.50 CR") makes the amount negative or positive, whatever its sign.
// Nothing when that is no amount, and when the line holds a minus sign other than "-", which
// dropping would turn into a deposit.
std::optional<KvDecimal> amountOf(QStringView line)
{
    const QStringView rest = line.sliced(1).trimmed();
    QString kept;
    int sign = 0;
    for (qsizetype i = 0; i < rest.size();) {
        const QChar c = rest.at(i);
        if (c.isLetter()) {
            qsizetype end = i + 1;
            while (end < rest.size() && rest.at(end).isLetter())
                ++end;
            // The letters of a currency ("C$", "US$") are no debit or credit word.
            const bool currency =
                (i > 0 && rest.at(i - 1).category() == QChar::Symbol_Currency) ||
                (end < rest.size() && rest.at(end).category() == QChar::Symbol_Currency);
            if (sign == 0 && !currency)
                sign = XStatementText::debitCreditSign(rest.sliced(i, end - i));
            i = end;
            continue;
        }
        if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u',')
            kept += c;
        else if (c == QChar(0x2212) || c == QChar(0xFE63) || c == QChar(0xFF0D) ||
                 c.category() == QChar::Punctuation_Dash)
            return std::nullopt;
        ++i;
    }
    if (rest.startsWith(u'(') && rest.endsWith(u')'))
        kept = u'(' % kept % u')';
    std::optional<KvDecimal> amount = XStatementText::readAmount(kept);
    if (amount && sign != 0 && (*amount < KvDecimal()) != (sign < 0))
        amount = -*amount;
    return amount;
}

// A D line's date text as the date reader takes it: a numeric date with its blanks dropped
// and an apostrophe year ("'24", "' 4") written out as 2000 and its digits, or taken as it is
// when it has four ("'2020"); any other text as it is.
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
    if (!number || year.isEmpty() || year.front() == u'-')
        return date;
    if (year.size() == 4)
        return date.first(apostrophe) % u'/' % year;
    if (year.size() > 2)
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

        Headers headers;
        std::vector<XImportItem> items;
        QStringView line = lines.next();
        skipBlank(line);
        while (!line.isEmpty()) {
            if (Headers::isHeader(line)) {
                headers.read(line);
                line = lines.next();
                skipBlank(line);
                continue;
            }
            XImportItem item;
            bool amountSeen = false;
            bool amountBlank = false;
            bool amountRead = false;
            bool dateSeen = false;
            // A record ends at "^", at an empty line, or at a header, which no record holds.
            bool ended = line.contains(u'^');
            while (!ended) {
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
                        amountBlank = rest.trimmed().isEmpty();
                        item.amount = amount.value_or(KvDecimal());
                        amountSeen = true;
                    }
                    break;
                default:
                    break;
                }
                line = lines.next();
                ended = line.isEmpty() || line.contains(u'^') || Headers::isHeader(line);
            }
            // The "^" line closes the record; a header is read next as itself.
            if (!Headers::isHeader(line)) {
                line = lines.next();
                skipBlank(line);
            }
            const List list = headers.list();
            headers.recordRead();
            if (list == List::Investment && (dateSeen || amountSeen))
                ++left.investment;
            if (list != List::Transactions)
                continue;
            if (item.payee == item.memo)
                item.memo.clear();
            bool number = false;
            const qulonglong check = item.checkNo.toULongLong(&number, 10);
            if (number && check != 0)
                item.checkNo = QString::number(check);
            if (amountRead && item.date.isValid())
                items.push_back(std::move(item));
            else if (!dateSeen && !amountSeen)
                continue; // lines of other codes only: no transaction
            else if (!item.date.isValid())
                ++left.dates;
            else if (!amountSeen || amountBlank)
                ++left.noAmount;
            else
                ++left.amounts;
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
