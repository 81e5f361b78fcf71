/*
 * Tests the CSV statement reader from single cells up to whole files. Some tests call its scoring,
 * date and check-number functions directly; the others hand it CSV bytes or files and compare the
 * lines it gives, often as the text of statementcorpus::dump(). Behind the lines stand scores:
 * cells score for date, amount, code, payee and memo, the scores are totalled by column, and
 * bestScore() draws a column for a role from the totals. The tests share a fixed today and the
 * default locale, which a test that changes it must set back to en_US.
 */
#include "statementcorpus.h"
#include "xcsvreader.h"
#include "xstatementtext.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Handed to the reader in place of the clock's date, so that results do not change from day to
// day.
const QDate today(2024, 3, 1);

std::vector<XImportItem> read(const QByteArray& csv, bool dayFirst = false)
{
    return XCSVReader().parseBytes(csv, dayFirst, today);
}

} // namespace

// QtTest calls initTestCase() first, then the tests in the order declared here, each once for
// every row of the slot with its name and _data. A new test needs its slot in this list.
class Test_tst_xcsvreader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void corpus_data();
    void corpus();
    void scores_data();
    void scores();
    void bestScore_data();
    void bestScore();
    void headerCellsBeyond32Bits();
    void columnFarToTheRight();
    void parseDate_data();
    void parseDate();
    void parseCheckNo_data();
    void parseCheckNo();
    void fields_data();
    void fields();
    void sizeLimit_data();
    void sizeLimit();
    void layouts_data();
    void layouts();
    void leftOut_data();
    void leftOut();
    void datesReadAlikeInEveryLocale_data();
    void datesReadAlikeInEveryLocale();

private:
    // Holds the files of sizeLimit(). The folder goes with the test object, so a file left behind
    // by a failed check is removed too.
    QTemporaryDir m_dir;
};

void Test_tst_xcsvreader::initTestCase()
{
    // The starting locale of every test. parseDate() and datesReadAlikeInEveryLocale() change it
    // for a moment and set this one again.
    QLocale::setDefault(QLocale(u"en_US"_s));
    QVERIFY(m_dir.isValid());
}

void Test_tst_xcsvreader::corpus_data()
{
    statementcorpus::addCorpusRows(u"csv"_s);
}

void Test_tst_xcsvreader::corpus()
{
    QFETCH(QString, file);
    QFETCH(bool, dayFirst);
    // Reads by path, through parse(), so the corpus covers reading the file as well as its text.
    statementcorpus::compareGolden(
        file, statementcorpus::dump(XCSVReader().parse(file, dayFirst, today)));
}

void Test_tst_xcsvreader::scores_data()
{
    // The numbers fall with the column. A date scores 20 less its column, an amount 20 less its
    // column and 20 more with two decimals: "-4.50" in column 1 gives 20 + 20 - 1 = 39. Payee and
    // memo score 10 plus the text's length less the column: "Cafe" in column 0 gives 14. A header
    // word adds 100000, so "Description" in column 1 scores 100000 + 10 + 11 - 1 = 100020 as
    // payee.
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<int>>("scores"); // date, amount, code, payee, memo

    QTest::newRow("date") << u"01/15/2024"_s << 0 << QList<int>{20, 0, 0, 0, 0};
    QTest::newRow("date, third column") << u"01/15/2024"_s << 2 << QList<int>{18, 0, 0, 0, 0};
    QTest::newRow("date header") << u"Date"_s << 0 << QList<int>{100010, 0, 0, 0, 0};
    QTest::newRow("post header") << u"post"_s << 1 << QList<int>{100009, 0, 0, 0, 0};
    QTest::newRow("amount with cents") << u"-4.50"_s << 1 << QList<int>{0, 39, 19, 0, 0};
    QTest::newRow("amount in parentheses like its minus")
        << u"(4.50)"_s << 1 << QList<int>{0, 39, 19, 0, 0};
    QTest::newRow("amount with dollar and commas")
        << u"$1,234.56"_s << 1 << QList<int>{0, 39, 19, 0, 0};
    QTest::newRow("decimal comma like its point") << u"-4,50"_s << 1 << QList<int>{0, 39, 19, 0, 0};
    QTest::newRow("pound sign like the dollar") << u"£12.50"_s << 1 << QList<int>{0, 39, 19, 0, 0};
    QTest::newRow("euro sign after a decimal comma")
        << u"1.234,56 €"_s << 1 << QList<int>{0, 39, 19, 0, 0};
    QTest::newRow("yen sign after the minus") << u"-¥1200"_s << 1 << QList<int>{0, 19, 19, 0, 0};
    QTest::newRow("whole number") << u"1500"_s << 1 << QList<int>{0, 19, 19, 0, 0};
    // One decimal earns no bonus for cents: 20, like a whole number in this column.
    QTest::newRow("one decimal") << u"12.5"_s << 0 << QList<int>{0, 20, 20, 0, 0};
    QTest::newRow("amount header") << u"amount"_s << 2 << QList<int>{0, 100008, 18, 0, 0};
    QTest::newRow("description header")
        << u"Description"_s << 1 << QList<int>{0, 0, 19, 100020, 20};
    QTest::newRow("payable to header") << u"PAYABLE TO"_s << 0 << QList<int>{0, 0, 20, 100020, 20};
    QTest::newRow("memo header") << u"Memo"_s << 3 << QList<int>{0, 0, 17, 11, 100011};
    QTest::newRow("short text") << u"Cafe"_s << 0 << QList<int>{0, 0, 20, 14, 14};
    // 21 characters are too long for a code, which scores 0 here, while payee and memo gain from
    // the length: 10 + 21 = 31.
    QTest::newRow("long text") << u"Grocer on Main Street"_s << 0 << QList<int>{0, 0, 0, 31, 31};
    // A score may fall below zero: 10 + 4 - 15 = -1. Changing the formula to stop at zero would
    // change what a far column adds to its total.
    QTest::newRow("far column turns negative") << u"Cafe"_s << 15 << QList<int>{0, 0, 5, -1, -1};
    // The date score is 20 - 20 = 0. In column 0 a date scores nothing as payee because it counts
    // as a date; here it does not, and its payee score happens to be 0 as well: 10 + 10 - 20.
    QTest::newRow("date at column 20 scores nothing, so it counts as text")
        << u"01/15/2024"_s << 20 << QList<int>{0, 0, 0, 0, 0};
    QTest::newRow("month name is no date") << u"Jan 15 2024"_s << 0 << QList<int>{0, 0, 20, 21, 21};
}

