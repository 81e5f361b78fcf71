/*
 * Runs Kv::StringTools through expression evaluation, file loading and saving, token clean-up,
 * comma lists, text comparison, number and time formats, and the search for a free name. Apart
 * from the two file tests, the cases live in tables: a slot ending in _data fills the rows, and
 * the slot it is named after runs once per row and fetches the columns by name. The tests share no
 * state, so they do not depend on one another's order. The expected values are the contract of the
 * helpers, odd results for malformed input included.
 */
#include "kvstring.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using Kv::StringTools;

namespace {

// Marks rows without a numeric result. NaN is unequal to itself, so results are tested with
// std::isnan() and not with ==.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// "1+1+...+1" of exactly the given length (odd lengths only).
QString sumOfOnes(int length)
{
    // Starts at one character and grows by two, so 999 gives 500 ones and 499 plus signs, with the
    // sum 500. An even length overshoots: asked for 4, the text goes 1, 3, 5 and comes back with 5
    // characters.
    QString text = u"1"_s;
    while (text.size() < length)
        text += u"+1"_s;
    return text;
}

} // namespace

class Test_tst_kvstring : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test. Test mode moves the standard paths away from
    // the user's own settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The name must be that of the test plus _data: this is how Qt Test finds the table, and
    // without it QFETCH has no row to read.
    void evaluate_data();
    void evaluate();
    void refusedFormsReturnAtOnce_data();
    void refusedFormsReturnAtOnce();
    void primitiveEval_data();
    void primitiveEval();
    void loadAndSave();
    void saveReportsAFullDisk();
    void fixCase_data();
    void fixCase();
    void fixURLToken_data();
    void fixURLToken();
    void fixXMLToken_data();
    void fixXMLToken();
    void tabifyCommas_data();
    void tabifyCommas();
    void commafy_data();
    void commafy();
    void uncommafy_data();
    void uncommafy();
    void matchingChars_data();
    void matchingChars();
    void levenshteinDistance_data();
    void levenshteinDistance();
    void humanReadable_data();
    void humanReadable();
    void formatSeconds_data();
    void formatSeconds();
    void uniqueString_data();
    void uniqueString();
};

// Streamed values must have exactly the type of their column, hence 14.0 and not 14. Qt Test
// aborts on a mismatch.
void Test_tst_kvstring::evaluate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value"); // NaN: not an expression
    QTest::addColumn<bool>("valid");

    QTest::newRow("precedence") << u"2+3*4"_s << 14.0 << true;
    QTest::newRow("parentheses") << u"(1+2)/4"_s << 0.75 << true;
    // The caret is a power here; as the exclusive or of C++, 2^10 would give 8.
    QTest::newRow("power") << u"2^10"_s << 1024.0 << true;
    QTest::newRow("modulo") << u"7%3"_s << 1.0 << true;
    QTest::newRow("plain number") << u"12.5"_s << 12.5 << true;
    QTest::newRow("product") << u"3*4"_s << 12.0 << true;
    QTest::newRow("exponent") << u"1e3"_s << 1000.0 << true;
    // The minus belongs to the exponent and is no subtraction: 2.5 times 10 to the power -2 is
    // 0.025.
    QTest::newRow("negative exponent") << u"2.5e-2"_s << 0.025 << true;
    QTest::newRow("unary minus") << u"-(2+3)"_s << -5.0 << true;
    QTest::newRow("blanks") << u"  1 +  1 "_s << 2.0 << true;
    QTest::newRow("abs") << u"abs(-2)"_s << 2.0 << true;
    QTest::newRow("min") << u"min(3,1,2)"_s << 1.0 << true;
    QTest::newRow("max") << u"max(3,1)"_s << 3.0 << true;
    // Halves round away from zero; rounding half to even would give 2.
    QTest::newRow("round") << u"round(2.5)"_s << 3.0 << true;
    QTest::newRow("sqrt") << u"sqrt(16)"_s << 4.0 << true;
    // Infinity is a result like others: the text still counts as an expression, so only NaN means
    // refusal.
    QTest::newRow("division by zero")
        << u"1/0"_s << std::numeric_limits<double>::infinity() << true;
    // The longest text accepted. Since sumOfOnes() makes odd lengths, a blank brings 999 up to
    // 1000 characters without changing the sum of 500.
    QTest::newRow("1000 characters") << sumOfOnes(999) + u' ' << 500.0 << true;

    QTest::newRow("empty") << QString() << NaN << false;
    QTest::newRow("blank") << u"   "_s << NaN << false;
    QTest::newRow("word") << u"abc"_s << NaN << false;
    // Names of constants are refused just like the unknown word above, though function names such
    // as abs are accepted.
    QTest::newRow("no constants") << u"pi"_s << NaN << false;
    QTest::newRow("dangling operator") << u"1+"_s << NaN << false;
    QTest::newRow("unbalanced bracket") << u"(1+2"_s << NaN << false;
}

