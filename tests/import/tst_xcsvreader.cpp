#include "statementcorpus.h"
#include "xcsvreader.h"
#include "xstatementtext.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QDate today(2024, 3, 1);

std::vector<XImportItem> read(const QByteArray& csv, bool dayFirst = false)
{
    return XCSVReader().parseBytes(csv, dayFirst, today);
}

} // namespace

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

private:
    QTemporaryDir m_dir;
};

void Test_tst_xcsvreader::initTestCase()
{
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
    statementcorpus::compareGolden(
        file, statementcorpus::dump(XCSVReader().parse(file, dayFirst, today)));
}

void Test_tst_xcsvreader::scores_data()
{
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
    QTest::newRow("whole number") << u"1500"_s << 1 << QList<int>{0, 19, 19, 0, 0};
    QTest::newRow("one decimal") << u"12.5"_s << 0 << QList<int>{0, 20, 20, 0, 0};
    QTest::newRow("amount header") << u"amount"_s << 2 << QList<int>{0, 100008, 18, 0, 0};
    QTest::newRow("description header")
        << u"Description"_s << 1 << QList<int>{0, 0, 19, 100020, 20};
    QTest::newRow("payable to header") << u"PAYABLE TO"_s << 0 << QList<int>{0, 0, 20, 100020, 20};
    QTest::newRow("memo header") << u"Memo"_s << 3 << QList<int>{0, 0, 17, 11, 100011};
    QTest::newRow("short text") << u"Cafe"_s << 0 << QList<int>{0, 0, 20, 14, 14};
    QTest::newRow("long text") << u"Grocer on Main Street"_s << 0 << QList<int>{0, 0, 0, 31, 31};
    QTest::newRow("far column turns negative") << u"Cafe"_s << 15 << QList<int>{0, 0, 5, -1, -1};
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
    reader.parseBytes(QByteArray(), false, today);
    const QList<int> got{reader.scoreDate(field, column), reader.scoreAmnt(field, column),
                         reader.scoreCode(field, column), reader.scorePyto(field, column),
                         reader.scoreMemo(field, column)};
    QCOMPARE(got, scores);
}

void Test_tst_xcsvreader::bestScore_data()
{
    QTest::addColumn<QList<qint64>>("totals"); // per column: date, amount, code, payee, memo
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("column");          // -1: none found
    QTest::addColumn<QList<qint64>>("after"); // the totals afterwards

    QTest::newRow("highest wins, others of its column cleared")
        << QList<qint64>{1, 2, 3, 4, 5, 9, 8, 7, 6, 5} << int(XCSVReader::DateRole) << 1
        << QList<qint64>{1, 2, 3, 4, 5, 9, 0, 0, 0, 0};
    QTest::newRow("tie goes to the lower column")
        << QList<qint64>{7, 1, 1, 1, 1, 7, 1, 1, 1, 1} << int(XCSVReader::DateRole) << 0
        << QList<qint64>{7, 0, 0, 0, 0, 7, 1, 1, 1, 1};
    QTest::newRow("nothing above zero")
        << QList<qint64>{0, 1, 1, 1, 1, -3, 1, 1, 1, 1} << int(XCSVReader::DateRole) << -1
        << QList<qint64>{0, 1, 1, 1, 1, -3, 1, 1, 1, 1};
    QTest::newRow("memo role") << QList<qint64>{0, 0, 0, 5, 6, 0, 0, 0, 9, 2}
                               << int(XCSVReader::MemoRole) << 0
                               << QList<qint64>{0, 0, 0, 0, 6, 0, 0, 0, 9, 2};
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
    for (qsizetype i = 0; i + 4 < totals.size(); i += 5)
        table.push_back({totals[i], totals[i + 1], totals[i + 2], totals[i + 3], totals[i + 4]});
    int found = -1;
    QCOMPARE(XCSVReader::bestScore(table, role, found), column >= 0);
    if (column >= 0)
        QCOMPARE(found, column);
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
    for (int i = 0; i < 21500; ++i)
        csv += "DATE,Description,Amount\n";
    csv += "01/15/2024,Coffee Shop,-4.50\n01/16/2024,Payroll,1500.00\n";
    const std::vector<XImportItem> lines = read(csv);
    QCOMPARE(lines.size(), std::size_t(2));
    QCOMPARE(lines[0].date, QDate(2024, 1, 15));
    QCOMPARE(lines[0].payee, u"Coffee Shop"_s);
    QCOMPARE(lines[1].amount.count(), qint64(150000));
}

// A column a hundred thousand places to the right still wins the payee with texts long enough
// to outweigh their place; a short field in a column that far is left out of the scoring.
void Test_tst_xcsvreader::columnFarToTheRight()
{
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
    QCOMPARE(lines[1].memo, QString());
}

