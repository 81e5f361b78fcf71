/*
 * Checks a container that hands out records from fixed-size chunks and keeps their order in
 * separate pointers. allocate(position) makes a record and puts its pointer at that position, so
 * the tests of order keep the returned pointers and compare them with what indexing gives later.
 * That catches a wrong order as well as a record that has moved. chunkCount() shows when a new
 * chunk is begun.
 */
#include "kvchunkyvector.h"

#include <QDate>
#include <QtTest>

namespace {

// A record with a non-trivial member, like the transaction records the store keeps.
struct Rec
{
    int value = 0;
    QDate date;
    char16_t text[8] = {};
};

} // namespace

class TestKvChunkyVector : public QObject
{
    Q_OBJECT

private slots:
    void newRecordsAreEmptyAndAppendInOrder();
    void recordsNeverMoveAcrossChunks();
    void fullSizedChunkStartsSecondChunkAtItsCapacity();
    void allocateAtFrontReordersOnlyThePointers();
    void insertingAfterManyChunksKeepsTheOrder_data();
    void insertingAfterManyChunksKeepsTheOrder();
    void atThrowsBeyondTheEnd();
    void clearDropsEverything();
};

void TestKvChunkyVector::newRecordsAreEmptyAndAppendInOrder()
{
    KvChunkyVector<Rec> v(4);
    QVERIFY(v.empty());
    for (int i = 0; i < 3; ++i) {
        Rec* r = v.allocate(v.size());
        QCOMPARE(r->value, 0);
        QVERIFY(!r->date.isValid());
        QCOMPARE(r->text[7], char16_t(0));
        r->value = i;
    }
    QCOMPARE(v.size(), std::size_t(3));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(v[std::size_t(i)]->value, i);
}

void TestKvChunkyVector::recordsNeverMoveAcrossChunks()
{
    KvChunkyVector<Rec> v(3);
    std::vector<Rec*> made;
    for (int i = 0; i < 10; ++i) {
        made.push_back(v.allocate(v.size()));
        made.back()->value = i;
    }
    // Ten records in chunks of three fill 3 + 3 + 3 + 1 places, hence four chunks.
    QCOMPARE(v.chunkCount(), std::size_t(4));
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(v[std::size_t(i)], made[std::size_t(i)]);
        QCOMPARE(made[std::size_t(i)]->value, i);
    }
}

void TestKvChunkyVector::fullSizedChunkStartsSecondChunkAtItsCapacity()
{
    // A chunk of 65536 has 65535 as its last index, the largest value 16 bits can hold. The record
    // after it must open a new chunk; if it wrapped back into the first one, it would replace the
    // record holding 42.
    KvChunkyVector<Rec> v(65536);
    Rec* first = v.allocate(0);
    first->value = 42;
    for (int i = 1; i < 65536; ++i)
        v.allocate(v.size());
    QCOMPARE(v.chunkCount(), std::size_t(1));
    Rec* next = v.allocate(v.size());
    QCOMPARE(v.chunkCount(), std::size_t(2));
    QCOMPARE(v[0], first);
    QCOMPARE(first->value, 42);
    QCOMPARE(v[65536], next);
}

void TestKvChunkyVector::allocateAtFrontReordersOnlyThePointers()
{
    KvChunkyVector<Rec> v(8);
    Rec* a = v.allocate(0);
    Rec* b = v.allocate(1);
    // The pointers now read c, a, b while the records lie in memory as a, b, c.
    Rec* c = v.allocate(0);
    QCOMPARE(v.size(), std::size_t(3));
    QCOMPARE(v[0], c);
    QCOMPARE(v[1], a);
    QCOMPARE(v[2], b);
    // The record itself lies at the end of the chunk, after the earlier ones.
    QCOMPARE(b, a + 1);
    QCOMPARE(c, b + 1);
}

void TestKvChunkyVector::insertingAfterManyChunksKeepsTheOrder_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("position");

    QTest::newRow("power-of-two chunks, into the middle") << 4 << 5;
    QTest::newRow("odd-sized chunks, into the middle") << 3 << 5;
    QTest::newRow("odd-sized chunks, first") << 3 << 0;
    QTest::newRow("one-record chunks, before the last") << 1 << 9;
}

void TestKvChunkyVector::insertingAfterManyChunksKeepsTheOrder()
{
    QFETCH(int, capacity);
    QFETCH(int, position);
    KvChunkyVector<Rec> v{std::size_t(capacity)};
    std::vector<Rec*> expected;
    for (int i = 0; i < 10; ++i) {
        expected.push_back(v.allocate(v.size()));
        expected.back()->value = i;
    }
    for (int i = 0; i < 10; ++i)
        QCOMPARE(v[std::size_t(i)], expected[std::size_t(i)]);

    Rec* inserted = v.allocate(std::size_t(position));
    inserted->value = 100;
    // The plain vector repeats the same insertion and serves as the model to compare with. For
    // position 5 the record 100 goes between those holding 4 and 5, and the three appended next
    // must follow the one holding 9.
    expected.insert(expected.begin() + position, inserted);
    for (int i = 0; i < 3; ++i) {
        expected.push_back(v.allocate(v.size()));
        expected.back()->value = 200 + i;
    }

    QCOMPARE(v.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        QCOMPARE(v.at(i), expected[i]);
    QCOMPARE(v[std::size_t(position)]->value, 100);
}

void TestKvChunkyVector::atThrowsBeyondTheEnd()
{
    KvChunkyVector<Rec> v(4);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, v.at(0));
    v.allocate(0);
    QVERIFY(v.at(0));
    // One record makes index 0 valid, and an index equal to the size already throws.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, v.at(1));
}

void TestKvChunkyVector::clearDropsEverything()
{
    KvChunkyVector<Rec> v(2);
    for (int i = 0; i < 5; ++i)
        v.allocate(v.size());
    v.clear();
    QCOMPARE(v.size(), std::size_t(0));
    // Five records in chunks of two took three chunks. The chunks go as well as the pointers, so
    // the next allocation begins a first chunk again.
    QCOMPARE(v.chunkCount(), std::size_t(0));
    Rec* r = v.allocate(0);
    QCOMPARE(r->value, 0);
    QCOMPARE(v.chunkCount(), std::size_t(1));
}

QTEST_GUILESS_MAIN(TestKvChunkyVector)
#include "tst_kvchunkyvector.moc"