void Test_tst_xcsvreader::scores()
{
    QFETCH(QString, field);
    QFETCH(int, column);
    QFETCH(QList<int>, scores);
    XCSVReader reader;
    // The score functions take no date order, so an empty file is parsed first to give the reader
    // its dayFirst and today.
    reader.parseBytes(QByteArray(), false, today);
    const QList<int> got{reader.scoreDate(field, column), reader.scoreAmnt(field, column),
                         reader.scoreCode(field, column), reader.scorePyto(field, column),
                         reader.scoreMemo(field, column)};
    QCOMPARE(got, scores);
}

void Test_tst_xcsvreader::bestScore_data()
{
    // The lists are flat, five numbers for each column, so ten numbers are two columns.
    // bestScore() changes the table it is given, and "after" holds what must be left of it.
    QTest::addColumn<QList<qint64>>("totals"); // per column: date, amount, code, payee, memo
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("column");          // -1: none found
    QTest::addColumn<QList<qint64>>("after"); // the totals afterwards

    // Column 1 wins the date with 9 against 1. Its other four scores become 0, so a later call for
    // another role cannot pick that column; column 0 is left as it was.
    QTest::newRow("highest wins, others of its column cleared")
        << QList<qint64>{1, 2, 3, 4, 5, 9, 8, 7, 6, 5} << int(XCSVReader::DateRole) << 1
        << QList<qint64>{1, 2, 3, 4, 5, 9, 0, 0, 0, 0};
    QTest::newRow("tie goes to the lower column")
        << QList<qint64>{7, 1, 1, 1, 1, 7, 1, 1, 1, 1} << int(XCSVReader::DateRole) << 0
        << QList<qint64>{7, 0, 0, 0, 0, 7, 1, 1, 1, 1};
    // A winner needs a total above zero: 0 and -3 both fail, no column is found and the table
    // stays untouched.
    QTest::newRow("nothing above zero")
        << QList<qint64>{0, 1, 1, 1, 1, -3, 1, 1, 1, 1} << int(XCSVReader::DateRole) << -1
        << QList<qint64>{0, 1, 1, 1, 1, -3, 1, 1, 1, 1};
    // Memo is the last of the five numbers: 6 in column 0 beats 2 in column 1. The 9 of column 1
    // is its payee total and does not count here.
    QTest::newRow("memo role") << QList<qint64>{0, 0, 0, 5, 6, 0, 0, 0, 9, 2}
                               << int(XCSVReader::MemoRole) << 0
                               << QList<qint64>{0, 0, 0, 0, 6, 0, 0, 0, 9, 2};
    // Held in 32 bits, 3000000000 would wrap to -1294967296 and lose to the 2000000000 of column
    // 1.
    QTest::newRow("beyond 32 bits")
        << QList<qint64>{3000000000LL, 0, 0, 0, 0, 2000000000LL, 0, 0, 0, 0}
        << int(XCSVReader::DateRole) << 0
        << QList<qint64>{3000000000LL, 0, 0, 0, 0, 2000000000LL, 0, 0, 0, 0};
}

void Test_tst_xcsvreader::bestScore()
{
    QFETCH(QList<qint64>, totals);
    QFETCH(int, role);
    QFETCH(int, column);
    QFETCH(QList<qint64>, after);
    std::vector<CSVScoreStruct> table;
    // Takes five totals at a time, in the order of CSVScoreStruct's initializer; a remainder of
    // fewer than five would be dropped.
    for (qsizetype i = 0; i + 4 < totals.size(); i += 5)
        table.push_back({totals[i], totals[i + 1], totals[i + 2], totals[i + 3], totals[i + 4]});
    int found = -1;
    // found is looked at only when a column is expected; its value after a failed search is not
    // part of the test.
    QCOMPARE(XCSVReader::bestScore(table, role, found), column >= 0);
    if (column >= 0)
        QCOMPARE(found, column);
    // Flattened again in the same order, to compare with "after" in one step and see both what was
    // cleared and what was kept.
    QList<qint64> got;
    for (const CSVScoreStruct& s : table)
        got << s.date << s.amount << s.code << s.payee << s.memo;
    QCOMPARE(got, after);
}

// About 21,500 "DATE" cells in a column are more than a 32-bit total can hold; the column must
// still be the date column, so the statement's dated rows are read.
void Test_tst_xcsvreader::headerCellsBeyond32Bits()
{
    QByteArray csv;
    // At 100010 a cell, 21500 cells total 2150215000, just over the 2147483647 a signed 32-bit
    // number holds. Fewer than 21473 would no longer reach the limit, so the count must not be
    // lowered below that.
    for (int i = 0; i < 21500; ++i)
        csv += "DATE,Description,Amount\n";
    csv += "01/15/2024,Coffee Shop,-4.50\n01/16/2024,Payroll,1500.00\n";
    const std::vector<XImportItem> lines = read(csv);
    // Only the two dated rows give lines; the repeated headers give none.
    QCOMPARE(lines.size(), std::size_t(2));
    QCOMPARE(lines[0].date, QDate(2024, 1, 15));
    QCOMPARE(lines[0].payee, u"Coffee Shop"_s);
    QCOMPARE(lines[1].amount.count(), qint64(150000));
}

// A column a hundred thousand places to the right still wins the payee with texts long enough
// to outweigh their place; a short field in a column that far is left out of the scoring.
void Test_tst_xcsvreader::columnFarToTheRight()
{
    // The two cells in front take columns 0 and 1, and far - 1 commas after them put the payee in
    // column far. Its length, far - 9 = 100002, is chosen to score just above zero: 10 + 100002 -
    // 100011 = 1. One character less would leave the column with nothing.
    const int far = 100011;
    const QByteArray payee(far - 9, 'P');
    const QByteArray before = QByteArray(far - 1, ',');
    QByteArray csv = "01/15/2024,-4.50" + before + payee + ",short\n";
    csv += "01/16/2024,-1.00" + before + payee + ",\n";
    const std::vector<XImportItem> lines = read(csv);
    QCOMPARE(lines.size(), std::size_t(2));
    QCOMPARE(lines[0].payee, QString::fromLatin1(payee));
    QCOMPARE(lines[0].amount.count(), qint64(-450));
    QCOMPARE(lines[1].date, QDate(2024, 1, 16));
    // This row's last cell is empty, so an empty memo shows that the payee's column was not taken
    // a second time as the memo.
    QCOMPARE(lines[1].memo, QString());
}