void Test_tst_xcsvreader::parseDate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("dayFirst");
    QTest::addColumn<QDate>("date");

    for (const QString& locale : {u"en_US"_s, u"en_GB"_s, u"de_DE"_s}) {
        const QByteArray l = locale.toLatin1();
        QTest::addRow("%s: month first", l.constData())
            << locale << u"02/01/2024"_s << false << QDate(2024, 2, 1);
        QTest::addRow("%s: day first", l.constData())
            << locale << u"02/01/2024"_s << true << QDate(2024, 1, 2);
        QTest::addRow("%s: 13/01 day first", l.constData())
            << locale << u"13/01/2024"_s << true << QDate(2024, 1, 13);
        QTest::addRow("%s: year first", l.constData())
            << locale << u"2024-01-15"_s << false << QDate(2024, 1, 15);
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
    QLocale::setDefault(QLocale(locale));
    XCSVReader reader;
    reader.parseBytes(QByteArray(), dayFirst, today);
    const QDate got = reader.parseDate(field);
    QLocale::setDefault(QLocale(u"en_US"_s));
    QCOMPARE(got, date);
}

void Test_tst_xcsvreader::parseCheckNo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("checkNo");

    QTest::newRow("number") << u"1042"_s << u"1042"_s;
    QTest::newRow("leading zeros") << u"00417"_s << u"417"_s;
    QTest::newRow("plus sign") << u"+12"_s << u"12"_s;
    QTest::newRow("zero") << u"0"_s << QString();
    QTest::newRow("hash") << u"#12"_s << QString();
    QTest::newRow("word then number") << u"CHECK 1234"_s << u"1234"_s;
    QTest::newRow("hash number in words") << u"CHECK #1234"_s << QString();
    QTest::newRow("underscore separates") << u"CHK_77"_s << u"77"_s;
    QTest::newRow("decimal") << u"12.5 7"_s << u"7"_s;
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

    const QByteArray header = "Date,Description,Amount\n";
    QTest::newRow("quoted name with a comma") << header + "01/15/2024,\"Smith, John\",-1.00\n"
                                              << u"Smith John"_s << qint64(-100);
    QTest::newRow("quoted thousands") << header + "01/15/2024,Shop,\"1,234.56\"\n"
                                      << u"Shop"_s << qint64(123456);
    QTest::newRow("quoted decimal comma") << header + "01/15/2024,Shop,\"4,50\"\n"
                                          << u"Shop"_s << qint64(450);
    QTest::newRow("quoted decimal comma with points") << header + "01/15/2024,Shop,\"-1.234,56\"\n"
                                                      << u"Shop"_s << qint64(-123456);
    QTest::newRow("parentheses") << header + "01/15/2024,Shop,\"($1,234.56)\"\n"
                                 << u"Shop"_s << qint64(-123456);
    QTest::newRow("tilde dropped") << header + "01/15/2024,Sh~op,-1.00\n"
                                   << u"Shop"_s << qint64(-100);
    QTest::newRow("a loop as amount is 0") << header + "01/15/2024,Shop,while(true){1}\n"
                                           << u"Shop"_s << qint64(0);
    QTest::newRow("entities") << header + "01/15/2024,AT&amp;T,-1.00\n"
                              << u"AT&T"_s << qint64(-100);
    QTest::newRow("dashes removed after trimming") << header + "01/15/2024,\" -- Shop -- \",-1.00\n"
                                                   << u" Shop "_s << qint64(-100);
    QTest::newRow("too large an amount is none") << header + "01/15/2024,Shop,99999999999999999\n"
                                                 << u"Shop"_s << qint64(0);
}

void Test_tst_xcsvreader::fields()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, payee);
    QFETCH(qint64, cents);
    const std::vector<XImportItem> lines = read(csv);
    QCOMPARE(lines.size(), std::size_t(1));
    QCOMPARE(lines[0].payee, payee);
    QCOMPARE(lines[0].amount.count(), cents);
}

void Test_tst_xcsvreader::sizeLimit_data()
{
    QTest::addColumn<QByteArray>("pattern"); // repeated to the limit
    QTest::addColumn<QByteArray>("lead");    // before the pattern
    QTest::addColumn<qint64>("extra");       // bytes beyond the limit
    QTest::addColumn<int>("lines");

    QTest::newRow("a row of commas") << QByteArray(",") << QByteArray() << qint64(0) << 0;
    QTest::newRow("a row of short fields") << QByteArray("a,") << QByteArray() << qint64(0) << 0;
    QTest::newRow("DATE cells") << QByteArray("DATE,DATE,DATE\n") << QByteArray() << qint64(0) << 0;
    QTest::newRow("one huge field")
        << QByteArray("x") << QByteArray("01/15/2024,Shop,") << qint64(0) << 1;
    QTest::newRow("one byte too many")
        << QByteArray("x") << QByteArray("01/15/2024,Shop,") << qint64(1) << 0;
}

void Test_tst_xcsvreader::sizeLimit()
{
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, lead);
    QFETCH(qint64, extra);
    QFETCH(int, lines);
    const qint64 size = XStatementText::MaxFileBytes + extra;
    QByteArray bytes = lead + pattern.repeated((size - lead.size()) / pattern.size());
    bytes += QByteArray(size - bytes.size(), 'x');
    const QString path = m_dir.filePath(u"limit.csv"_s);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), size);
    }
    bytes.clear();
    const std::vector<XImportItem> read = XCSVReader().parse(path, false, today);
    QCOMPARE(int(read.size()), lines);
    if (lines == 1)
        QCOMPARE(read[0].payee.size(), size - lead.size());
    QFile::remove(path);
}

QTEST_GUILESS_MAIN(Test_tst_xcsvreader)
#include "tst_xcsvreader.moc"
