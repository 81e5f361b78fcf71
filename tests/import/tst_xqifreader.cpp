/*
 * Feeds QIF bytes and files to XQIFReader and compares the items it returns, and the counts of
 * records it left out, with expected values. Each table function fills rows that Qt Test then
 * hands one by one to the function of the same name without _data. Most checks parse bytes held in
 * memory; corpus, sizeLimit and leftOutOfFiles go through a path on disk. The default locale is
 * shared state: initTestCase sets it, and dates changes it for each row and puts it back before
 * comparing.
 */
#include "statementcorpus.h"
#include "xqifreader.h"
#include "xstatementtext.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Passed to each parse as the current day, so that no result depends on the day the tests run.
const QDate today(2024, 3, 1);

} // namespace

// Qt Test calls the private slots itself, initTestCase before the others, and pairs a slot with
// its table by the _data ending. Renaming one of a pair without the other cuts the rows off from
// their check.
class Test_tst_xqifreader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void corpus_data();
    void corpus();
    void headerFormsAgree_data();
    void headerFormsAgree();
    void lineEndsAgree_data();
    void lineEndsAgree();
    void amounts_data();
    void amounts();
    void checkNumbers_data();
    void checkNumbers();
    void dates_data();
    void dates();
    void sizeLimit_data();
    void sizeLimit();
    void leftOut_data();
    void leftOut();
    void leftOutOfFiles_data();
    void leftOutOfFiles();

private:
    // The directory goes away with the test object, along with files a failed check left in it.
    QTemporaryDir m_dir;
};

void Test_tst_xqifreader::initTestCase()
{
    // Fixes the starting locale whatever the machine uses. dates() returns to this same value, so
    // change both together.
    QLocale::setDefault(QLocale(u"en_US"_s));
    // A failure here makes Qt Test skip the test functions, so sizeLimit does not run without a
    // directory to write to.
    QVERIFY(m_dir.isValid());
}

void Test_tst_xqifreader::corpus_data()
{
    // The helper must add the columns file and dayFirst, because corpus() fetches them by these
    // names and types.
    statementcorpus::addCorpusRows(u"qif"_s);
}

// Parses one corpus file, turns the items into text and has the helper compare that text with the
// stored result for the file.
void Test_tst_xqifreader::corpus()
{
    QFETCH(QString, file);
    QFETCH(bool, dayFirst);
    statementcorpus::compareGolden(file,
                                   statementcorpus::dump(XQIFReader::parse(file, dayFirst, today)));
}

// The same records read the same after every header of a transaction list, after lists that
// hold no transactions, and with no header.
void Test_tst_xqifreader::headerFormsAgree_data()
{
    // Bytes put in front of the same two records; whatever they hold, they must add no item and
    // change none.
    QTest::addColumn<QByteArray>("head");

    QTest::newRow("type bank") << QByteArray("!Type:Bank\n");
    QTest::newRow("type in lower case") << QByteArray("!type:bank\n");
    QTest::newRow("cash") << QByteArray("!Type:Cash\n");
    QTest::newRow("credit card") << QByteArray("!Type:CCard\n");
    QTest::newRow("other asset") << QByteArray("!Type:Oth A\n");
    QTest::newRow("other liability") << QByteArray("!Type:Oth L\n");
    // An unknown type name must still open a transaction list, or files with unusual names would
    // read as empty.
    QTest::newRow("a type of unknown name") << QByteArray("!Type:Checking\n");
    // The D line inside the block looks like the date of a transaction, yet it belongs to the
    // account and must yield no item.
    QTest::newRow("account block")
        << QByteArray("!Account\nNChecking\nD12/31/2023\n^\n!Type:Bank\n");
    // No type header follows, so the caret that closes the account block must also bring the
    // reader back to transactions.
    QTest::newRow("account block without a type") << QByteArray("!Account\nNChecking\nTBank\n^\n");
    // Under AutoSwitch the list holds several accounts, so its first caret does not end it. If it
    // did, the NCard entry with its date would be taken for a transaction. After the Clear line a
    // block describes one account again.
    QTest::newRow("account list under AutoSwitch")
        << QByteArray("!Option:AutoSwitch\n!Account\nNChecking\nTBank\nD01/02/2024\n^\n"
                      "NCard\nTCCard\nD01/03/2024\n^\n!Clear:AutoSwitch\n"
                      "!Account\nNChecking\nTBank\n^\n!Type:Bank\n");
    // The category entries use D and T lines too, here with words or nothing behind the letter.
    QTest::newRow("category and class lists")
        << QByteArray("!Type:Cat\nNGroceries\nDFood at home\nE\n^\nNSalary\nT\nI\n^\n"
                      "!Type:Class\nNBusiness\n^\n!Type:Bank\n");
    QTest::newRow("memorized list")
        << QByteArray("!Type:Memorized\nKP\nT-4.50\nPCoffee Shop\n^\n!Type:Bank\n");
    QTest::newRow("security and price lists")
        << QByteArray("!Type:Security\nNACME CORP\nSACME\nTStock\n^\n"
                      "!Type:Prices\n\"ACME\",150.25,\" 1/10'24\"\n^\n!Type:Bank\n");
    // This record has a readable date and amount. Read as a bank line it would give a third item
    // and the texts would differ.
    QTest::newRow("investment list")
        << QByteArray("!Type:Invst\nD01/10/2024\nNBuy\nYACME CORP\nT1,000.00\n^\n"
                      "!Type:Bank\n");
}

