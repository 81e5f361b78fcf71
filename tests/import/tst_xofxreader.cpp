/*
 * Checks the OFX reader from its small steps up to whole files. captureX cuts transaction blocks
 * out of the text, captureValue takes one field from a block, and declaredEncoding finds the
 * character set in the header; each is tried alone on short strings. Built statements then go
 * through parseBytes, and corpus files through parse, with the results compared as text dumps or
 * as counts of lines left out. The default locale is shared by all tests: initTestCase sets it,
 * and a test that changes it has to put it back.
 */
#include "statementcorpus.h"
#include "xofxreader.h"
#include "xstatementtext.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Passed to the reader wherever it asks for the current date, so results stay the same on any day.
const QDate today(2024, 3, 1);

} // namespace

class Test_tst_xofxreader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void corpus_data();
    void corpus();
    void sgmlAndXmlFormsAgree();
    void letterCasesOfTagsAgree();
    void captureX_data();
    void captureX();
    void captureValue_data();
    void captureValue();
    void declaredEncoding_data();
    void declaredEncoding();
    void postedDate_data();
    void postedDate();
    void debitType_data();
    void debitType();
    void sizeLimit_data();
    void sizeLimit();
    void declaredCharsetAgainstUtf8();
    void leftOut_data();
    void leftOut();
    void leftOutOfFiles_data();
    void leftOutOfFiles();

private:
    // Holds the files sizeLimit writes, and is deleted together with the test object.
    QTemporaryDir m_dir;
};

void Test_tst_xofxreader::initTestCase()
{
    // Pins the locale, so the results do not depend on the settings of the machine.
    QLocale::setDefault(QLocale(u"en_US"_s));
    // A failure here makes Qt Test skip the remaining tests, so none of them runs without a
    // directory to write to.
    QVERIFY(m_dir.isValid());
}

void Test_tst_xofxreader::corpus_data()
{
    statementcorpus::addCorpusRows(u"ofx"_s);
}

void Test_tst_xofxreader::corpus()
{
    QFETCH(QString, file);
    // The parsed lines are turned into text and compared with the expected text kept for that
    // file.
    statementcorpus::compareGolden(file, statementcorpus::dump(XOFXReader::parse(file, today)));
}

void Test_tst_xofxreader::sgmlAndXmlFormsAgree()
{
    const QString dir = statementcorpus::corpusDir(u"ofx"_s);
    std::vector<XImportItem> sgml = XOFXReader::parse(dir + u"/sgml.ofx"_s, today);
    std::vector<XImportItem> xml = XOFXReader::parse(dir + u"/xml.ofx"_s, today);
    QCOMPARE(sgml.size(), std::size_t(3));
    // The XML file holds the same three transactions first and then more. It must be strictly
    // longer, because resize() would otherwise fill up a short result with empty items instead of
    // cutting it.
    QVERIFY(xml.size() > sgml.size());
    xml.resize(sgml.size());
    QCOMPARE(statementcorpus::dump(xml), statementcorpus::dump(sgml));
}

// A statement written with its tags in lower case reads as the same one in capitals.
void Test_tst_xofxreader::letterCasesOfTagsAgree()
{
    const QString dir = statementcorpus::corpusDir(u"ofx"_s);
    const QString capitals = statementcorpus::dump(XOFXReader::parse(dir + u"/sgml.ofx"_s, today));
    // Without this, two files that both yield nothing would count as agreeing.
    QVERIFY(capitals.contains(u"COFFEE SHOP"_s));
    QCOMPARE(statementcorpus::dump(XOFXReader::parse(dir + u"/sgml-lower-case.ofx"_s, today)),
             capitals);
}

