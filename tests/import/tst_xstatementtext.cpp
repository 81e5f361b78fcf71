/*
 * Checks the text functions that turn pieces of a bank statement into values: amounts, dates,
 * encodings, file contents, XML entities, the word check and debit or credit marks. Most tests
 * take rows from a table and compare one call with one expected value, so rows do not depend on
 * each other. Two work without a table: one compares readAmount with KvDecimal over generated
 * numbers, the other makes files of chosen sizes. The date test changes the default locale for the
 * length of a call and then restores it.
 */
#include "kvdecimal.h"
#include "xstatementtext.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <optional>
#include <random>

using namespace Qt::StringLiterals;

// Qt Test runs the private slots and pairs each with the slot of the same name ending in _data.
// The two slots without such a partner run once.
class Test_tst_xstatementtext : public QObject
{
    Q_OBJECT

private slots:
    void readAmount_data();
    void readAmount();
    void plainNumbersReadAsTypedMoney();
    void readDate_data();
    void readDate();
    void decode_data();
    void decode();
    void isUtf8_data();
    void isUtf8();
    void readFileTakesRegularFilesUpToTheLimit();
    void xmlDecodeOrder_data();
    void xmlDecodeOrder();
    void afterCheckWord_data();
    void afterCheckWord();
    void debitCreditSign_data();
    void debitCreditSign();

private:
    // Holds the files made for the readFile test, and is itself used there as a path that is no
    // regular file.
    QTemporaryDir m_dir;
};

namespace {

// The cents of a text readAmount refuses.
constexpr qint64 NoAmount = std::numeric_limits<qint64>::min();

} // namespace

