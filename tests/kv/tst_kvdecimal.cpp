/*
 * Checks how KvDecimal turns text, expressions and variants into a whole number of cents, and how
 * it writes them back out as text, stream bytes and debug output. Table rows feed most test
 * functions, so a new case is usually one more row in a _data function. Expected values are given
 * as counts of cents, which keeps them exact where a comparison of doubles would blur. The
 * constructor reports unreadable text as zero, while fromText returns nothing, and the parsing
 * tests hold the two side by side.
 */
#include "kvdecimal.h"

#include <QElapsedTimer>
#include <QtTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Builds a valid sum of at least the given length. Each step adds two characters to the first one,
// so an odd length is met exactly and an even one is passed by one: 4 gives "1+1+1".
QString sumOfOnes(int length)
{
    QString text = u"1"_s;
    while (text.size() < length)
        text += u"+1"_s;
    return text;
}

} // namespace

// QtTest runs each private slot as a test and pairs a slot with the one of the same name ending in
// _data. Both names must change together, or QFETCH finds no columns.
class Test_tst_kvdecimal : public QObject
{
    Q_OBJECT

private slots:
    void textToCents_data();
    void textToCents();
    void refusedExpressionsAreZero_data();
    void refusedExpressionsAreZero();
    void fromVariant_data();
    void fromVariant();
    void clean_data();
    void clean();
    void toText_data();
    void toText();
    void zeroAsNullText();
    void readBack_data();
    void readBack();
    void dataStream_data();
    void dataStream();
    void metaType();
    void debugForm();
};

void Test_tst_kvdecimal::textToCents_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<bool>("readable"); // fromText gives the amount rather than nothing

    QTest::newRow("currency and commas") << u"$1,234.56"_s << qint64(123456) << true;
    // The expression gives 7 units, and the count is in cents, hence 700.
    QTest::newRow("leading equals") << u"=2*3.5"_s << qint64(700) << true;
    QTest::newRow("exponent") << u"1e3"_s << qint64(100000) << true;
    QTest::newRow("third rounds down") << u"10/3"_s << qint64(333) << true;
    QTest::newRow("two thirds round up") << u"20/3"_s << qint64(667) << true;
    QTest::newRow("power") << u"2^3"_s << qint64(800) << true;
    QTest::newRow("times") << u"=12.50*3"_s << qint64(3750) << true;
    QTest::newRow("half away from zero") << u"12.345"_s << qint64(1235) << true;
    QTest::newRow("negative half away from zero") << u"-12.345"_s << qint64(-1235) << true;
    // The double nearest to 1.005 lies a little under it, so the scaled value stays below 100.5
    // cents and rounds to 100. The result follows the stored double, not the typed digits.
    QTest::newRow("nearest double below the half") << u"1.005"_s << qint64(100) << true;
    // Zero is a valid reading here, unlike in the rows for words. Only the readable column tells
    // the two apart.
    QTest::newRow("below half a cent") << u"0.004"_s << qint64(0) << true;
    QTest::newRow("negative below half a cent") << u"-0.004"_s << qint64(0) << true;
    QTest::newRow("parentheses group") << u"(5)"_s << qint64(500) << true;
    QTest::newRow("blanks") << u" 5 "_s << qint64(500) << true;
    // Taking off one equals sign leaves "=5", which is no expression.
    QTest::newRow("only one equals removed") << u"==5"_s << qint64(0) << false;
    QTest::newRow("other currency sign stays") << u"€5"_s << qint64(0) << false;
    QTest::newRow("empty") << QString() << qint64(0) << false;
    QTest::newRow("word") << u"abc"_s << qint64(0) << false;
    QTest::newRow("infinity") << u"1/0"_s << qint64(0) << false;
    QTest::newRow("not a number") << u"0/0"_s << qint64(0) << false;
    // Typed money beyond the largest single amount the program takes in reads as no number.
    QTest::newRow("largest amount")
        << u"9,999,999,999,999.99"_s << qint64(999999999999999LL) << true;
    QTest::newRow("largest payment")
        << u"-9999999999999.99"_s << qint64(-999999999999999LL) << true;
    // This is 1,000,000,000,000,000 cents, a single cent above the largest amount accepted.
    QTest::newRow("just past the largest amount") << u"10000000000000"_s << qint64(0) << false;
    QTest::newRow("just below the smallest amount") << u"-10000000000000"_s << qint64(0) << false;
    // 9e16 units are 9e18 cents, which a qint64 could still hold (its maximum is about 9.22e18),
    // so the amount limit is what turns this away. The next row, at 9.23e18 cents, would overflow
    // the integer as well.
    QTest::newRow("within the count, beyond the largest amount") << u"9e16"_s << qint64(0) << false;
    QTest::newRow("just past the count") << u"9.23e16"_s << qint64(0) << false;
    QTest::newRow("too large") << u"1e17"_s << qint64(0) << false;
    QTest::newRow("too small") << u"-1e17"_s << qint64(0) << false;
}

