/*
 * Checks how comma-separated text becomes a list of numbers and how that list is written back, for
 * integer and floating-point items. Each data row holds the input text, the duplicate flag, the
 * expected items and the expected text; the test builds a list from the first two and compares the
 * rest. Integer lists are also parsed again from their own output, and narrow item types are
 * tested at the edges of their range.
 */
#include "kvnumberlist.h"

#include <QtTest>

#include <cstdint>

using namespace Qt::StringLiterals;

class TestKvNumberList : public QObject
{
    Q_OBJECT

private slots:
    void intList_data();
    void intList();
    void intListNarrowType();
    void floatList_data();
    void floatList();
};

void TestKvNumberList::intList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allowDuplicates");
    QTest::addColumn<QList<qint64>>("items");
    QTest::addColumn<QString>("written");

    // The first occurrence keeps its place, so the second 3 goes and the order stays 3, 1, 2. An
    // unreadable part is skipped without ending the parse.
    QTest::newRow("duplicates and junk dropped")
        << u"3, 1, 3, x, 2"_s << false << QList<qint64>{3, 1, 2} << u"3, 1, 2"_s;
    QTest::newRow("duplicates kept")
        << u"3, 1, 3"_s << true << QList<qint64>{3, 1, 3} << u"3, 1, 3"_s;
    QTest::newRow("empty parts dropped")
        << u",5,,-7,"_s << false << QList<qint64>{5, -7} << u"5, -7"_s;
    // A part must be a decimal integer as a whole: 2.5 is not cut to 2, nor is 1e3 read as 1 or
    // 1000.
    QTest::newRow("not base 10") << u"0x10, 1e3, 2.5"_s << false << QList<qint64>{} << QString();
    QTest::newRow("64-bit extremes")
        << u"9223372036854775807,-9223372036854775808"_s << false
        << QList<qint64>{INT64_MAX, INT64_MIN} << u"9223372036854775807, -9223372036854775808"_s;
    // One above the largest qint64, so the part is dropped rather than clamped.
    QTest::newRow("beyond 64 bits")
        << u"9223372036854775808"_s << false << QList<qint64>{} << QString();
    QTest::newRow("empty text") << QString() << false << QList<qint64>{} << QString();
}

void TestKvNumberList::intList()
{
    QFETCH(QString, text);
    QFETCH(bool, allowDuplicates);
    QFETCH(QList<qint64>, items);
    QFETCH(QString, written);

    const KvIntList list(text, allowDuplicates);
    QCOMPARE(list.items(), items);
    QCOMPARE(list.toString(), written);
    // What the list writes reads back as the same list.
    QCOMPARE(KvIntList(list.toString(), allowDuplicates).items(), items);
}

void TestKvNumberList::intListNarrowType()
{
    // A value outside the item type's range is dropped, not wrapped.
    const KvIntListT<qint8> list(u"127, 128, -129, -128"_s, false);
    // The extra parentheses keep the comma inside the braces from splitting the QCOMPARE macro's
    // arguments.
    QCOMPARE(list.items(), (QList<qint8>{127, -128}));
    const KvIntListT<quint16> unsignedList(u"65535, 65536, -1"_s, false);
    QCOMPARE(unsignedList.items(), QList<quint16>{65535});
}

void TestKvNumberList::floatList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allowDuplicates");
    QTest::addColumn<QList<double>>("items");
    QTest::addColumn<QString>("written");

    // Floating-point lists are written with a bare comma, integer lists with a comma and a space.
    QTest::newRow("plain") << u"1.5, 2"_s << false << QList<double>{1.5, 2} << u"1.5,2"_s;
    // Duplicates are found by value, not by spelling: 2, 2.0 and 2e0 all parse to 2 and leave one
    // item. Exponents are accepted here, unlike in integer lists.
    QTest::newRow("equal values are duplicates")
        << u"2, 2.0, 2e0, x, -0.25"_s << false << QList<double>{2, -0.25} << u"2,-0.25"_s;
    QTest::newRow("duplicates kept") << u"2,2"_s << true << QList<double>{2, 2} << u"2,2"_s;
    // Rounding affects only the written text; the items keep the parsed value. 1234567 has seven
    // digits, so it comes out as 1.23457e+06.
    QTest::newRow("six significant digits")
        << u"3.14159265, 1234567"_s << false << QList<double>{3.14159265, 1234567}
        << u"3.14159,1.23457e+06"_s;
    QTest::newRow("nothing readable") << u"a,,b"_s << false << QList<double>{} << QString();
}

void TestKvNumberList::floatList()
{
    QFETCH(QString, text);
    QFETCH(bool, allowDuplicates);
    QFETCH(QList<double>, items);
    QFETCH(QString, written);

    const KvFloatList list(text, allowDuplicates);
    QCOMPARE(list.items(), items);
    // There is no read-back check as in intList, since six digits can lose precision: 3.14159
    // would not parse to 3.14159265.
    QCOMPARE(list.toString(), written);
}

QTEST_GUILESS_MAIN(TestKvNumberList)
#include "tst_kvnumberlist.moc"