// Compares the text of the records behind a header with the text of the same records alone, which
// makes the headerless form the reference.
void Test_tst_xqifreader::headerFormsAgree()
{
    QFETCH(QByteArray, head);
    const QByteArray records =
        "D01/15/2024\nT-4.50\nPCoffee Shop\n^\nD01/16/2024\nT1.00\nPPay\n^\n";
    const QString plain = statementcorpus::dump(XQIFReader::parseBytes(records, false, today));
    // Two empty results would compare equal, so first make sure that the reference really holds
    // the records.
    QVERIFY(plain.contains(u"Coffee Shop"_s));
    QCOMPARE(statementcorpus::dump(XQIFReader::parseBytes(head + records, false, today)), plain);
}

void Test_tst_xqifreader::lineEndsAgree_data()
{
    // Replaces each line feed of the sample, those of the blank line included.
    QTest::addColumn<QByteArray>("end");

    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("CR only, as old Macintosh programs write") << QByteArray("\r");
}

// A file reads the same whatever its line ends, blank lines between records included.
void Test_tst_xqifreader::lineEndsAgree()
{
    QFETCH(QByteArray, end);
    // Not const, because the replace further down edits these bytes in place. The line feed
    // reading must therefore be taken first.
    QByteArray records = "!Type:Bank\nD01/15/2024\nT-4.50\nPCoffee Shop\nMmorning\n^\n\n"
                         "D01/16/2024\nN1042\nT1.00\nPPay\n^\n";
    const QString lineFeed = statementcorpus::dump(XQIFReader::parseBytes(records, false, today));
    // Guards against comparing two empty readings.
    QVERIFY(lineFeed.contains(u"Pay"_s));
    QCOMPARE(
        statementcorpus::dump(XQIFReader::parseBytes(records.replace("\n", end), false, today)),
        lineFeed);
}