// Rows come in groups: signs and brackets, decimal commas, currency signs, decimals beyond the
// cents, refused texts, and the largest amounts. A new rule should get a row that reads and a
// close one that does not.
void Test_tst_xstatementtext::readAmount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("cents"); // NoAmount: refused

    QTest::newRow("plain") << u"-4.50"_s << qint64(-450);
    QTest::newRow("blanks around") << u"  12.5 "_s << qint64(1250);
    QTest::newRow("thousands commas") << u"1,234.56"_s << qint64(123456);
    // Three digits behind a single comma make it a thousands separator: 1234.00, not 1.234.
    QTest::newRow("comma groups three digits") << u"1,234"_s << qint64(123400);
    QTest::newRow("dollar") << u"$12.00"_s << qint64(1200);
    QTest::newRow("parentheses") << u"(12.50)"_s << qint64(-1250);
    QTest::newRow("parentheses with dollar and commas") << u"($1,234.56)"_s << qint64(-123456);
    QTest::newRow("parentheses inside blanks") << u" ( 7 ) "_s << qint64(-700);
    // Brackets mean a negative amount only around a plain number. Around a sum they just group, so
    // the result is 3.00.
    QTest::newRow("parentheses around arithmetic stay arithmetic") << u"(1+2)"_s << qint64(300);
    // The brackets do not negate a number that already has a minus; it stays -300 and does not
    // become 300.
    QTest::newRow("parentheses around a negative") << u"(-3)"_s << qint64(-300);
    QTest::newRow("decimal comma") << u"-12,34"_s << qint64(-1234);
    // One digit behind the comma cannot be a group of thousands, so 4,5 reads as 4.50.
    QTest::newRow("decimal comma, one decimal") << u"4,5"_s << qint64(450);
    // A point before the comma groups thousands and the comma marks the decimals: 1234.56.
    QTest::newRow("decimal comma with thousands points") << u"1.234,56"_s << qint64(123456);
    QTest::newRow("decimal comma with dollar and sign") << u"-$1.234,56"_s << qint64(-123456);
    QTest::newRow("decimal comma in parentheses") << u"(4,50)"_s << qint64(-450);
    QTest::newRow("pound") << u"£12.50"_s << qint64(1250);
    QTest::newRow("minus before the pound") << u"-£12.50"_s << qint64(-1250);
    QTest::newRow("minus after the pound") << u"£-12.50"_s << qint64(-1250);
    QTest::newRow("pound inside parentheses") << u"(£12.50)"_s << qint64(-1250);
    // The sign may stand outside the brackets and must not hide them, or the payment would read as
    // a deposit.
    QTest::newRow("pound before parentheses") << u"£(12.50)"_s << qint64(-1250);
    QTest::newRow("euro after, with a blank") << u"12.50 €"_s << qint64(1250);
    QTest::newRow("euro after a decimal comma") << u"1.234,56 €"_s << qint64(123456);
    QTest::newRow("euro after a negative decimal comma") << u"-4,50€"_s << qint64(-450);
    QTest::newRow("euro before thousands commas") << u"€1,234.56"_s << qint64(123456);
    QTest::newRow("euro, blank, minus") << u"€ -1.234,56"_s << qint64(-123456);
    // The amount is scaled by 100 whatever the currency sign, so 1200 yen are stored as 120000.
    QTest::newRow("yen") << u"¥1200"_s << qint64(120000);
    QTest::newRow("yen in parentheses after the number") << u"(1200 ¥)"_s << qint64(-120000);
    // Currency signs are accepted at the ends only. Dropping this one would quietly give 1250.
    QTest::newRow("a currency sign inside the number") << u"12£50"_s << NoAmount;
    QTest::newRow("two currency signs") << u"££12.50"_s << NoAmount;
    QTest::newRow("a currency sign alone") << u"€"_s << NoAmount;
    QTest::newRow("a pound sign does not mend a trailing minus") << u"£12.50-"_s << NoAmount;
    // A comma before a point is taken out wherever it stands, even if the groups are uneven:
    // 123.4, or 12340 cents.
    QTest::newRow("comma then point is thousands") << u"1,23.4"_s << qint64(12340);
    // With two commas neither can be the decimal mark, so both go: 123456.00.
    QTest::newRow("two commas are thousands") << u"1,234,56"_s << qint64(12345600);
    QTest::newRow("arithmetic") << u"=2*3.5"_s << qint64(700);
    // Refused, not rounded to 12.35 or cut to 12.34: a misread separator should not pass for an
    // amount.
    QTest::newRow("a third decimal is no amount of cents") << u"12.345"_s << NoAmount;
    QTest::newRow("a third decimal, negative") << u"-1.234"_s << NoAmount;
    // Zeros behind the second decimal change nothing, so the text is accepted as -1.23.
    QTest::newRow("decimals beyond the cents that are zeros") << u"-1.230"_s << qint64(-123);
    QTest::newRow("four decimals that are zeros beyond the cents") << u"-1.2300"_s << qint64(-123);
    QTest::newRow("a decimal beyond the cents after zeros") << u"1.2301"_s << NoAmount;
    // After the point is dropped and the comma turned into one, this is 1234.567, with a third
    // decimal that is not zero.
    QTest::newRow("a third decimal behind a decimal comma") << u"1.234,567"_s << NoAmount;
    QTest::newRow("a third decimal in a large amount") << u"1000000000000.001"_s << NoAmount;
    QTest::newRow("a third decimal after an equals sign") << u"=12.345"_s << NoAmount;
    // Zero is a valid amount and must stay distinct from a refusal, which is why the refusing rows
    // use a value of their own.
    QTest::newRow("zero written as such") << u"0.00"_s << qint64(0);
    QTest::newRow("arithmetic giving zero") << u"1-1"_s << qint64(0);
    // Letters are not dropped here. The T line of a QIF file with this text is expected to give
    // 100 instead.
    QTest::newRow("a loop is no amount") << u"while(true){1}"_s << NoAmount;
    QTest::newRow("words") << u"twelve"_s << NoAmount;
    QTest::newRow("empty") << QString() << NoAmount;
    QTest::newRow("trailing minus") << u"12.50-"_s << NoAmount;
    // The mark has no meaning at this level, although a QIF line with the same text is expected to
    // give -1250.
    QTest::newRow("DR after the number") << u"12.50 DR"_s << NoAmount;
    QTest::newRow("blank grouping with a decimal comma") << u"1 234,56"_s << NoAmount;
    // Only the ASCII hyphen counts as a minus. Dropping this character would turn a payment into a
    // deposit.
    QTest::newRow("minus sign U+2212") << u"\u22124.50"_s << NoAmount;
    // The limit is 999999999999999 cents in either direction; the row below with 10000000000000.00
    // is one cent beyond it.
    QTest::newRow("largest storable") << u"9999999999999.99"_s << qint64(999999999999999);
    QTest::newRow("largest storable, negative")
        << u"-9999999999999.99"_s << qint64(-999999999999999);
    QTest::newRow("one cent too large") << u"10000000000000.00"_s << NoAmount;
    // The limit applies to the value and not to the digits written: three characters here stand
    // for 9000000000000000.
    QTest::newRow("too large through arithmetic") << u"9e15"_s << NoAmount;
    QTest::newRow("too large in parentheses") << u"(10000000000000)"_s << NoAmount;
}