void Test_tst_kvstring::evaluate()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(bool, valid);

    // QCOMPARE allows doubles a small relative tolerance, so a value such as 0.025 need not agree
    // to the last bit.
    const double result = StringTools::evaluate(text);
    if (std::isnan(value))
        QVERIFY2(std::isnan(result), qPrintable(QString::number(result)));
    else
        QCOMPARE(result, value);
    // Both functions must agree: canEvaluate() is true for the rows with a value and false for
    // those where evaluate() gives NaN.
    QCOMPARE(StringTools::canEvaluate(text), valid);
}

void Test_tst_kvstring::refusedFormsReturnAtOnce_data()
{
    QTest::addColumn<QString>("text");

    // Would not end if it were run, so the refusal has to come before any execution.
    QTest::newRow("while loop") << u"while(true){1}"_s;
    // This loop would end after one pass, so it is refused for its form and not for its running
    // time.
    QTest::newRow("for loop") << u"for(var i:=0;i<1;i+=1){1}"_s;
    // Loops whose end is out of reach: they compile with the parser's default settings.
    QTest::newRow("long while loop") << u"var i:=0; while(i<1e18){i+=1}"_s;
    // Counted in steps of one, a double stops growing at 2^53, about 9e15, so i would not get to
    // 1e18.
    QTest::newRow("long for loop") << u"for(var i:=0;i<1e18;i+=1){1}"_s;
    QTest::newRow("long repeat loop") << u"var i:=0; repeat i+=1; until(i>1e18)"_s;
    QTest::newRow("if statement") << u"if (1 > 0) 2; else 3;"_s;
    // Written like a call such as min(3,1,2), which is accepted, yet refused as a branch.
    QTest::newRow("if function") << u"if(1, 2, 3)"_s;
    QTest::newRow("switch") << u"switch { case 1 > 0 : 2; default: 3; }"_s;
    QTest::newRow("variable") << u"var x:=1; x"_s;
    QTest::newRow("constant variable") << u"const var x:=1; x"_s;
    QTest::newRow("assignment") << u"x:=1"_s;
    QTest::newRow("string") << u"'abc'"_s;
    QTest::newRow("return") << u"return [1]"_s;
    // A correct sum of 501 ones, so its length is the only ground for refusing it. With the row of
    // 1000 characters in evaluate_data() it pins the limit from both sides.
    QTest::newRow("1001 characters") << sumOfOnes(1001);
}

void Test_tst_kvstring::refusedFormsReturnAtOnce()
{
    QFETCH(QString, text);

    // One clock covers both calls, because canEvaluate() must not run the text either. Two seconds
    // leave ample room for a slow machine while still exposing a long loop.
    QElapsedTimer timer;
    timer.start();
    QVERIFY(std::isnan(StringTools::evaluate(text)));
    QVERIFY(!StringTools::canEvaluate(text));
    QVERIFY2(timer.elapsed() < 2000, "a refused expression must not run");
}

