#include "xcsvreader.h"

#include <QStringView>

#include <map>
#include <new>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Calls line(view) for every line of the text, without its "\n".
template <typename Line>
void forEachLine(QStringView text, Line line)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        line(text.sliced(start, end - start));
        start = end + 1;
    }
}

// The number of fields of a line: one more than its commas outside quotes.
qsizetype fieldCount(QStringView line)
{
    qsizetype count = 1;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == u',' && !quoted)
            ++count;
    }
    return count;
}

// The field count of the first line of at least three fields (the first kept row), 0 when there
// is none.
qsizetype firstRowFields(QStringView text)
{
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const qsizetype count = fieldCount(text.sliced(start, end - start));
        if (count >= 3)
            return count;
        start = end + 1;
    }
    return 0;
}

// Whether the quoted comma at `at` is a decimal mark: one or two digits follow it and end the
// number, with no point after them ("4,50", not "1,234" or "1,23.4").
bool isDecimalComma(QStringView line, qsizetype at)
{
    qsizetype end = at + 1;
    while (end < line.size() && isAsciiDigit(line.at(end)))
        ++end;
    const qsizetype digits = end - at - 1;
    return digits >= 1 && digits <= 2 && (end == line.size() || line.at(end) != u'.');
}

// Calls field(column, raw) for each field of the line, in order. Quotes group: a comma inside
// them separates nothing. A quoted comma after a digit is a thousands separator and is
// dropped, unless it is a decimal mark, which stays; any other quoted comma becomes a blank.
// Every "~" is dropped. The quotes themselves stay in the raw text.
template <typename Field>
void forEachField(QStringView line, QString& buffer, Field field)
{
    if (!line.contains(u'"') && !line.contains(u'~')) {
        int column = 0;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= line.size(); ++i) {
            if (i == line.size() || line.at(i) == u',') {
                field(column++, line.sliced(start, i - start));
                start = i + 1;
            }
        }
        return;
    }
    buffer.clear();
    int column = 0;
    bool quoted = false;
    QChar previous; // the character before, as the quote rule has left it
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'~') {
            previous = c;
            continue;
        }
        if (c == u',' && !quoted) {
            field(column++, QStringView(buffer));
            buffer.clear();
            previous = c;
            continue;
        }
        if (c == u',') {
            if (!previous.isDigit()) {
                buffer += u' ';
                previous = u' ';
            } else if (isDecimalComma(line, i)) {
                buffer += c;
                previous = c;
            } else {
                previous = u'~';
            }
            continue;
        }
        if (c == u'"')
            quoted = !quoted;
        buffer += c;
        previous = c;
    }
    field(column, QStringView(buffer));
}

// A raw field as it is scored and read: quotes removed, trimmed, every "--" removed, runs of
// blanks made one, XML entities resolved. Most fields need none of it and are handed back as
// they are; the others are cleaned into storage.
QStringView cleanField(QStringView raw, QString& storage)
{
    const bool plain = !raw.contains(u'"') && !raw.contains(u"--") && !raw.contains(u"  ") &&
                       !raw.contains(u'&') &&
                       (raw.isEmpty() || (!raw.front().isSpace() && !raw.back().isSpace()));
    if (plain)
        return raw;
    QString text = raw.toString();
    text.remove(u'"');
    text = text.trimmed();
    text.remove(u"--"_s);
    if (text.contains(u"  "_s)) {
        QString single;
        single.reserve(text.size());
        for (const QChar c : std::as_const(text)) {
            if (c != u' ' || !single.endsWith(u' '))
                single += c;
        }
        text = single;
    }
    storage = xmlDecode(text);
    return storage;
}

QString cleanField(QStringView raw)
{
    QString storage;
    return cleanField(raw, storage).toString();
}

// Whether the field, upper-cased, is the header word (given in upper case).
bool isHeaderWord(QStringView field, QLatin1StringView word)
{
    // Nothing upper-cases into a plain letter from more than one unit.
    if (field.size() > word.size())
        return false;
    bool ascii = true;
    for (const QChar c : field) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    // Upper-casing can change the length of other text (a sharp s becomes "SS").
    if (!ascii)
        return field.toString().toUpper() == word;
    return field.size() == word.size() && field.compare(word, Qt::CaseInsensitive) == 0;
}