void Test_tst_xstatementtext::readAmount()
{
    QFETCH(QString, text);
    QFETCH(qint64, cents);
    const std::optional<KvDecimal> amount = XStatementText::readAmount(text);
    // Turns a refusal into NoAmount, so that one column can hold both outcomes. The lowest qint64
    // lies far outside the storable amounts and cannot be mistaken for one.
    QCOMPARE(amount ? amount->count() : NoAmount, cents);
}

// The readers' amounts take a fast road for plain numbers; it must agree with what KvDecimal
// makes of the same text, cent for cent, but for the numbers with a decimal beyond the cents
// that is not 0, which KvDecimal rounds and a statement reader refuses.
void Test_tst_xstatementtext::plainNumbersReadAsTypedMoney()
{
    // The fixed seed makes a run repeat the same texts, so a failing one can be found again.
    std::mt19937_64 random(20240301);
    // Gives count random digits, leading zeros included, and an empty string for 0.
    const auto digits = [&](int count) {
        QString s;
        for (int i = 0; i < count; ++i)
            s += QChar(u'0' + int(random() % 10));
        return s;
    };
    static const QString prefixes[] = {u""_s, u"-"_s, u"+"_s, u"$"_s, u"-$"_s, u"="_s, u" "_s};
    static const QString suffixes[] = {u""_s, u" "_s, u"\t"_s};
    for (int i = 0; i < 20000; ++i) {
        // At most 13 digits, which keeps the largest number, 9999999999999.999, from growing past
        // the size limit before its decimals. With no digits the text may be just a sign or a
        // point.
        QString text = prefixes[random() % std::size(prefixes)] + digits(int(random() % 14));
        // The remainder runs from 0 to 4, so decimals runs from -1 to 3. At 0 the text ends in a
        // bare point.
        const int decimals = int(random() % 5) - 1; // -1: no point at all
        // Kept apart from the text, so that a comma inserted later among the decimals does not
        // upset the test for digits beyond the cents.
        const QString fraction = decimals >= 0 ? digits(decimals) : QString();
        if (decimals >= 0)
            text += u'.' + fraction;
        // About a quarter of the longer texts get a comma. The position stays below the size, so
        // it can fall before the sign or among the decimals but not at the very end.
        if (random() % 4 == 0 && text.size() > 3)
            text.insert(int(random() % quint64(text.size())), u',');
        text += suffixes[random() % std::size(suffixes)];
        // A decimal comma reads differently on purpose; those texts are not plain numbers.
        if (XStatementText::normalizeAmount(text) != text.trimmed())
            continue;
        const KvDecimal typed(text);
        const std::optional<KvDecimal> read = XStatementText::readAmount(text);
        // True when a digit from the third decimal on is not zero. For 230 the part behind the
        // cents is one zero out of one, so false; for 234 it has no zero, so true.
        const bool beyondCents =
            fraction.size() > 2 && fraction.sliced(2).count(u'0') != fraction.size() - 2;
        if (beyondCents) {
            // KvDecimal would round such a number, so the two are not compared; the reader has to
            // refuse it.
            QVERIFY2(!read, qPrintable(text));
            continue;
        }
        // What KvDecimal takes as 0 may be no amount at all; every other text agrees.
        QVERIFY2(read ? *read == typed : typed == KvDecimal(), qPrintable(text));
    }
}