// A block starts with its opening tag and ends just before the closing one, which is not part of
// it. Line breaks inside are removed, and letters keep the case they were written in.
void Test_tst_xofxreader::captureX_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("blocks");

    QTest::newRow("two blocks, line breaks dropped")
        << u"x<STMTTRN>\r\n<NAME>A\r\n</STMTTRN>y<STMTTRN><NAME>B</STMTTRN>"_s
        << QStringList{u"<STMTTRN><NAME>A"_s, u"<STMTTRN><NAME>B"_s};
    QTest::newRow("entities resolved")
        << u"<STMTTRN><NAME>A&amp;B</STMTTRN>"_s << QStringList{u"<STMTTRN><NAME>A&B"_s};
    // A closing tag ahead of the first opening one ends the reading, even though a complete block
    // follows.
    QTest::newRow("closing before opening ends")
        << u"</STMTTRN><STMTTRN><NAME>A</STMTTRN>"_s << QStringList{};
    // The last block has no end, so it is dropped. The complete one before it is still delivered.
    QTest::newRow("missing close ends the file")
        << u"<STMTTRN><NAME>A</STMTTRN><STMTTRN><NAME>B"_s << QStringList{u"<STMTTRN><NAME>A"_s};
    QTest::newRow("tags in lower case")
        << u"<stmttrn><name>A</stmttrn>x<stmttrn><name>B</stmttrn>"_s
        << QStringList{u"<stmttrn><name>A"_s, u"<stmttrn><name>B"_s};
    QTest::newRow("tags in mixed case")
        << u"<StmtTrn><Name>A</StmtTRN>"_s << QStringList{u"<StmtTrn><Name>A"_s};
    // The tag is compared including its ">", so STMTTRNRS, which begins with the same letters,
    // does not open a block.
    QTest::newRow("a longer tag name is another tag")
        << u"<STMTTRNRS><STMTTRN><NAME>A</STMTTRN></STMTTRNRS>"_s
        << QStringList{u"<STMTTRN><NAME>A"_s};
    QTest::newRow("lower case, closing before opening ends")
        << u"</stmttrn><stmttrn><name>A</stmttrn>"_s << QStringList{};
    // Shorter than any tag, to show that the search copes with text that ends too early.
    QTest::newRow("one byte") << u"<"_s << QStringList{};
}

void Test_tst_xofxreader::captureX()
{
    QFETCH(QString, text);
    QFETCH(QStringList, blocks);
    QStringList got;
    // captureX moves this position past the block it returns, so it must be carried from call to
    // call. An empty result means the end; a real block is not empty, since it includes its
    // opening tag.
    qsizetype position = 0;
    for (QString block = XOFXReader::captureX(text, position); !block.isEmpty();
         block = XOFXReader::captureX(text, position))
        got << block;
    QCOMPARE(got, blocks);
}

