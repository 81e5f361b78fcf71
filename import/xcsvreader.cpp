#include "xcsvreader.h"

#include <QLocale>
#include <QSet>
#include <QStringView>

#include <algorithm>
#include <array>
#include <map>
#include <new>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The quote rule every reading of a row shares: a quotation mark opens or closes a quoted
// part, inside which commas and line breaks separate nothing; a part still open
// XCSVReader::MaxQuoted characters after its mark ends there. Positions count from the row's
// start, so the row's splitting and the reading of its fields agree.
struct Quotes
{
    bool open = false;
    qsizetype openedAt = 0;

    // Called for every character of the row in order, before `open` is read for it.
    void see(QChar c, qsizetype position)
    {
        if (open && position - openedAt >= XCSVReader::MaxQuoted)
            open = false;
        if (c == u'"') {
            open = !open;
            openedAt = position;
        }
    }
};

// Where the row that starts at start ends: at its "\n" or the end of the text. A row is a line,
// or several lines when a quoted field holds line breaks.
qsizetype rowEnd(QStringView text, qsizetype start)
{
    qsizetype end = text.indexOf(u'\n', start);
    if (end < 0)
        end = text.size();
    if (!text.sliced(start, end - start).contains(u'"'))
        return end;
    Quotes quotes;
    for (end = start; end < text.size(); ++end) {
        const QChar c = text.at(end);
        quotes.see(c, end - start);
        if (c == u'\n' && !quotes.open)
            break;
    }
    return end;
}

// Calls row(view) for every row of the text, without its "\n".
template <typename Row>
void forEachRow(QStringView text, Row row)
{
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = rowEnd(text, start);
        row(text.sliced(start, end - start));
        start = end + 1;
    }
}

// The number of fields of a row: one more than its commas outside quotes.
qsizetype fieldCount(QStringView row)
{
    if (!row.contains(u'"'))
        return row.count(u',') + 1;
    qsizetype count = 1;
    Quotes quotes;
    for (qsizetype i = 0; i < row.size(); ++i) {
        const QChar c = row.at(i);
        quotes.see(c, i);
        if (c == u',' && !quotes.open)
            ++count;
    }
    return count;
}

// The field count of the first row of at least three fields (the first kept row), 0 when there
// is none.
qsizetype firstRowFields(QStringView text)
{
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = rowEnd(text, start);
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
    Quotes quotes;
    QChar previous; // the character before, as the quote rule has left it
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        quotes.see(c, i);
        if (c == u'~') {
            previous = c;
            continue;
        }
        if (c == u',' && !quotes.open) {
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
        buffer += c;
        previous = c;
    }
    field(column, QStringView(buffer));
}