// primitiveEval() takes exactly two operands with one operator between them. Texts it does not
// recognise report false together with the value 0.
void Test_tst_kvstring::primitiveEval_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<double>("value");

    QTest::newRow("blanks and signs") << u" -2 * 3.5 "_s << true << -7.0;
    QTest::newRow("sum") << u"1+2"_s << true << 3.0;
    // The first minus is the operator and the second the sign of the operand: 1 - (-2) is 3.
    QTest::newRow("signed operand") << u"+1 - -2"_s << true << 3.0;
    QTest::newRow("quotient") << u"7/2"_s << true << 3.5;
    // Not recognised here, whereas evaluate() returns infinity for a division by zero.
    QTest::newRow("division by zero") << u"4/0"_s << false << 0.0;
    // The signs < and > pick the smaller or larger operand and give no truth value: 3 < 9 is 3,
    // and 3 > 9 is 9.
    QTest::newRow("smaller") << u"3 < 9"_s << true << 3.0;
    QTest::newRow("larger") << u"3 > 9"_s << true << 9.0;
    QTest::newRow("power") << u"2^10"_s << true << 1024.0;
    // The operand 1.2.3 is no number and becomes 0, so the sum is 0+1. The text is still
    // recognised, because its shape is right.
    QTest::newRow("bad digits count as zero") << u"1.2.3+1"_s << true << 1.0;
    QTest::newRow("three operands") << u"1+2+3"_s << false << 0.0;
    QTest::newRow("single number") << u"5"_s << false << 0.0;
    QTest::newRow("empty") << QString() << false << 0.0;
}

void Test_tst_kvstring::primitiveEval()
{
    QFETCH(QString, text);
    QFETCH(bool, recognised);
    QFETCH(double, value);

    // The value is compared for unrecognised texts too, so the 0 that goes with false is part of
    // the contract.
    const auto [ok, result] = StringTools::primitiveEval(text);
    QCOMPARE(ok, recognised);
    QCOMPARE(result, value);
}

void Test_tst_kvstring::loadAndSave()
{
    // The folder and its files go away when this object leaves scope, also when a failed check
    // returns early.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"text.txt"_s);

    // The euro sign lies beyond Latin-1, so the round trip works only with an encoding that holds
    // it. The final newline must come back as well.
    const QString text = u"Grüße, 5 €\nsecond line\n"_s;
    QVERIFY(StringTools::save(text, path));
    QCOMPARE(StringTools::load(path), text);

    // Saving truncates what was there.
    QVERIFY(StringTools::save(u"short"_s, path));
    QCOMPARE(StringTools::load(path), u"short"_s);

    // An empty file is an empty text, told apart from a file that would not open.
    QVERIFY(StringTools::save(QString(), path));
    // isEmpty() is true for a null string too, and == treats null and empty alike, so isNull() is
    // what tells the two cases apart.
    const QString empty = StringTools::load(path);
    QVERIFY(empty.isEmpty());
    QVERIFY(!empty.isNull());

    QVERIFY(StringTools::load(dir.filePath(u"missing.txt"_s)).isNull());
    // save() does not create missing parent folders; it reports failure.
    QVERIFY(!StringTools::save(text, dir.filePath(u"no/such/folder/text.txt"_s)));
}

void Test_tst_kvstring::saveReportsAFullDisk()
{
    // /dev/full opens for writing and fails every write, like a full disk.
    if (!QFile::exists(u"/dev/full"_s))
        QSKIP("no /dev/full on this system");
    // Nine characters can wait in a write buffer without an error, so save() must also notice a
    // failure that shows up only when the buffer is flushed.
    QVERIFY(!StringTools::save(u"some text"_s, u"/dev/full"_s));
}