// The amount rule's raw value of a field that is no header word.
int amountShape(QStringView field)
{
    // Only these can start an amount; most text is refused here, before any copy.
    const QStringView start = field.trimmed();
    if (start.isEmpty() ||
        !(isAsciiDigit(start.front()) || QStringView(u"+-$(.,").contains(start.front())))
        return 0;
    QString t = XStatementText::normalizeAmount(field);
    t.remove(u'$');
    t.remove(u',');
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t.at(i) == u'+' || t.at(i) == u'-'))
        ++i;
    const qsizetype wholeStart = i;
    while (i < n && isAsciiDigit(t.at(i)))
        ++i;
    if (i == wholeStart)
        return 0;
    if (i == n)
        return 10;
    if (t.at(i) != u'.')
        return 0;
    const qsizetype decimalsStart = ++i;
    while (i < n && isAsciiDigit(t.at(i)))
        ++i;
    if (i != n)
        return 0;
    return i - decimalsStart == 2 ? 30 : 10;
}

// One dated field of a kept row, remembered from the scoring so the date column's dates are
// not read twice: its column and its Julian day.
struct DatedField
{
    qint32 column;
    qint32 day;
};

// From this column on a field scores above 0 for no role but the payee's and the memo's, and
// for those only when it is longer than its place costs: a header word gives 100000 and every
// character one point, while every column further right takes one point off. So only columns
// that hold such a long field can ever win a role there; the others need no totals.
constexpr int FarColumn = 100010;

bool mayWinFarAway(int column, QStringView raw)
{
    return raw.size() > column - FarColumn;
}

} // namespace

std::vector<XImportItem> XCSVReader::parse(const QString& path, bool dayFirst, const QDate& today)
{
    QByteArray bytes = XStatementText::readFile(path);
    return parseBytes(std::move(bytes), dayFirst, today);
}

std::vector<XImportItem> XCSVReader::parseBytes(QByteArray bytes, bool dayFirst, const QDate& today)
{
    m_dates = XStatementDates(dayFirst, today);
    try {
        QString text = XStatementText::decode(bytes);
        bytes = QByteArray(); // the text holds it all now
        // Every line end becomes "\n"; a row is broken in two at each "$,".
        text.replace(u"\r\n"_s, u"\r"_s);
        text.replace(u'\r', u'\n');
        text.replace(u"$,"_s, u"\n,"_s);

        // First reading: score the columns. Totals are kept for the columns up to FarColumn
        // that hold a field, and beyond it only for those that may win a role at all.
        const qsizetype columns = firstRowFields(text);
        std::vector<CSVScoreStruct> near;
        std::map<int, CSVScoreStruct> far;
        QString buffer;
        if (columns > FarColumn) {
            forEachLine(text, [&](QStringView line) {
                if (fieldCount(line) < 3)
                    return;
                forEachField(line, buffer, [&](int column, QStringView raw) {
                    if (column >= FarColumn && column < columns && mayWinFarAway(column, raw))
                        far.emplace(column, CSVScoreStruct());
                });
            });
        }
        bool malformed = false;
        std::vector<DatedField> dated;
        std::vector<std::size_t> rowDated; // each kept row's first entry in dated
        QString cleaned;
        forEachLine(text, [&](QStringView line) {
            if (malformed || fieldCount(line) < 3)
                return;
            rowDated.push_back(dated.size());
            forEachField(line, buffer, [&](int column, QStringView raw) {
                if (raw.isEmpty() || malformed)
                    return;
                if (column >= columns) {
                    malformed = true;
                    return;
                }
                CSVScoreStruct* totals = nullptr;
                if (column < FarColumn) {
                    if (std::size_t(column) >= near.size())
                        near.resize(std::size_t(column) + 1);
                    totals = &near[std::size_t(column)];
                } else if (const auto found = far.find(column); found != far.end()) {
                    totals = &found->second;
                } else {
                    return;
                }
                const Scores s = scoreField(cleanField(raw, cleaned), column);
                *totals += s.points;
                if (s.parsed.isValid())
                    dated.push_back(DatedField{column, qint32(s.parsed.toJulianDay())});
            });
        });
        if (malformed)
            return {};
        rowDated.push_back(dated.size());

        std::vector<int> columnOf(near.size());
        std::iota(columnOf.begin(), columnOf.end(), 0);
        for (const auto& [column, totals] : far) {
            near.push_back(totals);
            columnOf.push_back(column);
        }
        int chosen[5] = {-1, -1, -1, -1, -1};
        for (const int role : {DateRole, AmountRole, PayeeRole, CodeRole, MemoRole}) {
            int index = 0;
            if (bestScore(near, role, index))
                chosen[role] = columnOf[std::size_t(index)];
        }

        // Second reading: the lines, from the chosen columns of every kept row.
        std::vector<XImportItem> items;
        std::size_t row = 0;
        forEachLine(text, [&](QStringView line) {
            if (fieldCount(line) < 3)
                return;
            XImportItem item;
            QString code;
            forEachField(line, buffer, [&](int column, QStringView raw) {
                if (raw.isEmpty())
                    return;
                if (column == chosen[AmountRole])
                    item.amount = XStatementText::readAmount(cleanField(raw));
                else if (column == chosen[PayeeRole])
                    item.payee = cleanField(raw);
                else if (column == chosen[MemoRole])
                    item.memo = cleanField(raw);
                else if (column == chosen[CodeRole])
                    code = cleanField(raw);
            });
            for (std::size_t i = rowDated[row]; i < rowDated[row + 1]; ++i) {
                if (dated[i].column == chosen[DateRole])
                    item.date = QDate::fromJulianDay(dated[i].day);
            }
            ++row;
            if (!item.date.isValid())
                return;
            item.checkNo = parseCheckNo(code);
            if (item.checkNo.isEmpty() && item.payee.toUpper().contains("CHECK"_L1))
                item.checkNo = parseCheckNo(item.payee);
            if (item.checkNo.isEmpty() && item.memo.toUpper().contains("CHECK"_L1))
                item.checkNo = parseCheckNo(item.memo);
            items.push_back(std::move(item));
        });
        return items;
    } catch (...) {
        // Running out of memory on a hostile file ends this read, not the program.
        return {};
    }
}