void Test_tst_xqifreader::amounts_data()
{
    // A whole T line with its code letter but without a line end, which amounts() adds.
    QTest::addColumn<QByteArray>("line");
    // Signed cents: payments are negative, deposits positive.
    QTest::addColumn<qint64>("cents");

    QTest::newRow("negative with thousands") << QByteArray("T-1,234.56") << qint64(-123456);
    QTest::newRow("positive with thousands") << QByteArray("T1,234.56") << qint64(123456);
    QTest::newRow("Dr makes it a payment") << QByteArray("T50.00 Dr") << qint64(-5000);
    QTest::newRow("dr in lower case too") << QByteArray("T50.00 dr") << qint64(-5000);
    QTest::newRow("DR in capitals") << QByteArray("T12.50 DR") << qint64(-1250);
    QTest::newRow("DR against the number") << QByteArray("T12.50DR") << qint64(-1250);
    // The mark sets the sign and does not flip it. Flipping would turn -12.50 DR into 1250 cents.
    QTest::newRow("DR written negative stays negative")
        << QByteArray("T-12.50 DR") << qint64(-1250);
    QTest::newRow("DR before the number") << QByteArray("TDR 12.50") << qint64(-1250);
    QTest::newRow("Debit spelled out") << QByteArray("T12.50 Debit") << qint64(-1250);
    QTest::newRow("CR is a deposit") << QByteArray("T12.50 CR") << qint64(1250);
    // The mark wins over the written minus here too, so -12.50 CR gives 1250.
    QTest::newRow("CR written negative is a deposit") << QByteArray("T-12.50 CR") << qint64(1250);
    QTest::newRow("DR with thousands") << QByteArray("T$1,234.56 DR") << qint64(-123456);
    // Taking this C for a credit mark would turn the payment of -1250 cents into a deposit of
    // 1250.
    QTest::newRow("C of a currency is no credit") << QByteArray("T-12.50 C$") << qint64(-1250);
    QTest::newRow("currency sign") << QByteArray("T$12.00") << qint64(1200);
    // The last separator is the comma, so the point groups thousands: 1234.56, or 123456 cents.
    QTest::newRow("decimal comma") << QByteArray("T1.234,56") << qint64(123456);
    QTest::newRow("decimal comma, negative") << QByteArray("T-12,34") << qint64(-1234);
    QTest::newRow("parentheses") << QByteArray("T(12.50)") << qint64(-1250);
    QTest::newRow("parentheses with currency") << QByteArray("T($1,234.56)") << qint64(-123456);
    // EUR marks neither debit nor credit, so dropping it leaves the number and its sign alone.
    QTest::newRow("words drop out") << QByteArray("T12.50 EUR") << qint64(1250);
    // With the letters and brackets gone only 1 is left, which is 100 cents.
    // XStatementText::readAmount refuses the same text when it gets it whole.
    QTest::newRow("letters of a loop drop out") << QByteArray("Twhile(true){1}") << qint64(100);
}

// Puts the T line into an otherwise complete record, so that the amount is the one thing that
// differs between rows.
void Test_tst_xqifreader::amounts()
{
    QFETCH(QByteArray, line);
    QFETCH(qint64, cents);
    const std::vector<XImportItem> lines =
        XQIFReader::parseBytes("D01/15/2024\n" + line + "\nPShop\n^\n", false, today);
    // Must come before the access below: a failed QCOMPARE leaves the function, and indexing an
    // empty vector is undefined.
    QCOMPARE(lines.size(), std::size_t(1));
    QCOMPARE(lines[0].amount.count(), cents);
}

void Test_tst_xqifreader::checkNumbers_data()
{
    // One or more whole lines with their line ends, placed between the T line and the closing
    // caret.
    QTest::addColumn<QByteArray>("record");
    // A null string stands for no check number; it also compares equal to an empty one.
    QTest::addColumn<QString>("checkNo");

    QTest::newRow("N line") << QByteArray("N1042\n") << u"1042"_s;
    QTest::newRow("leading zeros dropped") << QByteArray("N00123\n") << u"123"_s;
    QTest::newRow("N/A is none") << QByteArray("NN/A\n") << QString();
    QTest::newRow("letters kept") << QByteArray("N12AB\n") << u"12AB"_s;
    QTest::newRow("memo mentioning a check") << QByteArray("MCheck 1042\n") << u"1042"_s;
    // The digits behind the word are joined across the text between them: 10 and 5 give 105.
    QTest::newRow("every digit of a check payee")
        << QByteArray("PCheck #10 Main St 5\n") << u"105"_s;
    QTest::newRow("payee without check") << QByteArray("PShop 24\n") << QString();
    // This row and the next show that an N line outranks a number found in the memo, whichever
    // comes first in the record.
    QTest::newRow("N after M replaces") << QByteArray("MCheck 7\nN8\n") << u"8"_s;
    QTest::newRow("M after N keeps N") << QByteArray("N8\nMCheck 7\n") << u"8"_s;
    // The word has to stand alone. CHECKCARD contains it, but 0115 must not become a check number.
    QTest::newRow("card purchase is no check")
        << QByteArray("PCHECKCARD 0115 STARBUCKS\n") << QString();
    QTest::newRow("pay check is no check") << QByteArray("PPAYCHECK 0301\n") << QString();
    // The 12 stands in front of the word and is ignored; collecting all digits would give 125.
    QTest::newRow("digits before the word do not count")
        << QByteArray("P12 Main St Check 5\n") << u"5"_s;
    QTest::newRow("a payee starting with the word") << QByteArray("PCheck 88\n") << u"88"_s;
}