void Test_tst_xcsvreader::parseDate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("dayFirst");
    QTest::addColumn<QDate>("date");

    // The locales write short dates differently: month first with slashes, day first with slashes,
    // and day first with dots. The expected dates are the same for all three, so a reader that
    // asked the locale would fail in at least one of them.
    for (const QString& locale : {u"en_US"_s, u"en_GB"_s, u"de_DE"_s}) {
        const QByteArray l = locale.toLatin1();
        QTest::addRow("%s: month first", l.constData())
            << locale << u"02/01/2024"_s << false << QDate(2024, 2, 1);
        QTest::addRow("%s: day first", l.constData())
            << locale << u"02/01/2024"_s << true << QDate(2024, 1, 2);
        QTest::addRow("%s: 13/01 day first", l.constData())
            << locale << u"13/01/2024"_s << true << QDate(2024, 1, 13);
        // Year first is read as such although dayFirst is false; the flag chooses between the two
        // slash orders.
        QTest::addRow("%s: year first", l.constData())
            << locale << u"2024-01-15"_s << false << QDate(2024, 1, 15);
        // Refused even under de_DE, where the locale itself would read it.
        QTest::addRow("%s: the locale's own dotted form is no numeric date", l.constData())
            << locale << u"15.01.2024"_s << false << QDate();
        QTest::addRow("%s: month name", l.constData())
            << locale << u"Jan 15, 2024"_s << false << QDate();
        QTest::addRow("%s: empty", l.constData()) << locale << QString() << false << QDate();
    }
}

void Test_tst_xcsvreader::parseDate()
{
    QFETCH(QString, locale);
    QFETCH(QString, field);
    QFETCH(bool, dayFirst);
    QFETCH(QDate, date);
    // Set before the reader is made, so that the row's locale is in force for the whole life of
    // the reader.
    QLocale::setDefault(QLocale(locale));
    XCSVReader reader;
    reader.parseBytes(QByteArray(), dayFirst, today);
    const QDate got = reader.parseDate(field);
    // Set back before the comparison: a failing QCOMPARE returns at once and would leave the next
    // rows and tests in the wrong locale.
    QLocale::setDefault(QLocale(u"en_US"_s));
    QCOMPARE(got, date);
}

void Test_tst_xcsvreader::parseCheckNo_data()
{
    // The text is taken piece by piece, split at spaces and underscores. A piece counts when the
    // whole of it is a number from 1 to 2147483647, and it comes back as that number, without
    // zeros in front or a plus sign. An empty result means that no check number was found.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("checkNo");

    QTest::newRow("number") << u"1042"_s << u"1042"_s;
    QTest::newRow("leading zeros") << u"00417"_s << u"417"_s;
    QTest::newRow("plus sign") << u"+12"_s << u"12"_s;
    QTest::newRow("zero") << u"0"_s << QString();
    QTest::newRow("hash") << u"#12"_s << QString();
    QTest::newRow("word then number") << u"CHECK 1234"_s << u"1234"_s;
    // "#1234" is one piece and no plain number, so the word in front does not help it.
    QTest::newRow("hash number in words") << u"CHECK #1234"_s << QString();
    QTest::newRow("underscore separates") << u"CHK_77"_s << u"77"_s;
    // "12.5" is passed over as a whole, not cut into 12 and 5, and the search goes on to the 7.
    QTest::newRow("decimal") << u"12.5 7"_s << u"7"_s;
    // One more than the largest number accepted, in the next row.
    QTest::newRow("beyond 32 bits") << u"2147483648"_s << QString();
    QTest::newRow("largest") << u"2147483647"_s << u"2147483647"_s;
    QTest::newRow("negative") << u"-5"_s << QString();
}

void Test_tst_xcsvreader::parseCheckNo()
{
    QFETCH(QString, text);
    QFETCH(QString, checkNo);
    QCOMPARE(XCSVReader::parseCheckNo(text), checkNo);
}

void Test_tst_xcsvreader::fields_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("payee");
    QTest::addColumn<qint64>("cents");

    // The columns are named, so these rows test how a cell's text is cleaned and read and not
    // which column is chosen.
    const QByteArray header = "Date,Description,Amount\n";
    QTest::newRow("quoted name with a comma") << header + "01/15/2024,\"Smith, John\",-1.00\n"
                                              << u"Smith John"_s << qint64(-100);
    // A comma between quotes does not split the row. Whether it marks thousands or decimals
    // depends on the number: here it is followed by three digits and a point, and the amount is
    // 1234.56.
    QTest::newRow("quoted thousands") << header + "01/15/2024,Shop,\"1,234.56\"\n"
                                      << u"Shop"_s << qint64(123456);
    // Two digits after the only comma make it the decimal comma: 4.50, not 450.
    QTest::newRow("quoted decimal comma") << header + "01/15/2024,Shop,\"4,50\"\n"
                                          << u"Shop"_s << qint64(450);
    QTest::newRow("quoted decimal comma with points") << header + "01/15/2024,Shop,\"-1.234,56\"\n"
                                                      << u"Shop"_s << qint64(-123456);
    QTest::newRow("parentheses") << header + "01/15/2024,Shop,\"($1,234.56)\"\n"
                                 << u"Shop"_s << qint64(-123456);
    QTest::newRow("tilde dropped") << header + "01/15/2024,Sh~op,-1.00\n"
                                   << u"Shop"_s << qint64(-100);
    QTest::newRow("entities") << header + "01/15/2024,AT&amp;T,-1.00\n"
                              << u"AT&T"_s << qint64(-100);
    // The order shows in the spaces: the cell is trimmed to "-- Shop --" first, then the dashes
    // go, and the spaces beside them stay. Trimming last would give "Shop".
    QTest::newRow("dashes removed after trimming") << header + "01/15/2024,\" -- Shop -- \",-1.00\n"
                                                   << u" Shop "_s << qint64(-100);
    // The break, with the carriage return and the spaces after it, becomes a single space.
    QTest::newRow("line break in a quoted field")
        << header + "01/15/2024,\"Grocer\r\n  on Main\",-1.00\n"
        << u"Grocer on Main"_s << qint64(-100);
    // A quoted field that runs over a line break must not upset the reading of the quotes behind
    // it: the comma in "1,500.00" is still part of the number.
    QTest::newRow("quoted line break then a quoted thousands comma")
        << header + "01/15/2024,\"A\nB\",\"1,500.00\"\n"
        << u"A B"_s << qint64(150000);
}