// A value runs from behind its tag to the next tag or to the end of the block. That serves both
// SGML, where fields have no closing tag, and XML, where they do.
void Test_tst_xofxreader::captureValue_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("value");

    // The blank after "Shop" stays: trimming is not done at this step.
    QTest::newRow("up to the next tag")
        << u"<NAME>Shop </NAME><MEMO>x"_s << u"<NAME>"_s << u"Shop "_s;
    QTest::newRow("to the end") << u"<MEMO>x<NAME>Shop"_s << u"<NAME>"_s << u"Shop"_s;
    QTest::newRow("first occurrence") << u"<NAME>A<NAME>B"_s << u"<NAME>"_s << u"A"_s;
    // A missing tag gives the same result as a tag with nothing behind it, because QString
    // compares null and empty as equal.
    QTest::newRow("missing") << u"<MEMO>x"_s << u"<NAME>"_s << QString();
    QTest::newRow("nothing after") << u"<MEMO>x<NAME>"_s << u"<NAME>"_s << QString();
    QTest::newRow("tag in lower case") << u"<memo>x<name>Shop</name>"_s << u"<NAME>"_s << u"Shop"_s;
    QTest::newRow("tag in mixed case") << u"<Memo>x<Name>Shop"_s << u"<NAME>"_s << u"Shop"_s;
    // Letters whose capitals are longer ("\u00df" is "SS") neither move nor change the value.
    QTest::newRow("non-ASCII text before and in the value")
        << u"<memo>\u00df\u00df\u00df\uFB00<name>M\u00fcller Stra\u00dfe</name>"_s << u"<NAME>"_s
        << u"M\u00fcller Stra\u00dfe"_s;
    // Full Unicode case folding turns the Kelvin sign into a "k" and would find CHECKNUM here.
    // Tags are matched without regard to case for ASCII letters only.
    QTest::newRow("a Kelvin sign is no K")
        << u"<CHEC\u212ANUM>7<MEMO>x"_s << u"<CHECKNUM>"_s << QString();
    QTest::newRow("CDATA with a closing tag")
        << u"<NAME><![CDATA[ALDI STORE 42]]></NAME><MEMO>x"_s << u"<NAME>"_s << u"ALDI STORE 42"_s;
    QTest::newRow("CDATA without a closing tag")
        << u"<NAME><![CDATA[ALDI STORE 42]]><MEMO>x"_s << u"<NAME>"_s << u"ALDI STORE 42"_s;
    // Inside CDATA a "<" is plain text and does not end the value.
    QTest::newRow("CDATA holding tags")
        << u"<NAME><![CDATA[A <B> C]]></NAME>"_s << u"<NAME>"_s << u"A <B> C"_s;
    // CDATA and the text around it are joined as they stand: "A ", "B" and " C" give "A B C".
    QTest::newRow("text around CDATA")
        << u"<NAME>A <![CDATA[B]]> C</NAME>"_s << u"<NAME>"_s << u"A B C"_s;
    QTest::newRow("two CDATA sections")
        << u"<NAME><![CDATA[A]]><![CDATA[B]]></NAME>"_s << u"<NAME>"_s << u"AB"_s;
    QTest::newRow("empty CDATA") << u"<NAME><![CDATA[]]></NAME>"_s << u"<NAME>"_s << QString();
    // Without the closing mark the section cannot be trusted to its end, so the value stops at the
    // next tag and the memo is not swallowed.
    QTest::newRow("CDATA never closed")
        << u"<NAME><![CDATA[ALDI<MEMO>x"_s << u"<NAME>"_s << u"ALDI"_s;
    QTest::newRow("amount in CDATA")
        << u"<TRNAMT><![CDATA[-1.00]]></TRNAMT>"_s << u"<TRNAMT>"_s << u"-1.00"_s;
}

void Test_tst_xofxreader::captureValue()
{
    QFETCH(QString, block);
    QFETCH(QString, tag);
    QFETCH(QString, value);
    QCOMPARE(XOFXReader::captureValue(block, tag), value);
}

void Test_tst_xofxreader::declaredEncoding_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("encoding");

    // A bare code page number is turned into a name a decoder knows. USASCII in the ENCODING line
    // is not reported, since CHARSET says more.
    QTest::newRow("charset 1252")
        << QByteArray("OFXHEADER:100\r\nENCODING:USASCII\r\nCHARSET:1252\r\n\r\n<OFX>")
        << QByteArray("windows-1252");
    QTest::newRow("charset none") << QByteArray("ENCODING:USASCII\nCHARSET:NONE\n<OFX>")
                                  << QByteArray();
    // Both header lines name a character set, and UTF-8 takes precedence over the code page.
    QTest::newRow("utf-8 encoding wins")
        << QByteArray("ENCODING:UTF-8\nCHARSET:1252\n<OFX>") << QByteArray("UTF-8");
    QTest::newRow("charset by name")
        << QByteArray("CHARSET:ISO-8859-1\n<OFX>") << QByteArray("ISO-8859-1");
    // Of the numbers tried here only 1252 is translated. 437 counts as nothing declared.
    QTest::newRow("other code page number") << QByteArray("CHARSET:437\n<OFX>") << QByteArray();
    QTest::newRow("xml declaration")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><OFX>")
        << QByteArray("ISO-8859-1");
    QTest::newRow("xml declaration, single quotes")
        << QByteArray("\n<?xml version='1.0' encoding='windows-1252' ?><OFX>")
        << QByteArray("windows-1252");
    // The header ends at the first tag. Text of the same form further down may be data and must
    // not change the decoding.
    QTest::newRow("header lines after the first tag do not count")
        << QByteArray("<OFX>\nCHARSET:1252\n") << QByteArray();
    QTest::newRow("nothing declared") << QByteArray("<OFX>") << QByteArray();
}