// The date and amount are fixed and valid, so the record is kept and the added lines alone decide
// the check number.
void Test_tst_xqifreader::checkNumbers()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, checkNo);
    const std::vector<XImportItem> lines =
        XQIFReader::parseBytes("D01/15/2024\nT-1.00\n" + record + "^\n", false, today);
    QCOMPARE(lines.size(), std::size_t(1));
    QCOMPARE(lines[0].checkNo, checkNo);
}

void Test_tst_xqifreader::dates_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("date");
    QTest::addColumn<bool>("dayFirst");
    QTest::addColumn<QDate>("expected");

    // The same dates run under three locales, two of which write the day first. The expected
    // values do not mention the locale, so a reader that asked it would fail. The locale in the
    // row name tells the rows apart.
    for (const QString& locale : {u"en_US"_s, u"en_GB"_s, u"de_DE"_s}) {
        const QByteArray l = locale.toLatin1();
        QTest::addRow("%s: month first", l.constData())
            << locale << QByteArray("02/01/2024") << false << QDate(2024, 2, 1);
        QTest::addRow("%s: day first ticked", l.constData())
            << locale << QByteArray("02/01/2024") << true << QDate(2024, 1, 2);
        // Day first would need a thirteenth month, so the reader falls back to the order as
        // written: 13 January.
        QTest::addRow("%s: day first, no swapped date", l.constData())
            << locale << QByteArray("01/13/2024") << true << QDate(2024, 1, 13);
        // The locale's own formats are never tried.
        QTest::addRow("%s: month first, thirteenth month", l.constData())
            << locale << QByteArray("13/01/2024") << false << QDate();
        // The year follows an apostrophe instead of a second slash, and 24 means 2024.
        QTest::addRow("%s: apostrophe year", l.constData())
            << locale << QByteArray("1/17'24") << false << QDate(2024, 1, 17);
        QTest::addRow("%s: apostrophe year, day first", l.constData())
            << locale << QByteArray("17/1'24") << true << QDate(2024, 1, 17);
    }
    // Blanks that pad single digits must be removed before the parts are read.
    QTest::newRow("blank-padded parts")
        << u"en_US"_s << QByteArray(" 1/ 5/24") << false << QDate(2024, 1, 5);
    // A year of one digit behind the apostrophe, padded with a blank, counts from 2000: 4 gives
    // 2004.
    QTest::newRow("blank-padded apostrophe year")
        << u"en_US"_s << QByteArray("1/ 5' 4") << false << QDate(2004, 1, 5);
    // The apostrophe decides the century. With a slash, XStatementText::readDate is expected to
    // read 12/31/99 as 1999.
    QTest::newRow("apostrophe year of two digits is 2000 and them")
        << u"en_US"_s << QByteArray("12/31'99") << false << QDate(2099, 12, 31);
    QTest::newRow("apostrophe without a year")
        << u"en_US"_s << QByteArray("1/17'") << false << QDate();
    // Three digits are neither a short year nor a full one, so the date is refused rather than cut
    // or padded.
    QTest::newRow("apostrophe with three digits")
        << u"en_US"_s << QByteArray("1/17'024") << false << QDate();
    // Removing blanks as for padded numbers would run the day, month name and year together.
    QTest::newRow("month name keeps its blanks")
        << u"en_US"_s << QByteArray("15 Jan 2024") << false << QDate(2024, 1, 15);
    QTest::newRow("apostrophe year of four digits is that year")
        << u"en_US"_s << QByteArray("2/10'2020") << false << QDate(2020, 2, 10);
    QTest::newRow("apostrophe year of four digits, blank-padded")
        << u"en_US"_s << QByteArray(" 2/10' 2020") << false << QDate(2020, 2, 10);
    QTest::newRow("apostrophe year of four digits, day first")
        << u"en_US"_s << QByteArray("10/ 2'2020") << true << QDate(2020, 2, 10);
    // Five digits are refused as well; the value 2024 behind the leading zero does not save it.
    QTest::newRow("apostrophe with five digits")
        << u"en_US"_s << QByteArray("1/17'02024") << false << QDate();
    QTest::newRow("four-digit year unchanged")
        << u"en_US"_s << QByteArray("01/17/2024") << false << QDate(2024, 1, 17);
}