void Test_tst_kvdecimal::textToCents()
{
    QFETCH(QString, text);
    QFETCH(qint64, cents);
    QFETCH(bool, readable);
    QCOMPARE(KvDecimal(text).count(), cents);
    const std::optional<KvDecimal> read = KvDecimal::fromText(text);
    QCOMPARE(read.has_value(), readable);
    // In rows that expect no amount the optional is empty, and dereferencing it would be undefined
    // behaviour.
    if (read)
        QCOMPARE(read->count(), cents);
}

void Test_tst_kvdecimal::refusedExpressionsAreZero_data()
{
    QTest::addColumn<QString>("text");

    // Running this would never end, so the text has to be turned down before evaluation starts.
    QTest::newRow("while loop") << u"while(true){1}"_s;
    QTest::newRow("for loop") << u"for(var i:=0;i<1;i+=1){1}"_s;
    QTest::newRow("long while loop") << u"var i:=0; while(i<1e18){i+=1}"_s;
    // Evaluated, this would give 1, or 100 cents, so a count of zero shows that the declaration
    // was refused and not merely worth nothing.
    QTest::newRow("variable") << u"var x:=1; x"_s;
    QTest::newRow("assignment") << u"x:=1"_s;
    QTest::newRow("string") << u"'abc'"_s;
    QTest::newRow("return") << u"return [1]"_s;
    // The sum holds 501 ones and would come to 50100 cents if it were evaluated, so zero can only
    // come from the refusal.
    QTest::newRow("1001 characters") << sumOfOnes(1001);
}

void Test_tst_kvdecimal::refusedExpressionsAreZero()
{
    QFETCH(QString, text);

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(KvDecimal(text).count(), qint64(0));
    // This line is reached only once the constructor has returned. It catches a loop that is slow
    // but finite, while an endless one would hang on the comparison above.
    QVERIFY2(timer.elapsed() < 2000, "a refused expression must not run");
}

void Test_tst_kvdecimal::fromVariant_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("cents");

    QTest::newRow("text") << QVariant(u"$12.50"_s) << qint64(1250);
    QTest::newRow("double") << QVariant(3.25) << qint64(325);
    QTest::newRow("int") << QVariant(7) << qint64(700);
    QTest::newRow("invalid") << QVariant() << qint64(0);
    // Item models and record fields hand money on as a variant holding the value itself.
    QTest::newRow("money") << QVariant::fromValue(KvDecimal::fromCount(1250)) << qint64(1250);
    QTest::newRow("negative money") << QVariant::fromValue(KvDecimal::fromCount(-7)) << qint64(-7);
    // 9,007,199,254,740,993 is 2^53 + 1, the first whole number a double cannot hold. A detour
    // through double would return a count ending in 992.
    QTest::newRow("money beyond a double's 53 bits")
        << QVariant::fromValue(KvDecimal::fromCount(9'007'199'254'740'993))
        << qint64(9'007'199'254'740'993);
    // This count is far beyond the limit for typed amounts, which therefore does not apply to a
    // value that is already money.
    QTest::newRow("largest count")
        << QVariant::fromValue(KvDecimal::fromCount(std::numeric_limits<qint64>::max()))
        << std::numeric_limits<qint64>::max();
}

void Test_tst_kvdecimal::fromVariant()
{
    QFETCH(QVariant, value);
    QFETCH(qint64, cents);
    QCOMPARE(KvDecimal(value).count(), cents);
}

void Test_tst_kvdecimal::clean_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("decorations") << u"=$1,234.56"_s << u"1234.56"_s;
    QTest::newRow("one equals only") << u"==12"_s << u"=12"_s;
    QTest::newRow("equals inside stays") << u"1=2"_s << u"1=2"_s;
    // The equals sign is dropped only as the very first character, and blanks are not trimmed
    // first.
    QTest::newRow("equals after a blank stays") << u" =5"_s << u" =5"_s;
    QTest::newRow("everything else stays") << u"€ 5 abc"_s << u"€ 5 abc"_s;
}

void Test_tst_kvdecimal::clean()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(KvDecimal::clean(text), expected);
}