// A raw field as it is scored and read: quotes removed, line breaks made blanks, trimmed,
// every "--" removed, runs of blanks made one, XML entities resolved. Most fields need none of
// it and are handed back as they are; the others are cleaned into storage.
QStringView cleanField(QStringView raw, QString& storage)
{
    // Every field of every row comes here, most of them plain: one look at each character.
    const auto isPlain = [raw] {
        if (raw.isEmpty())
            return true;
        if (raw.front().isSpace() || raw.back().isSpace())
            return false;
        QChar previous;
        for (const QChar c : raw) {
            if (c == u'"' || c == u'&' || c == u'\n' || ((c == u'-' || c == u' ') && c == previous))
                return false;
            previous = c;
        }
        return true;
    };
    if (isPlain())
        return raw;
    QString text = raw.toString();
    text.remove(u'"');
    text.replace(u'\n', u' ');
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

// The amount rule's raw value of a field that is no header word.
int amountShape(QStringView field)
{
    // Only these can start an amount; most text is refused here, before any copy.
    const QStringView start = field.trimmed();
    if (start.isEmpty() || !(isAsciiDigit(start.front()) ||
                             QStringView(u"+-$(.,\u20ac\u00a3\u00a5").contains(start.front())))
        return 0;
    // Without its euro, pound or yen sign too: a column of "£12.50" is a column of amounts.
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

// What a header word names about its column, beyond the words the scores know.
enum class Header : quint8
{
    None,
    Date,
    Amount,
    Payee,
    Code,
    Memo,
    Debit,
    Credit,
    NotAmount, // a balance, a card or an account number
    Type,      // whether a line is a debit or a credit
};

// The header a cleaned field names as a whole field in any letter case; debit and credit
// columns are named otherwise (flowHeaderOf).
Header headerOf(QStringView field)
{
    struct Word
    {
        QLatin1StringView text;
        Header header;
    };
    static constexpr Word words[] = {
        {"DATE"_L1, Header::Date},
        {"POST"_L1, Header::Date},
        {"AMOUNT"_L1, Header::Amount},
        {"PAYABLE TO"_L1, Header::Payee},
        {"DESCRIPTION"_L1, Header::Payee},
        {"MEMO"_L1, Header::Memo},
        {"CHECK NUMBER"_L1, Header::Code},
        {"CHECKNUMBER"_L1, Header::Code},
        {"CHECK NO."_L1, Header::Code},
        {"CHECK #"_L1, Header::Code},
        {"NUMBER"_L1, Header::Code},
        {"NUM"_L1, Header::Code},
        {"BALANCE"_L1, Header::NotAmount},
        {"RUNNING BALANCE"_L1, Header::NotAmount},
        {"RUNNINGBALANCE"_L1, Header::NotAmount},
        {"AVAILABLE BALANCE"_L1, Header::NotAmount},
        {"LEDGER BALANCE"_L1, Header::NotAmount},
        {"CARD NO."_L1, Header::NotAmount},
        {"CARD NUMBER"_L1, Header::NotAmount},
        {"ACCOUNT"_L1, Header::NotAmount},
        {"ACCOUNT NUMBER"_L1, Header::NotAmount},
        {"TYPE"_L1, Header::Type},
        {"TRANSACTION TYPE"_L1, Header::Type},
        {"DEBIT/CREDIT"_L1, Header::Type},
        {"DR/CR"_L1, Header::Type},
        {"CREDIT/DEBIT"_L1, Header::Type},
        {"CR/DR"_L1, Header::Type},
        {"CREDIT DEBIT INDICATOR"_L1, Header::Type},
        {"DEBIT CREDIT INDICATOR"_L1, Header::Type},
        {"SIGN"_L1, Header::Type},
    };
    // Every word starts with a letter and is at most 22 long, and nothing upper-cases into a
    // plain letter from more than one unit; most fields are refused here.
    if (field.isEmpty() || field.size() > 22 || !field.front().isLetter())
        return Header::None;
    // Upper-casing other text can change its length (a sharp s becomes "SS") or turn it into
    // plain letters (a dotless i becomes "I").
    const bool ascii =
        std::all_of(field.begin(), field.end(), [](QChar c) { return c.unicode() < 0x80; });
    const QString upper = ascii ? QString() : field.toString().toUpper();
    for (const Word& w : words) {
        if (ascii ? field.size() == w.text.size() && field.compare(w.text, Qt::CaseInsensitive) == 0
                  : upper == w.text)
            return w.header;
    }
    return Header::None;
}

// Whether a word is the ISO code of a currency in use ("EUR", "gbp"): three letters that some
// locale takes as its currency's code.
bool isCurrencyCode(QStringView word)
{
    static const QSet<QString> codes = [] {
        QSet<QString> all;
        for (const QLocale& locale : QLocale::matchingLocales(
                 QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
            const QString code = locale.currencySymbol(QLocale::CurrencyIsoCode);
            if (code.size() == 3)
                all.insert(code);
        }
        return all;
    }();
    return word.size() == 3 && codes.contains(word.toString().toUpper());
}

bool isWord(QStringView word, QLatin1StringView name)
{
    return word.size() == name.size() && word.compare(name, Qt::CaseInsensitive) == 0;
}

// Whether a header names a column of money going out (Header::Debit) or coming in
// (Header::Credit), as banks print such names: in any letter case, with a bracketed part
// ("(EUR)", "[$]"), a currency sign, the words "amount" or "amt", and a currency's code as
// the first or last word left aside. "Debit Amount", "Paid out", "Withdrawals (SGD)" and
// "Money In GBP" name them; "Amount (GBP)" and "Credit Card" do not. A card statement's
// "Payment" is money in, so it names neither.
Header flowHeaderOf(QStringView field)
{
    // Longer fields are never such names; most fields are refused here, before any reading.
    if (field.isEmpty() || field.size() > 40)
        return Header::None;
    // The words, runs of letters and digits outside brackets; four are more than any name has.
    std::array<QStringView, 4> words;
    std::size_t count = 0;
    int depth = 0;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= field.size(); ++i) {
        const QChar c = i < field.size() ? field.at(i) : QChar(u' ');
        const bool letter = depth == 0 && c.isLetterOrNumber();
        if (letter && start < 0)
            start = i;
        if (!letter && start >= 0) {
            const QStringView word = field.sliced(start, i - start);
            start = -1;
            if (!isWord(word, "amount"_L1) && !isWord(word, "amt"_L1)) {
                if (count == words.size())
                    return Header::None;
                words[count++] = word;
            }
        }
        if (c == u'(' || c == u'[')
            ++depth;
        else if ((c == u')' || c == u']') && depth > 0)
            --depth;
    }
    if (count > 1 && isCurrencyCode(words[count - 1])) {
        --count;
    } else if (count > 1 && isCurrencyCode(words[0])) {
        std::rotate(words.begin(), words.begin() + 1, words.begin() + count);
        --count;
    }
    static constexpr QLatin1StringView debits[] = {
        "debit"_L1,    "debits"_L1,    "dr"_L1,      "withdrawal"_L1, "withdrawals"_L1,
        "paid out"_L1, "money out"_L1, "out"_L1,     "outflow"_L1,    "outflows"_L1,
        "spent"_L1,    "charge"_L1,    "charges"_L1,
    };
    static constexpr QLatin1StringView credits[] = {
        "credit"_L1,  "credits"_L1,  "cr"_L1,       "deposit"_L1, "deposits"_L1,
        "paid in"_L1, "money in"_L1, "in"_L1,       "inflow"_L1,  "inflows"_L1,
        "receipt"_L1, "receipts"_L1, "received"_L1,
    };
    // A name of one word or of two separated by a blank.
    const auto isName = [&words, count](QLatin1StringView name) {
        const qsizetype blank = name.indexOf(u' ');
        if (blank < 0)
            return count == 1 && isWord(words[0], name);
        return count == 2 && isWord(words[0], name.first(blank)) &&
               isWord(words[1], name.sliced(blank + 1));
    };
    if (std::any_of(std::begin(debits), std::end(debits), isName))
        return Header::Debit;
    if (std::any_of(std::begin(credits), std::end(credits), isName))
        return Header::Credit;
    return Header::None;
}

// The header a cleaned field of the header row names.
Header namedHeaderOf(QStringView field)
{
    const Header header = headerOf(field);
    return header != Header::None ? header : flowHeaderOf(field);
}

// The header that names a role's column.
constexpr Header roleHeader[] = {Header::Date, Header::Amount, Header::Code, Header::Payee,
                                 Header::Memo};

// Whether a field has the shape of a numeric date ("01/15/2024", "2024-01-15"): digits, "/"
// and "-" only, a digit first and a separator in it. Rows before the first such row are the
// header and whatever a bank writes above it.
bool isDateShaped(QStringView field)
{
    if (field.isEmpty() || !isAsciiDigit(field.front()))
        return false;
    bool separator = false;
    for (const QChar c : field) {
        if (c == u'/' || c == u'-')
            separator = true;
        else if (!isAsciiDigit(c))
            return false;
    }
    return separator;
}

qint64& totalOf(CSVScoreStruct& s, int role)
{
    switch (role) {
    case XCSVReader::DateRole:
        return s.date;
    case XCSVReader::AmountRole:
        return s.amount;
    case XCSVReader::CodeRole:
        return s.code;
    case XCSVReader::PayeeRole:
        return s.payee;
    default:
        return s.memo;
    }
}

// Gives the column at index the role: its totals for the other roles become 0.
void assign(std::vector<CSVScoreStruct>& table, std::size_t index, int role)
{
    CSVScoreStruct& winner = table[index];
    const qint64 kept = totalOf(winner, role);
    winner = CSVScoreStruct();
    totalOf(winner, role) = kept;
}

// What the dated rows hold in one column: words that mark a line as a debit or a credit, and
// other text.
struct SignCells
{
    bool word = false;
    bool other = false;

    // Whether the column marks each line as a debit or a credit: it holds such words and
    // nothing else. A column that mixes them with other codes ("DEB", "BGC", "C" for a
    // cheque) says nothing about the sign, not even where its code happens to be such a word.
    bool signs() const { return word && !other; }
};

// The columns the header row names, by what it names them.
struct HeaderRow
{
    std::vector<std::pair<int, Header>> columns;

    // The first column of the header, -1 when there is none.
    int first(Header header) const
    {
        for (const auto& [column, named] : columns) {
            if (named == header)
                return column;
        }
        return -1;
    }
};

// The check number a payee or memo gives after the word CHECK; empty without the word.
QString checkNoAfterWord(const QString& text)
{
    const qsizetype at = XStatementText::afterCheckWord(text);
    return at < 0 ? QString() : XCSVReader::parseCheckNo(text.sliced(at));
}

} // namespace

std::vector<XImportItem> XCSVReader::parse(const QString& path, bool dayFirst, const QDate& today,
                                           XLeftOut* leftOut, qint64 maxBytes)
{
    QByteArray bytes = XStatementText::readFile(path, maxBytes);
    return parseBytes(std::move(bytes), dayFirst, today, leftOut);
}

std::vector<XImportItem> XCSVReader::parseBytes(QByteArray bytes, bool dayFirst, const QDate& today,
                                                XLeftOut* leftOut)
{
    m_dates = XStatementDates(dayFirst, today);
    XLeftOut left;
    if (leftOut)
        *leftOut = left;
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
            forEachRow(text, [&](QStringView line) {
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
        // Until the first row with a date-shaped field: the header row's words.
        std::size_t firstDataRow = std::size_t(-1);
        HeaderRow header;
        HeaderRow rowHeader;
        // Which columns hold only words that mark a line as a debit or a credit, over the rows
        // that hold a date; a row's words wait until the row shows it holds one.
        std::vector<SignCells> signCells;
        std::vector<std::pair<int, bool>> rowSigns; // column, whether a debit or credit word
        QString cleaned;
        forEachRow(text, [&](QStringView line) {
            if (malformed || fieldCount(line) < 3)
                return;
            const bool beforeData = firstDataRow == std::size_t(-1);
            bool dataRow = false;
            rowHeader.columns.clear();
            rowSigns.clear();
            rowDated.push_back(dated.size());
            forEachField(line, buffer, [&](int column, QStringView raw) {
                if (raw.isEmpty() || malformed)
                    return;
                // A quoted empty field ("") is as empty as one without quotes.
                const QStringView field = cleanField(raw, cleaned);
                if (field.isEmpty())
                    return;
                if (column >= columns) {
                    malformed = true;
                    return;
                }
                const bool dateShaped = isDateShaped(field);
                dataRow = dataRow || dateShaped;
                if (beforeData && !dateShaped && column < FarColumn) {
                    if (const Header h = namedHeaderOf(field); h != Header::None)
                        rowHeader.columns.emplace_back(column, h);
                }
                if (column < FarColumn && !(std::size_t(column) < signCells.size() &&
                                            signCells[std::size_t(column)].other))
                    rowSigns.emplace_back(column, XStatementText::debitCreditSign(field) != 0);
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
                const Scores s = scoreField(field, column);
                *totals += s.points;
                if (s.parsed.isValid())
                    dated.push_back(DatedField{column, qint32(s.parsed.toJulianDay())});
            });
            if (dataRow) {
                for (const auto& [column, word] : rowSigns) {
                    if (std::size_t(column) >= signCells.size())
                        signCells.resize(std::size_t(column) + 1);
                    (word ? signCells[std::size_t(column)].word
                          : signCells[std::size_t(column)].other) = true;
                }
            }
            if (beforeData && dataRow)
                firstDataRow = rowDated.size() - 1;
            else if (beforeData && !rowHeader.columns.empty())
                std::swap(header, rowHeader);
        });
        if (malformed)
            return {};
        rowDated.push_back(dated.size());

        const std::size_t nearCount = near.size();
        std::vector<int> columnOf(nearCount);
        std::iota(columnOf.begin(), columnOf.end(), 0);
        std::map<int, std::size_t> farIndex;
        for (const auto& [column, totals] : far) {
            farIndex.emplace(column, near.size());
            near.push_back(totals);
            columnOf.push_back(column);
        }
        // A column's place in the table, -1 when it has none.
        const auto indexOf = [&](int column) -> std::ptrdiff_t {
            if (std::size_t(column) < nearCount)
                return column;
            const auto found = farIndex.find(column);
            return found == farIndex.end() ? -1 : std::ptrdiff_t(found->second);
        };

        // What the header settles before the scores: a debit and a credit column make the
        // amounts and play no role; a balance or a card or account number plays none either;
        // a column headed with a role's word keeps that role.
        const int debitColumn = header.first(Header::Debit);
        const int creditColumn = header.first(Header::Credit);
        const bool split = debitColumn >= 0 && creditColumn >= 0;
        for (const auto& [column, named] : header.columns) {
            const std::ptrdiff_t index = indexOf(column);
            if (index < 0)
                continue;
            // Nor is a balance or a card or account number a check number, a payee or a memo.
            if (named == Header::NotAmount ||
                (split && (column == debitColumn || column == creditColumn)))
                near[std::size_t(index)] = CSVScoreStruct();
        }
        if (split) {
            for (CSVScoreStruct& totals : near)
                totals.amount = 0;
        }
        int chosen[5] = {-1, -1, -1, -1, -1};
        std::vector<bool> taken(near.size(), false);
        constexpr int roleOrder[] = {DateRole, AmountRole, PayeeRole, CodeRole, MemoRole};
        for (const int role : roleOrder) {
            if (role == AmountRole && split)
                continue;
            std::ptrdiff_t best = -1;
            for (const auto& [column, named] : header.columns) {
                const std::ptrdiff_t index = indexOf(column);
                if (named != roleHeader[role] || index < 0 || taken[std::size_t(index)])
                    continue;
                // As among all columns: the highest total, the lowest column on a tie.
                const qint64 total = totalOf(near[std::size_t(index)], role);
                if (best < 0 || total > totalOf(near[std::size_t(best)], role) ||
                    (total == totalOf(near[std::size_t(best)], role) && index < best))
                    best = index;
            }
            if (best < 0)
                continue;
            assign(near, std::size_t(best), role);
            taken[std::size_t(best)] = true;
            chosen[role] = columnOf[std::size_t(best)];
        }
        for (const int role : roleOrder) {
            int index = 0;
            if (chosen[role] < 0 && bestScore(near, role, index))
                chosen[role] = columnOf[std::size_t(index)];
        }
        const bool amounts = split || chosen[AmountRole] >= 0;
        // A debit column without a credit column gives money going out, whatever its signs.
        const bool debitAlone = !split && debitColumn >= 0 && chosen[AmountRole] == debitColumn;
        // Beside a column headed Amount, a column of debit and credit words gives the sign: a
        // column headed as such (Type, DR/CR, Sign ...) whatever the amount cell's sign, any
        // other only to a column of amounts all written without one.
        int signColumn = -1;
        bool signNamed = false;
        const auto signs = [&signCells](int column) {
            return column >= 0 && std::size_t(column) < signCells.size() &&
                   signCells[std::size_t(column)].signs();
        };
        if (!split && chosen[AmountRole] >= 0 &&
            chosen[AmountRole] == header.first(Header::Amount)) {
            for (const auto& [column, named] : header.columns) {
                if (named == Header::Type && signs(column)) {
                    signColumn = column;
                    signNamed = true;
                    break;
                }
            }
            for (int column = 0; signColumn < 0 && std::size_t(column) < signCells.size();
                 ++column) {
                if (signs(column))
                    signColumn = column;
            }
        }

        // Second reading: the lines, from the chosen columns of every kept row.
        std::vector<XImportItem> items;
        std::vector<qint8> itemSigns; // each line's sign word, when a column gives them
        bool anyNegative = false;
        std::size_t row = 0;
        forEachRow(text, [&](QStringView line) {
            if (fieldCount(line) < 3)
                return;
            XImportItem item;
            QString code;
            bool unreadable = false;
            bool present = false; // an amount cell (or a debit or credit cell) holds text
            KvDecimal debit;
            KvDecimal credit;
            int sign = 0;
            bool headerAgain = false; // a header row repeated further down
            bool empty = true;
            for (std::size_t i = rowDated[row]; i < rowDated[row + 1]; ++i) {
                if (dated[i].column == chosen[DateRole])
                    item.date = QDate::fromJulianDay(dated[i].day);
            }
            const auto amountOf = [&item, &unreadable, &present](QStringView field) {
                present = true;
                // A row without a date is left out whatever its amount, and an amount that is
                // no plain number costs an evaluation: header rows repeated down the file
                // are not worth one.
                if (!item.date.isValid())
                    return KvDecimal();
                const std::optional<KvDecimal> a = XStatementText::readAmount(field);
                unreadable = unreadable || !a;
                return a.value_or(KvDecimal());
            };
            const auto unsignedOf = [&amountOf](QStringView field) {
                const KvDecimal a = amountOf(field);
                return a < KvDecimal() ? -a : a;
            };
            forEachField(line, buffer, [&](int column, QStringView raw) {
                if (raw.isEmpty())
                    return;
                const QStringView field = cleanField(raw, cleaned);
                if (field.isEmpty())
                    return;
                empty = false;
                if (column == signColumn)
                    sign = XStatementText::debitCreditSign(field);
                if (column == chosen[DateRole])
                    headerAgain = headerOf(field) != Header::None;
                if (column == chosen[AmountRole])
                    item.amount = debitAlone ? -unsignedOf(field) : amountOf(field);
                else if (column == debitColumn && split)
                    debit = unsignedOf(field);
                else if (column == creditColumn && split)
                    credit = unsignedOf(field);
                else if (column == chosen[PayeeRole])
                    item.payee = field.toString();
                else if (column == chosen[MemoRole])
                    item.memo = field.toString();
                else if (column == chosen[CodeRole])
                    code = field.toString();
            });
            const bool counted = firstDataRow != std::size_t(-1) && row >= firstDataRow;
            ++row;
            if (split) {
                item.amount = credit - debit;
                unreadable = unreadable || !item.amount.isStorable();
            }
            // An empty amount cell is no amount of 0: the line is left out.
            if (!item.date.isValid() || !amounts || unreadable || !present) {
                if (counted && !headerAgain && !empty) {
                    if (!item.date.isValid())
                        ++left.dates;
                    else if (!amounts)
                        ++left.noAmountColumn;
                    else if (unreadable)
                        ++left.amounts;
                    else
                        ++left.noAmount;
                }
                return;
            }
            anyNegative = anyNegative || item.amount < KvDecimal();
            if (signColumn >= 0)
                itemSigns.push_back(qint8(sign));
            item.checkNo = parseCheckNo(code);
            if (item.checkNo.isEmpty())
                item.checkNo = checkNoAfterWord(item.payee);
            if (item.checkNo.isEmpty())
                item.checkNo = checkNoAfterWord(item.memo);
            items.push_back(std::move(item));
        });
        if (signColumn >= 0 && (signNamed || !anyNegative)) {
            for (std::size_t i = 0; i < items.size(); ++i) {
                KvDecimal& amount = items[i].amount;
                if (itemSigns[i] != 0 && (amount < KvDecimal()) != (itemSigns[i] < 0))
                    amount = -amount;
            }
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

XCSVReader::Scores XCSVReader::scoreField(QStringView field, int column)
{
    const int place = 10 - column;
    const auto placed = [place](qint64 raw) {
        return raw == 0 ? 0 : int(raw + place);
    };
    const Header header = headerOf(field);

    Scores s;
    CSVScoreStruct& p = s.points;
    s.parsed = parseDate(field);
    p.date = placed(s.parsed.isValid() ? 10 : header == Header::Date ? 100000 : 0);
    p.amount = placed(header == Header::Amount ? 100000 : amountShape(field));
    p.code = placed(p.date == 0 && field.size() < 15 ? 10 : 0);
    const qint64 text = p.date == 0 && p.amount == 0 ? field.size() : 0;
    p.payee = placed((header == Header::Payee ? 100000 : 0) + text);
    p.memo = placed((header == Header::Memo ? 100000 : 0) + text);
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
    std::size_t best = 0;
    for (std::size_t c = 1; c < table.size(); ++c) {
        if (totalOf(table[c], role) > totalOf(table[best], role))
            best = c;
    }
    if (totalOf(table[best], role) <= 0)
        return false;
    assign(table, best, role);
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