// Parses one record under the locale of the row. The amount is valid, so a missing item can be put
// down to the date.
void Test_tst_xqifreader::dates()
{
    QFETCH(QString, locale);
    QFETCH(QByteArray, date);
    QFETCH(bool, dayFirst);
    QFETCH(QDate, expected);
    QLocale::setDefault(QLocale(locale));
    const std::vector<XImportItem> lines =
        XQIFReader::parseBytes("D" + date + "\nT-1.00\nPShop\n^\n", dayFirst, today);
    // Restored before the check, since a failed QCOMPARE returns at once and would leave the
    // foreign locale to later tests.
    QLocale::setDefault(QLocale(u"en_US"_s));
    // A record with an unreadable date gives no item. That is mapped to an invalid QDate, the
    // value the refusing rows expect, and keeps front() away from an empty vector.
    QCOMPARE(lines.empty() ? QDate() : lines.front().date, expected);
}

void Test_tst_xqifreader::sizeLimit_data()
{
    QTest::addColumn<qint64>("limit"); // the reader's size limit
    QTest::addColumn<qint64>("size");  // the file's
    // The bytes the file is filled with.
    QTest::addColumn<QByteArray>("pattern");
    // The number of items expected back; 0 when nothing may be read.
    QTest::addColumn<int>("lines");

    const QByteArray record("D01/15/2024\nT-1.00\nPShop\n^\n");
    const qint64 small = statementcorpus::SmallLimit;
    // The division keeps whole records only. A record has 27 bytes, so 100 bytes would give 3 and
    // the remaining 19 must not form another.
    QTest::newRow("records") << small << small << record << int(small / record.size());
    // One byte over the limit gives nothing at all, not the records that would still have fitted.
    QTest::newRow("one byte too many") << small << small + 1 << record << 0;
    // Memo lines without a caret, date or amount: the reader has to get through them and return no
    // item.
    QTest::newRow("one endless record") << small << small << QByteArray("MNote\n") << 0;
    QTest::newRow("one huge line") << small << small << QByteArray("P") << 0;
    // This row writes a file as large as the reader's real limit, so it is added only when the
    // helper asks for full-size runs.
    if (statementcorpus::fullSizeRuns()) {
        const qint64 full = XStatementText::MaxFileBytes;
        QTest::newRow("records at the full limit")
            << full << full << record << int(full / record.size());
    }
}

void Test_tst_xqifreader::sizeLimit()
{
    QFETCH(qint64, limit);
    QFETCH(qint64, size);
    QFETCH(QByteArray, pattern);
    QFETCH(int, lines);
    const QString path = m_dir.filePath(u"limit.qif"_s);
    QVERIFY(statementcorpus::writeSized(path, QByteArray(), pattern, size, 'x'));
    // The limit is an argument, so the boundary can be checked with a small file. The null pointer
    // means that no counts of left out records are wanted.
    QCOMPARE(int(XQIFReader::parse(path, false, today, nullptr, limit).size()), lines);
    // Frees the space at once, which matters for the full-size row. If a check above fails this is
    // not reached, and m_dir cleans up instead.
    QFile::remove(path);
}