void Test_tst_xcsvreader::fields()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, payee);
    QFETCH(qint64, cents);
    const std::vector<XImportItem> lines = read(csv);
    // One line from two rows: the header must not become a line.
    QCOMPARE(lines.size(), std::size_t(1));
    QCOMPARE(lines[0].payee, payee);
    QCOMPARE(lines[0].amount.count(), cents);
}

void Test_tst_xcsvreader::sizeLimit_data()
{
    // Each file is written by writeSized(): the lead, the pattern as often as it fits, then
    // filler. The rows put load on the reader in different ways, by many fields, many header cells
    // or a single long field, in files of exactly the limit.
    QTest::addColumn<qint64>("limit");       // the reader's size limit
    QTest::addColumn<QByteArray>("pattern"); // repeated to the limit
    QTest::addColumn<QByteArray>("lead");    // before the pattern
    QTest::addColumn<qint64>("extra");       // bytes beyond the limit
    QTest::addColumn<int>("lines");
    QTest::addColumn<qint64>("payee"); // the first line's payee's length, -1: the rest of the file

    const qint64 small = statementcorpus::SmallLimit;
    QTest::newRow("a row of commas")
        << small << QByteArray(",") << QByteArray() << qint64(0) << 0 << qint64(0);
    QTest::newRow("a row of short fields")
        << small << QByteArray("a,") << QByteArray() << qint64(0) << 0 << qint64(0);
    QTest::newRow("DATE cells") << small << QByteArray("DATE,DATE,DATE\n") << QByteArray()
                                << qint64(0) << 0 << qint64(0);
    // The payee is what remains after the 17 bytes of the lead: 1048576 - 17 = 1048559 characters,
    // neither cut nor split.
    QTest::newRow("one huge field") << small << QByteArray("x") << QByteArray("01/15/2024,-1.00,")
                                    << qint64(0) << 1 << qint64(-1);
    // The same content as the row above but one byte longer, and nothing at all is read: a file
    // past the limit is refused, not cut to size.
    QTest::newRow("one byte too many")
        << small << QByteArray("x") << QByteArray("01/15/2024,-1.00,") << qint64(1) << 0
        << qint64(0);
    // The field ends MaxQuoted characters after its quote, at a line break; the lines after it
    // are rows of their own again.
    QTest::newRow("a quote never closed")
        << small << QByteArray("x\n") << QByteArray("01/15/2024,-1.00,\"") << qint64(0) << 1
        << qint64(XCSVReader::MaxQuoted - 1);
    // Each line break of the pattern lies between quotes, so the whole file is one row. Its third
    // field is an "a" and a break, which leaves a payee of one character.
    QTest::newRow("quotes that close on the next line make one row")
        << small << QByteArray("\"a\n\",") << QByteArray("01/15/2024,-1.00,") << qint64(0) << 1
        << qint64(1);
    // A row of millions of fields at the real limit (its column totals once took 1.5 GB).
    if (statementcorpus::fullSizeRuns())
        QTest::newRow("a row of short fields at the full limit")
            << XStatementText::MaxFileBytes << QByteArray("a,") << QByteArray() << qint64(0) << 0
            << qint64(0);
}

void Test_tst_xcsvreader::sizeLimit()
{
    QFETCH(qint64, limit);
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, lead);
    QFETCH(qint64, extra);
    QFETCH(int, lines);
    QFETCH(qint64, payee);
    const qint64 size = limit + extra;
    const QString path = m_dir.filePath(u"limit.csv"_s);
    QVERIFY(statementcorpus::writeSized(path, lead, pattern, size, 'x'));
    // The limit is handed over, so a small file can test it; no count of left-out rows is wanted,
    // hence the nullptr. The local name hides the helper read() in this function.
    const std::vector<XImportItem> read = XCSVReader().parse(path, false, today, nullptr, limit);
    QCOMPARE(int(read.size()), lines);
    // -1 stands for the file's size less the lead, which is known only here.
    if (lines == 1)
        QCOMPARE(read[0].payee.size(), payee < 0 ? size - lead.size() : payee);
    // Removed after each row, as the file of the full limit is large. A failed check skips this,
    // which does no harm: the next row overwrites the file.
    QFile::remove(path);
}