void Test_tst_xstatementtext::readDate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dayFirst");
    // An invalid QDate stands for a text that must be refused.
    QTest::addColumn<QDate>("date");

    // The expected dates are the same under all three locales, though en_GB and de_DE write the
    // day first. Only dayFirst may decide the order.
    for (const QString& locale : {u"en_US"_s, u"en_GB"_s, u"de_DE"_s}) {
        const QByteArray l = locale.toLatin1();
        QTest::addRow("%s: month first", l.constData())
            << locale << u"01/02/2024"_s << false << QDate(2024, 1, 2);
        QTest::addRow("%s: day first swaps", l.constData())
            << locale << u"01/02/2024"_s << true << QDate(2024, 2, 1);
        QTest::addRow("%s: day first, dashes", l.constData())
            << locale << u"13-01-2024"_s << true << QDate(2024, 1, 13);
        QTest::addRow("%s: ambiguous dates ignore the locale", l.constData())
            << locale << u"03/04/2024"_s << false << QDate(2024, 3, 4);
        // 13 cannot be a month, so day first gives no date and the order as written is used: 13
        // January.
        QTest::addRow("%s: no swapped date reads as written", l.constData())
            << locale << u"01/13/2024"_s << true << QDate(2024, 1, 13);
        // A leading year fixes the order, so dayFirst has no effect.
        QTest::addRow("%s: year first either way", l.constData())
            << locale << u"2024-01-15"_s << true << QDate(2024, 1, 15);
        // The year comes from the date that readDate() passes as today, 1 March 2024.
        QTest::addRow("%s: no year takes today's", l.constData())
            << locale << u"2/3"_s << false << QDate(2024, 2, 3);
        // dayFirst works on dates of three parts. With two it is ignored, so this is 3 February
        // and not 2 March.
        QTest::addRow("%s: two parts are not swapped", l.constData())
            << locale << u"2/3"_s << true << QDate(2024, 2, 3);
        // Behind a slash 99 means 1999. The QIF form with an apostrophe is expected to give 2099.
        QTest::addRow("%s: two-digit year", l.constData())
            << locale << u"12/31/99"_s << false << QDate(1999, 12, 31);
        QTest::addRow("%s: month name", l.constData())
            << locale << u"15 Jan 2024"_s << true << QDate(2024, 1, 15);
        QTest::addRow("%s: blanks around", l.constData())
            << locale << u" 13/01/2024 "_s << true << QDate(2024, 1, 13);
        // The locale's own formats are never tried: a file reads alike everywhere.
        QTest::addRow("%s: thirteenth month is none", l.constData())
            << locale << u"13/01/2024"_s << false << QDate();
        // de_DE writes dates this way itself, yet the text is refused there as well.
        QTest::addRow("%s: dotted form is none", l.constData())
            << locale << u"13.01.2024"_s << false << QDate();
    }
}

void Test_tst_xstatementtext::readDate()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(bool, dayFirst);
    QFETCH(QDate, date);
    // A QLocale made without arguments is the current default; it is kept to be put back.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const QDate got = XStatementText::readDate(text, dayFirst, QDate(2024, 3, 1));
    // Comes before the check, because a failed QCOMPARE returns and would leave the locale of this
    // row in force.
    QLocale::setDefault(before);
    QCOMPARE(got, date);
}

void Test_tst_xstatementtext::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The encoding a file names for itself; an empty value means that it names none.
    QTest::addColumn<QByteArray>("declared");
    QTest::addColumn<QString>("text");

    QTest::newRow("ascii") << QByteArray("Cafe") << QByteArray() << u"Cafe"_s;
    QTest::newRow("utf-8") << QByteArray("Caf\xc3\xa9") << QByteArray() << u"Café"_s;
    // The literal is cut after the mark because C, a and f are hex digits and would be taken into
    // the escape before them. The mark must not show up in the text.
    QTest::newRow("utf-8 mark dropped") << QByteArray("\xef\xbb\xbf"
                                                      "Caf\xc3\xa9")
                                        << QByteArray() << u"Café"_s;
    // The length is given because the zero bytes would otherwise end the literal early: 2 bytes of
    // mark and 4 characters of 2 bytes make 10.
    QTest::newRow("utf-16 mark") << QByteArray("\xff\xfe"
                                               "C\0a\0f\0\xe9\0",
                                               10)
                                 << QByteArray() << u"Café"_s;
    // The bytes 80, 93 and 94 tell windows-1252 from Latin-1, which has control characters there
    // instead of the euro sign and curly quotes.
    QTest::newRow("not utf-8 is windows-1252")
        << QByteArray("Caf\xe9 \x80 \x93q\x94") << QByteArray() << u"Café € “q”"_s;
    // The last byte opens a sequence that never ends, so the whole text is not UTF-8 and is read
    // as windows-1252, where that byte is Ã.
    QTest::newRow("cut utf-8 sequence") << QByteArray("Caf\xc3") << QByteArray() << u"CafÃ"_s;
    QTest::newRow("declared latin-1")
        << QByteArray("Caf\xe9") << QByteArray("ISO-8859-1") << u"Café"_s;
    QTest::newRow("declared utf-8 wins over the guess")
        << QByteArray("Caf\xc3\xa9") << QByteArray("UTF-8") << u"Café"_s;
    // Following the declaration would give Ã© for the last two bytes. Bytes beyond ASCII that form
    // valid UTF-8 count for more than the declared name.
    QTest::newRow("valid utf-8 wins over a declared windows-1252")
        << QByteArray("Caf\xc3\xa9") << QByteArray("windows-1252") << u"Café"_s;
    QTest::newRow("declared windows-1252, not utf-8")
        << QByteArray("Caf\xe9 \x80") << QByteArray("windows-1252") << u"Café €"_s;
    QTest::newRow("declared windows-1252, ascii only")
        << QByteArray("Cafe") << QByteArray("windows-1252") << u"Cafe"_s;
    // Zero bytes are valid UTF-8, so a guess would accept these bytes and leave zero characters
    // between the letters. Here the declaration has to be followed.
    QTest::newRow("declared utf-16 believed")
        << QByteArray("C\0a\0f\0e\0", 8) << QByteArray("UTF-16LE") << u"Cafe"_s;
    QTest::newRow("mark wins over the declaration") << QByteArray("\xef\xbb\xbf"
                                                                  "Caf\xc3\xa9")
                                                    << QByteArray("windows-1252") << u"Café"_s;
    // A name that is not known counts as none. The lone e9 is not valid UTF-8, so windows-1252 is
    // used.
    QTest::newRow("unknown declaration guesses")
        << QByteArray("Caf\xe9") << QByteArray("no-such-encoding") << u"Café"_s;
}