void Test_tst_xqifreader::leftOut_data()
{
    QTest::addColumn<QByteArray>("qif");
    QTest::addColumn<int>("lines");
    // The order has to match the list that leftOut() builds from XLeftOut.
    QTest::addColumn<QList<int>>("leftOut"); // dates, amounts, no amount, investment

    // One readable record. Rows that start with it directly have no header and rely on the reader
    // taking that as a transaction list.
    const QByteArray good = "D01/15/2024\nT-1.00\nPShop\n^\n";
    // Has a date and an amount like a bank record, so it is the header of its list that makes it
    // count as an investment.
    const QByteArray buy = "D01/10/2024\nNBuy\nYACME CORP\nQ10\nT1,000.00\n^\n";
    QTest::newRow("nothing left out") << "!Type:Bank\n" + good << 1 << QList<int>{0, 0, 0, 0};
    // Month 13 does not exist, and with dayFirst off the reader does not try the other order. The
    // record counts under dates.
    QTest::newRow("day first in a month-first file")
        << "!Type:Bank\n" + good + "D13/01/2024\nT-1.00\n^\n"
        << 1 << QList<int>{1, 0, 0, 0};
    // A missing date counts the same as an unreadable one.
    QTest::newRow("no D line") << good + "T-1.00\nPShop\n^\n" << 1 << QList<int>{1, 0, 0, 0};
    QTest::newRow("no T line") << good + "D01/16/2024\nPShop\n^\n" << 1 << QList<int>{0, 0, 1, 0};
    // A T line with nothing behind it counts as no amount, not as an amount that could not be
    // read.
    QTest::newRow("an empty T line") << good + "D01/16/2024\nT\nPShop\n^\n"
                                     << 1 << QList<int>{0, 0, 1, 0};
    QTest::newRow("a T line of blanks and quotes") << good + "D01/16/2024\nT \"\" \nPShop\n^\n"
                                                   << 1 << QList<int>{0, 0, 1, 0};
    // A record is counted once. It lacks both date and amount, and the date comes first: 1 under
    // dates, 0 under no amount.
    QTest::newRow("an empty T line and no date") << good + "T\nPShop\n^\n"
                                                 << 1 << QList<int>{1, 0, 0, 0};
    // Zero is an amount when it is written out, so this record is kept and two items come back.
    QTest::newRow("a written 0.00 stays a line") << good + "D01/16/2024\nT0.00\nPShop\n^\n"
                                                 << 2 << QList<int>{0, 0, 0, 0};
    QTest::newRow("trailing minus") << good + "D01/16/2024\nT4.50-\n^\n"
                                    << 1 << QList<int>{0, 1, 0, 0};
    // The literal is split because a hex escape takes in as many hex digits as follow; the 4 would
    // otherwise become part of it.
    QTest::newRow("minus sign U+2212, not taken as a deposit")
        << good + "D01/16/2024\nT\xe2\x88\x92"
                  "4.50\n^\n"
        << 1 << QList<int>{0, 1, 0, 0};
    QTest::newRow("too large for the store") << good + "D01/16/2024\nT99999999999999999\n^\n"
                                             << 1 << QList<int>{0, 1, 0, 0};
    // Text without digits is an unreadable amount, unlike the empty T line above.
    QTest::newRow("no digits") << good + "D01/16/2024\nTnone\n^\n" << 1 << QList<int>{0, 1, 0, 0};
    QTest::newRow("a later account block is not counted")
        << good + "!Account\nNSavings\nTBank\n^\n!Type:Bank\n" + good << 2
        << QList<int>{0, 0, 0, 0};
    // A record with neither a D nor a T line is passed over without being counted, and so is the
    // empty one closed by the second caret.
    QTest::newRow("records of other lines are not counted") << good + "PJust a Payee\n^\n^\n"
                                                            << 1 << QList<int>{0, 0, 0, 0};
    QTest::newRow("blank lines between records end nothing")
        << "!Type:Bank\n\n" + good + "\n\n" + good + "\n"
        << 2 << QList<int>{0, 0, 0, 0};
    // Buy, Div and Sell give three counts and no item, though their dates and amounts are
    // readable.
    QTest::newRow("investment records") << "!Type:Invst\n" + buy +
                                               "D02/15/2024\nNDiv\nYACME CORP\nT12.00\n^\n"
                                               "D03/01/2024\nNSell\nQ5\nT800.00\n^\n"
                                        << 0 << QList<int>{0, 0, 0, 3};
    QTest::newRow("investment records, then bank lines")
        << "!Type:Invst\n" + buy + "!Type:Bank\n" + good << 1 << QList<int>{0, 0, 0, 1};
    QTest::newRow("bank lines, then investment records")
        << "!Type:Bank\n" + good + "!Account\nNBrokerage\nTInvst\n^\n!Type:Invst\n" + buy << 1
        << QList<int>{0, 0, 0, 1};
    // The bank record has no caret. The next header closes it, so it still becomes an item and its
    // lines do not run into the investment record.
    QTest::newRow("a header ends a record left open")
        << "!Type:Bank\nD01/15/2024\nT-1.00\nPShop\n!Type:Invst\n" + buy << 1
        << QList<int>{0, 0, 0, 1};
    // Read as transactions, these entries would raise the dates count, since Food at home and
    // Wages are no dates.
    QTest::newRow("a category list is not counted")
        << "!Type:Cat\nNGroceries\nDFood at home\nE\n^\nNSalary\nDWages\nT\nI\n^\n"
           "!Type:Bank\n" +
               good
        << 1 << QList<int>{0, 0, 0, 0};
    // The QByteArray is spelled out because Qt Test stores a bare literal as a QString, which does
    // not fit the column. In the rows around it, adding good already makes one.
    QTest::newRow("a category list alone")
        << QByteArray("!Type:Cat\nNGroceries\nDFood at home\nE\n^\nNTax\nT\nE\n^\n") << 0
        << QList<int>{0, 0, 0, 0};
    QTest::newRow("class and memorized lists are not counted")
        << "!Type:Class\nNBusiness\nDWork\n^\n!Type:Memorized\nKP\nT-55.00\nPCITY POWER\n^\n"
           "!Type:Bank\n" +
               good
        << 1 << QList<int>{0, 0, 0, 0};
    QTest::newRow("an account list under AutoSwitch is not counted")
        << "!Option:AutoSwitch\n!Account\nNChecking\nTBank\nDEveryday\n^\nNCard\nTCCard\n"
           "DCard 4411\n^\n!Clear:AutoSwitch\n!Account\nNChecking\nTBank\n^\n!Type:Bank\n" +
               good
        << 1 << QList<int>{0, 0, 0, 0};
}