void Test_tst_kvstring::fixCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Blanks at both ends are dropped; a letter after a blank, hyphen or apostrophe is raised and
    // the other letters are lowered.
    QTest::newRow("words and punctuation")
        << u"  hello WORLD-wide o'neil "_s << u"Hello World-Wide O'Neil"_s;
    QTest::newRow("first character") << u"aBC"_s << u"Abc"_s;
    QTest::newRow("after a dot") << u"a.b"_s << u"A.B"_s;
    // The n after the digit 2 stays small, while the S after the blank is raised.
    QTest::newRow("digits are no word break") << u"2nd STREET"_s << u"2nd Street"_s;
    QTest::newRow("empty") << QString() << QString();
}

void Test_tst_kvstring::fixCase()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(StringTools::fixCase(text), expected);
}

void Test_tst_kvstring::fixURLToken_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Each character is replaced by one underscore, so twelve go in and twelve come out, without
    // merging neighbours.
    QTest::newRow("all twelve") << u"/'\"*#?$|@:` "_s << u"____________"_s;
    QTest::newRow("mixed") << u"a b/c"_s << u"a_b_c"_s;
    QTest::newRow("backslash and others stay") << u"a\\b-c.d~e%f"_s << u"a\\b-c.d~e%f"_s;
}

void Test_tst_kvstring::fixURLToken()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(StringTools::fixURLToken(text), expected);
}

void Test_tst_kvstring::fixXMLToken_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The ampersands of the new entities must not be escaped again. Apostrophe and back quote both
    // become &apos;, so the original cannot be restored from the result.
    QTest::newRow("markup") << u"<a href=\"x\">&'`"_s
                            << u"&lt;a href=&quot;x&quot;&gt;&amp;&apos;&apos;"_s;
    QTest::newRow("Latin-1 stays") << u"café ÿ"_s << u"café ÿ"_s;
    // The border is sharp: ÿ is U+00FF and stays, Ā is U+0100 and becomes an underscore.
    QTest::newRow("beyond Latin-1") << u"5 € Ā"_s << u"5 _ _"_s;
    // The text behind the NUL must survive, so the character may not be taken for the end of the
    // string.
    QTest::newRow("NUL") << u"a"_s + QChar(0) + u'b' << u"a_b"_s;
}

void Test_tst_kvstring::fixXMLToken()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(StringTools::fixXMLToken(text), expected);
}

void Test_tst_kvstring::tabifyCommas_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // A comma inside double quotes is text and no separator; the quotes themselves are kept.
    QTest::newRow("quoted comma stays") << u"word,\"a,b\",word"_s << u"word\t\"a,b\"\tword"_s;
    QTest::newRow("empty fields") << u"a,,b"_s << u"a\t\tb"_s;
    // A quote without a partner protects the commas up to the end of the text.
    QTest::newRow("unclosed quote") << u"a,\"b,c"_s << u"a\t\"b,c"_s;
    QTest::newRow("no commas") << u"plain"_s << u"plain"_s;
}

void Test_tst_kvstring::tabifyCommas()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(StringTools::tabifyCommas(text), expected);
}

void Test_tst_kvstring::commafy_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("expected");

    QTest::newRow("two") << QStringList{u"a"_s, u"b"_s} << u"a, b"_s;
    QTest::newRow("one") << QStringList{u"a"_s} << u"a"_s;
    QTest::newRow("none") << QStringList{} << QString();
    // An empty item keeps its place between two separators, so the number of items can still be
    // read from the text.
    QTest::newRow("empty item") << QStringList{u"a"_s, QString(), u"b"_s} << u"a, , b"_s;
}

void Test_tst_kvstring::commafy()
{
    QFETCH(QStringList, list);
    QFETCH(QString, expected);
    QCOMPARE(StringTools::commafy(list), expected);
}