void Test_tst_kvdecimal::toText_data()
{
    QTest::addColumn<qint64>("cents");
    // The flags are bits that combine: 0x01 sets commas, 0x02 parentheses for negatives, 0x04
    // drops the sign, 0x08 turns zero into a null string and 0x10 leaves out the cents.
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("expected");

    const qint64 n = -1234567;
    QTest::newRow("negative plain") << n << 0 << u"-12345.67"_s;
    QTest::newRow("negative commas") << n << 0x01 << u"-12,345.67"_s;
    QTest::newRow("negative parentheses") << n << 0x03 << u"(12,345.67)"_s;
    QTest::newRow("negative no sign") << n << 0x05 << u"12,345.67"_s;
    QTest::newRow("no sign wins over parentheses") << n << 0x07 << u"12,345.67"_s;
    // Whole units are cut towards zero, so -12345.67 becomes -12345 and not -12346.
    QTest::newRow("negative whole units") << n << 0x10 << u"-12345"_s;
    QTest::newRow("negative whole units commas") << n << 0x11 << u"-12,345"_s;
    QTest::newRow("negative whole units parentheses") << n << 0x13 << u"(12,345)"_s;
    // Blanks take the place of the parentheses, so positive and negative amounts have the same
    // number of characters.
    QTest::newRow("positive parentheses") << -n << 0x03 << u" 12,345.67 "_s;
    QTest::newRow("positive no sign") << -n << 0x05 << u"12,345.67"_s;
    QTest::newRow("zero plain") << qint64(0) << 0 << u"0.00"_s;
    QTest::newRow("zero parentheses") << qint64(0) << 0x03 << u" 0.00 "_s;
    QTest::newRow("nonzero with null flag") << qint64(5) << 0x08 << u"0.05"_s;
    QTest::newRow("cents only") << qint64(7) << 0 << u"0.07"_s;
    QTest::newRow("negative cents only") << qint64(-7) << 0 << u"-0.07"_s;
    QTest::newRow("one unit whole") << qint64(100) << 0x10 << u"1"_s;
    QTest::newRow("cents dropped, not rounded") << qint64(199) << 0x10 << u"1"_s;
    QTest::newRow("no comma below a thousand") << qint64(99900) << 0x01 << u"999.00"_s;
    QTest::newRow("thousand whole") << qint64(100000) << 0x11 << u"1,000"_s;
    QTest::newRow("millions") << qint64(123456789) << 0x01 << u"1,234,567.89"_s;
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << 0x01
                             << u"92,233,720,368,547,758.07"_s;
    // The smallest qint64 has no positive counterpart, so simply negating it to get the digits
    // would overflow. This row and the next keep that case covered.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << 0
                              << u"-92233720368547758.08"_s;
    QTest::newRow("smallest parentheses")
        << std::numeric_limits<qint64>::min() << 0x03 << u"(92,233,720,368,547,758.08)"_s;
}

void Test_tst_kvdecimal::toText()
{
    QFETCH(qint64, cents);
    QFETCH(int, flags);
    QFETCH(QString, expected);

    const QString text = KvDecimal::fromCount(cents).toString(flags);
    QCOMPARE(text, expected);
    QVERIFY(!text.isNull());
}

void Test_tst_kvdecimal::zeroAsNullText()
{
    // Each set contains 0x08, which wins over the other bits. The test asks for isNull because an
    // empty string that is not null would compare equal to a null one.
    for (const int flags : {0x08, 0x09, 0x0b, 0x0d, 0x18})
        QVERIFY2(KvDecimal().toString(flags).isNull(), qPrintable(QString::number(flags)));
}