// Layouts banks write, each with what a person reads in it (a line per statement line as the
// corpus dumps it: date | check number | payee | memo | amount).
void Test_tst_xcsvreader::layouts_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("lines");

    // Separate debit and credit columns: credit less debit, signs ignored, empty cells 0.
    QTest::newRow("withdrawals and deposits, any letter case")
        << QByteArray("date,description,WITHDRAWALS,deposits\n"
                      "01/15/2024,Coffee,4.50,\n01/16/2024,Payroll,,1500.00\n")
        << u"2024-01-15 |  | Coffee |  | -4.50\n2024-01-16 |  | Payroll |  | 1500.00\n"_s;
    // Credit less debit, each without its sign: 0 - 4.50 = -4.50 and 3.00 - 0 = 3.00. Keeping the
    // signs would turn both lines round.
    QTest::newRow("debits and credits written with signs")
        << QByteArray("Date,Description,Debits,Credits\n"
                      "01/15/2024,Coffee,-4.50,\n01/16/2024,Refund,,-3.00\n")
        << u"2024-01-15 |  | Coffee |  | -4.50\n2024-01-16 |  | Refund |  | 3.00\n"_s;
    // With a withdrawal and a deposit column present, the 99.99 under Amount is not used, and the
    // order of the two does not matter.
    QTest::newRow("credit before debit, an Amount column too")
        << QByteArray("Date,Description,Deposit,Amount,Withdrawal\n"
                      "01/15/2024,Coffee,,99.99,4.50\n")
        << u"2024-01-15 |  | Coffee |  | -4.50\n"_s;
    // Debit and credit columns under the names banks print them with.
    const std::pair<const char*, const char*> flowNames[] = {
        {"Debit Amount", "Credit Amount"},
        {"Paid out", "Paid in"},
        {"PAID OUT", "PAID IN"},
        {"Money Out", "Money In"},
        {"Withdrawals (SGD)", "Deposits (SGD)"},
        {"Withdrawals (EUR)", "Deposits (EUR)"},
        {"Withdrawal Amount (USD)", "Deposit Amount (USD)"},
        {"Debit Amt", "Credit Amt"},
        {"Out Amount(Paid)", "In Amount(Received)"},
        {"Debit [$]", "Credit [$]"},
        {"Out (\xc2\xa3)", "In (\xc2\xa3)"},
        {"Debit \xe2\x82\xac", "Credit \xe2\x82\xac"},
        {"Money out GBP", "Money in GBP"},
        {"EUR Withdrawal", "EUR Deposit"},
        {"DR", "CR"},
        {"Out", "In"},
        {"Outflow", "Inflow"},
        {"Spent", "Received"},
        {"Charges", "Receipts"},
    };
    // Every pair of names must give the same two lines, so a new spelling needs only an entry in
    // the table. The names go into the header unquoted and so must not hold a comma.
    for (const auto& [debit, credit] : flowNames) {
        QTest::addRow("debit and credit headed %s, %s", debit, credit)
            << "Date,Description," + QByteArray(debit) + ',' + QByteArray(credit) +
                   "\n01/15/2024,Coffee,4.50,\n01/16/2024,Payroll,,\"1,500.00\"\n"
            << u"2024-01-15 |  | Coffee |  | -4.50\n2024-01-16 |  | Payroll |  | 1500.00\n"_s;
    }
    QTest::newRow("paid in before paid out")
        << QByteArray("Date,Description,Paid in,Paid out\n01/15/2024,Coffee,,4.50\n"
                      "01/16/2024,Payroll,1500.00,\n")
        << u"2024-01-15 |  | Coffee |  | -4.50\n2024-01-16 |  | Payroll |  | 1500.00\n"_s;
    // The written sign does not count: 4.50 and -3.00 both come out as money spent.
    QTest::newRow("a debit column alone gives money going out")
        << QByteArray("Date,Description,Debit\n01/15/2024,Coffee,4.50\n01/16/2024,Tea,-3.00\n")
        << u"2024-01-15 |  | Coffee |  | -4.50\n2024-01-16 |  | Tea |  | -3.00\n"_s;
    QTest::newRow("a paid-out column alone, with its currency")
        << QByteArray("Date,Description,Paid Out (GBP)\n01/15/2024,Coffee,4.50\n")
        << u"2024-01-15 |  | Coffee |  | -4.50\n"_s;
    // Fee and Tax are not currency codes, so these two are no pair of debit and credit. Taken as
    // one they would give 0.20 - 0.10 = 0.10 in place of the -4.50 under Amount.
    QTest::newRow("only a currency code is left aside from a name")
        << QByteArray("Date,Description,Memo,Amount,Fee Out,Tax In\n"
                      "01/15/2024,Coffee,Card,-4.50,0.10,0.20\n")
        << u"2024-01-15 |  | Coffee | Card | -4.50\n"_s;
    // The words stand in dated rows and so are plain text. As payees the two columns score alike,
    // 10 + 5 - 1 and 10 + 6 - 2, both 14, and the tie goes to the lower column.
    QTest::newRow("debit and credit as words of a header-less file are no header")
        << QByteArray("01/15/2024,Debit,Credit,-4.50\n01/16/2024,Debit,Credit,-1.00\n")
        << u"2024-01-15 |  | Debit |  | -4.50\n2024-01-16 |  | Debit |  | -1.00\n"_s;

    // Balances and card or account numbers are never amounts, nor check numbers.
    QTest::newRow("amount, then balance")
        << QByteArray("Date,Description,Amount,Balance\n01/15/2024,Coffee,-4.50,995.50\n")
        << u"2024-01-15 |  | Coffee |  | -4.50\n"_s;
    // Value is no known header here, yet its column must win over the balance on what its cells
    // hold.
    QTest::newRow("an unnamed amount before an available balance")
        << QByteArray("Date,Description,Value,Available Balance\n"
                      "01/15/2024,Coffee,-4.50,995.50\n")
        << u"2024-01-15 |  | Coffee |  | -4.50\n"_s;
    // With the balance ruled out no column is left for the amount, and no line is better than one
    // of 995.50.
    QTest::newRow("ledger balance alone")
        << QByteArray("Date,Description,Ledger Balance\n01/15/2024,Coffee,995.50\n")
        << u"(no lines)\n"_s;
    // 4412 would pass for a whole amount; only the header tells that it is none.
    QTest::newRow("account number alone")
        << QByteArray("Date,Description,Account Number\n01/15/2024,Coffee,4412\n")
        << u"(no lines)\n"_s;
    // The card number must show up neither as amount nor as check number, although it has the form
    // of both.
    QTest::newRow("card number beside the amount")
        << QByteArray("Date,Card Number,Amount,Description\n01/15/2024,4412,-4.50,Coffee\n")
        << u"2024-01-15 |  | Coffee |  | -4.50\n"_s;
    QTest::newRow("a header-less balance column reads as before")
        << QByteArray("01/15/2024,Coffee,995.50\n") << u"2024-01-15 |  | Coffee |  | 995.50\n"_s;

    // A type column beside an Amount column gives the sign.
    QTest::newRow("DR/CR column")
        << QByteArray("Date,Description,Amount,DR/CR\n"
                      "01/15/2024,Coffee,4.50,DR\n01/16/2024,Payroll,-1500.00,CR\n")
        << u"2024-01-15 |  | Coffee |  | -4.50\n2024-01-16 |  | Payroll |  | 1500.00\n"_s;
    // Single letters in lower case work too, and the type column may stand in front of the amount.
    QTest::newRow("Debit/Credit column before the amount")
        << QByteArray("Date,Debit/Credit,Description,Amount\n"
                      "01/15/2024,d,Coffee,4.50\n01/16/2024,c,Payroll,1500.00\n")
        << u"2024-01-15 |  | Coffee |  | -4.50\n2024-01-16 |  | Payroll |  | 1500.00\n"_s;
    // POS and ACH say nothing about the direction, so the written signs hold.
    QTest::newRow("type words that are neither keep the sign")
        << QByteArray("Date,Description,Amount,Type\n01/15/2024,Coffee,-4.50,POS\n"
                      "01/16/2024,Payroll,1500.00,ACH\n")
        << u"2024-01-15 |  | Coffee |  | -4.50\n2024-01-16 |  | Payroll |  | 1500.00\n"_s;
    // The header holds both words but names one type column, not a debit or a credit column.
    QTest::newRow("Credit Debit Indicator column")
        << QByteArray("Date,Description,Amount,Credit Debit Indicator\n"
                      "01/15/2024,Coffee,4.50,Debit\n01/16/2024,Payroll,1500.00,Credit\n")
        << u"2024-01-15 |  | Coffee |  | -4.50\n2024-01-16 |  | Payroll |  | 1500.00\n"_s;
    // An empty sign leaves the amount as written, 2.00, and the header repeated in the middle
    // gives no line and does not end the reading.
    QTest::newRow("Sign column, a header repeated and a sign missing")
        << QByteArray("Date,Description,Amount,Sign\n01/15/2024,Coffee,4.50,-\n"
                      "01/16/2024,Pending,2.00,\nDate,Description,Amount,Sign\n"
                      "01/17/2024,Payroll,1500.00,+\n")
        << u"2024-01-15 |  | Coffee |  | -4.50\n2024-01-16 |  | Pending |  | 2.00\n"
           u"2024-01-17 |  | Payroll |  | 1500.00\n"_s;
    QTest::newRow("withdrawal and deposit in a Type column")
        << QByteArray("Date,Type,Description,Amount\n01/15/2024,Withdrawal,Coffee,4.50\n"
                      "01/16/2024,DEPOSIT,Payroll,1500.00\n")
        << u"2024-01-15 |  | Coffee |  | -4.50\n2024-01-16 |  | Payroll |  | 1500.00\n"_s;
    // Direction is no name the reader has to know: the cells decide, as they say out and in beside
    // amounts that carry no sign.
    QTest::newRow("an unnamed column of out and in signs amounts written without signs")
        << QByteArray("Date,Description,Amount,Direction\n01/15/2024,Coffee,4.50,OUT\n"
                      "01/16/2024,Payroll,1500.00,in\n")
        << u"2024-01-15 |  | Coffee |  | -4.50\n2024-01-16 |  | Payroll |  | 1500.00\n"_s;
    // Read as credit, the C would turn -4.50 into 4.50. A column with the same word in every row
    // tells nothing about direction.
    QTest::newRow("an unnamed column of one word leaves signed amounts alone")
        << QByteArray("Date,Status,Description,Amount\n01/15/2024,C,Coffee,-4.50\n"
                      "01/16/2024,C,Payroll,1500.00\n")
        << u"2024-01-15 |  | Coffee |  | -4.50\n2024-01-16 |  | Payroll |  | 1500.00\n"_s;
    // The C of the cheque stands among codes such as DEB, BGC and DD, so it cannot be taken for
    // credit: that would make the -30.00 a deposit.
    QTest::newRow("a type column mixing codes signs nothing")
        << QByteArray("Date,Type,Description,Amount\n01/15/2024,DEB,Coffee,-4.50\n"
                      "01/16/2024,C,Cheque 104,-30.00\n01/17/2024,BGC,Payroll,1500.00\n"
                      "01/18/2024,DD,Council,-120.00\n")
        << u"2024-01-15 |  | Coffee |  | -4.50\n2024-01-16 |  | Cheque 104 |  | -30.00\n"
           u"2024-01-17 |  | Payroll |  | 1500.00\n2024-01-18 |  | Council |  | -120.00\n"_s;
    // The type gives the sign only beside a column headed Amount. This one is headed Value, so
    // 4.50 stays positive in spite of DEBIT.
    QTest::newRow("a type column without an Amount column changes nothing")
        << QByteArray("Date,Description,Value,Type\n01/15/2024,Coffee,4.50,DEBIT\n")
        << u"2024-01-15 |  | Coffee |  | 4.50\n"_s;

    // A column headed with a role's word keeps it.
    QTest::newRow("short memos stay memos")
        << QByteArray("Date,Description,Amount,Memo\n01/15/2024,Coffee House,-4.50,Card 4412\n")
        << u"2024-01-15 |  | Coffee House | Card 4412 | -4.50\n"_s;
    // By length alone the memo would win the payee: its 30 characters in column 1 score 39, Coffee
    // in column 2 scores 14. The header word's 100000 outweighs that.
    QTest::newRow("memos longer than payees stay memos")
        << QByteArray("Date,Memo,Description,Amount\n"
                      "01/15/2024,A long note about the purchase,Coffee,-4.50\n")
        << u"2024-01-15 |  | Coffee | A long note about the purchase | -4.50\n"_s;
    // The second row has no code, and the 12 in its memo must not be taken as the check number.
    for (const char* word :
         {"Check Number", "CheckNumber", "Check No.", "Check #", "Number", "num"}) {
        QTest::addRow("code headed %s", word)
            << QByteArray("Date,Description,Memo," + QByteArray(word) +
                          ",Amount\n01/15/2024,Landlord,Rent,1042,-900.00\n"
                          "01/16/2024,Coffee,Card 12,,-4.50\n")
            << u"2024-01-15 | 1042 | Landlord | Rent | -900.00\n"
               u"2024-01-16 |  | Coffee | Card 12 | -4.50\n"_s;
    }
    // Column 2 has Memo above it in the first line, but its real header is Amount. Only the row
    // directly over the data names the columns.
    QTest::newRow("headers above the header row are no header")
        << QByteArray("Account,Checking,Memo\nDate,Description,Amount\n"
                      "01/15/2024,Coffee,-4.50\n")
        << u"2024-01-15 |  | Coffee |  | -4.50\n"_s;

    // CHECK as a whole word.
    QTest::newRow("card purchase is no check")
        << QByteArray("Date,Description,Amount\n01/15/2024,CHECKCARD 0115 STARBUCKS,-4.50\n")
        << u"2024-01-15 |  | CHECKCARD 0115 STARBUCKS |  | -4.50\n"_s;
    // The 12 comes first in the text, but the number that counts is the one behind CHECK.
    QTest::newRow("the number after the word")
        << QByteArray("Date,Description,Amount\n01/15/2024,12 MAIN ST CHECK 1234,-4.50\n")
        << u"2024-01-15 | 1234 | 12 MAIN ST CHECK 1234 |  | -4.50\n"_s;

    // A quoted empty field is an empty field.
    QTest::newRow("quoted empty withdrawal and deposit cells")
        << QByteArray("\"Date\",\"Description\",\"Withdrawal\",\"Deposit\"\n"
                      "\"01/15/2024\",\"Coffee\",\"4.50\",\"\"\n"
                      "\"01/16/2024\",\"Payroll\",\"\",\"1,500.00\"\n")
        << u"2024-01-15 |  | Coffee |  | -4.50\n2024-01-16 |  | Payroll |  | 1500.00\n"_s;
    // The fourth field is past the header's three columns, but as it is empty the row still reads.
    // With text in it the file counts as malformed, as a row of leftOut_data() shows.
    QTest::newRow("a quoted empty field beyond the first row's fields")
        << QByteArray("Date,Description,Amount\n01/15/2024,Coffee,-4.50,\"\"\n")
        << u"2024-01-15 |  | Coffee |  | -4.50\n"_s;

    // Euro, pound and yen signs read as the dollar sign does.
    const QByteArray pound = "\xc2\xa3";
    // The same sign as a single byte, which is not valid UTF-8, so the file has to be read as
    // Windows-1252.
    const QByteArray pound1252 = "\xa3";
    // Without a header the amount column is found by its cells alone, so the sign must not spoil
    // their score.
    QTest::newRow("pound signs in a file without a header")
        << "01/15/2024,Coffee," + pound + "-4.50\n01/16/2024,Payroll," + pound + "1500.00\n"
        << u"2024-01-15 |  | Coffee |  | -4.50\n2024-01-16 |  | Payroll |  | 1500.00\n"_s;
    QTest::newRow("pound signs in Windows-1252")
        << "Date,Description,Amount\n01/15/2024,Coffee,-" + pound1252 +
               "4.50\n01/16/2024,Payroll," + pound1252 + "1500.00\n"
        << u"2024-01-15 |  | Coffee |  | -4.50\n2024-01-16 |  | Payroll |  | 1500.00\n"_s;
    QTest::newRow("euro signs after decimal commas")
        << QByteArray("Date,Description,Amount\n01/15/2024,Bakery,\"-4,50 \xe2\x82\xac\"\n"
                      "01/16/2024,Salary,\"1.234,56 \xe2\x82\xac\"\n")
        << u"2024-01-15 |  | Bakery |  | -4.50\n2024-01-16 |  | Salary |  | 1234.56\n"_s;
}