void Test_tst_kvstring::uncommafy_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // The separator is a comma followed by one blank, as commafy() writes it; a bare comma belongs
    // to the item.
    QTest::newRow("two") << u"a, b"_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("comma without blank") << u"a, b,c"_s << QStringList{u"a"_s, u"b,c"_s};
    QTest::newRow("empty part kept") << u"a, , b"_s << QStringList{u"a"_s, QString(), u"b"_s};
    QTest::newRow("extra blank kept") << u"a,  b"_s << QStringList{u"a"_s, u" b"_s};
    // An empty text gives a list with one empty item, so an empty list does not survive commafy()
    // followed by uncommafy().
    QTest::newRow("empty") << QString() << QStringList{QString()};
}

void Test_tst_kvstring::uncommafy()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(StringTools::uncommafy(text), expected);
}

void Test_tst_kvstring::matchingChars_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<qsizetype>("expected");

    // Counts equal characters from the start up to the first difference: a and b match, c and d do
    // not.
    QTest::newRow("common prefix") << u"abc"_s << u"abd"_s << qsizetype(2);
    QTest::newRow("one is a prefix") << u"ab"_s << u"abc"_s << qsizetype(2);
    QTest::newRow("equal") << u"abc"_s << u"abc"_s << qsizetype(3);
    QTest::newRow("case differs") << u"abc"_s << u"Abc"_s << qsizetype(0);
    QTest::newRow("empty") << QString() << u"abc"_s << qsizetype(0);
}

void Test_tst_kvstring::matchingChars()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(qsizetype, expected);
    QCOMPARE(StringTools::matchingChars(a, b), expected);
    // Swapping the arguments must not change the count, which also covers the shorter text in
    // either place.
    QCOMPARE(StringTools::matchingChars(b, a), expected);
}

void Test_tst_kvstring::levenshteinDistance_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");

    // Two steps: delete the f and append an n.
    QTest::newRow("flaw lawn") << u"flaw"_s << u"lawn"_s << 2;
    // Three steps: k to s, e to i, and a g at the end.
    QTest::newRow("kitten sitting") << u"kitten"_s << u"sitting"_s << 3;
    QTest::newRow("first empty") << QString() << u"abc"_s << 3;
    QTest::newRow("second empty") << u"abc"_s << QString() << 3;
    QTest::newRow("case-sensitive") << u"abc"_s << u"ABC"_s << 3;
    QTest::newRow("equal") << u"same"_s << u"same"_s << 0;
}

void Test_tst_kvstring::levenshteinDistance()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(StringTools::levenshteinDistance(a, b), expected);
    QCOMPARE(StringTools::levenshteinDistance(b, a), expected);
}

void Test_tst_kvstring::humanReadable_data()
{
    QTest::addColumn<long long>("count");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << 0LL << u"0"_s;
    // Negative counts are written out in full, without a unit.
    QTest::newRow("negative") << -5000LL << u"-5000"_s;
    QTest::newRow("999") << 999LL << u"999"_s;
    QTest::newRow("1000") << 1000LL << u"1.0K"_s;
    QTest::newRow("1500") << 1500LL << u"1.5K"_s;
    // The unit is chosen before rounding: 999.999 thousand becomes 1000.0 with one decimal and
    // does not move on to 1.0M.
    QTest::newRow("999999") << 999999LL << u"1000.0K"_s;
    QTest::newRow("mega") << 2500000LL << u"2.5M"_s;
    QTest::newRow("giga") << 1000000000LL << u"1.0G"_s;
    QTest::newRow("tera") << 1000000000000LL << u"1.0T"_s;
    QTest::newRow("peta") << 1000000000000000LL << u"1.0P"_s;
    // Just below 10^18 the exponent is still 17, though the count's double is 10^18.
    QTest::newRow("just below exa") << 999999999999999999LL << u"1000.0P"_s;
    QTest::newRow("exa") << 1000000000000000000LL << u"1.0E"_s;
    // 9223372036854775807 divided by 10^18 is 9.22, shown with one decimal.
    QTest::newRow("largest") << std::numeric_limits<long long>::max() << u"9.2E"_s;
}