void Test_tst_xqifreader::leftOut()
{
    QFETCH(QByteArray, qif);
    QFETCH(int, lines);
    QFETCH(QList<int>, leftOut);
    XLeftOut left;
    // A start value that is no valid count. A reader that only added to it would end one too low,
    // so this shows that the counts are set afresh.
    left.dates = -1;
    const std::vector<XImportItem> read = XQIFReader::parseBytes(qif, false, today, &left);
    QCOMPARE(int(read.size()), lines);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE((QList<int>{left.dates, left.amounts, left.noAmount, left.investment}), leftOut);
    QCOMPARE(left.noAmountColumn, 0);
}

// What the import tells of whole files of the corpus.
void Test_tst_xqifreader::leftOutOfFiles_data()
{
    // A file name within the qif directory of the corpus.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<int>>("leftOut"); // dates, amounts, no amount, investment

    QTest::newRow("category list") << u"category-list.qif"_s << QList<int>{0, 0, 0, 0};
    QTest::newRow("AutoSwitch accounts") << u"autoswitch-accounts.qif"_s << QList<int>{0, 0, 0, 0};
    QTest::newRow("investment") << u"investment.qif"_s << QList<int>{0, 0, 0, 4};
    QTest::newRow("investment then bank")
        << u"investment-then-bank.qif"_s << QList<int>{0, 0, 0, 2};
    QTest::newRow("unreadable dates and amounts")
        << u"unreadable-dates-and-amounts.qif"_s << QList<int>{2, 2, 1, 0};
}

// Checks the counts alone and drops the returned items. The files are read month first.
void Test_tst_xqifreader::leftOutOfFiles()
{
    QFETCH(QString, file);
    QFETCH(QList<int>, leftOut);
    XLeftOut left;
    XQIFReader::parse(statementcorpus::corpusDir(u"qif"_s) + u'/' + file, false, today, &left);
    QCOMPARE((QList<int>{left.dates, left.amounts, left.noAmount, left.investment}), leftOut);
}

// Makes a main without a GUI application, so the tests need no display. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(Test_tst_xqifreader)
#include "tst_xqifreader.moc"