void Test_tst_xstatementtext::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, declared);
    QFETCH(QString, text);
    QCOMPARE(XStatementText::decode(bytes, declared), text);
}

void Test_tst_xstatementtext::isUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");

    // No bytes means nothing invalid.
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("four-byte sequence") << QByteArray("\xf0\x9f\x98\x80") << true;
    // A continuation byte needs a lead byte before it.
    QTest::newRow("lone continuation") << QByteArray("\x80") << false;
    // Encodes a slash in two bytes where one is enough; UTF-8 allows the shortest form only.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << false;
    QTest::newRow("overlong three bytes") << QByteArray("\xe0\x80\xaf") << false;
    // These bytes would stand for U+D800, half of a UTF-16 pair and no character of its own.
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false;
    // This would be U+110000, the first value past the end of Unicode, although f4 itself is a
    // valid lead byte.
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false;
    // The lead byte e2 calls for two more bytes and only one follows. The check must stop at the
    // end and not read past it.
    QTest::newRow("cut at the end") << QByteArray("ab\xe2\x82") << false;
    QTest::newRow("five-byte lead") << QByteArray("\xf8\x88\x80\x80\x80") << false;
}

void Test_tst_xstatementtext::isUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QCOMPARE(XStatementText::isUtf8(bytes), valid);
}

// A file of exactly the limit is read whole and one byte more gives an empty result. Directories,
// missing files and devices give an empty result too.
void Test_tst_xstatementtext::readFileTakesRegularFilesUpToTheLimit()
{
    QVERIFY(m_dir.isValid());
    // Makes a file of the given size by resizing it, with no data to write. A failure ends the
    // program, as the QVERIFY macros cannot return from a function that yields a value. The file
    // is closed when the lambda returns, before it is read.
    const auto sized = [this](const QString& name, qint64 size) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
            qFatal("cannot make %s", qPrintable(path));
        return path;
    };
    QCOMPARE(XStatementText::readFile(sized(u"limit.csv"_s, XStatementText::MaxFileBytes)).size(),
             XStatementText::MaxFileBytes);
    QVERIFY(
        XStatementText::readFile(sized(u"over.csv"_s, XStatementText::MaxFileBytes + 1)).isEmpty());
    // The second argument replaces the default limit, and it too is inclusive: 10 bytes pass and
    // 11 do not.
    QCOMPARE(XStatementText::readFile(sized(u"ten.csv"_s, 10), 10).size(), 10);
    QVERIFY(XStatementText::readFile(sized(u"eleven.csv"_s, 11), 10).isEmpty());
    QVERIFY(XStatementText::readFile(m_dir.path()).isEmpty());
    QVERIFY(XStatementText::readFile(m_dir.filePath(u"missing.csv"_s)).isEmpty());
    // On Unix this device yields zeros without end, so reading it to the end would never finish.
    // It has to be turned down before the read.
    QVERIFY(XStatementText::readFile(u"/dev/zero"_s).isEmpty());
    // The two large files go at once; the small ones stay until m_dir is destroyed.
    QFile::remove(m_dir.filePath(u"limit.csv"_s));
    QFile::remove(m_dir.filePath(u"over.csv"_s));
}