void Test_tst_xofxreader::declaredEncoding()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, encoding);
    QCOMPARE(XOFXReader::declaredEncoding(head), encoding);
}

void Test_tst_xofxreader::postedDate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("posted");
    QTest::addColumn<QDate>("date");

    // Every form is read under three locales, two of which write the day first, to show that the
    // locale has no influence.
    for (const QString& locale : {u"en_US"_s, u"en_GB"_s, u"de_DE"_s}) {
        const QByteArray l = locale.toLatin1();
        QTest::addRow("%s: eight digits", l.constData())
            << locale << u"20240105"_s << QDate(2024, 1, 5);
        // The first eight digits are enough; the time and zone behind them do not make the date
        // unreadable.
        QTest::addRow("%s: time and zone", l.constData())
            << locale << u"20240105120000.000[-5:EST]"_s << QDate(2024, 1, 5);
        // This is 5 January in all three locales, not 1 May as a British or German reader would
        // take it.
        QTest::addRow("%s: slashes read month first", l.constData())
            << locale << u"01/05/2024"_s << QDate(2024, 1, 5);
        QTest::addRow("%s: no date", l.constData()) << locale << u"2024"_s << QDate();
        // 13 cannot be a month, and the reader does not try again with the day first, not even
        // under en_GB.
        QTest::addRow("%s: day first is no date", l.constData())
            << locale << u"13/01/2024"_s << QDate();
    }
}

void Test_tst_xofxreader::postedDate()
{
    QFETCH(QString, locale);
    QFETCH(QString, posted);
    QFETCH(QDate, date);
    QLocale::setDefault(QLocale(locale));
    // The block has an amount, so a missing or bad date is the only reason it can be left out.
    const std::vector<XImportItem> lines = XOFXReader::parseBytes(
        (u"<STMTTRN><TRNAMT>1<DTPOSTED>"_s + posted + u"</STMTTRN>"_s).toUtf8(), today);
    // Restored before the comparison, because QCOMPARE returns from the test on failure and would
    // leave the wrong locale to the tests that follow.
    QLocale::setDefault(QLocale(u"en_US"_s));
    // A block without a readable date yields no line at all, so an empty result stands for the
    // invalid date.
    QCOMPARE(lines.empty() ? QDate() : lines.front().date, date);
}

// A debit's amount is negative however the bank writes its sign or its type.
void Test_tst_xofxreader::debitType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<qint64>("cents");

    QTest::newRow("debit, unsigned") << u"DEBIT"_s << u"12.50"_s << qint64(-1250);
    // The amount is made negative, not multiplied by -1, so a debit that already has its sign
    // stays at -1250.
    QTest::newRow("debit, signed") << u"DEBIT"_s << u"-12.50"_s << qint64(-1250);
    QTest::newRow("debit in lower case") << u"debit"_s << u"12.50"_s << qint64(-1250);
    QTest::newRow("direct debit") << u"DIRECTDEBIT"_s << u"12.50"_s << qint64(-1250);
    QTest::newRow("credit keeps its sign") << u"CREDIT"_s << u"-12.50"_s << qint64(-1250);
    // PAYMENT is not among the types that force a sign, so the amount stays positive as written.
    QTest::newRow("payment keeps its sign") << u"PAYMENT"_s << u"12.50"_s << qint64(1250);
}

void Test_tst_xofxreader::debitType()
{
    QFETCH(QString, type);
    QFETCH(QString, amount);
    QFETCH(qint64, cents);
    const std::vector<XImportItem> lines =
        XOFXReader::parseBytes((u"<stmttrn><trntype>"_s + type + u"<dtposted>20240115<trnamt>"_s +
                                amount + u"<name>Shop</stmttrn>"_s)
                                   .toUtf8(),
                               today);
    // Must come before front(), which is undefined on an empty vector. A mismatch ends the test
    // here.
    QCOMPARE(lines.size(), std::size_t(1));
    QCOMPARE(lines.front().amount.count(), cents);
}