void Test_tst_xcsvreader::layouts()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, lines);
    QCOMPARE(statementcorpus::dump(read(csv)), lines);
}

void Test_tst_xcsvreader::leftOut_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("lines");
    // Each row left out is counted under one reason. The four numbers stand in the order in which
    // leftOut() lists the fields of XLeftOut.
    QTest::addColumn<QList<int>>("leftOut"); // dates, amounts, no amount, no amount column

    const QByteArray header = "Date,Description,Amount\n";
    QTest::newRow("nothing left out") << header + "01/15/2024,Coffee,-4.50\n"
                                      << 1 << QList<int>{0, 0, 0, 0};
    // Month first, 13/01 would be month 13. The row is left out and counted, not turned round to
    // January 13.
    QTest::newRow("day first in a month-first file")
        << header + "01/15/2024,Coffee,-4.50\n13/01/2024,Tea,-3.00\n"
        << 1 << QList<int>{1, 0, 0, 0};
    QTest::newRow("a date that is no date")
        << header + "01/15/2024,Coffee,-4.50\nyesterday,Tea,-3.00\n"
        << 1 << QList<int>{1, 0, 0, 0};
    QTest::newRow("a row without a date") << header + "01/15/2024,Coffee,-4.50\n,Pending,-3.00\n"
                                          << 1 << QList<int>{1, 0, 0, 0};
    // Four forms that are refused, not guessed at: a minus behind the number, a DR behind it, a
    // space between thousands, and the Unicode minus sign. The last literal is cut after \x92
    // because a hex escape takes in all hex digits that follow, the 4 included.
    QTest::newRow("unreadable amounts")
        << header + "01/15/2024,A,12.50-\n01/15/2024,B,12.50 DR\n01/15/2024,C,\"1 234,56\"\n"
                    "01/15/2024,D,\xe2\x88\x92"
                    "4.50\n01/15/2024,E,-1.00\n"
        << 1 << QList<int>{0, 4, 0, 0};
    QTest::newRow("an amount too large for the store")
        << header + "01/15/2024,Coffee,99999999999999999\n"
        << 0 << QList<int>{0, 1, 0, 0};
    // The cell must be refused as text. Run as a script, the loop would not end and the test would
    // hang.
    QTest::newRow("an arithmetic loop") << header + "01/15/2024,Coffee,while(true){1}\n"
                                        << 0 << QList<int>{0, 1, 0, 0};
    // An unreadable debit is not the same as an empty one: taken as 0 it would give a line of
    // 0.00.
    QTest::newRow("unreadable debit")
        << QByteArray("Date,Description,Debit,Credit\n01/15/2024,Coffee,4.50-,\n") << 0
        << QList<int>{0, 1, 0, 0};
    // No column qualifies for the amount, so both dated rows are counted under the last reason and
    // not as rows without an amount.
    QTest::newRow("only a balance column")
        << QByteArray("Date,Description,Balance\n01/15/2024,A,1.00\n01/16/2024,B,2.00\n") << 0
        << QList<int>{0, 0, 0, 2};
    QTest::newRow("lines above the first dated row are not counted")
        << "Statement of,Checking,2024\n" + header + "01/15/2024,Coffee,-4.50\n"
        << 1 << QList<int>{0, 0, 0, 0};
    QTest::newRow("a header repeated further down is not counted")
        << header + "01/15/2024,Coffee,-4.50\n" + header + "01/16/2024,Tea,-3.00\n"
        << 2 << QList<int>{0, 0, 0, 0};
    QTest::newRow("empty rows are not counted") << header + "01/15/2024,Coffee,-4.50\n,,\n"
                                                << 1 << QList<int>{0, 0, 0, 0};
    // A row with text in it but no date might be a lost transaction, so it is counted, unlike the
    // row of bare commas above.
    QTest::newRow("a totals row is counted") << header + "01/15/2024,Coffee,-4.50\nTotal,,-4.50\n"
                                             << 1 << QList<int>{1, 0, 0, 0};
    // The extra field spoils the whole file: not even its good rows are read, and the counts stay
    // 0 although 13/01 would otherwise have been counted.
    QTest::newRow("malformed file gives nothing")
        << header + "01/15/2024,Coffee,-4.50,extra\n13/01/2024,Tea,-3.00\n"
        << 0 << QList<int>{0, 0, 0, 0};
    // A line without an amount is left out, not taken in as 0.00; a written 0.00 is a line.
    QTest::newRow("an empty amount cell") << header + "01/15/2024,Coffee,\n01/16/2024,Tea,0.00\n"
                                          << 1 << QList<int>{0, 0, 1, 0};
    QTest::newRow("a quoted empty amount cell") << header + "01/15/2024,Coffee,\"\"\n"
                                                << 0 << QList<int>{0, 0, 1, 0};
    // The row ends after three of four fields; the missing cell is treated as an empty one.
    QTest::newRow("a row too short to reach the amount")
        << QByteArray("Date,Description,Memo,Amount\n01/15/2024,Coffee,Card\n"
                      "01/16/2024,Tea,Card,-3.00\n")
        << 1 << QList<int>{0, 0, 1, 0};
    // Pending has neither debit nor credit and is left out. The written 0.00 of the last row makes
    // it a line, so two lines remain.
    QTest::newRow("empty debit and credit cells")
        << QByteArray("Date,Description,Debit,Credit\n01/15/2024,Pending,,\n"
                      "01/16/2024,Tea,3.00,\n01/17/2024,Nothing,,0.00\n")
        << 2 << QList<int>{0, 0, 1, 0};
    QTest::newRow("an empty cell of a debit column alone")
        << QByteArray("Date,Description,Paid out\n01/15/2024,Pending,\n01/16/2024,Tea,3.00\n") << 1
        << QList<int>{0, 0, 1, 0};
    // Both are missing, but the row is counted once, under the date.
    QTest::newRow("no date and no amount counts as no date")
        << header + "01/15/2024,Coffee,-4.50\n,Pending,\n"
        << 1 << QList<int>{1, 0, 0, 0};
    // A third decimal that is not 0 is refused, not rounded, with a decimal comma as well. -1.230
    // loses nothing as -1.23 and is read.
    QTest::newRow("decimals beyond the cents")
        << header + "01/15/2024,A,-1.234\n01/15/2024,B,\"1.234,567\"\n01/15/2024,C,-1.230\n"
        << 1 << QList<int>{0, 2, 0, 0};
}