void Test_tst_xstatementtext::xmlDecodeOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decoded");

    QTest::newRow("each entity") << u"&amp; &apos; &quot; &lt; &gt;"_s << u"& ' \" < >"_s;
    // The ampersand is decoded before the others and its result is looked at again: first &lt; and
    // then the bare sign. Decoding it last would leave &lt; in the text.
    QTest::newRow("ampersand first") << u"&amp;lt;"_s << u"<"_s;
    // Only the lower case names are known; other spellings stay as they are.
    QTest::newRow("case matters") << u"&AMP;"_s << u"&AMP;"_s;
    QTest::newRow("no entity") << u"A & B"_s << u"A & B"_s;
}

void Test_tst_xstatementtext::xmlDecodeOrder()
{
    QFETCH(QString, text);
    QFETCH(QString, decoded);
    QCOMPARE(xmlDecode(text), decoded);
}

void Test_tst_xstatementtext::afterCheckWord_data()
{
    QTest::addColumn<QString>("text");
    // A dash stands for no word found. An empty string is a different result: the word was found
    // and nothing follows it.
    QTest::addColumn<QString>("after"); // "-": no word

    QTest::newRow("word and number") << u"CHECK 1234"_s << u" 1234"_s;
    QTest::newRow("lower case") << u"paid by check 77"_s << u" 77"_s;
    QTest::newRow("at the end") << u"PAID BY CHECK"_s << QString();
    QTest::newRow("card purchase") << u"CHECKCARD 0115 STARBUCKS"_s << u"-"_s;
    // The letters in front make it part of another word, so it does not count.
    QTest::newRow("word inside another") << u"PAYCHECK 0301"_s << u"-"_s;
    // A digit right behind the word joins it just as a letter would, so no word is found.
    QTest::newRow("digits joined") << u"CHECK1234"_s << u"-"_s;
    // The search goes on after the unsuitable match in CHECKCARD and finds the word that stands
    // alone.
    QTest::newRow("later whole word") << u"CHECKCARD 1 CHECK 2"_s << u" 2"_s;
    // Punctuation ends a word, and the result starts right behind the word with the # still in it.
    QTest::newRow("punctuation around") << u"#CHECK#12"_s << u"#12"_s;
    QTest::newRow("none") << u"Coffee 12"_s << u"-"_s;
}

// The function returns the position behind the word, or a negative number if there is none. At the
// end of the text that position equals the length, for which sliced gives an empty string.
void Test_tst_xstatementtext::afterCheckWord()
{
    QFETCH(QString, text);
    QFETCH(QString, after);
    const qsizetype at = XStatementText::afterCheckWord(text);
    QCOMPARE(at < 0 ? u"-"_s : text.sliced(at), after);
}

void Test_tst_xstatementtext::debitCreditSign_data()
{
    QTest::addColumn<QString>("word");
    // -1 for money going out, 1 for money coming in, 0 when the word says neither.
    QTest::addColumn<int>("sign");

    // Codes of the kind of payment (DEB, BGC, DD, ATM) are no sign, nor are longer words.
    const std::pair<QString, int> words[] = {
        {u"Debit"_s, -1}, {u"dr"_s, -1},     {u"D"_s, -1},     {u"Withdrawal"_s, -1},
        {u"OUT"_s, -1},   {u"-"_s, -1},      {u"CREDIT"_s, 1}, {u"Cr"_s, 1},
        {u"c"_s, 1},      {u"deposit"_s, 1}, {u"In"_s, 1},     {u"+"_s, 1},
        {u"DEB"_s, 0},    {u"BGC"_s, 0},     {u"DD"_s, 0},     {u"ATM"_s, 0},
        {u"Debits"_s, 0}, {u"Income"_s, 0},  {u"--"_s, 0},     {QString(), 0},
    };
    // The quotes in the row name keep the empty word and the single signs visible in the output.
    for (const auto& [word, sign] : words)
        QTest::addRow("\"%s\"", qPrintable(word)) << word << sign;
}

// The whole word has to match, in upper or lower case: Debit gives -1, while Debits and DEB give
// 0.
void Test_tst_xstatementtext::debitCreditSign()
{
    QFETCH(QString, word);
    QFETCH(int, sign);
    QCOMPARE(XStatementText::debitCreditSign(word), sign);
}

QTEST_GUILESS_MAIN(Test_tst_xstatementtext)
#include "tst_xstatementtext.moc"
