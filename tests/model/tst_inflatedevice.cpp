#include "inflatedevice.h"

#include "boundedrun.h"
#include "zeroblock.h"

#include <QTest>

#include <algorithm>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Long enough for any of these runs on a loaded machine under the sanitizers, where each takes
// well under a second; what does not return by then never will.
constexpr auto Limit = 30s;

constexpr qint64 Mebibyte = qint64(1) << 20;

// Blocks just past the size inflated on a thread, and far past it.
constexpr int PastThreaded = int(InflateDevice::ThreadedSize / Mebibyte) + 1;
constexpr int Gibibyte = 1024;

// Reads up to count bytes in the pieces a stream reader asks for; the bytes read, or -1 as soon
// as a read fails. Sets zeros to whether every byte read was zero.
qint64 readUpTo(InflateDevice& device, qint64 count, bool* zeros = nullptr)
{
    char buffer[64 * 1024];
    qint64 total = 0;
    bool allZero = true;
    while (total < count) {
        const qint64 n = device.read(buffer, std::min<qint64>(sizeof buffer, count - total));
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        allZero = allZero && std::all_of(buffer, buffer + n, [](char c) { return c == 0; });
        total += n;
    }
    if (zeros)
        *zeros = allZero;
    return total;
}

// What a run on its own thread saw of the device, for the test to check once it has returned.
struct Seen
{
    bool opened = false;
    qint64 read = -1;
    bool zeros = false;
    bool damaged = false;
    bool finished = true;
    bool closed = false;
    qint64 readAgain = -1;
};

} // namespace

class TestInflateDevice : public QObject
{
    Q_OBJECT

private slots:
    void largeBlockReadsWhole();
    void closingWhileTheThreadInflates_data();
    void closingWhileTheThreadInflates();
    void damageFoundByTheThread_data();
    void damageFoundByTheThread();
};

void TestInflateDevice::largeBlockReadsWhole()
{
    // The blocks the other cases damage or leave early are sound when read to the end.
    const QByteArray small = zeroBlock(2);
    QCOMPARE(qUncompress(small), QByteArray(2 * Mebibyte, '\0'));

    InflateDevice device(zeroBlock(PastThreaded));
    QVERIFY(device.open(QIODevice::ReadOnly));
    QCOMPARE(device.declaredSize(), PastThreaded * Mebibyte);
    QVERIFY(device.declaredSize() >= InflateDevice::ThreadedSize);
    bool zeros = false;
    QCOMPARE(readUpTo(device, device.declaredSize() + 1, &zeros), device.declaredSize());
    QVERIFY(zeros);
    QVERIFY(device.finish());
    QVERIFY(!device.isDamaged());
}

void TestInflateDevice::closingWhileTheThreadInflates_data()
{
    QTest::addColumn<int>("mebibytes");
    QTest::addColumn<qint64>("readFirst");
    QTest::addColumn<bool>("destroyOpen"); // false: close(), then open and read again

    // The reader stops early, as a loader does on a damaged record: the thread is then waiting
    // for room, or inflating the next chunk, when the device is closed under it.
    QTest::newRow("closed before any read") << PastThreaded << qint64(0) << false;
    QTest::newRow("closed after one byte") << PastThreaded << qint64(1) << false;
    QTest::newRow("closed after three mebibytes and a byte")
        << PastThreaded << 3 * Mebibyte + 1 << false;
    QTest::newRow("destroyed open after one byte") << PastThreaded << qint64(1) << true;
    QTest::newRow("gibibyte closed before any read") << Gibibyte << qint64(0) << false;
    QTest::newRow("gibibyte closed after a mebibyte") << Gibibyte << Mebibyte << false;
    QTest::newRow("gibibyte destroyed open") << Gibibyte << qint64(0) << true;
}

void TestInflateDevice::closingWhileTheThreadInflates()
{
    QFETCH(int, mebibytes);
    QFETCH(qint64, readFirst);
    QFETCH(bool, destroyOpen);

    const auto seen = std::make_shared<Seen>();
    const QByteArray block = zeroBlock(mebibytes);
    QVERIFY(!block.isEmpty());
    const bool returned = returnsWithin(
        [seen, block, readFirst, destroyOpen] {
            auto device = std::make_unique<InflateDevice>(block);
            seen->opened = device->open(QIODevice::ReadOnly);
            if (!seen->opened)
                return;
            seen->read = readUpTo(*device, readFirst, &seen->zeros);
            if (destroyOpen) {
                device.reset();
                return;
            }
            device->close();
            seen->closed = !device->isOpen();
            // Closed, the device starts over: a fresh thread, from the first byte.
            if (device->open(QIODevice::ReadOnly))
                seen->readAgain = readUpTo(*device, 16);
            device->close();
        },
        Limit);
    QVERIFY2(returned, "the device did not close while its thread was inflating");
    QVERIFY(seen->opened);
    QCOMPARE(seen->read, readFirst);
    QVERIFY(seen->zeros);
    if (!destroyOpen) {
        QVERIFY(seen->closed);
        QCOMPARE(seen->readAgain, qint64(16));
    }
}

void TestInflateDevice::damageFoundByTheThread_data()
{
    QTest::addColumn<int>("damagedPiece");
    QTest::addColumn<qint64>("readFirst"); // then closed; past the damage: read to the end

    const qint64 toTheEnd = PastThreaded * Mebibyte + 1;
    // The thread stops at the damage on its own, and the reader is told, whether it is waiting
    // for the next chunk or still has chunks to read first.
    QTest::newRow("damage in the first chunk, read to the end") << 0 << toTheEnd;
    QTest::newRow("damage after five mebibytes, read to the end") << 5 << toTheEnd;
    QTest::newRow("damage in the last chunk, read to the end") << PastThreaded - 1 << toTheEnd;
    // Or the reader closes first, before or after the thread has met the damage.
    QTest::newRow("damage after two mebibytes, closed after a byte") << 2 << qint64(1);
}

void TestInflateDevice::damageFoundByTheThread()
{
    QFETCH(int, damagedPiece);
    QFETCH(qint64, readFirst);

    const auto seen = std::make_shared<Seen>();
    const QByteArray block = zeroBlock(PastThreaded, damagedPiece);
    QVERIFY(!block.isEmpty());
    const bool returned = returnsWithin(
        [seen, block, readFirst] {
            InflateDevice device(block);
            seen->opened = device.open(QIODevice::ReadOnly);
            if (!seen->opened)
                return;
            seen->read = readUpTo(device, readFirst);
            seen->damaged = device.isDamaged();
            seen->finished = device.finish();
            device.close();
        },
        Limit);
    QVERIFY2(returned, "the device did not return after its thread met damage");
    QVERIFY(seen->opened);
    if (readFirst > damagedPiece * Mebibyte) {
        QCOMPARE(seen->read, qint64(-1));
        QVERIFY(seen->damaged);
    } else {
        QCOMPARE(seen->read, readFirst);
    }
    QVERIFY(!seen->finished);
}

QTEST_GUILESS_MAIN(TestInflateDevice)
#include "tst_inflatedevice.moc"