void Test_tst_kvdecimal::readBack_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<int>("flags");
    QTest::addColumn<qint64>("readBack");

    // Parentheses are grouping for the evaluator, so a negative in parentheses reads back
    // as its magnitude.
    QTest::newRow("negative in parentheses") << qint64(-1234567) << 0x03 << qint64(1234567);
    QTest::newRow("positive between blanks") << qint64(1234567) << 0x03 << qint64(1234567);
    QTest::newRow("zero between blanks") << qint64(0) << 0x03 << qint64(0);
    // The text in between is "-987,654,321.01"; the commas are removed before it is evaluated.
    QTest::newRow("commas") << qint64(-98765432101) << 0x01 << qint64(-98765432101);
    QTest::newRow("plain cents") << qint64(-5) << 0 << qint64(-5);
}

void Test_tst_kvdecimal::readBack()
{
    QFETCH(qint64, cents);
    QFETCH(int, flags);
    QFETCH(qint64, readBack);
    QCOMPARE(KvDecimal(KvDecimal::fromCount(cents).toString(flags)).count(), readBack);
}

void Test_tst_kvdecimal::dataStream_data()
{
    QTest::addColumn<int>("byteOrder");
    QTest::addColumn<QByteArray>("bytes");

    // The count travels as eight bytes in two's complement: 77143 is 0x12d57, and its negative
    // ends in fed2a9 with ff in front.
    QTest::newRow("big endian") << int(QDataStream::BigEndian)
                                << QByteArray::fromHex("fffffffffffed2a9");
    QTest::newRow("little endian")
        << int(QDataStream::LittleEndian) << QByteArray::fromHex("a9d2feffffffffff");
}

void Test_tst_kvdecimal::dataStream()
{
    QFETCH(int, byteOrder);
    QFETCH(QByteArray, bytes);
    const KvDecimal value = KvDecimal::fromCount(-77143);

    QByteArray written;
    {
        QDataStream out(&written, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::ByteOrder(byteOrder));
        out << value;
    }
    QCOMPARE(written, bytes);

    // Reading starts from the fixed bytes and not from those just written, so matching mistakes in
    // both directions cannot cancel out.
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::ByteOrder(byteOrder));
    KvDecimal read;
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(read, value);
}

void Test_tst_kvdecimal::metaType()
{
    // Lookup by name gives a valid type only if KvDecimal is registered under exactly this
    // spelling.
    const QMetaType type = QMetaType::fromName("KvDecimal");
    QVERIFY(type.isValid());
    QCOMPARE(type, QMetaType::fromType<KvDecimal>());

    // A default-made variant of the type holds zero.
    QCOMPARE(QVariant(type).value<KvDecimal>(), KvDecimal());

    const QVariant small = QVariant::fromValue(KvDecimal::fromCount(-500));
    const QVariant large = QVariant::fromValue(KvDecimal::fromCount(250));
    QCOMPARE(small.value<KvDecimal>().count(), qint64(-500));
    QVERIFY(small == QVariant::fromValue(KvDecimal::fromCount(-500)));
    QVERIFY(small != large);
    // Less comes back only if the variant can order the type itself; without that the answer would
    // be Unordered.
    QCOMPARE(QVariant::compare(small, large), QPartialOrdering::Less);

    // A variant travels through a data stream with the type's own form.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << large;
    }
    QDataStream in(bytes);
    // The variant starts without a type and takes it from the stream, which therefore has to carry
    // the type as well as the value.
    QVariant read;
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(read.value<KvDecimal>(), KvDecimal::fromCount(250));
}

void Test_tst_kvdecimal::debugForm()
{
    QString text;
    // The temporary QDebug ends with this statement, which flushes its output into the string. The
    // trimming below removes the blank QDebug adds after an item.
    QDebug(&text) << KvDecimal::fromCount(-1234567);
    QCOMPARE(text.trimmed(), u"-12345.67"_s);
}

// Only a core application object is created, so tests added here cannot use widgets or fonts. The
// moc include must stay last, because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(Test_tst_kvdecimal)
#include "tst_kvdecimal.moc"