void Test_tst_xofxreader::sizeLimit_data()
{
    QTest::addColumn<qint64>("limit"); // the reader's size limit
    QTest::addColumn<qint64>("size");  // the file's
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<int>("lines");

    // One block is 75 bytes long and gives one line. The expected count is the number of whole
    // blocks that fit: a file of 1000 bytes would hold 13, and the remaining 25 bytes must not add
    // another.
    const QByteArray block(
        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240115<TRNAMT>-1.00<NAME>SHOP</STMTTRN>\n");
    const qint64 small = statementcorpus::SmallLimit;
    QTest::newRow("blocks") << small << small << block << int(small / block.size());
    // The limit itself is still accepted. One byte more and the whole file yields nothing, rather
    // than being cut at the limit.
    QTest::newRow("one byte too many") << small << small + 1 << block << 0;
    // This row and the next hold many tags but no complete block. A reader that searched to the
    // end again for every tag would need time growing with the square of the size.
    QTest::newRow("opening tags only") << small << small << QByteArray("<STMTTRN>") << 0;
    QTest::newRow("closing tags only") << small << small << QByteArray("</STMTTRN>") << 0;
    // Files of the real maximum size are tried only when fullSizeRuns() says so; the small limit
    // checks the same boundary quickly.
    if (statementcorpus::fullSizeRuns()) {
        const qint64 full = XStatementText::MaxFileBytes;
        QTest::newRow("blocks at the full limit")
            << full << full << block << int(full / block.size());
    }
}

void Test_tst_xofxreader::sizeLimit()
{
    QFETCH(qint64, limit);
    QFETCH(qint64, size);
    QFETCH(QByteArray, pattern);
    QFETCH(int, lines);
    const QString path = m_dir.filePath(u"limit.ofx"_s);
    QVERIFY(statementcorpus::writeSized(path, QByteArray(), pattern, size, ' '));
    // The limit is an argument, so the boundary can be tested without writing a file of the real
    // maximum size.
    QCOMPARE(int(XOFXReader::parse(path, today, nullptr, limit).size()), lines);
    QFile::remove(path);
}

// The same statement declaring Windows-1252, once in its bytes and once converted to UTF-8 with
// the header left as it was, reads the same.
void Test_tst_xofxreader::declaredCharsetAgainstUtf8()
{
    const QByteArray head = "OFXHEADER:100\nDATA:OFXSGML\nCHARSET:1252\n\n<OFX>";
    const QString name = u"Caf\u00e9 \u20ac"_s;
    // Returns the payee only if exactly one line was read. Otherwise the empty string makes the
    // comparison fail.
    const auto read = [&head](const QByteArray& nameBytes) {
        const std::vector<XImportItem> lines = XOFXReader::parseBytes(
            head + "<STMTTRN><DTPOSTED>20240115<TRNAMT>-1<NAME>" + nameBytes + "</STMTTRN>", today);
        return lines.size() == 1 ? lines.front().payee : QString();
    };
    // In Windows-1252 these bytes are an e with acute accent and the euro sign. They are not valid
    // UTF-8, so the declared character set applies.
    QCOMPARE(read("Caf\xe9 \x80"), name);
    // Here the bytes are valid UTF-8 and are read as such despite the header. Taken as
    // Windows-1252, the accented letter would come out as two wrong characters.
    QCOMPARE(read(name.toUtf8()), name);
    // ASCII alone is the same in both.
    QCOMPARE(read("Cafe"), u"Cafe"_s);
}

void Test_tst_xofxreader::leftOut_data()
{
    QTest::addColumn<QByteArray>("ofx");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QList<int>>("leftOut"); // dates, amounts, no amount

    // A complete block stands in every row except the last, which has its own, so a reader that
    // gave up at the first bad block would show.
    const QByteArray good = "<STMTTRN><DTPOSTED>20240115<TRNAMT>-1.00<NAME>A</STMTTRN>";
    QTest::newRow("nothing left out") << good << 1 << QList<int>{0, 0, 0};
    QTest::newRow("no posting date")
        << good + "<STMTTRN><TRNAMT>-1.00<NAME>B</STMTTRN>" << 1 << QList<int>{1, 0, 0};
    QTest::newRow("an unreadable posting date")
        << good + "<STMTTRN><DTPOSTED>yesterday<TRNAMT>-1.00</STMTTRN>" << 1 << QList<int>{1, 0, 0};
    // There is text in the amount, but it is no number, which counts as an unreadable amount. A
    // blank or absent one is counted separately, as the rows below show.
    QTest::newRow("an unreadable amount")
        << good + "<STMTTRN><DTPOSTED>20240116<TRNAMT>1.00 DR</STMTTRN>" << 1
        << QList<int>{0, 1, 0};
    QTest::newRow("no amount tag")
        << good + "<STMTTRN><DTPOSTED>20240116<NAME>B</STMTTRN>" << 1 << QList<int>{0, 0, 1};
    QTest::newRow("an empty amount")
        << good + "<STMTTRN><DTPOSTED>20240116<TRNAMT> </TRNAMT></STMTTRN>" << 1
        << QList<int>{0, 0, 1};
    QTest::newRow("an empty amount, SGML form")
        << good + "<STMTTRN>\r\n<DTPOSTED>20240116\r\n<TRNAMT>\r\n<NAME>B\r\n</STMTTRN>" << 1
        << QList<int>{0, 0, 1};
    QTest::newRow("an empty CDATA amount")
        << good + "<STMTTRN><DTPOSTED>20240116<TRNAMT><![CDATA[]]></TRNAMT></STMTTRN>" << 1
        << QList<int>{0, 0, 1};
    // A block is counted once, under the first reason found. The date is looked at before the
    // amount.
    QTest::newRow("no amount and no date counts as no date")
        << good + "<STMTTRN><NAME>B</STMTTRN>" << 1 << QList<int>{1, 0, 0};
    // Zero is an amount like any other when the bank wrote it; only a missing one drops the line.
    QTest::newRow("a written 0.00 stays a line")
        << good + "<STMTTRN><DTPOSTED>20240116<TRNAMT>0.00<NAME>B</STMTTRN>" << 2
        << QList<int>{0, 0, 0};
    QTest::newRow("outside the blocks nothing counts")
        << "<OFX>junk</OFX>" + good << 1 << QList<int>{0, 0, 0};
    QTest::newRow("tags in lower case")
        << QByteArray("<stmttrn><dtposted>20240115<trnamt>-1.00<name>A</stmttrn>"
                      "<stmttrn><dtposted>20240116<name>B</stmttrn>")
        << 1 << QList<int>{0, 0, 1};
}

void Test_tst_xofxreader::leftOut()
{
    QFETCH(QByteArray, ofx);
    QFETCH(int, lines);
    QFETCH(QList<int>, leftOut);
    XLeftOut left;
    // A value no count can have. The reader must reset the counters itself, so a row expecting 0
    // dates would see -1 if it only added to them.
    left.dates = -1;
    const std::vector<XImportItem> read = XOFXReader::parseBytes(ofx, today, &left);
    QCOMPARE(int(read.size()), lines);
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE((QList<int>{left.dates, left.amounts, left.noAmount}), leftOut);
    QCOMPARE(left.total(), left.dates + left.amounts + left.noAmount);
}

// What the import tells of whole files of the corpus.
void Test_tst_xofxreader::leftOutOfFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<int>>("leftOut"); // dates, amounts, no amount

    QTest::newRow("no amount") << u"no-amount.ofx"_s << QList<int>{0, 0, 2};
    QTest::newRow("unreadable dates and amounts")
        << u"unreadable-dates-and-amounts.ofx"_s << QList<int>{1, 1, 1};
}

void Test_tst_xofxreader::leftOutOfFiles()
{
    QFETCH(QString, file);
    QFETCH(QList<int>, leftOut);
    XLeftOut left;
    // Starts from an impossible count here as well, since parse() on a file has to reset it just
    // as parseBytes() does.
    left.dates = -1;
    XOFXReader::parse(statementcorpus::corpusDir(u"ofx"_s) + u'/' + file, today, &left);
    QCOMPARE((QList<int>{left.dates, left.amounts, left.noAmount}), leftOut);
}

QTEST_GUILESS_MAIN(Test_tst_xofxreader)
#include "tst_xofxreader.moc"