void Test_tst_kvstring::humanReadable()
{
    QFETCH(long long, count);
    QFETCH(QString, expected);
    QCOMPARE(StringTools::humanReadable(count), expected);
}

void Test_tst_kvstring::formatSeconds_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("shortForm");
    QTest::addColumn<QString>("expected");

    // 3725 is 1 * 3600 + 2 * 60 + 5. The short form differs only below one hour: it drops the
    // hours, and below one minute it writes plain seconds without padding.
    QTest::newRow("hours long") << 3725 << false << u"01:02:05"_s;
    QTest::newRow("hours short") << 3725 << true << u"01:02:05"_s;
    QTest::newRow("minutes long") << 125 << false << u"00:02:05"_s;
    QTest::newRow("minutes short") << 125 << true << u"02:05"_s;
    QTest::newRow("seconds long") << 7 << false << u"00:00:07"_s;
    QTest::newRow("seconds short") << 7 << true << u"7s"_s;
    QTest::newRow("59 short") << 59 << true << u"59s"_s;
    QTest::newRow("60 short") << 60 << true << u"01:00"_s;
    QTest::newRow("one hour short") << 3600 << true << u"01:00:00"_s;
    QTest::newRow("zero short") << 0 << true << u"0s"_s;
    QTest::newRow("zero long") << 0 << false << u"00:00:00"_s;
    // Hours do not roll over into days; the field simply grows to three digits.
    QTest::newRow("100 hours") << 360000 << false << u"100:00:00"_s;
}

void Test_tst_kvstring::formatSeconds()
{
    QFETCH(int, seconds);
    QFETCH(bool, shortForm);
    QFETCH(QString, expected);
    QCOMPARE(StringTools::formatSeconds(seconds, shortForm), expected);
}

void Test_tst_kvstring::uniqueString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("expected");

    QTest::newRow("free") << u"Name"_s << QStringList{u"Other"_s} << u"Name"_s;
    QTest::newRow("first copy") << u"Name"_s << QStringList{u"Name"_s} << u"Name-1"_s;
    QTest::newRow("steps past taken numbers")
        << u"Name"_s << QStringList{u"Name"_s, u"Name-1"_s} << u"Name-2"_s;
    QTest::newRow("carries into a new digit")
        << u"Copy-9"_s << QStringList{u"Copy-9"_s} << u"Copy-10"_s;
    // The suffix is read as the number 9, so its leading zero is lost in the next name.
    QTest::newRow("leading zero") << u"Copy-09"_s << QStringList{u"Copy-09"_s} << u"Copy-10"_s;
    QTest::newRow("not a number suffix") << u"a-b"_s << QStringList{u"a-b"_s} << u"a-b-1"_s;
    // A number beyond the range of int is cut off and counting restarts at 1, instead of a second
    // suffix being added.
    QTest::newRow("too large for an int")
        << u"X-99999999999"_s << QStringList{u"X-99999999999"_s} << u"X-1"_s;
    // The suffix still fits an int, but the next number does not, so the counting needs a wider
    // type.
    QTest::newRow("largest int steps up")
        << u"X-2147483647"_s << QStringList{u"X-2147483647"_s} << u"X-2147483648"_s;
    QTest::newRow("empty") << QString() << QStringList{QString()} << u"-1"_s;
}

void Test_tst_kvstring::uniqueString()
{
    QFETCH(QString, text);
    QFETCH(QStringList, taken);
    QFETCH(QString, expected);
    // The table holds a list because that is easy to write down; the function expects a std::set.
    const std::set<QString> takenSet(taken.cbegin(), taken.cend());
    QCOMPARE(StringTools::uniqueString(text, takenSet), expected);
}

// Needs no display, since no widgets are used. The .moc include below is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(Test_tst_kvstring)
#include "tst_kvstring.moc"