void Test_tst_xcsvreader::leftOut()
{
    QFETCH(QByteArray, csv);
    QFETCH(int, lines);
    QFETCH(QList<int>, leftOut);
    XLeftOut left;
    // A value that no count can have: it shows that the reader sets the counts anew and does not
    // add to what it finds. Adding would give 0 where one date was left out.
    left.dates = -1;
    const std::vector<XImportItem> read = XCSVReader().parseBytes(csv, false, today, &left);
    QCOMPARE(int(read.size()), lines);
    // The outer parentheses keep the commas between the braces from being taken as separate
    // arguments of the macro.
    QCOMPARE((QList<int>{left.dates, left.amounts, left.noAmount, left.noAmountColumn}), leftOut);
}

void Test_tst_xcsvreader::datesReadAlikeInEveryLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("dayFirst");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<int>("leftOut");

    // For each locale, month first reads 03/01 as March 1 and leaves out 13/01, while day first
    // reads both, as January 3 and 13. A locale that had a say would change one of the two
    // results.
    for (const QString& locale : {u"en_US"_s, u"en_GB"_s, u"de_DE"_s, u"fr_FR"_s}) {
        const QByteArray l = locale.toLatin1();
        QTest::addRow("%s, month first", l.constData())
            << locale << false << u"2024-03-01 |  | Coffee |  | -4.50\n"_s << 1;
        QTest::addRow("%s, day first", l.constData())
            << locale << true
            << u"2024-01-03 |  | Coffee |  | -4.50\n2024-01-13 |  | Tea |  | -3.00\n"_s << 0;
    }
}

// 03/01 and 13/01 in one file: never read one way and the other another way, whatever the
// system's locale; a date that does not read in the chosen order is left out and counted.
void Test_tst_xcsvreader::datesReadAlikeInEveryLocale()
{
    QFETCH(QString, locale);
    QFETCH(bool, dayFirst);
    QFETCH(QString, lines);
    QFETCH(int, leftOut);
    QLocale::setDefault(QLocale(locale));
    XLeftOut left;
    const std::vector<XImportItem> got = XCSVReader().parseBytes(
        "Date,Description,Amount\n03/01/2024,Coffee,-4.50\n13/01/2024,Tea,-3.00\n", dayFirst, today,
        &left);
    // Back to the shared locale before the checks, as a failing one leaves the function at once.
    QLocale::setDefault(QLocale(u"en_US"_s));
    QCOMPARE(statementcorpus::dump(got), lines);
    QCOMPARE(left.dates, leftOut);
}

// Gives the test a QCoreApplication, so it runs without a display. The include below it is needed
// because the class with Q_OBJECT is declared in a source file, where its moc code must be
// compiled along with it.
QTEST_GUILESS_MAIN(Test_tst_xcsvreader)
#include "tst_xcsvreader.moc"