XCSVReader::Scores XCSVReader::scoreField(QStringView field, int column)
{
    const int place = 10 - column;
    const auto placed = [place](qint64 raw) {
        return raw == 0 ? 0 : int(raw + place);
    };
    const auto word = [field](QLatin1StringView header) {
        return isHeaderWord(field, header);
    };

    Scores s;
    CSVScoreStruct& p = s.points;
    s.parsed = parseDate(field);
    p.date = placed(s.parsed.isValid() ? 10 : (word("DATE"_L1) || word("POST"_L1)) ? 100000 : 0);
    p.amount = placed(word("AMOUNT"_L1) ? 100000 : amountShape(field));
    p.code = placed(p.date == 0 && field.size() < 15 ? 10 : 0);
    const qint64 text = p.date == 0 && p.amount == 0 ? field.size() : 0;
    p.payee = placed((word("PAYABLE TO"_L1) || word("DESCRIPTION"_L1) ? 100000 : 0) + text);
    p.memo = placed((word("MEMO"_L1) ? 100000 : 0) + text);
    return s;
}

int XCSVReader::scoreDate(const QString& field, int column)
{
    return int(scoreField(field, column).points.date);
}

int XCSVReader::scoreAmnt(const QString& field, int column)
{
    return int(scoreField(field, column).points.amount);
}

int XCSVReader::scoreCode(const QString& field, int column)
{
    return int(scoreField(field, column).points.code);
}

int XCSVReader::scorePyto(const QString& field, int column)
{
    return int(scoreField(field, column).points.payee);
}

int XCSVReader::scoreMemo(const QString& field, int column)
{
    return int(scoreField(field, column).points.memo);
}

bool XCSVReader::bestScore(std::vector<CSVScoreStruct>& table, int role, int& column)
{
    if (table.empty() || role < DateRole || role > MemoRole)
        return false;
    const auto total = [role](CSVScoreStruct& s) -> qint64& {
        switch (role) {
        case DateRole:
            return s.date;
        case AmountRole:
            return s.amount;
        case CodeRole:
            return s.code;
        case PayeeRole:
            return s.payee;
        default:
            return s.memo;
        }
    };
    std::size_t best = 0;
    for (std::size_t c = 1; c < table.size(); ++c) {
        if (total(table[c]) > total(table[best]))
            best = c;
    }
    CSVScoreStruct& winner = table[best];
    if (total(winner) <= 0)
        return false;
    const qint64 kept = total(winner);
    winner = CSVScoreStruct();
    total(winner) = kept;
    column = int(best);
    return true;
}

QDate XCSVReader::parseDate(const QString& field)
{
    return parseDate(QStringView(field));
}

QDate XCSVReader::parseDate(QStringView field)
{
    if (field.isEmpty())
        return {};
    for (const QChar c : field) {
        if (!isAsciiDigit(c) && c != u'/' && c != u'-')
            return {};
    }
    return m_dates.read(field);
}

QString XCSVReader::parseCheckNo(const QString& text)
{
    QString blanked = text;
    blanked.replace(u'~', u' ');
    blanked.replace(u'_', u' ');
    for (const QStringView part : QStringView(blanked).tokenize(u' ')) {
        if (part.contains(u'.'))
            continue;
        bool ok = false;
        const qint64 number = part.toLongLong(&ok, 10);
        if (ok && number >= 1 && number <= 2147483647)
            return QString::number(number);
    }
    return {};
}
